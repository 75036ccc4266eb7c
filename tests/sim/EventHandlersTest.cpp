// The general event handlers: altitude, depth and speed orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "combat/Acoustic.h"
#include "combat/SensorState.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/Movement.h"
#include "sim/SimulationUpdate.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

using test_annexes::ResidentAnnexes;

constexpr int32_t kColat = 0x2000000 - 45 * 372827;  // 45 degrees north

class AltSpeedOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    GameTime = 100000;
    // Search figures start from the same ground in every test.
    MaxSearchRange = 0;
    CzRange = 33;
    CzWidth = 5;
    ship = db.add(kShipAnnex);
    sub = db.add(kSubAnnex);
    plane = db.add(kPlaneAnnex);
    const uint16_t speeds[10] = {150, 300, 320, 340, 450, 470, 500, 600, 650, 700};
    for (int i = 0; i < 10; ++i) annex_put16(db.rec(plane), 12 + 2 * i, speeds[i]);
  }
  void TearDown() override {
    ActGroupPtr = nullptr;
    test_records::ClearGame();
  }

  Group* MakeGroup(char type) { return test_records::MakeGroup(type, kColat); }
  Unit* MakeUnit(Group* g, char type, uint16_t cls, std::initializer_list<uint16_t> sensors = {}) {
    Unit* u = test_records::MakeUnit(g, type);
    u->Class = cls;
    u->MaxSpeed = 30;
    u->DamagePoints = 100;
    for (int i = 0; i < 6; ++i) u->Sensors[i] = kNoAnnex;
    int i = 0;
    for (uint16_t s : sensors) {
      u->SensorState[i] = 3;
      u->Sensors[i++] = s;
    }
    return u;
  }
  Unit* MakeAircraft(Group* g, char type, std::initializer_list<uint16_t> sensors = {}) {
    Unit* u = MakeUnit(g, type, plane, sensors);
    u->Air = alloc_AirRec();
    u->Air->Count = 2;
    u->Band = 12;
    return u;
  }

  // Runs one order for the whole group straight through the handler.
  void Order(Group* g, uint16_t knots, uint8_t band, uint8_t throttle) {
    OrderBlock(g, NewAltSpeedOrder(knots, band, throttle));
  }
  void OrderBlock(Group* g, uint8_t* block) {
    SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
    e->Group = g;
    e->Unit = kWholeGroup;
    e->Flags = kEvAltSpeed | kEventAbsolute;
    set_SeavaneEvent_data(e, block);
    ProcessAltSpeedEvent(e, SeavaneEventData(e));
    DisposPtr(e->Data);
    DisposPtr(e);
  }

  ResidentAnnexes db;
  uint16_t ship = 0, sub = 0, plane = 0;
};

TEST_F(AltSpeedOrder, PayloadLayout) {
  uint8_t* b = NewAltSpeedOrder(0x1234, 7, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetPtrSize(b), kAltSpeedOrderSize);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  EXPECT_EQ(b[2], 7);
  EXPECT_EQ(b[3], 3);
  DisposPtr(b);
}

// The group and its units take the speed; a unit keeping a station at a speed of its own
// keeps it, one on station without way takes the group's, and aircraft in a ship group are
// left alone.
TEST_F(AltSpeedOrder, SurfaceGroupTakesTheSpeedUnitsOnStationKeepTheirs) {
  Group* g = MakeGroup('S');
  Unit* flagship = MakeUnit(g, 'S', ship);
  Unit* picket = MakeUnit(g, 'S', ship);
  picket->Station = 3;
  picket->Speed = 5;
  picket->SpeedDU = NM_DU(5);
  Unit* moving = MakeUnit(g, 'S', ship);
  moving->Station = 1;
  Unit* helo = MakeAircraft(g, 'H');
  helo->Speed = 90;
  for (Unit* u : {flagship, picket, moving, helo}) u->Band = 9;

  Order(g, 18, kKeep8, kKeep8);
  EXPECT_EQ(g->Speed, 18);
  EXPECT_EQ(g->SpeedDU, NM_DU(18));
  EXPECT_EQ(flagship->Speed, 18);
  EXPECT_EQ(flagship->SpeedDU, NM_DU(18));
  EXPECT_EQ(moving->Speed, 18);
  EXPECT_EQ(picket->Speed, 5);
  EXPECT_EQ(picket->SpeedDU, NM_DU(5));
  EXPECT_EQ(helo->Speed, 90);
  for (Unit* u : {flagship, picket, moving, helo}) EXPECT_EQ(u->Band, 9);

  // A stop reaches every unit that moves with the group.
  Order(g, 0, kKeep8, kKeep8);
  EXPECT_EQ(g->SpeedDU, 0);
  EXPECT_EQ(flagship->Speed, 0);
  EXPECT_EQ(picket->Speed, 5);
}

