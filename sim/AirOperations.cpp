/*
 * Carries aircraft between the batches listed on a ship or base and the air units that fly, mostly
 * through events. A ready order gives a batch a loadout and a ready time, and eff107 makes it
 * available once that time has come. A launch list then builds an air unit holding no aircraft,
 * and a progress event moves them out of the batch in 30-second steps. Landing runs the same event
 * the other way, into an empty batch put on the host. Progress events name their batch by serial,
 * so a batch that has gone ends the event instead of leaving a stale pointer.
 */
#include "sim/AirOperations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "combat/Losses.h"
#include "combat/SensorState.h"
#include "combat/WeaponReach.h"
#include "sim/EventHandlers.h"
#include "sim/Movement.h"
#include "sim/MovementOrders.h"
#include "sim/ReturnToBase.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {

// Status takes one of these values at a time here. Launching and merging accept kReady alone,
// which keeps a batch that a progress event is still working on from being launched again or
// merged away.
constexpr uint8_t kReadying = 1;
constexpr uint8_t kReady = 8;
constexpr uint8_t kLaunching = 0x20;
constexpr uint8_t kLanding = 0x40;
constexpr uint8_t kTankerRole = 2;

bool IsAir(char t) { return t == 'A' || t == 'H'; }
bool IsShipOrBaseGroup(char t) {
  return t == 'S' || t == 'C' || t == 'a' || t == 'b' || t == 'p' || t == 'c';
}

// The last serial given out. Counting up before use makes the first one 1, which leaves 0 free to
// mean that a batch has no serial yet.
uint32_t gPlaneSerial = 0;

// A new event on a path point (not queued), owned by group, with its payload.
void AttachLegEvent(PathRec* point, Group* group, uint8_t type, uint8_t mode, int32_t time, uint8_t* data) {
  // The payload is handed over with the call: it goes to the event, or is released here when no
  // event can be allocated, so the caller must not free it.
  SeavaneEvent* e = alloc_SeavaneEvent(point);
  if (!e) {
    DisposPtr(data);
    return;
  }
  e->Group = group;
  e->Unit = kWholeGroup;
  e->Flags = static_cast<uint8_t>(mode | type);
  e->Time = time;
  set_SeavaneEvent_data(e, data);
}

uint8_t* NewSensorOrder(uint8_t scope, uint8_t air, uint8_t surf, uint8_t sonar) {
  uint8_t* d = static_cast<uint8_t*>(NewPtr(4));
  if (!d) return nullptr;
  d[0] = scope;
  d[1] = air;
  d[2] = surf;
  d[3] = sonar;
  return d;
}

// A batch linked right after plane with count aircraft taken from it (plane keeps the rest).
PlaneRec* SplitBatch(PlaneRec* plane, uint8_t count) {
  PlaneRec* copy = alloc_PlaneRec();
  if (!copy) return nullptr;
  *copy = *plane;
  // The copy took every field, the serial too. Left in place, two batches of one host would answer
  // to the same number and FindPlaneBySerial would stop at whichever came first.
  copy->Serial = 0;
  copy->Count = count;
  copy->Next = plane->Next;
  plane->Next = copy;
  // Splitting 4 from a batch of 12 leaves 8 here. The test against count keeps the byte from
  // wrapping below 0.
  plane->Count = static_cast<uint8_t>(plane->Count > count ? plane->Count - count : 0);
  return copy;
}

// The band of a short type (AnnexB1 +43) that flies at its ceiling, else the given band.
uint8_t CeilingBandFor(const uint8_t* ac, uint8_t band) {
  // The ceiling is byte 38 of the aircraft record and is returned unchecked, so the caller has to
  // test it against the highest band, 16.
  const uint8_t shortType = ac[43];
  return (shortType == 5 || shortType == 7 || shortType == 9) ? ac[38] : band;
}

}  // namespace

void RequeueCountdown(SeavaneEvent* event, int32_t seconds) {
  // The flags are rebuilt from the type alone, so an event first posted to run at once, as
  // landings are, becomes a countdown from its second step on.
  event->Time = seconds;
  event->Flags = static_cast<uint8_t>(kEventCountdown | SeavaneEventType(event));
}

// --- Figures ---------------------------------------------------------------------------------

const uint8_t* PlaneRecord(uint16_t plane) {
  // A disk id gives null here even for a known aircraft type, so handlers turn disk ids into
  // resident ones before they look up a record.
  return plane != kNoAnnex && annex_kind(plane) == kPlaneAnnex && !annex_is_disk(plane) ? annex_record(plane)
                                                                                        : nullptr;
}

const uint8_t* LoadoutRecord(uint16_t loadout) {
  return loadout != kNoAnnex && annex_kind(loadout) == kLoadoutAnnex && !annex_is_disk(loadout)
             ? annex_record(loadout)
             : nullptr;
}

