// Dialogs and controls, headless: templates to windows, the dialog keyboard, radio groups,
// list views, edits, up-downs, modal and modeless dialogs, and a picture of every control.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "platform/WinControls.h"
#include "platform/WinDialog.h"
#include "platform/WinTest.h"
#include "platform/WinVideo.h"

namespace {

// Messages as text, in order of arrival. SetUp empties it, and tests clear it again just before
// the action they check, so that older entries can't satisfy a later Has.
std::vector<std::string> g_log;
// What RecordingProc passes to EndDialog for OK and Cancel. Tests set unusual values such as 7 or
// 33 to prove that the modal call returns this very number.
int g_endOnOk = 1, g_endOnCancel = 2;

void Log(const std::string& s) { g_log.push_back(s); }

// Records what the dialog receives; OK and Cancel end it.
INT_PTR RecordingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // TRUE tells the dialog manager that the message was handled, and FALSE leaves it to the default
  // processing. The other dialog procedures below fall back on this one for what they don't handle
  // themselves.
  switch (msg) {
    case WM_INITDIALOG:
      Log("init");
      // TRUE lets the dialog manager give the focus to the first tab stop, which is edit 11 in
      // kEvery; the Tab test starts from there.
      return TRUE;
    case WM_COMMAND:
      // The form is "command id code": a click on OK gives "command 1 0", and a changed edit 11
      // gives "command 11 768".
      Log("command " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
      // EndDialog closes a modal dialog but merely hides a modeless one, so tests that use
      // Modeless still have to destroy the window.
      if (LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED) EndDialog(dlg, g_endOnOk);
      if (LOWORD(wp) == IDCANCEL && HIWORD(wp) == BN_CLICKED) EndDialog(dlg, g_endOnCancel);
      return TRUE;
    case WM_NOTIFY: {
      // lp points to a larger structure that starts with an NMHDR. The code decides which one it
      // is, so the wider casts below are valid only inside their own branches. The code is
      // unsigned and the cheap way to readable text is the cast to int: LVN_ITEMCHANGED prints as
      // -101, not 4294967195.
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      std::string s = "notify " + std::to_string(hdr->idFrom) + " " + std::to_string(int(hdr->code));
      if (hdr->code == LVN_ITEMCHANGED) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lp);
        s += " row " + std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState) + ">" +
             std::to_string(nm->uNewState) + " data " + std::to_string(nm->lParam);
      } else if (hdr->code == LVN_COLUMNCLICK) {
        s += " column " + std::to_string(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem);
      } else if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK) {
        s += " row " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(lp)->iItem);
      }
      Log(s);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      // The brush makes the state visible as well as logged: black while pressed, grey otherwise.
      // The picture test samples this grey.
      FillRect(dis->hDC, &dis->rcItem, GetStockObject((dis->itemState & ODS_SELECTED) ? BLACK_BRUSH : GRAY_BRUSH));
      Log("draw " + std::to_string(dis->CtlID) + ((dis->itemState & ODS_SELECTED) ? " selected" : ""));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The order of the items carries meaning. It is the tab order, so Cancel is the last stop;
