/*
 * Draws the path editor's rubber band and point mark on the Group map and tests whether a point is
 * in view. Both drawings invert pixels, so each is erased by drawing it again at the same place.
 * DrawLegCircle asks PathPointOnScreen first and moves the map when the point is out of view.
 */
#include "dialogs/PathEditorMap.h"

#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "sim/PathEditorState.h"
#include "state/Geometry.h"

uint8_t NewLegFlag;
uint8_t ready_to_insert;

void DoRubberBand(HDC dc, const POINT* prev, const POINT* next, const POINT* to, const POINT* erase) {
  int old = SetROP2(dc, R2_NOT);
  auto band = [&](const POINT* p) {
    if (!p) return;
    if (prev) {
      MoveToEx(dc, prev->x, prev->y, nullptr);
      LineTo(dc, p->x, p->y);
    }
    if (next) {
      MoveToEx(dc, next->x, next->y, nullptr);
      LineTo(dc, p->x, p->y);
    }
  };
  if (erase) band(erase);
  if (to) band(to);
  // With neither end given, the direct line between the two neighbours is inverted instead.
  if (!to && !erase && prev && next) {
    MoveToEx(dc, prev->x, prev->y, nullptr);
    LineTo(dc, next->x, next->y);
  }
  SetROP2(dc, old);
}

bool PathPointOnScreen(PathEditRec* point) {
  if (!point) return false;
  RECT client{};
  // Without a window the rectangle stays empty, and no point counts as on screen.
  if (IsWindow(hwndGroup)) GetClientRect(hwndGroup, &client);
  int16_t x = 0, y = 0;
  MapToOpScrn(point->MapX, point->MapY, &x, &y);
  point->onScreen = x >= client.left && x < client.right && y >= client.top && y < client.bottom ? 1 : 0;
  return point->onScreen != 0;
}

void DrawLegCircle(HDC dc) {
  PathEditRec* p = CurrentLegPtr;
  if (!p) return;
  if (!PathPointOnScreen(p)) {
    op_map_midx = int16_t(p->MapX >> 6);
    op_map_midy = int16_t(p->MapY >> 6);
    InitAndDisplayOp();
    return;
  }
  if (!dc) return;
  int16_t x = 0, y = 0;
  MapToOpScrn(p->MapX, p->MapY, &x, &y);
  // With x 100, y 50 and no offset, the frame covers columns 97 to 102 and rows 48 to 51.
  const int left = x + xGroupOffset - 3, top = y - 2;
  const int oldRop = SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, left, top, left + 6, top + 4);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
}
