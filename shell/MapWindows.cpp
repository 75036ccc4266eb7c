/*
 * Runs the Group and Unit map windows, whose procedures turn messages into scrolling, zooming,
 * picking and caption drawing. A change of view sets the map midpoint or the scale and then calls
 * InitAndDisplayOp or FixOurTacWindow to redraw. Clicks go through FindGroup and FindUnit to
 * ActGroupPtr and ActUnitPtr, the selection shared with the keyboard code, and successive
 * positions are kept to report the range between two clicks. In the path editor the left button
 * can start a rubber band that lasts until button up. Zooming and centring act on ActiveWindow, so
 * it has to be set first.
 */
#include "shell/MapWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs/PathEditorMap.h"
#include "platform/WinSound.h"
#include "shell/MapDrawing.h"
#include "shell/MapKeys.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/MapSymbols.h"
#include "sim/Movement.h"
#include "sim/PathEditorState.h"
#include "sim/Seam.h"
#include "state/Geometry.h"
#include "state/Records.h"
#include "state/BattlesetParameters.h"
#include "state/Measures.h"

// These hold longitude in X and latitude in Y, not pixels. New is the latest position clicked and
// Last the one before it; the range line is measured between the two.
int32_t NewGroupX, NewGroupY, LastGroupX, LastGroupY;
int32_t NewUnitX, NewUnitY, LastUnitX, LastUnitY;
uint8_t LastClickGroup, LastClickUnit;
// How far a click may lie from a symbol's centre, in pixels, for groups as well as units.
const int16_t UnitXoff = 8, UnitYoff = 6;
// UnitWindowWasOpen is set when zooming in closes the Unit window, so that zooming out again knows
// to bring it back.
uint8_t UnitWindowOpen = 1, UnitWindowWasOpen;
uint8_t fGroupActive, fUnitActive;
// Pixels by which the map picture is shifted to the right inside the Group window. The mouse
// handlers take it off the incoming x before using the map functions.
int16_t xGroupOffset;
int16_t crossX, crossY;
uint8_t InGroupSelect, InPatrolSelect, InBOAttack;

namespace {
// Rubber band of the path editor.
uint8_t InNewLeg, inserting;
// The points on either side of the one being placed. next is null for a new leg at the end of the
// path.
PathEditRec* prev;
PathEditRec* next;
// last_point is the latest mouse position inside the window, and LPpt the end of the band as last
// drawn, handed over with the new end at the next drawing call. Each have flag tells whether its
// point is set.
POINT last_point, PPpt, NPpt, LPpt;
bool havePP, haveNP, haveLP;

const char* const kGroupBoxes[8] = {"1x", "2x", "4x", "8x", "16x", "32x", "64x", "128x"};
const char* const kUnitBoxes[4] = {"1x", "2x", "4x", "8x"};

bool IsGroupWindow(HWND hwnd) { return hwnd == hwndGroup; }

void SetUnitMenu(bool enabled) {
  HMENU menu = IsWindow(hwndFullScreen) ? GetMenu(hwndFullScreen) : nullptr;
  if (menu) EnableMenuItem(menu, kUnitMenuItem, enabled ? MF_ENABLED : MF_GRAYED);
}

RECT ClientOf(HWND hwnd) {
  RECT rc{};
  if (IsWindow(hwnd)) GetClientRect(hwnd, &rc);
  return rc;
}

bool InClient(HWND hwnd, int x, int y) {
  RECT rc = ClientOf(hwnd);
  return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

void WindowSize(HWND hwnd, int* w, int* h) {
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  *w = wr.right - wr.left;
  *h = wr.bottom - wr.top;
}

POINT ScreenOfPathPoint(const PathEditRec* p) {
  int16_t x, y;
  MapToOpScrn(p->MapX, p->MapY, &x, &y);
  return {x, y};
}

void ReportRange(int32_t lastLat, int32_t lastLon, int32_t newLat, int32_t newLon) {
  char text[64];
  RangeBearingText(lastLat, lastLon, newLat, newLon, text, sizeof text);
  MessageLine(text, 0);
}

void ClearActiveGroup() {
  if (!ActGroupPtr) return;
  ActGroupPtr = nullptr;
  PulseRing = 0;
  lastPulseRing = -1;
  // The map is redrawn only if the group was framed on it; DrawGroup sets this flag when it draws
  // the frame.
  if (ActGroupFlag) {
    ActGroupFlag = 0;
    DisplayOp(nullptr, 0);
  }
  MiniFixMenuClear();
}

// The map point under a Group window pixel, as longitude and colatitude.
void OpPointToLat(int x, int y, int32_t* lon, int32_t* lat) {
  int32_t mx, my;
  OpScrnToMap(int16_t(x), int16_t(y), &mx, &my);
  MapToLat(mx, my, lon, lat);
}

void CaptionColours(bool active, COLORREF* back, COLORREF* text) {
  *back = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  *text = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
}

void PaintCaption(HWND hwnd, bool group) {
  char title[81] = {};
  GetWindowText(hwnd, title, 80);
  int w, h;
  WindowSize(hwnd, &w, &h);
  RECT caption = {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME),
                  w - GetSystemMetrics(SM_CXFRAME) - (group ? 0 : 32),
                  GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1};
  HDC wdc = GetWindowDC(hwnd);
  if (!wdc) return;
  COLORREF back, text;
  CaptionColours(group ? fGroupActive : fUnitActive, &back, &text);
  if (hbmOffscreen) {
    HDC mem = CreateCompatibleDC(wdc);
    // The caption is put together in the off-screen bitmap and copied at the same coordinates in
    // one go, so half-drawn boxes are not seen on the screen.
    HGDIOBJ oldBm = SelectObject(mem, hbmOffscreen);
    HPALETTE oldPal = SelectPalette(mem, hpalUnit, FALSE);
    HBRUSH brush = CreateSolidBrush(back);
    RECT all = {0, 0, w, h};
    FillRect(mem, &all, brush);
    int oldMode = SetBkMode(mem, TRANSPARENT);
    COLORREF oldText = SetTextColor(mem, text);
    DrawZoomBoxes(hwnd, mem, group ? OpScale : TacScale, title);
    SetTextColor(mem, oldText);
    SetBkMode(mem, oldMode);
    BitBlt(wdc, caption.left, caption.top, caption.right - caption.left, caption.bottom - caption.top,
           mem, caption.left, caption.top, SRCCOPY);
    DeleteObject(brush);
    // The old palette and bitmap go back before the context is deleted, which leaves hbmOffscreen
    // free to be selected elsewhere.
    SelectPalette(mem, oldPal, FALSE);
    SelectObject(mem, oldBm);
    DeleteDC(mem);
  }
  if (group) DisplayTime(wdc);
  ReleaseDC(hwnd, wdc);
}

// The window rectangle's width, for layouts anchored at the right edge.
int WindowWidth(HWND hwnd) {
  int w, h;
  WindowSize(hwnd, &w, &h);
  return w;
}

void InvertInCaption(HWND hwnd, RECT r) {
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  InvertRect(dc, &r);
  ReleaseDC(hwnd, dc);
}

void PassToDefault(HWND hwnd, UINT msg, int x, int y, UINT hit) {
  DefMDIChildProc(hwnd, msg, WPARAM(hit), MAKELPARAM(WORD(int16_t(x)), WORD(int16_t(y))));
}
}  // namespace

