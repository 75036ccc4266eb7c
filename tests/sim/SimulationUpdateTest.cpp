#include "sim/SimulationUpdate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/GameRecords.h"

using namespace test_records;

namespace {

// What the passes looked like from inside: the phases in the order they ran, and the group
// slice each pass saw.
struct Watch {
  std::vector<int16_t> phases;
  std::vector<int> sliceSizes;      // groups from StartGroup up to EndGroup, per pass
  std::vector<bool> sliceEndsList;  // EndGroup null, per pass
  std::vector<bool> breakFlagClear; // EventBreakFlag clear when each phase had run
  int restartAtPhase = -1;          // raise a restart after this phase ...
  int restartInPass = -1;           // ... of this pass (counted from 0)
  int passes = 0;
};
Watch* gWatch = nullptr;

void Observe(int16_t phase) {
  Watch& w = *gWatch;
  w.phases.push_back(phase);
  w.breakFlagClear.push_back(EventBreakFlag == 0);
  EventBreakFlag = 1;  // must be cleared again before the next phase
  if (phase == 10) {
    int n = 0;
    for (Group* g = StartGroup; g && g != EndGroup; g = g->Next) ++n;
    w.sliceSizes.push_back(n);
    w.sliceEndsList.push_back(EndGroup == nullptr);
  }
  if (phase == w.restartAtPhase && w.passes == w.restartInPass) StartOverAgain = 128;
  if (phase == 20) ++w.passes;
}

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearGame();
    GameTime = 100000;
    GameTimeLeft = 7200;
    TimeFactor = NewTimeFactor = 1;
    LastCommandTime = 0;
    SearchTime = 0;
    OldGameTime = 0;
    StartOverAgain = 0;
    gWatch = &watch_;
    SetPhaseObserver(Observe);
  }
  void TearDown() override {
    SetPhaseObserver(nullptr);
    gWatch = nullptr;
    StartOverAgain = 0;
    ClearGame();
  }
  void MakeGroups(int n) {
    for (int i = 0; i < n; ++i) MakeUnit(MakeGroup('S', 1000 * i), 'S');
  }
  void Update() { SimulationUpdate(OldGameTime + 60); }
  Watch watch_;
};

