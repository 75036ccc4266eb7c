// The mini report's group, base and missile pages, compared as exact strings of the page model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/MiniReportPages.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "tests/shell/MiniReportFixture.h"

namespace {

// The page builder takes its input from globals, so these helpers prepare records first and then
// select what to show. Tests that use the Unit window set ActiveWindow and ActUnitPtr themselves.
class MiniReportPages : public MiniReportFixture {
 protected:
  // A friendly plane group of n flights on a loadout role, each with its start and present count.
  Group* AirGroup(char type, int n, uint8_t role, uint8_t start = 4, uint8_t present = 3) {
    // The string of n equal letters makes n units. They share one loadout record, which goes into
    // each unit's mount with no weapon set, and every unit gets its own air record.
    Group* g = MakeGroup(0, type, std::string(size_t(n), type).c_str());
    const uint16_t loadout = Loadout(role);
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      GiveAir(u, start, present);
      GiveMount(u, loadout);
    }
    return g;
  }
  // Each aircraft of the group a 360-kt type with 4000 of first fuel (a 100-nm reach), based on
  // a friendly airfield the given number of nautical miles away.
  void FuelledFromHome(Group* g, int nm) {
    // Call this only after the units have their air records, since units without one are skipped
    // and would get neither class, fuel nor home.
    const uint16_t type = Aircraft('A');
    // The speed is stored low byte first: 360 is 0x168, so byte 14 gets 0x68 and byte 15 gets
    // 0x01.
    db.rec(type)[14] = 360 & 0xFF;
    db.rec(type)[15] = 360 >> 8;
    // The field is offset in latitude alone, which makes the distance home a plain multiple of
    // kDuPerNm. It takes the group's own side.
    Group* field = test_records::MakeGroup('a', g->Lat + nm * kDuPerNm, g->Side);
    Unit* home = test_records::MakeUnit(field, 'a');
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      if (!u->Air) continue;
      u->Class = type;
      u->Air->RefuelFuel = 4000;
      u->Air->Home = home;
    }
  }
  // Both globals must be set before Build, as a test may have left the Unit window active.
  static MiniPage GroupPage(Group* g) {
    ActiveWindow = kGroupWindowActive;
    ActGroupPtr = g;
    return Build();
  }
};

TEST_F(MiniReportPages, FriendlyAirGroupCourseThrottleMissionAndRoles) {
  Group* g = AirGroup('A', 2, 15, 4, 3);
  // At 0 nm from home the whole reach is left, which would be 100 percent but is shown as 99.
  FuelledFromHome(g, 0);
  g->Speed = 480;
  g->Course = 90;
  for (Unit* u = g->Units; u; u = u->GroupNext) {
    u->Air->SpeedSetting = 2;
    u->Band = 12;
  }
  // The mission word is looked up by the loadout's role, 15 here. The fixture fills only entry 4
  // of LoadoutString.
  std::strcpy(LoadoutString[15], "Intercept");
  MiniPage page = GroupPage(g);
  EXPECT_EQ(Lines(page), (std::vector<std::string>{"Speed: 480 kts   Course: 90 degrees",
                                                    "Throttle: Cruise     Alt: Low  ", "Target Group: NONE",
                                                    "Mission: Intercept", "", "Strike", "Fighter", "Support"}));
  // Column 15 holds the start counts and column 25 the present ones, summed over the group: two
  // units of 4 give 8, two of 3 give 6. Role 15 puts them on the Fighter row of a plane group.
  EXPECT_EQ(Directs(page), (std::vector<std::string>{"0,4:99 % Fuel", "15,4:Original", "25,4:Present",
                                                      "15,5:  0", "25,5:  0", "15,6:  8", "25,6:  6", "15,7:  0",
                                                      "25,7:  0", "0,8:AAW:  0  ASuW:  0  ASW:  0 "}));
  EXPECT_EQ(page.enableFull, 1);
  EXPECT_EQ(page.enableDisplay, 1);
  // No totals line on a small screen.
  gSmallScreen = 1;
  EXPECT_EQ(DirectAt(GroupPage(g), 0, 8), "(none)");
}

