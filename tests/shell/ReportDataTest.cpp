// Report data: sensor words, yes/no answers, weapon tallies by warfare area and range, and the
// aircraft counts of the air matrices, on records made by the tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/ReportData.h"
#include "state/BattlesetDatabase.h"
#include "state/Records.h"
#include "tests/shell/MiniReportFixture.h"

namespace {

// Helpers that build weapon and plane records byte by byte, at the offsets the report code reads,
// and return their ids. Range and capability are the arguments, so that a test can place a weapon
// on either side of a limit.
class ReportData : public MiniReportFixture {
 protected:

  // A missile: surface range, air range, hit chance against ships and against aircraft.
  uint16_t Missile(int surface, int air, int shipHit, int airHit) {
    uint16_t id = db.add(kMissileAnnex);
    annex_put16(db.rec(id), 4, uint16_t(surface));
    annex_put16(db.rec(id), 6, uint16_t(air));
    db.rec(id)[13] = uint8_t(shipHit);
    db.rec(id)[14] = uint8_t(airHit);
    return id;
  }
  // The last two arguments are the hit bytes. In the class table a gun with a surface byte of 0
  // gets no surface class, while an air byte of 0 does not take its air class away.
  uint16_t Gun(int surface, int air, int surfaceByte, int airByte) {
    uint16_t id = db.add(kGunAnnex);
    annex_put16(db.rec(id), 2, uint16_t(surface));
    annex_put16(db.rec(id), 4, uint16_t(air));
    db.rec(id)[7] = uint8_t(surfaceByte);
    db.rec(id)[9] = uint8_t(airByte);
    return id;
  }
  // The two flags are stored as 100 or 0. A torpedo without the submarine value gets no ASW class,
  // however long its run.
  uint16_t Torpedo(bool subs, bool ships, int run1, int run2) {
    uint16_t id = db.add(kTorpAnnex);
    annex_put16(db.rec(id), 2, subs ? 100 : 0);
    annex_put16(db.rec(id), 4, ships ? 100 : 0);
    annex_put16(db.rec(id), 6, uint16_t(run1));
    annex_put16(db.rec(id), 8, uint16_t(run2));
    return id;
  }
  uint16_t AswWeapon(int range) {
    uint16_t id = db.add(kAswAnnex);
    annex_put16(db.rec(id), 4, uint16_t(range));
    return id;
  }
  uint16_t AirToGround(char letter, int range) {
    uint16_t id = db.add(kAtoGAnnex);
    annex_put16(db.rec(id), 4, uint16_t(range));
    db.rec(id)[7] = uint8_t(letter);
    return id;
  }
  // The four ids stand side by side from byte 2 on. Loads[i] of a mount that carries this record
  // belongs to the weapon at place i.
  uint16_t Multi(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    uint16_t id = db.add(kMultiAnnex);
    const uint16_t w[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) annex_put16(db.rec(id), 2 + 2 * i, w[i]);
    return id;
  }
  uint16_t Plane(uint8_t typeIndex) {
    uint16_t id = db.add(kPlaneAnnex);
    db.rec(id)[43] = typeIndex;
    return id;
  }
  // Puts a weapon on a unit, with up to four loads; any beyond the fourth are dropped. The default
  // status of 0 is a working mount, and the tests use 2 for a damaged one.
  static MntRec* Mount(Unit* u, uint16_t weapon, std::vector<uint16_t> loads, uint8_t status = 0) {
    MntRec* m = GiveMount(u, kNoAnnex, weapon);
    for (size_t i = 0; i < loads.size() && i < 4; ++i) m->Loads[i] = loads[i];
    m->Status = status;
    return m;
  }
  // Order of the six figures: air short and long, surface short and long, submarine short and
  // long. A listFlag of 0 takes this unit alone, and 1 also takes the units after it in the list.
  static std::vector<int> Tallies(const Unit* u, int listFlag) {
    int16_t t[6];
    get_weap_fr(u, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], listFlag);
    return {t[0], t[1], t[2], t[3], t[4], t[5]};
  }
};

// Setting 4 is the one whose word depends on the kind: STANDBY for the two radars, PASSIVE for
// sonar. The words are padded to seven characters so that report columns line up, and an unknown
// setting such as 9 gives seven blanks.
TEST_F(ReportData, SensorStateWordsBySettingAndKind) {
  struct Case {
    uint8_t value;
    const char* radar;
    const char* sonar;
  } cases[] = {{0, "NONE   ", "NONE   "},    {1, "OUT    ", "OUT    "}, {2, "DAMAGED", "DAMAGED"},
               {3, "OFF    ", "OFF    "},    {4, "STANDBY", "PASSIVE"}, {5, "ACTIVE ", "ACTIVE "},
               {6, "MIXED  ", "MIXED  "},    {9, "       ", "       "}};
  for (const Case& c : cases) {
    uint8_t array[3] = {c.value, c.value, c.value};
    char out[kReportWordSize];
    EXPECT_STREQ(get_sens_fr(out, array, 0), c.radar) << int(c.value);
    EXPECT_STREQ(get_sens_fr(out, array, 1), c.radar) << int(c.value);
    EXPECT_STREQ(get_sens_fr(out, array, 2), c.sonar) << int(c.value);
  }
}

