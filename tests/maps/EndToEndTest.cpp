// A VEMO scenario played headless for 20 updates at time factor 30, with the Group and Unit
// windows drawn and saved at three zooms each (SEAVANE_TEST_OUTPUT/maps-*.png).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "sim/SimulationUpdate.h"
#include "sim/MapState.h"
#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "state/LandWaterMap.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "tests/maps/MapScene.h"

namespace {

const std::string kVemo = std::string(SEAVANE_BINARY_DIR) + "/game/VEMO.RES";

std::string Out(const std::string& name) { return std::string(SEAVANE_TEST_OUTPUT) + "/" + name; }

class VemoPlay : public map_harness::MapWindows {
 protected:
  // A skip or a failed assertion returns before the calendar is replaced, and TearDown still runs
  // then, so oldCalendar stays null until the last line.
  void SetUp() override {
    MapWindows::SetUp();
    if (!std::ifstream(kVemo).good()) GTEST_SKIP() << "no compiled sample battleset";
    seavane_path = std::string(SEAVANE_BINARY_DIR) + "/game";
    // Five bytes: the four letters and the terminating zero.
    std::memcpy(BattleSetResFileName, "VEMO", 5);
    ASSERT_TRUE(SetupAfterBattleSetSelector()) << szBattleSetError;
    oldCalendar = SetCalendarClock(map_scene::PinnedCalendar);
  }
  void TearDown() override {
    if (oldCalendar) SetCalendarClock(oldCalendar);
    map_scene::UnloadVemoScenario();
    MapWindows::TearDown();
  }
  CalendarClock oldCalendar = nullptr;
};

TEST_F(VemoPlay, TwentyUpdatesAtFactorThirtyDrawBothWindows) {
  std::memset(GameOptions, 0, sizeof GameOptions);
  FriendlySide = 0;
  EnemySide = 1;
  ScenarioNumber = 0;
  // A fixed seed makes the random draws repeat from run to run.
  SeedRandom(1234);
  delete_old_memory();
  assign_group_id(nullptr);
  init_global_variables();
  ReadTheMap();
  ASSERT_TRUE(CheckMapBuffer(MapBuffer, uint32_t(coast) * 9 + kMapBufferHeader));
  ASSERT_TRUE(LoadScenario(kLoadBattlesetScenario)) << szScenarioError;
  ShowAllFlag = true;  // both sides' symbols, wherever their groups are
  ShowIdFlag = 1;
  LandColor = 1;

  // The first friendly group becomes the active one, giving CenterWindow a place to centre on.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g->Side == FriendlySide) {
      ActGroupPtr = g;
      ActUnitPtr = g->Units;
      break;
    }
  ASSERT_TRUE(ActGroupPtr);
  SizeGroupClient(600, 480);
  // CenterWindow works on the window named by ActiveWindow, 3 for Group and 7 for Unit, so each is
  // made active before its call.
  ActiveWindow = 3;
  OpScale = 3;
  CenterWindow();
  ActiveWindow = 7;
  CenterWindow();
  ActiveWindow = 3;

  NewTimeFactor = 30;
  int32_t start = GameTime;
  // Each update advances the game by NewTimeFactor, so 20 updates at 30 add 600 to GameTime.
  for (int i = 0; i < 20; i++) SimulationUpdate(uint32_t(1000 + 60 * i));
  EXPECT_EQ(GameTime, start + 20 * 30);

  int sides[2] = {0, 0}, coastPixels = 0;
  const int16_t zooms[3] = {3, 1, -1};
  for (int16_t z : zooms) {
    OpScale = z;
    ActiveWindow = 3;
    CenterWindow();
    DisplayOp(nullptr, 1);
    // The counts add up over the three zooms: a group shown at all of them counts three times.
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      if (g->OpShown) sides[g->Side & 1]++;
    RECT rc;
    GetClientRect(hwndGroup, &rc);
    // Every second pixel each way is sampled. At OpScale 3 the map is only 512 pixels wide, so x
    // also stops at GroupMapWidth to keep out the filler beside it. The grey sought is the one
    // LandColor 1 gives to land.
    for (int y = 0; y < rc.bottom; y += 2)
      for (int x = 0; x < rc.right && x < GroupMapWidth(); x += 2)
        if (map_harness::OffscreenColor(x, y) == map_harness::PaletteColor(map_harness::NearestIndex(RGB(0x80, 0x80, 0x80))))
          coastPixels++;
    SendMessage(hwndGroup, WM_NCPAINT, 1, 0);  // the caption with its zoom boxes and the clock
    WinTestSaveWindowPng(hwndGroup, Out("maps-group-opscale" + std::to_string(z) + ".png").c_str());
  }
  EXPECT_GT(sides[0], 0);
  EXPECT_GT(sides[1], 0);
  EXPECT_GT(coastPixels, 0) << "the theatre has land in view";

  // The loop above ends at OpScale -1, and DisplayTac draws nothing while the Group window is
  // zoomed in below 0.
  OpScale = 0;
  int shownUnits = 0;
  for (int16_t t : {int16_t(3), int16_t(1), int16_t(0)}) {
    TacScale = t;
    ActiveWindow = 7;
    CenterWindow();
    DisplayTac(nullptr, 3);
    for (Unit* u = Bhead.FirstUnit; u; u = u->Next) shownUnits += u->TacShown;
    SendMessage(hwndUnit, WM_NCPAINT, 1, 0);
    WinTestSaveWindowPng(hwndUnit, Out("maps-unit-tacscale" + std::to_string(t) + ".png").c_str());
  }
  EXPECT_GT(shownUnits, 0);
}

}  // namespace