int32_t PlaneCruiseSpeed(uint16_t plane) {
  const uint8_t* ac = PlaneRecord(plane);
  const int32_t kts = ac ? annex_u16(ac, 14) : 0;
  // The fallback also keeps PlaneEndurance from dividing by zero.
  return kts ? kts : 200;
}

uint8_t LoadoutRole(uint16_t loadout) {
  const uint8_t* lo = LoadoutRecord(loadout);
  return lo ? lo[12] : 1;
}

int32_t LoadoutRange(uint16_t plane, uint16_t loadout) {
  if (const uint8_t* lo = LoadoutRecord(loadout)) return annex_u16(lo, 10);
  const uint8_t* ac = PlaneRecord(plane);
  return ac ? annex_u16(ac, 8) : 0;
}

int64_t PlaneEndurance(uint16_t plane, uint16_t loadout) {
  // A range of 1000 nm at 500 knots is two hours of flight: 1000 x 14400 / 500 = 28800 units. That
  // makes 14400 units an hour, or 4 a second, at cruise speed.
  return int64_t{LoadoutRange(plane, loadout)} * 14400 / PlaneCruiseSpeed(plane);
}

uint16_t ResidentPlaneId(uint16_t plane) {
  return plane != kNoAnnex && annex_is_disk(plane) ? disk_id_to_annex_id(plane) : plane;
}

void RestartPlaneSerials() { gPlaneSerial = 0; }

uint32_t PlaneSerial(PlaneRec* plane) {
  if (!plane) return 0;
  // The number is given on first use, so a batch split off with serial 0 gets one of its own when
  // its first progress payload is made.
  if (plane->Serial == 0) plane->Serial = ++gPlaneSerial;
  return plane->Serial;
}

PlaneRec* FindPlaneBySerial(Unit* host, uint32_t serial) {
  // Zero must be refused, since it would match the first batch that has not been given a serial.
  if (!host || serial == 0) return nullptr;
  for (PlaneRec* p = host->Planes; p; p = p->Next)
    if (p->Serial == serial) return p;
  return nullptr;
}

// --- Payloads ----------------------------------------------------------------------------------

uint8_t* NewReadyAirOrder(uint8_t filter, uint16_t plane, uint16_t oldLoadout, uint8_t count, uint8_t slot) {
  const EventData d = NewPayload(kReadyAirOrderSize);
  if (!d.data) return nullptr;
  put_u8(d, 1, filter);
  put_u16(d, 2, plane);
  put_u16(d, 4, oldLoadout);
  put_u8(d, 6, count);
  put_u8(d, 7, slot);
  return d.data;
}

uint8_t* NewLaunchList(const LaunchRecord* records, uint8_t count) {
  // Two records take 1 + 2 x 22 = 45 bytes, the second starting at offset 23.
  const uint32_t size = 1 + uint32_t{count} * kLaunchRecordSize;
  uint8_t* b = static_cast<uint8_t*>(NewPtr(size));
  if (!b) return nullptr;
  // Byte 13 of each record is not written below, so the clearing is what gives it a known value.
  std::memset(b, 0, size);
  EventData d{b, size};
  put_u8(d, 0, count);
  for (uint32_t i = 0; i < count; ++i) {
    const LaunchRecord& r = records[i];
    const uint32_t o = 1 + i * kLaunchRecordSize;
    std::memcpy(b + o, r.target, 4);
    put_u32(d, o + 4, static_cast<uint32_t>(r.lat));
    put_u32(d, o + 8, static_cast<uint32_t>(r.lon));
    put_u8(d, o + 12, r.carrier);
    put_u16(d, o + 14, r.plane);
    put_u8(d, o + 16, r.role);
    put_u8(d, o + 17, r.count);
    put_u32(d, o + 18, r.patrol);
  }
  return b;
}

uint32_t LaunchRecordCount(EventData data) {
  uint8_t n = 0;
  if (!data_u8(data, 0, &n)) return 0;
  return data_entries(data, 1, kLaunchRecordSize, n);
}

bool ReadLaunchRecord(EventData data, uint32_t index, LaunchRecord* r) {
  const uint32_t o = 1 + index * kLaunchRecordSize;
  // This test has to come before the memcpy, which reads the block directly without the length
  // check of the data_ readers.
  if (index >= LaunchRecordCount(data)) return false;
  std::memcpy(r->target, data.data + o, 4);
  uint32_t lat = 0, lon = 0;
  data_u32(data, o + 4, &lat);
  data_u32(data, o + 8, &lon);
  r->lat = static_cast<int32_t>(lat);
  r->lon = static_cast<int32_t>(lon);
  data_u8(data, o + 12, &r->carrier);
  data_u16(data, o + 14, &r->plane);
  data_u8(data, o + 16, &r->role);
  data_u8(data, o + 17, &r->count);
  data_u32(data, o + 18, &r->patrol);
  return true;
}