TEST_F(ReportData, GroupSensorsTakeTheHighestSettingAndEnemyAnswersAreYesOrNo) {
  Group* g = test_records::MakeGroup('S', 1000000);
  Unit* a = test_records::MakeUnit(g, 'S');
  Unit* b = test_records::MakeUnit(g, 'S');
  // The group's answer is the highest setting among its units, so 3 and 5 give 5, ACTIVE. Sonar is
  // set on one unit alone and still counts for the group.
  a->AirRadar = 3;
  b->AirRadar = 5;
  a->ActiveSonar = 4;
  uint8_t array[3];
  get_sens_array_group(g->Units, array);
  char out[kReportWordSize];
  EXPECT_STREQ(get_sens_fr(out, array, 0), "ACTIVE ");
  EXPECT_STREQ(get_sens_fr(out, array, 1), "NONE   ");
  EXPECT_STREQ(get_sens_fr(out, array, 2), "PASSIVE");
  EXPECT_STREQ(get_sens_en(out, array, 3), "YES");
  EXPECT_STREQ(get_sens_en(out, array, 2), "NO");
  // An empty unit list has to clear the array; otherwise the ACTIVE left from the group above
  // would show.
  get_sens_array_group(nullptr, array);
  EXPECT_STREQ(get_sens_fr(out, array, 0), "NONE   ");

  EXPECT_STREQ(get_fires_en(out, g->Units), "NO");
  // One burning unit is enough, and it is the second in the list, so the whole list has to be
  // searched.
  b->Fires = 0x0004;
  EXPECT_STREQ(get_fires_en(out, g->Units), "YES");
  EXPECT_STREQ(get_base_dmg_en(out, a), "NO");
  a->Damage = 1;
  EXPECT_STREQ(get_base_dmg_en(out, a), "YES");
}

