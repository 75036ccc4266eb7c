#include "state/BattlesetDatabase.h"

#include <gtest/gtest.h>

#include "combat/Acoustic.h"
#include "state/ScenarioLoad.h"
#include "state/BattlesetParameters.h"
#include "tests/battleset/Fixture.h"

namespace {

using fixture::annex_lists;
using fixture::Battleset;
using fixture::Bytes;
using fixture::disk_id;
using fixture::put16;
using fixture::put32;

// A database of three ship classes, a submarine, mounts, guns, missiles, a warhead and sonars.
class Annexes : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_seam::reset();
    BattleSetNumber = 2;
    RFiftyTableSeaTypeIndex = 0;
    CzRange = 33;
    CzWidth = 5;
    Biologicals = 0;

    b.table(kShipAnnex, 3);
    for (int i = 0; i < 3; ++i)
      for (int m = 0; m < 20; ++m) put16(b.res[5], i * 106 + 4 + 2 * m, 0xFFFF);
    uint8_t* s0 = b.record(kShipAnnex, 0);
    s0[69] = 30;  // maximum speed
    s0[70] = 3;
    s0[75] = 1;   // fire-position row
    s0[86] = 'S';
    std::memcpy(s0 + 87, "Alpha", 5);
    Bytes& ships = b.res[5];
    put16(ships, 4, disk_id(kMountAnnex, 0));
    put16(ships, 6, disk_id(kMountAnnex, 1));
    put16(ships, 8, disk_id(kMountAnnex, 5));  // not listed: none
    put16(ships, 56, 120);
    uint8_t* s1 = b.record(kShipAnnex, 1);
    s1[75] = 5;   // a hull form beyond the four fire-position rows
    put16(ships, 106 + 4, disk_id(kMountAnnex, 2));
    std::memcpy(b.record(kShipAnnex, 2) + 87, "NineteenCharsLongXYZ", 19);  // no NUL

    b.table(kSubAnnex, 1);
    for (int m = 0; m < 10; ++m) put16(b.res[6], 4 + 2 * m, 0xFFFF);
    put16(b.res[6], 4, disk_id(kMountAnnex, 3));
    b.record(kSubAnnex, 0)[54] = 2;
    b.record(kSubAnnex, 0)[46] = 20;
    b.record(kSubAnnex, 0)[47] = 30;

    b.table(kMountAnnex, 4);
    Bytes& mounts = b.res[19];
    put32(mounts, 0 * 42, 0x40);        // row 1: zone 2
    put16(mounts, 0 * 42 + 4, disk_id(kGunAnnex, 0));
    put32(mounts, 1 * 42, 0x80000000);  // meets no mask of row 1
    put32(mounts, 2 * 42, 0x7);
    put32(mounts, 3 * 42, 0x40);        // row 2: zone 2 (0x1803C0)
    b.record(kMountAnnex, 1)[11] = 3;   // guidance channels
    b.record(kMountAnnex, 1)[12] = 2;   // rate of fire

    b.table(kGunAnnex, 1);
    std::memcpy(b.record(kGunAnnex, 0) + 11, "76mm", 4);

    b.table(kMissileAnnex, 2);
    put16(b.res[9], 0, 999);                       // a number
    put16(b.res[9], 40, disk_id(kNukeAnnex, 0));   // a warhead id
    b.table(kNukeAnnex, 1);
    put16(b.res[14], 2, 55);

