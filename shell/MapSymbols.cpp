/*
 * Draws the symbols and overlays of the two maps and writes the game clock. Positions go from
 * longitude and latitude through LatToMap to map units and then to pixels of the Group or Unit
 * window; the pixel positions and shown flags kept in the records are what mouse picking later
 * tests. DrawGroup and DrawUnit put down the icon first, then the frame of the active record, then
 * arrow, rings and label if decorations are asked for. The uncertain variants outline the region,
 * move the record to its centre and call them without decorations. Icons are written into the
 * off-screen pixels, the rest goes through the device context.
 */
#include "shell/MapSymbols.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dialogs/PathEditorMap.h"
#include "dialogs/FormationPicture.h"
#include "shell/PackedPictures.h"
#include "shell/MapDrawing.h"
#include "shell/MainWindows.h"
#include "shell/MapWindows.h"
#include "shell/GameSetup.h"
#include "shell/TransparentBlit.h"
#include "sim/SimulationUpdate.h"
#include "sim/Movement.h"
#include "sim/PathEditorState.h"
#include "sim/MapState.h"
#include "sim/StaffWarnings.h"
#include "combat/Acoustic.h"
#include "combat/SensorState.h"
#include "state/ScenarioLoad.h"
#include "state/UnitsFromDatabase.h"
#include "state/Geometry.h"
#include "state/FixedPoint.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/DisplayNames.h"
#include "state/Trig.h"
#include "state/Measures.h"

