// Movement: dead reckoning, fuel, path following, formation stations and the speed setters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/SimulationUpdate.h"
#include "sim/Movement.h"
#include "sim/PathFollowing.h"
#include "sim/MovementOrders.h"
#include "sim/EventQueue.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/DisplayNames.h"
#include "state/TrigTables.h"
#include "state/Measures.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

using namespace test_records;

namespace {

constexpr int32_t kColat = 0x2000000 - 45 * 372827;  // 45 degrees north

class Movement : public ::testing::Test {
 protected:
  void SetUp() override {
    UseComputedTrigTables();
    ClearGame();
    SetDefaultOptions();
    GameTime = 100000;
    GameTimeLeft = 86400;  // a day to go: the game does not end meanwhile
    StartOverAgain = 0;
    TimeFactor = NewTimeFactor = 1;
    AirTime = MoveTime = 0;
    StaffPulse = 0;
    SeedRandom(7);
  }
  void TearDown() override { ClearGame(); }

  Group* Ship(int16_t kts, int16_t course, uint8_t side = 0) {
    Group* g = MakeGroup('S', kColat, side);
    Unit* u = MakeUnit(g, 'S');
    u->MaxSpeed = 30;
    u->DamagePoints = 100;
    g->Course = course;
    g->CourseSliver = DegSliver(course);
    g->Speed = static_cast<uint16_t>(kts);
    g->SpeedDU = NM_DU(kts);
    return g;
  }
  // An air group of one aircraft unit with an air record.
  Group* Flight(char type, uint8_t setting, uint8_t side = 0) {
    Group* g = MakeGroup(type, kColat, side);
    Unit* u = MakeUnit(g, type);
    u->Air = alloc_AirRec();
    u->Air->SpeedSetting = setting;
    u->Air->Count = 2;
    u->Air->RefuelFuel = 100000;
    std::snprintf(u->Name, sizeof u->Name, "Falcon");
    return g;
  }
  test_annexes::ResidentAnnexes annexes;
};

int32_t RangeFrom(int32_t lat, int32_t lon, const Group* g) {
  int32_t range = 0, bearing = 0;
  FindRangeBearing(lat, lon, g->Lat, g->Lon, &range, &bearing);
  return range;
}

TEST_F(Movement, GroupMovesItsDistancePerPassAtEveryFactor) {
  EXPECT_EQ(NM_DU(30), 186330);
  TimeFactor = 10;
  EXPECT_EQ(PassDistance(186330), 517);
  TimeFactor = 300;
  EXPECT_EQ(PassDistance(186330), 1552);

  Group* g = Ship(30, 180);
  Unit* u = g->Units;
  const int32_t lat0 = g->Lat, lon0 = g->Lon, ulat0 = u->Lat;
  TimeFactor = 10;
  MoveUnits();
  EXPECT_NEAR(RangeFrom(lat0, lon0, g), 517, 2);
  EXPECT_EQ(u->Lat - ulat0, g->Lat - lat0);  // a unit on station 0 moves with the group

  // Ten passes of an update at factor 300.
  const int32_t lat1 = g->Lat, lon1 = g->Lon;
  NewTimeFactor = 300;
  SimulationUpdate(1000);
  EXPECT_NEAR(RangeFrom(lat1, lon1, g), 15520, 20);
}

TEST_F(Movement, BasesStayAndStationUnitsSteerTheirOwnCourse) {
  Group* base = MakeGroup('a', kColat);
  MakeUnit(base, 'a');
  base->SpeedDU = NM_DU(20);
  Group* g = Ship(20, 0);
  Unit* picket = MakeUnit(g, 'S');
  picket->Station = 3;
  picket->Course = 90;
  picket->SpeedDU = NM_DU(5);
  const int32_t lat = base->Lat, lon = base->Lon;
  const int32_t plon = picket->Lon, plat = picket->Lat;
  TimeFactor = 30;
  MoveUnits();
  EXPECT_EQ(base->Lat, lat);
  EXPECT_EQ(base->Lon, lon);
  EXPECT_GT(picket->Lon, plon);       // east on its own course
  EXPECT_NEAR(picket->Lat, plat, 2);  // not north with the group
  EXPECT_EQ(picket->OffsetY, picket->Lat - g->Lat);
}

TEST_F(Movement, OrbitingAirGroupStaysButBurnsAndTakesTheGroupCourse) {
  Group* a = Flight('A', 0);
  Group* h = Flight('H', 0);
  for (Group* g : {a, h}) {
    g->SpeedDU = NM_DU(300);
    g->Course = 45;
    g->Units->Course = 0;
  }
  const int32_t lat = a->Lat;
  TimeFactor = 60;
  MoveUnits();
  EXPECT_EQ(a->Lat, lat);
  EXPECT_EQ(a->Units->Lat, lat);
  EXPECT_EQ(a->Units->Air->RefuelFuel, 100000 - 90);   // 3t, t = 30
  EXPECT_EQ(h->Units->Air->RefuelFuel, 100000 - 120);  // 4t
  EXPECT_EQ(a->Units->Course, 45);
}

TEST_F(Movement, BurnTableBySettingTypeAndSide) {
  struct Case { char type; uint8_t setting; uint8_t side; int32_t factor; int32_t burn; };
  const Case cases[] = {
      {'A', 0, 0, 10, 30},  {'H', 0, 0, 10, 40},  {'A', 2, 1, 10, 40},  {'H', 3, 0, 10, 40},
      {'A', 5, 0, 10, 100}, {'A', 5, 1, 10, 130}, {'H', 6, 0, 10, 45},  {'H', 4, 1, 5, 22},
      {'A', 8, 0, 10, 500}, {'A', 9, 1, 10, 680}, {'H', 7, 1, 10, 680}, {'A', 12, 0, 10, 10},
      {'A', 1, 0, 600, 120},
  };
  for (const Case& c : cases) {
    Group* g = Flight(c.type, c.setting, c.side);
    Unit* u = g->Units;
    EXPECT_TRUE(ReduceAircraftEndurance(u, c.factor));
    EXPECT_EQ(100000 - u->Air->RefuelFuel, c.burn) << c.type << int(c.setting) << int(c.side);
  }
}

TEST_F(Movement, MainFuelFloorsAtZeroThenTheReserveBurns) {
  Unit* u = Flight('A', 2)->Units;  // burn 4t = 12 at factor 3
  u->Air->RefuelFuel = 5;
  u->Air->Fuel = 100;
  EXPECT_TRUE(ReduceAircraftEndurance(u, 3));
  EXPECT_EQ(u->Air->RefuelFuel, 0);
  EXPECT_EQ(u->Air->Fuel, 100);
  EXPECT_TRUE(ReduceAircraftEndurance(u, 3));
  EXPECT_EQ(u->Air->Fuel, 88);
}

TEST_F(Movement, DryAircraftCrashWithAMessageOnlyForThePlayer) {
  Group* own = Flight('A', 8, 0);
  Group* enemy = Flight('A', 8, 1);
  own->Units->Air->RefuelFuel = enemy->Units->Air->RefuelFuel = 0;
  own->Units->Air->Fuel = enemy->Units->Air->Fuel = 10;
  MoveUnits();
  EXPECT_FALSE(IsValidPtr(own));
  EXPECT_FALSE(IsValidPtr(enemy));
  EXPECT_EQ(Bhead.FirstGroup, nullptr);
  int staff = 0;
  for (const std::string& c : fake_seam::calls)
    if (c.rfind("Staff ", 0) == 0) {
      ++staff;
      EXPECT_NE(c.find("Sir, air unit AA00, 2 Falcon, has run out of fuel and crashed!!"),
                std::string::npos) << c;
    }
  EXPECT_EQ(staff, 1);
}

TEST_F(Movement, CrashThatFreesTheNextGroupKeepsTheWalkOnLiveGroups) {
  // The crashing flight is followed in the list by the missile group aimed at it, which the
  // crash frees; the walk must go on to the ship behind it.
  Group* flight = Flight('A', 8, 1);
  flight->Units->Air->RefuelFuel = 0;
  flight->Units->Air->Fuel = 1;
  Group* missiles = MakeGroup('M', kColat + 10, 0);
  Unit* m = MakeUnit(missiles, 'M');
  m->Missile = alloc_MissileRec();
  m->Missile->Target = flight->Units;
  m->AirState = 8;
  Group* ship = MakeGroup('S', kColat + 20, 0);
  MakeUnit(ship, 'S');
  ship->SpeedDU = NM_DU(20);
  ship->CourseSliver = DegSliver(180);
  ASSERT_EQ(flight->Next, missiles);
  const int32_t lat = ship->Lat;
  MoveUnits();
  EXPECT_FALSE(IsValidPtr(missiles));
  EXPECT_GT(ship->Lat, lat);
}

TEST_F(Movement, ArrivalIsJudgedByTheQuadrantOfTheCourse) {
  struct Case { int16_t course; int32_t dLon; int32_t dLat; bool arrived; };
  // dLon, dLat: the point relative to the group (colatitude grows south).
  const Case cases[] = {
      {45, -10, 10, true},   {45, 10, 10, false},   {45, -10, -10, false},
      {100, -10, -10, true}, {100, 0, 0, true},     {100, 10, -10, false},
      {200, 10, -10, true},  {200, -10, -10, false}, {300, 10, 10, true}, {300, 10, -10, false},
  };
  for (const Case& c : cases) {
    Group* g = Ship(10, c.course);
    PathRec* p = alloc_PathRec(&g->Path);
    p->Lon = g->Lon + c.dLon;
    p->Lat = g->Lat + c.dLat;
    AirTime = 0;
    eff200(0);
    EXPECT_EQ(g->Path == nullptr, c.arrived) << c.course << " " << c.dLon << " " << c.dLat;
  }
}

TEST_F(Movement, PathPointOrdersRunFromTheArrivalAndTheNextLegIsSteered) {
  Group* g = Ship(10, 100);
  PathRec* p1 = alloc_PathRec(&g->Path);
  p1->Lon = g->Lon - 100;
  p1->Lat = g->Lat - 100;
  SeavaneEvent* order = alloc_SeavaneEvent(p1);
  order->Flags = kEventCountdown | kEvStaffNote;
  order->Time = 600;
  PathRec* p2 = alloc_PathRec(&g->Path);
  p2->Lon = g->Lon;
  p2->Lat = g->Lat + 1000000;  // due south
  eff200(0);
  ASSERT_EQ(SeavaneEventHead, order);
  EXPECT_EQ(order->Group, g);
  EXPECT_EQ(order->Time, GameTime + 600);
  EXPECT_EQ(g->Path, p2);
  EXPECT_EQ(p2->Prev, nullptr);
  EXPECT_FALSE(IsValidPtr(p1));
  EXPECT_EQ(g->Course, 180);
  EXPECT_EQ(g->Units->Course, 180);

  // Not yet at the next point: a surface group keeps its course until a refresh run.
  g->CourseSliver = DegSliver(170);
  g->Course = 170;
  GameTime += 30;
  eff200(0);
  EXPECT_EQ(g->Course, 170);
  GameTime += 30;
  eff200(0);  // the gate: AirTime was just set
  GameTime += 1800;
  eff200(0);
  EXPECT_EQ(g->Course, 180);
}

TEST_F(Movement, RandomPatrolStaysInItsRingAndSector) {
  Group* g = Ship(10, 0);  // zones 4, 8, 12, 16 nm
  for (int i = 0; i < 200; ++i) {
    int32_t x = 0, y = 0;
    FindRandomPatrol(g, &x, &y, 4, 0x81, 0);
    const double nm = std::hypot(double(x), double(y)) / 6211.0;
    EXPECT_GE(nm, 7.9);
    EXPECT_LE(nm, 12.0);
    double brg = std::atan2(double(x), double(-y)) * 57.29577951308232;
    if (brg < 0) brg += 360;
    EXPECT_TRUE(brg < 45.0 || brg >= 315.0) << brg;

    FindRandomPatrol(g, &x, &y, 1, 0, 0);
    EXPECT_LE(std::hypot(double(x), double(y)) / 6211.0, 4.0);
  }
  // Ring bits above the four rings count as the main body, and the draw ends.
  int32_t x = 0, y = 0;
  FindRandomPatrol(g, &x, &y, 0x30, 0, 1);
  // Centred in ring 0, sector 0: 2 nm at 22 degrees.
  EXPECT_NEAR(std::hypot(double(x), double(y)), 20 * 621, 2);
  EXPECT_GT(x, 0);
  EXPECT_LT(y, 0);
}

TEST_F(Movement, FarStationsKeepTheirDistanceWithoutOverflow) {
  Group* g = Ship(10, 0);
  for (uint8_t& z : g->Zones) z = 250;  // 250 nm: offsets far beyond 16 bits of DU
  int32_t x = 0, y = 0;
  FindRandomPatrol(g, &x, &y, 1, 1, 1);  // centred: 125 nm at 22 degrees
  EXPECT_NEAR(std::hypot(double(x), double(y)), 1250.0 * 621, 300);
  EXPECT_NEAR(std::atan2(double(x), double(-y)) * 57.29577951308232, 22.0, 0.1);

  // With the group stopped the unit heads straight for its station.
  g->Speed = 0;
  g->SpeedDU = 0;
  g->MaxSpeed = 30;
  Unit* u = MakeUnit(g, 'S');
  u->MaxSpeed = 30;
  u->OffsetX = x;
  u->OffsetY = y;
  ResetUnitPosition(u);
  EXPECT_EQ(u->Station, 1);
  EXPECT_EQ(u->Speed, 5);
  EXPECT_NEAR(u->Course, 22, 2);  // the station's true bearing, not a wrapped point
}

TEST_F(Movement, EnemyGroupsAreDrawnWhereThePlayerBelievesThemToBe) {
  Group* own = Ship(10, 0, 0);
  Group* enemy = Ship(10, 0, 1);
  enemy->EstLon = enemy->Lon + 500000;
  enemy->EstLat = enemy->Lat;
  enemy->Known = 4;
  MoveUnits();
  int32_t x = 0, y = 0;
  LatToMap(enemy->EstLon, enemy->EstLat, &x, &y);
  EXPECT_EQ(enemy->MapX, x);
  LatToMap(own->Lon, own->Lat, &x, &y);
  EXPECT_EQ(own->MapX, x);
  ShowAllFlag = true;
  MoveUnits();
  LatToMap(enemy->Lon, enemy->Lat, &x, &y);
  EXPECT_EQ(enemy->MapX, x);
  ShowAllFlag = false;
}

TEST_F(Movement, EnemyFlightLostOnTheMovePathIsRedrawnAway) {
  LostContact = 1;
  Group* enemy = Flight('A', 0, 1);  // orbiting: its estimate and screen place stay
  enemy->EstLon = enemy->Lon;
  enemy->EstLat = enemy->Lat;
  MoveUnits();
  // It was held exactly; its aircraft no longer are.
  enemy->Known = 2;
  NewOpMapFlag = false;
  MoveUnits();
  EXPECT_EQ(enemy->Known, 0);
  EXPECT_TRUE(NewOpMapFlag) << "the lost group's symbol must be drawn away";
}

TEST_F(Movement, PicketSprintsDriftsAndCyclesThroughItsSector) {
  Group* g = Ship(25, 0);
  Unit* p = MakeUnit(g, 'S');
  p->MaxSpeed = 32;
  p->RingMask = 8;     // pickets, 12 to 16 nm
  p->SectorMask = 1;   // ahead
  p->Station = 3;
  StartGroup = Bhead.FirstGroup;
  EndGroup = nullptr;
  eff111();  // at the centre: outside its ring
  EXPECT_EQ(p->Station, 4);
  EXPECT_EQ(p->Speed, 30);
  EXPECT_EQ(p->SpeedDU, NM_DU(30));
  p->MaxSpeed = 28;
  p->Station = 3;
  eff111();
  EXPECT_EQ(p->Speed, 28);

  // Inside its area: 4 becomes 5; outside again in 5: drift at 5 kts.
  p->Lat = g->Lat - 14 * 6214;
  p->Lon = g->Lon;
  eff111();
  EXPECT_EQ(p->Station, 5);
  p->Lat = g->Lat - 20 * 6214;
  eff111();
  EXPECT_EQ(p->Station, 2);
  EXPECT_EQ(p->Speed, 5);
  p->Lat = g->Lat - 14 * 6214;
  eff111();
  EXPECT_EQ(p->Station, 3);
}

TEST_F(Movement, StationMoveEventSteersArrivesAndRestoresTheGroupSpeed) {
  Group* g = Ship(20, 0);
  Unit* u = MakeUnit(g, 'S');
  u->MaxSpeed = 30;
  FormationMove m;
  m.x = 0;
  m.y = -10 * 6211;  // 10 nm ahead
  m.knots = 12;
  m.ringMask = 4;
  m.sectorMask = 1;
  SeavaneEvent* e = PostSeavaneEvent(g, static_cast<int8_t>(u->Number), kEvFormationEdit,
                                     NewFormationMove(m), kEventNow, 0);
  ASSERT_NE(e, nullptr);
  RemoveSeavaneEvent(e);
  e = alloc_SeavaneEvent(nullptr);
  e->Group = g;
  e->Unit = u->Number;
  e->Flags = kEvFormationEdit;
  set_SeavaneEvent_data(e, NewFormationMove(m));

  EXPECT_EQ(ProcessFormationEditEvent(e, SeavaneEventData(e)), 1);
  EXPECT_EQ(e->Flags & kEventModeMask, kEventCountdown);
  EXPECT_EQ(e->Time, 10);
  EXPECT_EQ(u->Station, 1);
  EXPECT_EQ(u->Speed, 30);
  EXPECT_EQ(u->RingMask, 4);

  // On the station: the ASW ring drifts at 5 kts, and the group speed is set (no other move).
  u->Lat = g->Lat + m.y;
  u->Lon = g->Lon;
  ResetUnitOffsets(u);
  EXPECT_EQ(ProcessFormationEditEvent(e, SeavaneEventData(e)), 0);
  EXPECT_EQ(u->Station, 3);
  EXPECT_EQ(u->Speed, 5);
  EXPECT_EQ(g->Speed, 12);

  // A unit that makes no way and stands on its station arrives (its threshold is not 0).
  u->Speed = 0;
  u->Station = 1;
  ResetUnitOffsets(u);
  EXPECT_EQ(ProcessFormationEditEvent(e, SeavaneEventData(e)), 0);
  EXPECT_EQ(u->Station, 3);

  // A short payload or a unit that is gone ends the event.
  e->Unit = 77;
  EXPECT_EQ(ProcessFormationEditEvent(e, SeavaneEventData(e)), 0);
  EXPECT_EQ(ProcessFormationEditEvent(e, EventData{e->Data, 8}), 0);
  del_SeavaneEvent_list(e);
}

TEST_F(Movement, AircraftHoldsItsSpotForSevenVisits) {
  const uint16_t type = annexes.add(kPlaneAnnex);
  for (int i = 0; i < 10; ++i) annex_put16(annexes.rec(type), 12 + 2 * i, static_cast<uint16_t>(200 + 50 * i));
  Group* g = Ship(15, 0);
  Unit* h = MakeUnit(g, 'H');
  h->Class = type;
  h->Air = alloc_AirRec();
  h->Station = 9;
  StartGroup = Bhead.FirstGroup;
  EndGroup = nullptr;
  for (int visit = 0; visit < 7; ++visit) eff111();
  EXPECT_EQ(h->Station, 2);
  EXPECT_EQ(SeavaneEventHead, nullptr);
  eff111();
  EXPECT_EQ(h->Station, 1);
  EXPECT_EQ(h->Speed, 250);
  EXPECT_EQ(h->Air->SpeedSetting, 1);
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvFormationEdit);
  EXPECT_EQ(SeavaneEventHead->Time, GameTime + 5);
}

