// The program's present answers to the core's two attack-order dialogs: the target type of a
// mixed group and the weapons allocation of a planned attack.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/EventQueue.h"
#include "sim/Seam.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "tests/fakes/GameRecords.h"

namespace {

class AttackOrderDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    FriendlySide = 0;
    EnemySide = 1;
    ShowAllFlag = false;
    ours = test_records::MakeGroup('A', 1000000);
  }
  void TearDown() override {
    ShowAllFlag = false;
    test_records::ClearGame();
  }
  Group* Mixed(const char* types) {
    Group* g = test_records::MakeGroup(types[0], 2000000, 1);
    for (const char* t = types; *t; ++t) test_records::MakeUnit(g, *t)->Contact = 2;
    return g;
  }
  Group* ours = nullptr;
};

TEST_F(AttackOrderDialogs, AMixedGroupIsAttackedByItsFirstPresentOfSurfaceAndSubmarine) {
  struct Case {
    const char* units;
    int16_t type;
  } cases[] = {{"SU", 'S'}, {"US", 'S'}, {"UA", 'U'}, {"AU", 'U'}, {"SA", 'S'}, {"bU", 'b'}, {"CU", 'C'}};
  for (const Case& c : cases) {
    Group* g = Mixed(c.units);
    EXPECT_EQ(GetTargetType(ours, g), c.type) << c.units;
  }
}

TEST_F(AttackOrderDialogs, OneKindOrTheComputersAttackTakesTheGroupTypeAsSeen) {
  Group* g = Mixed("UU");
  EXPECT_EQ(GetTargetType(ours, g), 'U');
  ours->Side = EnemySide;
  Group* mixed = Mixed("SU");
  const int16_t seen = GetTargetType(ours, mixed);
  ShowAllFlag = true;
  mixed->Type = 'Q';
  EXPECT_EQ(GetTargetType(ours, mixed), 'Q') << "all shown: the true type";
  EXPECT_NE(seen, -1);
}

}  // namespace