uint8_t* NewLandAirOrder(const char hostId[4], uint8_t hostUnit, uint8_t all, uint8_t unit) {
  uint8_t* b = NewPayload(kLandAirOrderSize).data;
  if (!b) return nullptr;
  std::memcpy(b, hostId, 4);
  b[4] = hostUnit;
  b[5] = all;
  b[6] = unit;
  return b;
}

namespace {

uint8_t* NewLaunchLand(PlaneRec* plane, const Group* hostGroup, uint8_t hostUnit, uint8_t launching) {
  const EventData d = NewPayload(kLaunchLandSize);
  if (!d.data) return nullptr;
  put_u32(d, 0, PlaneSerial(plane));
  std::memcpy(d.data + 4, hostGroup->Id, 4);
  put_u8(d, 8, hostUnit);
  put_u8(d, 9, launching);
  return d.data;
}

}  // namespace

// --- Readying ------------------------------------------------------------------------------------

void ProcessReadyAirEvent(SeavaneEvent* event, EventData data) {
  if (!event) return;
  Unit* host = IdtoUnitPtr(event->Group, event->Unit);
  uint8_t filter = 0, count = 0, slot = 0;
  uint16_t plane = 0, oldLoadout = 0;
  // The whole order is read before anything changes, so a payload that is too short leaves the
  // batches as they were.
  if (!host || !data_u8(data, 1, &filter) || !data_u16(data, 2, &plane) || !data_u16(data, 4, &oldLoadout) ||
      !data_u8(data, 6, &count) || !data_u8(data, 7, &slot))
    return;
  // Batches are compared by resident id, so an order given in disk ids is translated first. The
  // result is written back, so that a later reading of the payload finds the resident ids.
  if (plane != kNoAnnex && annex_is_disk(plane)) {
    plane = disk_id_to_annex_id(plane);
    if (oldLoadout != kNoAnnex && annex_is_disk(oldLoadout)) oldLoadout = disk_id_to_annex_id(oldLoadout);
    put_u16(data, 2, plane);
    put_u16(data, 4, oldLoadout);
  }
  if (count == 0) return;  // an order for no aircraft readies nothing

  PlaneRec* batch = nullptr;
  // One batch must hold the full count, as aircraft are not gathered from several. A filter of 0
  // or 255 accepts any loadout, and a batch without a loadout passes whatever old loadout the
  // order names.
  for (PlaneRec* p = host->Planes; p && !batch; p = p->Next) {
    const bool filtered = filter == 0 || filter == 255 || (p->Loadout & 0xFF) == filter;
    if (p->Plane == plane && p->Count >= count && filtered && (p->Loadout == oldLoadout || p->Loadout == kNoAnnex))
      batch = p;
  }
  // The slot comes from the payload and indexes the loadout array below, so it is checked here.
  if (!batch || slot >= kPlaneLoadoutSlots) return;
  uint16_t loadouts[kPlaneLoadoutSlots];
  GetPlaneLoadouts(plane, loadouts);
  const uint16_t loadout = loadouts[slot];
  if (loadout == kNoAnnex) return;

  // Only the ordered aircraft change. An order for 4 from a batch of 10 leaves 6 with their
  // loadout and ready time, and the split-off 4 take the new ones.
  if (batch->Count > count) {
    PlaneRec* copy = SplitBatch(batch, count);
    if (!copy) return;
    batch = copy;
  }
  batch->Loadout = loadout;
  batch->Status = kReadying;
  // A longer wait already running is kept. At GameTime 10000, a ready time of 0 becomes 11800,
  // while one of 13000 stays.
  batch->ReadyTime = std::max<int32_t>(batch->ReadyTime, GameTime + 1800);
}

void PlaneCollection(Unit* unit) {
  if (!unit) return;
  for (PlaneRec* p = unit->Planes; p; p = p->Next) {
    if (p->Status != kReady) continue;
    for (PlaneRec* q = p->Next; q;) {
      // The successor is saved first because q may be freed below. The sum is limited to 255 since
      // Count is one byte: batches of 200 and 60 stay apart. The earlier batch survives with its
      // own serial.
      PlaneRec* next = q->Next;
      if (q->Status == kReady && q->Plane == p->Plane && q->Loadout == p->Loadout &&
          q->ReadyTime == p->ReadyTime && p->Count + q->Count <= 255) {
        p->Count = static_cast<uint8_t>(p->Count + q->Count);
        free_PlaneRec(&unit->Planes, q);
      }
      q = next;
    }
  }
}

