// The program from start-up to shut-down, headless, on the compiled sample battleset: the
// selector chooses VEMO, the options and the first scenario; the frame and its windows come up
// in their layout; the clock runs under time compression; closing the frame writes the settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "dialogs/TimeCompressionDialog.h"
#include "platform/WinDialog.h"
#include "platform/WinModule.h"
#include "platform/WinRegistry.h"
#include "platform/WinTest.h"
#include "shell/MainLoop.h"
#include "shell/MessageText.h"
#include "shell/DialogHelpers.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/Settings.h"
#include "shell/GameSetup.h"
#include "shell/SelectionScreens.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "state/Geometry.h"
#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "tests/fakes/TinyRlePicture.h"
#include "tests/shell/GameTestAids.h"
#include "tests/shell/ScriptedSelector.h"
#include "tests/state/ResTestFile.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

bool HaveBattleset() {
  return std::filesystem::exists(kGameDir + "/VEMO.RES") && std::filesystem::exists(kGameDir + "/art");
}

std::string ReadStore() {
  std::ifstream in(RegStoreFile());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The scenario texts of the open battleset.
ScenTexts ScenarioScreenTextsForTest() {
  ScenTexts texts;
  OpenBattleSetResFile();
  LoadScenTexts(texts);
  return texts;
}

int ScriptedBattleset() { return scripted_selector::Battleset(); }
bool ScriptedOptions() { return scripted_selector::Options(); }
int ScriptedScenario() { return scripted_selector::Scenario(); }

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveBattleset()) GTEST_SKIP() << "no compiled battleset in " << kGameDir;
    ASSERT_TRUE(scripted_selector::EnterGameFolder(kGameDir));
    SetSelectorScreens({ScriptedBattleset, ScriptedOptions, ScriptedScenario});
    hInst = GetModuleHandle(nullptr);
  }
};

