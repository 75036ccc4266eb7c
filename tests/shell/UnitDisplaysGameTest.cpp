// The platform and unit displays on a running game of the sample battleset, headless: Ctrl+D,
// the cruiser class in the class browser with its statistics and radar chart, its weapon sheet
// with the hull drawing, Next carrying the sheet to the next class, Escape ending the browser;
// then key F on the cruiser in the Unit window opens its Active Unit Display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/MiniReport.h"
#include "dialogs/UnitDisplays.h"
#include "dialogs/WeaponDetail.h"
#include "platform/WinModule.h"
#include "platform/WinSound.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapKeys.h"
#include "shell/MenuCommands.h"
#include "shell/SelectionScreens.h"
#include "sim/Movement.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ScenarioLoad.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

// The buffer starts zeroed, so an item whose text isn't written reads as an empty string; text
// beyond 255 characters is cut off.
std::string ItemText(HWND dlg, int id) {
  char text[256] = {};
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}

std::string Caption(HWND w) {
  char text[256] = {};
  GetWindowText(w, text, sizeof text);
  return text;
}

std::string Output(const char* name) { return std::string(SEAVANE_TEST_OUTPUT) + "/" + name; }

// Walks the linked unit list from its head and returns the first match, or null when no unit bears
// the name, so callers check the result before using it.
Unit* UnitNamed(const char* name) {
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (std::string(u->Name) == name) return u;
  return nullptr;
}

// Runs each test on a real game: SetUp starts the scenario and takes three steps, the test
// installs an idle hook that acts as a small state machine, and the dialog hook records which
// windows have opened. The script advances only from inside the idle hook, while dialogs are up,
// so the test body looks at the collected values afterwards.
class DisplaysGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves out the test body but still runs TearDown, which therefore also meets a
    // game that was never started.
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
    for (int i = 0; i < 3; ++i) CommandStep();
  }
  // Notes Platform Display and each Unit Display as they open.
  void WatchDialogs() {
    // The hook captures the fixture, so TearDown has to remove it. The newest display replaces the
    // handle of the one before, and the count tells the second display from the first.
    SetDialogInitHook([this](HWND dlg, const DialogTemplate* tpl) {
      if (tpl->id == 107) {
        display = dlg;
        ++displays;
      }
      if (tpl->id == 106) list = dlg;
    });
  }
  // Step 4 to 5 of a script: once the class browser has ended, Platform Display is closed.
  void CloseListAfterDisplay(int* step) {
    // Waiting for step 4 keeps the list open during the gap between two displays, when the old one
    // is gone and the next has not opened. Moving to step 5 before posting makes the cancel go out
    // once.
    if (*step == 4 && !IsWindow(display) && IsWindow(list)) {
      *step = 5;
      PostMessage(list, WM_COMMAND, IDCANCEL, 0);
    }
  }
  // Ctrl+D on the Group window, the game running until the script has reached step 5.
  void RunCtrlD(int* step) {
    // The key press is delivered by focus, so the Group window must have it first.
    SetFocus(hwndGroup);
    WinTestKeyPress('D', FCONTROL);
    // Ten steps bound the wait; a script that stalls between them ends at the check of step below.
    for (int i = 0; i < 10 && *step < 5; ++i) CommandStep();
    // The idle hook refers to locals of the calling test, so it must be gone before that test
    // returns.
    WinTestSetIdleHook(nullptr);
    EXPECT_EQ(*step, 5);
  }
  void TearDown() override {
    WinTestSetIdleHook(nullptr);
    SetDialogInitHook(nullptr);
    scripted_selector::CloseGame();
  }
  // The handles keep their values after the windows close, hence the IsWindow tests before each
  // use in the scripts.
  HWND display = nullptr, list = nullptr;
  int displays = 0;
};

