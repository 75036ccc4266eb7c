// The reports on a running game of the sample battleset, headless: the carrier's status from key
// F, the weather report from Ctrl+W, Order of Battle from Ctrl+B reaching a unit display and a
// base's report, and Game Status from Ctrl+H with the sides' flags. Each dialog is saved to the
// test output.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/GameStatusDialog.h"
#include "dialogs/GroupPicker.h"
#include "dialogs/MiniReport.h"
#include "platform/WinTest.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapKeys.h"
#include "sim/Movement.h"
#include "state/BattlesetParameters.h"
#include "state/Records.h"
#include "state/Options.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

std::string Output(const char* name) { return std::string(SEAVANE_TEST_OUTPUT) + "/" + name; }

// The zeroed buffer makes the result empty when no text is written. With its 128 bytes, a text of
// 128 characters or more comes back cut to 127, so compare only short items through it.
std::string ItemText(HWND dlg, int id) {
  char text[128] = {};
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}

std::string Caption(HWND w) {
  char text[128] = {};
  GetWindowText(w, text, sizeof text);
  return text;
}

// The dialogs opened while a script runs, newest last, with their templates.
struct Opened {
  HWND dlg;
  int tpl;
};

// Each test starts a real game, finds the two groups it reports on and notes each dialog as it is
// created. A report runs its own message loop, so a test can't look at it after the key press: it
// installs an idle hook, which reads the open dialog and posts the command that closes it. The
// values copied out by the hook are checked once the dialog is gone.
class ReportsGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown still runs after a skip or a failed assertion here, so what it calls is also
    // reached when no game was started.
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
    // The groups are kept rather than the named units, since the reports are chosen from the
    // active group. The loop doesn't stop at a match: if two units bore the same name, the last
    // one found would count.
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      for (Unit* u = g->Units; u; u = u->GroupNext) {
        if (std::strcmp(u->Name, "Sovereign") == 0) carrier = g;
        if (std::strcmp(u->Name, "Kestrel Field") == 0) base = g;
      }
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(base, nullptr);
    ActGroupPtr = carrier;
    svSetActiveWindow(3);
    // These steps run before the dialog hook is set, so a dialog created during them is not
    // recorded in the list the tests search.
    for (int i = 0; i < 5; ++i) CommandStep();
    SetDialogInitHook([this](HWND dlg, const DialogTemplate* tpl) { opened.push_back({dlg, tpl ? tpl->id : 0}); });
  }
  void TearDown() override {
    // The idle hooks capture locals of a test body and the dialog hook captures this fixture, so
    // both are taken off before the game is closed.
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    scripted_selector::CloseGame();
  }
  // The newest dialog still open, when it is of the template.
  HWND Open(int tpl) const {
    // The search ends at the newest dialog that still exists, whatever its template. With 170 open
    // over 116, Open(170) gives its handle and Open(116) gives null until 170 has closed; the
    // Order of Battle script relies on this to know when it is back on top.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
      if (IsWindow(it->dlg)) return it->tpl == tpl ? it->dlg : nullptr;
    return nullptr;
  }
  // A key press made with WinTestKeyPress is handled in these steps. A dialog it opens runs its
  // whole life inside one of them, so ten steps are enough however long the script in the idle
  // hook is.
  void Pump() {
    for (int i = 0; i < 10; ++i) CommandStep();
  }
  Group* carrier = nullptr;
  Group* base = nullptr;
  std::vector<Opened> opened;
};

