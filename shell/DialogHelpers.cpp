#include "shell/DialogHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/WinLog.h"
#include "shell/MessageText.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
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
      if (g_buttons == 1) DestroyWindow(GetDlgItem(dlg, 2));
      else SetDlgItemText(dlg, 2, dbtn[1]);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: EndDialog(dlg, 1); return TRUE;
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
  if (buttons == 1) return 1;
  return result ? 1 : 0;
}

int16_t AreYouSureDialog(const char* verb) {
  char text[160];
  std::snprintf(text, sizeof text, "Are you sure you want to %s?", verb ? verb : "");
  return HandleMessageDialog(nullptr, "YES", "NO", 0, text);
}

POINT CenterPosition(const RECT& f, int w, int h, int screenW, int screenH) {
  int x = f.left + ((f.right - f.left) - w) / 2;
  int y = f.top + ((f.bottom - f.top) - h) / 2;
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
      r.left = LVIR_BOUNDS;
      if (!SendMessage(hwnd, LVM_GETITEMRECT, WPARAM(i), LPARAM(&r))) continue;
      if (PtInRect(&r, p)) {
        ListView_SetItemState(hwnd, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessage(hwnd, LVM_ENSUREVISIBLE, WPARAM(i), 0);
        break;
      }
    }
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
  if (!wndprocOldListView) wndprocOldListView = old;
}

void MuScrollInitPair(HWND dialog, int, int upDownId, int32_t value) {
  SendDlgItemMessage(dialog, upDownId, UDM_SETPOS, 0, MAKELPARAM(WORD(uint32_t(value) & 0xFFFF), 0));
}
