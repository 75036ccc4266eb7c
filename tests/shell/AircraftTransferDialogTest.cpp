// The aircraft transfer count: prompts and proposals by kind, what a typed count becomes, the
// dialog itself headless, and the list fillers the order dialogs share.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/AircraftTransferDialog.h"
#include "platform/WinDialog.h"
#include "platform/WinModule.h"
#include "resources/MenuTables.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "state/Records.h"
#include "tests/fakes/GameRecords.h"

namespace {

// Checks the aircraft count prompt from its parts up to the whole dialog, then the shared list
// fillers. The first tests call the prompt, proposal and parsing functions directly; the later
// ones open real dialogs and use the init hook to read the controls, type a count and post the
// closing command. This procedure serves the small host dialog of the last test, which ends on
// Cancel.
INT_PTR HostDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dlg, 0);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

TEST(AircraftTransfer, PromptAndProposalByKind) {
  struct Case {
    int kind;
    bool group;
    const char* prompt;
    int proposed;
  } cases[] = {
      {0, true, "To launch:", 6}, {0, false, "To launch:", 1}, {1, false, " To ready:", 6},
      {2, true, "To patrol:", 1}, {3, true, "To remove:", 6}, {3, false, "To remove:", 1},
      {4, true, "  To move:", 6}, {6, false, "  To move:", 6},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(TransferPrompt(c.kind), c.prompt) << c.kind;
    EXPECT_EQ(TransferProposal(c.kind, 6, c.group), c.proposed) << c.kind << " " << c.group;
  }
}

TEST(AircraftTransfer, TypedCountIsANumberAtMostTheAvailable) {
  struct Case {
    const char* text;
    // The limit is 4. Spaces around a number are accepted and a larger one is brought down to 4,
    // even one too big for 32 bits. Zero is a valid answer; a sign, a trailing letter or an empty
    // text is refused.
    bool ok;
    int count;
  } cases[] = {{"3", true, 3}, {" 4 ", true, 4}, {"9", true, 4}, {"0", true, 0}, {"99999999999", true, 4},
               {"", false, 0}, {"x", false, 0}, {"-2", false, 0}, {"2a", false, 0}};
  for (const Case& c : cases) {
    int n = -1;
    EXPECT_EQ(TransferCountOf(c.text, 4, &n), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(n, c.count) << c.text;
    }
  }
}

class AircraftTransferDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    hInst = GetModuleHandle(nullptr);
    // The count dialog is opened from its template, number 135, so the tables have to be
    // registered first.
    RegisterProgramResourceTables();
  }
  void TearDown() override {
    SetDialogInitHook(nullptr);
    test_records::ClearGame();
  }
};

TEST_F(AircraftTransferDialog, FewerThanTwoAskNothing) {
  bool opened = false;
  SetDialogInitHook([&](HWND, const DialogTemplate*) { opened = true; });
  // A count of 1 or 0 comes straight back, with no dialog to answer.
  EXPECT_EQ(HandleDialog06(nullptr, "Hornet", 1, 1), 1);
  EXPECT_EQ(HandleDialog06(nullptr, "Hornet", 0, 3), 0);
  EXPECT_FALSE(opened);
}

TEST_F(AircraftTransferDialog, ShowsCaptionCountAndPromptAndReturnsTheBoundedCount) {
  std::string caption, available, prompt, proposed;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    ASSERT_EQ(tpl->id, 135);
    char text[64];
    GetWindowText(dlg, text, sizeof text);
    caption = text;
    GetDlgItemText(dlg, 3, text, sizeof text);
    available = text;
    GetDlgItemText(dlg, 4, text, sizeof text);
    prompt = text;
    GetDlgItemText(dlg, 5, text, sizeof text);
    proposed = text;
    // Typed over the proposal after it has been read; 9 is then cut to the 4 available.
    SetDlgItemText(dlg, 5, "9");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(HandleDialog06(nullptr, "VF-11 Hornet", 4, 1), 4);
  EXPECT_EQ(caption, "VF-11 Hornet");
  EXPECT_EQ(available, "4");
  EXPECT_EQ(prompt, " To ready:");
  EXPECT_EQ(proposed, "4");

  // Cancel gives 0, not the proposed count.
  SetDialogInitHook([](HWND dlg, const DialogTemplate*) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(HandleDialog06(nullptr, "VF-11 Hornet", 4, 2), 0);
}

TEST_F(AircraftTransferDialog, ListFillersKeepRowOrderAndSplitFieldsIntoColumns) {
  // Static, because the template points at these items and has to stay valid after registration.
  static const DialogItem items[] = {
      {"LISTBOX", 10, "", 0, 0, 80, 60, LBS_NOTIFY | LBS_SORT},
      {WC_LISTVIEW, 11, "", 90, 0, 80, 60, LVS_REPORT},
  };
  static const DialogTemplate host[] = {{900, "Lists", WS_POPUP, 0, 0, 180, 70, nullptr, nullptr, 0, items, 2}};
  RegisterDialogTemplates(host, 1);
  const char rows[3][6] = {"b\tx\t", "a\ty\t", "c\tz\t"};  // stride 6: row length 5 and its end
  // Starts at -2 because LB_ERR is -1, so a hook that never ran can be told from a list without a
  // selection.
  int lbCount = 0, lvCount = 0, sel = -2;
  std::string first, cell;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate*) {
    // The length passed is 5 while rows lie 6 bytes apart, the extra byte being the terminator.
    FillListBox(dlg, 10, &rows[0][0], 3, 5);
    lbCount = int(SendDlgItemMessage(dlg, 10, LB_GETCOUNT, 0, 0));
    sel = int(SendDlgItemMessage(dlg, 10, LB_GETCURSEL, 0, 0));
    char text[16] = {};
    // The list box keeps the tabs in its row text, while the list view splits at them: row 2,
    // "c\tz\t", has "z" in column 1.
    SendDlgItemMessage(dlg, 10, LB_GETTEXT, 0, LPARAM(text));
    first = text;
    FillListViewBox(dlg, 11, &rows[0][0], 3, 5);
    HWND lv = GetDlgItem(dlg, 11);
    lvCount = ListView_GetItemCount(lv);
    ListView_GetItemText(lv, 2, 1, text, sizeof text);
    cell = text;
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  // Returns once the posted Cancel ends the dialog, so the captured values are set by then.
  DialogBoxParam(hInst, MAKEINTRESOURCE(900), nullptr, HostDlg, 0);
  EXPECT_EQ(lbCount, 3);
  EXPECT_EQ(sel, 0);
  EXPECT_EQ(first, "b\tx\t") << "rows are appended, not sorted";
  EXPECT_EQ(lvCount, 3);
  EXPECT_EQ(cell, "z");
}

}  // namespace
