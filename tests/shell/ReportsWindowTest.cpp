// The Reports window on a running game of the sample battleset's carrier battle, headless: what
// a click on a group or a unit puts in its caption, its page and its two buttons. Screenshots of
// the window go to the test output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/MiniReport.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/SelectionScreens.h"
#include "sim/Movement.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ScenarioLoad.h"
#include "state/UnitsFromDatabase.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

class ReportsWindowGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
    fAutoTest = 0;
    Pump();
  }
  void TearDown() override { scripted_selector::CloseGame(); }
  static void Pump(int n = 20) {
    for (int i = 0; i < n; ++i) CommandStep();
  }
  static Group* GroupNamed(uint8_t side, const char* unitName) {
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      for (Unit* u = g->Units; u; u = u->GroupNext)
        if (g->Side == side && std::strcmp(u->Name, unitName) == 0) return g;
    return nullptr;
  }
  static std::string Caption() {
    char text[80] = {};
    GetWindowText(hwndMiniReport, text, sizeof text);
    return text;
  }
  static bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(hwndMiniReport, id)) != FALSE; }
  // Everything the page shows, buffer lines and direct items, one text each.
  static std::vector<std::string> Texts() {
    MiniPage page;
    build_mini_report(&page);
    std::vector<std::string> out;
    for (const auto& l : page.lines) out.emplace_back(l);
    for (int i = 0; i < page.directCount; ++i) out.emplace_back(page.direct[i].text);
    return out;
  }
  static bool Shows(const char* start) {
    for (const std::string& t : Texts())
      if (t.rfind(start, 0) == 0) return true;
    return false;
  }
  // A left click on a group of the Group window at its symbol.
  static void ClickGroup(Group* g) {
    ASSERT_TRUE(g->OpShown);
    WinTestAdvanceClock(2000);
    WinTestClick(hwndGroup, g->OpX + xGroupOffset, g->OpY);
    Pump();
  }
  static void ClickUnit(Unit* u) {
    CenterUnitWindow(u, 1);
    Pump();
    ASSERT_TRUE(u->TacShown);
    WinTestAdvanceClock(2000);  // a click of its own, not the second of a double click
    WinTestClick(hwndUnit, u->TacX, u->TacY);
    Pump();
  }
  static void Screenshot(const char* name) {
    InvalidateRect(hwndMiniReport, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(WinTestSaveWindowPng(hwndMiniReport, (std::string(SEAVANE_TEST_OUTPUT) + "/" + name).c_str()));
  }
};

