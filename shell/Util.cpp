/*
 * Helpers for message boxes, dialog placement and line ends. PrepareMessageDialog lays a message
 * out, and HandleMessageDialog reads it back from dtitle and dtext when it has to log the box
 * instead of asking the hook.
 */
#include "shell/Util.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/WinLog.h"
#include "shell/MessageText.h"
#include "shell/Seavane.h"
#include "state/Memfs.h"

namespace {
MessageDialogHook g_hook = nullptr;
}

// Returns the hook that was set before, so that a caller can put it back; null returns to the
// logged answer.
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
    // Until the message box template can be run, the box is written to the log and answered
    // with its first button.
    std::string line = std::string("Message box \"") + dtitle + "\":";
    for (const char* row : dtext)
      if (row[0]) line += std::string(" ") + row;
    PlatformLog(line.c_str());
  }
  // A box with one button answers 1 whatever the hook said; with two, any nonzero answer becomes
  // 1.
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
  // The limit to 0 comes last and wins: a window 1000 wide on a screen of 800 gets -200 from the
  // first limit, then 0, so its left edge stays visible.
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

// Line feeds are counted first to size the block: "a\nb" needs 3 + 1 + 1 = 5 bytes. The text
// should hold bare line feeds, as each gets a carriage return. The caller frees the result, which
// is null when memory runs out.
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

// Takes over the text: it is freed even when the conversion returns null, so the caller must go on
// with the result alone.
char* FixEOL(char* text) {
  char* out = FixEOLStatic(text);
  DisposPtr(text);
  return out;
}

// List views select the row under a click through their own procedure until the platform's
// list view arrives; nothing to replace yet.
void FixListViewMouse(HWND) {}
