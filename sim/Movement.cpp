/*
 * Moves the world one pass forward: storms first, then the groups in master list order. MoveGroup
 * shifts a group by dead reckoning, refreshes its map position and then handles its units, whose
 * aircraft burn fuel in ReduceAircraftEndurance. A crash can free the unit, its group and other
 * records, so that result travels back up and both loops then pick their next record through
 * ListWalk. Distance and fuel share the same cap of 30 seconds a pass.
 */
#include "sim/Movement.h"

#include <cstdint>
#include <cstdio>

#include "combat/Losses.h"
#include "combat/Detection.h"
#include "sim/SimulationUpdate.h"
#include "sim/PathFollowing.h"
#include "sim/Weather.h"
#include "sim/ListWalk.h"
#include "sim/Seam.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/DisplayNames.h"
#include "state/Measures.h"

int16_t ActiveWindow = kGroupWindowActive;
MapRect GroupWindowClient;

namespace {

bool IsBaseType(char t) { return t == 'a' || t == 'b' || t == 'p' || t == 'c'; }
bool IsAirType(char t) { return t == 'A' || t == 'H'; }

// Both ends of the walk: a dialog may have asked to stop, or to start a new game.
bool WalkMustEnd() { return EventBreakFlag || StartOverAgain; }

bool InsideGroupWindow(int16_t x, int16_t y) {
  const MapRect& r = GroupWindowClient;
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void PlaceGroupOnMaps(Group* g) {
  // Groups of the other sides are drawn at their estimated position unless everything is shown.
  if (g->Side != FriendlySide && !ShowAllFlag) {
    if ((g->Known & 2) && (g->Type == 'M' || g->Type == 'H' || g->Type == 'A'))
      CalculateGroupUncertainty(g);
    LatToMap(g->EstLon, g->EstLat, &g->MapX, &g->MapY);
  } else {
    LatToMap(g->Lon, g->Lat, &g->MapX, &g->MapY);
  }
  int16_t x = 0, y = 0;
  MapToOpScrn(g->MapX, g->MapY, &x, &y);
  if (!NewOpMapFlag && (x != g->OpX || y != g->OpY) && (g->OpShown || InsideGroupWindow(x, y)))
    NewOpMapFlag = true;
  if (StaffPulse) NewOpMapFlag = true;
  g->OpX = x;
  g->OpY = y;
}

// Moves one group and its units; true when a unit of it was freed (a crash).
bool MoveGroup(Group* g) {
  const Unit* first = g->Units;
  // The first unit's throttle decides for the group: at setting 0 nothing changes position, though
  // fuel still burns below.
  const bool orbiting = IsAirType(g->Type) && first && first->Air && first->Air->SpeedSetting == 0;
  int32_t dLon = 0, dLat = 0;
  if (!orbiting && !IsBaseType(g->Type)) {
    int32_t lon = g->Lon, lat = g->Lat;
    NewPos(&lon, &lat, g->CourseSliver, PassDistance(g->SpeedDU));
    // Unsigned arithmetic lets the difference wrap where longitude does, without signed overflow.
    dLon = static_cast<int32_t>(static_cast<uint32_t>(lon) - static_cast<uint32_t>(g->Lon));
    dLat = static_cast<int32_t>(static_cast<uint32_t>(lat) - static_cast<uint32_t>(g->Lat));
    g->Lon = lon;
    g->Lat = lat;
  }
  PlaceGroupOnMaps(g);

  bool freed = false;
  ListWalk<Unit> walk;
  for (Unit* u = g->Units; u;) {
    Unit* next = u->GroupNext;
    walk.Visit(u);
    if (!orbiting && !IsBaseType(u->Type)) {
      // A unit with a nonzero Station moves by its own course and speed, so its offsets are
      // recomputed; the others take the group's exact displacement and keep their place.
      if (u->Station != 0) {
        NewPos(&u->Lon, &u->Lat, DegSliver(u->Course), PassDistance(u->SpeedDU));
        ResetUnitOffsets(u);
      } else {
        u->Lon = static_cast<int32_t>(static_cast<uint32_t>(u->Lon) + static_cast<uint32_t>(dLon));
        u->Lat = static_cast<int32_t>(static_cast<uint32_t>(u->Lat) + static_cast<uint32_t>(dLat));
      }
    }
    if (IsAirType(u->Type)) {
      if (ReduceAircraftEndurance(u, TimeFactor)) {
        if (u->Station == 0) u->Course = g->Course;
      } else {
        freed = true;
        // The group may have gone with its last unit, so it is checked before g->Units is read.
        if (WalkMustEnd() || !IsValidPtr(g)) break;
        next = walk.Resume(next, g->Units, [g](Unit* n) { return n->Group == g; },
                           [](Unit* n) { return n->GroupNext; });
      }
    }
    u = next;
  }
  return freed;
}

// Fuel burned in one step by throttle setting, type and side.
int32_t FuelBurn(const Unit* unit, int32_t t, uint8_t side) {
  const uint8_t setting = unit->Air->SpeedSetting;
  const bool heli = unit->Type == 'H';
  // At t = 30 and setting 5 a helicopter burns 135, a side 0 plane 300 and another side's plane
  // 390.
  if (setting == 0) return heli ? 4 * t : 3 * t;
  if (setting <= 3) return 4 * t;
  if (setting <= 6) {
    if (heli) return (9 * t) >> 1;
    return side == 0 ? 10 * t : 13 * t;
  }
  if (setting <= 9) return side == 0 ? 50 * t : 68 * t;
  return t;
}

}  // namespace

int32_t PassDistance(int32_t speedDU) {
  // A speed of 7200 gives 20 DU at TimeFactor 10 and 60 DU at 30 or more.
  if (TimeFactor <= 30) return static_cast<int32_t>(static_cast<int64_t>(speedDU) * TimeFactor / 3600);
  return speedDU / 120;
}

bool ReduceAircraftEndurance(Unit* unit, int32_t timeFactor) {
  if (!IsValidPtr(unit) || !unit->Air) return true;
  AirRec* air = unit->Air;
  const int32_t t = timeFactor < 30 ? timeFactor : 30;
  const uint8_t side = IsValidPtr(unit->Group) ? unit->Group->Side : 0;
  const int32_t burn = FuelBurn(unit, t, side);
  if (air->RefuelFuel >= 1) {
    // Refuelled fuel goes first, and a shortfall is not taken from Fuel: 10 left and 90 to burn
    // gives 0 with Fuel unchanged.
    air->RefuelFuel = air->RefuelFuel > burn ? air->RefuelFuel - burn : 0;
  } else {
    const int64_t left = static_cast<int64_t>(air->Fuel) - burn;
    air->Fuel = static_cast<int32_t>(left < INT32_MIN ? INT32_MIN : left);
  }
  if (air->RefuelFuel >= 1 || air->Fuel >= 1) return true;

  if (side == FriendlySide) {
    char id[32];
    char text[128];
    GetUnitId(unit, id);
    std::snprintf(text, sizeof text, "Sir, air unit %s, %d %s, has run out of fuel and crashed!!", id,
                  air->Count, unit->Name);
    Staff(FriendlySide, 1, 0, text, nullptr);
    CleanUpAfterStaff();
  }
  // The unit may have been freed while the Staff message was handled, so it is checked again.
  // Losses and missiles are settled while the record still exists.
  if (IsValidPtr(unit)) {
    KilledOffPlane(unit->Class, unit->Air ? unit->Air->Count : 0, side);
    free_TargetedMissiles(unit, nullptr);
    free_Unit(unit);
  }
  return false;
}

void MoveUnits() {
  MoveStorms();
  ListWalk<Group> walk;
  for (Group* g = Bhead.FirstGroup; g;) {
    Group* next = g->Next;
    walk.Visit(g);
    if (MoveGroup(g)) {
      if (WalkMustEnd()) return;
      next = walk.Resume(next, Bhead.FirstGroup, [](Group*) { return true; },
                         [](Group* n) { return n->Next; });
    }
    g = next;
  }
}

void UpdateActive_mini_report(Group* group, int16_t) {
  if (!group) return;
  bool shows = false;
  if (ActiveWindow == kGroupWindowActive) shows = ActGroupPtr == group;
  else if (ActiveWindow == kUnitWindowActive)
    shows = IsValidPtr(ActUnitPtr) && ActUnitPtr->Group == group;
  if (shows) SeamInvalidateMiniReport();
}