// COLORREF keeps red in the low byte, so 0xFF0000 is blue and 0x0000FF is red. Entry 1 is not
// fixed: FixColorMap rewrites it from WaterColor.
COLORREF rgbColorMap[16] = {0x000000, 0xFF0000, 0x008000, 0x000080, 0x000080, 0x800080,
                            0x008080, 0xC0C0C0, 0x808080, 0xFFFF00, 0x00FF00, 0x000080,
                            0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
const int16_t SideColors[2] = {1, 12};
const int16_t AurXoff = 9, AurYoff = 9;
char gLastTimeString[40];
const char* const Month[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
uint8_t Show_Tails = 1;

namespace {
// A 1-pixel solid pen selected for the life of the object.
struct PenScope {
  HDC dc;
  HPEN pen;
  HGDIOBJ old;
  PenScope(HDC d, COLORREF colour, int width = 1, int style = PS_SOLID)
      : dc(d), pen(CreatePen(style, width, colour)), old(SelectObject(d, pen)) {}
  // GDI does not delete a pen that is still selected, so the old one goes back first.
  ~PenScope() {
    SelectObject(dc, old);
    DeleteObject(pen);
  }
};

bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A window that does not exist gives an empty rectangle, and Inside then refuses every point.
RECT ClientOf(HWND hwnd) {
  RECT rc{};
  if (IsWindow(hwnd)) GetClientRect(hwnd, &rc);
  return rc;
}

// Rounds a course in degrees to the nearest of eight directions, 0 being north and 2 east. Course
// 22 gives 44 / 45 = 0, course 23 gives 1, and 350 gives 372 / 45 = 8, which the mask turns back
// to 0.
int16_t Octant(int16_t course) { return int16_t(((course + 22) / 45) & 7); }

bool ShipLike(char t) {
  return t == 'S' || t == 'U' || t == 'C' || t == 'b' || t == 'a' || t == 'p' || t == 'c';
}

// Position to the Group window (map through LatToMap).
void ToOp(int32_t lon, int32_t lat, int16_t* x, int16_t* y) {
  int32_t mx, my;
  LatToMap(lon, lat, &mx, &my);
  MapToOpScrn(mx, my, x, y);
}

void Label(HDC dc, int x, int y, const char* text) {
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  TextOut(dc, x, y, text, int(std::strlen(text)));
  SetBkMode(dc, oldMode);
}

// The group rings of a group (0, 1, 3, 4, and 7 or 8 for the player's air groups).
void GroupRings(HDC dc, Group* g) {
  int side = g->Side & 1;
  // RangeCircles holds a pair of switches for each ring, one per side: ring 3 for side 1 is entry
  // 7.
  auto shown = [side](int ring) { return RangeCircles[ring * 2 + side] != 0; };
  bool exactOrOwn = g->Side == FriendlySide || (g->Known & 2);
  // The pulsing radar rings are drawn for the active group alone, and for another side's group
  // just when the 2 bit of Known is set.
  bool pulse = g == ActGroupPtr && StaffPulse && exactOrOwn;
  int pr = PulseRing >= 0 && PulseRing <= 2 ? PulseRing : 0;
  if (shown(0) && g->SurfWpnRange) DrawOpOval(dc, g, int32_t(g->SurfWpnRange) * kDuPerNm, rgbRingColors[0], 0);
  if (shown(1) && g->AirWpnRange) DrawOpOval(dc, g, int32_t(g->AirWpnRange) * kDuPerNm, rgbRingColors[1], 0);
  if (shown(3) && g->SurfRadarRing) {
    DrawOpOval(dc, g, int32_t(g->SurfRadarRing) * kDuPerNm, rgbRingColors[3], 0);
    if (pulse && ActSurfRadar[pr]) DrawOpOval(dc, g, int32_t(ActSurfRadar[pr]) * kDuPerNm, rgbRingColors[3], 0);
  }
  if (shown(4) && g->AirRadarRing) {
    DrawOpOval(dc, g, int32_t(g->AirRadarRing) * kDuPerNm, rgbRingColors[4], 0);
    if (pulse && ActAirRadar[pr]) DrawOpOval(dc, g, int32_t(ActAirRadar[pr]) * kDuPerNm, rgbRingColors[4], 0);
  }
  if (g->Side == FriendlySide && (g->Type == 'A' || g->Type == 'H')) {
    // Ring 7 takes precedence: ring 8 is drawn when the switch of ring 7 is off. A radius of 0 or
    // less draws nothing.
    if (shown(7)) {
      int32_t r = GetAirborneEndurance(g, nullptr, nullptr);
      if (r > 0) DrawOpOval(dc, g, r, rgbRingColors[7], 0);
    } else if (shown(8)) {
      uint16_t percent = 0;
      int32_t r = GetAirborneEndurance(g, nullptr, &percent);
      if (r > 0) DrawOpOval(dc, g, r, rgbRingColors[8], 0);
    }
  }
}

void UnitRings(HDC dc, Unit* u) {
  int side = u->Group ? (u->Group->Side & 1) : 0;
  auto shown = [side](int ring) { return RangeCircles[ring * 2 + side] != 0; };
  if (shown(2) && u->AswRange) DrawTacOval(dc, u, int32_t(u->AswRange) * 621, rgbRingColors[2]);
  if (shown(5) && u->ActiveSonar == 5) DrawTacOval(dc, u, int32_t(u->ActiveSonarRange) * kDuPerNm, rgbRingColors[5]);
  if (shown(6) && u->ActiveSonar == 4) {
    DrawTacOval(dc, u, int32_t(u->PassiveSonarRange) * kDuPerNm, rgbRingColors[6]);
    // Counts down from the outermost ring, so a CzCount of 2 draws at twice CzRange and then at
    // once CzRange, each pushed out by the same 24844; a count of 0 draws none.
    for (int k = u->CzCount; k >= 1; k--)
      DrawTacOval(dc, u, int32_t(k) * CzRange * kDuPerNm + 24844, rgbRingColors[10]);
  }
  if (u->Group && u->Group->Side == FriendlySide && (u->Type == 'A' || u->Type == 'H')) {
    if (shown(7)) {
      int32_t r = GetAirborneEndurance(u->Group, u, nullptr);
      if (r > 0) DrawTacOval(dc, u, r, rgbRingColors[7]);
    } else if (shown(8)) {
      uint16_t percent = 0;
      int32_t r = GetAirborneEndurance(u->Group, u, &percent);
      if (r > 0) DrawTacOval(dc, u, r, rgbRingColors[8]);
    }
  }
}
}  // namespace

// Adds independent offsets in pixels: side 1 with font_flag set gives 64 + 32 = 96. Each side's
// block is 32 wide because DrawObject takes a 16-pixel picture followed by its 16-pixel mask.
int IconColumn(int side, bool alternate) {
  return (font_flag ? 64 : 0) + ((side & 1) ? 32 : 0) + (alternate ? 127 : 0);
}

void FixColorMap() { rgbColorMap[1] = WaterColor ? 0xFFFF00 : 0xFF0000; }

// x and y name the centre of the 16 by 16 icon, hence the 8 taken off both. The pixels go straight
// into pbitsOffscreen, so no device context setting affects them, and nothing is drawn until the
// sheet and the off-screen bitmap exist.
void DrawObjectDib(int16_t row, int16_t x, int16_t y, int16_t side, int16_t faded, int16_t alternate) {
  if (!pdibObjects || !pbmiOffscreen || !pbitsOffscreen) return;
  int col = IconColumn(side, alternate != 0);
  const uint8_t* header = reinterpret_cast<const uint8_t*>(pbmiOffscreen);
  uint8_t* pixels = static_cast<uint8_t*>(pbitsOffscreen);
  const uint8_t* src = DibPixels(pdibObjects);
  if (faded)
    TransparentBlitFaded(header, pixels, x - 8, y - 8, 16, 16, src, pdibObjects, col, row * 16, 0, 0);
  else
    TransparentBlit(header, pixels, x - 8, y - 8, 16, 16, src, pdibObjects, col, row * 16, 0, 0);
}

void DrawObject(HDC dc, int16_t row, int16_t x, int16_t y, int16_t side, int16_t faded) {
  if (!hbmObjects) return;
  int col = IconColumn(side, false);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, hbmObjects);
  if (!faded || !hbmPattern) {
    // The mask must come first: AND clears the icon's shape on the map, and OR then fills in the
    // picture. The other way round the mask would wipe out the picture.
    BitBlt(dc, x - 8, y - 8, 16, 16, mem, col + 16, row * 16, SRCAND);
    BitBlt(dc, x - 8, y - 8, 16, 16, mem, col, row * 16, SRCPAINT);
  } else {
    HDC pat = CreateCompatibleDC(dc);
    HGDIOBJ oldPat = SelectObject(pat, hbmPattern);
    HDC scratch = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, 16, 16);
    HGDIOBJ oldScratch = SelectObject(scratch, bm);
    BitBlt(scratch, 0, 0, 16, 16, mem, col + 16, row * 16, SRCCOPY);
    BitBlt(scratch, 0, 0, 16, 16, pat, 0, 0, SRCPAINT);
    BitBlt(dc, x - 8, y - 8, 16, 16, scratch, 0, 0, SRCAND);
    BitBlt(scratch, 0, 0, 16, 16, mem, col, row * 16, SRCCOPY);
    BitBlt(scratch, 0, 0, 16, 16, pat, 0, 0, SRCAND);
    BitBlt(dc, x - 8, y - 8, 16, 16, scratch, 0, 0, SRCPAINT);
    SelectObject(scratch, oldScratch);
    DeleteObject(bm);
    DeleteDC(scratch);
    SelectObject(pat, oldPat);
    DeleteDC(pat);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
}

void FrameActive(HDC dc, int16_t window, int16_t x, int16_t y) {
  int16_t n = window == ActiveWindow ? PActRectColor : SActRectColor;
  PenScope pen(dc, rgbColorMap[n & 15]);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out its right and bottom edge, so the frame runs from x - 9 to x + 8, one
  // pixel outside the icon's x - 8 to x + 7.
  Rectangle(dc, x - AurXoff, y - AurYoff, x + AurXoff, y + AurYoff);
  SelectObject(dc, oldBrush);
}

// The tables are indexed by octant, clockwise from north with y growing downwards. base is where
// the shaft starts beside the icon; shaft and head are measured from there. Heading east, octant
// 2, the shaft runs from x + 10 to x + 14 and the tip of the head is at x + 15.
void DrawArrow(HDC dc, int16_t octant, int16_t x, int16_t y, int16_t side) {
  static const POINT base[8] = {{0, -10}, {5, -5}, {10, 0}, {5, 5}, {0, 10}, {-5, 5}, {-10, 0}, {-5, -5}};
  static const POINT shaft[8] = {{0, -3}, {4, -3}, {4, 0}, {4, 3}, {0, 3}, {-4, 3}, {-4, 0}, {-4, -3}};
  static const POINT head[8][3] = {
      {{-2, -2}, {0, -4}, {2, -2}}, {{1, -3}, {4, -3}, {4, -1}}, {{3, -2}, {5, 0}, {3, 2}},
      {{1, 3}, {4, 3}, {4, 1}},     {{2, 2}, {0, 4}, {-2, 2}},   {{-1, 3}, {-4, 3}, {-4, 1}},
      {{-3, -2}, {-5, 0}, {-3, 2}}, {{-1, -3}, {-4, -3}, {-4, -1}}};
  int o = octant & 7;
  PenScope pen(dc, (side & 1) ? RGB(0xFF, 0, 0) : RGB(0, 0, 0xFF));
  int bx = x + base[o].x, by = y + base[o].y;
  MoveToEx(dc, bx, by, nullptr);
  LineTo(dc, bx + shaft[o].x, by + shaft[o].y);
  POINT p[3];
  for (int i = 0; i < 3; i++) p[i] = {bx + head[o][i].x, by + head[o][i].y};
  Polyline(dc, p, 3);
}

void DrawTail(HDC dc, int16_t octant, int16_t x, int16_t y, int16_t colour) {
  static const POINT end[8] = {{0, 8}, {-8, 8}, {-8, 0}, {-8, -8}, {0, -8}, {8, -8}, {8, 0}, {8, 8}};
  PenScope pen(dc, rgbColorMap[colour & 15]);
  MoveToEx(dc, x, y, nullptr);
  LineTo(dc, x + end[octant & 7].x, y + end[octant & 7].y);
}

void CheckedEllipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right - left >= 30000 || bottom - top >= 30000) return;
  Ellipse(dc, left, top, right, bottom);
}