// Runs the loop until an update has run (the fake clock jumps to the next due update).
TEST_F(GameTest, StartsOnVemoRunsTheClockAndWritesTheSettingsAtTheEnd) {
  ASSERT_TRUE(InitSystem());
  ASSERT_NE(hinstArt, nullptr);
  ASSERT_TRUE(IsWindow(hwndFullScreen));
  EXPECT_FALSE(IsWindowVisible(hwndGroup));  // until the first game is set up
  EXPECT_NE(hbmBox, nullptr);

  ASSERT_EQ(::SetUp(0), 1);
  EXPECT_EQ(hbmBox, nullptr);
  EXPECT_STREQ(BattleSetResFileName, "VEMO");
  EXPECT_EQ(BattleSetNumber, 2);
  EXPECT_EQ(ScenarioNumber, 0);
  EXPECT_EQ(nLastScenario, 0);
  EXPECT_STREQ(szLastBattleset, "VEMO.RES");
  EXPECT_EQ(ResFileName, "VEMO.res");  // the data file is the open one after set-up
  EXPECT_NE(hbmStrategicMap, nullptr);

  // The windows and their layout.
  for (HWND w : {hwndMDIClient, hwndCommand, hwndMessage, hwndGroup, hwndUnit, hwndMiniReport,
                 hwndMenuScreen, hwndStrategicMap})
    EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_FALSE(IsWindowVisible(hwndUpperReport));
  EXPECT_TRUE(IsZoomed(hwndFullScreen));
  RECT r;
  GetWindowRect(hwndGroup, &r);
  MapWindowPoints(nullptr, hwndMDIClient, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 258);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 544);
  EXPECT_EQ(r.bottom - r.top, 516);
  GetWindowRect(hwndUnit, &r);
  MapWindowPoints(nullptr, hwndMDIClient, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.top, 23);
  EXPECT_EQ(r.right - r.left, 259);
  GetWindowRect(hwndMiniReport, &r);
  MapWindowPoints(nullptr, hwndMDIClient, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 284);
  RECT client, bar, mdi;
  GetClientRect(hwndFullScreen, &client);
  GetWindowRect(hwndCommand, &bar);
  EXPECT_EQ(bar.right - bar.left, client.right + 2);
  EXPECT_EQ(bar.bottom - bar.top, 2 * charHeight + 2);
  GetWindowRect(hwndMDIClient, &mdi);
  EXPECT_EQ(mdi.right - mdi.left, client.right + 2);
  // The strategic map pane holds the theatre picture exactly.
  BITMAP bm;
  GetObject(hbmStrategicMap, sizeof bm, &bm);
  GetClientRect(hwndStrategicMap, &r);
  EXPECT_EQ(r.right, bm.bmWidth);
  EXPECT_EQ(r.bottom, bm.bmHeight);
  EXPECT_EQ(SmallMapRect.right - SmallMapRect.left, bm.bmWidth);

  // A new game: factor 1, scales 3, the first group of the player's side selected.
  EXPECT_EQ(TimeFactor, 1);
  EXPECT_EQ(NewTimeFactor, 1);
  EXPECT_EQ(OpScale, 3);
  Group* first = nullptr;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g->Side == FriendlySide) {
      first = g;
      break;
    }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ActGroupPtr, first);
  EXPECT_EQ(ActUnitPtr, first ? first->Units : nullptr);

  // Maintenance failures are on: the first breakdown event is queued, 300..2099 s ahead.
  StartGameEvents();
  SeavaneEvent* breakdown = nullptr;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if ((e->Flags & 0x3F) == 11) breakdown = e;
  ASSERT_NE(breakdown, nullptr);
  EXPECT_GE(breakdown->Time, GameTime + 300);
  EXPECT_LE(breakdown->Time, GameTime + 2099);

  // Message-line texts within 20 ticks of each other: the second waits 10 ticks.
  WinTestAdvanceClock(5000);
  MessageLine("Sir, the task force is under way.", 0);
  char status[80] = {};
  SendMessage(hwndMessage, SB_GETTEXT, 0, LPARAM(status));
  EXPECT_STREQ(status, "Sir, the task force is under way.");
  DWORD before = GetTickCount();
  MessageLine("Sir, a second report.", 0);
  EXPECT_GE(GetTickCount() - before, 9u * 16);  // 10 ticks, the first one partly gone
  WinTestAdvanceClock(2000);
  before = GetTickCount();
  MessageLine(std::string(120, 'x').c_str(), 0);  // cut to the line's 79 characters
  EXPECT_LT(GetTickCount() - before, 160u);
  EXPECT_EQ(std::string(szMessage), std::string(79, 'x'));

  // N updates at factor 1 and then at factor 10.
  int32_t start = GameTime, left = GameTimeLeft;
  for (int i = 0; i < 4; ++i) RunOneUpdate();
  EXPECT_EQ(GameTime, start + 4);
  EXPECT_EQ(GameTimeLeft, left - 4);
  NewTimeFactor = 10;
  for (int i = 0; i < 3; ++i) RunOneUpdate();
  EXPECT_EQ(GameTime, start + 4 + 3 * 10);
  EXPECT_EQ(TimeFactor, 10);

  // An open modeless dialog holds the clock.
  hwndModeless = hwndUpperReport;
  int32_t held = GameTime;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(CommandStep());
    WinTestAdvanceClock(2000);
  }
  EXPECT_EQ(GameTime, held);
  hwndModeless = nullptr;

  // A minimised frame holds the clock too.
  ShowWindow(hwndFullScreen, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwndFullScreen));
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(CommandStep());
    WinTestAdvanceClock(2000);
  }
  EXPECT_EQ(GameTime, held);
  ShowWindow(hwndFullScreen, SW_RESTORE);
  ShowWindow(hwndFullScreen, SW_SHOWMAXIMIZED);
  EXPECT_FALSE(IsIconic(hwndFullScreen));
  EXPECT_TRUE(UpdateAllowed());

  // A second copy of the program sees this one and leaves at once.
  EXPECT_EQ(WinMain(hInst, nullptr, "", 0), 0);

  // The frame after loading the first scenario.
  WinTestAdvanceClock(2000);
  MessageLine("Sir, the task force is under way.", 0);
  InvalidateRect(nullptr, nullptr, TRUE);
  for (int i = 0; i < 20; ++i) CommandStep();
  EXPECT_TRUE(WinTestSaveWindowPng(hwndFullScreen, (std::string(SEAVANE_TEST_OUTPUT) + "/shell-frame.png").c_str()));

  // A restart request brings the selector back and a fresh game at the next update.
  StartOverAgain = 128;
  RunOneUpdate();
  EXPECT_EQ(StartOverAgain, 0);
  EXPECT_EQ(GameTime, 100000);
  EXPECT_EQ(TimeFactor, 1);
  EXPECT_TRUE(IsWindow(hwndFullScreen));

  // Closing the frame asks first; NO leaves everything as it was.
  SetMessageDialogHook([](int) -> int16_t { return 0; });
  SendMessage(hwndFullScreen, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwndFullScreen));
  EXPECT_STREQ(dtitle, "Quit Game");

  // YES: positions saved, the loop ends, the settings are written.
  MoveWindow(hwndGroup, 300, 10, 500, 400, TRUE);
  SetMessageDialogHook([](int) -> int16_t { return 1; });
  SendMessage(hwndFullScreen, WM_CLOSE, 0, 0);
  SetMessageDialogHook(nullptr);
  EXPECT_FALSE(IsWindow(hwndFullScreen));
  EXPECT_FALSE(CommandStep());
  EndGame();
  // The program leaves the last game's records to the end of the process; the test frees them.
  delete_old_memory();
  ReleaseDeadRecords();
  std::string store = ReadStore();
  EXPECT_NE(store.find("Options\\LastBattleset]\n@=sz:\"VEMO.RES\""), std::string::npos);
  EXPECT_NE(store.find("Options\\LastScenario]\n@=sz:\"0\""), std::string::npos);
  EXPECT_NE(store.find("Options\\group\\left]\n@=sz:\"300\""), std::string::npos);
  EXPECT_NE(store.find("Options\\StaffFormation]"), std::string::npos);
}