void eff107() {
  bool shown = false;
  for (Group* g = StartGroup; g && g != EndGroup; g = g->Next) {
    if (!IsShipOrBaseGroup(g->Type)) continue;
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      if (IsAir(u->Type)) continue;
      bool changed = false;
      for (PlaneRec* p = u->Planes; p; p = p->Next) {
        // A ready time of 0 means nothing is pending. A time that has passed is cleared whatever
        // the status, which also lets PlaneCollection see batches that finished at different
        // moments as alike.
        if (p->ReadyTime == 0 || p->ReadyTime > GameTime) continue;
        p->ReadyTime = 0;
        changed = true;
        if (!(p->Status & kReadying)) continue;
        p->Status = kReady;
        if (g->Side == FriendlySide) {
          char text[128];
          const bool base = annex_kind(u->Class) == kBaseAnnex;
          std::snprintf(text, sizeof text, "%d %s ready %s %s", p->Count, p->Name, base ? "at" : "on the", u->Name);
          MessageLine(text, 1);
          UpdateActive_mini_report(g, u->Number);
          shown = true;
        }
      }
      // Merging frees batch records, so it waits until the walk over this unit's list is done.
      if (changed) PlaneCollection(u);
    }
  }
  if (shown) FixTheMenu();
}

// --- Launch ----------------------------------------------------------------------------------------

namespace {

// The ready batch of host that a launch record takes: the first of the type and role holding
// the count, else the fullest one.
PlaneRec* FindLaunchBatch(Unit* host, uint16_t plane, uint8_t role, uint8_t count) {
  PlaneRec* fullest = nullptr;
  for (PlaneRec* p = host->Planes; p; p = p->Next) {
    if (p->Plane != plane || p->Status != kReady || p->Count == 0 || LoadoutRole(p->Loadout) != role) continue;
    // If no batch holds the count, the fullest is returned and the caller launches fewer: asked
    // for 6 with batches of 2 and 4, it sends 4.
    if (p->Count >= count) return p;
    if (!fullest || p->Count > fullest->Count) fullest = p;
  }
  return fullest;
}

Group* NewAirGroup(Unit* host) {
  Group* g = alloc_Group();
  if (!g) return nullptr;
  g->Lat = static_cast<int32_t>(static_cast<uint32_t>(host->Lat) + 100u);
  g->Lon = static_cast<int32_t>(static_cast<uint32_t>(host->Lon) + 100u);
  g->MapX = host->MapX;
  g->MapY = host->MapY;
  g->OpX = host->Group->OpX;
  g->OpY = host->Group->OpY;
  g->Type = 'A';
  g->Side = host->Group->Side;
  g->CourseSliver = host->Group->CourseSliver;
  g->Course = host->Group->Course;
  g->UnitCountStart = 0;
  // The group joins the list only once it has an id, so on failure it can simply be released.
  if (!assign_group_id(g)) {
    DisposPtr(g);
    return nullptr;
  }
  add_group_to_list(g);
  return g;
}

// Moves a coordinate by a random distance drawn from spread, up or down with equal chance. The
// sums are unsigned so that crossing the end of the range wraps instead of overflowing a signed
// value.
int32_t Scatter(int32_t v, int16_t spread) {
  const int32_t d = short_rand(spread);
  const uint32_t u = static_cast<uint32_t>(v);
  return static_cast<int32_t>(AbsL(Random()) & 1 ? u + static_cast<uint32_t>(d) : u - static_cast<uint32_t>(d));
}

// The air unit of a launch: count aircraft of batch from host into group.
Unit* NewAirUnit(Group* group, Unit* host, PlaneRec* batch, uint8_t count, const uint8_t* ac,
                 SeavaneEvent* patrol, uint8_t mission) {
  Unit* u = alloc_Unit();
  AirRec* air = alloc_AirRec();
  if (!u || !air) {
    DisposPtr(u);
    DisposPtr(air);
    return nullptr;
  }
  u->Type = static_cast<char>(ac[47]);
  u->Class = batch->Plane;
  u->Lat = host->Lat;
  u->Lon = host->Lon;
  // The first unit of a group starts at the host's position and later ones are scattered around
  // it. Four aircraft give a spread of 512, and the largest count, 255, gives 32640, which still
  // fits 16 bits.
  if (group->Units) {
    const int16_t spread = static_cast<int16_t>(int32_t{count} * 128);
    u->Lon = Scatter(u->Lon, spread);
    u->Lat = Scatter(u->Lat, spread);
  }
  u->MapX = host->MapX;
  u->MapY = host->MapY;
  u->TacX = host->TacX;
  u->TacY = host->TacY;
  u->DamagePoints = 1;
  // 1 marks a unit still launching and 2 one that is landing. ProcessLaunchLandEvent sets it to 0
  // when the launch is complete.
  u->AirState = 1;
  init_unit(u);
  if (!add_unit_to_group(u, group)) {
    DisposPtr(u);
    DisposPtr(air);
    return nullptr;
  }
  add_unit_to_list(u);
  // Each unit of the list overwrites this, so the patrol event ends up naming the last one
  // launched.
  if (patrol) patrol->Unit = u->Number;
  std::memcpy(u->Name, batch->Name, sizeof u->Name);
  u->Name[sizeof u->Name - 1] = 0;

  u->Air = air;
  air->Home = host;
  // CountStart is the goal of the launch and Count what has left the deck. The progress event
  // raises Count from 0 until the two meet.
  air->CountStart = count;
  air->Count = 0;
  air->SpeedSetting = 0;
  air->Spare14 = ac[40] ? static_cast<uint8_t>(std::min(4 * int{count}, 255)) : 0;
  // A tenth of the endurance goes to Fuel and the rest to RefuelFuel: 28800 units give 2880 and
  // 25920. A tanker loadout doubles the second part, here to 51840, and leaves the first alone.
  const int64_t e = PlaneEndurance(batch->Plane, batch->Loadout);
  const int64_t reserve = e * 10 / 100;
  int64_t main = e - reserve;
  if (LoadoutRole(batch->Loadout) == kTankerRole) main *= 2;
  air->Fuel = static_cast<int32_t>(std::min<int64_t>(reserve, INT32_MAX));
  air->RefuelFuel = static_cast<int32_t>(std::min<int64_t>(main, INT32_MAX));

  int band = 12;
  const uint8_t shortType = ac[43];
  if (shortType == 5 || shortType == 7 || shortType == 9) band = ac[38];
  if (patrol) {
    if (mission == 4 || mission == 5) band = ac[38];
    const bool computerHigh = group->Side != FriendlySide && (mission == 4 || mission == 5);
    if (computerHigh || host->AirRadar == 5 || host->SurfRadar == 5)
      PostSeavaneEvent(group, static_cast<int8_t>(u->Number), kEvSensorSet, NewSensorOrder(1, 5, 5, 6),
                       kEventCountdown, 35);
  }
  // The band may come straight from the aircraft record. One outside 0 to 16 is dropped, and the
  // unit keeps the band it already has.
  if (band >= 0 && band <= 16) {
    u->Band = static_cast<uint8_t>(band);
    if (u->Band > MaxSearchAltBand) ResetAllUnitSearchRanges();
  }

  get_loadout_mount(&u->Mounts, batch->Loadout);
  copy_annex_to_unit(u);
  u->Speed = static_cast<int16_t>(annex_u16(ac, 12));
  u->SpeedDU = NM_DU(u->Speed);
  u->Contact = 0;
  // The mounts describe one aircraft, so loads are multiplied by the count: 4 rounds with 6
  // aircraft become 24, capped at what 16 bits hold. eff108 scales them down again when an
  // aircraft is lost.
  for (MntRec* m = u->Mounts; m; m = m->Next)
    m->Loads[0] = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{m->Loads[0]} * count, 0xFFFF));

  PostSeavaneEvent(group, static_cast<int8_t>(u->Number), kEvLaunchLand, NewLaunchLand(batch, host->Group, host->Number, 1),
                   kEventCountdown, 30);
  return u;
}

