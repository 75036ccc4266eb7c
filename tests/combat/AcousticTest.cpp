#include "combat/Acoustic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "combat/Detection.h"
#include "state/BattlesetDatabase.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/TrigTables.h"
#include "state/Measures.h"

namespace {

// Resident ids of the records made by Database below.
constexpr uint16_t kShip = 0x0000, kSub = 0x1000, kTorp = 0x6000;
constexpr uint16_t kHull = 0xB000, kTowed = 0xB001, kBuoy = 0xB002;

// A resident database of one ship, one submarine, one torpedo and three sonars, filled by hand.
class Acoustic : public ::testing::Test {
 protected:
  void SetUp() override {
    UseComputedTrigTables();
    std::vector<uint8_t> s(32, 0);
    auto count = [&](int kind, int n) { s[2 * kind] = static_cast<uint8_t>(n); };
    count(kShipAnnex, 1);
    count(kSubAnnex, 1);
    count(kTorpAnnex, 1);
    count(kSonarAnnex, 3);
    auto id = [&](uint16_t v) { s.push_back(v & 0xFF); s.push_back(v >> 8); };
    id(0x0800);
    id(0x1800);
    id(0x6800);
    id(0xB800);
    id(0xB801);
    id(0xB802);
    const uint8_t* p = s.data();
    ASSERT_TRUE(read_annex_lists(0, &p, s.data() + s.size()));
    RFiftyTableSeaTypeIndex = 0;
    CzRange = 33;
    CzWidth = 5;
    Biologicals = 0;
    Method = DataKnown = 0;
    SetSonar(kHull, 'H', 0, 0);
    SetSonar(kTowed, 'T', 0, 0);
    SetSonar(kBuoy, 'S', 0, 0);
  }
  void TearDown() override { free_all_annexes(); }

  // A sonar able to do both, with the given figures, in column 0.
  static void SetSonar(uint16_t id, char letter, int activeFigure, int passiveFigure) {
    uint8_t* r = annex_record_mut(id);
    r[7] = 50;
    r[8] = 50;
    r[9] = static_cast<uint8_t>(letter);
    r[10] = static_cast<uint8_t>(static_cast<int8_t>(activeFigure));
    r[11] = static_cast<uint8_t>(static_cast<int8_t>(passiveFigure));
    r[12] = 0;
  }
  static uint8_t* Ship() { return annex_record_mut(kShip); }
  static uint8_t* Sub() { return annex_record_mut(kSub); }

  // A searcher with one sonar slot and a target a few hundred DU due north of it.
  void Place(uint16_t sonar, int state) {
    searcher.Group = &sg;
    target.Group = &tg;
    searcher.Type = 'S';
    searcher.Class = kShip;
    searcher.Band = 9;
    searcher.Course = 0;
    searcher.Lat = 0x1000000;
    searcher.Lon = 0x100000;
    for (auto& slot : searcher.Sensors) slot = kNoAnnex;
    searcher.Sensors[0] = sonar;
    searcher.SensorState[0] = static_cast<uint8_t>(state);
    target.Type = 'U';
    target.Class = kSub;
    target.Band = 2;
    target.Course = 90;
    target.Lat = searcher.Lat - 10;
    target.Lon = searcher.Lon;
  }
  // Sonar with a draw known in advance: the draw the call will take is returned.
  int SonarWithSeed(uint32_t seed) {
    SeedRandom(seed);
    int draw = short_rand(100);
    SeedRandom(seed);
    Method = DataKnown = 0;
    Sonar(&searcher, &target, &passiveRange, &zoneMin, &zoneMax);
    return draw;
  }
  // A seed whose first draw is below limit.
  static uint32_t SeedWithDrawBelow(int limit) {
    for (uint32_t seed = 1;; ++seed) {
      SeedRandom(seed);
      if (short_rand(100) < limit) return seed;
    }
  }

