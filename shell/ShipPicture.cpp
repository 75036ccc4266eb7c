/*
 * Draws a ship or submarine turned to its course, then hands the picture to ShipHit for fires and
 * shots. ShowShip first drops the cases with nothing to show and reads the outline. It calls
 * SetShipTurn before mapping any point, because ConvertPoint and HitPositions both take the
 * rotation and centre from the shared gShipTurn. It draws on the caller's context or, when given
 * none, on the upper report window, which it shows for the animation and hides afterwards.
 */
#include "shell/ShipPicture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/ShipHitAnimation.h"
#include "shell/ShipOutline.h"
#include "sim/Seam.h"
#include "state/DisplayNames.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/Trig.h"

ShipTurn gShipTurn;

namespace {

constexpr int16_t kMaxShots = 29;

void Poly(HDC dc, const std::vector<OutlinePoint>& pts) {
  std::vector<POINT> p;
  p.reserve(pts.size());
  for (const OutlinePoint& o : pts) {
    int16_t x = 0, y = 0;
    ConvertPoint(o.x, o.y, &x, &y);
    p.push_back(POINT{x, y});
  }
  if (!p.empty()) Polygon(dc, p.data(), int(p.size()));
}

void Line(HDC dc, int x, int y, const char* text) { TextOut(dc, x, y, text, int(std::strlen(text))); }

// The description of an enemy, or the class, name and group of an own unit.
void NameLines(HDC dc, const Unit* unit) {
  char part[80], text[100];
  const int x = cwhalf, y = chhalf / 2;
  if (unit->Group->Side != FriendlySide) {
    Line(dc, x, y, MakeTargetDescString(part, unit));
    return;
  }
  std::snprintf(text, sizeof text, "Class: %s", GetUnitClass(part, unit));
  Line(dc, x, y, text);
  // The precision limits the read to the size of the field, so a name that fills it without a
  // closing NUL does not run on.
  std::snprintf(text, sizeof text, "Name : %.*s", int(sizeof unit->Name), unit->Name);
  Line(dc, x, y + charHeight + 1, text);
  std::snprintf(text, sizeof text, "Group: %.*s", int(sizeof unit->Group->Id), unit->Group->Id);
  Line(dc, x, y + 2 * charHeight + 1, text);
}

bool AnyHit(const int16_t* flags, int16_t count) {
  for (int i = 0; i < count; ++i)
    if (flags[i] & kShotHit) return true;
  return false;
}

}  // namespace

void SetShipTurn(int16_t courseDegrees, int16_t cx, int16_t cy) {
  const int32_t a = TurnSlivers(courseDegrees);
  gShipTurn = ShipTurn{icos(a), isin(a), cx, cy};
}

// Outline point (127, 127) lands on the centre and the rest turns around it, clockwise on screen
// as the course grows. At course 90 the cosine is 0 and the sine about 1, so (127, 100), 27 above
// the centre, comes out about 27 to its right.
void ConvertPoint(int16_t x, int16_t y, int16_t* outX, int16_t* outY) {
  const int64_t dx = x - 127, dy = y - 127;
  const ShipTurn& t = gShipTurn;
  *outX = int16_t(((dx * t.c) >> 15) - ((dy * t.s) >> 15) + t.cx);
  *outY = int16_t(((dx * t.s) >> 15) + ((dy * t.c) >> 15) + t.cy);
}

void HitPositions(int minY, int maxY, int16_t hx[8], int16_t hy[8]) {
  const ShipTurn& t = gShipTurn;
  // Eight points spaced along the ship's long axis, clear of both ends. For a hull from -100 to
  // 100 the step is 200 / 9 + 1 = 23, giving -77, -54 and so on up to 84.
  const int step = (maxY - minY) / 9 + 1;
  for (int i = 0; i < 8; ++i) {
    const int64_t p = minY + (i + 1) * step;
    hx[i] = int16_t(t.cx - ((p * t.s) >> 15));
    hy[i] = int16_t(t.cy + ((p * t.c) >> 15));
  }
}

