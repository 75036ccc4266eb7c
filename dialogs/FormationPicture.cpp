/*
 * Lays out and draws four nested zone ellipses cut into eight sectors, and converts between
 * picture pixels, station offsets in distance units, and ring and sector masks. The work runs
 * through shared globals: centre, pixel radii and zones must be set before CreateFormationRects,
 * and its rectangles must exist before drawing. Outside the editor DrawGroupFormation derives them
 * from the group and the map; inside it keeps the values it finds. A move turns a pixel into an
 * offset, then into masks, which replace or widen theRing and theSector and are copied into the
 * entry.
 */
#include "dialogs/FormationPicture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapSymbols.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/Trig.h"

int16_t x_center, y_center, x_radius, y_radius;
RECT form_rect;
RECT zone_rect[4];
uint8_t zones[4] = {4, 8, 12, 16};
FormRec* FormUnits;
FormRec* theForm;
uint8_t theRing, theSector;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kYellow = RGB(0xFF, 0xFF, 0);

// Degrees to slivers (2^27 to the circle).
int32_t DegreeSlivers(int32_t degrees) {
  // The second remainder brings negative angles into 0 to 359, so -90 becomes 270. One degree is
  // 5592405 / 15 = 372827 slivers, and 90 degrees come to 33554430, two short of an exact quarter
  // circle.
  const int32_t a = ((degrees % 360) + 360) % 360;
  return int32_t(int64_t{a} * 5592405 / 15);
}

int32_t OuterDu(const uint8_t zoneRadii[4]) {
  int32_t z[4];
  CorrectedZones(zoneRadii, z);
  return z[3] * kDuPerNm;
}

bool IsShoreType(char t) { return t == 'a' || t == 'b' || t == 'p' || t == 'c'; }

// The point where the line through the centre at a compass angle meets the rectangle's side
// (its top or bottom straight up or down): the arc routines only need its direction.
POINT RadialPoint(const RECT& r, int32_t angle) {
  const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const int32_t hh = (r.bottom - r.top) / 2;
  // A vertical line never meets the left or right side, so these two angles are settled before the
  // division by the sine.
  if (angle == 0) return POINT{cx, r.top};
  if (angle == 180) return POINT{cx, r.bottom};
  const int32_t x = angle < 180 ? r.right : r.left;
  const int32_t s = std::abs(isin(DegreeSlivers(angle)));
  const int64_t c = icos(DegreeSlivers(angle));
  // At 45 degrees sine and cosine are equal, so dy is hh and the point is the rectangle's top
  // right corner. Near the vertical the quotient grows steeply, hence the 64-bit arithmetic and
  // the clamp.
  const int64_t dy = s ? int64_t{hh} * c / s : 0;
  return POINT{x, int32_t(std::clamp<int64_t>(cy - dy, -0x3FFFFFFF, 0x3FFFFFFF))};
}

// Arc or pie from the end radial counter-clockwise to the start radial: the clockwise sweep.
void _arc(HDC dc, const RECT& r, int32_t start, int32_t sweep, bool fill) {
  start = ((start % 360) + 360) % 360;
  int32_t end = start + sweep;
  while (end >= 360) end -= 360;
  while (end < 0) end += 360;
  // GDI runs counter-clockwise from its first radial to its second, so the end is passed first.
  // Start 45 with sweep 90 gives end 135, and the curve from 135 back to 45 passes through 90.
  const POINT s = RadialPoint(r, start), e = RadialPoint(r, end);
  if (fill)
    Pie(dc, r.left, r.top, r.right, r.bottom, e.x, e.y, s.x, s.y);
  else
    Arc(dc, r.left, r.top, r.right, r.bottom, e.x, e.y, s.x, s.y);
}

// Bit position of the lowest set bit, -1 for none.
int LowestBit(uint32_t v) {
  for (int i = 0; i < 32; ++i)
    if (v & (1u << i)) return i;
  return -1;
}

// The double remainder lets callers step off either end of the mask: -1 reads bit 7 and 8 reads
// bit 0.
bool SectorSet(uint8_t sectors, int i) { return (sectors >> (((i % 8) + 8) % 8)) & 1; }

void Radial(HDC dc, int32_t angle, const RECT& inner, const RECT& outer) {
  int16_t x0, y0, x1, y1;
  GetFormationXY(&x0, &y0, angle, inner);
  GetFormationXY(&x1, &y1, angle, outer);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void HollowEllipse(HDC dc, const RECT& r) { Ellipse(dc, r.left, r.top, r.right, r.bottom); }

}  // namespace