// UDS_AUTOBUDDY pairs up-down 19 with the edit just before it, 18; and a radio group runs from a
// WS_GROUP item to the next one, which makes 21-22 and 24-25 separate groups. Moving or inserting
// an item can therefore change what the tests below see. Positions and sizes are in dialog units,
// not pixels.
const DialogItem kItems[] = {
    {"STATIC", 10, "&Name:", 7, 7, 40, 8, SS_LEFT},
    {"EDIT", 11, "", 50, 5, 80, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", 12, "Speed:", 7, 22, 40, 8, SS_LEFT},
    {"EDIT", 18, "", 50, 20, 40, 12, WS_BORDER | WS_TABSTOP},
    {UPDOWN_CLASS, 19, "", 0, 0, 10, 12, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS},
    {"BUTTON", 20, "Options", 7, 35, 120, 40, BS_GROUPBOX},
    {"BUTTON", 21, "&Alpha", 14, 46, 50, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", 22, "&Bravo", 14, 58, 50, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", 23, "&Check", 70, 46, 50, 10, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
    {"BUTTON", 24, "Yes", 70, 58, 25, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", 25, "No", 97, 58, 25, 10, BS_AUTORADIOBUTTON},
    {"LISTBOX", 30, "", 135, 5, 60, 50, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
    {"COMBOBOX", 31, "", 135, 58, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL},
    {WC_LISTVIEW, 40, "", 7, 80, 188, 50, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
    {"EDIT", 41, "Line one\r\nLine two\r\r\nLine three", 7, 134, 120, 26,
     ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER},
    {"SCROLLBAR", 42, "", 135, 134, 60, 9, SBS_HORZ},
    {"BUTTON", 50, "", 200, 80, 40, 30, BS_OWNERDRAW | WS_TABSTOP},
    {"STATIC", 51, "", 200, 115, 40, 16, SS_OWNERDRAW},
    {"STATIC", 52, "", 198, 5, 1, 70, SS_ETCHEDVERT},
    {"BUTTON", IDOK, "OK", 203, 5, 45, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 203, 22, 45, 14, WS_TABSTOP},
};
// The nullptr after the size leaves the window class at the default; the template with a class of
// its own, further down, has "SEAVANEDLG" in that place.
const DialogTemplate kEvery{900, "Every Control", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                            10, 10, 252, 165, nullptr, "MS Sans Serif", 8, kItems,
                            sizeof kItems / sizeof kItems[0]};

// Shared start and end for the dialog tests. The procedures are plain functions that can't reach a
// fixture object, so the state they share with the tests lives in the globals above and SetUp
// resets it.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window classes have to be registered before a template that names them is turned into
    // windows.
    InitCommonControls();
    RegisterControlClasses();
    g_log.clear();
    g_endOnOk = 1;
    g_endOnCancel = 2;
  }
  // Hooks capture locals of the test body by reference. Those are gone once the body returns, even
  // early through an ASSERT, so the hook has to be removed before anything can call it again.
  void TearDown() override { WinTestSetIdleHook(nullptr); }
  // Dispatches what is queued, routing it through the dialog like a program's own loop.
  static void Pump(HWND dlg) {
    MSG m;
    // The limit of 1000 stops the loop if the windows keep producing messages, for instance a
    // paint request that is never satisfied.
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) break;
      // IsDialogMessage must come before the normal dispatch, or Tab, Enter, Escape and mnemonics
      // would reach the focused control as ordinary keys. IsWindow is asked again for each message
      // because the one before may have destroyed the dialog.
      if (dlg && IsWindow(dlg) && IsDialogMessage(dlg, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // Creates and shows kEvery with RecordingProc, and lets the start-up messages run out before the
  // log is cleared, so a test begins with an empty log and painted controls. The caller destroys
  // the window.
  static HWND Modeless() {
    HWND dlg = CreateDialogIndirectParam(nullptr, &kEvery, nullptr, RecordingProc, 0);
    ShowWindow(dlg, SW_SHOW);
    Pump(dlg);
    g_log.clear();
    return dlg;
  }
  static bool Has(const std::string& s) {
    // Compares whole entries, so "draw 50" does not match "draw 50 selected". It tells neither how
    // often an entry came nor in what order.
    return std::find(g_log.begin(), g_log.end(), s) != g_log.end();
  }
};

TEST_F(Dialogs, TemplateControlsLandAtTheirDialogUnitPositions) {
  HWND dlg = CreateDialogIndirectParam(nullptr, &kEvery, nullptr, RecordingProc, 0);
  ASSERT_TRUE(IsWindow(dlg));
  // The log is compared as a whole: building the controls and giving them their template texts
  // must not send a single WM_COMMAND or WM_NOTIFY.
  EXPECT_EQ(g_log, std::vector<std::string>{"init"});
  const LONG units = GetDialogBaseUnits();
  const int bx = LOWORD(units), by = HIWORD(units);
  EXPECT_GT(bx, 3);
  EXPECT_GT(by, 8);
  RECT client;
  GetClientRect(dlg, &client);
  // With left and top at zero, right and bottom become the client size in pixels. The template's
  // size is that of the client area, without caption and border.
  RECT want{0, 0, kEvery.cx, kEvery.cy};
  MapDialogRect(dlg, &want);
  EXPECT_EQ(client.right, want.right);
  EXPECT_EQ(client.bottom, want.bottom);
  const char* kinds[] = {"STATIC", "EDIT", UPDOWN_CLASS, "BUTTON", "LISTBOX", "COMBOBOX", WC_LISTVIEW, "SCROLLBAR"};
  std::vector<std::string> seen;
  for (const DialogItem& it : kItems) {
    HWND c = GetDlgItem(dlg, it.id);
    ASSERT_TRUE(IsWindow(c)) << it.id;
    char cls[64];
    GetClassName(c, cls, sizeof cls);
    seen.push_back(cls);
    if (it.id == 18 || it.id == 19 || it.id == 31) continue;  // placed by their buddy / field height
    // Position and size are each converted from dialog units (as Win32 dialogs do).
    RECT r{it.x, it.y, it.cx, it.cy};
    // r carries width and height in right and bottom, so size is rounded apart from position. With
    // a base width of 6, x 5 and width 45 give 8 + 68 = 76, whereas converting the right edge, 50,
    // would give 75.
    MapDialogRect(dlg, &r);
    RECT got;
    GetWindowRect(c, &got);
    POINT pts[2] = {{got.left, got.top}, {got.right, got.bottom}};
    // GetWindowRect answers in screen coordinates; nullptr stands for the screen as the source,
    // and the result is relative to the dialog's client area.
    MapWindowPoints(nullptr, dlg, pts, 2);
    EXPECT_EQ(pts[0].x, r.left) << it.id;
    EXPECT_EQ(pts[0].y, r.top) << it.id;
    EXPECT_EQ(pts[1].x - pts[0].x, r.right) << it.id;
    EXPECT_EQ(pts[1].y - pts[0].y, r.bottom) << it.id;
    // Adding half the divisor rounds to the nearest pixel: x 7 with a base width of 6 is 42
    // quarters, and (42 + 2) / 4 gives 11.
    EXPECT_EQ(r.left, (it.x * bx + 2) / 4) << it.id;
    EXPECT_EQ(r.top, (it.y * by + 4) / 8) << it.id;
  }
  for (const char* k : kinds)
    EXPECT_NE(std::find_if(seen.begin(), seen.end(), [k](const std::string& s) { return s == k; }), seen.end()) << k;
  // The up-down sits at the right edge of its buddy, which gave it the room.
  RECT buddy, ud;
  GetWindowRect(GetDlgItem(dlg, 18), &buddy);
  GetWindowRect(GetDlgItem(dlg, 19), &ud);
  EXPECT_EQ(buddy.right, ud.left);
  EXPECT_EQ(buddy.top, ud.top);
  // The static's template text is its text, as the program reads it back.
  char text[32];
  GetDlgItemText(dlg, 10, text, sizeof text);
  EXPECT_STREQ(text, "&Name:");
  // This text is 31 characters long, so with its NUL it fills the 32 bytes exactly. The odd \r\r\n
  // has to come back untouched.
  GetDlgItemText(dlg, 41, text, sizeof text);
  EXPECT_STREQ(text, "Line one\r\nLine two\r\r\nLine three");
  DestroyWindow(dlg);
  EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(Dialogs, TabEnterAndEscapeInAModalDialog) {
  std::vector<std::string> focusSeen;
  int step = 0;
  HWND dlg = nullptr;
  // The dialog call below blocks, so the keys have to come from this hook. Each step notes the
  // focus that the previous key led to and then sends the next key.
  WinTestSetIdleHook([&] {
    dlg = GetActiveWindow();
    char cls[64] = "";
    HWND f = GetFocus();
    GetClassName(f, cls, sizeof cls);
    switch (step++) {
      case 0:
        focusSeen.push_back(std::to_string(GetDlgCtrlID(f)));
        WinTestKeyPress(VK_TAB);
        break;
      case 1:
        focusSeen.push_back(std::to_string(GetDlgCtrlID(f)));
        WinTestKeyPress(VK_TAB, FSHIFT);
        break;
      case 2:
        focusSeen.push_back(std::to_string(GetDlgCtrlID(f)));
        WinTestKeyPress(VK_TAB, FSHIFT);  // wraps to Cancel
        break;
      case 3:
        focusSeen.push_back(std::to_string(GetDlgCtrlID(f)));
        // The focus is on Cancel by now, where Enter would press Cancel itself. From a single-line
        // edit it goes to the default button, OK.
        SetFocus(GetDlgItem(dlg, 11));
        WinTestKeyPress(VK_RETURN);  // in an edit: the default button
        break;
      default:
        break;
    }
  });
  g_endOnOk = 7;
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kEvery, nullptr, RecordingProc, 0), 7);
  // 11 is the starting focus, Tab skips the static 12 and reaches 18, Shift+Tab goes back to 11,
  // and one more wraps round to Cancel, id 2.
  EXPECT_EQ(focusSeen, (std::vector<std::string>{"11", "18", "11", "2"}));
  EXPECT_TRUE(Has("command 1 0"));
  EXPECT_FALSE(IsWindow(dlg));

  // Escape: IDCANCEL, with or without a control 2.
  g_log.clear();
  step = 0;
  WinTestSetIdleHook([&] {
    if (step++ == 0) WinTestKeyPress(VK_ESCAPE);
  });
  g_endOnCancel = 33;
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kEvery, nullptr, RecordingProc, 0), 33);
  // This dialog has no control with id 2, so the result 33 shows that Escape sends IDCANCEL
  // without needing a button to press.
  const DialogItem one[] = {{"BUTTON", IDOK, "OK", 5, 5, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}};
  const DialogTemplate oneButton{901, "One", WS_POPUP | WS_CAPTION, 0, 0, 60, 30, nullptr, nullptr, 0, one, 1};
  // The hook from the previous run is still installed and acts just at step 0, so the counter has
  // to start again.
  step = 0;
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &oneButton, nullptr, RecordingProc, 0), 33);
}

