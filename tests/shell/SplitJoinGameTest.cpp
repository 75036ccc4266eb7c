// Split and join orders on a running game of the sample battleset, headless: a ship split off
// the carrier group with Ctrl+8 sails in a group of its own two game seconds later, and a join
// with Ctrl+7 against a distant group says how far they must close. Both dialogs are saved as
// pictures to the test output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/GroupPicker.h"
#include "dialogs/SplitJoinDialog.h"
#include "platform/WinDialog.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/MessageText.h"
#include "shell/MenuCommands.h"
#include "sim/EventQueue.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/shell/GameTestAids.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

// Folder of the battleset compiled by the build. The tests skip when it hasn't been made.
const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

// Walks the list of all units and returns the first with exactly this name, or null when there is
// none.
Unit* UnitNamed(const char* name) {
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (std::string(u->Name) == name) return u;
  return nullptr;
}
// Follows GroupNext, the chain within one group, and not Next, which runs through the units of the
// whole game.
int UnitsOf(const Group* g) {
  int n = 0;
  for (const Unit* u = g->Units; u; u = u->GroupNext) ++n;
  return n;
}
int ListCount(HWND dlg, int id) { return int(SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0)); }
std::string ListRow(HWND dlg, int id, int row) {
  char text[64] = {};
  SendDlgItemMessage(dlg, id, LB_GETTEXT, WPARAM(row), LPARAM(text));
  return text;
}
// Reads the state from the full-screen window's own menu, so it shows what the last menu update
// left there.
bool Grey(int id) { return (GetMenuState(GetMenu(hwndFullScreen), UINT(id), MF_BYCOMMAND) & MF_GRAYED) != 0; }

// The loop's message pump alone (accelerators first), without a simulation update.
void PumpMessages() {
  // A key press that matches an accelerator becomes a command and is not dispatched again. A modal
  // dialog opened by that command runs inside this call, so the hooks have finished their work
  // when it returns.
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (haccMain && TranslateAccelerator(hwndFullScreen, haccMain, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Runs the loop until an update has run (the fake clock jumps to the next due update).
class SplitJoinGame : public ::testing::Test {
 protected:
  // Starts the sample game and brings it to a steady state with the group window in use, so that a
  // key press reaches the right window.
  void SetUp() override {
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
    Unit* sovereign = UnitNamed("Sovereign");
    ASSERT_NE(sovereign, nullptr);
    carrier = sovereign->Group;
    ActGroupPtr = carrier;
    svSetActiveWindow(3);
    CenterGroupWindow(1);
    for (int i = 0; i < 5; ++i) CommandStep();
    // Set again after the five steps, so the carrier group is active whatever they did. FixTheMenu
    // must come after it, since the menu depends on the active group.
    ActGroupPtr = carrier;
    FixTheMenu();
    SetFocus(hwndGroup);
  }
  void TearDown() override {
    // The hooks go before the game closes, so that nothing opened or idle during closing calls
    // into a test that has ended.
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    scripted_selector::CloseGame();
  }
  // Points at the game's own record, which belongs to the game and is gone once it closes.
  Group* carrier = nullptr;
};

TEST_F(SplitJoinGame, CtrlEightSplitsAShipOffTheCarrierGroup) {
  Unit* tanager = UnitNamed("Tanager");
  ASSERT_NE(tanager, nullptr);
  ASSERT_EQ(tanager->Group, carrier);
  const int units = UnitsOf(carrier);
  // A ship must stay behind for the split to make two groups.
  ASSERT_GE(units, 2);
  const std::string picture = std::string(SEAVANE_TEST_OUTPUT) + "/split-group.png";
  HWND mover = nullptr;
  int step = 0, leftRows = 0, rowsBefore = 0;
  bool saved = false;
  std::string caption, moved;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 158) return;
    mover = dlg;
    char text[64] = {};
    GetWindowText(dlg, text, sizeof text);
    caption = text;
    rowsBefore = ListCount(dlg, 1242);
    // Finds the ship by name because its row depends on the order of units in the group. Setting
    // the selection alone doesn't tell the dialog, so the change is sent too, before Move is
    // posted.
    for (int row = 0; row < rowsBefore; ++row) {
      if (ListRow(dlg, 1242, row).find("Tanager") == std::string::npos) continue;
      SendDlgItemMessage(dlg, 1242, LB_SETCURSEL, WPARAM(row), 0);
      SendMessage(dlg, WM_COMMAND, MAKEWPARAM(1242, LBN_SELCHANGE), LPARAM(GetDlgItem(dlg, 1242)));
    }
    PostMessage(dlg, WM_COMMAND, 1244, 0);
  });
  WinTestSetIdleHook([&] {
    // Waits until the right list holds the moved ship. A ship moves whole, so no question about
    // numbers comes first.
    if (step != 0 || !IsWindow(mover) || ListCount(mover, 1243) != 1) return;
    leftRows = ListCount(mover, 1242);
    moved = ListRow(mover, 1243, 0);
    saved = WinTestSaveWindowPng(mover, picture.c_str());
    PostMessage(mover, WM_COMMAND, IDOK, 0);
    step = 1;
  });
  // A target group left from an earlier order is set aside for the split and kept.
  Group* earlier = UnitNamed("Ohmara")->Group;
  TarGroupPtr = earlier;
  // With the clock held, GameTime is still the time of the order when the event is checked below
  // for GameTime + 2.
  WinTestSetClockAutoAdvance(0);  // no update while the order is given
  EventBreakFlag = 0;
  WinTestKeyPress('8', FCONTROL);
  PumpMessages();
  WinTestSetIdleHook(nullptr);
  ASSERT_EQ(step, 1) << "the dialog opened and OK was pressed";
  EXPECT_EQ(caption, "Split Group");
  EXPECT_GE(rowsBefore, 2);
  EXPECT_EQ(leftRows, rowsBefore - 1);
  EXPECT_NE(moved.find("Tanager"), std::string::npos) << moved;
  EXPECT_TRUE(saved) << picture;
  EXPECT_EQ(EventBreakFlag, 1);
  // Both items are grey right after the order. The later check of 40015 shows that updates bring
  // it back.
  EXPECT_TRUE(Grey(40014));
  EXPECT_TRUE(Grey(40015));
  EXPECT_EQ(TarGroupPtr, earlier);
  EXPECT_EQ(ActGroupPtr, carrier);

  SeavaneEvent* split = nullptr;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (SeavaneEventType(e) == kEvSplitGroup) split = e;
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->Group, carrier);
  // The event is addressed to the group as a whole, and its data names the ship that leaves.
  EXPECT_EQ(split->Unit, kWholeGroup);
  EXPECT_EQ(split->Time, GameTime + 2);
  const EventData d = SeavaneEventData(split);
  EXPECT_EQ(std::vector<uint8_t>(d.data, d.data + d.len), (std::vector<uint8_t>{1, tanager->Number, 1}));
  EXPECT_EQ(tanager->Group, carrier) << "the dialog itself changes nothing";

  // Two game seconds later the ship sails in a group of its own (staff reports meanwhile are
  // answered unattended).
  WinTestSetClockAutoAdvance(1);
  fAutoTest = 1;
  // The time is copied because the updates below carry out the event, after which its record must
  // not be read.
  const int32_t due = split->Time;
  while (GameTime < due) RunOneUpdate();
  Group* own = tanager->Group;
  ASSERT_NE(own, carrier);
  ASSERT_TRUE(IsValidGroup(own));
  EXPECT_EQ(UnitsOf(own), 1);
  EXPECT_EQ(UnitsOf(carrier), units - 1);
  EXPECT_EQ(own->Side, FriendlySide);
  EXPECT_GE(own->Speed, 5);
  EXPECT_FALSE(Grey(40015)) << "the menu is up to date again";
  const int32_t lat = tanager->Lat, lon = tanager->Lon;
  // The new group needs some updates to cover ground. A change in either coordinate is enough, as
  // its course isn't fixed here.
  for (int i = 0; i < 30; ++i) RunOneUpdate();
  EXPECT_TRUE(tanager->Lat != lat || tanager->Lon != lon) << "it sails";
  EXPECT_EQ(tanager->Group, own);
  fAutoTest = 0;
}