// A new game of the first scenario from side 0 with automatic air patrols: within the first
// game hour the helicopters of the player's escorts are up on their stations; the Group window
// shows them around their group.
TEST_F(GameTest, TheEscortsAirPatrolsAreAirborneWithinTheFirstHour) {
  ASSERT_TRUE(InitSystem());
  ASSERT_EQ(::SetUp(0), 1);
  ASSERT_EQ(FriendlySide, 0);
  ASSERT_EQ(GameOptions[kOptAutoAirPatrols], 1);
  StartGameEvents();
  std::vector<uint32_t> patrols;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if ((e->Flags & 0x3F) == 27 && e->Group && e->Group->Side == FriendlySide) patrols.push_back(e->Serial);
  ASSERT_FALSE(patrols.empty());

  // Staff reports close by themselves, as in an unattended run.
  fAutoTest = 1;
  WinTestSetClockAutoAdvance(50);
  const int32_t start = GameTime;
  NewTimeFactor = 30;
  auto airborne = [&] {
    std::vector<Unit*> up;
    for (uint32_t serial : patrols) {
      SeavaneEvent* e = FindSeavaneEventBySerial(serial);
      Unit* u = e && e->Data[5] == 5 ? IdtoUnitPtr(e->Group, e->Unit) : nullptr;
      if (u && u->Air && u->AirState == 0 && u->Station == 1) up.push_back(u);
    }
    return up;
  };
  while (GameTime < start + 3600 && airborne().size() < patrols.size()) RunOneUpdate();
  const std::vector<Unit*> up = airborne();
  ASSERT_EQ(up.size(), patrols.size()) << "after " << GameTime - start << " s";
  EXPECT_LT(GameTime - start, 3600);

  // Let them reach their stations, then show their group in the Group window.
  for (int i = 0; i < 20; ++i) RunOneUpdate();
  ActGroupPtr = up.front()->Group;
  ActUnitPtr = up.front();
  svSetActiveWindow(3);
  ZoomActiveWindow(-4);  // 16x: the units of the group and their patrol stations
  CenterWindow();
  InvalidateRect(nullptr, nullptr, TRUE);
  for (int i = 0; i < 20; ++i) CommandStep();
  EXPECT_TRUE(WinTestSaveWindowPng(hwndGroup, (std::string(SEAVANE_TEST_OUTPUT) + "/escort-air-patrols.png").c_str()));
  fAutoTest = 0;
  WinTestSetClockAutoAdvance(1);

  SetMessageDialogHook([](int) -> int16_t { return 1; });
  SendMessage(hwndFullScreen, WM_CLOSE, 0, 0);
  SetMessageDialogHook(nullptr);
  EXPECT_FALSE(CommandStep());
  EndGame();
  delete_old_memory();
  ReleaseDeadRecords();
}