TEST_F(Dialogs, EnterWithADisabledDefaultDoesNothingAndAFocusedButtonIsPressed) {
  HWND dlg = Modeless();
  EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
  SetFocus(GetDlgItem(dlg, 11));
  WinTestKeyPress(VK_RETURN);
  Pump(dlg);
  // An empty log means that Enter was swallowed: neither a command for the disabled OK nor a
  // change notice from the edit.
  EXPECT_TRUE(g_log.empty());
  SetFocus(GetDlgItem(dlg, IDCANCEL));
  WinTestKeyPress(VK_RETURN);
  Pump(dlg);
  EXPECT_TRUE(Has("command 2 0"));
  ShowWindow(dlg, SW_SHOW);  // Cancel ended (hid) it
  // The default moves with DM_SETDEFID (the staff dialog's swap).
  EnableWindow(GetDlgItem(dlg, IDOK), TRUE);
  SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
  // The low word of the answer is the id; the high word carries a flag that says a default exists.
  EXPECT_EQ(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)), IDCANCEL);
  // The mask strips the window style bits such as WS_TABSTOP and leaves the button kind. Exactly
  // one of the two buttons may look like the default after the swap.
  EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK, LONG_PTR(BS_PUSHBUTTON));
  EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, LONG_PTR(BS_DEFPUSHBUTTON));
  // Mnemonics: Alt+B checks Bravo; a plain letter outside an edit too; a label focuses on.
  g_log.clear();
  SetFocus(GetDlgItem(dlg, IDCANCEL));
  WinTestKeyPress('B', FALT);
  Pump(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 22), BST_CHECKED);
  EXPECT_TRUE(Has("command 22 0"));
  // The focus is on a radio button after Alt+B. Such a control wants no characters, so the bare
  // letter counts as a mnemonic.
  WinTestKeyPress('C');
  Pump(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 23), BST_CHECKED);
  // The N belongs to the label "&Name:", which can't take the focus, so it passes to the next
  // control, edit 11.
  WinTestKeyPress('N', FALT);
  Pump(dlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  DestroyWindow(dlg);
}

