/*
 * Sends an air group to a place to land. HandleLanding settles the home unit and the destination
 * group first, then replaces the old path with an intercept path and hangs a landing order on its
 * last point. While the path editor is open on the active group, the same result goes into the
 * edit list and the group itself keeps its path. CanLandHere passes its choice of host back
 * through the shared SelectedLandingUnit, so that must be read right after the call.
 */
#include "sim/ReturnToBase.h"

#include "sim/AirOperations.h"
#include "sim/EventQueue.h"
#include "sim/InterceptPath.h"
#include "sim/MovementOrders.h"
#include "sim/PathEditorState.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

Unit* SelectedLandingUnit = nullptr;

namespace {
bool IsAir(char t) { return t == 'A' || t == 'H'; }
}  // namespace

// The pointers are tested before anything is read through them. Being found in the group's own
// chain is the final proof, since a unit can still name a group that no longer lists it.
bool IsLiveUnit(const Unit* unit) {
  if (!IsValidPtr(unit) || !IsValidPtr(unit->Group) || !IsValidGroup(unit->Group)) return false;
  for (const Unit* u = unit->Group->Units; u; u = u->GroupNext)
    if (u == unit) return true;
  return false;
}

// Each unit is matched by itself, so two may get the same host. On failure SelectedLandingUnit
// keeps the host of an earlier unit, and an empty group gives true without setting it.
bool CanLandHere(Group* hostGroup, Group* landing) {
  if (!hostGroup || !landing) return false;
  for (Unit* u = landing->Units; u; u = u->GroupNext) {
    Unit* host = nullptr;
    FindGroupLongestRunway(hostGroup, u, &host);
    if (!host) return false;
    SelectedLandingUnit = host;
  }
  return true;
}

Unit* FindClosestBase(Group* group) {
  if (!group) return nullptr;
  const int need = FindLongestRunwayNeeded(group);
  // One aircraft whose type has no record, or lacks bit 0x8000 in the word at 36, rules out
  // carriers for the whole group. Units without an air record have no say.
  bool carriers = true;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    if (!u->Air) continue;
    const uint8_t* ac = PlaneRecord(u->Class);
    if (!ac || !(annex_u16(ac, 36) & 0x8000)) carriers = false;
  }
  Unit* best = nullptr;
  int32_t nearest = 0;
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    if (!IsValidPtr(u->Group) || u->Group->Side != group->Side || is_sinking(u) || IsAir(u->Type)) continue;
    const int kind = annex_kind(u->Class);
    int runway = 0;
    if (kind == kShipAnnex) {
      const uint8_t* rec = annex_record(u->Class);
      // A ship's deck length comes from its type record, a base's from the unit itself; other
      // kinds are passed over.
      runway = rec ? rec[17] : 0;
      if (u->Type == 'C' && !carriers) runway = 0;
    } else if (kind == kBaseAnnex) {
      runway = u->Runway;
    } else {
      continue;
    }
    if (runway < need) continue;
    int32_t range = 0, bearing = 0;
    FindRangeBearing(group->Lat, group->Lon, u->Lat, u->Lon, &range, &bearing);
    // nearest means nothing until best is set, hence the first test. At equal range the unit
    // earlier in the master list stays.
    if (!best || range < nearest) {
      best = u;
      nearest = range;
    }
  }
  return best;
}

void HandleLanding(Group* group, Group* destination, int16_t clear) {
  if (!IsValidGroup(group)) return;
  const bool editing = InPathEditor && group == ActGroupPtr;
  Unit* first = group->Units;
  Unit* home = first && first->Air ? first->Air->Home : nullptr;
  // A home that is gone or sinking is replaced by the closest base; its group also serves as
  // destination when none was given.
  if (!IsLiveUnit(home) || is_sinking(home)) home = FindClosestBase(group);
  if (!IsValidGroup(destination)) destination = home ? home->Group : nullptr;
  if (!destination) return;  // nowhere to go: path and orders stay

  // The old path and events go only after a destination is known, and before the landing order is
  // made, so clearing cannot remove the new order.
  if (!editing) {
    del_PathRec_list(group->Path);
    group->Path = nullptr;
    if (clear) del_Group_effects(group, 255);
    for (Unit* u = group->Units; u; u = u->GroupNext) {
      u->Band = 12;
      u->AirState = 6;
    }
    SetAirGroupThrottle(group, 1);
  } else {
    DelPathEditList(CurrentLegPtr);
  }

  int32_t course = 0;
  PathRec* path = nullptr;
  Unit* landing = nullptr;
  // When the home unit is in the destination group, the path leads to that unit. Otherwise it
  // leads to the group, and CanLandHere picks the unit.
  if (home && home->Group == destination) {
    path = MakeInterceptPath(group, nullptr, home, &course, nullptr, 0);
    landing = home;
  } else {
    path = MakeInterceptPath(group, destination, nullptr, &course, nullptr, 0);
    // Cleared first because CanLandHere sets it only when it finds a host; a choice left from an
    // earlier call would otherwise be taken as the landing unit.
    SelectedLandingUnit = nullptr;
    CanLandHere(destination, group);
    landing = SelectedLandingUnit;
  }

  SeavaneEvent* order = nullptr;
  if (!editing) {
    if (!path) return;
    group->Path = path;
    PathRec* last = path;
    while (last->Next) last = last->Next;
    order = alloc_SeavaneEvent(last);
    SetGroupSlivers(group, course);
  } else {
    if (!CurrentLegPtr) {
      del_PathRec_list(path);
      return;
    }
    // The editor copies just the first point's position, so the path made here is freed
    // afterwards. Without a path the order goes on the marked point itself.
    PathEditRec* point = CurrentLegPtr;
    if (path) point = AddPathEditRec(CurrentLegPtr, path->Lat, path->Lon);
    del_PathRec_list(path);
    order = alloc_SeavaneEvent(nullptr);
    if (order) AppendPathEditEvent(point, order);
  }
  if (first && first->Air) first->Air->Home = landing;
  if (!order) return;
  order->Group = group;
  order->Unit = kWholeGroup;
  order->Flags = kEvLandAir | kEventNow;
  order->Time = 0;
  // Unit number 0 is sent when no landing unit was found.
  set_SeavaneEvent_data(order, NewLandAirOrder(destination->Id, landing ? landing->Number : 0, 1, 0));
}
