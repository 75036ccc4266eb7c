#include "sim/StaffWarnings.h"

#include <algorithm>
#include <string>

#include "sim/AirOperations.h"
#include "sim/AirRefuelling.h"
#include "sim/EventQueue.h"
#include "sim/ListWalk.h"
#include "sim/ReturnToBase.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/LandWaterMap.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"

int16_t GlobalPercent = 100;

namespace {

// Entries of Group.Timers the staff keeps.
constexpr int kFuelState = 0;      // 0 none, 1 "nearing" given, 3 "reached" given
constexpr int kEdgeTimer = 8;
constexpr int kNoOrdersTimer = 9;
// Bit of Group.Advice: inside the air defence of an enemy group, warned.
constexpr uint16_t kAawAdvice = 2;

constexpr uint16_t kReportMode = 0x608;    // 1:1 Time, Continue, Orders..., Show, Select
constexpr uint16_t kWarningMode = 0x604;   // 1:1 Time, Continue, Show, Select
constexpr uint16_t kQuestionMode = 0x602;  // Yes, No, Show, Select

constexpr int32_t kStaffPeriod = 60;
constexpr uint8_t kReturning = 5;  // Unit.AirState of an air unit on its way home

bool IsAirType(char t) { return t == 'A' || t == 'H'; }
bool IsBaseType(char t) { return t == 'a' || t == 'b' || t == 'p' || t == 'c'; }
bool IsWeaponType(char t) { return t == 'M' || t == 'T'; }

// A walk that showed a dialog ends when the game was changed or ended meanwhile.
bool GameChangedMeanwhile() { return EventBreakFlag || StartOverAgain; }

// One group's check: whether the staff spoke, and whether the check may go on afterwards.
struct Check {
  Group* group;
  bool player;
  bool spoke = false;