void CorrectedZones(const uint8_t in[4], int32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = in[i];
  // Zone 4 is filled from the raw zone 3 before the loop raises anything, so {5, 5, 5, 0} becomes
  // {5, 6, 7, 9}. The result rises strictly from at least 1, which keeps zone 4 at 4 or more; the
  // divisions by it elsewhere rely on that.
  if (out[3] == 0) out[3] = out[2] + 4;
  for (int i = 0; i < 4; ++i) {
    if (out[i] == 0) out[i] = 1;
    if (i > 0 && out[i] <= out[i - 1]) out[i] = out[i - 1] + 1;
  }
}

void CreateFormationRects(const uint8_t zoneRadii[4]) {
  int32_t z[4];
  CorrectedZones(zoneRadii, z);
  form_rect = RECT{x_center - x_radius, y_center - y_radius, x_center + x_radius, y_center + y_radius};
  for (int i = 0; i < 3; ++i) {
    // The outer zone spans the full pixel radius and the others take their share of it: with radii
    // 4, 8, 12, 16 and x_radius 160 the half widths are 40, 80 and 120.
    const int32_t hx = z[i] * x_radius / z[3], hy = z[i] * y_radius / z[3];
    zone_rect[i] = RECT{x_center - hx, y_center - hy, x_center + hx, y_center + hy};
  }
  zone_rect[3] = form_rect;
}

void GetFormationXY(int16_t* x, int16_t* y, int32_t angle, const RECT& rect) {
  const int64_t hx = (rect.right - rect.left) / 2, hy = (rect.bottom - rect.top) / 2;
  // Compass degrees run clockwise from the top, the trig functions counter-clockwise from the
  // right, so 450 - angle converts: 0 becomes 90 and 90 becomes 0. The sine and cosine carry 15
  // fraction bits, removed by the shift. The point is placed round x_center and y_center, so rect
  // must share that centre.
  const int32_t a = DegreeSlivers(450 - angle);
  *x = int16_t(x_center + ((hx * icos(a)) >> 15));
  *y = int16_t(y_center - ((hy * isin(a)) >> 15));
}

void DrawFormationCircle2(HDC dc, int16_t) {
  if (!dc) return;
  HPEN pen = CreatePen(PS_SOLID, InFormationEditor ? 2 : 1, kBlack);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HollowEllipse(dc, form_rect);
  for (int i = 0; i < 3; ++i) HollowEllipse(dc, zone_rect[i]);
  // Axes and diagonals start at the innermost circle, which leaves the main body free of lines.
  const RECT& body = zone_rect[0];
  const POINT axes[4][2] = {{{x_center, body.top}, {x_center, form_rect.top}},
                            {{x_center, body.bottom}, {x_center, form_rect.bottom}},
                            {{body.left, y_center}, {form_rect.left, y_center}},
                            {{body.right, y_center}, {form_rect.right, y_center}}};
  for (const auto& a : axes) {
    MoveToEx(dc, a[0].x, a[0].y, nullptr);
    LineTo(dc, a[1].x, a[1].y);
  }
  for (int32_t angle : {45, 135, 225, 315}) Radial(dc, angle, body, form_rect);

  int32_t z[4];
  CorrectedZones(zones, z);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, kBlack);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  for (int i = 0; i < 4; ++i) {
    char text[12];
    const int n = std::snprintf(text, sizeof text, "%d", int(z[i]));
    TextOut(dc, zone_rect[i].right + 2, y_center + 2, text, n);
  }
  SelectObject(dc, oldFont);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldBrush);
  // The pen has to be out of the device context before it is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);

  if (!InFormationEditor) return;
  for (FormRec* e = FormUnits; e; e = e->next)
    if (e->kind >= kFormUnit && e->kind <= kFormNewPatrol) DrawFormationShip(dc, e, 1);
  HiliteActiveUnit(dc);
}

void FindShipRingSector(int32_t x, int32_t y, uint8_t* ring, uint8_t* sector, const uint8_t zoneRadii[4]) {
  // The centre has no bearing, so it is answered before the angle is taken.
  if (x == 0 && y == 0) {
    *ring = 1;
    *sector = 0;
    return;
  }
  const int32_t angle = iatanl(int32_t(-int64_t{y}), x);
  // Distances are compared in tenths of a nautical mile, 621 distance units each, squared to avoid
  // a root. The test is strict: with a first zone of 4, an offset of 24839 gives 39 and lies
  // inside, while 24840 gives 40 and belongs to the next ring. Past zone 4 the index stays 4,
  // giving mask 16.
  const int64_t dx = x / 621, dy = y / 621;
  int32_t z[4];
  CorrectedZones(zoneRadii, z);
  int index = 4;
  for (int i = 0; i < 4; ++i) {
    const int64_t r = int64_t{z[i]} * 10;
    if (dx * dx + dy * dy < r * r) {
      index = i;
      break;
    }
  }
  *ring = uint8_t(1u << index);
  *sector = index == 0 ? 0 : uint8_t(1u << ((angle >> 24) & 7));
}