// Finds the half axes by projection: one point is placed at distance r east of the group and one
// north, and their pixel distances from the symbol become the half width and half height. Latitude
// is counted from the north pole, so north means subtracting r.
void DrawOpOval(HDC dc, Group* g, int32_t r, COLORREF colour, int16_t dx) {
  if (!g || g->Type == 'M' || g->Type == 'T') return;
  int32_t s = isinl(g->Lat);
  // A zero divisor, as at a pole, is replaced by 5 so that the division below can go ahead.
  if (s == 0) s = 5;
  int32_t offset = LongSHL24DivLong(r, s);
  int16_t ex, ey, nx, ny;
  // Added as unsigned numbers so that a longitude near the end of its range wraps round and does
  // not overflow.
  ToOp(int32_t(uint32_t(g->Lon) + uint32_t(offset)), g->Lat, &ex, &ey);
  int64_t northLat = int64_t{g->Lat} - r;
  // If the circle would reach across the pole there is no northern point to measure, and the ring
  // is left out.
  if (northLat < 1 || northLat > 0x1FFFFFF) return;
  ToOp(g->Lon, int32_t(northLat), &nx, &ny);
  int32_t xr = std::abs(int32_t(g->OpX) - ex), yr = std::abs(int32_t(g->OpY) - ny);
  // When the axes differ by more than an eighth of the width, the height follows the width. With
  // xr 80, a yr of 70 is kept, and a yr of 69 becomes 80.
  if (std::abs(xr - yr) > xr / 8) yr = xr;
  PenScope pen(dc, colour);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  CheckedEllipse(dc, g->OpX - xr + dx, g->OpY - yr, g->OpX + xr + dx, g->OpY + yr);
  SelectObject(dc, oldBrush);
}

