/*
 * Runs a standing patrol as one event that re-posts itself, with its progress kept in the state
 * byte of its 8-byte order. Each run does the work of the present state, writes the next state and
 * sets its own delay: find a batch and ask for a launch, wait for the aircraft, send it to its
 * station, then watch its fuel. When fuel runs low the order is copied into a fresh event for the
 * relief, while the old event steers the first aircraft home and ends with a landing order.
 */
#include "sim/AirPatrols.h"

#include <cstring>

#include "sim/AirOperations.h"
#include "sim/Doctrine.h"
#include "sim/PathFollowing.h"
#include "sim/ReturnToBase.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

bool IsAir(char t) { return t == 'A' || t == 'H'; }

int16_t Requeue(SeavaneEvent* event, int32_t seconds) {
  event->Time = seconds;
  event->Flags = static_cast<uint8_t>(kEventCountdown | kEvAirPatrol);
  return 1;
}

// The ready batch a patrol launches from: the first that qualifies, or a later uncommitted one.
Unit* FindPatrolBatch(Group* group, uint16_t plane, uint8_t role) {
  Unit* carrier = nullptr;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    if (IsAir(u->Type)) continue;
    for (PlaneRec* p = u->Planes; p; p = p->Next) {
      if (p->Plane != plane || p->Status != 8 || p->ReadyTime != 0 || LoadoutRole(p->Loadout) != role) continue;
      // The first match is kept, but each later match with nothing committed replaces it. With A
      // committed, B and C uncommitted, the result is C.
      if (!carrier || p->Committed == 0) carrier = u;
    }
  }
  return carrier;
}

// Whether a launch that the patrol asked for is still queued.
bool LaunchPending(const SeavaneEvent* patrol) {
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    LaunchRecord r;
    // Launches are tied to their patrol by the event's serial, which the launch state writes into
    // the record, so two patrols of one group do not mistake each other's launches.
    if (SeavaneEventType(e) == kEvLaunchAir && ReadLaunchRecord(SeavaneEventData(e), 0, &r) && r.patrol == patrol->Serial)
      return true;
  }
  return false;
}

}  // namespace

uint8_t* NewAirPatrolOrder(uint16_t plane, uint8_t role, uint8_t mission, uint8_t count, uint8_t state,
                           uint8_t ringMask, uint8_t sectorMask) {
  const EventData d = NewPayload(kAirPatrolOrderSize);
  if (!d.data) return nullptr;
  put_u16(d, 0, plane);
  put_u8(d, 2, role);
  put_u8(d, 3, mission);
  put_u8(d, 4, count);
  put_u8(d, 5, state);
  put_u8(d, 6, ringMask);
  put_u8(d, 7, sectorMask);
  return d.data;
}