// An order that keeps everything only refreshes the units' speeds from the group and the sonar
// figures, which depend on speed: a hull sonar hears nothing at 20 knots or more.
TEST_F(AltSpeedOrder, KeepEverythingRefreshesSpeedsAndSonarFigures) {
  Group* g = MakeGroup('S');
  Unit* u = MakeUnit(g, 'S', ship, {db.sonar('H', true)});
  u->ActiveSonar = kSensorPassive;
  u->Band = 9;
  u->Speed = 10;
  SetSensors(u, kSonarFamily, 0);
  ASSERT_NE(u->SearchFlags & 0x200, 0);
  g->Speed = 24;
  g->SpeedDU = NM_DU(24);

  Order(g, kKeep16, kKeep8, kKeep8);
  EXPECT_EQ(g->Speed, 24);
  EXPECT_EQ(u->Speed, 24);
  EXPECT_EQ(u->SpeedDU, NM_DU(24));
  EXPECT_EQ(u->Band, 9);
  EXPECT_EQ(u->SearchFlags & 0x200, 0);
  EXPECT_EQ(SeavaneEventHead, nullptr);

  // Slowing down again makes it hear again.
  Order(g, 12, kKeep8, kKeep8);
  EXPECT_NE(u->SearchFlags & 0x200, 0);
}

// A submarine group told to keep its depth changes between intermediate (3) and shallow (4);
// a depth 0..16 is taken; anything else leaves it.
TEST_F(AltSpeedOrder, SubmarineDepth) {
  struct Case { uint8_t from; uint8_t band; uint8_t to; };
  const Case cases[] = {
      {0, kKeep8, 4}, {2, kKeep8, 4}, {3, kKeep8, 4}, {4, kKeep8, 3}, {5, kKeep8, 3},
      {8, kKeep8, 3}, {4, 2, 2},      {8, 5, 5},      {2, 16, 16},    {3, 17, 3},
      {3, 200, 3},
  };
  for (const Case& c : cases) {
    Group* g = MakeGroup('U');
    Unit* u = MakeUnit(g, 'U', sub);
    u->Band = c.from;
    Order(g, 8, c.band, kKeep8);
    EXPECT_EQ(u->Band, c.to) << int(c.from) << " ordered " << int(c.band);
    EXPECT_EQ(u->Speed, 8);
    free_Group(g);
  }
  // Ships keep their band unless one 0..16 is given.
  Group* g = MakeGroup('S');
  Unit* u = MakeUnit(g, 'S', ship);
  u->Band = 9;
  Order(g, 8, kKeep8, kKeep8);
  EXPECT_EQ(u->Band, 9);
  Order(g, 8, 10, kKeep8);
  EXPECT_EQ(u->Band, 10);
}