TEST_F(SplitJoinGame, CtrlSevenAgainstADistantGroupSaysHowFarToClose) {
  Unit* ohmara = UnitNamed("Ohmara");
  ASSERT_NE(ohmara, nullptr);
  Group* distant = ohmara->Group;
  int32_t allowed = 0, measured = 0;
  JoinDistances(carrier, distant, &allowed, &measured);
  // The game itself supplies the distance, so this makes sure the groups really are too far apart
  // for the refusal to be expected.
  ASSERT_GT(measured, allowed);
  const std::string expected =
      "Sir, these groups must close " + std::to_string(DU_NM(measured - allowed)) + " NM before they can join!";
  const std::string picture = std::string(SEAVANE_TEST_OUTPUT) + "/cant-join.png";
  int step = 0;
  bool saved = false, moverOpened = false;
  std::string title, text;
  HWND box = nullptr;
  // Handles two windows in turn: first the picker, where it selects the distant group and presses
  // OK, then the message box, which it saves and closes. Clearing box keeps the box from being
  // answered twice.
  WinTestSetIdleHook([&] {
    if (box && IsWindow(box) && GetActiveWindow() == box) {
      saved = WinTestSaveWindowPng(box, picture.c_str());
      PostMessage(box, WM_COMMAND, IDOK, 0);
      box = nullptr;
      return;
    }
    // The picker is recognised by its list, control 1143, in the current modeless window.
    if (step != 0 || !IsWindow(hwndModeless) || !GetDlgItem(hwndModeless, 1143)) return;
    const int row = FindScrollRow(distant);
    ASSERT_GE(row, 0) << "the picker lists the group";
    SendDlgItemMessage(hwndModeless, 1143, LB_SETCURSEL, WPARAM(row), 0);
    SendMessage(hwndModeless, WM_COMMAND, MAKEWPARAM(1143, LBN_SELCHANGE), LPARAM(GetDlgItem(hwndModeless, 1143)));
    PostMessage(hwndModeless, WM_COMMAND, IDOK, 0);
    step = 1;
  });
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 158) moverOpened = true;
    if (tpl->id != 152) return;
    title = dtitle;
    // The message is broken over several lines to fit the box. Joining the lines that aren't empty
    // with single spaces gives back the sentence to compare.
    for (const char* line : dtext) {
      if (!*line) continue;
      if (!text.empty()) text += ' ';
      text += line;
    }
    box = dlg;
  });
  WinTestSetClockAutoAdvance(0);
  WinTestKeyPress('7', FCONTROL);
  PumpMessages();
  WinTestSetIdleHook(nullptr);
  EXPECT_EQ(step, 1) << "the picker opened";
  // The chosen target stays set even though the join is refused.
  EXPECT_EQ(TarGroupPtr, distant);
  EXPECT_EQ(title, "Can't Join");
  EXPECT_EQ(text, expected);
  EXPECT_TRUE(saved) << picture;
  EXPECT_FALSE(moverOpened);
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) EXPECT_NE(SeavaneEventType(e), kEvJoinGroups);
}

}  // namespace