int16_t SettheFormRingSector(uint8_t* ring, uint8_t* sector) {
  *ring = 1;
  *sector = 0;
  if (!theForm) return 0;
  FindShipRingSector(PixelToStation(theForm->x, x_radius, zones), PixelToStation(theForm->y, y_radius, zones), ring,
                     sector, zones);
  const bool ringIn = (*ring & theRing) != 0;
  // The main body has no sector bit, so there a match means that theSector is empty too.
  const bool sectorIn = *sector ? (*sector & theSector) != 0 : theSector == 0;
  return ringIn && sectorIn ? 0 : 1;
}

uint8_t AdjustedSectors(uint8_t sectors, uint8_t bits) {
  const uint8_t s = uint8_t(sectors | bits);
  // The scans below stop at a clear or a set sector, so a mask lacking either would loop for ever.
  if (s == 0 || s == 0xFF) return s;
  // Runs round the circle: a run starts at a set sector whose predecessor is clear.
  int starts[8], runs = 0;
  for (int i = 0; i < 8; ++i)
    if (SectorSet(s, i) && !SectorSet(s, i - 1)) starts[runs++] = i;
  // A single run needs no filling, and three or four runs are returned as they are.
  if (runs != 2) return s;
  // The first run holds sector 0 or is the first to follow it; a run wrapping past sector 0
  // starts last in the scan.
  const int first = SectorSet(s, 0) && SectorSet(s, 7) ? 1 : 0;
  auto gapAfter = [&](int run, int* from) {
    int i = starts[run];
    while (SectorSet(s, i)) ++i;
    *from = i;
    int n = 0;
    while (!SectorSet(s, i)) ++i, ++n;
    return n;
  };
  int fromA = 0, fromB = 0;
  // For 0x09 the gaps are sectors 1-2 and 4-7, so the shorter is filled and the result is 0x0F.
  // For 0x11 both gaps are three long; the strict comparison keeps the first, giving 0x1F.
  const int a = gapAfter(first, &fromA), b = gapAfter(1 - first, &fromB);
  const int from = b < a ? fromB : fromA, n = b < a ? b : a;
  uint8_t out = s;
  for (int i = 0; i < n; ++i) out = uint8_t(out | (1u << ((from + i) % 8)));
  return out;
}

void AdjustSector(uint8_t bits) { theSector = AdjustedSectors(theSector, bits); }

bool PatrolRegionFrame(uint8_t ringMask, uint8_t sectorMask, int* inner, int* outer, int32_t* start,
                       int32_t* sweep) {
  if (!(ringMask & ~1u) || sectorMask == 0) return false;
  // The lowest unbroken run of ring bits sets the circles. Mask 4 gives inner 1 and outer 2, mask
  // 6 gives inner 0 and outer 2, as indexes into zone_rect.
  const int low = LowestBit(ringMask);
  int high = low;
  while (high < 7 && (ringMask >> (high + 1)) & 1) ++high;
  *outer = std::min(high, 3);
  *inner = low == 0 ? *outer - 1 : std::min(low - 1, 3);
  *inner = std::clamp(*inner, 0, 3);
  // A full mask has no gap for the search below to find.
  if (sectorMask == 0xFF) {
    *start = 0;
    *sweep = 360;
    return true;
  }
  // One frame round every set sector: it begins after the widest clear gap.
  int bestGap = -1, gapEnd = 0;
  // Gaps are measured from their first clear sector. For 0x81 the gap starts at 1 and is six long,
  // so gapEnd is 7, the start 315 and the sweep 90, a frame that crosses the top without a break.
  for (int i = 0; i < 8; ++i) {
    if (SectorSet(sectorMask, i) || !SectorSet(sectorMask, i - 1)) continue;
    int n = 0;
    while (!SectorSet(sectorMask, i + n)) ++n;
    if (n > bestGap) {
      bestGap = n;
      gapEnd = (i + n) % 8;
    }
  }
  *start = 45 * gapEnd;
  *sweep = 45 * (8 - bestGap);
  return true;
}