// The path of a strike or patrol to a point: one point carrying the altitude and speed order
// and, for high fliers, the radar order.
void FlyToPatrolPoint(Group* group, int32_t lat, int32_t lon, const uint8_t* ac) {
  del_PathRec_list(group->Path);
  // The old list has just been freed, so the head must be cleared before a new point is allocated
  // onto it.
  group->Path = nullptr;
  PathRec* point = alloc_PathRec(&group->Path);
  if (!point) return;
  point->Lat = lat;
  point->Lon = lon;
  const uint8_t shortType = ac[43];
  // A ceiling above 16 is ignored. A short type 5 with ceiling 15 flies at 15, but with ceiling 20
  // it stays at 13.
  uint8_t band = (shortType == 3 || shortType == 8) ? 12 : 13;
  const uint8_t ceiling = CeilingBandFor(ac, band);
  if (ceiling <= 16) band = ceiling;
  AttachLegEvent(point, group, kEvAltSpeed, kEventNow, 0, NewAltSpeedOrder(annex_u16(ac, 12), band, 0));
  if (shortType == 5 || shortType == 7 || shortType == 9)
    AttachLegEvent(point, group, kEvSensorSet, kEventCountdown, 60, NewSensorOrder(0, 5, 5, 3));
  int32_t range = 0, bearing = 0;
  FindRangeBearing(group->Lat, group->Lon, lat, lon, &range, &bearing);
  SetGroupSlivers(group, bearing);
}

}  // namespace