void DrawTacOval(HDC dc, Unit* u, int32_t r, COLORREF colour) {
  if (!u) return;
  int32_t s = isinl(u->Lat);
  if (s == 0) s = 5;
  int32_t offset = LongSHL24DivLong(r, s);
  // At a negative OpScale units are shown in the Group window, so their rings use its projection.
  auto toScreen = [](int32_t lon, int32_t lat, int16_t* x, int16_t* y) {
    int32_t mx, my;
    LatToMap(lon, lat, &mx, &my);
    if (OpScale >= 0)
      MapToTacScrn(mx, my, x, y);
    else
      MapToOpScrn(mx, my, x, y);
  };
  int16_t ex, ey, nx, ny;
  toScreen(int32_t(uint32_t(u->Lon) + uint32_t(offset)), u->Lat, &ex, &ey);
  toScreen(u->Lon, int32_t(int64_t{u->Lat} - r), &nx, &ny);
  int32_t xr = std::abs(int32_t(u->TacX) - ex), yr = std::abs(int32_t(u->TacY) - ny);
  if (std::abs(xr - yr) > xr / 8) yr = xr;
  PenScope pen(dc, colour);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  CheckedEllipse(dc, u->TacX - xr, u->TacY - yr, u->TacX + xr, u->TacY + yr);
  SelectObject(dc, oldBrush);
}

