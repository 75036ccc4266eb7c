// Every scenario of the compiled sample loads through the game's own scenario loader, from
// either side: groups, units and paths are made, the stream is read to its end and the bases
// take their places.
#include <gtest/gtest.h>

#include <cstring>

#include "BscompFixture.h"
#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "sim/Seam.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "state/Trig.h"
#include "tests/fakes/FakeSeam.h"

using namespace bscomp_test;

namespace {

struct LoadCase {
  int scenario;
  int side;
};

class ScenarioLoad : public testing::TestWithParam<LoadCase> {};

// Compiles into a fresh folder, points the fake seam at the result, then follows the loading
// order: battleset setup, open container, choices, clearing, scenario. The state is global and
// shared by the cases in a process, so each case sets it again.
TEST_P(ScenarioLoad, BuildsTheGameFromEitherSide) {
  std::string dir = freshDir("load");
  compileSample(dir);
  fake_seam::reset();
  fake_seam::battleset_path = dir + "/VEMO.RES";
  TrigTablesLoaded = false;
  // Five bytes: the four letters and the terminating zero.
  std::memcpy(BattleSetResFileName, "VEMO", 5);
  ASSERT_TRUE(SetupAfterBattleSetSelector()) << szBattleSetError;
  ASSERT_GE(OpenBattleSetResFile(), 0);

  // Scenario, side and options are all in place before the globals are initialised and the
  // scenario is loaded.
  ScenarioNumber = int16_t(GetParam().scenario);
  FriendlySide = uint8_t(GetParam().side);
  for (auto& o : GameOptions) o = 1;  // weather, nuclear release and automatic patrols on
  delete_old_memory();
  init_global_variables();
  ASSERT_TRUE(LoadScenario(kLoadBattlesetScenario)) << szScenarioError;

  int groups = 0, units = 0, bases = 0, paths = 0, sides[2] = {0, 0};
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    groups++;
    // The check keeps the index inside the two counters; a group with another side value still
    // counts in the total.
    if (g->Side < 2) sides[g->Side]++;
    if (g->Path) paths++;
    EXPECT_TRUE(g->IdLetters[0] >= 'A' && g->IdLetters[0] <= 'Z') << g->Id;
  }
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    units++;
    // These four type letters are the units counted as bases.
    if (u->Type == 'a' || u->Type == 'b' || u->Type == 'p' || u->Type == 'c') {
      bases++;
      EXPECT_NE(u->Lat, 0) << "a base takes the position of its class";
    }
  }
  EXPECT_GT(sides[0], 0);
  EXPECT_GT(sides[1], 0);
  EXPECT_GT(paths, 0);
  EXPECT_GE(bases, 1);
  // Scenario 2 is the large one, so it must also reach these minimum counts.
  if (GetParam().scenario == 2) {
    EXPECT_GE(groups, 300);
    EXPECT_GE(units, 1180);
  }
  // Clears the loaded records and closes the container so that the next case can start over.
  delete_old_memory();
  ReleaseDeadRecords();
  free_all_annexes();
  CloseResFile();
}

INSTANTIATE_TEST_SUITE_P(Vemo, ScenarioLoad,
                         testing::Values(LoadCase{0, 0}, LoadCase{0, 1}, LoadCase{1, 0}, LoadCase{1, 1},
                                         LoadCase{2, 0}, LoadCase{2, 1}),
                         [](const testing::TestParamInfo<LoadCase>& i) {
                           // LoadCase{2, 1} becomes Scenario2Side1.
                           return "Scenario" + std::to_string(i.param.scenario) + "Side" +
                                  std::to_string(i.param.side);
                         });

}  // namespace
