// Attack orders on a running game of the sample battleset, headless: the bearing-only attack of
// the carrier group from key B to the attack event, the attack order's picker over the map with
// a click on an enemy symbol, the keys that do nothing, and keys reaching a modeless dialog
// through the main loop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "combat/AttackPlanning.h"
#include "dialogs/AttackOrders.h"
#include "dialogs/SelectMode.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapKeys.h"
#include "shell/MapSymbols.h"
#include "shell/MapWindows.h"
#include "shell/SelectionScreens.h"
#include "sim/EventQueue.h"
#include "sim/Movement.h"
#include "sim/SimulationUpdate.h"
#include "state/ScenarioLoad.h"
#include "sim/StaffMessages.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "tests/shell/GameTestAids.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

// Plays a started game through scripted keys and clicks, then compares the event queue and the
// interface globals with what they were before. Each test installs an idle hook that runs while a
// window waits for input; in the longer tests a step counter moves it on as each expected window
// appears. The key that starts an action comes after the hook is in place, because the hook has to
// answer the windows the key opens. The fixture starts the game anew for each test and closes it
// in a fixed order.
const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

// Tests compare this count before and after an action instead of expecting a fixed number, as the
// battleset may have attack events of its own in the queue.
int AttackEvents(Group* g) {
  int n = 0;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == g && SeavaneEventType(e) == kEvAttack) ++n;
  return n;
}

class AttackGame : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT leaves SetUp early, but TearDown still runs, which is why that one
  // first checks that the main window exists.
  void SetUp() override {
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
    carrier = GroupWithUnit("Resolute");
    ASSERT_NE(carrier, nullptr);
    // Both ships must be in one group; this confirms that the group found is the one the tests are
    // written for.
    ASSERT_EQ(carrier, GroupWithUnit("Redoubt"));
    ActGroupPtr = carrier;
    svSetActiveWindow(3);
    CenterGroupWindow(1);
    // A few turns of the main loop let the recentred map settle before a test converts positions
    // into screen points.
    for (int i = 0; i < 5; ++i) CommandStep();
  }
  // The idle hook goes first, as it refers to variables of the finished test. The message hook
  // must be in place before WM_CLOSE, so that a question raised by closing gets the answer 1 and
  // does not wait. The game's memory is released only after the window has closed.
  void TearDown() override {
    if (!IsWindow(hwndFullScreen)) return;
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    ShowAllFlag = false;
    SetMessageDialogHook([](int) -> int16_t { return 1; });
    SendMessage(hwndFullScreen, WM_CLOSE, 0, 0);
    SetMessageDialogHook(nullptr);
    EndGame();
    delete_old_memory();
    ReleaseDeadRecords();
  }
  Group* carrier = nullptr;
};