void ShowTrack(HDC dc, Group* g) {
  if (!g || !g->Path) return;
  // R2_NOT inverts what lies beneath, so drawing the same track twice takes it away again.
  int old = SetROP2(dc, R2_NOT);
  MoveToEx(dc, g->OpX, g->OpY, nullptr);
  for (PathRec* p = g->Path; p; p = p->Next) {
    int16_t x, y;
    ToOp(p->Lon, p->Lat, &x, &y);
    LineTo(dc, x, y);
  }
  SetROP2(dc, old);
}

void DrawGroup(HDC dc, Group* g, int16_t decorations) {
  if (!g) return;
  FixColorMap();
  int16_t row = (g->Side == FriendlySide || ShowAllFlag) ? g->Font : get_font(g->ShownType);
  bool faded = false;
  if (ShipLike(g->Type) && g->Units && is_sinking(g->Units)) faded = true;
  if (FlashingGroup && (g->Type == 'A' || g->Type == 'H') && g->Side == FriendlySide && g->Units &&
      !(g->Units->AirState & 7)) {
    // percent starts at 100, so the group is not faded unless the call reports 5 or less.
    uint16_t percent = 100;
    GetAirborneEndurance(g, nullptr, &percent);
    if (percent <= 5) faded = true;
  }
  DrawObjectDib(row, g->OpX, g->OpY, g->Side, faded, OpScale <= -1);
  if ((TrackFlag == 1 || TrackFlag == 2) && g == ActGroupPtr && g->Side == FriendlySide && !InPathEditor)
    ShowTrack(dc, g);
  if (g == ActGroupPtr) {
    FrameActive(dc, 3, g->OpX, g->OpY);
    DrawGroupFormation(dc, g);
    // Tells ClearActiveGroup that a frame is on the map and has to be redrawn away.
    ActGroupFlag = 1;
  }
  if (g == GlobalGroupPtr && ActiveWindow == 3) {
    PenScope pen(dc, rgbColorMap[14]);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, g->OpX - 9, g->OpY - 9, g->OpX + 9, g->OpY + 9);
    SelectObject(dc, oldBrush);
  }
  // Uncertain groups stop here, so their course, ranges and id are not shown on the map.
  if (!decorations) return;
  if (row < 7 && g->SpeedDU) DrawArrow(dc, Octant(g->Course), g->OpX, g->OpY, g->Side);
  GroupRings(dc, g);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  if (ShowIdFlag) {
    char id[4] = {g->IdLetters[0], g->IdLetters[1], g->ShownType, 0};
    Label(dc, g->OpX, g->OpY, id);
  }
}

