// Speed orders on small games of records: the air table's buttons and the setting a typed speed
// chooses, the surface speeds and their clamp, the submarine figures by depth and damage, and the
// order given as a new event, as an order of the marked path point, or into an edited order.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "dialogs/SpeedOrders.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/PathEditorState.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

class SpeedOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    GameTime = 100000;
  }
  void TearDown() override {
    // CurrentLegPtr may still point at a local of a test that stopped early at an ASSERT, so both
    // path editor globals are reset here as well.
    InPathEditor = 0;
    CurrentLegPtr = nullptr;
    test_records::ClearGame();
  }
  // An aircraft type with the ten speeds and a ceiling band.
  uint16_t Plane(std::initializer_list<uint16_t> speeds, uint8_t ceiling = 15) {
    // The speeds are 16-bit words from byte 12, so setting n is at 12 + 2n and the tenth ends at
    // byte 31. Setting 0 is loiter; then come three each for cruise, military and afterburner, in
    // the order low, medium, high. The ceiling is byte 38.
    const uint16_t id = db.add(kPlaneAnnex);
    int i = 0;
    for (uint16_t s : speeds) annex_put16(db.rec(id), 12 + 2 * i++, s);
    db.rec(id)[38] = ceiling;
    return id;
  }
  Group* AirGroup(char type, std::initializer_list<uint16_t> classes, uint8_t band = 12, uint8_t throttle = 1) {
    Group* g = test_records::MakeGroup(type, 1000000);
    for (uint16_t c : classes) {
      Unit* u = test_records::MakeUnit(g, type);
      u->Class = c;
      u->Band = band;
      // Each aircraft gets an AirRec of its own, which holds its speed setting.
      u->Air = alloc_AirRec();
      u->Air->SpeedSetting = throttle;
    }
    return g;
  }
  uint16_t Ship(uint8_t maxSpeed) {
    const uint16_t id = db.add(kShipAnnex);
    // Byte 5 of a ship class is its maximum speed, from which SurfaceSpeedTable works out the
    // cruise speed.
    db.rec(id)[5] = maxSpeed;
    return id;
  }
  // A submarine class: surface speeds, submerged speeds (four damage classes), quiet speed and
  // deepest band.
  uint16_t Sub(std::initializer_list<uint8_t> surface, std::initializer_list<uint8_t> submerged, uint8_t quiet,
               uint8_t deepest) {
    // Surface speeds go to bytes 6 to 9 and submerged speeds to 10 to 13, one for each damage
    // class. The restart at 10 keeps the second set in place even if the first list is shorter.
    const uint16_t id = db.add(kSubAnnex);
    uint8_t* r = db.rec(id);
    int i = 6;
    for (uint8_t s : surface) r[i++] = s;
    i = 10;
    for (uint8_t s : submerged) r[i++] = s;
    r[14] = quiet;
    r[15] = deepest;
    return id;
  }
  Unit* SubUnit(Group* g, uint16_t cls, int damagePercent, uint8_t band) {
    Unit* u = test_records::MakeUnit(g, 'U');
    u->Class = cls;
    // A capacity of 100 makes the Damage value equal to a percentage.
    u->DamagePoints = 100;
    u->Damage = int16_t(damagePercent);
    u->Band = band;
    return u;
  }
  // The event is not put in the queue, so the test that makes it must free it. Values of 0xFFFF
  // for the speed and 0xFF for band and throttle mean that the group's own are kept.
  static SeavaneEvent* EditedOrder(Group* g, AltSpeed o) {
    SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
    e->Group = g;
    e->Flags = kEvAltSpeed;
    set_SeavaneEvent_data(e, NewAltSpeedOrder(o.knots, o.band, o.throttle));
    return e;
  }
  test_annexes::ResidentAnnexes db;
};

