/*
 * Computes the views of the Group and Unit windows and paints both maps. InitDisplayOp and
 * InitDisplayTac turn a centre point and a scale into clamped view edges, and DisplayOp and
 * DisplayTac draw from those edges, so a moved centre or changed scale needs the matching Init
 * call first. Both draw through Composition into one shared off-screen bitmap and copy it to the
 * window, so one composition must end before the next begins. Group_OnSize supplies the land bit
 * store and the Group window extents. Screen positions and shown flags stay in the group and unit
 * records for later passes.
 */
#include "shell/MapDrawing.h"

#include <algorithm>
#include <vector>

#include "combat/SensorState.h"
#include "shell/PackedPictures.h"
#include "shell/LandRender.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"  // opx, opy: the view extents at OpScale 0..3, first set at start-up
#include "shell/MapSymbols.h"
#include "sim/SimulationUpdate.h"
#include "sim/Movement.h"
#include "sim/PathFollowing.h"
#include "sim/Weather.h"
#include "sim/PathEditorState.h"
#include "sim/Seam.h"
#include "sim/MapState.h"
#include "state/LandWaterMap.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"

int16_t op_map_maxx, op_map_maxy, op_map_midx, op_map_midy;
int16_t opxminus1 = 128, opxminus2 = 64, opxminus3 = 32, opxminus4 = 16;
int16_t opyminus1 = 50, opyminus2 = 25, opyminus3 = 13, opyminus4 = 6;
int16_t op_win_maxx, op_win_maxy, op_win_midx, op_win_midy;
GroupMapBitsRec GroupMapBits;
RECT UnitMapBits;

int32_t tac_map_maxx, tac_map_maxy, tac_map_midx, tac_map_midy;
const int32_t tacx[4] = {499, 999, 1999, 3999};
const int32_t tacy[4] = {285, 571, 1143, 2287};
// The last map unit on each axis, with 64 map units to a land cell: 2049 * 64 - 1 = 131135 and
// 1479 * 64 - 1 = 94655.
int32_t MaxX2 = 2049 * 64 - 1, MaxY2 = 1479 * 64 - 1;

int16_t PulseRing, lastPulseRing = -1;
uint8_t FlashingGroup;
uint8_t LockedOn;
uint8_t ActGroupFlag, ActUnitFlag;
int16_t WhichWindowLast;
int16_t CursorValue;
RECT tacR;
uint8_t InFormationEditor;
void (*DisplayProc)(HDC dc);

namespace {
// Owns the memory GroupMapBits.bits points into. A resize may move it, so the pointer is taken
// again after assign.
std::vector<uint8_t> g_groupMapStore;

}  // namespace

// An OpScale outside -4..3 falls back to the extents of scale 1, matching the factor of 1 that
// OpZoomFactor and ScaleExtent then use.
void OpExtent(int32_t* w, int32_t* h) {
  switch (OpScale) {
    case -4: *w = opxminus4; *h = opyminus4; break;
    case -3: *w = opxminus3; *h = opyminus3; break;
    case -2: *w = opxminus2; *h = opyminus2; break;
    case -1: *w = opxminus1; *h = opyminus1; break;
    default: {
      int i = OpScale >= 0 && OpScale <= 3 ? OpScale : 1;
      *w = opx[i];
      *h = opy[i];
    }
  }
}