    b.table(kSonarAnnex, 2);
    uint8_t* buoy = b.record(kSonarAnnex, 0);
    buoy[7] = 'S';  // ranges and percentages 0
    uint8_t* hull = b.record(kSonarAnnex, 1);
    put16(b.res[16], 26 + 0, 10);  // active 10 nm at 50 percent
    put16(b.res[16], 26 + 2, 20);  // passive 20 nm at 50 percent
    hull[5] = 50;
    hull[6] = 50;
    hull[7] = 'H';
  }
  void TearDown() override { free_all_annexes(); }

  // The lists of the test scenario: ships 0, 1 and 2 (in the order 1, 2, 0 to tell position from
  // index), the submarine, mounts 0..3, the gun, both missiles, the warhead and both sonars.
  Bytes Lists() const {
    return annex_lists({{kShipAnnex, {disk_id(0, 1), disk_id(0, 2), disk_id(0, 0)}},
                        {kSubAnnex, {disk_id(1, 0)}},
                        {kGunAnnex, {disk_id(3, 0)}},
                        {kMissileAnnex, {disk_id(4, 0), disk_id(4, 1)}},
                        {kNukeAnnex, {disk_id(9, 0)}},
                        {kSonarAnnex, {disk_id(11, 0), disk_id(11, 1)}},
                        {kMountAnnex, {disk_id(14, 0), disk_id(14, 1), disk_id(14, 2),
                                       disk_id(14, 3)}}});
  }
  bool Load(Bytes lists) {
    b.save(::testing::UnitTest::GetInstance()->current_test_info()->name());
    stream = lists;
    ScenarioResStart = ScenarioResPtr = stream.data();
    ScenarioResEnd = stream.data() + stream.size();
    return init_and_read_annexes(0) && load_annexes();
  }

  Battleset b;
  Bytes stream;
};

TEST_F(Annexes, ListsAndIdConversions) {
  ASSERT_TRUE(Load(Lists())) << szAnnexError;
  EXPECT_EQ(ScenarioResPtr, ScenarioResEnd);  // the lists are consumed
  EXPECT_EQ(AnnexMemRecCount[kShipAnnex], 3);
  // Listed third: position 2.
  EXPECT_EQ(disk_id_to_annex_id(disk_id(kShipAnnex, 0)), 0x0002);
  EXPECT_EQ(disk_id_to_annex_id(disk_id(kShipAnnex, 1)), 0x0000);
  EXPECT_EQ(disk_id_to_annex_id(disk_id(kMountAnnex, 3)), 0xE003);
  EXPECT_EQ(disk_id_to_annex_id(disk_id(kMountAnnex, 5)), kNoAnnex);  // not listed
  EXPECT_EQ(disk_id_to_annex_id(kNoAnnex), kNoAnnex);
  EXPECT_EQ(annex_id_to_disk_id(0x0002), disk_id(kShipAnnex, 0));
  EXPECT_EQ(annex_id_to_disk_id(kNoAnnex), kNoAnnex);
  EXPECT_EQ(annex_id_to_disk_id(0x0003), kNoAnnex);  // beyond the resident records
  // A kind the scenario does not list has no arrays; its ids convert to none.
  EXPECT_EQ(AnnexMemRecCount[kRadarAnnex], 0);
  EXPECT_EQ(AnnexMem[kRadarAnnex], nullptr);
  EXPECT_EQ(AnnexJ1, nullptr);
  EXPECT_EQ(annex_disk_id_list[kRadarAnnex], nullptr);
  EXPECT_EQ(disk_id_to_annex_id(disk_id(kRadarAnnex, 0)), kNoAnnex);
  EXPECT_EQ(annex_record(0xA000), nullptr);
  // Named arrays and disk ids at the start of every resident record.
  EXPECT_EQ(AnnexA1, AnnexMem[kShipAnnex]);
  EXPECT_EQ(AnnexZ1, AnnexMem[kMountAnnex]);
  EXPECT_EQ(annex_u16(AnnexA1 + 38 * 2, 0), disk_id(kShipAnnex, 0));
  // Every disk table is released after loading.
  EXPECT_EQ(ResidentDiskAnnex, -1);
  for (int k = 0; k < kAnnexKinds; ++k) EXPECT_EQ(AnnexDisk[k], nullptr) << k;
}