// A saved game named on the command line that is not there is looked at once, without a word,
// and the selector runs as on a plain start.
TEST_F(GameTest, ASavedGameOnTheCommandLineIsTriedOnceThenTheSelectorRuns) {
  static int boxes;
  boxes = 0;
  SetMessageDialogHook([](int) -> int16_t {
    ++boxes;
    return 1;
  });
  ASSERT_TRUE(InitSystem());
  pszCmdLine = "/tmp/no-such-convoy.SV2";
  ASSERT_EQ(::SetUp(0), 1);
  EXPECT_EQ(boxes, 0);
  EXPECT_TRUE(pszCmdLine.empty());
  EXPECT_EQ(ScenarioNumber, 0);
  EXPECT_TRUE(SaveGameName.empty());
  // Records the game frees stay dead until the next set-up, which releases them all.
  const size_t deadAfterLoad = DeadRecordCount();
  for (int i = 0; i < 3 && Bhead.FirstUnit; ++i) free_Unit(Bhead.FirstUnit);
  EXPECT_GT(DeadRecordCount(), deadAfterLoad);
  pszCmdLine = "/tmp/convoy.svj";  // slot 19: no battleset, no attempt
  ASSERT_EQ(::SetUp(0), 1);
  EXPECT_EQ(boxes, 0);
  EXPECT_TRUE(pszCmdLine.empty());
  EXPECT_EQ(DeadRecordCount(), deadAfterLoad) << "only what loading the same scenario again leaves";
  SetMessageDialogHook(nullptr);
  DestroyWindow(hwndFullScreen);
  EndGame();
  delete_old_memory();
  ReleaseDeadRecords();
}

// Texts the windows place at fixed pixel positions fit there in the program's fonts: the time
// readout in its 40-pixel box, the zoom box labels in their boxes, and the Unit window's title
// between its last zoom box and the Lock box.
TEST_F(GameTest, FixedPlaceTextsFitTheirBoxes) {
  ASSERT_TRUE(InitSystem());
  ASSERT_EQ(::SetUp(0), 1);
  HDC dc = GetDC(hwndCommand);
  auto extent = [dc](const char* text, int font) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(font));
    SIZE s;
    GetTextExtentPoint32(dc, text, int(std::strlen(text)), &s);
    SelectObject(dc, old);
    return int(s.cx);
  };
  for (int32_t factor : {1, 2, 10, 30, 60, 300, 1800}) {
    char text[16];
    TimeFactorText(factor, text, sizeof text);
    EXPECT_LE(extent(text, ANSI_VAR_FONT), rcTimeComp.right - rcTimeComp.left) << "\"" << text << "\"";
  }
  const char* groupBoxes[8] = {"1x", "2x", "4x", "8x", "16x", "32x", "64x", "128x"};
  for (int i = 0; i < 8; i++) {
    RECT r = ZoomBoxRect(hwndGroup, i, false);
    EXPECT_LE(extent(groupBoxes[i], ANSI_VAR_FONT), r.right - r.left - 2) << groupBoxes[i];
  }
  RECT lock = LockBoxRect(hwndUnit);
  EXPECT_LE(extent("Lock", ANSI_VAR_FONT) + 3, lock.right - lock.left);
  int titleLeft = ZoomBoxRect(hwndUnit, 3, false).right + cw1;
  RECT unit;
  GetWindowRect(hwndUnit, &unit);
  EXPECT_LE(titleLeft + extent("UNIT", SYSTEM_FONT), lock.left)
      << "the title runs under the Lock box; window " << unit.right - unit.left << ", character width " << charWidth;
  ReleaseDC(hwndCommand, dc);
  DestroyWindow(hwndFullScreen);
  EndGame();
  delete_old_memory();
  ReleaseDeadRecords();
}

