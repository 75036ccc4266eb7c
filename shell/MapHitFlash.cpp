/*
 * Flashes a small explosion over a unit's symbols on the two maps, then puts the maps back. MapHit
 * saves the background at up to two places, draws each frame over the restored background, waits
 * out its tick and closes. The window contexts stay held from open to close, so each
 * OpenMapExplosion needs its CloseMapExplosion.
 */
#include "shell/MapHitFlash.h"

#include "shell/MainWindows.h"
#include "shell/MapWindows.h"
#include "sim/Seam.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

constexpr int kExpW = 24, kExpH = 18;

bool InClient(HWND w, int x, int y) {
  RECT rc;
  if (!IsWindow(w) || !GetClientRect(w, &rc)) return false;
  POINT p{x, y};
  return PtInRect(&rc, p) != FALSE;
}

void AddSpot(MapExplosion* e, HWND window, int x, int y) {
  MapExplosion::Spot& s = e->spots[e->count];
  s.window = window;
  s.dc = GetDC(window);
  if (!s.dc) return;
  s.x = x - 12;
  s.y = y - 9;
  s.saved = CreateCompatibleDC(s.dc);
  // Made from the window's context: a fresh memory context holds a 1-bit bitmap and would give a
  // monochrome one.
  s.bits = CreateCompatibleBitmap(s.dc, kExpW, kExpH);
  s.old = SelectObject(s.saved, s.bits);
  BitBlt(s.saved, 0, 0, kExpW, kExpH, s.dc, s.x, s.y, SRCCOPY);
  // Counted last, so a place without a context is not used.
  ++e->count;
}

void Restore(MapExplosion* e) {
  for (int i = 0; i < e->count; ++i) {
    const MapExplosion::Spot& s = e->spots[i];
    BitBlt(s.dc, s.x, s.y, kExpW, kExpH, s.saved, 0, 0, SRCCOPY);
  }
}

}  // namespace

// The tick counter wraps at 2^28: the difference is taken modulo that.
void WaitTicksSince(uint32_t start, uint32_t ticks) {
  // With start 0x0FFFFFFE and a count that is now 1, the masked difference is 3.
  while (((TickCount() - start) & 0x0FFFFFFFu) < ticks) {
  }
}

void OpenMapExplosion(Unit* unit, MapExplosion* e) {
  *e = MapExplosion{};
  if (!unit) return;
  Group* g = unit->Group;
  if (g && g->OpShown && InClient(hwndGroup, g->OpX + xGroupOffset, g->OpY))
    AddSpot(e, hwndGroup, g->OpX + xGroupOffset, g->OpY);
  if (unit->TacShown && InClient(hwndUnit, unit->TacX, unit->TacY)) AddSpot(e, hwndUnit, unit->TacX, unit->TacY);
}

void DrawMapExplosionFrame(MapExplosion* e, int frame) {
  Restore(e);
  if (!hbmMapExp || frame < 0 || frame >= 8) return;
  for (int i = 0; i < e->count; ++i) {
    const MapExplosion::Spot& s = e->spots[i];
    HDC sheet = CreateCompatibleDC(s.dc);
    HGDIOBJ old = SelectObject(sheet, hbmMapExp);
    // The mask is ANDed first to clear the picture's pixels, then the picture is ORed into the
    // gap; the other order would erase it.
    BitBlt(s.dc, s.x, s.y, kExpW, kExpH, sheet, kExpW, frame * kExpH, SRCAND);
    BitBlt(s.dc, s.x, s.y, kExpW, kExpH, sheet, 0, frame * kExpH, SRCPAINT);
    SelectObject(sheet, old);
    DeleteDC(sheet);
  }
}

void CloseMapExplosion(MapExplosion* e) {
  Restore(e);
  for (int i = 0; i < e->count; ++i) {
    MapExplosion::Spot& s = e->spots[i];
    SelectObject(s.saved, s.old);
    DeleteObject(s.bits);
    DeleteDC(s.saved);
    ReleaseDC(s.window, s.dc);
  }
  *e = MapExplosion{};
}

void MapHit(Unit* unit) {
  MapExplosion e;
  OpenMapExplosion(unit, &e);
  for (int f = 0; f < 6 && e.count; ++f) {
    const uint32_t start = TickCount();
    DrawMapExplosionFrame(&e, f);
    WaitTicksSince(start, 1);
  }
  CloseMapExplosion(&e);
}