TEST_F(Annexes, ShipAndSubmarineRecords) {
  ASSERT_TRUE(Load(Lists()));
  const uint8_t* ship = annex_record(0x0002);
  EXPECT_EQ(ship[5], 30);
  EXPECT_EQ(ship[6], 23);
  EXPECT_EQ(ship[7], 15);
  EXPECT_EQ(ship[8], 8);
  EXPECT_EQ(ship[9], 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(ship + 19), "Alpha");
  // A class name that fills its 19 bytes is cut to 18 and ends.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(annex_record(0x0001) + 19)), 18u);
  // Temporary record: mount ids converted, an unlisted one none; damage points; row; letter.
  const uint8_t* t = annex_temp_record(kShipAnnex, 2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(annex_u16(t, 0), 0xE000);
  EXPECT_EQ(annex_u16(t, 2), 0xE001);
  EXPECT_EQ(annex_u16(t, 4), kNoAnnex);
  EXPECT_EQ(annex_u16(t, 54), 120);
  EXPECT_EQ(t[63], 1);
  EXPECT_EQ(t[64], 'S');
  const uint8_t* sub = annex_record(0x1000);
  EXPECT_EQ(sub[6], 20);
  EXPECT_EQ(sub[7], 15);
  EXPECT_EQ(sub[10], 30);
  EXPECT_EQ(sub[11], 23);
  clean_up_temp_annexes();
  EXPECT_EQ(annex_temp_record(kShipAnnex, 2), nullptr);
  EXPECT_EQ(AnnexTemp[0], nullptr);
}

TEST_F(Annexes, FireZonesOfMounts) {
  ASSERT_TRUE(Load(Lists()));
  EXPECT_EQ(annex_record(0xE000)[12], 1 << 2);  // row 1, bits 0x40
  EXPECT_EQ(annex_record(0xE001)[12], 0);       // no mask of its row: stays 0
  EXPECT_EQ(annex_record(0xE002)[12], 0);       // row 5 matches nothing (no read past the table)
  EXPECT_EQ(annex_record(0xE003)[12], 1 << 2);  // the submarine's row 2
  // The same mount met again under a class of another row takes the later bit.
  set_mount_fire_locations(3, 0xE003);  // nothing: the mount table is not loaded
  EXPECT_EQ(annex_record(0xE003)[12], 1 << 2);
  ASSERT_TRUE(SetResidentDiskAnnex(kMountAnnex));
  set_mount_fire_locations(3, 0xE003);  // row 3: 0x40 is in mask 7 (0x1E0)
  EXPECT_EQ(annex_record(0xE003)[12], 1 << 7);
  set_mount_fire_locations(0, kNoAnnex);
  set_mount_fire_locations(-1, 0xE003);
  set_mount_fire_locations(4, 0xE003);
  EXPECT_EQ(annex_record(0xE003)[12], 1 << 7);
  // Channels and rate of fire: 0 is read as 1.
  EXPECT_EQ(annex_record(0xE000)[9], 1);
  EXPECT_EQ(annex_record(0xE000)[10], 1);
  EXPECT_EQ(annex_record(0xE001)[9], 3);
  EXPECT_EQ(annex_record(0xE001)[10], 2);
  EXPECT_EQ(annex_u16(annex_record(0xE000), 2), 0x3000);  // its gun, converted
}

TEST_F(Annexes, DamageWordsAndWarheads) {
  ASSERT_TRUE(Load(Lists()));
  EXPECT_EQ(annex_u16(annex_record(0x4000), 2), 999);
  EXPECT_EQ(annex_u16(annex_record(0x4001), 2), 0x9000);
  EXPECT_EQ(annex_u16(annex_record(0x9000), 4), 55);
  // Nuclear only for a listed warhead: an unlisted one (none) or 1000 stays a number.
  struct Case { uint16_t word; bool nuclear; } cases[] = {
      {0x9000, true}, {0x9001, false}, {kNoAnnex, false}, {1000, false}, {999, false},
      {disk_id(kNukeAnnex, 0), false}};
  for (const Case& c : cases) EXPECT_EQ(is_nuclear_damage(c.word), c.nuclear) << c.word;
}

TEST_F(Annexes, SonarFiguresAndReferenceRanges) {
  ASSERT_TRUE(Load(Lists()));
  // A sonobuoy without ranges listens at a nominal 20 nm and 50 percent; it cannot ping.
  const uint8_t* buoy = annex_record(0xB000);
  EXPECT_EQ(buoy[8], 50);
  EXPECT_EQ(buoy[7], 0);
  EXPECT_EQ(annex_u16(buoy, 2), 0);
  EXPECT_EQ(buoy[12], 2);
  EXPECT_EQ(buoy[10], 0);
  EXPECT_GT(annex_u16(buoy, 4), 0);
  EXPECT_EQ(annex_u16(buoy, 4), GetMaxDirect(nullptr, buoy, 0));
  // A hull sonar of passive 20 nm and active 10 nm (both 50 percent): references 5.0 and 0.7 nm.
  const uint8_t* hull = annex_record(0xB001);
  EXPECT_EQ(hull[12], 1);
  EXPECT_EQ(annex_u16(hull, 4), 50);
  EXPECT_EQ(annex_u16(hull, 2), 7);
  EXPECT_EQ(hull[7], 50);
  EXPECT_EQ(hull[8], 50);
}

TEST(SonarFigures, AModeWithoutANominalRangeIsNotGained) {
  BattleSetNumber = 2;
  CzRange = 33;
  // A passive-only towed array: no active figure, no active range.
  uint8_t towed[13] = {};
  annex_put16(towed, 4, 30);
  towed[8] = 50;
  towed[9] = 'T';
  calculate_new_sonar_info(towed);
  EXPECT_EQ(towed[7], 0);
  EXPECT_EQ(towed[10], 0);
  EXPECT_EQ(annex_u16(towed, 2), 0);
  EXPECT_NE(towed[8], 0);
  EXPECT_GT(annex_u16(towed, 4), 0);
  // An active-only dipping sonar has no passive range, zone count or figure.
  uint8_t dip[13] = {};
  annex_put16(dip, 2, 8);
  dip[7] = 50;
  dip[9] = 'D';
  calculate_new_sonar_info(dip);
  EXPECT_EQ(dip[8], 0);
  EXPECT_EQ(dip[11], 0);
  EXPECT_EQ(annex_u16(dip, 4), 0);
  EXPECT_EQ(dip[6], 0);
  EXPECT_GT(annex_u16(dip, 2), 0);
}

TEST(SonarFigures, FiguresAreTheSameInEverySeaType) {
  // The figures and column describe the sonar: a battleset of the second sea type gets those
  // of the first table.
  BattleSetNumber = 2;
  CzRange = 33;
  struct Case { char letter; uint16_t active, passive; uint8_t activePct, passivePct; };
  // Long-range sonars read the rows where the two tables part.
  const Case cases[] = {{'H', 150, 150, 50, 60}, {'T', 0, 200, 0, 50}, {'2', 12, 40, 50, 60}, {'S', 0, 0, 0, 0}};
  for (const Case& c : cases) {
    uint8_t figures[2][13] = {};
    for (int sea = 0; sea < 2; ++sea) {
      RFiftyTableSeaTypeIndex = sea;
      uint8_t* s = figures[sea];
      annex_put16(s, 2, c.active);
      annex_put16(s, 4, c.passive);
      s[7] = c.activePct;
      s[8] = c.passivePct;
      s[9] = static_cast<uint8_t>(c.letter);
      calculate_new_sonar_info(s);
    }
    EXPECT_EQ(int(figures[1][10]), int(figures[0][10])) << c.letter;
    EXPECT_EQ(int(figures[1][11]), int(figures[0][11])) << c.letter;
    EXPECT_EQ(int(figures[1][12]), int(figures[0][12])) << c.letter;
    EXPECT_EQ(int(figures[1][7]), int(figures[0][7])) << c.letter;
    EXPECT_EQ(int(figures[1][8]), int(figures[0][8])) << c.letter;
  }
  RFiftyTableSeaTypeIndex = 0;
}

TEST_F(Annexes, ADiskIdBeyondItsTableIsRefused) {
  Bytes lists = annex_lists({{kShipAnnex, {disk_id(0, 0), disk_id(0, 7)}}});
  EXPECT_FALSE(Load(lists));
  EXPECT_NE(std::strstr(szAnnexError, "ship class"), nullptr) << szAnnexError;
  EXPECT_EQ(AnnexMem[kShipAnnex], nullptr);  // nothing half-loaded stays behind
  EXPECT_EQ(AnnexMemRecCount[kShipAnnex], 0);
  // 0xFFFF in a list is index 2047 of kind 15: beyond any table too.
  EXPECT_FALSE(Load(annex_lists({{kMultiAnnex, {0xFFFF}}})));
}

TEST_F(Annexes, AMissingDiskTableIsRefused) {
  EXPECT_FALSE(Load(annex_lists({{kRadarAnnex, {disk_id(kRadarAnnex, 0)}}})));
  EXPECT_NE(std::strstr(szAnnexError, "radar"), nullptr) << szAnnexError;
}

TEST_F(Annexes, BrokenListsAreRefused) {
  Bytes lists = Lists();
  lists.resize(lists.size() - 1);  // the stream ends inside the last id
  EXPECT_FALSE(Load(lists));
  EXPECT_FALSE(Load(Bytes(20, 0)));  // inside the counts
  Bytes huge(32, 0);
  put16(huge, 2 * kGunAnnex, 2049);
  huge.resize(32 + 2 * 2049, 0);
  EXPECT_FALSE(Load(huge));
  EXPECT_EQ(AnnexMem[kGunAnnex], nullptr);
  // A refused scenario leaves no half-built database.
  for (int k = 0; k < kAnnexKinds; ++k) EXPECT_EQ(AnnexMemRecCount[k], 0) << k;
}

TEST_F(Annexes, ANewScenarioReplacesTheDatabase) {
  ASSERT_TRUE(Load(Lists()));
  ASSERT_TRUE(Load(annex_lists({{kGunAnnex, {disk_id(kGunAnnex, 0)}}})));
  EXPECT_EQ(AnnexMemRecCount[kShipAnnex], 0);
  EXPECT_EQ(AnnexA1, nullptr);
  EXPECT_EQ(AnnexMemRecCount[kGunAnnex], 1);
}

TEST_F(Annexes, DiskTableCache) {
  ASSERT_TRUE(Load(Lists()));
  ASSERT_TRUE(SetResidentDiskAnnex(kGunAnnex));
  EXPECT_EQ(ResidentDiskAnnex, kGunAnnex);
  EXPECT_EQ(AnnexDiskRecCount[kGunAnnex], 1);
  const uint8_t* gun = annex_disk_record(0x3000);
  ASSERT_NE(gun, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(gun + 11), "76mm");
  EXPECT_EQ(annex_disk_record(disk_id(kGunAnnex, 1)), nullptr);  // beyond the table
  EXPECT_EQ(annex_disk_record(0x4000), nullptr);                 // its table is not loaded
  // The mount table beside the resident one; at most these two are in memory.
  ASSERT_TRUE(SetMountDiskAnnexOn());
  EXPECT_NE(AnnexDisk[kMountAnnex], nullptr);
  EXPECT_NE(AnnexDisk[kGunAnnex], nullptr);
  ASSERT_TRUE(SetResidentDiskAnnex(kMissileAnnex));
  EXPECT_EQ(AnnexDisk[kGunAnnex], nullptr);
  SetMountDiskAnnexOff();
  EXPECT_EQ(AnnexDisk[kMountAnnex], nullptr);
  EXPECT_NE(AnnexDisk[kMissileAnnex], nullptr);
  SetResidentDiskAnnex(-1);
  EXPECT_EQ(AnnexDisk[kMissileAnnex], nullptr);
  EXPECT_EQ(ResidentDiskAnnex, -1);
}

TEST_F(Annexes, BattlesetPatchesOfMissilesAndMultiMounts) {
  BattleSetNumber = 6;
  ASSERT_TRUE(Load(Lists()));
  EXPECT_EQ(annex_u16(annex_record(0x4000), 10), 1200);  // a missile without a speed
  BattleSetNumber = 2;
  ASSERT_TRUE(Load(Lists()));
  EXPECT_EQ(annex_u16(annex_record(0x4000), 10), 0);
}

}  // namespace