void RangeBearingText(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2, char* out, size_t size) {
  int32_t range = 0, bearing = 0;
  FindRangeBearing(lat1, lon1, lat2, lon2, &range, &bearing);
  std::snprintf(out, size, "Range is %d nm, Bearing is %d degrees", int(DU_NM(range)), int(SliverDeg(bearing)));
}

// --- Captions ------------------------------------------------------------------------------------

RECT ZoomBoxRect(HWND hwnd, int i, bool hit) {
  int top = GetSystemMetrics(SM_CYFRAME) + 2;
  int height = GetSystemMetrics(SM_CYCAPTION) - 4;
  int box = charWidth * 5;
  RECT r;
  r.left = cw2 + i * box;
  r.right = r.left + box;
  // The eighth box needs room for the longer label 128x. With charWidth 8 a box is 40 wide, and
  // this one is drawn 52 wide but reacts over 48.
  if (IsGroupWindow(hwnd) && i == 7) r.right += hit ? charWidth : charWidth / 2 + charWidth;
  r.top = top;
  r.bottom = top + height;
  return r;
}

RECT CentreButtonRect(HWND hwnd) {
  int top = GetSystemMetrics(SM_CYFRAME) + 2;
  int size = GetSystemMetrics(SM_CYCAPTION) - 4;
  int right = WindowWidth(hwnd) - (GetSystemMetrics(SM_CXFRAME) + 4);
  return {right - size, top, right, top + size};
}

RECT LockBoxRect(HWND hwnd) {
  int top = GetSystemMetrics(SM_CYFRAME) + 2;
  int height = GetSystemMetrics(SM_CYCAPTION) - 4;
  int right = WindowWidth(hwnd) - GetSystemMetrics(SM_CXFRAME);
  return {right - 12 * charWidth, top, right, top + height};
}