TEST_F(AttackGame, ABearingOnlyAttackOfTheCarrierGroupFromKeyBToTheAttackEvent) {
  // A point 20 nm north of the group, on the Group map.
  const int32_t aimLat = carrier->Lat - NM_DU(20), aimLon = carrier->Lon;
  int32_t mx = 0, my = 0;
  // Longitude is passed first because it becomes the x value. The result goes from map to screen
  // coordinates, and the click later adds xGroupOffset, which applies to x only.
  LatToMap(aimLon, aimLat, &mx, &my);
  int16_t sx = 0, sy = 0;
  MapToOpScrn(mx, my, &sx, &sy);
  int step = 0;
  // Each flag starts at the opposite of what is expected at the end, so a hook that never runs
  // makes the test fail.
  bool okBefore = true, okAfter = false, menusGrey = false, savedAllocation = false;
  int32_t clickedLat = 0, clickedLon = 0;
  const int eventsBefore = AttackEvents(carrier);
  WinTestSetIdleHook([&] {
    HWND modal = GetActiveWindow();
    if (step == 0 && IsWindow(hwndModeless)) {
      okBefore = IsWindowEnabled(GetDlgItem(hwndModeless, IDOK));
      HMENU menu = GetMenu(hwndFullScreen);
      menusGrey = (GetMenuState(menu, 2, MF_BYPOSITION) & MF_GRAYED) != 0;
      WinTestClick(hwndGroup, sx + xGroupOffset, sy);
      step = 1;
    } else if (step == 1 && IsWindow(hwndModeless)) {
      // Read on a later idle call than the click, when the picker has had the chance to take the
      // point and enable OK. The stored position is kept to compare with the finished event.
      okAfter = IsWindowEnabled(GetDlgItem(hwndModeless, IDOK));
      clickedLat = DialMouseLat;
      clickedLon = DialMouseLon;
      PostMessage(hwndModeless, WM_COMMAND, IDOK, 0);
      step = 2;
    } else if (step == 2 && modal && GetDlgItem(modal, 1151)) {
      // The allocation is recognised by its list 1151. Attacker and weapon must both be selected
      // before the button 1149 acts on them.
      HWND attackers = GetDlgItem(modal, 1151);
      const int resolute = RowOf(attackers, "Resolute", 2);
      ASSERT_GE(resolute, 0);
      ListView_SetItemState(attackers, resolute, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      HWND loaded = GetDlgItem(modal, 1152);
      const int tarn = RowOf(loaded, "Tarn", 0);
      ASSERT_GE(tarn, 0) << "the cruiser's bearing-only missile is listed";
      ListView_SetItemState(loaded, tarn, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      // Pressed twice for the 2 rounds expected in the event. The messages are sent, not posted,
      // so both presses are done before the next step.
      SendMessage(modal, WM_COMMAND, 1149, 0);
      SendMessage(modal, WM_COMMAND, 1149, 0);
      step = 3;
    } else if (step == 3 && modal && GetDlgItem(modal, 1151)) {
      savedAllocation = WinTestSaveWindowPng(modal, (std::string(SEAVANE_TEST_OUTPUT) + "/weapons-allocation.png").c_str());
      PostMessage(modal, WM_COMMAND, IDOK, 0);
      step = 4;
    }
  });
  SetFocus(hwndGroup);
  // The aim point picker and the allocation both run to their end inside this call, so the hook
  // can be removed directly after it.
  HandleChar('B', 0, 0);
  WinTestSetIdleHook(nullptr);
  EXPECT_EQ(step, 4);
  EXPECT_TRUE(savedAllocation);
  EXPECT_FALSE(okBefore) << "OK waits for a point";
  EXPECT_TRUE(okAfter) << "a point inside the oval";
  EXPECT_TRUE(menusGrey);
  EXPECT_EQ(hwndModeless, nullptr);
  EXPECT_EQ(InBOAttack, 0);
  EXPECT_EQ(DisplayProc, nullptr);
  EXPECT_EQ(GetMenuState(GetMenu(hwndFullScreen), 2, MF_BYPOSITION) & MF_GRAYED, 0u);
  ASSERT_EQ(AttackEvents(carrier), eventsBefore + 1);
  SeavaneEvent* ev = nullptr;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == carrier && SeavaneEventType(e) == kEvAttack) ev = e;
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->Time, GameTime) << "due now";
  EXPECT_EQ(ev->Unit, kWholeGroup);
  const EventData d = SeavaneEventData(ev);
  // The data starts with the number of entries, and the first entry follows one byte later.
  ASSERT_EQ(AttackListEntries(d.data), 1);
  const AttackEntry e = DecodeAttackEntry(d.data + 1);
  EXPECT_EQ(e.Rounds, 2);
  // A bearing-only attack names no real group, so the place to attack is carried by the aim point
  // in the entry.
  EXPECT_STREQ(e.TargetId, "??S");
  EXPECT_EQ(e.AimLat, clickedLat);
  EXPECT_EQ(e.AimLon, clickedLon);
  int32_t du = 0, bearing = 0;
  // The entry must match the clicked position exactly, but the intended point only within 2 nm,
  // because a click falls on whole pixels.
  FindRangeBearing(aimLat, aimLon, e.AimLat, e.AimLon, &du, &bearing);
  EXPECT_LT(DU_NM(du), 2) << "aimed at the clicked point";
  Unit* resolute = nullptr;
  for (Unit* u = carrier->Units; u; u = u->GroupNext)
    if (std::string(u->Name) == "Resolute") resolute = u;
  ASSERT_NE(resolute, nullptr);
  EXPECT_EQ(e.Attacker, resolute->Number);
}