// A submarine taken below snorkel depth with a radar on gets a sensor order, due now, that
// switches both radars off and leaves its sonar; once the phase has run them both are off.
TEST_F(AltSpeedOrder, DivingSubmarineSwitchesItsRadarsOff) {
  Group* g = MakeGroup('U');
  Unit* u = MakeUnit(g, 'U', sub, {db.radar(200, 1, 60), db.radar(300, 2, 60), db.sonar('H')});
  u->Band = 6;
  u->SurfRadar = kSensorOn;
  u->AirRadar = kSensorOff;
  u->ActiveSonar = kSensorPassive;
  RecomputeUnitSensors(u, kRadarFamily, kSurfRadarMask);
  RecomputeUnitSensors(u, kRadarFamily, kAirRadarMask);
  ASSERT_EQ(u->SurfRadarPct, 60);
  Unit* quiet = MakeUnit(g, 'U', sub);
  quiet->Band = 6;

  Order(g, 6, 2, kKeep8);
  ASSERT_NE(SeavaneEventHead, nullptr);
  SeavaneEvent* e = SeavaneEventHead;
  EXPECT_EQ(e->Next, nullptr);  // the one without radars on gets none
  EXPECT_EQ(SeavaneEventType(e), kEvSensorSet);
  EXPECT_EQ(e->Group, g);
  EXPECT_EQ(e->Unit, u->Number);
  EXPECT_EQ(e->Time, GameTime);
  ASSERT_EQ(e->DataLen, 4u);
  EXPECT_EQ(e->Data[0], 1);
  EXPECT_EQ(e->Data[1], kSensorOff);
  EXPECT_EQ(e->Data[2], kSensorOff);
  EXPECT_EQ(e->Data[3], kSensorPassive);

  ProcessEvents();
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(u->SurfRadar, kSensorOff);
  EXPECT_EQ(u->SurfRadarPct, 0);
  EXPECT_EQ(u->Signature & 16, 0);

  // Staying deep with the radars off asks for nothing more.
  Order(g, 6, 3, kKeep8);
  EXPECT_EQ(SeavaneEventHead, nullptr);
}

// What can see a submarine follows its depth even when it searches with no sonar: diving
// takes away what shows it to the eye, surfacing gives it back.
TEST_F(AltSpeedOrder, SubmarineSignatureFollowsItsDepth) {
  Group* g = MakeGroup('U');
  Unit* u = MakeUnit(g, 'U', sub);
  u->Band = 8;
  UpdateUnitSearchFlags(u);
  ASSERT_EQ(u->Signature & 1, 1);
  ASSERT_EQ(u->Size, 2);

  Order(g, 10, 3, kKeep8);
  EXPECT_EQ(u->Signature & (1 | 4), 0);
  EXPECT_EQ(u->Size, 0);
  EXPECT_NE(u->Signature & 128, 0);  // within reach of a magnetic detector

  Order(g, 10, 8, kKeep8);
  EXPECT_EQ(u->Signature & 1, 1);
  EXPECT_EQ(u->Size, 2);
}

// An air group's throttle sets every aircraft's setting and the speed of its type at that
// setting, for the group too; a band 0..16 is taken and every search range reckoned again.
TEST_F(AltSpeedOrder, AirGroupThrottleSpeedAndHeight) {
  Group* g = MakeGroup('A');
  Unit* a = MakeAircraft(g, 'A');
  Unit* b = MakeAircraft(g, 'A');
  Group* other = MakeGroup('S');
  Unit* watcher = MakeUnit(other, 'S', ship);
  watcher->Band = 9;
  MaxSearchAltBand = 6;
  MaxSearchRange = 999;  // left from before: the reset starts from scratch

  Order(g, 450, 14, 4);
  for (Unit* u : {a, b}) {
    EXPECT_EQ(u->Air->SpeedSetting, 4);
    EXPECT_EQ(u->Speed, 450);
    EXPECT_EQ(u->SpeedDU, NM_DU(450));
    EXPECT_EQ(u->Band, 14);
  }
  EXPECT_EQ(g->Speed, 450);
  EXPECT_EQ(g->SpeedDU, NM_DU(450));
  EXPECT_EQ(MaxSearchAltBand, 15);
  EXPECT_EQ(MaxSearchRange, std::max(a->SearchLimit, watcher->SearchLimit));
  EXPECT_EQ(watcher->SearchLimit, LosRange(9, 15) * 3 / 4);

  // The knots alone, with the throttle kept: the group shows them, the aircraft fly them.
  Order(g, 380, kKeep8, kKeep8);
  EXPECT_EQ(g->Speed, 380);
  EXPECT_EQ(a->Speed, 380);
  EXPECT_EQ(a->Air->SpeedSetting, 4);
  EXPECT_EQ(a->Band, 14);

  // Throttle 0: the aircraft orbit at their speed 0.
  Order(g, kKeep16, kKeep8, 0);
  EXPECT_EQ(a->Air->SpeedSetting, 0);
  EXPECT_EQ(g->Speed, 150);
  EXPECT_EQ(b->Speed, 150);
}