// Class 0 means the weapon cannot do it, 1 short range and 2 long range. The pairs sit on both
// sides of the limits: a surface range is long above 190, an air range above 150 and an ASW range
// above 90.
TEST_F(ReportData, WeaponClassesByKindRangeAndCapability) {
  struct Case {
    const char* what;
    uint16_t id;
    uint8_t aaw, asuw, asw;
  };
  const uint16_t missile200 = Missile(200, 0, 60, 0), missile190 = Missile(190, 0, 60, 0);
  const uint16_t blindMissile = Missile(190, 0, 0, 0), sam151 = Missile(0, 151, 0, 70), sam150 = Missile(0, 150, 0, 70);
  const uint16_t gun = Gun(191, 100, 40, 30), airGun = Gun(50, 151, 0, 0);
  // The run of 100 is over the ASW limit of 90 but under the surface limit of 190, so the first
  // torpedo is long range against submarines and short range against ships.
  const uint16_t torpBoth = Torpedo(true, true, 100, 60), torpShip = Torpedo(false, true, 20, 200);
  const uint16_t aswLong = AswWeapon(91), aswShort = AswWeapon(90);
  // The letter decides as well as the range: F and P are carried under a plane but are no weapons,
  // so the tank gets no class even at 200.
  const uint16_t bomb = AirToGround('B', 200), fuelTank = AirToGround('F', 200), pod = AirToGround('P', 10);
  const uint16_t rocket = AirToGround('R', 10);
  // An id holds the kind in its top four bits and the record number below them. Number 40 is far
  // past the few missiles made here, and has to be caught before any record is read.
  const uint16_t beyond = uint16_t((kMissileAnnex << 12) | 40);  // no such resident record
  const Case cases[] = {
      {"missile of range 200", missile200, 0, 2, 0},
      {"missile of range 190", missile190, 0, 1, 0},
      {"missile that cannot hit ships", blindMissile, 0, 0, 0},
      {"SAM of air range 151", sam151, 2, 0, 0},
      {"SAM of air range 150", sam150, 1, 0, 0},
      {"gun", gun, 1, 2, 0},
      {"gun without the hit bytes", airGun, 2, 0, 0},
      {"torpedo of both kinds, run 100", torpBoth, 0, 1, 2},
      {"anti-ship torpedo, run 200", torpShip, 0, 2, 0},
      {"ASW weapon of range 91", aswLong, 0, 0, 2},
      {"ASW weapon of range 90", aswShort, 0, 0, 1},
      {"bomb", bomb, 0, 2, 0},
      {"fuel tank", fuelTank, 0, 0, 0},
      {"pod", pod, 0, 0, 0},
      {"rocket", rocket, 0, 1, 0},
      {"no weapon", kNoAnnex, 0, 0, 0},
      {"a missile id beyond the records", beyond, 0, 0, 0},
      {"a disk id", uint16_t(missile200 | kAnnexDiskFlag), 0, 0, 0},
      {"a jammer", uint16_t(kEcmAnnex << 12), 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at 9, which is no class, shows that get_lr writes all three answers even when the
    // id is of no use.
    uint8_t aaw = 9, asuw = 9, asw = 9;
    get_lr(c.id, &aaw, &asuw, &asw);
    EXPECT_EQ(aaw, c.aaw) << c.what;
    EXPECT_EQ(asuw, c.asuw) << c.what;
    EXPECT_EQ(asw, c.asw) << c.what;
  }
}

TEST_F(ReportData, TalliesCountWorkingMountsGunsOnceAndEachWeaponOfAMultiMount) {
  const uint16_t sam = Missile(0, 160, 0, 70), ssm = Missile(250, 0, 60, 0), gun = Gun(100, 100, 40, 30);
  const uint16_t torp = Torpedo(true, true, 100, 60);
  Group* g = test_records::MakeGroup('S', 1000000);
  Unit* a = test_records::MakeUnit(g, 'S');
  Unit* b = test_records::MakeUnit(g, 'S');
  Mount(a, sam, {8});
  Mount(a, ssm, {4}, 2);  // damaged: nothing
  MntRec* guns = Mount(a, gun, {500});
  guns->RoundsPerMount = 6;
  // A multi-mount counts weapon by weapon: 2 long-range missiles, 3 torpedoes for both surface and
  // submarine, and the gun once despite its 400 rounds. The fourth place has no weapon, so its 7
  // is ignored.
  Mount(a, Multi(ssm, torp, gun, kNoAnnex), {2, 3, 400, 7});
  Mount(a, kNoAnnex, {9});
  Mount(b, ssm, {5});
  // aaw short/long, asuw short/long, asw short/long
  EXPECT_EQ(Tallies(a, 0), (std::vector<int>{2, 8, 1 + 3 + 1, 2, 0, 3}));
  // The second unit's 5 missiles join the long surface figure, 2 + 5 = 7, and nothing else
  // changes.
  EXPECT_EQ(Tallies(a, 1), (std::vector<int>{2, 8, 5, 7, 0, 3}));
  // Starting from the second unit, the first one is not counted: the tally runs forward along the
  // list, not over the whole group.
  EXPECT_EQ(Tallies(b, 1), (std::vector<int>{0, 0, 0, 5, 0, 0}));

  // The base figures count every mount, damaged ones too, and do not look into multi-mounts.
  Mount(a, sam, {3}, 2);
  int16_t sams = -1, gunRounds = -1;
  get_base_weap_fr(a, &sams, &gunRounds);
  // 8 from the working mount and 3 from the damaged one.
  EXPECT_EQ(sams, 11);
  // Guns are counted here by RoundsPerMount, so the answer is 6 and not the 500 loaded.
  EXPECT_EQ(gunRounds, 6);
  get_base_weap_fr(b, &sams, &gunRounds);
  EXPECT_EQ(sams, 0);  // an anti-ship missile is no SAM
  EXPECT_EQ(gunRounds, 0);
}

TEST_F(ReportData, MountsWithBadIdsCountNothing) {
  Group* g = test_records::MakeGroup('S', 1000000);
  Unit* a = test_records::MakeUnit(g, 'S');
  // With one missile on record, the bad missile id points past a table that exists, while the
  // multi-mount and gun ids below point into kinds with no record at all.
  Missile(0, 160, 0, 70);
  Mount(a, uint16_t((kMissileAnnex << 12) | 0x7FF), {8});
  Mount(a, uint16_t((kMultiAnnex << 12) | 5), {8, 8, 8, 8});
  Mount(a, uint16_t((kGunAnnex << 12) | 3), {8});
  EXPECT_EQ(Tallies(a, 0), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  int16_t sams = -1, guns = -1;
  get_base_weap_fr(a, &sams, &guns);
  EXPECT_EQ(sams, 0);
  EXPECT_EQ(guns, 0);
}

// A batch with several status bits counts once, in the column of the first bit found, tried in the
// order 16, 32, 64, 8, 1. So 64 | 8 | 1 goes to column 4 and 8 | 1 to column 2; bits 2 and 4 have
// no column.
TEST_F(ReportData, FriendlyAirMatrixColumnsByStatusBitInOrder) {
  const uint16_t fighter = Plane(2), striker = Plane(5), odd = Plane(16);
  struct Case {
    uint8_t status;
    int column;  // -1: counted nowhere
  } cases[] = {{16 | 32 | 64 | 8 | 1, 0}, {32 | 64 | 8 | 1, 3}, {64 | 8 | 1, 4}, {8 | 1, 2}, {1, 1}, {0, -1}, {2 | 4, -1}};
  for (const Case& c : cases) {
    test_records::ClearGame();
    Group* g = test_records::MakeGroup('C', 1000000);
    Unit* carrier = test_records::MakeUnit(g, 'C');
    Batch(carrier, fighter, 3, c.status);
    Batch(carrier, odd, 4, 8);                               // type index 16: not counted
    Batch(carrier, uint16_t((kPlaneAnnex << 12) | 99), 4, 8);  // no such record
    int16_t counts[kAirTypes][kAirStatusColumns];
    uint8_t types[kAirColumns] = {};
    const int n = get_ac_count_fr(carrier->Planes, counts, types);
    // All columns of the row are looked at, so a batch counted twice would be noticed.
    for (int col = 0; col < kAirStatusColumns; ++col)
      EXPECT_EQ(counts[2][col], col == c.column ? 3 : 0) << int(c.status) << " column " << col;
    // The result is the number of types listed. At 0 nothing in types has a meaning, which is why
    // types[0] is read in the other cases alone.
    EXPECT_EQ(n, c.column < 0 ? 0 : 1) << int(c.status);
    if (c.column >= 0) {
      EXPECT_EQ(types[0], 2);
    }
  }

  test_records::ClearGame();
  Group* g = test_records::MakeGroup('C', 1000000);
  Unit* carrier = test_records::MakeUnit(g, 'C');
  // The strikers are added in two batches around the fighters. The two are summed, 2 + 5 = 7, and
  // the types come out in rising order, not in the order of the batches.
  Batch(carrier, striker, 2, 8);
  Batch(carrier, fighter, 3, 1);
  Batch(carrier, striker, 5, 8);
  int16_t enemy[kAirTypes];
  uint8_t types[kAirColumns] = {};
  ASSERT_EQ(get_ac_count_en(carrier->Planes, enemy, types), 2);
  EXPECT_EQ(types[0], 2);
  EXPECT_EQ(types[1], 5);
  EXPECT_EQ(enemy[2], 3);
  EXPECT_EQ(enemy[5], 7);
}

TEST_F(ReportData, AtMostSixTypesAreListed) {
  Group* g = test_records::MakeGroup('a', 1000000);
  Unit* field = test_records::MakeUnit(g, 'a');
  // Adds eight types, the highest first, so a list that took the first six batches would give 15
  // to 10. The expected 8 to 13 shows that the lowest types win.
  for (uint8_t t = 15; t >= 8; --t) Batch(field, Plane(t), 1, 8);
  int16_t enemy[kAirTypes];
  uint8_t types[kAirColumns] = {};
  ASSERT_EQ(get_ac_count_en(field->Planes, enemy, types), 6);
  EXPECT_EQ(std::vector<int>(types, types + 6), (std::vector<int>{8, 9, 10, 11, 12, 13}));
}

// A print always has six columns. Those not taken by types present go to the lowest numbers
// absent, and the whole is in rising order: 7 and 9 leave four places, filled by 0, 1, 2 and 3 in
// front of them.
TEST_F(ReportData, PrintColumnsFillTheFreePlacesWithTheLowestAbsentTypes) {
  struct Case {
    std::vector<int> present;
    std::vector<int> columns;
  } cases[] = {
      {{2, 5}, {0, 1, 2, 3, 4, 5}},
      {{7, 9}, {0, 1, 2, 3, 7, 9}},
      {{}, {0, 1, 2, 3, 4, 5}},
      {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
      {{10, 11, 12, 13, 14, 15}, {10, 11, 12, 13, 14, 15}},
      {{1, 14}, {0, 1, 2, 3, 4, 14}},
  };
  for (const Case& c : cases) {
    uint8_t types[kAirColumns] = {};
    for (size_t i = 0; i < c.present.size(); ++i) types[i] = uint8_t(c.present[i]);
    // The count has to be passed along, because the unused places hold 0 and 0 is also a real
    // type.
    get_ac_print(types, int(c.present.size()));
    EXPECT_EQ(std::vector<int>(types, types + 6), c.columns);
  }
}

}  // namespace