TEST_F(ReportsGame, KeyFShowsTheCarriersStatus) {
  new_mini_report(nullptr);
  // The full report is asked for only after the mini report has left fEnableFull at 1, so a
  // failure here is told apart from a failure of the key itself.
  ASSERT_EQ(fEnableFull, 1);
  const Unit* sovereign = carrier->Units;
  ASSERT_EQ(sovereign->Type, 'C');
  std::string caption, name, total, heading, cell;
  bool saved = false;
  const HCURSOR cursor = GetCursor();
  WinTestSetIdleHook([&] {
    if (HWND dlg = Open(172)) {
      caption = Caption(dlg);
      name = ItemText(dlg, 111);
      total = ItemText(dlg, 113);
      heading = ItemText(dlg, 120);
      cell = ItemText(dlg, 126);
      saved = WinTestSaveWindowPng(dlg, Output("status-carrier.png").c_str());
      // The close is posted, not sent, so the dialog handles it in its own loop after this hook
      // has returned and the picture has been saved.
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }
  });
  SetFocus(hwndGroup);
  // The handler is called directly, so no pumping is needed: it returns after the dialog has
  // closed, which is why the window must no longer exist below.
  HandleChar('F', 0, 0);
  WinTestSetIdleHook(nullptr);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back().tpl, 172);
  EXPECT_FALSE(IsWindow(opened.back().dlg));
  EXPECT_EQ(caption, std::string("Current Status for ") + SideName[0] + " Carrier Unit: " + carrier->Id);
  EXPECT_EQ(name, "Sovereign");
  uint16_t airPlanes, airHelos, readyPlanes, readyHelos, planes, helos;
  count_all_planes(sovereign, 1, &airPlanes, &airHelos, &readyPlanes, &readyHelos, &planes, &helos);
  // The total takes in aircraft aboard and airborne, planes and helicopters. The two ready counts
  // are left out of the sum.
  EXPECT_EQ(total, std::to_string(planes + helos + airPlanes + airHelos));
  EXPECT_GT(planes, 0);
  EXPECT_FALSE(heading.empty());
  EXPECT_FALSE(cell.empty()) << "every matrix cell holds a count or --";
  EXPECT_TRUE(saved);
  EXPECT_EQ(GetCursor(), cursor) << "the cursor comes back";
}

TEST_F(ReportsGame, CtrlWShowsTheWeatherItems) {
  std::vector<std::string> items;
  std::string caption;
  bool saved = false;
  WinTestSetIdleHook([&] {
    if (HWND dlg = Open(165)) {
      caption = Caption(dlg);
      for (int id = 17; id <= 23; ++id) items.push_back(ItemText(dlg, id));
      saved = WinTestSaveWindowPng(dlg, Output("weather-report.png").c_str());
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }
  });
  SetFocus(hwndGroup);
  WinTestKeyPress('W', FCONTROL);
  Pump();
  WinTestSetIdleHook(nullptr);
  EXPECT_EQ(caption, std::string("Weather Report for ") + SideName[0] + " Carrier Group: " + carrier->Id);
  // Ids 17 to 23 make seven items. The hook appends on each call that finds the dialog, so a
  // second look would give fourteen and fail here too.
  ASSERT_EQ(items.size(), 7u);
  for (const std::string& item : items) EXPECT_FALSE(item.empty());
  EXPECT_NE(items[1].find(" nm"), std::string::npos) << items[1];
  EXPECT_NE(items[2].find(" deg @ "), std::string::npos) << items[2];
  EXPECT_TRUE(saved);
}