TEST_F(AttackGame, TheAttackOrdersPickerOverTheMapPicksAnEnemyByItsSymbol) {
  WinTestKeyPress('S', FCONTROL | FALT);
  for (int i = 0; i < 5; ++i) CommandStep();
  ASSERT_TRUE(ShowAllFlag) << "Ctrl+Alt+S shows all";
  int step = 0;
  Group* clicked = nullptr;
  // Two different start values, so the later comparison cannot succeed when the hook has set
  // neither of them.
  int rowOfClicked = -2, selectedRow = -1;
  std::string title, closing;
  const int eventsBefore = AttackEvents(carrier);
  int boxes = 0;
  bool savedPicker = false, pickerMenuGrey = false;
  WinTestSetIdleHook([&] {
    HWND modal = GetActiveWindow();
    if (step == 0 && IsWindow(hwndModeless)) {
      char text[64] = {};
      GetDlgItemText(hwndModeless, 100, text, sizeof text);
      title = text;
      RECT rc;
      GetClientRect(hwndGroup, &rc);
      // Takes the first surface group whose symbol lies at least 10 pixels inside the window, so
      // that the click surely lands on the map.
      for (Group* g = Bhead.FirstGroup; g && !clicked; g = g->Next)
        if ((g->Flags & 1) && g->OpShown && g->Type == 'S' && g->OpX > 10 && g->OpY > 10 &&
            g->OpX + xGroupOffset < rc.right - 10 && g->OpY < rc.bottom - 10)
          clicked = g;
      if (!clicked) {
        PostMessage(hwndModeless, WM_COMMAND, IDCANCEL, 0);
        // No branch of the hook handles step 9. The hook stays idle from here and the test fails
        // at its check of the clicked group.
        step = 9;
        return;
      }
      WinTestClick(hwndGroup, clicked->OpX + xGroupOffset, clicked->OpY);
      step = 1;
    } else if (step == 1 && IsWindow(hwndModeless)) {
      // The loop is run on so that the click takes effect and the windows are redrawn before the
      // picture is saved and the selection read.
      for (int i = 0; i < 3; ++i) CommandStep();
      InvalidateRect(nullptr, nullptr, TRUE);
      savedPicker = SaveFrameWithPopup(hwndModeless, std::string(SEAVANE_TEST_OUTPUT) + "/group-picker.png");
      pickerMenuGrey = (GetMenuState(GetMenu(hwndFullScreen), 1, MF_BYPOSITION) & MF_GRAYED) != 0;
      selectedRow = int(SendDlgItemMessage(hwndModeless, 1143, LB_GETCURSEL, 0, 0));
      int row = 0;
      // Works out the expected row on its own: the picker is taken to list, in order, the groups
      // with the lowest flag bit set, so groups without it do not count.
      for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
        if (!(g->Flags & 1)) continue;
        if (g == clicked) rowOfClicked = row;
        ++row;
      }
      PostMessage(hwndModeless, WM_COMMAND, IDOK, 0);
      step = 2;
    } else if (step >= 2 && step < 9 && modal && modal != hwndFullScreen) {
      // The target type and the attack kind are taken as offered (surface, missiles); the
      // closing question, or anything else, is cancelled.
      char text[300] = {}, caption[64] = {};
      GetDlgItemText(modal, 1141, text, sizeof text);
      GetWindowText(modal, caption, sizeof caption);
      if (*text) closing = text;
      ++boxes;
      const std::string asked = caption;
      if (asked == "Attack Target Type") CheckRadioButton(modal, 1160, 1162, 1160);
      // Only the two known questions are accepted; anything else is cancelled, so no attack can be
      // posted. The step stays at 3, and each further box comes through this branch again.
      const bool take = asked == "Attack Target Type" || asked == "Ship vs. Ship Attack";
      PostMessage(modal, WM_COMMAND, take ? IDOK : IDCANCEL, 0);
      step = 3;
    }
  });
  // Message boxes are answered with 0 here. The hook is removed before the test ends, as TearDown
  // needs the answer 1.
  SetMessageDialogHook([](int) -> int16_t { return 0; });
  WinTestKeyPress('1', FCONTROL);
  for (int i = 0; i < 10; ++i) CommandStep();
  WinTestSetIdleHook(nullptr);
  SetMessageDialogHook(nullptr);
  ASSERT_NE(clicked, nullptr) << "an enemy surface group on the map";
  EXPECT_EQ(title, "Select Enemy Target");
  EXPECT_TRUE(savedPicker);
  EXPECT_TRUE(pickerMenuGrey);
  EXPECT_EQ(selectedRow, rowOfClicked) << "the click selects the symbol's row";
  EXPECT_EQ(TarGroupPtr, clicked);
  EXPECT_GE(boxes, 1);
  EXPECT_FALSE(closing.empty()) << "out of reach: the staff offers to close";
  EXPECT_EQ(AttackEvents(carrier), eventsBefore) << "Cancel posts nothing";
  EXPECT_EQ(hwndModeless, nullptr);
  EXPECT_EQ(InGroupSelect, 0);
}