TEST_F(Dialogs, RadioGroupsExcludeWithinTheirGroupOnly) {
  HWND dlg = Modeless();
  CheckRadioButton(dlg, 21, 22, 21);
  CheckDlgButton(dlg, 24, BST_CHECKED);
  EXPECT_TRUE(g_log.empty());  // BM_SETCHECK sends nothing
  RECT r;
  GetClientRect(GetDlgItem(dlg, 22), &r);
  // x 4 at half height hits the button near its left edge, whatever the font's height.
  WinTestClick(GetDlgItem(dlg, 22), 4, r.bottom / 2);
  Pump(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 22), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 21), BST_UNCHECKED);
  // Clicking 22 clears 21 but not 24, because the WS_GROUP on item 23 ends the first group.
  EXPECT_EQ(IsDlgButtonChecked(dlg, 24), BST_CHECKED);  // another group
  EXPECT_TRUE(Has("command 22 0"));
  // A click on the checked one keeps it checked and notifies again.
  g_log.clear();
  WinTestClick(GetDlgItem(dlg, 22), 4, r.bottom / 2);
  Pump(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 22), BST_CHECKED);
  EXPECT_TRUE(Has("command 22 0"));
  // Arrows move within the group and check.
  SetFocus(GetDlgItem(dlg, 24));
  // Arrow keys are handled by IsDialogMessage inside Pump: it moves the focus to the neighbour in
  // the group and, with an auto radio button, checks it too.
  WinTestKeyPress(VK_RIGHT);
  Pump(dlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 25));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 25), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 24), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 22), BST_CHECKED);
  // The check box toggles on a click.
  GetClientRect(GetDlgItem(dlg, 23), &r);
  WinTestClick(GetDlgItem(dlg, 23), 4, r.bottom / 2);
  Pump(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 23), BST_CHECKED);
  DestroyWindow(dlg);
}

int CALLBACK_ByData(LPARAM a, LPARAM b, LPARAM descending) {
  // Gets the items' lParam values, not their row numbers. The sign gives the order, and a nonzero
  // third argument turns it round. The difference is cut to int, so the values must lie close
  // together, as 10 to 12 do here.
  return descending ? int(b - a) : int(a - b);
}

TEST_F(Dialogs, ListViewKeepsItemDataSortsAndReportsStateAndClicks) {
  HWND dlg = Modeless();
  HWND lv = GetDlgItem(dlg, 40);
  const char* names[] = {"Charlie", "alpha", "Bravo"};
  LVCOLUMN col;
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  col.pszText = const_cast<char*>("Name");
  col.cx = 100;
  EXPECT_EQ(ListView_InsertColumn(lv, 0, &col), 0);
  col.pszText = const_cast<char*>("#");
  col.cx = 40;
  col.fmt = LVCFMT_RIGHT;
  EXPECT_EQ(ListView_InsertColumn(lv, 1, &col), 1);
  LVCOLUMN probe;
  probe.mask = LVCF_WIDTH;
  EXPECT_TRUE(ListView_GetColumn(lv, 1, &probe));
  EXPECT_EQ(probe.cx, 40);
  EXPECT_FALSE(ListView_GetColumn(lv, 2, &probe));  // past the last column
  ListView_SetColumnWidth(lv, 1, 55);
  EXPECT_EQ(ListView_GetColumnWidth(lv, 1), 55);
  for (int i = 0; i < 3; ++i) {
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = i;
    it.pszText = const_cast<char*>(names[i]);
    // Data that differ from the row numbers make it plain, after sorting, whether a value followed
    // its row.
    it.lParam = 10 + i;
    ASSERT_EQ(ListView_InsertItem(lv, &it), i);
    ListView_SetItemText(lv, i, 1, std::to_string(i).c_str());
  }
  EXPECT_EQ(ListView_GetItemCount(lv), 3);
  // Row 0 is selected before the log is cleared, so that the next call has a selection to take
  // away.
  ListView_SetItemState(lv, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  g_log.clear();
  ListView_SetItemState(lv, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The list allows a single selection, so row 0 loses it before row 2 gains it. State 3 is
  // LVIS_FOCUSED (1) plus LVIS_SELECTED (2).
  EXPECT_EQ(g_log, (std::vector<std::string>{"notify 40 -101 row 0 3>0 data 10", "notify 40 -101 row 2 0>3 data 12"}));
  EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), 2);

  // The program sorts; the data stays with its row.
  ListView_SortItems(lv, CALLBACK_ByData, 1);
  char text[32];
  ListView_GetItemText(lv, 0, 0, text, sizeof text);
  EXPECT_STREQ(text, "Bravo");
  ListView_GetItemText(lv, 0, 1, text, sizeof text);
  EXPECT_STREQ(text, "2");
  LVITEM got;
  got.mask = LVIF_PARAM | LVIF_STATE;
  got.iItem = 2;
  got.stateMask = LVIS_SELECTED;
  ListView_GetItem(lv, &got);
  EXPECT_EQ(got.lParam, 10);
  EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), 0);  // the selection moved with it

  // Rows have rectangles; a click on row 1 selects it and is reported, a double click too.
  RECT row1;
  row1.left = LVIR_BOUNDS;
  ASSERT_TRUE(ListView_GetItemRect(lv, 1, &row1, LVIR_BOUNDS));
  EXPECT_GT(row1.bottom, row1.top);
  // The bounds span both columns, 100 + 55 pixels after the width was changed above.
  EXPECT_GE(row1.right - row1.left, 155);
  g_log.clear();
  WinTestClick(lv, row1.left + 20, (row1.top + row1.bottom) / 2);
  Pump(dlg);
  EXPECT_TRUE(Has("notify 40 -101 row 1 0>3 data 11")) << testing::PrintToString(g_log);
  EXPECT_TRUE(Has("notify 40 -2 row 1"));
  g_log.clear();
  // In a real double click the second press arrives as WM_LBUTTONDBLCLK in place of
  // WM_LBUTTONDOWN, and a release follows.
  WinTestMouse(lv, WM_LBUTTONDBLCLK, row1.left + 20, (row1.top + row1.bottom) / 2);
  WinTestMouse(lv, WM_LBUTTONUP, row1.left + 20, (row1.top + row1.bottom) / 2);
  Pump(dlg);
  EXPECT_TRUE(Has("notify 40 -3 row 1")) << testing::PrintToString(g_log);

  // A header click is reported and does not reorder.
  g_log.clear();
  // x 120 lies in the second column, which runs from 100 to 155, and y 5 is within the header.
  WinTestClick(lv, 120, 5);
  Pump(dlg);
  EXPECT_TRUE(Has("notify 40 -108 column 1")) << testing::PrintToString(g_log);
  ListView_GetItemText(lv, 0, 0, text, sizeof text);
  EXPECT_STREQ(text, "Bravo");
  EXPECT_TRUE(ListView_EnsureVisible(lv, 2, FALSE));
  DestroyWindow(dlg);
}

