/*
 * Shows the message box and does the work that dialogs repeat: placing them, converting line ends
 * and filling lists. HandleMessageDialog lays its text out in shared buffers, which the hook or
 * MessageDlgProc then reads. The list fillers cut fixed-stride text into strings with RowsOf, and
 * the list views go on through FillListViewRows, which splits at tabs. MakeListColumns belongs
 * before the filling, since cells need their columns.
 */
#include "shell/DialogHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/WinLog.h"
#include "shell/MessageText.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/Settings.h"
#include "state/Primitives.h"

namespace {
MessageDialogHook g_hook = nullptr;
int g_buttons = 1;

INT_PTR MessageDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      SetWindowText(dlg, dtitle);
      for (int i = 0; i < kMessageLines; ++i) SetDlgItemText(dlg, 10 + i, dtext[i]);
      SetDlgItemText(dlg, 1, dbtn[0]);
      // A box with one button loses control 2 altogether, and the choice rests on g_buttons, which
      // has to be set before the dialog is created.
      if (g_buttons == 1) DestroyWindow(GetDlgItem(dlg, 2));
      else SetDlgItemText(dlg, 2, dbtn[1]);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: EndDialog(dlg, 1); return TRUE;
        // Escape sends IDCANCEL even when button 2 is gone, so a box with one button still answers
        // 1 here.
        case IDCANCEL: EndDialog(dlg, g_buttons == 1 ? 1 : 0); return TRUE;
      }
      break;
  }
  return FALSE;
}
}

MessageDialogHook SetMessageDialogHook(MessageDialogHook hook) {
  MessageDialogHook old = g_hook;
  g_hook = hook;
  return old;
}

int16_t HandleMessageDialog(const char* title, const char* first, const char* second, int,
                            const char* text) {
  PrepareMessageDialog(title, first, second, text);
  int buttons = second ? 2 : 1;
  int16_t result = 1;
  if (g_hook) {
    result = g_hook(buttons);
  } else {
    g_buttons = buttons;
    HWND owner = GetActiveWindow();
    // The active window becomes the owner, so a box opened from another dialog disables that
    // dialog; the frame window stands in when no window is active.
    INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(152), owner ? owner : hwndFullScreen,
                               MessageDlgProc, 0);
    if (r < 0) {
      // No box could be made: the text goes to the log, answered with the first button.
      std::string line = std::string("Message box \"") + dtitle + "\":";
      for (const char* row : dtext)
        if (row[0]) line += std::string(" ") + row;
      PlatformLog(line.c_str());
      r = 1;
    }
    result = int16_t(r);
  }
  // The hook's answer is normalised here: with one button it is ignored, with two any value but 0
  // counts as 1.
  if (buttons == 1) return 1;
  return result ? 1 : 0;
}

int16_t AreYouSureDialog(const char* verb) {
  char text[160];
  // A verb of up to 133 characters fits whole beside the 26 fixed ones; a longer one is cut and
  // the question mark is lost.
  std::snprintf(text, sizeof text, "Are you sure you want to %s?", verb ? verb : "");
  return HandleMessageDialog(nullptr, "YES", "NO", 0, text);
}

POINT CenterPosition(const RECT& f, int w, int h, int screenW, int screenH) {
  int x = f.left + ((f.right - f.left) - w) / 2;
  int y = f.top + ((f.bottom - f.top) - h) / 2;
  // The outer max comes last so that a window larger than the screen starts at 0. With a frame
  // from 0 to 800, w 1000 and screenW 800, x is -100, then -200, then 0.
  x = std::max(std::min(screenW - w, x), 0);
  y = std::max(std::min(screenH - h, y), 0);
  return POINT{x, y};
}