TEST_F(Movement, SpeedSetters) {
  Group* g = Ship(10, 0);
  Unit* slow = MakeUnit(g, 'S');
  slow->MaxSpeed = 28;
  slow->DamagePoints = 100;
  SetGroupKts(g, 40);
  EXPECT_EQ(g->Speed, 28);
  EXPECT_EQ(slow->SpeedDU, NM_DU(28));
  SetGroupKts(g, 2);
  EXPECT_EQ(g->Speed, 5);
  g->Units->Damage = 100;  // the first unit is sinking
  SetGroupKts(g, 2);
  EXPECT_EQ(g->Speed, 2);

  SetGroupSlivers(g, DegSliver(271));
  EXPECT_EQ(g->Course, 271);
  EXPECT_EQ(slow->Course, 271);

  const uint16_t type = annexes.add(kPlaneAnnex);
  const uint16_t speeds[10] = {300, 250, 400, 450, 450, 500, 520, 600, 700, 800};
  for (int i = 0; i < 10; ++i) annex_put16(annexes.rec(type), 12 + 2 * i, speeds[i]);
  Group* air = Flight('A', 3);
  air->Units->Class = type;
  SetAirGroupThrottle(air, -1);
  EXPECT_EQ(air->Units->Air->SpeedSetting, 6);
  EXPECT_EQ(air->Speed, 520);
  SetAirGroupThrottle(air, 0);  // orbit: speed 0's knots, no way made
  EXPECT_EQ(air->Speed, 300);
  EXPECT_EQ(air->SpeedDU, 0);
}

TEST_F(Movement, MiniReportRefreshFollowsTheActiveWindow) {
  Group* g = Ship(10, 0);
  Group* other = Ship(10, 0);
  ActGroupPtr = g;
  ActiveWindow = kGroupWindowActive;
  UpdateActive_mini_report(other, -1);
  EXPECT_TRUE(fake_seam::calls.empty());
  UpdateActive_mini_report(g, -1);
  ASSERT_EQ(fake_seam::calls.size(), 1u);
  ActiveWindow = kUnitWindowActive;
  ActUnitPtr = other->Units;
  UpdateActive_mini_report(other, -1);
  EXPECT_EQ(fake_seam::calls.size(), 2u);
  ActiveWindow = kGroupWindowActive;
}

}  // namespace