void ProcessLaunchAirEvent(SeavaneEvent* event, EventData data) {
  if (!event || !IsValidGroup(event->Group)) return;
  Group* owner = event->Group;
  LaunchRecord first;
  // The first record speaks for the whole list: its target, patrol point and patrol serial are
  // used for all, and nothing launches if its carrier is gone.
  if (!ReadLaunchRecord(data, 0, &first) || !IdtoUnitPtr(owner, first.carrier)) return;
  Group* target = first.target[0] ? IdtoGroupPtr(first.target) : nullptr;
  const bool fromPatrol = first.patrol != 0;
  // The patrol event may have ended since the order was made. The aircraft then still join the
  // owner group, but with mission 0 and no event to attach to.
  SeavaneEvent* patrol = fromPatrol ? FindSeavaneEventBySerial(first.patrol) : nullptr;
  uint8_t mission = 0;
  if (patrol) data_u8(SeavaneEventData(patrol), 3, &mission);

  // Patrol aircraft become units of the owner group itself. Other launches share one new group,
  // made at the first record that finds a batch.
  Group* air = fromPatrol ? owner : nullptr;
  Unit* firstUnit = nullptr;
  Unit* lastUnit = nullptr;
  const uint8_t* lastAc = nullptr;
  const uint32_t n = LaunchRecordCount(data);
  for (uint32_t i = 0; i < n; ++i) {
    LaunchRecord r;
    ReadLaunchRecord(data, i, &r);
    Unit* host = IdtoUnitPtr(owner, r.carrier);
    if (!host || r.count == 0) continue;
    if (r.plane != kNoAnnex && annex_is_disk(r.plane)) {
      r.plane = disk_id_to_annex_id(r.plane);
      put_u16(data, 1 + i * kLaunchRecordSize + 14, r.plane);
    }
    const uint8_t* ac = PlaneRecord(r.plane);
    PlaneRec* batch = ac ? FindLaunchBatch(host, r.plane, r.role, r.count) : nullptr;
    if (!batch) continue;
    // The chosen batch can be smaller than the order. When it is larger, the split comes before
    // the status change, so the remainder stays ready for later records.
    const uint8_t count = std::min(batch->Count, r.count);
    if (batch->Count > count) {
      PlaneRec* copy = SplitBatch(batch, count);
      if (!copy) continue;
      batch = copy;
    }
    batch->Status = kLaunching;
    batch->Committed = target ? static_cast<uint8_t>(batch->Committed > count ? batch->Committed - count : 0) : 1;
    if (!air && !(air = NewAirGroup(host))) return;
    Unit* u = NewAirUnit(air, host, batch, count, ac, fromPatrol ? patrol : nullptr, mission);
    if (!u) continue;
    if (!firstUnit) firstUnit = u;
    lastUnit = u;
    lastAc = ac;
  }
  if (!lastUnit) return;
  init_group(air);
  // Patrol units go no further, since they belong to the owner group and must not replace its path
  // or orders.
  if (fromPatrol || !IsValidGroup(air)) return;
  // An empty target means a patrol point. A named target leads to one of three ends: going home if
  // it no longer exists, landing there if it is on the same side, or attacking it.
  if (!first.target[0]) {
    FlyToPatrolPoint(air, first.lat, first.lon, lastAc);
  } else if (!target) {
    HandleLanding(air, nullptr, 0);  // the target is gone: the aircraft go home
  } else if (target->Side == air->Side) {
    HandleLanding(air, target, 0);
    if (IsValidPtr(lastUnit) && lastUnit->Air && firstUnit->Air) lastUnit->Air->Home = firstUnit->Air->Home;
  } else {
    AirAttacker(air, target, 1);
  }
}

// --- Landing -----------------------------------------------------------------------------------

void ProcessLandAirEvent(SeavaneEvent* event, EventData data) {
  // The length is tested first because the host group id is read directly from the block.
  if (!event || !IsValidGroup(event->Group) || data.len < kLandAirOrderSize) return;
  Group* owner = event->Group;
  Group* hostGroup = IdtoGroupPtr(reinterpret_cast<const char*>(data.data));
  if (!hostGroup) return;
  uint8_t hostNumber = 0, all = 0, number = 0;
  data_u8(data, 4, &hostNumber);
  data_u8(data, 5, &all);
  data_u8(data, 6, &number);
  for (Unit* u = owner->Units; u; u = u->GroupNext) {
    if (!IsAir(u->Type) || !u->Air || (all != 1 && u->Number != number)) continue;
    u->AirState = 2;
    Unit* host = IdtoUnitPtr(hostGroup, hostNumber);
    // The named host may have been lost since the order was given. Another unit of the same group
    // is then sought by runway, and an aircraft unit for which none is found is passed over.
    if (!host || is_sinking(host)) FindGroupLongestRunway(hostGroup, u, &host);
    if (!host) continue;
    u->Air->Home = host;
    SetAirGroupThrottle(owner, 0);
    PlaneRec* batch = alloc_PlaneRec();
    if (!batch) continue;
    batch->Plane = u->Class;
    // The batch starts empty and without a loadout. ProcessLaunchLandEvent adds the aircraft and
    // takes the loadout from the unit once the last one is down.
    batch->Loadout = kNoAnnex;
    batch->Status = kLanding;
    std::memcpy(batch->Name, u->Name, sizeof batch->Name);
    batch->Count = 0;
    batch->Next = host->Planes;
    host->Planes = batch;
    // The first landing step runs at once, while a launch waits 30 seconds before its first.
    PostSeavaneEvent(owner, static_cast<int8_t>(u->Number), kEvLaunchLand, NewLaunchLand(batch, hostGroup, host->Number, 0),
                     kEventNow, 0);
  }
}