// Together with setting 2 in the test above, the cases mark the steps between words: 2 and 3 are
// Cruise, 4 and 6 Military, 7 and 9 Afterburn. Altitude words are padded to five characters, but a
// longer one is kept whole: band 7 reads "Periscope" even for an aircraft.
TEST_F(MiniReportPages, ThrottleWordsAndAltitudeOfTheFirstAircraft) {
  struct Case {
    uint8_t setting;
    uint8_t band;
    const char* line;
  } cases[] = {{0, 11, "Throttle: Loiter     Alt: VLow "}, {3, 13, "Throttle: Cruise     Alt: Med  "},
               {4, 14, "Throttle: Military   Alt: High "}, {6, 15, "Throttle: Military   Alt: VHigh"},
               {7, 16, "Throttle: Afterburn  Alt: ORBIT"}, {9, 7, "Throttle: Afterburn  Alt: Periscope"}};
  for (const Case& c : cases) {
    test_records::ClearGame();
    Group* g = MakeGroup(0, 'A', "SA");  // the first unit is no aircraft: passed over
    Unit* plane = UnitOf(g, 1);
    GiveAir(plane, 1, 1)->SpeedSetting = c.setting;
    plane->Band = c.band;
    EXPECT_STREQ(GroupPage(g).lines[1], c.line);
  }
}

// The last state other than 0 decides. States 1 then 2 read as landing, and so do 2 then 0,
// because the trailing 0 does not replace the 2. The target line appears only when both states are
// 0 and there is no land order; state 3 leaves the line empty.
TEST_F(MiniReportPages, StateLineByTheLastAirStateAndTheLandOrder) {
  struct Case {
    uint8_t first, last;
    bool landOrder;
    bool attack;
    const char* line;
  } cases[] = {
      {0, 1, false, false, "Group is LAUNCHING"}, {1, 2, false, false, "Group is LANDING"},
      {0, 5, false, false, "RETURNING TO BASE"},  {0, 6, false, false, "RETURNING TO BASE"},
      {0, 0, true, false, "RETURNING TO BASE"},   {0, 0, false, false, "Target Group: NONE"},
      {0, 0, false, true, "Target Group: XY"},    {2, 0, false, false, "Group is LANDING"},
      {0, 3, false, false, ""},
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    Group* g = AirGroup('A', 2, 5);
    g->Units->AirState = c.first;
    g->Units->GroupNext->AirState = c.last;
    if (c.landOrder) {
      // The order hangs on the second path record allocated, not on the first. Both air states are
      // 0 in this case, so the order alone must produce the line.
      alloc_PathRec(&g->Path);
      SeavaneEvent* land = alloc_SeavaneEvent(alloc_PathRec(&g->Path));
      land->Flags = 19;
      land->Group = g;
    }
    if (c.attack) {
      SeavaneEvent* e = test_records::QueueEvent(g, 0xFF, 24, 100000, 8);
      // Three bytes take in the terminating zero after the two letters of the target's name.
      std::memcpy(e->Data, "XY", 3);
    }
    EXPECT_STREQ(GroupPage(g).lines[2], c.line) << int(c.first) << "/" << int(c.last);
  }
}