  Unit searcher, target;
  Group sg, tg;
  int passiveRange = -1, zoneMin = -1, zoneMax = -1;
};

TEST(AcousticTables, PowerAdditionOfNoiseLevels) {
  struct Case { int a, b, sum; } cases[] = {
      {10, 10, 12}, {10, 11, 12}, {11, 10, 12}, {10, 12, 12}, {14, 10, 14}, {0, 0, 2}};
  for (const Case& c : cases) EXPECT_EQ(PowerAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(AcousticTables, SubmarineBaseNoiseByClassName) {
  struct Case { const char* name; int noise; } cases[] = {
      {"Agosta", 30},   {"Akula", 32},      {"Alfa", 40},       {"Amur", 32},
      {"Arrow", 34},    {"Cobra", 40},      {"Yasen", 40},      {"Daphne", 30},
      {"Delta", 40},    {"Delta  I", 40},   {"Delta IV", 36},   {"DeltaXYZ", 34},
      {"Echo", 42},     {"Enif", 30},       {"Kilo", 30},       {"Zulu", 30},
      {"LaffA", 32}, {"Lanfy", 36},     {"Los Angeles", 32}, {"Lorer", 30}, {"Lines", 34}, {"Narwhal", 32},
      {"Nacken", 30},   {"Ohio", 28},       {"Oberon", 30},     {"Oscar", 34},
      {"Prowler", 31},  {"Resolution", 36}, {"Romeo", 34},      {"RAM", 30},        {"Sealion", 28},
      {"Skipjack", 36}, {"Sturgeon", 36},   {"Sovrn", 30},      {"Tango", 30},
      {"Typhoon", 34}, {"Trafalgar", 30}, {"Tench", 34},  {"Upholder", 30},   {"Victor", 40},     {"Victor III", 36},
      {"Victor IIy", 30}, {"Victor IIX", 34}, {"Valiant", 38},  {"Vanguard", 28},
      {"Vesta", 30},    {"Whiskey", 34},    {"", 34}};
  for (const Case& c : cases) EXPECT_EQ(SubNoiseByName(c.name), c.noise) << c.name;
}

TEST_F(Acoustic, ShipNoiseFromSizeSpeedAndCavitation) {
  Unit u;
  u.Class = kShip;
  u.Type = 'S';
  u.Band = 9;
  Ship()[9] = 3;
  Ship()[10] = 'G';
  u.Speed = 25;  // above band 9's cavitation speed of 15
  RecalculateSonarValues(&u);
  EXPECT_EQ(u.BaseNoise, 40);
  EXPECT_EQ(u.Noise, 40 + 10 + 3);
  EXPECT_EQ(u.SelfNoise, 13 + 10 + 3);
  EXPECT_EQ(u.FlowNoise, 11 + 8);
  u.ActiveSonar = 5;
  RecalculateSonarValues(&u);
  EXPECT_EQ(u.Noise, 92);

  // The cached base noise is kept; a fresh unit of size code 1 is as loud as the largest ships.
  Unit big;
  big.Class = kShip;
  Ship()[9] = 1;
  Ship()[10] = 'S';
  Ship()[4] = 2;  // quiet hull: 2 less
  RecalculateSonarValues(&big);
  EXPECT_EQ(big.Noise, 46);
  EXPECT_EQ(big.FlowNoise, 0);
}

TEST_F(Acoustic, SubmarineNoiseUsesItsQuietSpeedAndSnorkel) {
  std::strcpy(reinterpret_cast<char*>(Sub() + 18), "Kilo");
  Sub()[14] = 15;  // quiet speed
  Unit u;
  u.Class = kSub;
  u.Type = 'U';
  u.Band = 5;
  u.Speed = 14;
  RecalculateSonarValues(&u);
  EXPECT_EQ(u.Noise, 30);
  EXPECT_EQ(u.SelfNoise, 10 + 2);  // snorkelling
  EXPECT_EQ(u.FlowNoise, 0);       // no flow noise below a quiet speed of 15
}

TEST_F(Acoustic, CavitationByBand) {
  Unit u;
  u.Band = 10;
  u.Speed = 1;
  EXPECT_TRUE(is_cavitating(&u));  // any headway at band 10
  u.Band = 0;
  u.Speed = 50;
  EXPECT_FALSE(is_cavitating(&u));
  u.Speed = 51;
  EXPECT_TRUE(is_cavitating(&u));
  u.Band = 14;  // aircraft bands have no cavitation speed
  u.Speed = 400;
  EXPECT_FALSE(is_cavitating(&u));
  RecalculateSonarValues(&u);  // and reading one for an aircraft stays in the table
}

TEST_F(Acoustic, DetectionRollCapsAndConvergenceRule) {
  Unit t;
  // At range 0 the chance is 97, never 100.
  EXPECT_TRUE(Detection(&t, 30, 0, 96, 0, 1, 0));
  EXPECT_EQ(t.PassiveLevel, 1);
  EXPECT_FALSE(Detection(&t, 30, 0, 97, 0, 1, 0));
  // Levels below 1 fail; a negative active level is not an 8-bit wrap to a sure detection.
  EXPECT_FALSE(Detection(&t, 0, 0, 0, 0, 1, 0));
  EXPECT_FALSE(Detection(&t, -5, 0, 0, 0, 1, 0));
  // Beyond twice the 50-percent range the chance is below 0.
  EXPECT_FALSE(Detection(&t, 30, 3 * 15527, 0, 0, 1, 0));
  // Convergence zone: 60 in 100 whenever p reaches 51, never below.
  Unit cz;
  EXPECT_TRUE(Detection(&cz, 30, 0, 59, 0, 0, 1));
  cz.PassiveLevel = 0;
  EXPECT_FALSE(Detection(&cz, 30, 0, 60, 0, 0, 1));
  cz.PassiveLevel = cz.PassiveLevelOld = 0;
  // p = 100 - 15838 x 50 / 15527 = 49 at level 30: fails even with draw 0.
  EXPECT_FALSE(Detection(&cz, 30, 15838, 0, 0, 0, 1));
  // p = 51 exactly: the zone roll applies.
  EXPECT_TRUE(Detection(&cz, 30, 15217, 0, 0, 0, 1));
}

TEST_F(Acoustic, PassiveMissRemembersTheNeededLevel) {
  Unit t;
  // Level 30, range = R50: p = 50; draw 60 misses and would have needed R50 >= 12939: level 31.
  EXPECT_FALSE(Detection(&t, 30, 15527, 60, 0, 0, 0));
  EXPECT_EQ(t.PassiveLevel, 31);
  // Within the same pass the lowest needed level wins: level 20, 1000 DU, draw 99 needs 21.
  EXPECT_FALSE(Detection(&t, 20, 1000, 99, 0, 0, 0));
  EXPECT_EQ(t.PassiveLevel, 21);
  EXPECT_FALSE(Detection(&t, 30, 15527, 60, 0, 0, 0));
  EXPECT_EQ(t.PassiveLevel, 21);
  // The next pass: at the same or a lower level there is no roll at all.
  t.PassiveLevelOld = t.PassiveLevel;
  EXPECT_FALSE(Detection(&t, 21, 0, 0, 0, 0, 0));
  EXPECT_FALSE(Detection(&t, 12, 0, 0, 0, 0, 0));
  EXPECT_TRUE(Detection(&t, 22, 0, 0, 0, 0, 0));
  // A miss with draw 0 (p exactly 0) needs the top level; no division by the draw.
  Unit z;
  EXPECT_FALSE(Detection(&z, 10, 2 * 1294, 0, 0, 0, 0));
  EXPECT_EQ(z.PassiveLevel, kMaxSonarLevel);
  // An active miss leaves the memory alone.
  Unit a;
  EXPECT_FALSE(Detection(&a, 30, 15527, 60, 0, 1, 0));
  EXPECT_EQ(a.PassiveLevel, 0);
}

TEST_F(Acoustic, ConvergenceZonesAndTheirGuards) {
  struct Case { int nm; int zone; } cases[] = {{30, 1}, {28, 0}, {38, 0}, {60, 2}, {59, 0}, {73, 0}};
  for (const Case& c : cases) EXPECT_EQ(FindCZ(NM_DU(static_cast<int16_t>(c.nm))), c.zone) << c.nm;
  // A zone range of 0 or less (from a damaged saved game) has no zones and ends.
  for (int8_t range : {int8_t{0}, int8_t{-3}}) {
    CzRange = range;
    CzWidth = 0;
    EXPECT_EQ(FindCZ(NM_DU(40)), 0);
    EXPECT_EQ(GetMaxCZ(nullptr, annex_record(kHull)), 0);
  }
  // A 1 nm zone range: every whole mile below the longest 50-percent range (931851 DU).
  CzRange = 1;
  SetSonar(kHull, 'H', 0, -60);
  EXPECT_EQ(GetMaxCZ(nullptr, annex_record(kHull)), 150);
  CzRange = 33;
  // A sonar that cannot listen reaches none.
  annex_record_mut(kHull)[8] = 0;
  EXPECT_EQ(GetMaxCZ(nullptr, annex_record(kHull)), 0);
}

TEST_F(Acoustic, ReferenceRangesWithoutAUnit) {
  // Passive, no unit: level 48 - 10 - figure; a sonobuoy starts from 40.
  SetSonar(kHull, 'H', 0, 10);
  EXPECT_EQ(GetMaxDirect(nullptr, annex_record(kHull), 0), DU_NM10(RFiftyTable[0][28][0]));
  SetSonar(kBuoy, 'S', 0, 10);
  EXPECT_EQ(GetMaxDirect(nullptr, annex_record(kBuoy), 0), DU_NM10(RFiftyTable[0][20][0]));
  // Active, no unit: (92 + 8 - (13 + 1) - figure) / 2; a dipping sonar's source is 80.
  SetSonar(kHull, 'H', 20, 0);
  EXPECT_EQ(GetMaxDirect(nullptr, annex_record(kHull), 1), DU_NM10(RFiftyTable[0][33][0]));
  SetSonar(kHull, 'D', 20, 0);
  EXPECT_EQ(GetMaxDirect(nullptr, annex_record(kHull), 1), DU_NM10(RFiftyTable[0][27][0]));
  // Levels are clamped to the table.
  SetSonar(kHull, 'H', 0, -100);
  EXPECT_EQ(GetMaxDirect(nullptr, annex_record(kHull), 0), DU_NM10(RFiftyTable[0][65][0]));
  annex_record_mut(kHull)[8] = 0;  // cannot listen: level 0
  EXPECT_EQ(GetMaxDirect(nullptr, annex_record(kHull), 0), 0);
}

TEST_F(Acoustic, TargetStrengthByAspect) {
  Unit t;
  t.Class = kShip;
  Ship()[9] = 5;
  t.Course = 0;
  int32_t north = 0, east = DegSliver(90), quarter = DegSliver(45), astern = DegSliver(180);
  EXPECT_EQ(GetTargetStrength(&t, north, 0), 10);
  EXPECT_EQ(GetTargetStrength(&t, astern, 0), 10);
  EXPECT_EQ(GetTargetStrength(&t, quarter, 0), 12);
  EXPECT_EQ(GetTargetStrength(&t, east, 0), 16);
  EXPECT_EQ(GetTargetStrength(&t, east, 2), 14);  // column 2: 2 less
  t.Contact = 2;
  EXPECT_EQ(GetTargetStrength(&t, east, 0), 20);  // held: 4 more
  Unit s;
  s.Class = kSub;
  Sub()[16] = 3;
  annex_put16(Sub(), 4, 2);  // quieted hull
  EXPECT_EQ(GetTargetStrength(&s, DegSliver(90), 0), 10 - 2);
  Unit torp;
  torp.Class = kTorp;
  EXPECT_EQ(GetTargetStrength(&torp, DegSliver(90), 0), 4);
}

TEST_F(Acoustic, HullSonarIsDeafInItsBafflesTowedArrayIsNot) {
  Place(kHull, 4);
  target.Band = 9;  // on the surface, same side of the layer
  target.Type = 'S';
  target.Noise = 60;
  target.Lat = searcher.Lat + 10;  // dead astern
  uint32_t seed = SeedWithDrawBelow(90);
  SonarWithSeed(seed);
  EXPECT_EQ(Method, 0);
  // A streamed towed array hears the same target.
  searcher.Sensors[0] = kTowed;
  searcher.Towed = 4;
  target.Band = 2;  // below the layer with the array
  SonarWithSeed(seed);
  EXPECT_EQ(Method & 0x800, 0x800);
  EXPECT_EQ(DataKnown, 0x11);
  // Ahead, the hull sonar hears it too.
  searcher.Sensors[0] = kHull;
  target.Band = 9;
  target.Lat = searcher.Lat - 10;
  SonarWithSeed(seed);
  EXPECT_EQ(Method & 0x200, 0x200);
}

TEST_F(Acoustic, LayerLossesByMeanSeaState) {
  uint32_t seed = SeedWithDrawBelow(90);
  Place(kHull, 4);
  // Flat calm: own noise 10 (ambient), a passive level of 17 - 10 = 7 before the layer.
  target.Noise = 17;
  target.Band = 4;  // above the layer with the ship's hull sonar: no loss
  SonarWithSeed(seed);
  EXPECT_EQ(Method, 0x200);
  target.PassiveLevel = 0;
  target.Band = 2;  // below it: 7 lost, level 0 never detects
  SonarWithSeed(seed);
  EXPECT_EQ(Method, 0);
  target.Noise = 18;  // level 1 is enough
  target.PassiveLevel = 0;
  SonarWithSeed(seed);
  EXPECT_EQ(Method, 0x200);
  // From mean sea state 4 there is no layer: ambient 16, so own noise 16.
  sg.SeaState = tg.SeaState = 4;
  target.Noise = 17;
  target.PassiveLevel = 0;
  SonarWithSeed(seed);
  EXPECT_EQ(Method, 0x200);
}

TEST_F(Acoustic, ActivePathLosesTwiceTheLayer) {
  uint32_t seed = SeedWithDrawBelow(90);
  Place(kHull, 5);
  annex_record_mut(kHull)[8] = 0;  // active only
  // (92 + 12 beam - 10 noise - figure) / 2 - 14 across the layer.
  SetSonar(kHull, 'H', 66, 0);
  annex_record_mut(kHull)[8] = 0;
  SonarWithSeed(seed);
  EXPECT_EQ(Method, 0);  // 14 - 14 = 0
  SetSonar(kHull, 'H', 64, 0);
  annex_record_mut(kHull)[8] = 0;
  SonarWithSeed(seed);
  EXPECT_EQ(Method, 0x100);  // 15 - 14 = 1
  EXPECT_EQ(DataKnown, 0x17);
  // Only ships, submarines and torpedoes answer an active sonar.
  target.Type = 'A';
  SonarWithSeed(seed);
  EXPECT_EQ(Method, 0);
}

TEST_F(Acoustic, ConvergenceZoneDetectionAndEstimates) {
  Place(kHull, 4);
  target.Band = 9;
  target.Type = 'S';
  target.Noise = 70;
  // 30 nm north: zone 1 of 33 +- 5, out of direct-path reach.
  target.Lat = searcher.Lat - 30 * 6211;
  uint32_t seed = SeedWithDrawBelow(60);
  SonarWithSeed(seed);
  EXPECT_EQ(Method & 0x4000, 0x4000);
  EXPECT_EQ(zoneMin, 33 - 5 * 6 / 5);
  EXPECT_EQ(zoneMax, 5 * 6 / 5 + 33);
}

TEST_F(Acoustic, SonoBuoyFindsALoudTarget97TimesIn100) {
  SpecialRegion field;
  field.Range = 1;
  field.Sensitivity = 0;
  Unit t;
  Group g;
  t.Group = &g;
  t.Noise = 40;
  SeedRandom(12345);
  int found = 0;
  for (int i = 0; i < 2000; ++i) {
    t.PassiveLevel = t.PassiveLevelOld = 0;
    found += SonoBuoy(&t, &field) ? 1 : 0;
  }
  EXPECT_GT(found, 2000 * 95 / 100);
  EXPECT_LT(found, 2000 * 99 / 100);
  // A target at or below its remembered level is not found.
  t.PassiveLevelOld = 40;
  EXPECT_FALSE(SonoBuoy(&t, &field));
}

}  // namespace