// The idle hook is a small state machine: each step waits for the dialog it needs to be on top,
// acts once and moves the number on, so repeated idle calls do nothing twice. A dialog that never
// appears leaves the number short of 7, which the first check after the run reports.
TEST_F(ReportsGame, CtrlBReachesAUnitDisplayAndABasesReport) {
  int step = 0;
  std::string label, groupButton, unitButton, unitRow, batchRow, baseCaption;
  struct Seen {
    HWND dlg = nullptr;
    int tpl = 0;
    std::string caption;
  } unitDisplay, classBrowser;
  int rows = 0;
  Group* groupDuringReport = nullptr;
  int16_t windowDuringReport = 0;
  bool saved = false;
  // The dialog Order of Battle opened over itself, closed with Escape.
  auto closeOver = [&](Seen* seen) {
    const Opened& top = opened.back();
    // The newest record may be Order of Battle itself, when nothing has opened over it yet, or, in
    // step 3, the unit display already closed in step 1. Both mean the expected dialog isn't up,
    // so the caller tries again at the next idle call.
    if (top.tpl == 116 || !IsWindow(top.dlg)) return false;
    *seen = {top.dlg, top.tpl, Caption(top.dlg)};
    PostMessage(top.dlg, WM_COMMAND, IDCANCEL, 0);
    return true;
  };
  auto row = [](HWND units, int r) {
    char text[64] = {};
    ListView_GetItemText(units, r, 0, text, sizeof text);
    // The row is both selected and focused, as a click would leave it, before the button is
    // pressed for it.
    ListView_SetItemState(units, r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return std::string(text);
  };
  WinTestSetIdleHook([&] {
    HWND oob = Open(116);
    if (step == 0 && oob) {
      label = ItemText(oob, 10);
      groupButton = ItemText(oob, 1056);
      HWND groups = GetDlgItem(oob, 1057);
      SendMessage(groups, LB_SETCURSEL, WPARAM(FindScrollRow(carrier)), 0);
      // LB_SETCURSEL sends no notification of its own, so the selection change is sent by hand;
      // without it the dialog would not learn of the new group and the unit list would not follow.
      SendMessage(oob, WM_COMMAND, MAKEWPARAM(1057, LBN_SELCHANGE), LPARAM(groups));
      HWND units = GetDlgItem(oob, 1058);
      SetFocus(units);
      // Button 1056 serves both lists and its caption follows the focus, so it is read once before
      // and once after the focus moves to the units.
      unitButton = ItemText(oob, 1056);
      rows = ListView_GetItemCount(units);
      unitRow = row(units, 0);
      saved = WinTestSaveWindowPng(oob, Output("order-of-battle.png").c_str());
      PostMessage(oob, WM_COMMAND, 1056, 0);
      step = 1;
    } else if (step == 1 && closeOver(&unitDisplay)) {
      step = 2;
    } else if (step == 2 && oob) {
      batchRow = row(GetDlgItem(oob, 1058), 1);
      PostMessage(oob, WM_COMMAND, 1056, 0);
      step = 3;
    } else if (step == 3 && closeOver(&classBrowser)) {
      step = 4;
    } else if (step == 4 && oob) {
      // The base's own line: its group's report.
      HWND groups = GetDlgItem(oob, 1057);
      SendMessage(groups, LB_SETCURSEL, WPARAM(FindScrollRow(base)), 0);
      SendMessage(oob, WM_COMMAND, MAKEWPARAM(1057, LBN_SELCHANGE), LPARAM(groups));
      SetFocus(GetDlgItem(oob, 1058));
      PostMessage(oob, WM_COMMAND, 1056, 0);
      step = 5;
    } else if (step == 5 && Open(170)) {
      baseCaption = Caption(Open(170));
      // Taken while the report is up, since both globals are expected to be back at their old
      // values by the time the test checks them.
      groupDuringReport = ActGroupPtr;
      windowDuringReport = ActiveWindow;
      PostMessage(Open(170), WM_COMMAND, IDOK, 0);
      step = 6;
    } else if (step == 6 && oob) {
      // Command 2 is IDCANCEL, which closes Order of Battle and lets the pumping step that opened
      // it return.
      PostMessage(oob, WM_COMMAND, 2, 0);
      step = 7;
    }
  });
  // Window 7 and the carrier both differ from what the report is expected to set, window 3 and the
  // base, so a missing switch and a missing restore each show up.
  svSetActiveWindow(7);
  ActGroupPtr = carrier;
  WinTestKeyPress('B', FCONTROL);
  Pump();
  WinTestSetIdleHook(nullptr);
  EXPECT_EQ(step, 7);
  EXPECT_EQ(label, std::string(SideName[0]) + " G&roups:");
  EXPECT_EQ(groupButton, "&Group...");
  EXPECT_EQ(unitButton, "&Unit...");
  EXPECT_GT(rows, 4) << "the carrier, its batches and its escorts";
  EXPECT_EQ(unitRow.rfind("00: ", 0), 0u) << unitRow;
  EXPECT_EQ(batchRow.rfind("    ", 0), 0u) << "the carrier's first batch: " << batchRow;
  EXPECT_NE(unitDisplay.dlg, nullptr) << "the unit's display";
  EXPECT_NE(classBrowser.dlg, nullptr) << "the batch's class browser";
  // Either the template or the caption must differ, so the two displays may share one template.
  EXPECT_TRUE(unitDisplay.tpl != classBrowser.tpl || unitDisplay.caption != classBrowser.caption);
  EXPECT_EQ(baseCaption, std::string("Current Status for ") + SideName[0] + " Airfield: " + base->Id);
  EXPECT_EQ(groupDuringReport, base);
  EXPECT_EQ(windowDuringReport, 3);
  EXPECT_EQ(ActGroupPtr, carrier) << "the active group comes back";
  EXPECT_EQ(ActiveWindow, 7) << "and the active window";
  EXPECT_TRUE(saved);
}

TEST_F(ReportsGame, CtrlHDrawsBothSidesFlagsAndNames) {
  std::string pathToPng = Output("game-status.png");
  bool saved = false;
  std::string openFile;
  RECT panels[2] = {};
  RECT dialogRect = {};
  WinTestSetIdleHook([&] {
    if (HWND dlg = Open(160)) {
      saved = WinTestSaveWindowPng(dlg, pathToPng.c_str());
      openFile = ResFileName;
      GetWindowRect(dlg, &dialogRect);
      // Controls 200 and 201 are the panels of sides 0 and 1. The rectangles are in screen
      // coordinates and are made relative to the dialog's corner below, to match the saved
      // picture.
      for (int s = 0; s < 2; ++s) GetWindowRect(GetDlgItem(dlg, 200 + s), &panels[s]);
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }
  });
  SetFocus(hwndGroup);
  WinTestKeyPress('H', FCONTROL);
  Pump();
  WinTestSetIdleHook(nullptr);
  ASSERT_TRUE(saved);
  EXPECT_EQ(openFile, std::string(BattleSetResFileName) + ".res") << "the data file is open again after the flags";
  const QImage image(QString::fromStdString(pathToPng));
  ASSERT_FALSE(image.isNull());
  // Each panel: its colour, and two flags one under the other (two named nations a side).
  const QRgb fills[2] = {qRgb(0, 0, 255), qRgb(255, 0, 0)};
  for (int s = 0; s < 2; ++s) {
    const int x = panels[s].left - dialogRect.left, y = panels[s].top - dialogRect.top;
    // A point 4 pixels in from the lower right corner, clear of the flags and names, shows the
    // bare fill of the panel.
    EXPECT_EQ(image.pixel(x + panels[s].right - panels[s].left - 4, y + panels[s].bottom - panels[s].top - 4),
              fills[s]) << s;
    for (int flag = 0; flag < 2; ++flag) {
      // Flags are 24 by 16, start 4 pixels in and have 2 pixels between them, so their tops lie at
      // y + 4 and y + 22. The sample point is the middle of the flag.
      const int top = y + 4 + flag * (16 + 2);
      EXPECT_NE(image.pixel(x + 4 + 12, top + 8), fills[s]) << "flag " << flag << " of side " << s;
      // The nation's name in white beside its flag.
      int white = 0;
      for (int px = x + 4 + 24 + 4; px < x + 4 + 24 + 44; ++px)
        for (int py = top; py < top + 16; ++py) white += image.pixel(px, py) == qRgb(255, 255, 255);
      EXPECT_GT(white, 10) << "name " << flag << " of side " << s;
    }
    // A third flag would start at y + 40, so its middle at y + 48 must still have the fill colour.
    EXPECT_EQ(image.pixel(x + 4 + 12, y + 4 + 2 * (16 + 2) + 8), fills[s]) << "no third flag on side " << s;
  }
}

}  // namespace