void DrawUnit(HDC dc, Unit* u, int16_t decorations) {
  if (!u) return;
  int side = u->Group ? u->Group->Side : 0;
  bool faded = ShipLike(u->Type) && is_sinking(u);
  DrawObjectDib(u->Font, u->TacX, u->TacY, int16_t(side), faded, 0);
  if (u == ActUnitPtr) {
    FrameActive(dc, 7, u->TacX, u->TacY);
    ActUnitFlag = 1;
  }
  if (!decorations) return;
  if (u->SpeedDU) DrawArrow(dc, Octant(u->Course), u->TacX, u->TacY, int16_t(side));
  if (Show_Tails && side == FriendlySide && (u->Towed & 4) && !(u->Towed & 2))
    DrawTail(dc, Octant(u->Course), u->TacX, u->TacY, 8);
  UnitRings(dc, u);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  if (ShowIdFlag) {
    char id[32];
    GetUnitId(u, id);
    Label(dc, u->TacX, u->TacY, id);
  }
}

void DisplayUncertainGroup(HDC dc, Group* g) {
  // Without a region there is nowhere to draw the group; clearing OpShown also keeps FindGroup
  // from picking it at an old position.
  if (!g->Region) {
    g->OpShown = 0;
    return;
  }
  FixColorMap();
  POINT p[5];
  int64_t sx = 0, sy = 0;
  for (int i = 0; i < 4; i++) {
    int32_t mx, my;
    int16_t x, y;
    LatToMap(g->Region->Lon[i], g->Region->Lat[i], &mx, &my);
    MapToOpScrn(mx, my, &x, &y);
    p[i] = {x, y};
    sx += mx;
    sy += my;
  }
  p[4] = p[0];
  {
    PenScope pen(dc, rgbColorMap[SideColors[g->Side & 1]]);
    Polyline(dc, p, 5);
  }
  // The mean of the four corners, summed in 64 bits so that large map coordinates cannot overflow.
  // It replaces the record's own map position.
  g->MapX = int32_t(sx >> 2);
  g->MapY = int32_t(sy >> 2);
  MapToOpScrn(g->MapX, g->MapY, &g->OpX, &g->OpY);
  // The outline is drawn in any case; the icon and the shown flag depend on the centre lying
  // inside the window.
  if (Inside(ClientOf(hwndGroup), g->OpX, g->OpY)) {
    g->OpShown = 1;
    DrawGroup(dc, g, 0);
  } else {
    g->OpShown = 0;
  }
}

void DisplayUncertainUnit(HDC dc, Unit* u) {
  if (!u->Region) {
    u->TacShown = 0;
    return;
  }
  FixColorMap();
  // At a negative OpScale TacX and TacY hold Group window pixels, which is what lets FindGroup
  // look for units there.
  bool tac = OpScale >= 0;
  POINT p[5];
  int64_t sx = 0, sy = 0;
  for (int i = 0; i < 4; i++) {
    int32_t mx, my;
    int16_t x, y;
    LatToMap(u->Region->Lon[i], u->Region->Lat[i], &mx, &my);
    if (tac)
      MapToTacScrn(mx, my, &x, &y);
    else
      MapToOpScrn(mx, my, &x, &y);
    p[i] = {x, y};
    sx += mx;
    sy += my;
  }
  p[4] = p[0];
  {
    PenScope pen(dc, rgbColorMap[SideColors[u->Group ? (u->Group->Side & 1) : 0]]);
    Polyline(dc, p, 5);
  }
  u->MapX = int32_t(sx >> 2);
  u->MapY = int32_t(sy >> 2);
  if (tac)
    MapToTacScrn(u->MapX, u->MapY, &u->TacX, &u->TacY);
  else
    MapToOpScrn(u->MapX, u->MapY, &u->TacX, &u->TacY);
  if (Inside(ClientOf(tac ? hwndUnit : hwndGroup), u->TacX, u->TacY)) {
    u->TacShown = 1;
    DrawUnit(dc, u, 0);
  } else {
    u->TacShown = 0;
  }
}