TEST_F(Dialogs, EditsNotifyChangesAlsoWhenTheProgramSetsTheText) {
  HWND dlg = Modeless();
  SetDlgItemText(dlg, 11, "12");
  EXPECT_TRUE(Has("command 11 768"));  // EN_CHANGE
  g_log.clear();
  SetDlgItemText(dlg, 11, "12");  // the same text again
  EXPECT_TRUE(Has("command 11 768"));
  BOOL ok = FALSE;
  struct Case {
    const char* text;
    bool ok;
    UINT value;
  } cases[] = {{" 42x", true, 42}, {"abc", false, 0}, {"99999999999", false, 0}, {"", false, 0}, {"4294967295", true, 4294967295u}};
  // Blanks in front are skipped and reading stops at the first non-digit, so " 42x" gives 42. A
  // number above 4294967295, the largest UINT, fails with 0, just as text without digits does.
  for (const Case& c : cases) {
    SetDlgItemText(dlg, 11, c.text);
    EXPECT_EQ(GetDlgItemInt(dlg, 11, &ok, FALSE), c.value) << c.text;
    EXPECT_EQ(bool(ok), c.ok) << c.text;
  }
  SetDlgItemText(dlg, 11, "-5");
  // The value comes back as a UINT even when signed reading is asked for, so the cast is what
  // turns it into -5 again.
  EXPECT_EQ(int(GetDlgItemInt(dlg, 11, &ok, TRUE)), -5);
  // Typing into the edit notifies and changes its text.
  SetDlgItemText(dlg, 11, "");
  SetFocus(GetDlgItem(dlg, 11));
  g_log.clear();
  WinTestType("7a");
  Pump(dlg);
  char text[16];
  GetDlgItemText(dlg, 11, text, sizeof text);
  EXPECT_STREQ(text, "7a");
  EXPECT_TRUE(Has("command 11 768"));
  DestroyWindow(dlg);
}

TEST_F(Dialogs, UpDownStepsItsBuddyWithinTheDefaultRange) {
  HWND dlg = Modeless();
  HWND ud = GetDlgItem(dlg, 19);
  EXPECT_EQ(HWND(SendMessage(ud, UDM_GETBUDDY, 0, 0)), GetDlgItem(dlg, 18));
  // The position is in the low word. UDS_SETBUDDYINT makes the up-down write it into edit 18,
  // which reports the change like typed text.
  SendMessage(ud, UDM_SETPOS, 0, MAKELPARAM(7, 0));
  char text[16];
  GetDlgItemText(dlg, 18, text, sizeof text);
  EXPECT_STREQ(text, "7");
  EXPECT_TRUE(Has("command 18 768"));
  // The next click must start from the edit's text. Going on from the stored 7 would show 8
  // instead of 1.
  SetDlgItemText(dlg, 18, "0");
  RECT r;
  GetClientRect(ud, &r);
  WinTestClick(ud, r.right / 2, 2);  // the upper arrow
  Pump(dlg);
  GetDlgItemText(dlg, 18, text, sizeof text);
  EXPECT_STREQ(text, "1");
  WinTestClick(ud, r.right / 2, r.bottom - 2);
  // The first click takes 1 to 0, and the second has to stay there instead of wrapping or going
  // negative.
  WinTestClick(ud, r.right / 2, r.bottom - 2);
  Pump(dlg);
  GetDlgItemText(dlg, 18, text, sizeof text);
  EXPECT_STREQ(text, "0");  // kept at the bottom of 0..100
  SetDlgItemText(dlg, 18, "65535");  // typed digits are kept, not clamped
  BOOL ok;
  EXPECT_EQ(GetDlgItemInt(dlg, 18, &ok, FALSE), 65535u);
  EXPECT_EQ(LOWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 65535);
  DestroyWindow(dlg);
}