  // Shows a staff message of the player's side (or asks) and tidies up after it; the answer.
  int16_t Tell(uint16_t mode, const std::string& text, Unit* unit) {
    spoke = true;
    const int16_t answer = Staff(FriendlySide, mode, 0, text.c_str(), unit);
    CleanUpAfterStaff();
    return answer;
  }
  // After a message: false when the check must stop (the game changed, or the group is gone).
  bool MayGoOn() const { return !GameChangedMeanwhile() && IsValidGroup(group); }
};

std::string GroupName(const Group* g) { return std::string(GetObjectName(g->Type)) + " group " + g->Id; }

// 1. A group under way without a path: told every 6 minutes, the first time 8 minutes after
// its path ended.
bool CheckMovementOrders(Check& c) {
  Group* g = c.group;
  int16_t& timer = g->Timers[kNoOrdersTimer];
  if (g->Path || g->SpeedDU == 0) {
    timer = 480;
    return true;
  }
  if (IsWeaponType(g->Type) || IsBaseType(g->Type)) return true;
  if (IsAirType(g->Type)) {
    const Unit* first = g->Units;
    if (first && first->Air && first->Air->SpeedSetting == 0) return true;  // orbiting
    for (const Unit* u = g->Units; u; u = u->GroupNext)
      if (u->AirState) return true;
  }
  timer = static_cast<int16_t>(timer - 60);
  if (timer > 0) return true;
  timer = 360;
  if (!c.player || StaffFunctions[3]) return true;
  c.Tell(kReportMode, GroupName(g) + " has no movement orders, continuing on current heading! ", g->Units);
  return c.MayGoOn();
}

// A refuelling order for the group's tanker when its fuel runs below 60 percent.
void OrderRefuelling(Group* g) {
  Unit* tanker = nullptr;
  if (GlobalPercent >= 60 || !Is_Full_Tanker_Plane_Available(g, &tanker) || !tanker) return;
  if (Is_Refuel_Event_Already_Set(g)) return;
  uint8_t* order = NewAirRefuelOrder(tanker, g->Side, false);
  if (order)
    PostSeavaneEvent(g, static_cast<int8_t>(tanker->Number), kEvAirRefuel, order, kEventCountdown, 30);
}

// The BINGO point: the fuel left just brings the group home.
bool CheckBingo(Check& c, uint16_t percent) {
  Group* g = c.group;
  if (!g->Units || g->Units->AirState != 0 || HavePathOrders(g, kEvLandAir)) return true;
  int16_t& state = g->Timers[kFuelState];
  const std::string text = std::string("Sir, Air Group ") + g->Id;
  if (percent > 10) {
    if (percent >= 20) state = 0;
    return true;
  }
  if (percent >= 1) {
    if (state >= 1) return true;
    state = 1;
    if (!c.player) return true;
    c.Tell(kWarningMode, text + " is nearing BINGO fuel.", g->Units);
    return c.MayGoOn();
  }
  if (state >= 3) return true;
  state = 3;
  if (c.player) {
    const int16_t answer = c.Tell(kQuestionMode, text + " has reached BINGO fuel.  We should order them back to base!!", g->Units);
    if (!c.MayGoOn()) return false;
    if (answer == 0) return true;
  }
  HandleLanding(g, nullptr, 1);
  for (Unit* u = g->Units; u; u = u->GroupNext) u->AirState = kReturning;
  state = 0;
  return true;
}

// The first detected enemy ship, carrier or base group whose air defence reaches the group.
bool InsideEnemyAirDefence(const Group* g) {
  for (const Group* e = Bhead.FirstGroup; e; e = e->Next) {
    if (e->Side == g->Side || !e->Known || e->AirWpnRange <= 0) continue;
    if (e->Type != 'S' && e->Type != 'C' && !IsBaseType(e->Type)) continue;
    int32_t range = 0, bearing = 0;
    FindRangeBearing(g->Lat, g->Lon, e->Lat, e->Lon, &range, &bearing);
    if (DU_NM(range) <= e->AirWpnRange) return true;
  }
  return false;
}

bool CheckEnemyAirDefence(Check& c) {
  Group* g = c.group;
  if (!InsideEnemyAirDefence(g)) {
    g->Advice = static_cast<uint16_t>(g->Advice & ~kAawAdvice);
    return true;
  }
  const bool warned = g->Advice & kAawAdvice;
  g->Advice = static_cast<uint16_t>(g->Advice | kAawAdvice);
  if (warned || !c.player) return true;
  c.Tell(kWarningMode, std::string("Sir, Air Group ") + g->Id + " is flying into enemy AAW range!!", g->Units);
  return c.MayGoOn();
}

// 2. Fuel, the BINGO point and enemy air defence of an air group.
bool CheckAirGroup(Check& c) {
  uint16_t percent = 100;
  GetAirborneEndurance(c.group, nullptr, &percent);
  OrderRefuelling(c.group);
  if (!CheckBingo(c, percent)) return false;
  return CheckEnemyAirDefence(c);
}

// Moves a unit less than 3 pixels from an edge of the map to 3 pixels in; true when it moved.
bool HoldInsideMap(Unit* u) {
  const int32_t x = u->MapX >> 6, y = u->MapY >> 6;
  int32_t mx = u->MapX, my = u->MapY;
  if (x < 3) mx = 192;
  if (x > max_x - 3) mx = max_x * 64 - 192;
  if (y < 3) my = 192;
  if (y > max_y - 3) my = max_y * 64 - 192;
  if (mx == u->MapX && my == u->MapY) return false;
  u->MapX = mx;
  u->MapY = my;
  MapToTacScrn(mx, my, &u->TacX, &u->TacY);
  MapToLat(mx, my, &u->Lon, &u->Lat);
  return true;
}

// 3.1 and 3.2: the map edge.
bool CheckMapEdge(Check& c, Unit* u, const Unit* forced) {
  Group* g = c.group;
  const int32_t x = u->MapX >> 6, y = u->MapY >> 6;
  if (x < 5 || x > max_x - 5 || y < 5 || y > max_y - 5) {
    if (!(c.player && StaffFunctions[4])) {
      int16_t& timer = g->Timers[kEdgeTimer];
      timer = static_cast<int16_t>(timer - 120);
      if ((timer < 0 || u == forced) && !IsWeaponType(u->Type)) {
        timer = 480;
        if (c.player) {
          char id[16];
          c.Tell(kReportMode, GroupName(g) + ", " + GetObjectName(u->Type) + " " + GetUnitId(u, id) +
                                  " is too close to the edge of the Map!", u);
          if (!c.MayGoOn() || !IsValidPtr(u) || u->Group != g) return false;
        }
      }
    }
  }
  if (HoldInsideMap(u)) ResetGroupCenter(g);
  return true;
}

// 3.3: the player's ships aground and submarines on the bottom, one message a check.
bool CheckGrounding(Check& c, Unit* u, bool& told) {
  if (!c.player || told) return true;
  const bool sub = u->Type == 'U';
  const bool ship = u->Type == 'S' || u->Type == 'C';
  if (sub ? StaffFunctions[2] != 0 : (!ship || StaffFunctions[1] != 0)) return true;
  if (u->Band >= CheckLocationDepth(u->MapX, u->MapY)) return true;
  told = true;
  char id[16];
  const std::string text = GroupName(c.group) + (sub ? ", Submarine unit " : ", Surface unit ") + GetUnitId(u, id) +
                           (sub ? " has hit the bottom!" : " has run aground!");
  c.Tell(kReportMode, text, u);
  return c.MayGoOn();
}

// 3. Every unit of the group.
void CheckUnits(Check& c, const Unit* forced) {
  Group* g = c.group;
  // Without a battleset's map there is no edge to keep the units off, nor ground under them.
  if (max_x < 10 || max_y < 10) return;
  bool toldGrounding = false;
  ListWalk<Unit> walk;
  for (Unit* u = g->Units; u;) {
    Unit* next = u->GroupNext;
    walk.Visit(u);
    // The map point from where the unit is now, as the map windows' redraw takes it; runs
    // without windows then agree with the program's.
    LatToMap(u->Lon, u->Lat, &u->MapX, &u->MapY);
    const bool spoke = c.spoke;
    if (!CheckMapEdge(c, u, forced) || !CheckGrounding(c, u, toldGrounding)) return;
    if (c.spoke != spoke)
      next = walk.Resume(next, g->Units, [g](Unit* n) { return n->Group == g; },
                         [](Unit* n) { return n->GroupNext; });
    u = next;
  }
}

}  // namespace