// The fuel left for the way home, as a percent of the first fuel's reach, shown at most 99.
TEST_F(MiniReportPages, FuelPercentIsShownAtMost99) {
  // With a reach of 100 nm each mile home costs one percent: 55 nm leaves 45. Beyond the reach, at
  // 140 nm, the figure stops at 0 and does not turn negative.
  struct Case {
    int nm;
    const char* text;
  } cases[] = {{0, "99 % Fuel"}, {55, "45 % Fuel"}, {99, "1 % Fuel"}, {100, "0 % Fuel"}, {140, "0 % Fuel"}};
  for (const Case& c : cases) {
    test_records::ClearGame();
    Group* g = AirGroup('A', 1, 15);
    FuelledFromHome(g, c.nm);
    EXPECT_EQ(DirectAt(GroupPage(g), 0, 4), c.text) << c.nm << " nm from home";
  }
  // Without an air record nothing lowers the figure.
  test_records::ClearGame();
  Group* g = MakeGroup(0, 'A', "A");
  // A value already in GlobalPercent must not show through: it is 45 before the build, yet the
  // page says 99. The unit has no mount either, hence the mission "EMPTY".
  GlobalPercent = 45;
  MiniPage page = GroupPage(g);
  EXPECT_EQ(DirectAt(page, 0, 4), "99 % Fuel");
  EXPECT_STREQ(page.lines[3], "Mission: EMPTY");
}

// The same role can land on different rows for the two types. Role 4 is Strike for planes but ASW
// for helicopters, role 15 is Fighter for planes but Strike for helicopters, and role 17 is
// Support or ASW.
TEST_F(MiniReportPages, RoleRowsOfPlanesAndHelicopters) {
  struct Case {
    char type;
    uint8_t role;
    int line;  // row the counts stand on
  } cases[] = {{'A', 15, 6}, {'A', 16, 6}, {'A', 3, 7}, {'A', 17, 7}, {'A', 18, 7}, {'A', 4, 5}, {'A', 10, 5},
               {'H', 4, 5},  {'H', 17, 5}, {'H', 18, 5}, {'H', 2, 7}, {'H', 5, 6}, {'H', 15, 6}};
  for (const Case& c : cases) {
    test_records::ClearGame();
    // Three units with 2 at the start and 1 present give 6 and 3. The other two rows must still
    // show a zero.
    MiniPage page = GroupPage(AirGroup(c.type, 3, c.role, 2, 1));
    const std::vector<std::string> rows = c.type == 'H' ? std::vector<std::string>{"ASW", "Strike", "Other"}
                                                        : std::vector<std::string>{"Strike", "Fighter", "Support"};
    for (int line = 5; line <= 7; ++line) {
      EXPECT_EQ(page.lines[line], rows[size_t(line - 5)]);
      EXPECT_EQ(DirectAt(page, 15, line), line == c.line ? "  6" : "  0") << c.type << int(c.role) << " line " << line;
      EXPECT_EQ(DirectAt(page, 25, line), line == c.line ? "  3" : "  0") << c.type << int(c.role) << " line " << line;
    }
  }
}

TEST_F(MiniReportPages, EnemyAirGroupShowsOnlyWhatIsKnown) {
  // Sizes 12 and 13 stand on either side of the step from Small to Large.
  const uint16_t small = Aircraft('A', 12), large = Aircraft('A', 13), tiny = Aircraft('A', 2);
  Group* g = MakeGroup(1, 'A', "AAAAS");
  const uint16_t classes[4] = {small, large, tiny, small};
  for (int i = 0; i < 4; ++i) {
    Unit* u = UnitOf(g, i);
    u->Class = classes[i];
    // The present counts 1, 2, 3 and 4 all differ, so the size line shows which units were added:
    // VSmall 3, Small 1, Large 2. The undetected fourth would have made Small 5, and the start
    // count of 4 is not used.
    GiveAir(u, 4, uint8_t(i + 1));
    u->Contact = i == 3 ? 0 : 2;  // the fourth is not detected
  }
  UnitOf(g, 0)->AirRadar = 5;
  // The fifth unit is a ship, yet its sonar still joins the group's list of active sensors.
  UnitOf(g, 4)->ActiveSonar = 5;
  g->Speed = 400;
  g->Course = 270;
  g->Known = 4;
  ShowAllFlag = true;  // the page still waits for the exact units
  MiniPage page = GroupPage(g);
  EXPECT_EQ(Lines(page), std::vector<std::string>(8, ""));
  EXPECT_EQ(page.directCount, 0);
  // The flag goes off again, so that the group's Known value of 2 alone opens the page.
  ShowAllFlag = false;
  g->Known = 2;
  page = GroupPage(g);
  EXPECT_STREQ(page.lines[0], "Speed: 400 kts   Course: 270 degrees");
  EXPECT_EQ(std::string(page.lines[3]), "Active: " + std::string(16, ' ') + "Air Radar,Sonar");
  EXPECT_STREQ(page.lines[5], "VSmall:  3 Small:  1  Large:  2");
  EXPECT_EQ(page.directCount, 0);
}