namespace {

// Aircraft the host's deck moves in one 30-second step, and its runway class.
void DeckOf(const Unit* host, int* runwayClass, int* rate) {
  *rate = 1;
  *runwayClass = 0;
  // Only a base moves more than one aircraft a step. Its rate is byte 4 of its record less what
  // has launched since eff108 last cleared DeckCount, and at least 1: a 6 with 4 already away
  // gives 2.
  const uint8_t* rec = annex_record(host->Class);
  if (!rec) return;
  if (annex_kind(host->Class) == kBaseAnnex) {
    *runwayClass = rec[3];
    *rate = std::max(1, int{rec[4]} - int{host->DeckCount});
  } else if (annex_kind(host->Class) == kShipAnnex) {
    *runwayClass = rec[17];
  }
}

void FormedUpMessage(const Group* group, const Unit* unit, const Unit* host) {
  char id[32];
  char text[128];
  // An air unit sharing the host's group was launched for a patrol, as other launches get a group
  // of their own.
  if (group == host->Group)
    std::snprintf(text, sizeof text, "Patrolling Air Unit %4s is completely launched and formed up.", GetUnitId(unit, id));
  else
    std::snprintf(text, sizeof text, "Air Group %3s is completely launched and formed up.", group->Id);
  MessageLine(text, 1);
}

void RedrawIfActive(const Group* group, const Unit* unit) {
  if (ActUnitPtr == unit || ActGroupPtr == group) new_mini_report(nullptr);
}

}  // namespace

int16_t ProcessLaunchLandEvent(SeavaneEvent* event) {
  if (!event) return 0;
  EventData d = SeavaneEventData(event);
  Group* group = IsValidGroup(event->Group) ? event->Group : nullptr;
  uint32_t serial = 0;
  uint8_t hostNumber = 0, launching = 0;
  if (!group || d.len < kLaunchLandSize || !data_u32(d, 0, &serial)) return 0;
  data_u8(d, 8, &hostNumber);
  data_u8(d, 9, &launching);
  Group* hostGroup = IdtoGroupPtr(reinterpret_cast<const char*>(d.data + 4));
  Unit* unit = IdtoUnitPtr(group, event->Unit);
  Unit* host = IdtoUnitPtr(hostGroup, hostNumber);
  PlaneRec* batch = FindPlaneBySerial(host, serial);
  // If the unit, the host or the batch has gone, there is nothing left to move and the event ends.
  if (!unit || !unit->Air || !host || !batch) return 0;
  AirRec* air = unit->Air;

  int runwayClass = 0, rate = 1;
  DeckOf(host, &runwayClass, &rate);
  const uint8_t* ac = PlaneRecord(unit->Class);
  // A base whose runway class is below the type's need turns the launch into a landing. Before any
  // aircraft has left, the next run finds none in the air, readies the still full batch again and
  // removes the air unit.
  if (launching && annex_kind(host->Class) == kBaseAnnex && ac && runwayClass < ac[46]) {
    put_u8(d, 9, 0);
    RequeueCountdown(event, 30);
    return 1;
  }

  if (launching) {
    // With a rate of 3 and 4 aircraft to launch, the first step moves 3 and the second 1, which
    // completes the launch. A ship, with a rate of 1, needs four steps.
    const int n = std::min({rate, int{air->CountStart} - int{air->Count}, int{batch->Count}});
    if (n > 0) {
      air->Count = static_cast<uint8_t>(air->Count + n);
      batch->Count = static_cast<uint8_t>(batch->Count - n);
      host->DeckCount = static_cast<uint8_t>(std::min(255, host->DeckCount + n));
    }
    if (group->Side == FriendlySide) myPlaySound(unit->Type == 'H' ? 10 : (ac && ac[45] == 1 ? 11 : 12));
    if (air->Count >= air->CountStart || batch->Count == 0) {
      // If the batch ran out early, the goal is lowered to the number that got away.
      air->CountStart = air->Count;
      unit->AirState = 0;
      if (batch->Count == 0) free_PlaneRec(&host->Planes, batch);
      // The message and the throttle wait for the group's other launch and landing events, so with
      // several units the last to finish brings them about.
      if (!HaveOrders(group, event, kEvLaunchLand)) {
        if (group->Side == FriendlySide) FormedUpMessage(group, unit, host);
        SetAirGroupThrottle(group, 1);
      }
      UpdateActive_mini_report(hostGroup, host->Number);
      RedrawIfActive(group, unit);
      return 0;
    }
    UpdateActive_mini_report(hostGroup, host->Number);
    UpdateActive_mini_report(group, unit->Number);
    RequeueCountdown(event, 30);
    return 1;
  }

  // 120 units equal 30 seconds at the cruise rate of 4 a second, so waiting for the deck costs
  // about nothing.
  air->Fuel += 120;
  const int n = std::min(rate, int{air->Count});
  air->Count = static_cast<uint8_t>(air->Count - n);
  batch->Count = static_cast<uint8_t>(std::min(255, batch->Count + n));
  if (air->Count > 0) {
    UpdateActive_mini_report(hostGroup, host->Number);
    UpdateActive_mini_report(group, unit->Number);
    RequeueCountdown(event, 30);
    return 1;
  }

  // The last aircraft is aboard: the batch readies, the air unit is removed.
  if (batch->Count == 0) batch->Count = 1;
  batch->Status = kReadying;
  // Damage to the host lengthens the turnaround in proportion: 50 of 200 damage points add 50 x
  // 7200 / 200 = 1800 to the usual 3600.
  int32_t extra = 0;
  if (host->Damage > 0 && host->DamagePoints > 0)
    extra = static_cast<int32_t>(int64_t{host->Damage} * 7200 / host->DamagePoints);
  batch->ReadyTime = GameTime + 3600 + extra;
  batch->Loadout = unit->Mounts ? unit->Mounts->Mount : 1;
  // This has to be worked out before the unit is freed. It also decides afterwards whether the
  // group may still be used for the report.
  const bool last = group->Units == unit && !unit->GroupNext;
  if (last) {
    if (group->Side == FriendlySide) {
      char text[96];
      std::snprintf(text, sizeof text, "Air Group %s has completed landing.", group->Id);
      MessageLine(text, 1);
    }
    if (ActGroupPtr == group) {
      ActGroupPtr = hostGroup;
      new_mini_report(nullptr);
      FixTheMenu();
    }
  }
  // The selection moves to the host before the unit is freed, so it does not point at released
  // memory.
  if (ActUnitPtr == unit) ActUnitPtr = host;
  // The event is still being handled, so it is detached from the group before the unit is removed.
  event->Group = nullptr;
  free_TargetedMissiles(unit, nullptr);
  free_Unit(unit);
  UpdateActive_mini_report(hostGroup, host->Number);
  if (!last) UpdateActive_mini_report(group, -1);
  return 0;
}