namespace {
int32_t ScaleExtent(int32_t size) {
  switch (OpScale) {
    case -4: return size * 32;
    case -3: return size * 16;
    case -2: return size * 8;
    case -1: return size * 4;
    case 0: return size * 2;
    case 2: return size / 2;
    case 3: return size / 4;
    default: return size;
  }
}

// A scroll bar of the Group window: range 0..100, the position, and the page. A map that is not
// larger than the client area scrolls nowhere: the page is the whole range, the position 0.
void SetGroupBar(int bar, int32_t client, int32_t mapSize, int32_t viewMin, int32_t extent) {
  if (client == 0) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  si.nMin = 0;
  si.nMax = 100;
  if (mapSize <= client || extent <= 0) {
    si.nPage = 101;
    si.nPos = 0;
  } else {
    si.nPos = int(int64_t{viewMin} * 100 / extent);
    si.nPage = UINT(int64_t{client} * 100 / (mapSize - client));
  }
  SetScrollInfo(hwndGroup, bar, &si, FALSE);
}

// The target context (given or the window's), the game palette in it, and a memory context
// holding the off-screen bitmap.
struct Composition {
  HWND hwnd;
  HDC target = nullptr, mem = nullptr;
  bool own = false;
  HPALETTE oldPal = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  RECT client{};
  Composition(HWND w, HDC dc) : hwnd(w) {
    own = dc == nullptr;
    target = own ? GetDC(hwnd) : dc;
    oldPal = SelectPalette(target, hpalUnit, FALSE);
    RealizePalette(target);
    mem = CreateCompatibleDC(target);
    oldBitmap = SelectObject(mem, hbmOffscreen);
    SelectPalette(mem, hpalUnit, FALSE);
    GetClientRect(hwnd, &client);
  }
  void Present(int w, int h) {
    BitBlt(target, 0, 0, w, h, mem, 0, 0, SRCCOPY);
  }
  ~Composition() {
    // hbmOffscreen has to leave this context before the context is deleted: GDI allows a bitmap in
    // one memory context at a time, and the next Composition selects it again.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    SelectPalette(target, oldPal, FALSE);
    if (own) ReleaseDC(hwnd, target);
  }
};

bool CanCompose(HWND hwnd) { return IsWindow(hwnd) && hbmOffscreen && pbitsOffscreen; }

bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The sonobuoy fields of the player's side, outlined; to screen by the given transform.
void OutlineSonobuoys(HDC dc, const RECT& client, void (*toScreen)(int32_t, int32_t, int16_t*, int16_t*)) {
  for (SpecialRegion* r = SonobuoyRegionHead; r; r = r->Next) {
    if (r->Side != FriendlySide) continue;
    POINT p[5];
    const int32_t lon[4] = {r->LonMin, r->LonMin, r->LonMax, r->LonMax};
    const int32_t lat[4] = {r->LatMin, r->LatMax, r->LatMax, r->LatMin};
    for (int i = 0; i < 4; i++) {
      int32_t mx, my;
      int16_t sx, sy;
      LatToMap(lon[i], lat[i], &mx, &my);
      toScreen(mx, my, &sx, &sy);
      p[i] = {sx, sy};
    }
    p[4] = p[0];
    if (!Inside(client, p[0].x, p[0].y)) continue;
    Polyline(dc, p, 5);
  }
}

// Units of every group: positions, then symbol or uncertainty box (Group window when zoomed in,
// else the Unit window).
void DrawAllUnits(HDC dc, const RECT& client, bool recompute, bool toOp) {
  ActUnitFlag = 0;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      // TacX and TacY hold Group window pixels when toOp is set and Unit window pixels otherwise.
      // DisplayTac draws nothing while OpScale is below 0, so the two uses do not overwrite each
      // other in one pass.
      if (recompute) {
        LatToMap(u->Lon, u->Lat, &u->MapX, &u->MapY);
        if (toOp)
          MapToOpScrn(u->MapX, u->MapY, &u->TacX, &u->TacY);
        else
          MapToTacScrn(u->MapX, u->MapY, &u->TacX, &u->TacY);
      }
      MarkBaseKnown(u);
      // Another side's unit without contact bit 2 gets no exact symbol: it is drawn as uncertain
      // when it has a Region and hidden otherwise. ShowAllFlag lifts this.
      if (g->Side != FriendlySide && !(u->Contact & 2) && !ShowAllFlag) {
        if (u->Region)
          DisplayUncertainUnit(dc, u);
        else
          u->TacShown = 0;
        continue;
      }
      if (!Inside(client, u->TacX, u->TacY)) {
        u->TacShown = 0;
        continue;
      }
      u->TacShown = 1;
      // While the formation editor is open the active group's symbols are left out of the Group
      // window, but its units still count as shown.
      if (!(toOp && InFormationEditor && g == ActGroupPtr)) DrawUnit(dc, u, 1);
      if (toOp && ActGroupPtr == g && g->Units == u) FrameActive(dc, 7, u->TacX, u->TacY);
    }
  }
}
}  // namespace