TEST_F(SpeedOrders, AirButtonsFollowTheSpeedTableCeilingAndHelicopters) {
  Group* jets = AirGroup('A', {Plane({0, 300, 320, 340, 450, 480, 500, 0, 0, 0})});
  AirSpeedDialog d = AirSpeedSetup(jets, nullptr);
  EXPECT_FALSE(d.enabled[kAirAfterburner]);
  EXPECT_TRUE(d.enabled[kAirMilitary]);
  for (int id : {kAirLoiter, kAirCruise, kAirVLow, kAirLow, kAirMedium, kAirHigh, kAirVHigh})
    EXPECT_TRUE(d.enabled[id]) << id;

  struct Case {
    const char* what;
    char type;
    std::initializer_list<uint16_t> speeds;
    uint8_t ceiling;
    std::initializer_list<int> off;
  } cases[] = {
      {"helicopter", 'H', {60, 100, 110, 120, 140, 150, 160, 0, 0, 0}, 15, {kAirVHigh, kAirAfterburner}},
      {"ceiling 13", 'A', {0, 300, 320, 340, 450, 480, 500, 600, 620, 640}, 13, {kAirHigh, kAirVHigh}},
      {"ceiling 12", 'A', {0, 300, 320, 340, 450, 480, 500, 600, 620, 640}, 12, {kAirMedium, kAirHigh, kAirVHigh}},
      {"no high speeds", 'A', {0, 300, 320, 0, 450, 480, 0, 600, 620, 0}, 15, {kAirHigh, kAirVHigh}},
      {"no medium speeds", 'A', {0, 300, 0, 340, 450, 0, 500, 600, 0, 640}, 15, {kAirMedium}},
      {"no low speeds", 'A', {0, 0, 320, 340, 0, 480, 500, 0, 620, 640}, 15, {kAirMilitary, kAirAfterburner, kAirVLow, kAirLow}},
  };
  // A zero speed switches off what needs it. With settings 3, 6 and 9 at zero both high bands go,
  // since 14 and 15 share them. With 1, 4 and 7 at zero both low bands go, and the military and
  // afterburner buttons too, while cruise stays on.
  for (const Case& c : cases) {
    Group* g = AirGroup(c.type, {Plane(c.speeds, c.ceiling)});
    d = AirSpeedSetup(g, nullptr);
    for (int id = kAirLoiter; id <= kAirVHigh; ++id) {
      // Id 11 falls within the range of the loop but is not one of the buttons checked.
      if (id == 11) continue;
      const bool off = std::find(c.off.begin(), c.off.end(), id) != c.off.end();
      EXPECT_EQ(d.enabled[id], !off) << c.what << " button " << id;
    }
    EXPECT_EQ(d.helicopter, c.type == 'H') << c.what;
    if (d.helicopter) {
      // The class gives 60 as its loiter speed, but for a helicopter this entry becomes 0.
      EXPECT_EQ(d.speeds[0], 0) << "a helicopter hovers";
    }
  }

  // The slowest aircraft of the group sets each speed; the lowest ceiling counts.
  Group* mixed = AirGroup('A', {Plane({0, 300, 320, 340, 450, 480, 500, 0, 0, 0}, 15),
                                Plane({250, 280, 330, 330, 400, 500, 520, 0, 0, 0}, 14)});
  d = AirSpeedSetup(mixed, nullptr);
  // Each setting takes the smaller value of the two classes: 280 of 300 and 280, 330 of 340 and
  // 330. The ceiling is 14 of 15 and 14, so band 15 is off and band 14 on.
  EXPECT_EQ(d.speeds[1], 280);
  EXPECT_EQ(d.speeds[3], 330);
  EXPECT_FALSE(d.enabled[kAirVHigh]);
  EXPECT_TRUE(d.enabled[kAirHigh]);
}