void CenterDialog(HWND window) {
  RECT f, r;
  if (!GetWindowRect(hwndFullScreen, &f) || !GetWindowRect(window, &r)) return;
  POINT p = CenterPosition(f, r.right - r.left, r.bottom - r.top, GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN));
  SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BottomRightDialog(HWND window) {
  RECT f, r;
  if (!GetWindowRect(hwndFullScreen, &f) || !GetWindowRect(window, &r)) return;
  SetWindowPos(window, nullptr, f.right - (r.right - r.left) - 10, f.bottom - (r.bottom - r.top) - 10,
               0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

char* FixEOLStatic(const char* text) {
  if (!text) text = "";
  size_t n = std::strlen(text), feeds = 0;
  for (size_t i = 0; i < n; ++i) feeds += text[i] == '\n';
  // Each line feed needs one extra byte and the end another: "a\nb" takes 3 + 1 + 1 = 5. The
  // caller owns the copy.
  char* out = static_cast<char*>(NewPtr(uint32_t(n + feeds + 1)));
  if (!out) return nullptr;
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\n') out[k++] = '\r';
    out[k++] = text[i];
  }
  out[k] = 0;
  return out;
}

// The text is freed even when no copy could be made and null is returned, so the caller must not
// use the old pointer afterwards.
char* FixEOL(char* text) {
  char* out = FixEOLStatic(text);
  DisposPtr(text);
  return out;
}

WNDPROC wndprocOldListView = nullptr;

namespace {
// A left press selects, focuses and shows the first row whose bounds hold the point; a press on
// no row leaves the selection as it is. Everything else goes to the list view itself.
LRESULT ListViewMouseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) {
    SetFocus(hwnd);
    POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int rows = int(SendMessage(hwnd, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < rows; ++i) {
      RECT r;
      // LVM_GETITEMRECT reads the wanted part from left and then overwrites it, so it is set anew
      // for each row.
      r.left = LVIR_BOUNDS;
      if (!SendMessage(hwnd, LVM_GETITEMRECT, WPARAM(i), LPARAM(&r))) continue;
      if (PtInRect(&r, p)) {
        ListView_SetItemState(hwnd, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessage(hwnd, LVM_ENSUREVISIBLE, WPARAM(i), 0);
        break;
      }
    }
    // The press ends here and does not reach the list view's own handler.
    return 0;
  }
  return CallWindowProc(wndprocOldListView, hwnd, msg, wParam, lParam);
}
}  // namespace

void FixListViewMouse(HWND listView) {
  if (!IsWindow(listView)) return;
  if (reinterpret_cast<WNDPROC>(GetWindowLong(listView, GWL_WNDPROC)) == ListViewMouseProc) return;
  WNDPROC old = reinterpret_cast<WNDPROC>(
      SetWindowLong(listView, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ListViewMouseProc)));
  // ListViewMouseProc calls on through this single pointer whichever list it serves, so only
  // controls of the list-view class may be passed in.
  if (!wndprocOldListView) wndprocOldListView = old;
}

// A value of 70000 sets position 4464, because only the low word is sent.
void MuScrollInitPair(HWND dialog, int, int upDownId, int32_t value) {
  SendDlgItemMessage(dialog, upDownId, UDM_SETPOS, 0, MAKELPARAM(WORD(uint32_t(value) & 0xFFFF), 0));
}

namespace {

// A row ends at its first 0 or after rowLength characters, whichever comes first, so a full row
// cannot run into the next. With rowLength 3 the rows start at 0, 4 and 8. Null rows, a count of 0
// or less, or a negative length give an empty list.
std::vector<std::string> RowsOf(const char* rows, int count, int rowLength) {
  std::vector<std::string> out;
  if (!rows || count <= 0 || rowLength < 0) return out;
  out.reserve(size_t(count));
  for (int r = 0; r < count; ++r) {
    const char* row = rows + size_t(r) * size_t(rowLength + 1);
    size_t n = 0;
    while (n < size_t(rowLength) && row[n]) ++n;
    out.emplace_back(row, n);
  }
  return out;
}

}  // namespace

void FillListViewRows(HWND lv, const std::vector<std::string>& rows, int keep) {
  SendMessage(lv, LVM_DELETEALLITEMS, 0, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string> cells;
    // The row "A\tB\tC" gives three cells, and an empty row still gives one empty cell, so
    // cells[0] exists for the insert below.
    for (size_t at = 0;;) {
      const size_t tab = rows[r].find('\t', at);
      cells.push_back(rows[r].substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = int(r);
    item.pszText = const_cast<char*>(cells[0].c_str());
    item.lParam = LPARAM(r);
    ListView_InsertItem(lv, &item);
    for (size_t c = 1; c < cells.size(); ++c) ListView_SetItemText(lv, int(r), int(c), cells[c].c_str());
  }
  // A keep outside the rows leaves the list without a selection.
  if (rows.empty() || keep < 0 || size_t(keep) >= rows.size()) return;
  ListView_SetItemState(lv, keep, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(lv, keep, FALSE);
}

void FillListViewBox(HWND dialog, int listId, const char* rows, int count, int rowLength) {
  FillListViewRows(GetDlgItem(dialog, listId), RowsOf(rows, count, rowLength), 0);
}

void FillListBox(HWND dialog, int listId, const char* rows, int count, int rowLength) {
  HWND list = GetDlgItem(dialog, listId);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // LB_INSERTSTRING with -1 appends even in a list box with the sort style, where LB_ADDSTRING
  // would sort.
  for (const std::string& row : RowsOf(rows, count, rowLength))
    SendMessage(list, LB_INSERTSTRING, WPARAM(-1), LPARAM(row.c_str()));
  if (count > 0) SendMessage(list, LB_SETCURSEL, 0, 0);
}

bool MakeListColumns(HWND lv, const ListColumn* columns, int n, const char* key) {
  bool made = true;
  for (int i = 0; i < n; ++i) {
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.cx = columns[i].width;
    col.pszText = const_cast<char*>(columns[i].title);
    col.iSubItem = i;
    if (ListView_InsertColumn(lv, i, &col) < 0) made = false;
  }
  // The stored widths can only be applied once the columns exist.
  if (key) RestoreListViewColumns(lv, key);
  FixListViewMouse(lv);
  return made;
}