// --- Low altitude ------------------------------------------------------------------------------

void eff108() {
  for (Group* g = StartGroup; g && g != EndGroup; g = g->Next) {
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      if (!IsAir(u->Type)) {
        // For ships and bases this restarts the count of launched aircraft that lowers a base's
        // launch rate.
        u->DeckCount = 0;
        continue;
      }
      AirRec* air = u->Air;
      if (!air) continue;
      const uint8_t* ac = PlaneRecord(u->Class);
      // The chance in percent equals the number of aircraft: with 8, the values 92 to 99 out of 0
      // to 99 cause a crash. A single aircraft is exempt, so a crash here does not empty a unit.
      if (u->Type == 'A' && air->Count >= 2 && u->Band == 11 && ac && !(annex_u16(ac, 36) & 0x10) &&
          AbsL(Random()) % 100 > 99 - air->Count) {
        const int count = air->Count - 1;
        air->Count = static_cast<uint8_t>(count);
        // Loads shrink with the aircraft, rounding down: 10 rounds among 4 aircraft become 10 x 3
        // / 4 = 7.
        for (MntRec* m = u->Mounts; m; m = m->Next)
          m->Loads[0] = static_cast<uint16_t>(int32_t{m->Loads[0]} * count / (count + 1));
        air->Spare14 = static_cast<uint8_t>(int32_t{air->Spare14} * count / (count + 1));
        if (g->Side == FriendlySide) {
          KilledOffPlane(u->Class, 1, FriendlySide);
          char id[32];
          char text[192];
          std::snprintf(text, sizeof text,
                        "Sir, 1 %s, of Air Unit %s, has just crashed due to pilot error flying at Vlow altitude!",
                        u->Name, GetUnitId(u, id));
          Staff(FriendlySide, 0x604, 0, text, u);
          CleanUpAfterStaff();
        }
      }
      // A unit with no speed setting circles by turning 30 degrees each pass, so twelve passes
      // make a full turn. A course of 345 becomes 15.
      if (air->SpeedSetting == 0) {
        int course = u->Course + 30;
        if (course >= 360) course -= 360;
        u->Course = static_cast<int16_t>(course);
      }
    }
  }
}