void DrawZoomBoxes(HWND hwnd, HDC dc, int16_t scale, const char* title) {
  bool group = IsGroupWindow(hwnd);
  int saved = SaveDC(dc);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  int count = group ? 8 : 4;
  for (int i = 0; i < count; i++) {
    RECT r = ZoomBoxRect(hwnd, i, false);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    const char* label = group ? kGroupBoxes[i] : kUnitBoxes[i];
    DrawText(dc, label, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Box i stands for scale 3 - i: 1x is scale 3, and 16x, box 4, is scale -1. The inverted box
    // marks the scale in use.
    if (3 - i == scale) InvertRect(dc, &r);
  }
  if (group) {
    RECT c = CentreButtonRect(hwnd);
    Rectangle(dc, c.left, c.top, c.right, c.bottom);
    RECT dot = c;
    InflateRect(&dot, -4, -4);
    FillRect(dc, &dot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  } else {
    RECT l = LockBoxRect(hwnd);
    Rectangle(dc, l.left, l.top, l.right, l.bottom);
    RECT t = l;
    t.left += 3;
    DrawText(dc, "Lock", -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (LockedOn) InvertRect(dc, &l);
  }
  SetTextColor(dc, oldText);
  SelectObject(dc, oldBrush);
  RestoreDC(dc, saved);
  // The title is drawn after RestoreDC, so it takes the caption's text colour from the caller and
  // not the black used for the boxes.
  RECT last = ZoomBoxRect(hwnd, count - 1, false);
  RECT tr = {last.right + cw1, last.top, WindowWidth(hwnd), last.bottom};
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DrawText(dc, title, -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void Group_OnNCPaint(HWND hwnd, HRGN region) {
  // The default painting has to come first, or it would cover the boxes and the title.
  DefMDIChildProc(hwnd, WM_NCPAINT, WPARAM(region), 0);
  PaintCaption(hwnd, true);
}

void Unit_OnNCPaint(HWND hwnd, HRGN region) {
  DefMDIChildProc(hwnd, WM_NCPAINT, WPARAM(region), 0);
  PaintCaption(hwnd, false);
}

void HandleTitleBar(HWND hwnd, int x, int y, int16_t scale) {
  bool group = IsGroupWindow(hwnd);
  POINT pt = {x, y};
  int count = group ? 8 : 4;
  for (int i = 0; i < count; i++) {
    RECT r = ZoomBoxRect(hwnd, i, true);
    if (!PtInRect(&r, pt)) continue;
    int z = 3 - i;
    int16_t step = int16_t(z < scale ? -1 : 1);
    // Goes to the chosen scale one step at a time, so the Unit window is closed or reopened as
    // scale 0 is crossed. From scale 1, a click on 16x gives z = -1 and two steps of -1; the box
    // already in use gives none.
    for (int n = std::abs(z - scale); n > 0; n--) ZoomActiveWindow(step);
    return;
  }
  if (!group) {
    RECT l = LockBoxRect(hwnd);
    // Just the left part of the lock box reacts: with charWidth 8 the box is 96 wide, and taking
    // off 50 leaves 46, less 3 on each side.
    RECT hitBox = {l.left, l.top, l.right - (6 * charWidth + 2), l.bottom};
    InflateRect(&hitBox, -3, -3);
    if (PtInRect(&hitBox, pt)) {
      RECT shown = hitBox;
      InflateRect(&shown, 3, 3);
      InvertInCaption(hwnd, shown);
      CenterWindow();
      LockedOn = LockedOn ? 0 : 1;
      InvalidateRect(hwnd, nullptr, FALSE);
      SendMessage(hwnd, WM_NCPAINT, 1, 0);
    }
    return;
  }
  RECT c = CentreButtonRect(hwnd);
  if (PtInRect(&c, pt)) {
    InvertInCaption(hwnd, c);
    CenterWindow();
    InvertInCaption(hwnd, c);
  }
}

static void CaptionClick(HWND hwnd, int x, int y, UINT hit, int16_t window) {
  // On a caption the default handling runs the move loop itself and returns once the button is
  // released, so a click on a box takes effect on release.
  PassToDefault(hwnd, WM_NCLBUTTONDOWN, x, y, hit);
  if (hit != UINT(HTCAPTION)) return;
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  // ZoomActiveWindow and CenterWindow act on ActiveWindow, so it has to name this window before
  // the boxes are tested.
  svSetActiveWindow(window);
  HandleTitleBar(hwnd, x - wr.left, y - wr.top, window == 3 ? OpScale : TacScale);
}

void Group_OnNCLButtonDown(HWND hwnd, BOOL, int x, int y, UINT hit) { CaptionClick(hwnd, x, y, hit, 3); }
void Unit_OnNCLButtonDown(HWND hwnd, BOOL, int x, int y, UINT hit) { CaptionClick(hwnd, x, y, hit, 7); }

// --- Zoom and centring ----------------------------------------------------------------------------

void ZoomActiveWindow(int16_t step) {
  // A lower scale is closer in: the Unit window ranges from 3 down to 0 and the Group window from
  // 3 down to -4. A step beyond either end is ignored.
  if (ActiveWindow == 7) {
    int16_t n = int16_t(TacScale + step);
    if (n < 0 || n > 3) return;
    TacScale = n;
    if (IsWindow(hwndUnit)) SendMessage(hwndUnit, WM_NCPAINT, 1, 0);
    // The view follows the selected unit while it is on the map; otherwise the midpoint stays
    // where it is.
    if (ActUnitPtr && ActUnitPtr->TacShown)
      CenterWindow();
    else
      FixOurTacWindow();
    return;
  }
  int16_t n = int16_t(OpScale + step);
  if (n < -4 || n > 3) return;
  // Below scale 0 the Group window shows single units itself, so the Unit window is hidden and its
  // menu item greyed. It comes back at scale 0 or above only if this step had closed it.
  if (n < 0 && UnitWindowOpen && IsWindow(hwndUnit)) {
    UnitWindowWasOpen = 1;
    OpScale = n;  // the close handler decides the menu item by the new scale
    SendMessage(hwndUnit, WM_CLOSE, 0, 0);
    SetUnitMenu(false);
  } else if (n >= 0 && UnitWindowWasOpen && IsWindow(hwndUnit)) {
    UnitWindowWasOpen = 0;
    ShowWindow(hwndUnit, SW_SHOW);
    if (IsWindow(hwndMDIClient)) SendMessage(hwndMDIClient, WM_MDIACTIVATE, WPARAM(hwndUnit), 0);
    UnitWindowOpen = 1;
    SetUnitMenu(true);
  }
  OpScale = n;
  if (IsWindow(hwndGroup)) SendMessage(hwndGroup, WM_NCPAINT, 1, 0);
  if (ActGroupPtr && ActGroupPtr->OpShown)
    CenterWindow();
  else
    InitAndDisplayOp();
}

void CenterWindow() {
  if (ActiveWindow == 3 && ActGroupPtr) {
    LatToMap(ActGroupPtr->Lon, ActGroupPtr->Lat, &ActGroupPtr->MapX, &ActGroupPtr->MapY);
    // The Group map keeps its midpoint in steps of 64 map units, held in 16 bits: MapX 64000
    // becomes 1000. The Unit map keeps full units.
    op_map_midx = int16_t(ActGroupPtr->MapX >> 6);
    op_map_midy = int16_t(ActGroupPtr->MapY >> 6);
    InitAndDisplayOp();
  } else if (ActiveWindow == 7 && ActUnitPtr) {
    tac_map_midx = ActUnitPtr->MapX;
    tac_map_midy = ActUnitPtr->MapY;
    FixOurTacWindow();
  }
}

void CenterGroupWindow(int16_t force) {
  new_mini_report(nullptr);
  if (!ActGroupPtr) return;
  // Without force, a group already inside the window keeps the view still, and the redraw shows
  // the new selection.
  if (!force && InClient(hwndGroup, ActGroupPtr->OpX, ActGroupPtr->OpY)) {
    DisplayOp(nullptr, 0);
    return;
  }
  LatToMap(ActGroupPtr->Lon, ActGroupPtr->Lat, &ActGroupPtr->MapX, &ActGroupPtr->MapY);
  op_map_midx = int16_t(ActGroupPtr->MapX >> 6);
  op_map_midy = int16_t(ActGroupPtr->MapY >> 6);
  InitAndDisplayOp();
}

void CenterUnitWindow(Unit* unit, int16_t force) {
  if (!unit) return;
  if (!force && InClient(hwndUnit, unit->TacX, unit->TacY)) {
    DisplayTac(nullptr, 0);
    return;
  }
  tac_map_midx = unit->MapX;
  tac_map_midy = unit->MapY;
  FixOurTacWindow();
}

void FixOurTacWindow() {
  InitDisplayTac();
  DisplayTac(nullptr, 3);
  DisplayOp(nullptr, 0);
}

// --- Scrolling -----------------------------------------------------------------------------------

int16_t DoAnyScroll(int16_t amount, int16_t directions) {
  // Amount 0 moves a quarter of the view, 1 a half, and 2 or more the whole of it. A Group view
  // 400 wide with amount 0 gives 400 >> 2 = 100, and the extra 1 makes it 101.
  int shift = 2 - amount;
  if (shift < 0) shift = 0;
  if (ActiveWindow == 3) {
    int32_t w, h;
    OpExtent(&w, &h);
    int32_t dx = std::max<int32_t>(w >> shift, 8), dy = std::max<int32_t>(h >> shift, 8);
    // A direction is skipped once the view already touches that edge of the map. Two bits together
    // scroll diagonally.
    if ((directions & 8) && op_map_minx > 0) op_map_midx = int16_t(op_map_midx - (dx + 1));
    if ((directions & 1) && op_map_miny > 0) op_map_midy = int16_t(op_map_midy - (dy + 1));
    if ((directions & 2) && op_map_maxx < max_x) op_map_midx = int16_t(op_map_midx + dx + 1);
    if ((directions & 4) && op_map_maxy < max_y) op_map_midy = int16_t(op_map_midy + dy + 1);
    InitAndDisplayOp();
  } else {
    int s = TacScale & 3;
    if ((directions & 8) && tac_map_minx >= 1) tac_map_midx -= tacx[s] >> shift;
    if ((directions & 1) && tac_map_miny >= 1) tac_map_midy -= tacy[s] >> shift;
    if ((directions & 2) && tac_map_maxx < MaxX2) tac_map_midx += tacx[s] >> shift;
    if ((directions & 4) && tac_map_maxy < MaxY2) tac_map_midy += tacy[s] >> shift;
    if (TacScale <= 1) tac_map_midy -= 1;
    FixOurTacWindow();
  }
  return 1;
}

static void GroupScroll(HWND hwnd, UINT code, int pos, bool horizontal) {
  int32_t w, h;
  OpExtent(&w, &h);
  RECT rc = ClientOf(hwnd);
  int32_t extent = horizontal ? w : h;
  int32_t page = (horizontal ? rc.right : rc.bottom) - 1;
  // mid refers to the real midpoint variable, so the assignments below move the view; minv and
  // maxv are copies from before the move.
  int16_t& mid = horizontal ? op_map_midx : op_map_midy;
  int16_t minv = horizontal ? op_map_minx : op_map_miny;
  int16_t maxv = horizontal ? op_map_maxx : op_map_maxy;
  int32_t limit = horizontal ? max_x : max_y;
  switch (code) {
    // SB_LINELEFT and its relatives have the same values as the vertical codes, so one switch
    // serves both bars.
    case SB_LINEUP:
      if (minv > 0) mid = int16_t(mid - extent / 4);
      break;
    case SB_LINEDOWN:
      if (limit > maxv) mid = int16_t(mid + extent / 4);
      break;
    case SB_PAGEUP: mid = int16_t(mid - page); break;
    case SB_PAGEDOWN: mid = int16_t(mid + page); break;
    case SB_THUMBPOSITION:
    // The position is a percentage of the map: 50 on a map of 2000 puts the midpoint at 1000.
    case SB_THUMBTRACK: mid = int16_t(int64_t{pos} * limit / 100); break;
    default: return;
  }
  InitAndDisplayOp();
  if (limit > 0)
    SetScrollPos(hwnd, horizontal ? SB_HORZ : SB_VERT,
                 int(int64_t{horizontal ? op_map_minx : op_map_miny} * 100 / limit), FALSE);
  RedrawFrame(hwnd);
}

// Works as GroupScroll does, with 32-bit midpoints and view sizes taken from a table by scale.
static void UnitScroll(HWND hwnd, UINT code, int pos, bool horizontal) {
  RECT rc = ClientOf(hwnd);
  int s = TacScale & 3;
  int32_t extent = horizontal ? tacx[s] : tacy[s];
  int32_t page = (horizontal ? rc.right : rc.bottom) - 1;
  int32_t& mid = horizontal ? tac_map_midx : tac_map_midy;
  int32_t minv = horizontal ? tac_map_minx : tac_map_miny;
  int32_t maxv = horizontal ? tac_map_maxx : tac_map_maxy;
  int32_t limit = horizontal ? MaxX2 : MaxY2;
  switch (code) {
    case SB_LINEUP:
      if (minv > 0) mid -= extent / 4;
      break;
    case SB_LINEDOWN:
      if (limit > maxv) mid += extent / 4;
      break;
    case SB_PAGEUP: mid -= page; break;
    case SB_PAGEDOWN: mid += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: mid = int32_t(int64_t{pos} * limit / 100); break;
    default: return;
  }
  if (TacScale <= 1) tac_map_midy -= 1;
  FixOurTacWindow();
  if (limit > 0)
    SetScrollPos(hwnd, horizontal ? SB_HORZ : SB_VERT,
                 int(int64_t{horizontal ? tac_map_minx : tac_map_miny} * 100 / limit), FALSE);
  RedrawFrame(hwnd);
}

void Group_OnHScroll(HWND hwnd, HWND, UINT code, int pos) { GroupScroll(hwnd, code, pos, true); }
void Group_OnVScroll(HWND hwnd, HWND, UINT code, int pos) { GroupScroll(hwnd, code, pos, false); }
void Unit_OnHScroll(HWND hwnd, HWND, UINT code, int pos) { UnitScroll(hwnd, code, pos, true); }
void Unit_OnVScroll(HWND hwnd, HWND, UINT code, int pos) { UnitScroll(hwnd, code, pos, false); }

// --- Picking -------------------------------------------------------------------------------------

Unit* FindUnit(int16_t x, int16_t y) {
  // Takes the symbol nearest the point by dx + dy among those drawn inside the tolerance; on a tie
  // the one earlier in the list wins. An offset of exactly 8 across and 6 down still counts.
  Unit* best = nullptr;
  int32_t bestD = 0;
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    if (!u->TacShown) continue;
    int32_t dx = std::abs(int32_t(u->TacX) - x), dy = std::abs(int32_t(u->TacY) - y);
    if (dx > UnitXoff || dy > UnitYoff) continue;
    if (!best || dx + dy < bestD) {
      best = u;
      bestD = dx + dy;
    }
  }
  return best;
}

Group* FindGroup(int16_t x, int16_t y) {
  // The caller may overwrite the New pair after this call, so the old values are saved first.
  LastGroupX = NewGroupX;
  LastGroupY = NewGroupY;
  LastClickGroup = LastClickUnit = 0;
  Group* best = nullptr;
  int32_t bestD = 0;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (!g->OpShown) continue;
    int32_t dx = std::abs(int32_t(g->OpX) - x), dy = std::abs(int32_t(g->OpY) - y);
    if (dx > UnitXoff || dy > UnitYoff) continue;
    if (!best || dx + dy < bestD) {
      best = g;
      bestD = dx + dy;
    }
  }
  if (best) {
    LastClickGroup = 1;
    return best;
  }
  // At these scales a click that misses the groups may still hit a unit. That unit becomes the
  // active one, and its group, which can be null, is the answer.
  if (OpScale < 0) {
    Unit* u = FindUnit(x, y);
    if (u) {
      LastClickUnit = 1;
      if (u != ActUnitPtr) {
        ActUnitPtr = u;
        MiniFixMenuClear();
        NewUnitX = u->Lon;
        NewUnitY = u->Lat;
      }
      return u->Group;
    }
  }
  return nullptr;
}

// --- Mouse ---------------------------------------------------------------------------------------

void Group_OnLButtonDown(HWND hwnd, BOOL dbl, int x, int y, UINT keys) {
  x -= xGroupOffset;
  if (dbl) {
    Group* g = FindGroup(int16_t(x), int16_t(y));
    // The first click of the pair has already selected the group, so a double click opens the
    // report for the active group alone.
    if (g && g == ActGroupPtr) FullButtonReport();
    return;
  }
  // An open picker always gets the click first.
  if (InGroupSelect || InPatrolSelect || InBOAttack || InFormationEditor) {
    // The offset goes back on because the picker is sent window coordinates, just as Windows
    // delivered them.
    if (IsWindow(hwndModeless))
      SendMessage(hwndModeless, WM_LBUTTONDOWN, WPARAM(keys),
                  MAKELPARAM(WORD(int16_t(x + xGroupOffset)), WORD(int16_t(y))));
    return;
  }
  if (InPathEditor && (NewLegFlag || ready_to_insert)) {
    if (!InClient(hwnd, x, y)) {
      // A click outside the map ends the attempt: the dialog gets the message with 0 in place of a
      // point.
      ReleaseCapture();
      if (IsWindow(hwndOrdersDlg)) SendMessage(hwndOrdersDlg, WM_COMMAND, kPathCmdInserted, 0);
      MessageBeep(0);
      return;
    }
    if (NewLegFlag) {
      SetCapture(hwnd);
      InNewLeg = 1;
      // A new leg follows the current point. An inserted point goes in front of it, between its
      // predecessor and itself.
      prev = CurrentLegPtr;
      next = nullptr;
    } else {
      prev = CurrentLegPtr ? CurrentLegPtr->prev : nullptr;
      next = CurrentLegPtr;
      inserting = 1;
      SetCapture(hwnd);
    }
    havePP = prev != nullptr;
    if (havePP) PPpt = ScreenOfPathPoint(prev);
    haveNP = next != nullptr;
    if (haveNP) {
      NPpt = ScreenOfPathPoint(next);
      HDC dc = GetDC(hwnd);
      DoRubberBand(dc, havePP ? &PPpt : nullptr, &NPpt, nullptr, nullptr);
      ReleaseDC(hwnd, dc);
    }
    last_point = {x, y};
    haveLP = false;
    // Starts the band at the click itself. The offset is added because the handler takes it off
    // again.
    Group_OnMouseMove(hwnd, x + xGroupOffset, y, keys);
    return;
  }
  if (InPathEditor) return;

  svSetActiveWindow(3);
  if (keys & MK_SHIFT) {
    OpScrnToMap(int16_t(x), int16_t(y), &tac_map_midx, &tac_map_midy);
    FixOurTacWindow();
    WhichWindowLast = 3;
    return;
  }
  Group* g = FindGroup(int16_t(x), int16_t(y));
  if (g) {
    if (g != ActGroupPtr) {
      ActGroupPtr = g;
      PulseRing = 0;
      lastPulseRing = -1;
      MiniFixMenuClear();
      DisplayOp(nullptr, 0);
      // Written only for a change of selection. A second click on the active group leaves New
      // equal to Last, and no range is reported.
      NewGroupX = g->Lon;
      NewGroupY = g->Lat;
    }
  } else {
    ClearActiveGroup();
    OpPointToLat(x, y, &NewGroupX, &NewGroupY);
  }
  // Both clicks have to come from this window; a range from a point clicked in the Unit window is
  // not given.
  if (WhichWindowLast == 3 && (NewGroupX != LastGroupX || NewGroupY != LastGroupY))
    ReportRange(LastGroupY, LastGroupX, NewGroupY, NewGroupX);
  WhichWindowLast = 3;
}

void Group_OnMouseMove(HWND hwnd, int x, int y, UINT) {
  x -= xGroupOffset;
  // Moves outside the window are ignored, so last_point stays at the latest position inside.
  if (!(inserting || InNewLeg) || !InClient(hwnd, x, y)) return;
  POINT to = {x, y};
  HDC dc = GetDC(hwnd);
  DoRubberBand(dc, havePP ? &PPpt : nullptr, haveNP ? &NPpt : nullptr, &to, haveLP ? &LPpt : nullptr);
  ReleaseDC(hwnd, dc);
  last_point = to;
  LPpt = to;
  haveLP = true;
}

void Group_OnLButtonUp(HWND hwnd, int, int, UINT) {
  if (!(inserting || InNewLeg)) return;
  ReleaseCapture();
  LPpt = last_point;
  int32_t lon, lat;
  // The point is placed at last_point, not where the button came up, which may be outside the
  // window. It is turned into longitude and latitude and back into pixels so that the final band
  // ends where the stored point will be drawn.
  OpPointToLat(last_point.x, last_point.y, &lon, &lat);
  int32_t mx, my;
  int16_t sx, sy;
  LatToMap(lon, lat, &mx, &my);
  MapToOpScrn(mx, my, &sx, &sy);
  POINT final = {sx, sy};
  HDC dc = GetDC(hwnd);
  DoRubberBand(dc, havePP ? &PPpt : nullptr, haveNP ? &NPpt : nullptr, &final, haveLP ? &LPpt : nullptr);
  ReleaseDC(hwnd, dc);
  haveLP = false;
  PathEditRec* point = AddPathEditRec(prev, lat, lon);
  if (InNewLeg) {
    CurrentLegNum++;
    InNewLeg = 0;
    if (IsWindow(hwndOrdersDlg)) SendMessage(hwndOrdersDlg, WM_COMMAND, kPathCmdNewLeg, LPARAM(point));
  } else {
    inserting = 0;
    if (IsWindow(hwndOrdersDlg)) SendMessage(hwndOrdersDlg, WM_COMMAND, kPathCmdInserted, LPARAM(point));
  }
}

void Group_OnRButtonDown(HWND, BOOL, int x, int y, UINT) {
  OpScrnToMap(int16_t(x - xGroupOffset), int16_t(y), &tac_map_midx, &tac_map_midy);
  FixOurTacWindow();
}

void Unit_OnRButtonDown(HWND, BOOL, int x, int y, UINT) {
  TacScrnToMap(int16_t(x), int16_t(y), &tac_map_midx, &tac_map_midy);
  FixOurTacWindow();
}

void Unit_OnLButtonDown(HWND, BOOL dbl, int x, int y, UINT) {
  if (dbl) {
    if (FindUnit(int16_t(x), int16_t(y))) {
      LastClickUnit = 1;
      FullButtonReport();
    }
    DisplayTac(nullptr, 0);
    return;
  }
  if (InGroupSelect || InPatrolSelect || InPathEditor) return;
  svSetActiveWindow(7);
  LastUnitX = NewUnitX;
  LastUnitY = NewUnitY;
  LastClickGroup = LastClickUnit = 0;
  Unit* u = FindUnit(int16_t(x), int16_t(y));
  if (u) {
    LastClickUnit = 1;
    if (u != ActUnitPtr) {
      ActUnitPtr = u;
      MiniFixMenuClear();
      NewUnitX = u->Lon;
      NewUnitY = u->Lat;
      DisplayTac(nullptr, 0);
    }
  } else {
    if (ActUnitPtr) {
      ActUnitPtr = nullptr;
      if (ActUnitFlag) DisplayTac(nullptr, 0);
      MiniFixMenuClear();
    }
    int32_t mx, my;
    TacScrnToMap(int16_t(x), int16_t(y), &mx, &my);
    MapToLat(mx, my, &NewUnitX, &NewUnitY);
  }
  if (WhichWindowLast == 7 && (NewUnitX != LastUnitX || NewUnitY != LastUnitY))
    ReportRange(LastUnitY, LastUnitX, NewUnitY, NewUnitX);
  WhichWindowLast = 7;
}

void Unit_OnSize(HWND hwnd, UINT, int width, int height) {
  UnitMapBits = {0, 0, width, height};
  // The percentages below divide by the map size, so it must be above 0.
  if (MaxX2 > 0 && MaxY2 > 0 && IsWindow(hwnd)) {
    SetScrollRange(hwnd, SB_HORZ, 0, 100, FALSE);
    SetScrollRange(hwnd, SB_VERT, 0, 100, FALSE);
    SetScrollPos(hwnd, SB_VERT, int(int64_t{tac_map_miny} * 100 / MaxY2), FALSE);
    SetScrollPos(hwnd, SB_HORZ, int(int64_t{tac_map_minx} * 100 / MaxX2), FALSE);
  }
}

// Caps the window at 1024 pixels each way, for dragging as well as maximising.
void Group_OnGetMinMaxInfo(HWND, MINMAXINFO* info) {
  info->ptMaxSize = {1024, 1024};
  info->ptMaxTrackSize = {1024, 1024};
}

void DrawCrossHairs() {
  if (!IsWindow(hwndGroup)) return;
  HDC dc = GetDC(hwndGroup);
  RECT rc = ClientOf(hwndGroup);
  // Inverting makes the call a toggle: a second one at the same crossX and crossY removes the
  // lines, so they must be erased before either value changes.
  int old = SetROP2(dc, R2_NOT);
  MoveToEx(dc, 0, crossY, nullptr);
  LineTo(dc, rc.right, crossY);
  MoveToEx(dc, crossX + xGroupOffset, 0, nullptr);
  LineTo(dc, crossX + xGroupOffset, rc.bottom);
  SetROP2(dc, old);
  ReleaseDC(hwndGroup, dc);
}

// --- Window procedures ---------------------------------------------------------------------------

LRESULT GroupWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      DisplayOp(dc, 1);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) Group_OnSize(hwnd, UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      // Goes on to DefMDIChildProc, because MDI child windows rely on its handling of WM_SIZE.
      break;
    case WM_NCPAINT:
      Group_OnNCPaint(hwnd, reinterpret_cast<HRGN>(wParam));
      return 0;
    case WM_NCACTIVATE: {
      fGroupActive = wParam ? 1 : 0;
      LRESULT r = DefMDIChildProc(hwnd, msg, wParam, lParam);
      // Activation makes the default handler repaint the caption, so ours has to be painted after
      // it.
      PaintCaption(hwnd, true);
      return r;
    }
    case WM_NCLBUTTONDOWN:
      Group_OnNCLButtonDown(hwnd, FALSE, x, y, UINT(wParam));
      return 0;
    case WM_GETMINMAXINFO:
      Group_OnGetMinMaxInfo(hwnd, reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_HSCROLL:
      Group_OnHScroll(hwnd, reinterpret_cast<HWND>(lParam), LOWORD(wParam), int16_t(HIWORD(wParam)));
      return 0;
    case WM_VSCROLL:
      Group_OnVScroll(hwnd, reinterpret_cast<HWND>(lParam), LOWORD(wParam), int16_t(HIWORD(wParam)));
      return 0;
    case WM_KEYDOWN:
      HandleChar(int(wParam), 0, 0);
      return 0;
    case WM_MOUSEMOVE:
      Group_OnMouseMove(hwnd, x, y, UINT(wParam));
      return 0;
    case WM_LBUTTONUP:
      Group_OnLButtonUp(hwnd, x, y, UINT(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Group_OnLButtonDown(hwnd, msg == WM_LBUTTONDBLCLK, x, y, UINT(wParam));
      return 0;
    case WM_RBUTTONDOWN:
      Group_OnRButtonDown(hwnd, FALSE, x, y, UINT(wParam));
      return 0;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

LRESULT UnitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      InitDisplayTac();
      DisplayTac(dc, 3);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SIZE:
      Unit_OnSize(hwnd, UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_CLOSE:
      // Closing hides the window and does not destroy it, so hwndUnit stays valid and
      // ZoomActiveWindow can show it again.
      ShowWindow(hwnd, SW_HIDE);
      // Cleared after ShowWindow, because hiding the window can bring a WM_NCACTIVATE, whose
      // handler sets the flag.
      UnitWindowOpen = 0;
      SetUnitMenu(OpScale >= 0);
      return 0;
    case WM_NCPAINT:
      Unit_OnNCPaint(hwnd, reinterpret_cast<HRGN>(wParam));
      return 0;
    case WM_NCACTIVATE: {
      UnitWindowOpen = 1;
      SetUnitMenu(true);
      fUnitActive = wParam ? 1 : 0;
      LRESULT r = DefMDIChildProc(hwnd, msg, wParam, lParam);
      PaintCaption(hwnd, false);
      return r;
    }
    case WM_NCLBUTTONDOWN:
      Unit_OnNCLButtonDown(hwnd, FALSE, x, y, UINT(wParam));
      return 0;
    case WM_HSCROLL:
      Unit_OnHScroll(hwnd, reinterpret_cast<HWND>(lParam), LOWORD(wParam), int16_t(HIWORD(wParam)));
      return 0;
    case WM_VSCROLL:
      Unit_OnVScroll(hwnd, reinterpret_cast<HWND>(lParam), LOWORD(wParam), int16_t(HIWORD(wParam)));
      return 0;
    case WM_KEYDOWN:
      HandleChar(int(wParam), 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Unit_OnLButtonDown(hwnd, msg == WM_LBUTTONDBLCLK, x, y, UINT(wParam));
      return 0;
    case WM_RBUTTONDOWN:
      Unit_OnRButtonDown(hwnd, FALSE, x, y, UINT(wParam));
      return 0;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}