TEST_F(SpeedOrders, AirSpeedAndAltitudeButtonsMoveTheThrottle) {
  Group* g = AirGroup('A', {Plane({200, 300, 320, 340, 450, 480, 500, 600, 620, 640})}, 13, 2);
  g->Speed = 320;
  AirSpeedDialog d = AirSpeedSetup(g, nullptr);
  EXPECT_EQ(d.start.knots, 320);
  EXPECT_EQ(d.start.band, 13);
  EXPECT_EQ(d.start.throttle, 2);
  EXPECT_EQ(AirSpeedButton(d.throttle), kAirCruise);
  EXPECT_EQ(d.shown, 320);
  struct Step {
    int button;
    uint8_t band, throttle;
    uint16_t shown;
  } steps[] = {
      {kAirMilitary, 13, 5, 480},   {kAirHigh, 14, 6, 500},       {kAirVHigh, 15, 6, 500},
      {kAirAfterburner, 15, 9, 640}, {kAirVLow, 11, 7, 600},      {kAirLow, 12, 7, 600},
      {kAirLoiter, 12, 0, 200},     {kAirMedium, 13, 0, 200},     {kAirCruise, 13, 2, 320},
  };
  // The steps build on each other, so their order matters. The throttle is 1 + 3 * power +
  // altitude index, with power 0 for cruise, 1 for military and 2 for afterburner: military at
  // band 13 gives 1 + 3 + 1 = 5. Loiter is 0 and stays 0 when only the altitude changes, as the
  // kAirMedium step shows.
  for (const Step& s : steps) {
    AirButtonPressed(&d, s.button);
    EXPECT_EQ(d.band, s.band) << s.button;
    EXPECT_EQ(d.throttle, s.throttle) << s.button;
    EXPECT_EQ(d.shown, s.shown) << s.button;
  }
  EXPECT_EQ(AirSpeedButton(0), kAirLoiter);
  EXPECT_EQ(AirSpeedButton(6), kAirMilitary);
  EXPECT_EQ(AirSpeedButton(7), kAirAfterburner);
  // Bands 11 and 12 share index 0, 13 has index 1, and 14 and 15 share index 2, which is why three
  // speeds for each power serve five altitudes.
  EXPECT_EQ(AirAltitudeIndex(11), 0);
  EXPECT_EQ(AirAltitudeIndex(15), 2);
}

TEST_F(SpeedOrders, AirOkChoosesTheSettingOfATypedSpeed) {
  Group* g = AirGroup('A', {Plane({0, 300, 320, 340, 450, 480, 500, 0, 0, 0})}, 14, 3);
  g->Speed = 340;
  AirSpeedDialog d = AirSpeedSetup(g, nullptr);
  AltSpeed o;
  EXPECT_FALSE(AirSpeedOk(d, d.shown, &o)) << "nothing changed";
  struct Case {
    uint16_t typed;
    AltSpeed order;
  } cases[] = {
      {470, {450, 12, 4}}, {320, {320, 13, 2}}, {1000, {500, 14, 6}}, {299, {0, 14, 0}}, {305, {300, 12, 1}},
  };
  // A typed speed takes the fastest setting that does not exceed it, and the order carries that
  // setting's speed: 470 gives 450 at setting 4. The band follows the setting, 12, 13 or 14 for
  // low, medium or high. Below the slowest cruise speed, as with 299, it falls to setting 0 and
  // band 14 is left alone.
  for (const Case& c : cases) {
    ASSERT_TRUE(AirSpeedOk(d, c.typed, &o)) << c.typed;
    EXPECT_EQ(o.knots, c.order.knots) << c.typed;
    EXPECT_EQ(o.band, c.order.band) << c.typed;
    EXPECT_EQ(o.throttle, c.order.throttle) << c.typed;
  }
  // Equal speeds: the lowest setting.
  Group* flat = AirGroup('A', {Plane({0, 300, 300, 300, 450, 450, 450, 0, 0, 0})}, 12, 1);
  d = AirSpeedSetup(flat, nullptr);
  ASSERT_TRUE(AirSpeedOk(d, 460, &o));
  // Settings 4, 5 and 6 are all 450 here, so the typed 460 fits each of them equally well.
  EXPECT_EQ(o.throttle, 4);
  EXPECT_EQ(o.band, 12);
  // A button's choice is not read as a typed speed.
  AirButtonPressed(&d, kAirVLow);
  ASSERT_TRUE(AirSpeedOk(d, d.shown, &o));
  // Read as a typed speed, 300 would choose setting 1 with band 12. Band 11 shows that the pressed
  // button decided.
  EXPECT_EQ(o.band, 11);
  EXPECT_EQ(o.throttle, 1);
}

