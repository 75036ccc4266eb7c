// Damaged scenario streams are refused whole: the load fails with a message and leaves no
// groups, units, orders, conditions, database records or blocks behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Victory.h"
#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "tests/fakes/GameRecords.h"
#include "tests/scenario/StreamWriter.h"

namespace {

class DamagedStream : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    scen::MakeBattleset().save("damaged");
    ASSERT_TRUE(SetupAfterBattleSetSelector());
    FriendlySide = 0;
    init_global_variables();
  }
  void TearDown() override {
    delete_old_memory();
    free_all_annexes();
    CloseResFile();
    test_records::ClearGame();
  }
  // Loads the stream; true when it was accepted.
  bool Load(const scen::Bytes& stream, const std::string& name) {
    std::string path = scen::SaveStream(stream, "damaged-" + name);
    std::snprintf(UserScenFileName, sizeof UserScenFileName, "%s", path.c_str());
    delete_old_memory();
    assign_group_id(nullptr);
    init_global_variables();
    SeedRandom(1);
    return LoadScenario(kLoadUserScenario);
  }
  void ExpectNothingLeft() {
    EXPECT_NE(szScenarioError[0], 0);
    EXPECT_EQ(Bhead.FirstGroup, nullptr);
    EXPECT_EQ(Bhead.FirstUnit, nullptr);
    EXPECT_EQ(SeavaneEventHead, nullptr);
    EXPECT_EQ(VictoryConditionsList, nullptr);
    EXPECT_EQ(AnnexMemRecCount[kShipAnnex], 0);
    EXPECT_EQ(AnnexTemp[0], nullptr);
    EXPECT_EQ(ScenarioResStart, nullptr);
  }
};

void Put16(scen::Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(scen::Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST_F(DamagedStream, SoundStreamLoads) {
  ASSERT_TRUE(Load(scen::EndToEnd().b, "sound")) << szScenarioError;
  EXPECT_NE(Bhead.FirstGroup, nullptr);
}

TEST_F(DamagedStream, EveryTruncationIsRefused) {
  const scen::Bytes full = scen::EndToEnd().b;
  const size_t blocks = LiveBlockCount();
  for (size_t len = 0; len < full.size(); ++len) {
    SCOPED_TRACE(len);
    scen::Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
    ASSERT_FALSE(Load(cut, "cut"));
    ExpectNothingLeft();
    EXPECT_EQ(LiveBlockCount(), blocks);
  }
}

TEST_F(DamagedStream, InconsistentFieldsAreRefused) {
  const scen::Bytes full = scen::EndToEnd().b;
  const size_t payloadLenAt = scen::kFirstLegEventAt + 12;
  struct Case {
    const char* name;
    size_t at;
    int width;
    uint32_t value;
    const char* says;
  } cases[] = {
      {"annex-count", 0, 2, 3000, "kind"},
      {"groups", scen::kCountsAt, 2, 0x7FFF, "group records"},
      {"units", scen::kCountsAt + 2, 2, 0x7FFF, "unit records"},
      {"planes", scen::kCountsAt + 4, 2, 0xFFFF, "unit records"},
      {"loose-events", scen::kCountsAt + 6, 2, 50, "event"},
      {"victory-negative", scen::kVictoryCountAt, 2, 0xFFFF, "negative victory"},
      {"victory-huge", scen::kVictoryCountAt, 2, 500, "victory conditions"},
      {"paths-negative", scen::kPathCountAt, 2, 0x8000, "negative path count"},
      {"path-end-behind", scen::kPathEndAt, 4, 10, "path ends"},
      {"path-end-beyond", scen::kPathEndAt, 4, 0x00FFFFFF, "path ends"},
      {"path-end-short", scen::kPathEndAt, 4, static_cast<uint32_t>(scen::kFirstLegEventAt), "past its end"},
      {"payload-negative", payloadLenAt, 2, 0xFFFC, "negative payload"},
      {"payload-beyond", payloadLenAt, 2, 0x7000, "payload runs past"},
      {"leg-events-negative", scen::kFirstLegEventAt - 2, 2, 0xFFFF, "negative event count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scen::Bytes b = full;
    if (c.width == 2)
      Put16(b, c.at, static_cast<uint16_t>(c.value));
    else
      Put32(b, c.at, c.value);
    ASSERT_FALSE(Load(b, c.name));
    EXPECT_NE(std::string(szScenarioError).find(c.says), std::string::npos) << szScenarioError;
    ExpectNothingLeft();
  }
}

// One enemy group ZZ with a ship and a path of one point holding one event, written up to that
// event; returns the path's end-offset place for endPath.
size_t BeginOnePointPath(scen::Writer& w) {
  scen::OneShipAndAPath(w);
  const size_t ph = w.beginPath("ZZ", 1);
  w.leg(0, 0, 1);
  return ph;
}

TEST_F(DamagedStream, AlternatePathOffsetsAreChecked) {
  for (uint32_t end : {0u, 0xFFFFFFu}) {
    SCOPED_TRACE(end);
    scen::Writer w;
    const size_t ph = BeginOnePointPath(w);
    const size_t at = w.at() + 14 + 6;
    w.altPath("ZZ", 100, 1, 1);
    w.endPath(ph);
    w.patch32(at, end);
    ASSERT_FALSE(Load(w.b, "alt"));
    EXPECT_NE(std::string(szScenarioError).find("alternate path"), std::string::npos) << szScenarioError;
    ExpectNothingLeft();
  }
}

// One group with a one-point path whose point takes an alternate path (chance 100) whose only
// point takes another, depth levels deep.
scen::Bytes NestedAlternatePaths(int depth) {
  scen::Writer w;
  const size_t ph = BeginOnePointPath(w);
  std::vector<size_t> ends;
  for (int level = 0; level < depth; ++level) {
    scen::Bytes payload(6, 0);
    payload[4] = 100;
    w.event("ZZ", 0xFF, 0, 20, payload);
    ends.push_back(w.at());
    w.u32(0);
    w.u16(1);
    w.id("ZZ");
    w.leg(scen::kLon + level, scen::kColat + level, level + 1 < depth ? 1 : 0);
  }
  while (!ends.empty()) {
    w.patch32(ends.back(), static_cast<uint32_t>(w.at()));
    ends.pop_back();
  }
  w.endPath(ph);
  return w.b;
}

TEST_F(DamagedStream, AlternatePathsNestBoundedly) {
  // Sixteen levels load, each taken path adding its point; one more is refused as damage, and
  // so is a stream nested tens of thousands deep, without exhausting the reader's stack.
  ASSERT_TRUE(Load(NestedAlternatePaths(kMaxAlternatePathDepth), "nest-16")) << szScenarioError;
  int points = 0;
  ASSERT_NE(Bhead.FirstGroup, nullptr);
  for (const PathRec* p = Bhead.FirstGroup->Path; p; p = p->Next) ++points;
  EXPECT_GE(points, kMaxAlternatePathDepth);  // the first point may be reached at once
  EXPECT_EQ(InAlternatePath, 0);
  for (int depth : {kMaxAlternatePathDepth + 1, 40000}) {
    SCOPED_TRACE(depth);
    ASSERT_FALSE(Load(NestedAlternatePaths(depth), "nest-deep"));
    EXPECT_NE(std::string(szScenarioError).find("The scenario is damaged: alternate paths nested too deeply"),
              std::string::npos)
        << szScenarioError;
    EXPECT_EQ(InAlternatePath, 0);
    ExpectNothingLeft();
  }
}

}  // namespace