TEST_F(MiniReportPages, SubmarineGroupDepthsAndTypes) {
  Group* g = MakeGroup(0, 'U', "UUU");
  // Two units share band 2, and the depth line names it once.
  UnitOf(g, 0)->Band = 2;
  UnitOf(g, 1)->Band = 8;
  UnitOf(g, 2)->Band = 2;
  UnitOf(g, 0)->Subtype = 6;
  UnitOf(g, 1)->Subtype = 7;
  UnitOf(g, 2)->Subtype = 6;
  // Damage of 2 out of 100 points is enough to count a submarine as damaged.
  UnitOf(g, 1)->Damage = 2;
  g->Speed = 14;
  MiniPage page = GroupPage(g);
  EXPECT_EQ(Lines(page), (std::vector<std::string>{"Speed: 14 kts   Course: 0 degrees", "",
                                                    "# Subs : 3    Damaged Subs : 1", "",
                                                    "Depth: Deep,Sml Ship      ", "", "", ""}));
  EXPECT_EQ(Directs(page), (std::vector<std::string>{"0,5:SSN: 2 SSK: 1"}));
  // Only the first band listed can read "Surfaced".
  UnitOf(g, 0)->Band = 9;
  UnitOf(g, 2)->Band = 10;
  EXPECT_STREQ(GroupPage(g).lines[4], "Depth: Surfaced,Med Ship,Lrg Ship      ");
  // Five deep bands: the line stays within its 40 characters.
  Group* deep = MakeGroup(0, 'U', "UUUUU");
  // The five names with their commas take 35 characters, and the "Depth: " before them takes 7.
  // GetAllDepths returns the list whole; the cut to 40 happens on the page, which loses the last
  // two letters of "Snorkel".
  for (int i = 0; i < 5; ++i) UnitOf(deep, i)->Band = uint8_t(i + 1);
  char depths[64];
  EXPECT_STREQ(GetAllDepths(deep, depths, sizeof depths), "VDeep,Deep,Intermed,Shallow,Snorkel");
  EXPECT_STREQ(GroupPage(deep).lines[4], "Depth: VDeep,Deep,Intermed,Shallow,Snork");
}

TEST_F(MiniReportPages, EnemySubmarineGroupWithoutItsExactUnits) {
  Group* g = MakeGroup(1, 'U', "UUU");
  // The upper hex digit of a unit's Known decides whether its type is counted. 0x70 and 0x77 both
  // count, 0x30 does not, so the breakdown has two SSN while the total still says 3.
  UnitOf(g, 0)->Known = 0x70;
  UnitOf(g, 0)->Subtype = 6;
  UnitOf(g, 1)->Known = 0x30;  // not identified: not in the breakdown
  UnitOf(g, 1)->Subtype = 7;
  UnitOf(g, 2)->Known = 0x77;
  UnitOf(g, 2)->Subtype = 6;
  for (Unit* u = g->Units; u; u = u->GroupNext) u->Contact = 4;
  // With the group's Known at 4 the speed line stays blank and the depth reads "Unknown", although
  // the units have contacts.
  g->Known = 4;
  MiniPage page = GroupPage(g);
  EXPECT_STREQ(page.lines[0], "");
  EXPECT_STREQ(page.lines[2], "# Subs : 3    Damaged Subs : 0");
  EXPECT_STREQ(page.lines[4], "Depth: Unknown");
  EXPECT_EQ(DirectAt(page, 0, 5), "SSN: 2");
  EXPECT_STREQ(page.lines[6], "");
  EXPECT_EQ(page.enableFull, 0);
}