TEST_F(SpeedOrders, AnEditedAirOrderStartsTheDialogAndOkUnchangedLeavesIt) {
  Group* g = AirGroup('A', {Plane({0, 300, 320, 340, 450, 480, 500, 0, 0, 0})});
  SeavaneEvent* edited = EditedOrder(g, {480, 13, 5});
  AirSpeedDialog d = AirSpeedSetup(g, edited);
  // The group itself is at band 12 and throttle 1, so these values can only come from the edited
  // order.
  EXPECT_EQ(d.start.knots, 480);
  EXPECT_EQ(d.band, 13);
  EXPECT_EQ(d.throttle, 5);
  AltSpeed o;
  EXPECT_FALSE(AirSpeedOk(d, d.shown, &o));
  // Kept fields of an edited order start from the group.
  SeavaneEvent* kept = EditedOrder(g, {0xFFFF, 0xFF, 0xFF});
  g->Speed = 300;
  d = AirSpeedSetup(g, kept);
  EXPECT_EQ(d.start.knots, 300);
  EXPECT_EQ(d.start.band, 12);
  EXPECT_EQ(d.start.throttle, 1);
  del_SeavaneEvent_list(edited);
  del_SeavaneEvent_list(kept);
}

TEST_F(SpeedOrders, SurfaceSpeedsFromTheFastestClassAndTheSlowestUnit) {
  struct Case {
    std::initializer_list<uint8_t> classes;
    int16_t slowest;
    SurfaceSpeeds expect;
  } cases[] = {
      {{30, 28}, 28, {0, 5, 18, 28}},  // fastest 30: cruise 18
      {{40}, 40, {0, 5, 19, 40}},      // cruise at most 19
      {{30}, 12, {0, 5, 10, 12}},      // cruise above the slowest unit: 2 below it
      {{8}, 8, {0, 3, 4, 8}},          // cruise below 5: creep one less
      {{30}, 1, {0, 1, 0, 1}},         // never a negative cruise
      {{}, 0, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    Group* g = test_records::MakeGroup('S', 1000000);
    for (uint8_t s : c.classes) test_records::MakeUnit(g, 'S')->Class = Ship(s);
    // The top speed comes from the group's MaxSpeed, not from the classes, so it is set apart from
    // them. The fastest class gives the cruise speed at 6/10: 30 gives 18, and 40 would give 24
    // but is held to 19.
    g->MaxSpeed = c.slowest;
    const SurfaceSpeeds s = SurfaceSpeedTable(g);
    EXPECT_EQ(s.creep, c.expect.creep) << c.slowest;
    EXPECT_EQ(s.cruise, c.expect.cruise) << c.slowest;
    EXPECT_EQ(s.max, c.expect.max) << c.slowest;
  }
  const SurfaceSpeeds s{0, 5, 18, 28};
  struct Button {
    int speed, id;
  } buttons[] = {{0, kShipStop}, {3, kShipCreep}, {5, kShipCreep}, {6, kShipCruise}, {28, kShipMax}, {30, kShipCruise}};
  // Speeds up to creep show creep, and only the exact maximum shows the maximum button. A speed
  // above it, such as 30, falls to cruise.
  for (const Button& b : buttons) EXPECT_EQ(SurfaceSpeedButton(s, b.speed), b.id) << b.speed;
  EXPECT_EQ(SurfaceButtonSpeed(s, kShipCruise), 18);
  EXPECT_EQ(SurfaceButtonSpeed(s, kShipMax), 28);
  uint16_t knots = 0;
  // An unchanged speed gives no order. Otherwise the typed speed is held to the maximum, 35
  // becoming 28, and 0 is a valid order to stop.
  EXPECT_FALSE(SurfaceSpeedOk(s, 12, 12, &knots));
  ASSERT_TRUE(SurfaceSpeedOk(s, 12, 35, &knots));
  EXPECT_EQ(knots, 28);
  ASSERT_TRUE(SurfaceSpeedOk(s, 12, 0, &knots));
  EXPECT_EQ(knots, 0);
}

TEST_F(SpeedOrders, SubmarineFiguresByDepthAndDamage) {
  const uint16_t boat = Sub({20, 15, 10, 5}, {30, 24, 18, 12}, 6, 3);
  Group* g = test_records::MakeGroup('U', 1000000);
  SubUnit(g, boat, 60, 3);
  SubSpeedFigures f;
  ASSERT_TRUE(get_maxspeed_submarine(g, 3, &f));
  EXPECT_EQ(f.undamaged, 30);
  EXPECT_EQ(f.damaged, 18) << "60 percent damage: class 2 of the submerged set";
  EXPECT_EQ(f.quiet, 6);
  EXPECT_EQ(f.deepest, 3);
  uint16_t table[4];
  // The table runs stop, creep, cruise, maximum. Creep is the quiet speed, and the maximum is the
  // damaged one.
  GetKnotsAtDepth(table, f);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 6);
  EXPECT_EQ(table[2], 18) << "cruise 6/10 of 30, at most the damaged maximum";
  EXPECT_EQ(table[3], 18);
  ASSERT_TRUE(get_maxspeed_submarine(g, 8, &f));
  EXPECT_EQ(f.undamaged, 20) << "at the surface: the surface set";
  EXPECT_EQ(f.damaged, 10);

  struct Damage {
    int percent, cls;
  } damage[] = {{0, 0}, {24, 0}, {25, 1}, {49, 1}, {50, 2}, {74, 2}, {75, 3}, {100, 3}};
  // Each full quarter of the capacity adds one class, so 24 is class 0 and 25 is class 1. At 100
  // percent the result stays at 3, the last of the four speeds.
  for (const Damage& c : damage) {
    Unit u;
    u.DamagePoints = 100;
    u.Damage = int16_t(c.percent);
    EXPECT_EQ(SubDamageClass(&u), c.cls) << c.percent;
  }
  Unit none;
  // Without a capacity there is no ratio to work out, so the class must be settled before any
  // division.
  EXPECT_EQ(SubDamageClass(&none), 0) << "no damage capacity";

  // The group's slowest boat and deepest reach count.
  SubUnit(g, Sub({20, 15, 10, 5}, {26, 20, 14, 8}, 4, 1), 0, 3);
  ASSERT_TRUE(get_maxspeed_submarine(g, 3, &f));
  // The smaller of 30 and 26 counts. For the damaged speed the first boat's 18 is below the
  // second's 26, which has no damage.
  EXPECT_EQ(f.undamaged, 26);
  EXPECT_EQ(f.damaged, 18);
  EXPECT_EQ(f.quiet, 4);
  // A lower band number is deeper, so of the limits 3 and 1 the group gets 3, the one both boats
  // can reach.
  EXPECT_EQ(f.deepest, 3);
  Group* ships = test_records::MakeGroup('S', 1000100);
  EXPECT_FALSE(get_maxspeed_submarine(ships, 3, &f));
}