TEST_F(Dialogs, ListBoxKeepsInsertionOrderAndNotifiesUserActionsOnly) {
  HWND dlg = Modeless();
  HWND lb = GetDlgItem(dlg, 30);
  for (const char* s : {"Zulu", "alpha", "Mike"}) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Index -1 appends, so Bravo becomes row 3.
  SendMessage(lb, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("Bravo"));
  SendMessage(lb, LB_SETITEMDATA, 3, 99);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 4);
  char text[16];
  SendMessage(lb, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Bravo");
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 3, 0), 99);
  SendMessage(lb, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(Has("command 30 1"));
  SendMessage(lb, LB_SETCURSEL, WPARAM(-1), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  WinTestClick(lb, 10, 4);  // the first row
  Pump(dlg);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(Has("command 30 1"));  // LBN_SELCHANGE
  WinTestMouse(lb, WM_LBUTTONDBLCLK, 10, 4);
  WinTestMouse(lb, WM_LBUTTONUP, 10, 4);
  Pump(dlg);
  EXPECT_TRUE(Has("command 30 2"));  // LBN_DBLCLK
  // A sorted list sorts LB_ADDSTRING without regard to case.
  HWND sorted = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | LBS_SORT, 0, 0, 50, 50, dlg, nullptr, nullptr, nullptr);
  for (const char* s : {"b", "C", "a"}) SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // LB_INSERTSTRING ignores LBS_SORT and puts "z" where it is told. The rest sorts as a, b, C;
  // comparing bytes would place C first and give "zCab".
  SendMessage(sorted, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("z"));
  std::string order;
  for (int i = 0; i < 4; ++i) {
    SendMessage(sorted, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    order += text;
  }
  EXPECT_EQ(order, "zabC");
  // The combo box likewise.
  HWND cb = GetDlgItem(dlg, 31);
  for (const char* s : {"Blue", "Red"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  g_log.clear();
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(g_log.empty());
  DestroyWindow(dlg);
}

TEST_F(Dialogs, OwnerDrawButtonIsDrawnSelectedWhilePressed) {
  HWND dlg = Modeless();
  HWND b = GetDlgItem(dlg, 50);
  g_log.clear();
  WinTestMouse(b, WM_LBUTTONDOWN, 5, 5);
  // The press just marks the button for redrawing. WM_DRAWITEM reaches the dialog when Pump
  // handles the paint message.
  Pump(dlg);
  EXPECT_TRUE(Has("draw 50 selected")) << testing::PrintToString(g_log);
  g_log.clear();
  WinTestMouse(b, WM_LBUTTONUP, 5, 5);
  Pump(dlg);
  EXPECT_TRUE(Has("draw 50"));
  EXPECT_FALSE(Has("draw 50 selected"));
  EXPECT_TRUE(Has("command 50 0"));
  DestroyWindow(dlg);
}

// A modeless dialog with its own loop, and a modal one opened from it.
INT_PTR g_nestedResult = 0;
bool g_modelessDone = false;
// Stands in for a program's modeless main dialog. OK and Cancel are caught before RecordingProc
// sees them, since that would call EndDialog; Cancel has to destroy a modeless window and end the
// test's own loop through g_modelessDone.
INT_PTR OuterProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    Log(std::string("owner enabled before: ") + (IsWindowEnabled(dlg) ? "yes" : "no"));
    g_nestedResult = DialogBoxIndirectParam(nullptr, &kEvery, dlg, RecordingProc, 0);
    Log(std::string("owner enabled after: ") + (IsWindowEnabled(dlg) ? "yes" : "no"));
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
    g_modelessDone = true;
    DestroyWindow(dlg);
    return TRUE;
  }
  return RecordingProc(dlg, msg, wp, lp);
}

TEST_F(Dialogs, AModalDialogNestedInAModelessOneWithItsOwnLoop) {
  HWND outer = CreateDialogIndirectParam(nullptr, &kEvery, nullptr, OuterProc, 0);
  ShowWindow(outer, SW_SHOW);
  g_modelessDone = false;
  int step = 0;
  bool ownerDisabledDuringModal = false;
  // One hook serves both loops. Steps 0 and 1 run under the test's loop, step 2 under the modal
  // dialog's own, and step 3 under the test's loop again once the modal call has returned.
  WinTestSetIdleHook([&] {
    HWND active = GetActiveWindow();
    switch (step++) {
      case 0:
        SetFocus(GetDlgItem(outer, 11));
        WinTestKeyPress(VK_TAB);  // handled by the program's loop through IsDialogMessage
        break;
      case 1:
        Log("outer focus " + std::to_string(GetDlgCtrlID(GetFocus())));
        // Posted, not sent: sending would not return until the modal dialog had closed, and the
        // hook that has to close it would still be inside this step.
        PostMessage(outer, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // opens the modal
        break;
      case 2:
        ownerDisabledDuringModal = !IsWindowEnabled(outer) && active != outer;
        g_endOnCancel = 44;
        WinTestKeyPress(VK_ESCAPE);  // ends the modal one
        break;
      case 3:
        WinTestKeyPress(VK_ESCAPE);  // ends the modeless one
        break;
      default:
        break;
    }
  });
  MSG m;
  while (!g_modelessDone && GetMessage(&m, nullptr, 0, 0)) {
    // Cancel destroys the outer dialog while the loop is running, so the handle is checked before
    // it is used.
    if (IsWindow(outer) && IsDialogMessage(outer, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  EXPECT_TRUE(Has("outer focus 18"));
  EXPECT_TRUE(ownerDisabledDuringModal);
  EXPECT_EQ(g_nestedResult, 44);
  EXPECT_TRUE(Has("owner enabled after: yes"));
  EXPECT_FALSE(IsWindow(outer));
}

TEST_F(Dialogs, PictureOfEveryControl) {
  HWND dlg = Modeless();
  SetDlgItemText(dlg, 11, "Group 12");
  SetDlgItemText(dlg, 18, "25");
  CheckRadioButton(dlg, 21, 22, 21);
  CheckDlgButton(dlg, 23, BST_CHECKED);
  CheckRadioButton(dlg, 24, 25, 25);
  for (const char* s : {"Destroyer", "Frigate", "Carrier"})
    SendDlgItemMessage(dlg, 30, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendDlgItemMessage(dlg, 30, LB_SETCURSEL, 1, 0);
  for (const char* s : {"Blue side", "Red side"}) SendDlgItemMessage(dlg, 31, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendDlgItemMessage(dlg, 31, CB_SETCURSEL, 0, 0);
  HWND lv = GetDlgItem(dlg, 40);
  LVCOLUMN col;
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  const char* heads[] = {"OK", "Aircraft", "Range"};
  const int widths[] = {30, 150, 60};
  const int fmts[] = {LVCFMT_CENTER, LVCFMT_LEFT, LVCFMT_RIGHT};
  for (int c = 0; c < 3; ++c) {
    col.pszText = const_cast<char*>(heads[c]);
    col.cx = widths[c];
    col.fmt = fmts[c];
    ListView_InsertColumn(lv, c, &col);
  }
  const char* rows[][3] = {{"*", "Fighter 1", "320"}, {"", "Patrol 2", "1200"}, {"*", "Strike 3", "540"}};
  for (int r = 0; r < 3; ++r) {
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = r;
    it.pszText = const_cast<char*>(rows[r][0]);
    it.lParam = r;
    ListView_InsertItem(lv, &it);
    for (int c = 1; c < 3; ++c) ListView_SetItemText(lv, r, c, rows[r][c]);
  }
  ListView_SetItemState(lv, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  si.nMin = 0;
  si.nMax = 100;
  si.nPage = 20;
  si.nPos = 40;
  SendDlgItemMessage(dlg, 42, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  // Paints at once instead of waiting for the queue, so that the saved picture holds the texts and
  // selections set above. The two owner-drawn controls are asked separately because the dialog
  // paints them through WM_DRAWITEM.
  UpdateWindow(dlg);
  for (int id : {50, 51}) UpdateWindow(GetDlgItem(dlg, id));
  Pump(dlg);
  const std::string path = std::string(SEAVANE_TEST_OUTPUT) + "/dialog-every-control.png";
  ASSERT_TRUE(WinTestSaveWindowPng(dlg, path.c_str()));
  QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  RECT wr;
  GetWindowRect(dlg, &wr);
  EXPECT_EQ(img.width(), wr.right - wr.left);
  // The owner-drawn button was painted by the dialog (grey), inside the picture.
  RECT b;
  GetWindowRect(GetDlgItem(dlg, 50), &b);
  // The picture covers the whole window with its frame, so the button's screen position is taken
  // relative to the window's corner, not the client area. 128 for each part is the grey that
  // RecordingProc fills an unpressed button with.
  EXPECT_EQ(img.pixelColor(b.left - wr.left + 5, b.top - wr.top + 5), QColor(128, 128, 128));
  DestroyWindow(dlg);
}

}  // namespace

namespace {

LRESULT FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // lp is the new mode of the video window, sent to its parent because of MCIWNDF_NOTIFYALL.
  if (msg == MCIWNDM_NOTIFYMODE) Log("video mode " + std::to_string(lp));
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(Dialogs, AMissingVideoReportsStoppedAtOnce) {
  WNDCLASS wc;
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "VideoFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindowEx(0, "VideoFrame", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
  HWND video = MCIWndCreate(frame, nullptr, WS_CHILD | WS_VISIBLE | MCIWNDF_NOMENU | MCIWNDF_NOPLAYBAR |
                                                MCIWNDF_NOOPEN | MCIWNDF_NOTIFYALL,
                            "no-such-movie.avi");
  ASSERT_TRUE(IsWindow(video));
  SetFocus(video);
  // A missing file still yields a window, but the play command has to answer with a nonzero error
  // code.
  EXPECT_NE(MCIWndSendString(video, "play fullscreen"), 0);
  // There is no dialog here, so nullptr makes Pump skip IsDialogMessage. The check below looks for
  // 525, MCI_MODE_STOP: a frame that waits for the end of the film gets its notice though nothing
  // was played.
  Pump(nullptr);
  EXPECT_TRUE(Has("video mode 525"));
  MCIWndDestroy(video);
  EXPECT_FALSE(IsWindow(video));
  DestroyWindow(frame);
}

}  // namespace

namespace {

// A program's own dialog class (the small-caption frame of the map dialogs): its procedure sees
// every message first and passes the rest to DefDlgProc.
LRESULT OwnDialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCPAINT) Log("class ncpaint");
  if (msg == WM_NCHITTEST) {
    Log("class hittest");
    const LRESULT hit = DefDlgProc(h, msg, wp, lp);
    return hit == HTCAPTION ? HTCAPTION : hit;
  }
  // DefDlgProc is what calls the dialog procedure. Without this call PostingProc would get none of
  // the messages that come through the class.
  return DefDlgProc(h, msg, wp, lp);
}

constexpr UINT kPrivate = WM_USER + 1000;

INT_PTR PostingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // The message is queued while WM_INITDIALOG is still being handled, so "private" may appear in
    // the log only after "init returns".
    PostMessage(dlg, kPrivate, 0, 0);
    Log("init returns");
    return TRUE;
  }
  if (msg == kPrivate) {
    Log("private");
    return TRUE;
  }
  return RecordingProc(dlg, msg, wp, lp);
}

TEST_F(Dialogs, AProgramDialogClassGetsMessagesFirstAndPostsArriveAfterInit) {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = OwnDialogClassProc;
  // DefDlgProc keeps its own dialog data in these extra window bytes, so a class built on it must
  // reserve them.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = "SEAVANEDLG";
  ASSERT_NE(RegisterClass(&wc), 0);
  const DialogItem items[] = {{"STATIC", 100, "Title", 5, 5, 100, 8, SS_LEFT},
                              {"BUTTON", IDOK, "OK", 5, 20, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                              {"BUTTON", IDCANCEL, "Cancel", 50, 20, 40, 14, WS_TABSTOP}};
  const DialogTemplate tpl{130, "", WS_POPUP | WS_BORDER, 0, 0, 110, 40, "SEAVANEDLG", nullptr, 0, items, 3};
  int step = 0;
  WinTestSetIdleHook([&] {
    HWND dlg = GetActiveWindow();
    if (step++ == 0) {
      char cls[32];
      GetClassName(dlg, cls, sizeof cls);
      Log(std::string("class ") + cls);
      // DefDlgProc turns WM_CLOSE into a Cancel command, and RecordingProc then ends the dialog
      // with 5.
      PostMessage(dlg, WM_CLOSE, 0, 0);  // closing means Cancel
    }
  });
  g_endOnCancel = 5;
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &tpl, nullptr, PostingProc, 0), 5);
  // Gives the position of an entry in the log; one that isn't there counts as the log's length.
  auto at = [](const char* s) { return std::find(g_log.begin(), g_log.end(), s) - g_log.begin(); };
  EXPECT_LT(at("init returns"), at("private"));
  EXPECT_TRUE(Has("class SEAVANEDLG"));
  EXPECT_TRUE(Has("class ncpaint"));
  EXPECT_TRUE(Has("command 2 0"));
}

// A subclass that eats the press (as the program's list views do) still gets double clicks.
WNDPROC g_listViewProc = nullptr;
LRESULT EatPress(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) {
    const int row = 0;
    // This goes through the subclass again as a list view message and on to the old procedure,
    // which changes the state and notifies the dialog.
    ListView_SetItemState(h, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return 0;
  }
  return CallWindowProc(g_listViewProc, h, msg, wp, lp);
}

TEST_F(Dialogs, ASubclassedListViewThatEatsThePressStillReportsDoubleClicks) {
  HWND dlg = Modeless();
  HWND lv = GetDlgItem(dlg, 40);
  LVCOLUMN col;
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = const_cast<char*>("Units");
  col.cx = 120;
  ListView_InsertColumn(lv, 0, &col);
  LVITEM it;
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.pszText = const_cast<char*>("Row");
  it.lParam = 77;
  ListView_InsertItem(lv, &it);
  // Installs EatPress and keeps the procedure it replaces, which has to go on receiving everything
  // but the press.
  g_listViewProc = reinterpret_cast<WNDPROC>(SetWindowLong(lv, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EatPress)));
  RECT r;
  ListView_GetItemRect(lv, 0, &r, LVIR_BOUNDS);
  g_log.clear();
  WinTestClick(lv, 10, (r.top + r.bottom) / 2);
  WinTestMouse(lv, WM_LBUTTONDBLCLK, 10, (r.top + r.bottom) / 2);
  WinTestMouse(lv, WM_LBUTTONUP, 10, (r.top + r.bottom) / 2);
  Pump(dlg);
  EXPECT_TRUE(Has("notify 40 -101 row 0 0>3 data 77")) << testing::PrintToString(g_log);
  EXPECT_TRUE(Has("notify 40 -3 row 0"));
  DestroyWindow(dlg);
}

TEST_F(Dialogs, AModalDialogLeavesAnOwnerDisabledBeforeItDisabled) {
  HWND owner = Modeless();
  EnableWindow(owner, FALSE);  // e.g. a select mode greyed it
  WinTestSetIdleHook([] { WinTestKeyPress(VK_ESCAPE); });
  // The owner's state has to be restored as it was found, not simply switched on. The first call
  // starts with a disabled owner and the second with an enabled one; the hook ends both with
  // Escape.
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kEvery, owner, RecordingProc, 0), 2);
  EXPECT_FALSE(IsWindowEnabled(owner));
  EnableWindow(owner, TRUE);
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kEvery, owner, RecordingProc, 0), 2);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

}  // namespace