TEST_F(MiniReportPages, SurfaceGroupCountsAircraftAboardAndEnemySensors) {
  const uint16_t fighter = Aircraft('A'), helo = Aircraft('H');
  Group* g = MakeGroup(0, 'C', "CSSU");
  // Status 8 marks a batch as ready. Both fighter batches count as landed, 12 + 4 = 16, but only
  // the 12 as ready.
  Batch(UnitOf(g, 0), fighter, 12, 8);
  Batch(UnitOf(g, 0), fighter, 4, 1);
  // The helicopters are aboard a different ship from the fighters, so the totals must run over the
  // whole group. The aircraft record's symbol sorts them into planes and helos.
  Batch(UnitOf(g, 1), helo, 2, 8);
  UnitOf(g, 2)->Damage = 5;
  MiniPage page = GroupPage(g);
  EXPECT_STREQ(page.lines[2], "# Ships: 3    Damaged Ships: 1");
  EXPECT_STREQ(page.lines[3], "# Subs: 1");
  EXPECT_EQ(Directs(page), (std::vector<std::string>{"0,4:Planes Landed: 16  Ready: 12",
                                                      "0,5:Helos Landed:   2  Ready:  2"}));

  Group* enemy = MakeGroup(1, 'S', "SS");
  UnitOf(enemy, 0)->AirRadar = 5;
  UnitOf(enemy, 1)->ActiveSonar = 5;
  // The two units carry different method bits, yet "RADAR" stands only once in the line.
  UnitOf(enemy, 0)->Methods = 0x10;
  UnitOf(enemy, 1)->Methods = 0x200;
  for (Unit* u = enemy->Units; u; u = u->GroupNext) u->Contact = 2;
  enemy->Known = 2;
  enemy->Speed = 20;
  enemy->Course = 180;
  page = GroupPage(enemy);
  EXPECT_EQ(Lines(page), (std::vector<std::string>{"Speed: 20 kts   Course: 180 degrees", "",
                                                    "# Ships: 2    Damaged Ships: 0", "# Subs: 0", "", "",
                                                    "Active: Air Radar,Sonar", "Detected by: RADAR"}));
  EXPECT_EQ(page.directCount, 0);
  // Settings of 4 and 3 do not count as active, while 5 did. With no sensor active the line says
  // "None", but with no method set the detection line ends after its label.
  UnitOf(enemy, 0)->AirRadar = 4;
  UnitOf(enemy, 1)->ActiveSonar = 3;
  for (Unit* u = enemy->Units; u; u = u->GroupNext) u->Methods = 0;
  page = GroupPage(enemy);
  EXPECT_STREQ(page.lines[6], "Active: None");
  EXPECT_STREQ(page.lines[7], "Detected by: ");
}

