// The first sample scenario played at time factor 30 with one of the player's groups left
// under way without orders: the staff tells of it five minutes into the game (a group's
// countdown starts at 300 s) and every six minutes after, as the recorded staff messages show;
// once it stops it hears no more of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/MovementOrders.h"
#include "sim/SimulationUpdate.h"
#include "state/Records.h"
#include "tests/fakes/VemoGame.h"

namespace {

class VemoStaffWarnings : public testing::Test {
 protected:
  void SetUp() override {
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset at " << vemo_game::kVemo;
  }
  void TearDown() override { battleset.Leave(); }
  vemo_game::Battleset battleset;
};

TEST_F(VemoStaffWarnings, AGroupLeftWithoutOrdersIsToldAtTheStaffsCadence) {
  vemo_game::LoadNewGame(0, 0, 4321);
  Group* left = nullptr;
  for (Group* g = Bhead.FirstGroup; g && !left; g = g->Next)
    if (g->Side == FriendlySide && g->Type == 'S' && g->Path) left = g;
  ASSERT_NE(left, nullptr);
  const std::string id = left->Id;
  del_PathRec_list(left->Path);
  left->Path = nullptr;
  SetGroupKts(left, 12);
  const std::string text = "Surface group " + id + " has no movement orders, continuing on current heading! ";

  std::vector<int32_t> told, checks;
  uint32_t tick = 1000;
  const int32_t start = GameTime;
  int32_t lastCheck = EffectTimeStaff;
  while (GameTime < start + 40 * 60 && !StartOverAgain) {
    fake_seam::calls.clear();
    tick += 60;
    SimulationUpdate(tick);
    if (EffectTimeStaff != lastCheck) checks.push_back(lastCheck = EffectTimeStaff);
    for (const std::string& c : fake_seam::calls)
      if (c.rfind("Staff 0 1544 0: " + text, 0) == 0) told.push_back(GameTime);
    if (GameTime == start + 30 * 60) {  // stopped at last: no more word of it
      left->Speed = 0;
      left->SpeedDU = 0;
    }
  }
  ASSERT_FALSE(StartOverAgain);
  ASSERT_GE(checks.size(), 30u);
  ASSERT_EQ(told.size(), 5u) << "first at " << (told.empty() ? 0 : told[0] - start);
  EXPECT_EQ(told[0], checks[4]) << "the fifth check";
  for (size_t i = 1; i < told.size(); ++i) EXPECT_EQ(told[i] - told[i - 1], 360) << i;
}

}  // namespace
