// The program headless on the sample battleset with the weather option: the first scenario's
// weather played for ten weather events from the seed of the core's storm dump gives the storms
// of that dump, and the Group window, zoomed out over the whole theatre, draws each storm that
// lies inside it where the dump puts it (its red centre box at its map point). The pictures
// are written to test-output/storms-group-window-4.png and -10.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/WinTest.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "sim/Weather.h"
#include "state/BattlesetParameters.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/fakes/StormRun.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";
constexpr uint32_t kSeed = 1957;  // the seed of tests/sim/expected/vemo-storms.txt

// The storm lines the dump gives after weather event n.
std::string DumpedStorms(int n) {
  std::ifstream in(std::string(SEAVANE_SOURCE_DIR) + "/tests/sim/expected/vemo-storms.txt");
  std::string line, block;
  int event = 0;
  while (std::getline(in, line)) {
    if (line.rfind("weather event ", 0) == 0) ++event;
    else if (event == n && line.rfind("  storm ", 0) == 0) block += line + "\n";
  }
  return block;
}

bool Red(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80; }

// The whole theatre in the Group window, saved as a picture; the storms inside it.
int ShowStorms(const std::string& picture) {
  svSetActiveWindow(3);
  OpScale = 3;
  op_map_midx = 1024;
  op_map_midy = static_cast<int16_t>(max_y / 2);
  InitAndDisplayOp();
  InvalidateRect(nullptr, nullptr, TRUE);
  for (int i = 0; i < 20; ++i) CommandStep();
  EXPECT_TRUE(WinTestSaveWindowPng(hwndGroup, (std::string(SEAVANE_TEST_OUTPUT) + "/" + picture).c_str()));

  RECT client, frame;
  GetClientRect(hwndGroup, &client);
  GetWindowRect(hwndGroup, &frame);
  POINT origin{0, 0};  // the client area's origin in window coordinates
  ClientToScreen(hwndGroup, &origin);
  origin.x -= frame.left;
  origin.y -= frame.top;
  int inside = 0;
  for (const Group* s = WeatherGroups; s; s = s->Next) {
    int16_t x = 0, y = 0;
    MapToOpScrn(s->MapX, s->MapY, &x, &y);
    EXPECT_EQ(x, s->OpX);
    EXPECT_EQ(y, s->OpY);
    if (x < 3 || y < 3 || x > 509 || y + 3 > client.bottom) continue;
    ++inside;
    // The centre box's corners, 2 pixels out from the storm's point.
    const int wx = origin.x + x + xGroupOffset, wy = origin.y + y;
    EXPECT_TRUE(Red(WinTestPixel(hwndGroup, wx - 2, wy - 2)) || Red(WinTestPixel(hwndGroup, wx + 1, wy + 1)))
        << picture << ": storm at " << x << "," << y;
  }
  return inside;
}

TEST(StormsGame, TheGroupWindowDrawsTheStormsWhereTheWeatherHasTakenThem) {
  if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset in " << kGameDir;
  ASSERT_TRUE(scripted_selector::StartGame(kGameDir));
  ASSERT_EQ(GameOptions[kOptWeather], 1);
  ASSERT_EQ(ScenarioNumber, 0);
  ASSERT_EQ(GameTime, 100000);

  // After the fourth event two storms lie over the theatre; after the tenth one.
  storm_run::PlayWeatherEvents(10, kSeed, [](int event) {
    if (event != 4 && event != 10) return;
    ASSERT_EQ(storm_run::Storms(), DumpedStorms(event)) << "event " << event;
    const std::string picture = "storms-group-window-" + std::to_string(event) + ".png";
    EXPECT_EQ(ShowStorms(picture), event == 4 ? 2 : 1) << picture;
  });
  scripted_selector::CloseGame();
}

}  // namespace