void FramePatrolRegion(HDC dc, uint8_t ringMask, uint8_t sectorMask, int16_t highlight) {
  if (!dc || !theForm || theForm->kind < kFormUnit || theForm->kind > kFormNewPatrol) return;
  int inner = 0, outer = 0;
  int32_t start = 0, sweep = 0;
  if (!PatrolRegionFrame(ringMask, sectorMask, &inner, &outer, &start, &sweep)) return;
  HPEN pen = CreatePen(PS_SOLID, 2, highlight ? kYellow : kBlack);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // A full circle needs two ellipses and no radial edges.
  if (sweep >= 360) {
    HollowEllipse(dc, zone_rect[inner]);
    HollowEllipse(dc, zone_rect[outer]);
  } else {
    FrameArc(dc, zone_rect[outer], start, sweep);
    FrameArc(dc, zone_rect[inner], start, sweep);
    Radial(dc, start, zone_rect[inner], zone_rect[outer]);
    Radial(dc, (start + sweep) % 360, zone_rect[inner], zone_rect[outer]);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

bool MoveFormEntry(FormRec* entry, int16_t x, int16_t y, bool shift) {
  if (!entry || !entry->unit) return false;
  if (IsShoreType(entry->unit->Type) && entry->mission == 0) {
    MessageBeep(0);
    return false;
  }
  // SettheFormRingSector reads theForm, so the entry stands in for the selection until the end.
  // The comparison is with theRing and theSector, not the entry's own masks, so they should
  // describe this entry beforehand; they keep their new values afterwards.
  FormRec* keep = theForm;
  theForm = entry;
  entry->x = int16_t(x - x_center);
  entry->y = int16_t(y - y_center);
  uint8_t ring = 1, sector = 0;
  if (SettheFormRingSector(&ring, &sector)) {
    // A plain move outside the region, or any move into the main body, replaces the region by the
    // single cell reached. With shift the cell is added: ring 2 moved to ring 4 gives 6, and the
    // main body bit is dropped. Inside the region the masks stay unchanged.
    if (!shift || ring == 1) {
      theRing = ring;
      theSector = sector;
    } else {
      theRing = uint8_t((theRing | ring) & ~1u);
      AdjustSector(sector);
    }
    entry->ring = theRing;
    entry->sector = theSector;
  }
  // Batches take the position of the unit that carries them, so they follow when it moves.
  if (!entry->batch)
    for (FormRec* e = FormUnits; e; e = e->next)
      if (e != entry && e->batch && e->unit == entry->unit) {
        e->x = entry->x;
        e->y = entry->y;
      }
  theForm = keep;
  return true;
}

void MoveAndSetPosition(HWND, int16_t x, int16_t y, bool shift) {
  if (!theForm) return;
  if (MoveFormEntry(theForm, x, y, shift)) DisplayOp(nullptr, 0);
}

int32_t ScaledStationOffset(int32_t du, uint8_t ring, const uint8_t oldZones[4], const uint8_t newZones[4]) {
  int32_t o[4], n[4];
  CorrectedZones(oldZones, o);
  CorrectedZones(newZones, n);
  int64_t num, den;
  if (ring == 1) {
    num = n[0];
    den = o[0];
  } else {
    // Outside the main body the scale is the ratio of the ring's middle radii, whose halves
    // cancel. Ring masks 2, 4 and 8 give k 0, 1 and 2, and 16 shares k 2. For ring 4, zones 4, 8,
    // 12, 16 changed to 4, 10, 14, 20 scale by 24 / 20, so 1000 becomes 1200.
    const int k = std::min(ring / 4, 2);
    num = int64_t{n[k]} + n[k + 1];
    den = int64_t{o[k]} + o[k + 1];
  }
  if (den == 0) return du;
  return int32_t(std::clamp<int64_t>(int64_t{du} * num / den, INT32_MIN, INT32_MAX));
}

int32_t PixelToStation(int32_t pixels, int16_t radius, const uint8_t zoneRadii[4]) {
  if (radius == 0) return 0;
  return int32_t(int64_t{pixels} * OuterDu(zoneRadii) / radius);
}

int16_t StationToPixel(int32_t du, int16_t radius, const uint8_t zoneRadii[4]) {
  // Stations too far out stop at the 16-bit limits instead of wrapping to the other side.
  return int16_t(std::clamp<int64_t>(int64_t{du} * radius / OuterDu(zoneRadii), INT16_MIN, INT16_MAX));
}

void ResetFormationPositions(FormRec* list, const uint8_t oldZones[4], const uint8_t newZones[4]) {
  for (FormRec* e = list; e; e = e->next) {
    const int32_t dx = PixelToStation(e->x, x_radius, oldZones), dy = PixelToStation(e->y, y_radius, oldZones);
    uint8_t ring = 1, sector = 0;
    // The ring is judged by the old radii, and one factor serves both axes, so the bearing is kept
    // apart from rounding. The entries' ring and sector masks are not touched.
    FindShipRingSector(dx, dy, &ring, &sector, oldZones);
    e->x = StationToPixel(ScaledStationOffset(dx, ring, oldZones, newZones), x_radius, newZones);
    e->y = StationToPixel(ScaledStationOffset(dy, ring, oldZones, newZones), y_radius, newZones);
  }
}

bool IsInFormation(int16_t x, int16_t y) {
  const int64_t dx = x - x_center, dy = y - y_center;
  return dx * dx + dy * dy <= int64_t{x_radius} * x_radius;
}

void GetFormXY(FormRec* entry) {
  if (!entry || !entry->unit) return;
  entry->x = StationToPixel(entry->unit->OffsetX, x_radius, zones);
  entry->y = StationToPixel(entry->unit->OffsetY, y_radius, zones);
}

FormRec* GetThisForm(int row) {
  if (row < 0) return nullptr;
  // The row counts down on listed entries alone, because the kind is tested first.
  for (FormRec* e = FormUnits; e; e = e->next)
    if (e->kind < kFormBatchUsed && row-- == 0) return e;
  return nullptr;
}

void DrawFormationShip(HDC dc, const FormRec* entry, int16_t draw) {
  if (!entry || !draw || !ActGroupPtr) return;
  const int32_t x = x_center + entry->x, y = y_center + entry->y;
  if (x < form_rect.left || x >= form_rect.right || y < form_rect.top || y >= form_rect.bottom) return;
  DrawObject(dc, entry->font, int16_t(x), int16_t(y), ActGroupPtr->Side, 0);
}

void HiliteActiveUnit(HDC dc) {
  if (!dc || !theForm || theForm->kind >= kFormBatchUsed) return;
  const int32_t x = x_center + theForm->x, y = y_center + theForm->y;
  const RECT r{x - AurXoff, y - AurYoff, x + AurXoff, y + AurYoff};
  // DrawFocusRect inverts pixels, so a second call at the same place erases the rectangle.
  // BlinkActiveUnit relies on this to toggle it.
  DrawFocusRect(dc, &r);
}

void BlinkActiveUnit(HDC dc, int16_t draw) {
  if (!theForm || theForm->kind >= kFormBatch) return;
  HiliteActiveUnit(dc);
  DrawFormationShip(dc, theForm, draw);
}

void PaintArc(HDC dc, const RECT& rect, int32_t start, int32_t sweep) { _arc(dc, rect, start, sweep, true); }

void FrameArc(HDC dc, const RECT& rect, int32_t start, int32_t sweep) { _arc(dc, rect, start, sweep, false); }

void DrawGroupFormation(HDC dc, Group* g) {
  if (!dc || !g || g != ActGroupPtr || g->Side != FriendlySide) return;
  if (!StaffFormation && !InFormationEditor) return;
  if (g->Type == 'H' || g->Type == 'A' || g->Type == 'M' || g->Type == 'T') return;
  // The editor keeps the picture it laid out over the window when it opened.
  if (!InFormationEditor) {
    for (int i = 0; i < 4; ++i) zones[i] = g->Zones[i];
    int32_t z[4];
    CorrectedZones(zones, z);
    int32_t mx = 0, my = 0;
    // The radius in pixels comes from projecting a point one outer zone away in latitude and
    // taking its row distance from the group. The sum is made in 64 bits and clamped because it
    // could overflow; a radius of zero or less draws nothing.
    LatToMap(g->Lon, int32_t(std::clamp<int64_t>(int64_t{g->Lat} + int64_t{z[3]} * kDuPerNm, INT32_MIN, INT32_MAX)),
             &mx, &my);
    int16_t sx = 0, sy = 0;
    MapToOpScrn(mx, my, &sx, &sy);
    x_center = g->OpX;
    y_center = g->OpY;
    y_radius = int16_t(sy - g->OpY);
    x_radius = y_radius;
    if (y_radius <= 0) return;
  }
  CreateFormationRects(zones);
  DrawFormationCircle2(dc, 0);
  if (InFormationEditor && theForm) FramePatrolRegion(dc, theForm->ring, theForm->sector, 1);
}