void DrawWeatherGroup(HDC dc, Group* storm) {
  int32_t radius = int32_t(storm->Alert) * 62108;
  HGDIOBJ oldPen = SelectObject(dc, hpenYellow ? static_cast<HGDIOBJ>(hpenYellow) : GetStockObject(WHITE_PEN));
  // 0x555555 is a twelfth of 0x4000000, rounded down. Each pass draws a line right across the
  // storm, from the edge point to its mirror image: with OpX 100 and px 130 it ends at 70.
  for (int32_t b = 0; b < 0x4000000; b += 0x555555) {
    int32_t lon = storm->Lon, lat = storm->Lat;
    NewPos(&lon, &lat, b, radius);
    int16_t px, py;
    ToOp(lon, lat, &px, &py);
    MoveToEx(dc, px, py, nullptr);
    LineTo(dc, 2 * storm->OpX - px, 2 * storm->OpY - py);
  }
  SelectObject(dc, hpenRed ? static_cast<HGDIOBJ>(hpenRed) : GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, storm->OpX - 2, storm->OpY - 2, storm->OpX + 2, storm->OpY + 2);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

GridLimits RoundGridLimits(GridLimits g, int8_t lonIntvl, int8_t latIntvl) {
  // The remainder of a negative number is negative in C++, so a whole extra interval is taken off
  // to end west of the limit in both cases: with interval 10, 23 becomes 10 and -23 becomes -30.
  if (lonIntvl > 1) g.west -= (g.west % lonIntvl) + lonIntvl;
  if (latIntvl > 1) g.south -= g.south % latIntvl;
  return g;
}

void DrawLines(HDC dc) {
  // Intervals of 0 or less would never advance.
  int8_t lonIntvl = LonIntvl < 1 ? 1 : LonIntvl, latIntvl = LatIntvl < 1 ? 1 : LatIntvl;
  auto degreesAt = [](int16_t sx, int16_t sy, int32_t* lonDeg, int32_t* latDeg) {
    int32_t mx, my, lon, lat;
    OpScrnToMap(sx, sy, &mx, &my);
    MapToLat(mx, my, &lon, &lat);
    *lonDeg = SliverDegLon(lon);
    *latDeg = SliverDegLat(lat);
  };
  int32_t lonTL, latTL, lonTR, latTR, lonTM, latTM, lonBL, latBL, lonBR, latBR;
  degreesAt(op_win_minx, op_win_miny, &lonTL, &latTL);
  degreesAt(op_win_maxx, op_win_miny, &lonTR, &latTR);
  degreesAt(op_win_midx, op_win_miny, &lonTM, &latTM);
  degreesAt(op_win_minx, op_win_maxy, &lonBL, &latBL);
  degreesAt(op_win_maxx, op_win_maxy, &lonBR, &latBR);
  GridLimits g;
  g.west = lonTL - 2;
  g.east = lonTR + lonIntvl + 2;
  // The top edge is sampled in the middle as well as at the corners, because the greatest latitude
  // along it need not be at a corner. The loops stop below north, hence the 1 added.
  g.north = 1 + std::max({latTL, latTM, latTR});
  g.south = std::min(latBL, latBR);
  g = RoundGridLimits(g, lonIntvl, latIntvl);
  // A view can only span so many degrees; a damaged projection must not spin here.
  if (g.east - g.west > 720 || g.north - g.south > 360) return;

  HGDIOBJ oldPen = SelectObject(dc, hpenRed ? static_cast<HGDIOBJ>(hpenRed) : GetStockObject(BLACK_PEN));
  auto point = [](int32_t lonDeg, int32_t latDeg) {
    int16_t x, y;
    ToOp(DegSliverLon(int16_t(lonDeg)), DegSliverLat(int16_t(latDeg)), &x, &y);
    return POINT{x, y};
  };
  for (int32_t lat = g.south; lat < g.north; lat += latIntvl) {
    bool first = true;
    for (int32_t lon = g.west; lon < g.east; lon += lonIntvl) {
      POINT p = point(lon, lat);
      if (first)
        MoveToEx(dc, p.x, p.y, nullptr);
      else
        LineTo(dc, p.x, p.y);
      first = false;
    }
  }
  for (int32_t lon = g.west; lon < g.east; lon += lonIntvl) {
    POINT a = point(lon, g.south), b = point(lon, g.north);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  }
  // Latitude marks on the meridian of longitude 0.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  int oldRop = SetROP2(dc, R2_NOT);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT client = ClientOf(hwndGroup);
  for (int32_t lat = g.south; lat < g.north; lat++) {
    POINT p = point(0, lat);
    MoveToEx(dc, p.x - 3, p.y, nullptr);
    LineTo(dc, p.x + 3, p.y);
    MoveToEx(dc, p.x, p.y - 2, nullptr);
    LineTo(dc, p.x, p.y + 2);
    if (lat % 5 == 0) {
      int tx = p.x + chhalf + 1, ty = p.y - chhalf + 1;
      if (Inside(client, tx, ty) && Inside(client, tx + cw1, ty + charHeight)) {
        char text[12];
        std::snprintf(text, sizeof text, "%d", int(lat));
        TextOut(dc, tx, ty, text, int(std::strlen(text)));
      }
    }
  }
  SetBkMode(dc, oldMode);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldPen);
}