// Four minutes before the end of the first scenario at factor 30: the time limit's message is
// shown, and once it is answered the battleset screen returns and a new game starts.
TEST_F(GameTest, AtTheTimeLimitTheLastMessageIsShownThenTheBattlesetScreenReturns) {
  static int battlesetScreens;
  battlesetScreens = 0;
  SetSelectorScreens({[] {
                        ++battlesetScreens;
                        return ScriptedBattleset();
                      },
                      ScriptedOptions, ScriptedScenario});
  ASSERT_TRUE(InitSystem());
  ASSERT_EQ(::SetUp(0), 1);
  ASSERT_EQ(battlesetScreens, 1);
  std::vector<std::string> shown;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 128) return;
    char text[600] = {};
    GetDlgItemText(dlg, 1141, text, sizeof text);
    shown.push_back(text);
    // A question is answered by playing on; the last message is closed.
    char first[32] = {};
    GetDlgItemText(dlg, IDOK, first, sizeof first);
    PostMessage(dlg, WM_COMMAND, std::string(first) == "Yes" ? IDOK : IDCANCEL, 0);
  });
  GameTimeLeft = 240;
  NewTimeFactor = 30;
  for (int i = 0; i < 40 && battlesetScreens < 2; ++i) RunOneUpdate();
  SetDialogInitHook(nullptr);
  EXPECT_EQ(battlesetScreens, 2);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().find("Game Time Limit exceeded."), std::string::npos) << shown.back();
  EXPECT_NE(shown.back().find("the game is a draw."), std::string::npos) << shown.back();
  EXPECT_EQ(StartOverAgain, 0);
  EXPECT_EQ(GameTime, 100000) << "a new game";
  EXPECT_GT(GameTimeLeft, 240);
  EXPECT_TRUE(IsWindow(hwndFullScreen));
  DestroyWindow(hwndFullScreen);
  EndGame();
  delete_old_memory();
  ReleaseDeadRecords();
}

TEST_F(GameTest, WithoutTheArtLibraryNothingIsSetUpOrWritten) {
  SetArtLibraryFolder("/nonexistent/art");
  EXPECT_FALSE(InitSystem());
  EXPECT_EQ(hwndFullScreen, nullptr);
  EndGame();
  EXPECT_FALSE(std::filesystem::exists(RegStoreFile()));
}

}  // namespace

namespace {

// The selector's own dialogs, driven as a player would: OK on the battleset screen (VEMO is the
// only battleset and comes selected), "No" to maintenance failures and the other side on the
// options screen, New Game on the scenario screen.
TEST_F(GameTest, TheSelectorsDialogsChooseBattlesetOptionsAndScenario) {
  SetSelectorScreens({});
  ASSERT_TRUE(InitSystem());
  std::vector<int> seen;
  std::string description, orders;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    seen.push_back(tpl->id);
    char text[4096] = {};
    switch (tpl->id) {
      case 103:
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
        GetDlgItemText(dlg, 1002, text, sizeof text);
        description = text;
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        break;
      case 104:
        EXPECT_EQ(SendDlgItemMessage(dlg, 1003, CB_GETCOUNT, 0, 0), 2);
        SendDlgItemMessage(dlg, 1003, CB_SETCURSEL, 1, 0);
        CheckRadioButton(dlg, 1010, 1011, 1011);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        break;
      case 105:
        EXPECT_EQ(SendDlgItemMessage(dlg, 1000, LB_GETCOUNT, 0, 0), NumScenarios);
        EXPECT_EQ(SendDlgItemMessage(dlg, 1000, LB_GETCURSEL, 0, 0), 0);
        GetDlgItemText(dlg, 1002, text, sizeof text);
        orders = text;
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        break;
    }
  });
  ASSERT_EQ(::SetUp(0), 1);
  SetDialogInitHook(nullptr);
  EXPECT_EQ(seen, (std::vector<int>{103, 104, 105}));
  EXPECT_FALSE(description.empty());
  EXPECT_NE(orders.find("\r\n"), std::string::npos);  // description, line feed, orders
  EXPECT_EQ(GameOptions[kOptMaintenance], 0);
  EXPECT_EQ(FriendlySide, 1);
  EXPECT_EQ(EnemySide, 0);
  EXPECT_EQ(ScenarioNumber, 0);
  ASSERT_NE(ActGroupPtr, nullptr);
  EXPECT_EQ(ActGroupPtr->Side, 1);
  StartGameEvents();  // no breakdown event with maintenance failures off
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) EXPECT_NE(e->Flags & 0x3F, 11);

  // The message box: its lines centred in the seven rows, its labels padded, its result.
  SetDialogInitHook([](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 152) return;
    char text[64] = {};
    GetWindowText(dlg, text, sizeof text);
    EXPECT_STREQ(text, "Quit Game");
    GetDlgItemText(dlg, 12, text, sizeof text);
    EXPECT_STREQ(text, "Are You Sure You Want to");
    GetDlgItemText(dlg, 13, text, sizeof text);
    EXPECT_STREQ(text, "QUIT?");
    GetDlgItemText(dlg, 2, text, sizeof text);
    EXPECT_STREQ(text, "  NO  ");
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessage(hwndFullScreen, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwndFullScreen));
  SetDialogInitHook([](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 152) {
      EXPECT_EQ(GetDlgItem(dlg, 2), nullptr);
    }
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);  // Escape on a one-button box gives 1 as well
  });
  EXPECT_EQ(HandleMessageDialog("No Saved Game", "  OK  ", nullptr, 0, "Unable to save game!"), 1);

  // The time compression dialog: OK with 1 minute checked.
  SetDialogInitHook([](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 118) return;
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1067), BST_CHECKED);
    CheckRadioButton(dlg, 1067, 1074, 1071);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(HandleDialog20(), 1);
  SetDialogInitHook(nullptr);
  EXPECT_EQ(NewTimeFactor, 60);
  EXPECT_EQ(TimeFactor, 1);
  RunOneUpdate();
  EXPECT_EQ(TimeFactor, 60);

  // The orders window of the scenario (Reports, Show orders).
  std::string caption, line;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 115) return;
    char text[256] = {};
    GetWindowText(dlg, text, sizeof text);
    caption = text;
    GetDlgItemText(dlg, 3, text, sizeof text);
    line = text;
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessage(hwndFullScreen, WM_COMMAND, 40025, 0);
  SetDialogInitHook(nullptr);
  EXPECT_EQ(line, "Battleset: VEMO");
  EXPECT_EQ(caption, get_short_desc_list(ScenarioScreenTextsForTest(), NumScenarios).front());

  DestroyWindow(hwndFullScreen);
  EndGame();
  delete_old_memory();
  ReleaseDeadRecords();
}