TEST_F(ReportsWindowGame, CarrierGroupEnemyRegionAndUnitPages) {
  Group* carriers = GroupNamed(0, "Sovereign");
  ASSERT_NE(carriers, nullptr);
  ActGroupPtr = carriers;
  CenterGroupWindow(1);
  Pump();
  ClickGroup(carriers);
  EXPECT_EQ(ActiveWindow, kGroupWindowActive);
  EXPECT_EQ(ActGroupPtr, carriers);
  EXPECT_EQ(Caption(), std::string(SideName[0]) + " Carrier Group, " + std::string(carriers->Id, 2));
  EXPECT_TRUE(Shows("Planes Landed:"));
  EXPECT_TRUE(Shows("# Ships: 4"));
  EXPECT_TRUE(Enabled(kCmdFull));
  EXPECT_TRUE(Enabled(kCmdDisplay));
  EXPECT_EQ(fEnableFull, 1);
  EXPECT_EQ(fEnableDisplay, 1);
  Screenshot("reports-carrier-group.png");
  // A resize places the grid again about the new middle of the window.
  RECT client;
  GetClientRect(hwndMiniReport, &client);
  EXPECT_EQ(start_x, client.right / 2 - 16 * charWidth);
  RECT frame;
  GetWindowRect(hwndMiniReport, &frame);
  MapWindowPoints(nullptr, hwndMDIClient, reinterpret_cast<POINT*>(&frame), 2);
  MoveWindow(hwndMiniReport, frame.left, frame.top, frame.right - frame.left + 100, frame.bottom - frame.top, TRUE);
  EXPECT_EQ(start_x, 0);
  Pump();
  GetClientRect(hwndMiniReport, &client);
  EXPECT_EQ(start_x, client.right / 2 - 16 * charWidth);
  MoveWindow(hwndMiniReport, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  Pump();

  // The enemy's surface group known only as a region, beside the carrier group on the map.
  Group* enemy = GroupNamed(1, "Volkar");
  ASSERT_NE(enemy, nullptr);
  int32_t mx, my;
  OpScrnToMap(int16_t(carriers->OpX + 80), int16_t(carriers->OpY + 40), &mx, &my);
  enemy->Region = alloc_URegion();
  const int32_t dx[4] = {-400, 400, 400, -400}, dy[4] = {-400, -400, 400, 400};
  for (int i = 0; i < 4; ++i) MapToLat(mx + dx[i], my + dy[i], &enemy->Region->Lon[i], &enemy->Region->Lat[i]);
  for (Unit* u = enemy->Units; u; u = u->GroupNext) u->Contact = 4;
  enemy->Known = 4;
  enemy->ShownType = get_group_type(enemy, 1);
  DisplayOp(nullptr, 1);
  Pump();
  ClickGroup(enemy);
  EXPECT_EQ(ActGroupPtr, enemy);
  EXPECT_EQ(Caption(), std::string(SideName[1]) + " Surface Group, " + std::string(enemy->Id, 2));
  EXPECT_FALSE(Enabled(kCmdFull));
  EXPECT_FALSE(Enabled(kCmdDisplay));
  EXPECT_EQ(fEnableFull, 0);
  // Its course is not known; its units are counted as contacts.
  EXPECT_FALSE(Shows("Speed:"));
  EXPECT_TRUE(Shows("# Ships: 4"));

  // The carrier in the Unit window: its unit page.
  Unit* sovereign = carriers->Units;
  ClickUnit(sovereign);
  EXPECT_EQ(ActiveWindow, kUnitWindowActive);
  EXPECT_EQ(ActUnitPtr, sovereign);
  char id[8];
  EXPECT_EQ(Caption(), std::string(SideName[0]) + " Carrier Unit, " + GetUnitId(sovereign, id));
  EXPECT_TRUE(Shows("Name: Sovereign"));
  EXPECT_TRUE(Shows("Class: "));
  EXPECT_TRUE(Shows("Damage: "));
  EXPECT_TRUE(Shows("Planes Landed:"));
  EXPECT_TRUE(Enabled(kCmdFull));
  EXPECT_TRUE(Enabled(kCmdDisplay));

  // The player's submarine: its depth.
  Group* screen = GroupNamed(0, "Ohmara");
  ASSERT_NE(screen, nullptr);
  ClickUnit(screen->Units);
  EXPECT_EQ(ActUnitPtr, screen->Units);
  EXPECT_EQ(Caption(), std::string(SideName[0]) + " Submarine Unit, " + GetUnitId(screen->Units, id));
  EXPECT_TRUE(Shows("Current Depth:"));
  EXPECT_TRUE(Shows("Name: Ohmara"));
  Screenshot("reports-submarine-unit.png");

  // The core's calls come without a device context: the caption and the buttons follow at once,
  // the page at the next paint, once for any number of calls.
  ValidateRect(hwndMiniReport, nullptr);
  for (int i = 0; i < 3; ++i) new_mini_report(nullptr);
  RECT dirty;
  EXPECT_TRUE(GetUpdateRect(hwndMiniReport, &dirty, FALSE));
  Pump();
  EXPECT_FALSE(GetUpdateRect(hwndMiniReport, &dirty, FALSE));
  free_Unit(screen->Units);  // the selected submarine is lost
  EXPECT_EQ(ActUnitPtr, nullptr);
  EXPECT_EQ(Caption(), "");
  EXPECT_FALSE(Enabled(kCmdFull));
  EXPECT_FALSE(Enabled(kCmdDisplay));
  EXPECT_EQ(Texts(), std::vector<std::string>(8, ""));
}

}  // namespace
