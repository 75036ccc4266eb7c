#include "shell/Map.h"

#include "shell/Event.h"

// The maps' input comes with the map display; until then the map windows paint their water
// and pass keys to the keyboard commands.
namespace {
LRESULT MapWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      HBRUSH water = CreateSolidBrush(RGB(0, 0xFF, 0xFF));
      FillRect(dc, &rc, water);
      DeleteObject(water);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      HandleChar(int(wParam), 0, 0);
      return 0;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}
}  // namespace

LRESULT GroupWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return MapWindow(hwnd, msg, wParam, lParam);
}

LRESULT UnitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    ShowWindow(hwnd, SW_HIDE);
    return 0;
  }
  return MapWindow(hwnd, msg, wParam, lParam);
}

void Unit_OnSize(HWND, UINT, int, int) {}
void FixOurTacWindow() {}