// Cancel on the scenario screen goes back to the battleset screen, whose new list view has its
// two columns and its row with text, as the first one had.
TEST_F(GameTest, TheBattlesetScreenKeepsItsColumnsWhenItComesBack) {
  SetSelectorScreens({});
  ASSERT_TRUE(InitSystem());
  struct Seen {
    int columns = 0, firstWidth = 0;
    std::string heading, description, region;
  };
  std::vector<Seen> battlesetScreens;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 104) PostMessage(dlg, WM_COMMAND, IDOK, 0);
    if (tpl->id == 105) PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    if (tpl->id != 103) return;
    HWND list = GetDlgItem(dlg, 1000);
    Seen s;
    char text[64] = {};
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = text;
    col.cchTextMax = sizeof text;
    while (ListView_GetColumn(list, s.columns, &col)) {
      if (s.columns == 0) {
        s.heading = text;
        s.firstWidth = col.cx;
      }
      ++s.columns;
    }
    ListView_GetItemText(list, 0, 0, text, sizeof text);
    s.description = text;
    ListView_GetItemText(list, 0, 1, text, sizeof text);
    s.region = text;
    battlesetScreens.push_back(s);
    PostMessage(dlg, WM_COMMAND, battlesetScreens.size() < 2 ? IDOK : IDCANCEL, 0);
  });
  EXPECT_EQ(::SetUp(0), 0);  // Exit on the second battleset screen
  SetDialogInitHook(nullptr);
  ASSERT_EQ(battlesetScreens.size(), 2u);
  for (const Seen& s : battlesetScreens) {
    EXPECT_EQ(s.columns, 2);
    EXPECT_EQ(s.heading, "Description");
    EXPECT_EQ(s.firstWidth, battlesetScreens[0].firstWidth);
    EXPECT_EQ(s.description, battlesetScreens[0].description);
    EXPECT_EQ(s.region, battlesetScreens[0].region);
  }
  EXPECT_FALSE(battlesetScreens[0].description.empty());
  DestroyWindow(hwndFullScreen);
  EndGame();
}