void DrawPath(HDC dc) {
  if (PathEditHead && PathEditHead->next) {
    int oldRop = SetROP2(dc, R2_NOT);
    HGDIOBJ oldPen = SelectObject(dc, hpenYellow ? static_cast<HGDIOBJ>(hpenYellow) : GetStockObject(WHITE_PEN));
    RECT client = ClientOf(hwndGroup);
    bool prevOn = false;
    for (PathEditRec* p = PathEditHead; p; p = p->next) {
      int16_t x, y;
      MapToOpScrn(p->MapX, p->MapY, &x, &y);
      p->onScreen = Inside(client, x, y) ? 1 : 0;
      if (p == PathEditHead)
        MoveToEx(dc, x, y, nullptr);
      else if (p->onScreen || prevOn)
        LineTo(dc, x, y);
      else
        MoveToEx(dc, x, y, nullptr);
      prevOn = p->onScreen;
    }
    SelectObject(dc, oldPen);
    SetROP2(dc, oldRop);
  }
  // The mark of the marked point, drawn where the map is composed (no window offset).
  if (PathPointOnScreen(CurrentLegPtr)) {
    // The offset must be put back at once, since the Group window's mouse handlers take it off the
    // positions they get.
    const int16_t offset = xGroupOffset;
    xGroupOffset = 0;
    DrawLegCircle(dc);
    xGroupOffset = offset;
  }
}

void ClockText(char* out, size_t size) {
  if (GameTimeFlag) {
    time_t t = time_t(int64_t{GameTime} + ExtraTime);
    struct tm tm {};
    gmtime_r(&t, &tm);
    std::snprintf(out, size, " %02d %s %02d:%02d:%02d ", tm.tm_mday, Month[tm.tm_mon % 12], tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
  } else {
    // A negative remainder shows as zero. 93784 seconds come out as 1:02:03:04, in days, hours,
    // minutes and seconds.
    int32_t left = GameTimeLeft < 0 ? 0 : GameTimeLeft;
    std::snprintf(out, size, " To Go %1d:%02d:%02d:%02d ", int(left / 86400), int(left % 86400 / 3600),
                  int(left % 3600 / 60), int(left % 60));
  }
}

void DisplayTime(HDC dc) {
  if (dc) SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  UpdateClockState();
  char text[40];
  ClockText(text, sizeof text);
  if (IsWindow(hwndMessage)) SendMessage(hwndMessage, SB_SETTEXT, 1, reinterpret_cast<LPARAM>(text));
  std::snprintf(gLastTimeString, sizeof gLastTimeString, "%s", text);
}