namespace {

std::vector<std::string> g_scrolls;
INT_PTR ScrollProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HSCROLL) {
    g_scrolls.push_back(std::to_string(LOWORD(wp)));
    return TRUE;
  }
  return RecordingProc(dlg, msg, wp, lp);
}

TEST_F(Dialogs, ScrollBarThumbMovesOnlyWhenTheProgramSetsIt) {
  // Modeless is tied to RecordingProc, so the dialog is built here by hand to get ScrollProc.
  HWND dlg = CreateDialogIndirectParam(nullptr, &kEvery, nullptr, ScrollProc, 0);
  ShowWindow(dlg, SW_SHOW);
  Pump(dlg);
  g_scrolls.clear();
  HWND sb = GetDlgItem(dlg, 42);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 100;
  si.nPage = 25;
  si.nPos = 90;
  // The answer is the position after clamping. A page of 25 must still fit below the end, so 90 is
  // pulled back to 76.
  EXPECT_EQ(SendMessage(sb, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si)), 76);  // 100 - 25 + 1
  SendMessage(sb, SBM_SETPOS, 10, TRUE);
  RECT r;
  GetClientRect(sb, &r);
  WinTestClick(sb, r.right - 3, r.bottom / 2);  // the right arrow
  Pump(dlg);
  // SB_LINEDOWN has the same value as the horizontal SB_LINERIGHT. Releasing the button adds
  // SB_ENDSCROLL.
  EXPECT_EQ(g_scrolls, (std::vector<std::string>{std::to_string(SB_LINEDOWN), std::to_string(SB_ENDSCROLL)}));
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 10);  // the program moves the thumb
  DestroyWindow(dlg);
}

TEST_F(Dialogs, ComboBoxReportsTheUsersChoice) {
  HWND dlg = Modeless();
  HWND cb = GetDlgItem(dlg, 31);
  for (const char* s : {"Blue", "Red"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(cb, CB_SETCURSEL, 0, 0);
  RECT r;
  GetWindowRect(cb, &r);
  // The template's 60 units are the height with the list open. They would come to 67 pixels or
  // more, given the base height above 8 that the first dialog test expects.
  EXPECT_LT(r.bottom - r.top, 30);  // the field only, not the template's drop-down height
  SetFocus(cb);
  g_log.clear();
  // With the list closed, Down moves the choice from row 0 to row 1 directly, and unlike
  // CB_SETCURSEL this counts as the user's act and is reported.
  WinTestKeyPress(VK_DOWN);
  Pump(dlg);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Has("command 31 1")) << testing::PrintToString(g_log);  // CBN_SELCHANGE
  char text[16];
  SendMessage(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Red");
  DestroyWindow(dlg);
}

}  // namespace