int16_t CheckStaff(Group* group, Unit* unit) {
  if (!group) {
    SeamBeep();
    return 0;
  }
  Check c{group, group->Side == FriendlySide};
  if (CheckMovementOrders(c) && (!IsAirType(group->Type) || CheckAirGroup(c))) CheckUnits(c, unit);
  return c.spoke ? 0 : 1;
}

void CheckGroupStaff() {
  if (static_cast<int64_t>(GameTime) - EffectTimeStaff < kStaffPeriod) return;
  EffectTimeStaff = GameTime;
  ListWalk<Group> walk;
  for (Group* g = Bhead.FirstGroup; g;) {
    Group* next = g->Next;
    walk.Visit(g);
    if (!g->Units || !is_sinking(g->Units)) {
      const bool quiet = CheckStaff(g, nullptr) != 0;
      if (!quiet) {
        if (GameChangedMeanwhile()) {
          DoMovementOrders = 0;
          return;
        }
        if (DoMovementOrders && IsValidGroup(g)) {
          ActGroupPtr = g;
          SeamMovementOrders();
          if (GameChangedMeanwhile()) {
            DoMovementOrders = 0;
            return;
          }
        }
        DoMovementOrders = 0;
        next = walk.Resume(next, Bhead.FirstGroup, [](Group*) { return true; },
                           [](Group* n) { return n->Next; });
      }
    }
    EventTask();
    if (EventBreakFlag) return;
    g = next;
  }
}

namespace {

// DU flown at kts in the seconds of flight that a fuel count gives (4 units a second).
int64_t FuelRange(int64_t kts, int64_t fuel) { return int64_t{kDuPerNm} * (kts * (fuel >> 2) / 3600); }

}  // namespace

int32_t GetAirborneEndurance(Group* group, Unit* unit, uint16_t* percent) {
  int64_t best = 0x7FFFFFFF;
  if (percent) {
    *percent = 100;
    GlobalPercent = 100;
  }
  Unit* only = group ? nullptr : unit;
  for (Unit* u = group ? group->Units : unit; u; u = only ? nullptr : u->GroupNext) {
    AirRec* air = u->Air;
    if (!air) continue;
    const uint8_t* ac = PlaneRecord(u->Class);
    const int64_t kts = ac ? annex_u16(ac, 14) : 0;
    const int64_t rangeAll = FuelRange(kts, int64_t{air->RefuelFuel} + air->Fuel);
    const int64_t rangeFirst = FuelRange(kts, air->RefuelFuel);
    int64_t range = rangeAll;
    if (percent) {
      if (!IsLiveUnit(air->Home)) air->Home = FindClosestBase(group ? group : u->Group);
      int32_t d = 0, bearing = 0;
      if (air->Home) FindRangeBearing(u->Lat, u->Lon, air->Home->Lat, air->Home->Lon, &d, &bearing);
      if (!air->Home || rangeFirst <= d || rangeFirst < 1) {
        *percent = 0;
        GlobalPercent = 0;
        return 0;
      }
      const int64_t pct = (rangeFirst - d) * 100 / rangeFirst;
      if (pct < GlobalPercent) {
        GlobalPercent = static_cast<int16_t>(pct);
        *percent = static_cast<uint16_t>(pct);
      }
      range = rangeFirst - d;
    }
    best = std::min(best, range);
  }
  return static_cast<int32_t>(std::min<int64_t>(best, 0x7FFFFFFF));
}