void RedrawFrame(HWND hwnd) {
  if (IsWindow(hwnd) && IsWindowVisible(hwnd)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

int32_t GroupMapWidth() { return ScaleExtent(max_x); }
int32_t GroupMapHeight() { return ScaleExtent(max_y); }

int16_t OpZoomFactor() {
  static const int16_t f[8] = {32, 16, 8, 4, 2, 1, -2, -4};
  return OpScale >= -4 && OpScale <= 3 ? f[OpScale + 4] : 1;
}

COLORREF GroupLandColor() {
  switch (LandColor) {
    case 0: return RGB(0, 0, 0);
    case 2:
    case 3: return RGB(0xC0, 0xC0, 0xC0);
    default: return RGB(0x80, 0x80, 0x80);
  }
}

COLORREF WaterRGB() { return WaterColor ? RGB(0, 0, 0xFF) : RGB(0, 0xFF, 0xFF); }

void svSetActiveWindow(int16_t window) {
  if (ActiveWindow == window) return;
  ActiveWindow = window;
  for (HWND w : {hwndStrategicMap, hwndGroup, hwndUnit})
    if (IsWindow(w)) InvalidateRect(w, nullptr, TRUE);
  new_mini_report(nullptr);
  FixTheMenu();
}

void Group_OnSize(HWND hwnd, UINT, int width, int height) {
  int16_t W = int16_t(width), H = int16_t(height);
  GroupMapBits.left = GroupMapBits.top = 0;
  GroupMapBits.right = 1024;
  GroupMapBits.wordsPerRow = 64;
  // Rounds to a multiple of 8 that is always above H: 400 gives 408 and 407 also gives 408, so the
  // bit picture covers the client height.
  GroupMapBits.bottom = int16_t((H / 8) * 8 + 8);
  g_groupMapStore.assign(size_t(GroupMapBits.bottom + 256) * kGroupMapRowBytes, 0);
  GroupMapBits.bits = g_groupMapStore.data();

  // Each extent is the client size divided by the scale's zoom, so the view fills the window. With
  // H = 400 the heights are 12, 25, 50 and 100 for OpScale -4 to -1, and 200, 400, 800 and 1600
  // for 0 to 3.
  opyminus1 = int16_t(H / 4);
  opy[0] = int16_t(H / 2);
  for (int i = 1; i < 4; i++) opy[i] = int16_t(2 * opy[i - 1]);
  opxminus1 = int16_t(W / 4);
  opx[0] = int16_t(2 * opxminus1);
  for (int i = 1; i < 4; i++) opx[i] = int16_t(2 * opx[i - 1]);
  opxminus2 = int16_t(W / 8);
  opxminus3 = int16_t(W / 16);
  opxminus4 = int16_t(W / 32);
  opyminus2 = int16_t(H / 8);
  opyminus3 = int16_t(H / 16);
  opyminus4 = int16_t(H / 32);

  InitDisplayOp();
  if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
  if (IsWindow(hwndStrategicMap)) InvalidateRect(hwndStrategicMap, nullptr, TRUE);
}

void InitDisplayOp() {
  int32_t w, h;
  OpExtent(&w, &h);
  // Clearing the low three bits puts the left edge on a multiple of 8: centre 300 and width 256
  // give 172, then 168. The centre stays 300, so the right edge is 428 and the view spans slightly
  // more than the width.
  int32_t minx = int16_t(int16_t(op_map_midx - w / 2) & ~7);
  // At the near edge the centre moves too, because the far edge is computed from it below.
  if (minx < 0) {
    minx = 0;
    op_map_midx = int16_t(w / 2);
  }
  int32_t miny = int16_t(int16_t(op_map_midy - h / 2) & ~7);
  if (miny < 0) {
    miny = 0;
    op_map_midy = int16_t(h / 2);
  }
  op_map_minx = int16_t(minx);
  op_map_miny = int16_t(miny);
  op_map_maxx = int16_t(op_map_midx + w / 2);
  // At the far edge the view is pushed back by its width and the centre recomputed; a view wider
  // than the map starts at 0.
  if (op_map_maxx > max_x + 1) {
    op_map_maxx = int16_t(max_x);
    op_map_minx = int16_t(std::max<int32_t>(0, (max_x - w) & ~7));
    op_map_midx = int16_t((max_x + op_map_minx) / 2);
  }
  op_map_maxy = int16_t(op_map_midy + h / 2);
  if (op_map_maxy > max_y) {
    op_map_maxy = int16_t(max_y);
    int32_t m = (max_y - h) & ~7;
    op_map_miny = int16_t(m > 0 ? m : 0);
    op_map_midy = int16_t((max_y + op_map_miny) / 2);
  }
  if (IsWindow(hwndGroup)) {
    RECT rc;
    GetClientRect(hwndGroup, &rc);
    SetGroupBar(SB_HORZ, rc.right, GroupMapWidth(), op_map_minx, max_x);
    SetGroupBar(SB_VERT, rc.bottom, GroupMapHeight(), op_map_miny, max_y);
    RedrawFrame(hwndGroup);
  }
}

void DrawTexturedLand(const uint8_t* texture) {
  if (!texture || !pbitsOffscreen || !pbmiOffscreen || !GroupMapBits.bits) return;
  const BITMAPINFOHEADER& oh = pbmiOffscreen->bmiHeader;
  int32_t offW = oh.biWidth, offH = oh.biHeight < 0 ? -oh.biHeight : oh.biHeight;
  bool bottomUp = oh.biHeight > 0;
  int32_t offStride = (offW + 3) & ~3;
  uint8_t water = uint8_t(GetNearestPaletteIndex(hpalUnit, WaterRGB()));

  int32_t tw = DibWidth(texture), th = DibHeight(texture);
  bool texBottomUp = th > 0;
  if (th < 0) th = -th;
  int32_t texStride = (tw + 3) & ~3;
  const uint8_t* texPixels = DibPixels(texture);
  if (tw <= 0 || th <= 0) return;

  // a/b is texture pixels per screen pixel and d/c screen pixels per map pixel, both indexed by
  // OpScale + 4. Together they make one texture pixel cover 2 map pixels at each scale:
  // op_map_minx 168 gives xBase 168 at scale 1 and 42 at scale 3, and both lead to texture column
  // 84.
  static const int a[8] = {1, 1, 1, 1, 1, 1, 1, 2}, b[8] = {64, 32, 16, 8, 4, 2, 1, 1};
  static const int c[8] = {1, 1, 1, 1, 1, 1, 2, 4}, d[8] = {32, 16, 8, 4, 2, 1, 1, 1};
  int z = std::clamp<int>(OpScale + 4, 0, 7);
  int32_t columns = std::min<int32_t>(offW, 1024) / 32 * 32;
  int32_t rows = std::min<int32_t>(GroupMapBits.bottom, offH);
  int32_t xBase = int32_t(op_map_minx) * d[z] / c[z];
  int32_t yBase = int32_t(op_map_miny) * d[z] / c[z];
  for (int32_t y = 0; y < rows; y++) {
    uint8_t* out = static_cast<uint8_t*>(pbitsOffscreen) + size_t(bottomUp ? offH - 1 - y : y) * offStride;
    const uint8_t* in = GroupMapBits.bits + size_t(y) * kGroupMapRowBytes;
    int32_t trow = ((y + yBase) * a[z]) / b[z];
    // Past the texture's far edges, rows fall back to its first stored row and columns to palette
    // index 0.
    int32_t stored = trow >= th ? 0 : (texBottomUp ? th - 1 - trow : trow);
    const uint8_t* tline = texPixels + size_t(stored) * texStride;
    for (int32_t x = 0; x < columns; x++) {
      // Bits run from the high bit down: pixel 10 is bit 0x20 of byte 1.
      if (in[x >> 3] & (0x80 >> (x & 7))) {
        out[x] = water;
      } else {
        int32_t tcol = ((x + xBase) * a[z]) / b[z];
        out[x] = tcol < tw ? tline[tcol] : 0;
      }
    }
  }
}

void DisplayOp(HDC dc, int16_t full) {
  // The animation steps advance on each call, even when nothing can be composed.
  PulseRing = int16_t(PulseRing >= 2 ? 0 : PulseRing + 1);
  FlashingGroup ^= 1;
  if (!CanCompose(hwndGroup)) return;
  Composition c(hwndGroup, dc);
  FillRect(c.mem, &c.client, hbrWater);
  if (op_map_miny < 0) op_map_miny = 0;

  // Only a full pass rebuilds the land bits and, below, the group positions. Other passes reuse
  // what the last full one left, so a changed view needs full set.
  if (full && GroupMapBits.bits) {
    int32_t rows = std::min<int32_t>(GroupMapHeight(), GroupMapBits.bottom);
    BuildMap(op_map_minx, op_map_miny, GroupMapBits.right, int16_t(rows), GroupMapBits.bits,
             int16_t(OpScale + 4));
  }
  if (GroupMapBits.bits) {
    if (LandColor == 5 && pdibMap) {
      // GDI may still hold the water fill in its batch; it has to be finished before the pixels
      // are written directly.
      GdiFlush();
      DrawTexturedLand(pdibMap);
    } else {
      // Copying a 1-bit bitmap to a colour context paints 0 bits in the text colour and 1 bits in
      // the background colour, which makes set bits water.
      COLORREF oldText = SetTextColor(c.mem, GroupLandColor());
      COLORREF oldBk = SetBkColor(c.mem, WaterRGB());
      HBITMAP mono = CreateBitmap(GroupMapBits.right, GroupMapBits.bottom, 1, 1, GroupMapBits.bits);
      HDC monoDc = CreateCompatibleDC(c.mem);
      HGDIOBJ old = SelectObject(monoDc, mono);
      BitBlt(c.mem, 0, 0, GroupMapBits.right, GroupMapBits.bottom, monoDc, 0, 0, SRCCOPY);
      SelectObject(monoDc, old);
      DeleteDC(monoDc);
      DeleteObject(mono);
      SetTextColor(c.mem, oldText);
      SetBkColor(c.mem, oldBk);
    }
  }
  if (GridFlag) DrawLines(c.mem);

  int16_t l, t, r, b;
  MapToOpScrn(tac_map_minx, tac_map_miny, &l, &t);
  MapToOpScrn(tac_map_maxx, tac_map_maxy, &r, &b);
  tacR = {l, t, r, b};

  for (Group* s = WeatherGroups; s; s = s->Next) {
    LatToMap(s->Lon, s->Lat, &s->MapX, &s->MapY);
    MapToOpScrn(s->MapX, s->MapY, &s->OpX, &s->OpY);
    if (s->OpX >= -5 && s->OpX <= 517 && s->OpY >= -5 && s->OpY <= c.client.bottom + 5)
      DrawWeatherGroup(c.mem, s);
  }

  ActGroupFlag = 0;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    MarkBaseKnown(g);
    bool own = g->Side == FriendlySide || ShowAllFlag;
    // Own groups are placed by their true position, others with Known bit 2 by the estimated one.
    // A group with only bit 4 passes on to the uncertain drawing below; with neither bit it is
    // hidden.
    if (full) {
      if (own) {
        LatToMap(g->Lon, g->Lat, &g->MapX, &g->MapY);
        MapToOpScrn(g->MapX, g->MapY, &g->OpX, &g->OpY);
      } else if (g->Known & 2) {
        LatToMap(g->EstLon, g->EstLat, &g->MapX, &g->MapY);
        MapToOpScrn(g->MapX, g->MapY, &g->OpX, &g->OpY);
      } else if (!(g->Known & 4)) {
        g->OpShown = 0;
        continue;
      }
    }
    if (!own && !(g->Known & 2)) {
      if ((g->Known & 4) && g->Region)
        DisplayUncertainGroup(c.mem, g);
      else
        g->OpShown = 0;
      continue;
    }
    if (Inside(c.client, g->OpX, g->OpY)) {
      g->OpShown = 1;
      DrawGroup(c.mem, g, 1);
    } else {
      g->OpShown = 0;
    }
  }

  // Zoomed in, this window also shows single units. Their positions are recomputed on each pass,
  // since TacX and TacY may still hold Unit window pixels from another scale.
  if (OpScale < 0) {
    if (ShowSonobuoys) OutlineSonobuoys(c.mem, c.client, MapToOpScrn);
    DrawAllUnits(c.mem, c.client, true, true);
  }

  HPEN pen = CreatePen(PS_INSIDEFRAME, 2, RGB(0x80, 0x40, 0x00));
  HGDIOBJ oldPen = SelectObject(c.mem, pen);
  HGDIOBJ oldBrush = SelectObject(c.mem, GetStockObject(NULL_BRUSH));
  Rectangle(c.mem, tacR.left, tacR.top, tacR.right, tacR.bottom);
  SelectObject(c.mem, oldBrush);
  SelectObject(c.mem, oldPen);
  DeleteObject(pen);

  if (DisplayProc) DisplayProc(c.mem);

  int32_t mw = GroupMapWidth(), mh = GroupMapHeight();
  HBRUSH grey = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  // The grey comes last so that it covers anything drawn beyond the map's edge, the hook's output
  // included.
  if (mw < c.client.right) {
    RECT rr = {int(mw), 0, c.client.right, c.client.bottom};
    FillRect(c.mem, &rr, grey);
  }
  if (mh < c.client.bottom) {
    RECT rr = {0, int(mh), c.client.right, c.client.bottom};
    FillRect(c.mem, &rr, grey);
  }
  c.Present(GroupMapBits.right, GroupMapBits.bottom);
}

void InitAndDisplayOp() {
  InitDisplayOp();
  DisplayOp(nullptr, 1);
  if (IsWindow(hwndStrategicMap)) InvalidateRect(hwndStrategicMap, nullptr, FALSE);
}

void DisplayOpMiniFix(int16_t full) {
  DisplayOp(nullptr, full);
  MiniFixMenuClear();
}

void MiniFixMenuClear() {
  if (IsWindow(hwndMiniReport)) {
    HDC dc = GetDC(hwndMiniReport);
    new_mini_report(reinterpret_cast<HDC__*>(dc));
    ReleaseDC(hwndMiniReport, dc);
  }
  ClearMsgLine();
  FixTheMenu();
}

// Works like InitDisplayOp without the rounding: TacScale 1 is 999 wide, so centre 300 gives -199,
// which becomes left edge 0, centre 499 and right edge 999.
void InitDisplayTac() {
  int32_t w = tacx[TacScale & 3], h = tacy[TacScale & 3];
  tac_map_minx = tac_map_midx - w / 2;
  if (tac_map_minx < 0) {
    tac_map_minx = 0;
    tac_map_midx = w / 2;
  }
  tac_map_miny = tac_map_midy - h / 2;
  if (tac_map_miny < 0) {
    tac_map_miny = 0;
    tac_map_midy = h / 2;
  }
  tac_map_maxx = tac_map_minx + w;
  if (tac_map_maxx > MaxX2) {
    tac_map_maxx = MaxX2;
    tac_map_minx = MaxX2 - w;
    tac_map_midx = (MaxX2 + tac_map_minx) / 2;
  }
  tac_map_maxy = tac_map_miny + h;
  if (tac_map_maxy > MaxY2) {
    tac_map_maxy = MaxY2;
    tac_map_miny = MaxY2 - h;
    tac_map_midy = (MaxY2 + tac_map_miny) / 2;
  }
  if (IsWindow(hwndUnit) && MaxX2 > 0 && MaxY2 > 0) {
    SetScrollPos(hwndUnit, SB_HORZ, int(int64_t{tac_map_minx} * 100 / MaxX2), FALSE);
    SetScrollPos(hwndUnit, SB_VERT, int(int64_t{tac_map_miny} * 100 / MaxY2), FALSE);
    RedrawFrame(hwndUnit);
  }
}

void PolyMapping(HDC dc, int16_t x, int16_t y, int16_t zoom) {
  int brush;
  switch (LandColor) {
    case 0: brush = BLACK_BRUSH; break;
    case 2:
    case 3: brush = LTGRAY_BRUSH; break;
    default: brush = DKGRAY_BRUSH; break;  // 1, 5 and anything else: dark grey
  }
  if (zoom < 2 || zoom > 5) return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(brush));
  // A land cell is 4 steps of x, drawn 32, 16, 8 or 4 pixels wide for zoom 2 to 5. The remainder
  // below a cell shifts the first square off the edge: x = 37 at zoom 2 starts in column 9, moved
  // 8 pixels left.
  int s = 4 << (5 - zoom);
  int hshift = (x & 3) << (5 - zoom), vshift = (y & 3) << (5 - zoom);
  int mx = std::clamp(x >> 2, 0, 2048 - 80), my = std::clamp(y >> 2, 0, 2048 - 40);
  RECT rc{};
  if (IsWindow(hwndUnit)) GetClientRect(hwndUnit, &rc);
  for (int sy = rc.top - vshift, row = my; sy < rc.bottom; sy += s, row++)
    for (int sx = rc.left - hshift, col = mx; sx < rc.right; sx += s, col++)
      if (ReadMapPoly(int16_t(col), int16_t(row))) PatBlt(dc, sx, sy, s, s, PATCOPY);
  SelectObject(dc, old);
}