TEST_F(SpeedOrders, SubmarineDepthButtonsAndOk) {
  struct Depth {
    int id;
    uint8_t band;
    bool enabledAt3;
  } depths[] = {{kSubSurf, 8, true},  {kSubPeri, 5, true}, {kSubShallow, 4, true},
                {kSubInter, 3, true}, {kSubDeep, 2, false}, {kSubVDeep, 1, false}};
  for (const Depth& c : depths) {
    EXPECT_EQ(SubDepthBand(c.id), c.band) << c.id;
    EXPECT_EQ(SubDepthEnabled(c.id, 3), c.enabledAt3) << c.id;
    // A limit of 0 lies below every band, so no depth is switched off.
    EXPECT_TRUE(SubDepthEnabled(c.id, 0)) << c.id;
    // The way back from band to button is checked here for the submerged bands; the checks after
    // the loop cover 7 and 0.
    if (c.band < 6) {
      EXPECT_EQ(SubDepthButton(c.band), c.id);
    }
  }
  EXPECT_EQ(SubDepthButton(7), kSubSurf);
  EXPECT_EQ(SubDepthButton(0), 0);

  const uint16_t table[4] = {0, 6, 18, 18};
  struct Speed {
    int speed, id;
  } speeds[] = {{0, kSubStop}, {6, kSubCreep}, {7, kSubCruise}, {18, kSubCruise}};
  // Cruise and maximum are both 18 in this table, and 18 shows cruise because the lower button is
  // matched first. With the faster table below, 13 is above the cruise speed of 12 and shows the
  // maximum.
  for (const Speed& c : speeds) EXPECT_EQ(SubSpeedButton(table, c.speed), c.id) << c.speed;
  const uint16_t fast[4] = {0, 6, 12, 24};
  EXPECT_EQ(SubSpeedButton(fast, 13), kSubMax);

  const AltSpeed start{10, 3, 0xFF};
  AltSpeed o;
  EXPECT_FALSE(SubSpeedOk(table, start, 10, 3, &o));
  struct Ok {
    int64_t typed;
    uint8_t band;
    uint16_t knots;
  } oks[] = {{2, 3, 3}, {1, 3, 3}, {40, 3, 18}, {0, 3, 0}, {10, 8, 10}, {12, 2, 12}};
  // A typed 1 or 2 is raised to 3 knots, while 0 stays a stop and 40 is held to the table's 18.
  // With the speed left at 10, the change to band 8 alone is enough for an order.
  for (const Ok& c : oks) {
    ASSERT_TRUE(SubSpeedOk(table, start, c.typed, c.band, &o)) << c.typed;
    EXPECT_EQ(o.knots, c.knots) << c.typed;
    EXPECT_EQ(o.band, c.band) << c.typed;
    EXPECT_EQ(o.throttle, 0xFF) << c.typed;
  }
}

