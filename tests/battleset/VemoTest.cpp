// The sample battleset VEMO as the build compiles it into the game folder.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "combat/Acoustic.h"
#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Trig.h"
#include "tests/fakes/FakeSeam.h"

namespace {

const std::string kVemo = std::string(SEAVANE_BINARY_DIR) + "/game/VEMO.RES";

class Vemo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::ifstream(kVemo).good()) GTEST_SKIP() << "no compiled battleset at " << kVemo;
    fake_seam::reset();
    fake_seam::battleset_path = kVemo;
    TrigTablesLoaded = false;
    std::memcpy(BattleSetResFileName, "VEMO", 5);
    ASSERT_TRUE(SetupAfterBattleSetSelector()) << szBattleSetError;
  }
  void TearDown() override { free_all_annexes(); }

  // Loads scenario n's database as the scenario loader does (after the new-game reset).
  void LoadScenario(int n) {
    RFiftyTableSeaTypeIndex = 0;
    CzRange = 33;
    CzWidth = 5;
    ASSERT_TRUE(ReadWholeResource(30 + n, stream));
    ScenarioResStart = ScenarioResPtr = stream.data();
    ScenarioResEnd = stream.data() + stream.size();
    ASSERT_TRUE(init_and_read_annexes(0)) << szAnnexError;
    ASSERT_TRUE(load_annexes()) << szAnnexError;
  }
  // The resident id of the record of kind whose disk name is name, or none.
  static uint16_t Find(int kind, const char* name) {
    char buf[64];
    for (int i = 0; i < AnnexMemRecCount[kind]; ++i) {
      uint16_t id = static_cast<uint16_t>(kind << 12 | i);
      if (kind == kShipAnnex) {
        if (std::strcmp(reinterpret_cast<const char*>(annex_record(id) + 19), name) == 0) return id;
      } else if (std::strcmp(get_weapon_name(buf, id), name) == 0) {
        return id;
      }
    }
    return kNoAnnex;
  }

  std::vector<uint8_t> stream;
};

TEST_F(Vemo, BlocksLandInTheirGlobals) {
  EXPECT_EQ(BattleSetNumber, 2);
  EXPECT_EQ(NumScenarios, 3);
  EXPECT_STREQ(SideName[0], "Concord");
  EXPECT_STREQ(SideName[1], "League");
  EXPECT_STREQ(ShipType[0], "CG");
  EXPECT_STREQ(ACShortType[3], "HELO");
  EXPECT_STREQ(LoadoutString[2], "Tanker");
  EXPECT_STREQ(LoadoutString[20], "Pods");
  // The projection radii fall from the equator to the pole.
  EXPECT_GT(p_table[0], p_table[45]);
  EXPECT_GT(p_table[45], p_table[89]);
  EXPECT_NE(cone_constant24, 0);
  EXPECT_EQ(max_y, 1478);
  EXPECT_GE(coast, 0);
}

TEST_F(Vemo, DatabaseOfTheFirstScenario) {
  LoadScenario(0);
  EXPECT_EQ(ScenarioResPtr - ScenarioResStart,
            32 + 2 * [] {
              int n = 0;
              for (int k = 0; k < kAnnexKinds; ++k) n += AnnexMemRecCount[k];
              return n;
            }());
  // A listed disk id converts to its position, an unlisted one to none.
  ASSERT_GT(AnnexMemRecCount[kShipAnnex], 0);
  uint16_t last = static_cast<uint16_t>(AnnexMemRecCount[kShipAnnex] - 1);
  EXPECT_EQ(disk_id_to_annex_id(annex_disk_id_list[kShipAnnex][last]), last);
  EXPECT_EQ(disk_id_to_annex_id(0x0800 | 2047), kNoAnnex);
  // Some kind is not used by this scenario: no arrays, and its ids are none.
  int unused = -1;
  for (int k = 0; k < kAnnexKinds && unused < 0; ++k)
    if (AnnexMemRecCount[k] == 0) unused = k;
  ASSERT_GE(unused, 0);
  EXPECT_EQ(AnnexMem[unused], nullptr);
  EXPECT_EQ(disk_id_to_annex_id(static_cast<uint16_t>(unused << 12 | 0x800)), kNoAnnex);

  // The Tern frigate: hull form 1 is fire-zone row 1.
  uint16_t tern = Find(kShipAnnex, "Tern");
  ASSERT_NE(tern, kNoAnnex);
  struct Case { const char* mount; int zone; } zones[] = {
      {"Tern 76mm", 1 << 0}, {"Tern DC Rack", 1 << 2}, {"Tern Helo Pad", 1 << 3},
      {"Tern Flick", 1 << 4}};
  for (const Case& c : zones) {
    uint16_t m = Find(kMountAnnex, c.mount);
    ASSERT_NE(m, kNoAnnex) << c.mount;
    EXPECT_EQ(annex_record(m)[12], c.zone) << c.mount;
  }
}

TEST_F(Vemo, ShipSpeedsFireZonesAndSonars) {
  for (int n = 0; n < NumScenarios; ++n) {
    LoadScenario(n);
    uint16_t res = Find(kShipAnnex, "Resolute");
    if (res == kNoAnnex) continue;
    const uint8_t* r = annex_record(res);
    EXPECT_EQ(r[5], 30);
    EXPECT_EQ(r[6], 23);
    EXPECT_EQ(r[7], 15);
    EXPECT_EQ(r[8], 8);
    // Hull form 6 has no fire-zone row: its mounts keep zone 0.
    uint16_t ciws = Find(kMountAnnex, "Res CIWS");
    ASSERT_NE(ciws, kNoAnnex);
    EXPECT_EQ(annex_record(ciws)[12], 0);
    // The sonobuoy (no percentage in the file) listens at 50 percent, in column 2.
    uint16_t buoy = Find(kSonarAnnex, "SSQ-1 Buoy");
    if (buoy != kNoAnnex) {
      EXPECT_EQ(annex_record(buoy)[8], 50);
      EXPECT_EQ(annex_record(buoy)[12], 2);
      EXPECT_EQ(annex_record(buoy)[7], 0);
    }
    // The hull sonar of 10 nm active and 20 nm passive at 50 percent: 0.7 and 5.0 nm.
    uint16_t keel = Find(kSonarAnnex, "SQS-5 Keel");
    if (keel != kNoAnnex) {
      EXPECT_EQ(annex_u16(annex_record(keel), 2), 7);
      EXPECT_EQ(annex_u16(annex_record(keel), 4), 50);
    }
    return;
  }
  FAIL() << "no scenario lists the Resolute class";
}

}  // namespace
