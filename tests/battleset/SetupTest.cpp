/*
 * Selects small battlesets through SetupAfterBattleSetSelector and checks what lands in the
 * globals, or that a broken one is refused with a message in szBattleSetError. A test builds a
 * Battleset, may alter its resource bytes, and Select writes it to disk and points the seam at it
 * before the selector runs. The globals outlive a test, so SetUp puts back the trigonometry flag,
 * the fake seam and the file name code, while selections within one test build on each other.
 */
#include "state/BattlesetParameters.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "state/Records.h"
#include "state/Trig.h"
#include "tests/battleset/Fixture.h"

namespace {

using fixture::Battleset;

class BattlesetSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the flag left set, the selector would skip the trigonometry resources, and a test that
    // damages them would pass them unnoticed.
    TrigTablesLoaded = false;
    fake_seam::reset();
    // Five bytes take the NUL along. The code must not fall in the K..D to K..G range, or 17 would
    // be added to the battleset number.
    std::memcpy(BattleSetResFileName, "TEST", 5);
  }
  std::string Name() const {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  bool Select(const Battleset& b) {
    b.save(Name());
    return SetupAfterBattleSetSelector();
  }
  static bool Called(const std::string& call) {
    // Compares whole entries, so a call must be spelled exactly as the fake seam records it.
    return std::find(fake_seam::calls.begin(), fake_seam::calls.end(), call) !=
           fake_seam::calls.end();
  }
};

TEST_F(BattlesetSelection, BlocksLandInTheirGlobals) {
  ASSERT_TRUE(Select(Battleset())) << szBattleSetError;
  EXPECT_TRUE(TrigTablesLoaded);
  EXPECT_EQ(SinTableLong[2048], 1 << 24);
  EXPECT_EQ(BattleSetNumber, 2);
  EXPECT_EQ(NumScenarios, 3);
  EXPECT_EQ(cone_constant24, 0x800000);
  EXPECT_EQ(p_table[0], 123456);
  EXPECT_EQ(p_table[89], 1234);
  EXPECT_STREQ(SideName[0], "Blue");
  EXPECT_STREQ(SideName[1], "Red");
  EXPECT_STREQ(CountryName[4], "Eastland");
  EXPECT_STREQ(ShipType[2], "DDG");
  EXPECT_STREQ(ShipType[39], "FULLWIDE");  // an entry that fills its width still ends
  EXPECT_STREQ(ACShortType[1], "F-18");
  EXPECT_STREQ(LoadoutString[3], "Strike");
  EXPECT_STREQ(SOSUSNames[1], "South");
  EXPECT_STREQ(CavityLabel[0], "Tube");
  // Entry 1 starts at 186 + 28 in the parameter block, so this value and the next also prove the
  // 28-byte step between records.
  EXPECT_EQ(SOSUS[1].LatMin, 1000);
  EXPECT_EQ(SOSUS[1].Sensitivity, 7);
  EXPECT_EQ(SOSUS[1].Next, nullptr);
  EXPECT_EQ(WeatherPoints[7], 100);
  EXPECT_EQ(WeatherStart[7][1], 0x1234567);
  // Stored as 0xFB, so the byte has to be read as signed.
  EXPECT_EQ(BearingOnlyLaunchModifiers[0], -5);
  EXPECT_EQ(EndBSVar, 0x5A);
  EXPECT_EQ(coast, 0);
  EXPECT_EQ(max_y, 1478);
  EXPECT_TRUE(Called("InitTextureMap"));
  EXPECT_TRUE(Called("InitMap"));
  EXPECT_TRUE(Called("InitDisplay"));
}

TEST_F(BattlesetSelection, MapHeightByBattlesetNumber) {
  // Numbers 19 and 20 share the heights of 2 and 3, which lie 17 lower, but 21 has its own 1640
  // where 4 has 1740.
  struct Case { int number; int maxY; } cases[] = {
      {1, 1573},  {2, 1478},  {3, 1260},  {4, 1740},  {6, 1573},  {7, 1478},  {8, 1260},
      {9, 1740},  {10, 1573}, {12, 1260}, {13, 1740}, {16, 1260}, {17, 1740}, {19, 1478},
      {20, 1260}, {21, 1640}};
  for (const Case& c : cases) {
    Battleset b;
    b.res[63][1] = static_cast<uint8_t>(c.number);
    ASSERT_TRUE(Select(b)) << c.number << ": " << szBattleSetError;
    EXPECT_EQ(max_y, c.maxY) << c.number;
  }
}

TEST_F(BattlesetSelection, CodesKxxDToKxxGCount17Higher) {
  // The stored number is 2, so a matching code gives 2 + 17 = 19, in upper or lower case, and the
  // map height follows the raised number.
  for (const char* code : {"KVRE", "kvre", "KvrD", "KXXg"}) {
    std::memcpy(BattleSetResFileName, code, 5);
    ASSERT_TRUE(Select(Battleset())) << code;
    EXPECT_EQ(BattleSetNumber, 19) << code;
    EXPECT_EQ(max_y, 1478) << code;
  }
  // One code lies just past the last letter G, and the other two do not begin with K.
  for (const char* code : {"KVRH", "VEMO", "AVRE"}) {
    std::memcpy(BattleSetResFileName, code, 5);
    ASSERT_TRUE(Select(Battleset())) << code;
    EXPECT_EQ(BattleSetNumber, 2) << code;
  }
}