// A helicopter group that stops to hover dips its sonar; one that moves on raises it; one that
// keeps its throttle keeps its sonar as it is.
TEST_F(AltSpeedOrder, HelicoptersDipWhenTheyHoverAndRaiseWhenTheyMove) {
  const uint16_t dip = db.sonar('D');
  Group* g = MakeGroup('H');
  Unit* h = MakeAircraft(g, 'H', {dip});
  h->Towed = 25;
  h->Air->SpeedSetting = 1;

  Order(g, kKeep16, kKeep8, 0);
  EXPECT_EQ(h->Towed, 16);
  EXPECT_EQ(h->ActiveSonar, kSensorOn);
  EXPECT_EQ(h->SensorState[0], kSensorOn);

  Order(g, kKeep16, 11, kKeep8);
  EXPECT_EQ(h->Towed, 16);
  EXPECT_EQ(h->Band, 11);

  Order(g, kKeep16, kKeep8, 1);
  EXPECT_EQ(h->Towed & 1, 1);
  EXPECT_EQ(h->ActiveSonar, kSensorPassive);
  EXPECT_EQ(h->Speed, 300);
}

// What is refused: a block too short to be an order, an owner that is gone, a speed beyond
// what a unit can hold (it would turn into way astern), a throttle past the speed table.
TEST_F(AltSpeedOrder, RefusedOrders) {
  Group* g = MakeGroup('S');
  Unit* u = MakeUnit(g, 'S', ship);
  u->Band = 9;
  g->Speed = 12;
  g->SpeedDU = NM_DU(12);
  u->Speed = 12;

  uint8_t* shortBlock = static_cast<uint8_t*>(NewPtr(3));
  shortBlock[0] = 30;
  shortBlock[1] = 0;
  shortBlock[2] = 10;
  OrderBlock(g, shortBlock);
  EXPECT_EQ(g->Speed, 12);
  EXPECT_EQ(u->Band, 9);

  Order(g, 0x8000, 10, kKeep8);
  EXPECT_EQ(g->Speed, 12);
  EXPECT_EQ(g->SpeedDU, NM_DU(12));
  EXPECT_EQ(u->Speed, 12);
  EXPECT_EQ(u->Band, 10);  // the rest of the order stands

  Group* air = MakeGroup('A');
  Unit* a = MakeAircraft(air, 'A');
  a->Air->SpeedSetting = 2;
  Order(air, 320, kKeep8, 10);
  EXPECT_EQ(a->Air->SpeedSetting, 2);
  EXPECT_EQ(a->Speed, 320);

  // The owner's last unit is gone, and the group with it.
  SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
  e->Group = g;
  e->Flags = kEvAltSpeed | kEventAbsolute;
  set_SeavaneEvent_data(e, NewAltSpeedOrder(20, 8, kKeep8));
  free_Unit(u);
  ProcessAltSpeedEvent(e, SeavaneEventData(e));  // nothing touched
  DisposPtr(e->Data);
  DisposPtr(e);
}

// Through the queue: a scripted order due now sets the group moving in the event phase, and the
// mini report of the selected group is redrawn once to show it.
TEST_F(AltSpeedOrder, QueuedOrderMovesTheGroupAndRedrawsItsReport) {
  Group* g = MakeGroup('S');
  Unit* u = MakeUnit(g, 'S', ship);
  u->Band = 9;
  g->CourseSliver = DegSliver(90);
  ActGroupPtr = g;
  PostSeavaneEvent(g, static_cast<int8_t>(kWholeGroup), kEvAltSpeed, NewAltSpeedOrder(20, kKeep8, kKeep8),
                   kEventNow, 0);
  ProcessEvents();
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(g->Speed, 20);
  EXPECT_EQ(std::count(fake_seam::calls.begin(), fake_seam::calls.end(), std::string("InvalidateMiniReport")), 1);

  const int32_t lon = g->Lon;
  TimeFactor = 30;
  MoveUnits();
  EXPECT_GT(g->Lon, lon);
  EXPECT_EQ(u->Lon, g->Lon);
}

}  // namespace