TEST(TimeCompression, SliceArithmetic) {
  struct Case {
    int32_t groups, factor, perSlice;
  } cases[] = {{61, 1, 3}, {61, 5, 11}, {61, 10, 21}, {60, 10, 20}, {1, 10, 1}, {0, 5, 0}, {30, 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(GroupSliceSize(c.groups, c.factor), c.perSlice) << c.groups << " groups at factor " << c.factor;
}

TEST(TimeCompression, StepsUpAndDownTheTable) {
  struct Case {
    int32_t from, up, down;
  } cases[] = {{1, 5, 1},       {5, 10, 1},     {10, 30, 5},     {30, 60, 10},  {60, 300, 30},
               {300, 600, 60},  {600, 1800, 300}, {1800, 1800, 600}, {7, 7, 7},  {0, 0, 0}};
  for (const Case& c : cases) {
    fake_seam::reset();
    NewTimeFactor = c.from;
    IncreaseTimeFactor();
    EXPECT_EQ(NewTimeFactor, c.up) << "up from " << c.from;
    NewTimeFactor = c.from;
    DecreaseTimeFactor();
    EXPECT_EQ(NewTimeFactor, c.down) << "down from " << c.from;
    // The readout is repainted even when nothing changed.
    EXPECT_EQ(fake_seam::calls, (std::vector<std::string>{"InvalidateTimeReadout", "InvalidateTimeReadout"}));
  }
  NewTimeFactor = 1;
}

TEST(TimeCompression, UpdateGateIsSixtyTicksEitherWay) {
  OldGameTime = 1000;
  EXPECT_FALSE(SimulationUpdateDue(1059));
  EXPECT_TRUE(SimulationUpdateDue(1060));
  EXPECT_TRUE(SimulationUpdateDue(5));            // the counter was reset
  EXPECT_FALSE(SimulationUpdateDue(990));
  OldGameTime = 0xFFFFFFF0u;
  EXPECT_TRUE(SimulationUpdateDue(100));          // wrapped
  OldGameTime = 0;
}

TEST_F(CommandTest, FactorOneWalksSixtyOneGroupsInThirtySlices) {
  MakeGroups(61);
  for (int i = 0; i < 30; ++i) Update();
  EXPECT_EQ(GameTime, 100030);
  EXPECT_EQ(GameTimeLeft, 7170);
  ASSERT_EQ(watch_.sliceSizes.size(), 30u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(watch_.sliceSizes[i], 3) << "slice " << i;
  EXPECT_EQ(watch_.sliceSizes[20], 1);  // the 21st slice ends the list
  EXPECT_TRUE(watch_.sliceEndsList[20]);
  for (int i = 21; i < 30; ++i) EXPECT_EQ(watch_.sliceSizes[i], 0) << "slice " << i;
  // Every update still runs all 21 phases, in order.
  ASSERT_EQ(watch_.phases.size(), 30u * 21u);
  for (size_t i = 0; i < watch_.phases.size(); ++i) ASSERT_EQ(watch_.phases[i], static_cast<int16_t>(i % 21));
  for (bool clear : watch_.breakFlagClear) ASSERT_TRUE(clear);
  EXPECT_EQ(lasteffNum, 20);

  // The next update starts a new 30-second step at the head of the list.
  Update();
  EXPECT_EQ(watch_.sliceSizes.back(), 3);
  EXPECT_EQ(LastCommandTime, 100031);
}

TEST_F(CommandTest, FactorFiveAndTenSlices) {
  MakeGroups(61);
  NewTimeFactor = 5;
  for (int i = 0; i < 6; ++i) Update();
  EXPECT_EQ(watch_.sliceSizes, (std::vector<int>{11, 11, 11, 11, 11, 6}));
  EXPECT_EQ(GameTime, 100030);
  EXPECT_EQ(TimeFactor, 5);

  watch_ = Watch{};
  NewTimeFactor = 10;
  for (int i = 0; i < 6; ++i) Update();
  EXPECT_EQ(watch_.sliceSizes, (std::vector<int>{21, 21, 19, 21, 21, 19}));
  EXPECT_EQ(GameTime, 100090);
}

TEST_F(CommandTest, ListsAreReSortedOncePerThirtySeconds) {
  MakeGroups(3);
  NewTimeFactor = 10;
  Update();  // first update of the game: a new step, lists sorted
  Group* last = Bhead.LastGroup;
  last->Lat = -1;  // moved north of everybody
  Update();
  Update();
  EXPECT_EQ(Bhead.LastGroup, last);  // still within the step
  Update();                          // the next step re-sorts
  EXPECT_EQ(Bhead.FirstGroup, last);
  EXPECT_EQ(LastCommandTime, GameTime);
}

TEST_F(CommandTest, FullPassFactorsRunFactorOverThirtyPasses) {
  MakeGroups(4);
  NewTimeFactor = 1800;
  fake_seam::reset();
  Update();
  EXPECT_EQ(watch_.passes, 60);
  EXPECT_EQ(GameTime, 100000 + 1800);
  EXPECT_EQ(GameTimeLeft, 7200 - 1800);
  for (int n : watch_.sliceSizes) ASSERT_EQ(n, 4);  // every pass covers every group
  // The clock readout is repainted once, after the passes; then the maps.
  EXPECT_EQ(fake_seam::calls, (std::vector<std::string>{"NewScreen", "RepaintGroupFrame"}));
  EXPECT_EQ(LastCommandTime, 0);  // not touched at these factors

  watch_ = Watch{};
  NewTimeFactor = 60;
  Update();
  EXPECT_EQ(watch_.passes, 2);
}

TEST_F(CommandTest, RestartRequestEndsTheUpdate) {
  MakeGroups(2);
  NewTimeFactor = 1800;
  watch_.restartAtPhase = 19;
  watch_.restartInPass = 4;  // the fifth pass
  Update();
  EXPECT_EQ(GameTime, 100000 + 5 * 30);  // passes 6..60 do not run
  EXPECT_EQ(watch_.phases.size(), 4u * 21u + 20u);
  EXPECT_EQ(watch_.phases.back(), 19);
  EXPECT_EQ(effNum, 99);
  EXPECT_EQ(lasteffNum, 19);
}

TEST_F(CommandTest, RestartAtASliceFactorEndsThePass) {
  MakeGroups(2);
  watch_.restartAtPhase = 10;
  watch_.restartInPass = 0;
  fake_seam::reset();
  Update();
  EXPECT_EQ(watch_.phases.size(), 11u);
  EXPECT_EQ(GameTime, 100001);
  // At slice factors the clock readout is repainted before the pass as well.
  EXPECT_EQ(fake_seam::calls, (std::vector<std::string>{"RepaintGroupFrame", "NewScreen", "RepaintGroupFrame"}));
}

TEST_F(CommandTest, DetectionRunsEveryThirtySeconds) {
  MakeGroups(1);
  SearchTime = GameTime;
  for (int i = 0; i < 29; ++i) Update();
  EXPECT_EQ(SearchTime, 100000);
  Update();
  EXPECT_EQ(SearchTime, 100030);
}

TEST_F(CommandTest, NewFactorTakesEffectAtTheNextUpdate) {
  MakeGroups(1);
  NewTimeFactor = 60;
  EXPECT_EQ(TimeFactor, 1);
  Update();
  EXPECT_EQ(TimeFactor, 60);
  EXPECT_EQ(GameTime, 100060);
  EXPECT_EQ(OldGameTime, 60u);
}

TEST_F(CommandTest, FreedSliceGroupMovesTheSliceOn) {
  MakeGroups(4);
  NewTimeFactor = 10;
  Update();  // slice: groups 0 and 1, EndGroup = group 2
  Group* end = EndGroup;
  ASSERT_NE(end, nullptr);
  Group* after = end->Next;
  free_Unit(end->Units);
  EXPECT_EQ(EndGroup, after);
  Update();
  EXPECT_EQ(watch_.sliceSizes.back(), 1);  // group 3 only; the freed group is gone
}

}  // namespace