TEST_F(SpeedOrders, AnOrderIsQueuedJoinsTheMarkedPointOrRewritesTheEditedOne) {
  Group* g = test_records::MakeGroup('S', 1000000);
  // Only the speed is ordered: 0xFF leaves band and throttle as they are, and both must come back
  // unchanged from the event.
  GiveAltSpeedOrder(g, nullptr, {12, 0xFF, 0xFF});
  ASSERT_NE(SeavaneEventHead, nullptr);
  SeavaneEvent* queued = SeavaneEventHead;
  EXPECT_EQ(queued->Group, g);
  EXPECT_EQ(SeavaneEventType(queued), kEvAltSpeed);
  EXPECT_EQ(queued->Unit, kWholeGroup);
  EXPECT_EQ(queued->Time, GameTime) << "a countdown of 0";
  AltSpeed o;
  ASSERT_TRUE(ReadAltSpeed(queued, &o));
  EXPECT_EQ(o.knots, 12);
  EXPECT_EQ(o.band, 0xFF);
  EXPECT_EQ(o.throttle, 0xFF);

  PathEditRec point;
  InPathEditor = 1;
  CurrentLegPtr = &point;
  // With the path editor on and a point marked, the order joins that point's list, and the event
  // queue must stay as it was.
  GiveAltSpeedOrder(g, nullptr, {20, 0xFF, 0xFF});
  EXPECT_EQ(SeavaneEventHead, queued);
  EXPECT_EQ(queued->Next, nullptr);
  ASSERT_NE(point.events, nullptr);
  EXPECT_EQ(point.count, 1);
  ASSERT_TRUE(ReadAltSpeed(point.events, &o));
  EXPECT_EQ(o.knots, 20);

  GiveAltSpeedOrder(g, point.events, {25, 8, 0xFF});
  EXPECT_EQ(point.count, 1) << "an edited order is rewritten in place";
  ASSERT_TRUE(ReadAltSpeed(point.events, &o));
  EXPECT_EQ(o.knots, 25);
  EXPECT_EQ(o.band, 8);
  // The globals are cleared before the list is freed, because point is a local variable and
  // CurrentLegPtr still refers to it.
  InPathEditor = 0;
  CurrentLegPtr = nullptr;
  del_SeavaneEvent_list(point.events);
}

}  // namespace