int16_t ProcessAirPatrolEvent(SeavaneEvent* event) {
  if (!event || !IsValidGroup(event->Group)) return 0;
  Group* owner = event->Group;
  EventData d = SeavaneEventData(event);
  uint16_t plane = 0;
  uint8_t role = 0, count = 0, state = 0, rings = 0, sectors = 0;
  if (d.len < kAirPatrolOrderSize) return 0;
  data_u16(d, 0, &plane);
  data_u8(d, 2, &role);
  data_u8(d, 4, &count);
  data_u8(d, 5, &state);
  data_u8(d, 6, &rings);
  data_u8(d, 7, &sectors);
  if (plane != kNoAnnex && annex_is_disk(plane)) {
    plane = ResidentPlaneId(plane);
    // Written back so that later runs, and the copy made for the relief, already carry the
    // resident id that the batches are compared with.
    put_u16(d, 0, plane);
  }

  switch (state) {
    case kPatrolLaunch: {
      Unit* carrier = FindPatrolBatch(owner, plane, role);
      // The state stays at launch, so the search is repeated in half an hour.
      if (!carrier) return Requeue(event, 1800);
      LaunchRecord r;
      r.carrier = carrier->Number;
      r.plane = plane;
      r.role = role;
      r.count = count;
      r.patrol = event->Serial;
      PostSeavaneEvent(owner, -1, kEvLaunchAir, NewLaunchList(&r, 1), kEventCountdown, 1);
      put_u8(d, 5, kPatrolAirborne);
      return Requeue(event, 15);
    }
    case kPatrolAirborne: {
      Unit* u = IdtoUnitPtr(owner, event->Unit);
      if (!u && !LaunchPending(event)) {
        // The launch found no aircraft (another patrol took them): look again.
        put_u8(d, 5, kPatrolLaunch);
        return Requeue(event, 30);
      }
      // Covers both a launch still queued and an aircraft whose AirState is not yet 0; neither can
      // be given a station.
      if (!u || u->AirState != 0) return Requeue(event, 30);
      u->Station = 1;
      FormationMove move;
      FindRandomPatrol(owner, &move.x, &move.y, rings, sectors, 0);
      move.knots = owner->Speed;
      move.ringMask = rings;
      move.sectorMask = sectors;
      PostSeavaneEvent(owner, static_cast<int8_t>(u->Number), kEvFormationEdit, NewFormationMove(move), kEventCountdown, 5);
      put_u8(d, 5, kPatrolOnStation);
      return Requeue(event, 60);
    }
    case kPatrolOnStation: {
      Unit* u = IdtoUnitPtr(owner, event->Unit);
      if (!u || !u->Air) return 0;
      Unit* home = IsLiveUnit(u->Air->Home) ? u->Air->Home : nullptr;
      // The replacement is stored in the aircraft's record, so the next runs and the flight home
      // use the same base.
      if (!home) home = u->Air->Home = FindClosestBase(owner);
      if (!home) return Requeue(event, 60);
      int32_t range = 0, bearing = 0;
      FindRangeBearing(u->Lat, u->Lon, home->Lat, home->Lon, &range, &bearing);
      const int32_t t = TimeToDistance(range / kDuPerNm, PlaneCruiseSpeed(u->Class));
      // A quarter of RefuelFuel is compared with the flight time home plus 450 in reserve. With t
      // = 900 the aircraft stays while RefuelFuel is at least 5400.
      if (u->Air->RefuelFuel / 4 >= t + 450) return Requeue(event, 60);
      // A formation edit still queued would send the aircraft back to its station after it has
      // turned for home.
      del_Unit_effects(u, kEvFormationEdit);
      u->Station = 20;
      u->AirState = 5;
      // The relief needs a buffer of its own, because this event goes on using its payload. If the
      // allocation fails, the aircraft still goes home, but without a relief.
      uint8_t* relief = static_cast<uint8_t*>(NewPtr(kAirPatrolOrderSize));
      if (relief) {
        std::memcpy(relief, d.data, kAirPatrolOrderSize);
        relief[5] = kPatrolLaunch;
        PostSeavaneEvent(owner, -1, kEvAirPatrol, relief, kEventCountdown, 45);
      }
      put_u8(d, 5, kPatrolGoingHome);
      return Requeue(event, 1);
    }
    case kPatrolGoingHome: {
      Unit* u = IdtoUnitPtr(owner, event->Unit);
      if (!u || !u->Air) return 0;
      Unit* home = u->Air->Home;
      if (!IsLiveUnit(home) || is_sinking(home)) home = u->Air->Home = FindClosestBase(u->Group);
      // With no base left the range stays so large that the time test below fails at ordinary
      // speeds, and low fuel decides when to land.
      int32_t range = 10240 * kDuPerNm, bearing = 0;
      if (home) FindRangeBearing(u->Lat, u->Lon, home->Lat, home->Lon, &range, &bearing);
      if (TimeToDistance(range / kDuPerNm, u->Speed) < 60 || u->Air->RefuelFuel < 240) {
        // Lands on its home's group; with no home the owner's own decks are tried.
        const Group* hostGroup = home ? home->Group : owner;
        PostSeavaneEvent(owner, -1, kEvLandAir, NewLandAirOrder(hostGroup->Id, home ? home->Number : 0, 0, u->Number),
                         kEventCountdown, 1);
        u->Air->Fuel += 1024;
        return 0;
      }
      const int32_t cruise = PlaneCruiseSpeed(u->Class);
      u->Course = static_cast<int16_t>(SliverDeg(bearing) % 360);
      u->Band = 12;
      u->Speed = static_cast<int16_t>(cruise);
      u->Air->SpeedSetting = 1;
      u->SpeedDU = NM_DU(static_cast<int16_t>(cruise));
      u->Station = 20;
      // Course and range are worked out anew on each run, so a home that moves is followed.
      return Requeue(event, 30);
    }
    default:
      return 0;
  }
}