TEST_F(BattlesetSelection, TrigTablesAreReadOncePerRun) {
  ASSERT_TRUE(Select(Battleset()));
  Battleset second;
  second.res.erase(1);  // a later battleset's tables are not read at all
  EXPECT_TRUE(Select(second));
}

// Broken battlesets are refused with a message and leave the previous battleset's values.
TEST_F(BattlesetSelection, BrokenBlocksAreRefused) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer; each one spoils a fresh,
    // otherwise good battleset.
    void (*breakIt)(Battleset&);
  } cases[] = {
      {"number 40", [](Battleset& b) { b.res[63][1] = 40; }},
      {"number 0", [](Battleset& b) { b.res[63][1] = 0; }},
      {"number 5", [](Battleset& b) { b.res[63][1] = 5; }},
      {"number 22", [](Battleset& b) { b.res[63][1] = 22; }},
      {"short parameter block", [](Battleset& b) { b.res[63].resize(748); }},
      {"long parameter block", [](Battleset& b) { b.res[63].resize(753); }},
      {"short names block", [](Battleset& b) { b.res[22].resize(1339); }},
      {"no names block", [](Battleset& b) { b.res.erase(22); }},
      {"no parameter block", [](Battleset& b) { b.res.erase(63); }},
      {"land map shorter than its coast", [](Battleset& b) { fixture::put16(b.res[4], 0, 1); }},
      {"negative coast", [](Battleset& b) { fixture::put16(b.res[4], 0, 0xFFFF); }},
      {"no land map", [](Battleset& b) { b.res.erase(4); }},
      {"storm start points end below 100", [](Battleset& b) { b.res[63][652 + 7] = 99; }},
      {"storm start points fall back", [](Battleset& b) {
         // The row becomes 0, 50, 40, 0, 0, 0, 0, 100. It still reaches 100, so only the fall
         // after 50 can refuse it.
         b.res[63][652 + 1] = 50;
         b.res[63][652 + 2] = 40;
       }},
      {"storm start points pass 100", [](Battleset& b) { b.res[63][652 + 7] = 101; }},
      {"storm start point percent negative", [](Battleset& b) { b.res[63][652] = 0xF6; }},
      {"no storm start points", [](Battleset& b) { b.res[63][652 + 7] = 0; }},
      {"storm courses end below 100", [](Battleset& b) { b.res[63][660 + 4] = 97; }},
  };
  ASSERT_TRUE(Select(Battleset()));
  for (const Case& c : cases) {
    Battleset b;
    fixture::put16(b.res[63], 242, 9);  // would change NumScenarios
    c.breakIt(b);
    // Cleared for each case, so that a message left by the case before cannot satisfy the check
    // below.
    szBattleSetError[0] = 0;
    EXPECT_FALSE(Select(b)) << c.what;
    EXPECT_NE(szBattleSetError[0], 0) << c.what;
  }
  // The blocks are checked before any global changes (the land map comes after them).
  ASSERT_TRUE(Select(Battleset()));
  Battleset bad;
  // The count 9 sits in the same block as the bad number, so copying before checking would show up
  // as NumScenarios 9.
  fixture::put16(bad.res[63], 242, 9);
  bad.res[63][1] = 40;
  EXPECT_FALSE(Select(bad));
  EXPECT_EQ(NumScenarios, 3);
  EXPECT_EQ(BattleSetNumber, 2);
}

TEST_F(BattlesetSelection, StormTablesMayEndEarlyAt100) {
  Battleset b;
  const uint8_t points[8] = {25, 50, 63, 75, 88, 100, 0, 0};  // the entries after 100 are unused
  std::memcpy(b.res[63].data() + 652, points, 8);
  ASSERT_TRUE(Select(b)) << szBattleSetError;
  EXPECT_EQ(WeatherPoints[5], 100);
  EXPECT_EQ(WeatherDirection[4], 100);
  // Equal neighbours are allowed, and the 7 does not count as a fall because it comes after the
  // first 100.
  const uint8_t even[8] = {0, 0, 100, 100, 7, 0, 0, 0};
  std::memcpy(b.res[63].data() + 652, even, 8);
  EXPECT_TRUE(Select(b)) << szBattleSetError;
}

TEST_F(BattlesetSelection, DamagedTrigTablesAreRefused) {
  Battleset b;
  // Resource 2 is only read because SetUp cleared TrigTablesLoaded; a good selection earlier in
  // this test would hide the damage.
  b.res[2].resize(4096);
  EXPECT_FALSE(Select(b));
}

TEST_F(BattlesetSelection, ALandMapLongEnoughForItsCoastIsAccepted) {
  Battleset b;
  fixture::put16(b.res[4], 0, 3);
  // A map of coast 0 takes 17682 bytes, and the 27 more are nine for each of the 3 in the coast
  // word.
  b.res[4].resize(17682 + 27);
  EXPECT_TRUE(Select(b)) << szBattleSetError;
  EXPECT_EQ(coast, 3);
}

}  // namespace