TEST_F(MiniReportPages, BasePagesRunwaysDockedShipsDamageAndAircraft) {
  // Bytes 2 and 4 both hold 2, seen on the pages as country 2, "Concord", and as two runways.
  const uint16_t record = db.add(kBaseAnnex);
  db.rec(record)[2] = 2;
  db.rec(record)[4] = 2;
  // The base's type picks the lines: 'a' has runways but no docked count, 'p' the reverse, and 'b'
  // both. A runway value as high as 200 still gives a word, "VLarge Aircraft".
  struct Case {
    char type;
    uint8_t runway;
    std::vector<std::string> lines;
  } cases[] = {
      {'a', 0, {"Kestrel, Concord", "", "Runway Type: No Runways", "Number of Runways:  2", "Damage: 25 %", "", "", ""}},
      {'a', 6, {"Kestrel, Concord", "", "Runway Type: Large Aircraft", "Number of Runways:  2", "Damage: 25 %", "", "", ""}},
      {'a', 200, {"Kestrel, Concord", "", "Runway Type: VLarge Aircraft", "Number of Runways:  2", "Damage: 25 %", "", "", ""}},
      {'b', 4, {"Kestrel, Concord", "Docked Ships:  1   Docked Subs:  1", "Runway Type: STOL", "Number of Runways:  2",
                "Damage: 25 %", "", "", ""}},
      {'p', 4, {"Kestrel, Concord", "Docked Ships:  1   Docked Subs:  1", "", "", "Damage: 25 %", "", "", ""}},
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    // A ship and a submarine join every base, even type 'a', whose page must leave them out.
    Group* g = MakeGroup(0, c.type, (std::string(1, c.type) + "SU").c_str());
    Unit* base = g->Units;
    base->Class = record;
    base->Runway = c.runway;
    std::strcpy(base->Name, "Kestrel");
    base->Damage = 25;
    base->DamagePoints = 100;
    base->Areas[3] = 1;  // the runways: named as the flight deck on every page
    ActiveWindow = kUnitWindowActive;
    ActUnitPtr = base;
    MiniPage page = Build();
    EXPECT_EQ(Lines(page), c.lines) << c.type << int(c.runway);
    EXPECT_EQ(Directs(page), (std::vector<std::string>{"0,5:Other Damage - Flight Deck", std::string("0,6:") + blank_line,
                                                        std::string("0,7:") + blank_line}))
        << c.type;
    EXPECT_EQ(page.enableFull, 1);
    EXPECT_EQ(page.enableDisplay, 0);
  }
  // In the Group window the base group shows the page of its first base unit.
  Group* g = MakeGroup(1, 'a', "Sa");
  UnitOf(g, 1)->Class = record;
  std::strcpy(UnitOf(g, 1)->Name, "Varnhavn");
  g->Known = 3;
  MiniPage page = GroupPage(g);
  EXPECT_STREQ(page.lines[0], "Varnhavn, Concord");
  EXPECT_STREQ(page.lines[4], "Damage:  0 %");
  EXPECT_EQ(page.directCount, 0);  // no aircraft lines for an enemy base
}