void DisplayTac(HDC dc, int16_t flags) {
  // Following the active unit comes before the tests below, so the view centre stays on it even
  // while this window is not drawn.
  if (ActUnitPtr && LockedOn) {
    tac_map_midx = ActUnitPtr->MapX;
    tac_map_midy = ActUnitPtr->MapY;
    InitDisplayTac();
  }
  if (OpScale < 0 || !CanCompose(hwndUnit)) return;
  Composition c(hwndUnit, dc);
  FillRect(c.mem, &c.client, hbrWater);
  PolyMapping(c.mem, int16_t(tac_map_minx >> 4), int16_t(tac_map_miny >> 4), int16_t(TacScale + 2));
  if (ShowSonobuoys) OutlineSonobuoys(c.mem, c.client, MapToTacScrn);
  // Bit 2 of flags asks for new screen positions; without it units are drawn where the last pass
  // put them.
  DrawAllUnits(c.mem, c.client, (flags & 2) != 0, false);
  c.Present(c.client.right, c.client.bottom);
}

void NewScreen() {
  if (NewOpMapFlag) DisplayOp(nullptr, 0);
  DisplayTac(nullptr, 2);
}

void RedrawEntireScreen() {
  svSetActiveWindow(3);
  DisplayOp(nullptr, 1);
  if (!InPathEditor) {
    InitDisplayTac();
    DisplayTac(nullptr, 3);
  }
  WhichWindowLast = 0;
  if (IsWindow(hwndGroup)) InvalidateRect(hwndGroup, nullptr, TRUE);
  if (!InPathEditor) {
    if (IsWindow(hwndUnit)) InvalidateRect(hwndUnit, nullptr, TRUE);
    MiniFixMenuClear();
  }
  CursorValue = 0;
  WhichWindowLast = 0;
}

void CleanUpAfterStaff() {
  if (IsWindow(hwndUnit)) InvalidateRect(hwndUnit, nullptr, TRUE);
  MiniFixMenuClear();
  // Invalidating only marks the windows; UpdateWindow makes the pending ones paint before this
  // returns.
  for (HWND w : {hwndUnit, hwndMiniReport, hwndGroup})
    if (IsWindow(w)) UpdateWindow(w);
}