TEST_F(DisplaysGame, CtrlDBrowsesTheCruiserClassItsWeaponsAndTheNextClassUntilEscape) {
  WatchDialogs();
  int step = 0;
  std::string caption, classValue, sheetName, sheetNameAfterNext, secondCaption, damageLabel;
  int mountRows = 0, listRows = 0;
  bool toggleShown = false, savedDisplay = false, savedSheet = false, clockStopped = false;
  // Each idle call takes at most one branch, chosen by step and by the window that step waits for.
  // The ASSERT inside leaves only this lambda, so step then stays 0.
  WinTestSetIdleHook([&] {
    HWND sheet = WeaponDetailWindow();
    if (step == 0 && IsWindow(list)) {
      HWND classes = GetDlgItem(list, 1023);
      listRows = int(SendMessage(classes, LB_GETCOUNT, 0, 0));
      // A start index of -1 searches the whole list from the top, and the match must be exact.
      const int row = int(SendMessage(classes, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Resolute")));
      ASSERT_GE(row, 0) << "the cruiser class is in play";
      SendMessage(classes, LB_SETCURSEL, WPARAM(row), 0);
      // The step advances before the command is posted, because the hook can run again before the
      // command is handled.
      step = 1;
      PostMessage(list, WM_COMMAND, 1018, 0);
    } else if (step == 1 && IsWindow(display)) {
      caption = Caption(display);
      classValue = ItemText(display, 1041) + "|" + ItemText(display, 1032);
      damageLabel = ItemText(display, 1038);
      toggleShown = IsWindowVisible(GetDlgItem(display, 1044)) != 0;
      savedDisplay = WinTestSaveWindowPng(display, Output("unit-display.png").c_str());
      step = 2;
      PostMessage(display, WM_COMMAND, 1027, 0);
    } else if (step == 2 && sheet) {
      mountRows = ListView_GetItemCount(GetDlgItem(sheet, 1039));
      sheetName = ItemText(sheet, 1040);
      // The sheet being the registered modeless window is what the test takes as the sign of a
      // stopped clock.
      clockStopped = hwndModeless == sheet;
      savedSheet = WinTestSaveWindowPng(sheet, Output("weapon-detail.png").c_str());
      step = 3;
      // Next goes to the display, not to the sheet, which stays open and has to follow by itself.
      PostMessage(display, WM_COMMAND, 1029, 0);
    } else if (step == 3 && displays == 2 && IsWindow(display)) {
      secondCaption = Caption(display);
      sheetNameAfterNext = sheet ? ItemText(sheet, 1040) : "(closed)";
      step = 4;
      // Escape goes where the focus is, so the display takes activation and focus from the sheet
      // first.
      SetActiveWindow(display);
      SetFocus(display);
      WinTestKeyPress(VK_ESCAPE);
    } else {
      CloseListAfterDisplay(&step);
    }
  });
  RunCtrlD(&step);
  EXPECT_GT(listRows, 1);
  EXPECT_EQ(caption, " Radar Report for CG Resolute ");
  EXPECT_EQ(classValue, "Class:|CG  Resolute");
  EXPECT_EQ(damageLabel, "Damage Points:");
  EXPECT_TRUE(toggleShown) << "the cruiser has radars and sonars";
  EXPECT_TRUE(savedDisplay);
  EXPECT_TRUE(savedSheet);
  EXPECT_TRUE(clockStopped);
  EXPECT_GT(mountRows, 3);
  EXPECT_EQ(sheetName, "Resolute");
  EXPECT_EQ(displays, 2) << "Escape on the second class ended the browser";
  EXPECT_NE(secondCaption, caption);
  EXPECT_NE(sheetNameAfterNext, "Resolute") << "the sheet follows the class shown";
  EXPECT_EQ(WeaponDetailWindow(), nullptr) << "the browser closes the sheet when it ends";
  EXPECT_EQ(hwndModeless, nullptr);
}

TEST_F(DisplaysGame, TheLoadoutSheetOfAnAircraftClassFollowsNext) {
  WatchDialogs();
  int step = 0;
  std::string before, after;
  WinTestSetIdleHook([&] {
    if (step == 0 && IsWindow(list)) {
      // Setting the selection by message sends no LBN_SELCHANGE to the parent, so the next line
      // sends the notification itself, with its code in the high word.
      SendDlgItemMessage(list, 1019, LB_SETCURSEL, 2, 0);
      SendMessage(list, WM_COMMAND, MAKEWPARAM(1019, LBN_SELCHANGE), LPARAM(GetDlgItem(list, 1019)));
      step = 1;
      PostMessage(list, WM_COMMAND, 1018, 0);
    } else if (step == 1 && IsWindow(display)) {
      step = 2;
      PostMessage(display, WM_COMMAND, 1027, 0);
    } else if (step == 2 && IsWindow(hwndModeless)) {
      before = Caption(hwndModeless);
      step = 3;
      PostMessage(display, WM_COMMAND, 1029, 0);
    } else if (step == 3 && displays == 2 && IsWindow(display)) {
      // The marker keeps a closed sheet apart from one with an empty caption.
      after = IsWindow(hwndModeless) ? Caption(hwndModeless) : "(closed)";
      step = 4;
      PostMessage(display, WM_COMMAND, IDCANCEL, 0);
    } else {
      CloseListAfterDisplay(&step);
    }
  });
  RunCtrlD(&step);
  EXPECT_FALSE(before.empty());
  EXPECT_NE(after, "(closed)") << "the sheet outlives the display of the first class";
  EXPECT_NE(after, before);
  EXPECT_EQ(hwndModeless, nullptr);
}

TEST_F(DisplaysGame, KeyFOnTheCruiserInTheUnitWindowOpensItsActiveUnitDisplay) {
  Unit* cruiser = UnitNamed("Resolute");
  ASSERT_NE(cruiser, nullptr);
  // With 420 damage points in the class, a loss of 100 must show as 320/420.
  cruiser->Damage = 100;
  ActUnitPtr = cruiser;
  ActGroupPtr = cruiser->Group;
  svSetActiveWindow(7);
  new_mini_report(nullptr);
  ASSERT_TRUE(fEnableFull);
  ASSERT_TRUE(cruiser->Signature & 16) << "the cruiser's radar radiates";
  // Clears both sonar bits, 0x100 and 0x400, so that switching to the sonar report can only stop
  // the radar sound.
  cruiser->Signature = uint16_t(cruiser->Signature & ~0x500);
  SetSoundOutput(SoundOutput::Recording);
  soundOn = 1;
  // Clearing after recording is switched on makes the counts below start from zero.
  ClearSoundEvents();
  bool opened = false, saved = false;
  std::vector<std::string> soundsOpen, soundsToggled;
  std::string name, damage, speed, caption, toggledCaption;
  WinTestSetIdleHook([&] {
    HWND modal = GetActiveWindow();
    // The flag makes the script run once, and item 1066 picks this dialog out from other active
    // windows.
    if (!opened && modal && GetDlgItem(modal, 1066)) {
      opened = true;
      name = ItemText(modal, 1042) + "|" + ItemText(modal, 1031);
      damage = ItemText(modal, 1038) + "|" + ItemText(modal, 1035);
      speed = ItemText(modal, 1037) + "|" + ItemText(modal, 1036);
      caption = Caption(modal);
      saved = WinTestSaveWindowPng(modal, Output("active-unit-display.png").c_str());
      soundsOpen = SoundEvents();
      // Sent rather than posted, so caption and sounds already reflect the toggle when they are
      // read. The recording accumulates: one event before, two after.
      SendMessage(modal, WM_COMMAND, 1044, 0);
      soundsToggled = SoundEvents();
      toggledCaption = Caption(modal);
      PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    }
  });
  SetFocus(hwndUnit);
  // The dialog runs its course inside this call, so everything the hook collects is ready when it
  // returns.
  HandleChar('F', 0, 0);
  WinTestSetIdleHook(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(saved);
  EXPECT_EQ(name, "Name:|Resolute");
  EXPECT_EQ(damage, "Damage Points:|320/420");
  EXPECT_EQ(speed, "Maximum Speed:|" + std::to_string(cruiser->MaxSpeed) + "/30 kts");
  EXPECT_EQ(caption, " Radar Report for CG Resolute ");
  EXPECT_EQ(toggledCaption, " Sonar Report for CG Resolute ");
  // The radar loops while the radar chart shows; the silent sonar plays nothing.
  ASSERT_EQ(soundsOpen.size(), 1u);
  EXPECT_NE(soundsOpen[0].find("loop"), std::string::npos) << soundsOpen[0];
  ASSERT_EQ(soundsToggled.size(), 2u);
  EXPECT_EQ(soundsToggled[1], "stop");
  SetSoundOutput(SoundOutput::Null);
}

}  // namespace