// The introductory video plays when its file is there and no key was pressed; a file that
// cannot be played stops at once, and the selector's buttons work again.
TEST_F(GameTest, TheVideoPlaysWhenItsFileIsThereAndStopsBeforeTheSelector) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("seavane-video-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "LUMERA.AVI") << "not a movie";
  ASSERT_EQ(chdir(folder.c_str()), 0);
  ASSERT_TRUE(InitSystem());
  EXPECT_EQ(keyPressedSkip, 0);
  EXPECT_FALSE(fMovieDone);  // playing
  EXPECT_NE(m_hMCIWnd, nullptr);
  for (int i = 0; i < 50 && !fMovieDone; ++i) {
    CommandStep();
    WinTestAdvanceClock(100);
  }
  EXPECT_TRUE(fMovieDone);
  EXPECT_EQ(m_hMCIWnd, nullptr);
  DestroyWindow(hwndFullScreen);
  EndGame();
  std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// A fresh battleset folder holding a copy of the sample data file under the given name; it
// becomes the battleset folder.
std::filesystem::path BattlesetFolder(const std::string& tag, const char* dataFileName) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("seavane-" + tag + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kGameDir + "/VEMO.RES", folder / dataFileName,
                             std::filesystem::copy_options::overwrite_existing);
  seavane_path = folder.string();
  return folder;
}

// The battleset screen's rows: unreadable files are left out, the last battleset matches in any
// letter case, and a battleset without its graphics file can be selected but not chosen.
TEST(BattlesetScreen, RowsMatchingAndAMissingGraphicsFile) {
  if (!HaveBattleset()) GTEST_SKIP() << "no compiled battleset in " << kGameDir;
  std::filesystem::path folder = BattlesetFolder("rows", "vemo.res");
  std::ofstream(folder / "JUNK.RES") << "not a battleset";
  std::snprintf(szLastBattleset, sizeof szLastBattleset, "%s", "VEMO.RES");
  nLastScenario = 2;
  ASSERT_EQ(OpenBattlesetScreen(), 1);
  EXPECT_EQ(BattlesetRows[0].name, "vemo.res");
  EXPECT_FALSE(BattlesetRows[0].description.empty());
  EXPECT_EQ(nBattleset, 0);
  EXPECT_EQ(nLastScenario, 2);  // the same battleset as last time keeps its scenario
  EXPECT_FALSE(SelectBattlesetRow(0));  // no VEMO.RSR beside it: OK stays disabled
  EXPECT_FALSE(BattlesetDescription.empty());
  CloseBattlesetScreen();

  std::snprintf(szLastBattleset, sizeof szLastBattleset, "%s", "KOSR.RES");
  ASSERT_EQ(OpenBattlesetScreen(), 1);
  EXPECT_EQ(nBattleset, 0);
  EXPECT_EQ(nLastScenario, -1);  // another battleset than last time: back to its first scenario
  EXPECT_STREQ(szLastBattleset, "vemo.res");
  CloseResFile();
  std::filesystem::remove_all(folder);
}

// A graphics file whose theatre picture (picture 3) states 32767 x 32767 pixels in 46 bytes:
// the picture is refused without being allocated, so the battleset cannot be chosen.
TEST(BattlesetScreen, ATheatrePictureLargerThanTheProgramCanShowIsRefused) {
  if (!HaveBattleset()) GTEST_SKIP() << "no compiled battleset in " << kGameDir;
  std::filesystem::path folder = BattlesetFolder("huge", "VEMO.RES");
  std::vector<uint8_t> graphics = ReadFileBytes(kGameDir + "/VEMO.RSR");
  ASSERT_GT(graphics.size(), 16u);
  const uint32_t at = uint32_t(graphics.size());
  for (int b = 0; b < 4; ++b) graphics[3 * 4 + size_t(b)] = uint8_t(at >> (8 * b));
  const std::vector<uint8_t> tiny = TinyRle8Picture(32767, 32767);
  graphics.insert(graphics.end(), tiny.begin(), tiny.end());
  std::ofstream(folder / "VEMO.RSR", std::ios::binary)
      .write(reinterpret_cast<const char*>(graphics.data()), std::streamsize(graphics.size()));
  ASSERT_EQ(OpenBattlesetScreen(), 1);
  EXPECT_FALSE(SelectBattlesetRow(0));
  EXPECT_EQ(hbmMap, nullptr);
  CloseBattlesetScreen();
  CloseResFile();
  std::filesystem::remove_all(folder);
}

}  // namespace