TEST_F(AttackGame, KeyBDoesNothingForTheUnitWindowAnEnemyGroupOrDuringAPicker) {
  int opened = 0;
  // Cancels whatever opens, so that a wrongly opened picker is counted and does not block the
  // test.
  WinTestSetIdleHook([&] {
    if (IsWindow(hwndModeless)) {
      ++opened;
      PostMessage(hwndModeless, WM_COMMAND, IDCANCEL, 0);
    }
  });
  ActiveWindow = 7;
  HandleChar('B', 0, 0);
  ActiveWindow = 3;
  Group* enemy = nullptr;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g->Side == EnemySide) enemy = g;
  ASSERT_NE(enemy, nullptr);
  ActGroupPtr = enemy;
  HandleChar('B', 0, 0);
  ActGroupPtr = carrier;
  // Set by hand to imitate an open picker, without the windows that a real one would bring.
  InGroupSelect = 1;
  HandleChar('B', 0, 0);
  HandleChar(VK_SPACE, 0, 0);
  InGroupSelect = 0;
  EXPECT_EQ(ActGroupPtr, carrier) << "Space leaves the selection alone while a picker is open";
  EXPECT_EQ(opened, 0);
  // Shows that the zero before it means something: with the window, group and picker flag back to
  // normal, the same key and hook do count one opening.
  HandleChar('B', 0, 0);
  EXPECT_EQ(opened, 1) << "and for the player's group it opens the aim point";
  WinTestSetIdleHook(nullptr);
}

// The main loop hands keys to an open modeless dialog: Escape there is its Cancel.
TEST_F(AttackGame, TheMainLoopRoutesKeysToAnOpenModelessDialog) {
  ASSERT_NE(CreateSelectModeDialog(162, [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
              if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
                CloseSelectModeDialog(dlg);
                return TRUE;
              }
              return msg == WM_INITDIALOG;
            }, 0),
            nullptr);
  // The handle is copied because hwndModeless is cleared on closing, and the test still needs to
  // ask whether this window is gone.
  HWND dlg = hwndModeless;
  SetFocus(GetDlgItem(dlg, IDOK));
  WinTestKeyPress(VK_ESCAPE);
  // Stops as soon as the dialog closes and gives up after five steps, so a lost key fails the test
  // and does not hang it.
  for (int i = 0; i < 5 && IsWindow(dlg); ++i) CommandStep();
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(hwndModeless, nullptr);
}

}  // namespace