void DrawShipOutline(HDC dc, const ShipOutline& outline) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  Poly(dc, outline.hull);
  for (const ShipOutline::Deck& d : outline.decks) {
    SelectObject(dc, GetStockObject(d.light ? LTGRAY_BRUSH : DKGRAY_BRUSH));
    Poly(dc, d.points);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, GetStockObject(BLACK_PEN));
}

void ShowShip(HDC dc, Unit* unit, const int16_t* hits, int16_t bearing, const int16_t* flags, int16_t count,
              int16_t cx, int16_t cy) {
  // Type is tested for zero first because strchr also matches the string's closing NUL and would
  // let such a unit through.
  if (!unit || !unit->Group || !unit->Type || !std::strchr("SCU", unit->Type)) return;
  if (count > kMaxShots) count = kMaxShots;
  if (count > 0 && (!hits || !flags)) return;
  // An enemy without contact is not shown for shots or for a negative count; a count of 0 passes
  // this test.
  if (count != 0 && unit->Group->Side != FriendlySide && unit->Contact == 0) return;
  if (count > 0) {
    if (flags[0] & kShotOutgoing) {
      if (!AnimationFlags[0]) return;
    } else if (!AnimationFlags[2]) {
      // With the incoming animation off, a hit on a unit shown on either map still gets its sound
      // and map explosion, without the ship picture.
      if (!AnyHit(flags, count) || (!unit->TacShown && !unit->Group->OpShown)) return;
      myStopSound();
      myPlaySound(HitSound(flags[0]));
      MapHit(unit);
      return;
    }
  }
  if (!dc && count == 0) return;
  HCURSOR previous = SetCursor(hcurWait ? hcurWait : LoadCursor(nullptr, IDC_WAIT));
  ShipOutline outline;
  const int picture = ShipOutlineNumber(unit);
  if (picture < 0 || !ReadShipOutline(picture, &outline) || (!dc && !IsWindow(hwndUpperReport))) {
    SetCursor(previous);
    return;
  }
  const bool pane = !dc;
  if (pane) {
    ShowWindow(hwndUpperReport, SW_SHOWNOACTIVATE);
    SetWindowPos(hwndUpperReport, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (IsWindow(hwndMDIClient) && IsWindow(hwndMiniReport))
      SendMessage(hwndMDIClient, WM_MDIACTIVATE, WPARAM(hwndMiniReport), 0);
    InvalidateRect(hwndUpperReport, nullptr, TRUE);
    // Paints the window now, while it is still empty. Left pending, the erase could come later and
    // wipe out what is drawn directly through GetDC.
    UpdateWindow(hwndUpperReport);
    dc = GetDC(hwndUpperReport);
  }
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  // Selecting the current pen changes nothing but yields its handle, needed later because
  // DrawShipOutline leaves the black pen selected.
  HGDIOBJ oldPen = SelectObject(dc, GetCurrentObject(dc, OBJ_PEN));
  SetShipTurn(unit->Course, cx, cy);
  DrawShipOutline(dc, outline);
  int16_t hx[8], hy[8];
  HitPositions(outline.minY, outline.maxY, hx, hy);
  if (count != 0) NameLines(dc, unit);
  // The picture is taken as twice its centre, so a pane 301 wide has cx = 150 and a picture 300
  // wide.
  const RECT picture2{0, 0, 2 * cx, 2 * cy};
  ShipHit(dc, picture2, unit, hx, hy, hits, flags, count, bearing);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  SetBkMode(dc, oldMode);
  if (pane) {
    myStopSound();
    Delay(2);
    ReleaseDC(hwndUpperReport, dc);
    ShowWindow(hwndUpperReport, SW_HIDE);
    SetWindowPos(hwndUpperReport, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SetCursor(previous);
}

void ShowShipAnim(Unit* unit, const int16_t* impacts, int16_t heading, const int16_t* types, int16_t count) {
  RECT rc{0, 0, 0, 0};
  if (!IsWindow(hwndUpperReport) || !GetClientRect(hwndUpperReport, &rc)) return;
  ShowShip(nullptr, unit, impacts, heading, types, count, int16_t(rc.right / 2), int16_t(rc.bottom / 2));
}