TEST_F(MiniReportPages, TorpedoWithoutATargetIsTimedToItsActivationPoint) {
  Group* g = MakeGroup(0, 'T', "TT");
  for (Unit* u = g->Units; u; u = u->GroupNext) {
    u->Missile = alloc_MissileRec();
    // No target is set, only an aim point 20 nm away in latitude, and so the page says "Bearing
    // Only" and measures to that point.
    u->Missile->AimLat = u->Lat + 20 * kDuPerNm;
    u->Missile->AimLon = u->Lon;
    // Speed in distance units an hour is used for the timing, while Speed is the figure in knots
    // that the page prints.
    u->SpeedDU = 40 * kDuPerNm;
    u->Speed = 40;
    u->Course = 180;
    u->Band = 3;
  }
  // The group page adds the salvos, 2 + 3 = 5; the unit page further down shows the first unit's 2
  // alone.
  g->Units->Missile->Salvo = 2;
  g->Units->GroupNext->Missile->Salvo = 3;
  int32_t range = 0, bearing = 0;
  // The expected time is worked out from the measured range, so a small rounding in it cannot
  // upset the seconds. At 20 nm and 40 knots it comes to about 30 minutes.
  FindRangeBearing(g->Units->Lat, g->Units->Lon, g->Units->Missile->AimLat, g->Units->Lon, &range, &bearing);
  ASSERT_EQ(DU_NM(range), 20);
  const int64_t seconds = int64_t(range) * 3600 / (40 * kDuPerNm);
  char time[16];
  std::snprintf(time, sizeof time, "%2lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));

  MiniPage page = GroupPage(g);
  EXPECT_EQ(Lines(page), (std::vector<std::string>{"Target: Bearing Only", "5 X Torpedos",
                                                    "Speed: 40 kts   Course: 180 degrees", "Alt:",
                                                    "Dist to 1st Activation:  20 nm",
                                                    std::string("Time to 1st Activation: ") + time, "", ""}));
  EXPECT_EQ(Directs(page), (std::vector<std::string>{"5,3:Intermed"}));
  EXPECT_EQ(page.enableFull, 0);
  EXPECT_EQ(page.enableDisplay, 0);

  // The unit alone, with no speed: timed at 1000 distance units an hour.
  ActiveWindow = kUnitWindowActive;
  ActUnitPtr = g->Units;
  g->Units->SpeedDU = 0;
  // Cleared first, so that the 3 found afterwards must come from this build meeting the zero
  // speed.
  zero_divisor = 0;
  page = Build();
  const int64_t slow = int64_t(range) * 3600 / 1000;
  std::snprintf(time, sizeof time, "%2lld:%02lld", static_cast<long long>(slow / 60), static_cast<long long>(slow % 60));
  EXPECT_STREQ(page.lines[1], "2 X ");  // the weapon name of a record the test did not make
  EXPECT_STREQ(page.lines[4], "Dist to Activation:  20 nm");
  EXPECT_EQ(std::string(page.lines[5]), std::string("Time to Activation: ") + time);
  EXPECT_EQ(zero_divisor, 3);
}

TEST_F(MiniReportPages, MissileTimeToATargetFarOutHasNo32BitWrap) {
  Group* g = MakeGroup(0, 'M', "M");
  Group* targets = MakeGroup(1, 'S', "S");
  Unit* m = g->Units;
  Unit* ship = targets->Units;
  // A range times 3600 no longer fits 32 signed bits from 596,524 units up. By the fixture's
  // scale, 12,000,000 units for some 56 degrees, 200 nm is about 714,000 units.
  ship->Lat = m->Lat + 200 * kDuPerNm;
  ship->Lon = m->Lon;
  m->Missile = alloc_MissileRec();
  m->Missile->Target = ship;
  m->Missile->Salvo = 1;
  // At 600 nm an hour, 200 nm take a third of an hour, or 1200 seconds, shown as 20:00.
  m->SpeedDU = 600 * kDuPerNm;
  m->Known = 0x77;
  MiniPage page = GroupPage(g);
  // The group page names the target by its group's two-character Id, the unit page below by the id
  // of the unit itself.
  EXPECT_EQ(std::string(page.lines[0]), std::string("Target: ") + std::string(targets->Id, 2));
  EXPECT_STREQ(page.lines[4], "Dist to 1st Target: 200 nm");
  EXPECT_STREQ(page.lines[5], "Time to 1st Target: 20:00");
  ActiveWindow = kUnitWindowActive;
  ActUnitPtr = m;
  page = Build();
  char id[8];
  EXPECT_EQ(std::string(page.lines[0]), std::string("Target: ") + GetUnitId(ship, id));
  EXPECT_STREQ(page.lines[5], "Time to Target: 20:00");

  // A target that is gone counts as none.
  free_Unit(ship);
  // The test does not reset the missile's Target after freeing the ship, so the page itself has to
  // notice that the unit is gone.
  EXPECT_STREQ(Build().lines[0], "Target: Bearing Only");

  // The other side's missile: what is known of it, no target or timing.
  g->Side = 1;
  // At this level the salvo count is still shown, but the weapon is only a "Missile contact", the
  // speed line is blank and "Alt:" has no word after it.
  m->Known = 0x10;
  page = Build();
  EXPECT_EQ(Lines(page), (std::vector<std::string>{"", "1 X Missile contact", "", "Alt:", "", "", "", ""}));
}

}  // namespace
