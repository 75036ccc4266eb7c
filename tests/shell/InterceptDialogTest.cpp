// The air intercept dialog headless: its rows, marks toggled by the button, one order for an air
// group marked twice, the column widths kept, and the target-only filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/InterceptDialog.h"
#include "platform/WinDialog.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "resources/MenuTables.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "sim/InterceptChoice.h"
#include "sim/Seam.h"
#include "sim/StaffMessages.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/fakes/GameRecords.h"

namespace {

// Runs the intercept dialog through HandleIntercept without a user. SetUp builds a target, a
// second group of the same side and an air group of two units, then adds three candidates to the
// global list behind InterceptRecList, two of them against the target. Each test installs a hook
// before the call; it runs as a dialog opens, reads the controls, presses buttons and posts the
// closing command. TearDown removes the hooks and the list before it clears the records.
class InterceptDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    hInst = GetModuleHandle(nullptr);
    RegisterProgramResourceTables();
    FriendlySide = 0;
    target = test_records::MakeGroup('S', 0x1000000, 1);
    test_records::MakeUnit(target, 'S')->Contact = 2;
    test_records::MakeUnit(target, 'U')->Contact = 2;  // two kinds: the attack order asks which
    other = test_records::MakeGroup('S', 0x1000000, 1);
    test_records::MakeUnit(other, 'S')->Contact = 2;
    air = test_records::MakeGroup('A', 0x1000000);
    for (int i = 0; i < 2; ++i) {
      Unit* u = test_records::MakeUnit(air, 'A');
      u->Air = alloc_AirRec();
      // The aircraft counts differ, 4 and 5, so that a row shows which unit it came from.
      u->Air->Count = static_cast<uint8_t>(4 + i);
      std::snprintf(u->Name, sizeof u->Name, "Falcon %d", i);
    }
    TarGroupPtr = target;
    // Answers each message box with 1, so that none waits for a user.
    SetMessageDialogHook([](int) -> int16_t { return 1; });
    AddInterceptScrollRec(target->Units, air->Units, 40);
    AddInterceptScrollRec(target->Units, air->Units->GroupNext, 55);
    // The one candidate against the other group; the target-only showing must leave it out.
    AddInterceptScrollRec(other->Units, air->Units, 70);
  }
  void TearDown() override {
    SetDialogInitHook(nullptr);
    SetMessageDialogHook(nullptr);
    // The list was built from units of the game, so it goes before they do.
    DelInterceptScrollRecList();
    TarGroupPtr = nullptr;
    test_records::ClearGame();
  }
  static std::string Cell(HWND lv, int row, int col) {
    char text[64] = {};
    ListView_GetItemText(lv, row, col, text, sizeof text);
    return text;
  }
  static void Select(HWND lv, int row) {
    LVITEM item;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // stateMask names the bits to change and state gives their new values, so this sets both
    // selection and focus on the row.
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(lv, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
  }
  Group* target = nullptr;
  Group* other = nullptr;
  Group* air = nullptr;
};

TEST_F(InterceptDialog, RowsMarksAndOneOrderForAGroupMarkedTwice) {
  std::vector<std::string> rows;
  std::string info, markOn, markOff;
  int typeQuestions = 0;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 134) {  // the attack order's target type question: answered Cancel
      ++typeQuestions;
      // Posted, not sent, so that the dialog handles it after this hook has returned.
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    ASSERT_EQ(tpl->id, 159);
    char text[64] = {};
    GetDlgItemText(dlg, 1247, text, sizeof text);
    info = text;
    HWND lv = GetDlgItem(dlg, 1245);
    for (int r = 0; r < ListView_GetItemCount(lv); ++r) {
      std::string row;
      for (int c = 0; c < 7; ++c) row += (c ? "|" : "") + Cell(lv, r, c);
      rows.push_back(row);
    }
    // Both rows belong to the one air group, one row for each of its units.
    for (int r : {0, 1}) {
      Select(lv, r);
      SendMessage(dlg, WM_COMMAND, 1246, 0);
    }
    markOn = Cell(lv, 1, 0);
    // Row 1 is still selected, so each further press flips its mark: on, off, and on again before
    // OK. Both rows are therefore marked when the dialog closes.
    SendMessage(dlg, WM_COMMAND, 1246, 0);
    markOff = Cell(lv, 1, 0);
    SendMessage(dlg, WM_COMMAND, 1246, 0);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(HandleIntercept(0, 1), 1);
  ASSERT_EQ(rows.size(), 2u) << "only the candidates against the target";
  char id[16];
  GetUnitId(air->Units, id);
  EXPECT_EQ(rows[0], "   |" + std::string(id) + "|04|Falcon 0          |           |  40 NM|   0 NM");
  EXPECT_EQ(info.rfind("TARGET: ", 0), 0u) << info;
  EXPECT_EQ(markOn, " * ");
  EXPECT_EQ(markOff, "   ");
  EXPECT_EQ(typeQuestions, 1) << "the group goes once";
  EXPECT_NE(InterceptRecList, nullptr) << "target only: the caller frees the list";
}

TEST_F(InterceptDialog, ColumnWidthsAreKeptAndCancelSendsNothing) {
  int width = 0;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 159) return;
    HWND lv = GetDlgItem(dlg, 1245);
    width = ListView_GetColumnWidth(lv, 3);
    // The old width is read before the new one is set, so after two showings the variable holds
    // what the second found, the 77 left by the first.
    ListView_SetColumnWidth(lv, 3, 77);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(HandleIntercept(0, 1), 0);
  EXPECT_EQ(HandleIntercept(0, 1), 0);
  EXPECT_EQ(width, 77);
  TarGroupPtr = nullptr;
  EXPECT_EQ(HandleIntercept(0, 1), 0) << "nothing against no target: no dialog";
  EXPECT_EQ(HandleIntercept(0, 0), 0);
  EXPECT_EQ(InterceptRecList, nullptr) << "all candidates: the dialog frees the list";
}

TEST_F(InterceptDialog, MarksOfAnEarlierShowingAreNotSent) {
  int typeQuestions = 0;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 134) ++typeQuestions;
    PostMessage(dlg, WM_COMMAND, tpl->id == 159 ? IDOK : IDCANCEL, 0);
  });
  // Set directly in the list, as an earlier showing would have left them.
  for (InterceptScrollRec* r = InterceptRecList; r; r = r->next) r->selected = 1;  // marked, then cancelled
  // The result is 1 for OK even though no order went out.
  EXPECT_EQ(HandleIntercept(0, 1), 1);
  EXPECT_EQ(typeQuestions, 0) << "no row was marked in this showing";
}

TEST_F(InterceptDialog, UnattendedItClosesByItselfSendingNothing) {
  // The fake clock moves on by itself, so the dialog's waiting time passes without a real delay.
  WinTestUseFakeClock(1000);
  WinTestSetClockAutoAdvance(50);
  fAutoTest = 1;
  for (InterceptScrollRec* r = InterceptRecList; r; r = r->next) r->selected = 1;
  int opened = 0;
  // This hook posts no command, so the dialog has to end on its own.
  SetDialogInitHook([&](HWND, const DialogTemplate* tpl) { opened += tpl->id == 159; });
  const int16_t result = HandleIntercept(0, 1);
  // Both globals are put back before the checks, so that later tests do not run unattended.
  fAutoTest = 0;
  WinTestUseRealClock();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(result, 0);
}

}  // namespace
