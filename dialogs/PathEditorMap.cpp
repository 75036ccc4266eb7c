#include "dialogs/PathEditorMap.h"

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
  if (!to && !erase && prev && next) {
    MoveToEx(dc, prev->x, prev->y, nullptr);
    LineTo(dc, next->x, next->y);
  }
  SetROP2(dc, old);
}
