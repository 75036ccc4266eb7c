/*
 * Holds the view centres and extents of the map windows and marks those windows for repainting.
 * The entry points only invalidate, so painting follows when the windows handle WM_PAINT, and each
 * handle is checked first because a window may not exist.
 */
#include "shell/Display.h"

#include <initializer_list>

#include "shell/Seavane.h"
#include "sim/Seam.h"

int16_t op_map_midx, op_map_midy;
int32_t tac_map_midx, tac_map_midy;
// One map pixel is 64 map units, so the largest x is 2048 * 64 - 1 = 131071.
int32_t MaxX2 = 2048 * 64 - 1, MaxY2 = 1573 * 64 - 1;
RECT GroupMapBits = {0, 0, 544, 516};
int16_t op_win_maxx, op_win_maxy, op_win_midx, op_win_midy;

// The map drawing comes with the map display; until then the map windows are repainted plain.
void InitDisplayOp() {}
void InitDisplayTac() {}

void RedrawEntireScreen() {
  if (IsWindow(hwndFullScreen)) InvalidateRect(hwndFullScreen, nullptr, FALSE);
  for (HWND w : {hwndGroup, hwndUnit, hwndMiniReport, hwndStrategicMap, hwndCommand})
    if (IsWindow(w)) InvalidateRect(w, nullptr, TRUE);
}

void CleanUpAfterStaff() { RedrawEntireScreen(); }

void InitAndDisplayOp() {
  InitDisplayOp();
  if (IsWindow(hwndGroup)) InvalidateRect(hwndGroup, nullptr, TRUE);
  if (IsWindow(hwndStrategicMap)) InvalidateRect(hwndStrategicMap, nullptr, FALSE);
}

void NewScreen() {
  for (HWND w : {hwndGroup, hwndUnit, hwndStrategicMap})
    if (IsWindow(w)) InvalidateRect(w, nullptr, FALSE);
}

void DisplayOp(HDC, int16_t) {
  if (IsWindow(hwndGroup)) InvalidateRect(hwndGroup, nullptr, FALSE);
}
