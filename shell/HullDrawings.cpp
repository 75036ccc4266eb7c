/*
 * Draws ship outlines in plan from fixed point tables, with marks for weapon mounts. Each
 * draw_ship_form function selects its pen and brush through HullPen, takes its origin from the
 * item rectangle, paints the hull and then the details on it. Where a form takes allMounts, that
 * mask decides which elevators or frames appear, while selected decides which positions get a dot.
 * Dots come last so that nothing covers them. HullPositions and HullPositionCount describe the
 * same tables, so the two must change together.
 */
#include "shell/HullDrawings.h"

#include <initializer_list>
#include <iterator>

namespace {

// --- Form 0 ----------------------------------------------------------------------------------
const POINT kForm0Deck[] = {{-8, -72}, {-2, -70}, {2, -70}, {8, -72}};
const POINT kForm0ASuper[] = {{-8, -42}, {8, -42},   {10, -40},  {10, -35},  {9, -35},  {8, -34},
                              {8, -25},  {12, -18},  {12, -10},  {-12, -10}, {-12, -18}, {-8, -25},
                              {-8, -34}, {-9, -35},  {-10, -35}, {-10, -40}, {-8, -42}};
// An entry's index is its position number in the masks, so entries cannot be reordered: entry 0
// answers to 0x80000000 and entry 31 to 1. Only form 6 draws the last two; the other forms that
// use this table stop after 30.
const POINT kForm0APositions[] = {
    {-2, 33},  {-2, -76}, {-2, -68},  {-9, -62}, {-2, -62},  {5, -62},   {-10, -55}, {-2, -55},
    {6, -55},  {-12, -47}, {-5, -48}, {1, -48},  {8, -47},   {-8, -40},  {4, -40},   {-14, -32},
    {10, -32}, {-16, -24}, {12, -24}, {-10, -16}, {6, -16},  {-17, -13}, {13, -13},  {-15, -2},
    {11, -2},  {-15, 82},  {-2, 82},  {11, 82},  {-2, -2},   {-2, 70},   {-10, 10},  {5, 61}};
// The frames of variant A answer to the low four bits of the all-mounts mask (values 1, 2, 4, 8).
const RECT kForm0AFrames[] = {{-6, -7, 6, 8}, {-8, 64, 8, 80}, {-12, 1, -4, 23}, {3, 52, 11, 74}};
const POINT kForm0BSuper[] = {{-14, -3}, {-7, -7}, {7, -7},   {14, -3},  {14, -1},  {7, -1},  {7, 28},
                              {11, 28},  {11, 44}, {-11, 44}, {-11, 28}, {-7, 28},  {-7, -1}, {-14, -1}};
const POINT kForm0BPositions[] = {
    {-8, -59}, {-2, -59}, {4, -59},  {-2, -44}, {-2, -30}, {-8, -16}, {-2, -16}, {4, -16},
    {-14, 2},  {-5, 0},   {1, 0},    {10, 2},   {-15, 19}, {-2, 19},  {11, 19},  {-17, 38},
    {-9, 38},  {-2, 33},  {5, 38},   {13, 38},  {-14, 54}, {-2, 49},  {10, 54},  {-2, 59},
    {-2, 72},  {-14, 82}, {10, 82},  {-16, 68}, {12, 68},  {-2, 82}};

// --- Form 1 ----------------------------------------------------------------------------------
const POINT kForm1Deck[] = {{-28, 66}, {-4, 66}, {-1, 74}, {29, 74}, {29, 214}, {-28, 214}, {-28, 66}};
// The outer rectangle is 2 pixels larger on each side here, which leaves a white rim of that width
// around the grey.
const RECT kForm1Elevators[][2] = {{{-8, 84, 6, 96}, {-10, 82, 8, 98}}, {{-14, 161, 0, 173}, {-16, 159, 2, 175}}};
const POINT kForm1Positions[] = {{0, 50}, {16, 54}, {23, 62}, {-26, 109}, {24, 118}, {23, 194}, {-3, 88}, {-9, 165}};

// --- Form 2 ----------------------------------------------------------------------------------
const POINT kForm2Hull[] = {{-13, 80}, {-6, 26}, {14, 26}, {23, 77}, {23, 197}, {-17, 201}, {-24, 84}, {-13, 80}};
const POINT kForm2Deck[] = {{-14, 80}, {-4, 83}, {2, 198}};
const RECT kForm2Elevators[][2] = {{{0, 106, 6, 119}, {-2, 104, 8, 121}}, {{9, 153, 15, 166}, {7, 151, 17, 168}}};
const POINT kForm2Positions[] = {
    {2, 31},  {2, 41},   {2, 51},   {-5, 61}, {2, 61},  {9, 61},  {-6, 71}, {2, 71},  {10, 71}, {-11, 76},
    {12, 85}, {12, 93},  {12, 138}, {12, 146}, {18, 191}, {-17, 189}, {1, 110}, {10, 158}, {18, 146}, {-10, 66},
    {17, 71}, {12, 78},  {-7, 61},  {-1, 61}, {5, 61},  {11, 61}, {-1, 71}, {5, 71},  {18, 185}};

// --- Form 3 ----------------------------------------------------------------------------------
const POINT kForm3Hull[] = {{-32, 86}, {-18, 79}, {-12, 26}, {12, 26},   {18, 79},   {32, 86},  {32, 175},
                            {27, 198}, {-15, 200}, {-16, 185}, {-29, 179}, {-29, 108}, {-32, 104}, {-32, 86}};
const POINT kForm3DeckLines[][2] = {{{0, 28}, {0, 118}}, {{-30, 87}, {-3, 197}}, {{-17, 81}, {15, 197}}};
// These lie at the hull's side, where inner and outer share an edge, so the rim is missing there:
// both rectangles of the first start at x -32.
const RECT kForm3Elevators[][2] = {
    {{-32, 91, -22, 99}, {-32, 89, -20, 101}},   {{-29, 166, -19, 174}, {-29, 164, -17, 176}},
    {{22, 92, 32, 100}, {20, 90, 32, 102}},      {{22, 100, 32, 108}, {20, 98, 32, 110}},
    {{22, 109, 32, 117}, {20, 107, 32, 119}},    {{22, 145, 32, 153}, {20, 143, 32, 155}},
    {{22, 153, 32, 161}, {20, 151, 32, 163}},    {{22, 162, 32, 170}, {20, 160, 32, 172}}};
const POINT kForm3Positions[] = {
    {-15, 60}, {-16, 69}, {11, 60},  {12, 69}, {-2, 172}, {-15, 187}, {-14, 194}, {24, 184}, {23, 191}, {-29, 93},
    {-26, 168}, {25, 94}, {25, 102}, {25, 111}, {25, 147}, {25, 155}, {25, 164},  {6, 78},   {-10, 78}, {-21, 143},
    {-27, 150}};

// --- Form 4 ----------------------------------------------------------------------------------
const POINT kForm4Sail[] = {{-7, 86}, {7, 86},  {21, 89}, {24, 91},  {24, 94}, {21, 97},
                            {7, 97},  {-7, 97}, {-21, 97}, {-24, 94}, {-24, 91}};
const POINT kForm4Positions[] = {
    {-2, 42},   {-2, 48},   {-9, 55},   {-2, 54},   {5, 55},    {-2, 60},   {-2, 66},   {-10, 69},
    {6, 69},    {-2, 72},   {-10, 109}, {6, 109},   {-2, 109},  {-2, 116},  {-10, 123}, {-2, 123},
    {6, 123},   {-10, 130}, {-2, 130},  {6, 130},   {-10, 137}, {-2, 137},  {6, 137},   {-2, 144},
    {-10, 151}, {-2, 151},  {6, 151},   {-2, 158},  {-10, 165}, {-2, 165},  {6, 165},   {-2, 186}};

// --- Form 5 ----------------------------------------------------------------------------------
const POINT kForm5Hull[] = {{-28, -69}, {28, -69}, {28, 82}, {26, 86}, {-26, 86}, {-28, 82}};
const POINT kForm5Positions[] = {{-25, -67}, {-25, -57}, {21, -67}, {21, -57}, {-25, -16}, {-25, -1},
                                 {-25, 14},  {-25, 63},  {-25, 73}, {-23, 80}, {-2, 80},   {19, 80},
                                 {21, 73},   {21, 63},   {15, 48},  {15, -39}};

// The black pen and a brush selected for one drawing, put back at the end.
class HullPen {
 public:
  // SelectObject returns the object it replaces, which is how the caller's pen and brush are kept
  // for the destructor. The stock objects selected here need no deleting.
  explicit HullPen(HDC dc) : dc_(dc) {
    pen_ = SelectObject(dc, GetStockObject(BLACK_PEN));
    brush_ = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  }
  ~HullPen() {
    SelectObject(dc_, brush_);
    SelectObject(dc_, pen_);
  }
  // A copy's destructor would put the old pen and brush back while the drawing is still going on.
  HullPen(const HullPen&) = delete;
  HullPen& operator=(const HullPen&) = delete;
  void Filled() { SelectObject(dc_, GetStockObject(LTGRAY_BRUSH)); }
  void Hollow() { SelectObject(dc_, GetStockObject(NULL_BRUSH)); }

 private:
  HDC dc_;
  HGDIOBJ pen_, brush_;
};

// Offset added to table points. Forms 0 and 5 measure y from the item's middle, hence their
// negative values; the tables of forms 1 to 4 measure y from the top edge and get a y of 0.
struct Origin {
  int x, y;
};

// Integer halves, so an item of 121 x 230 gives (60, 115).
Origin Centre(const RECT* item) { return {(item->right - item->left) / 2, (item->bottom - item->top) / 2}; }

// N is the table's length and sizes the buffer, so count must not exceed it; a smaller count draws
// only the first points. Polygon joins the last point to the first and fills with the current
// brush. Polyline does neither, so an unfilled outline closes only when the points drawn end where
// they began.
template <size_t N>
void PolyAt(HDC dc, const POINT (&pts)[N], int count, Origin o, bool filled) {
  POINT moved[N];
  for (int i = 0; i < count; ++i) moved[i] = {pts[i].x + o.x, pts[i].y + o.y};
  if (filled) Polygon(dc, moved, count);
  else Polyline(dc, moved, count);
}

void LineAt(HDC dc, POINT a, POINT b, Origin o) {
  // LineTo leaves out its end point, so a line from y 53 to 199 ends at row 198.
  MoveToEx(dc, a.x + o.x, a.y + o.y, nullptr);
  LineTo(dc, b.x + o.x, b.y + o.y);
}

// Rectangle leaves out the right and bottom edges, so a frame from x -6 to 6 covers columns -6 to
// 5.
void RectAt(HDC dc, const RECT& r, Origin o) { Rectangle(dc, r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y); }
void EllipseAt(HDC dc, const RECT& r, Origin o) { Ellipse(dc, r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y); }

// Elevator i answers to bit i of the result: the position first + i of the all-mounts mask, in
// the order the caller lists them.
uint32_t ElevatorBits(uint32_t allMounts, std::initializer_list<int> positions) {
  uint32_t bits = 0;
  int i = 0;
  for (int p : positions) {
    // With the list {6, 7} and only position 7 present, allMounts is 0x01000000 and the result is
    // 2.
    if (allMounts & HullPositionBit(p)) bits |= 1u << i;
    // Counts absent positions too, which keeps bit i tied to entry i of the elevator table.
    ++i;
  }
  return bits;
}

void Bridge(HDC dc, int left, int top, int right, int bottom, Origin o) {
  RECT r;
  SetR(&r, left + o.x, top + o.y, right + o.x, bottom + o.y);
  draw_ship_bridge(dc, &r);
}

}  // namespace

void SetR(RECT* r, int left, int top, int right, int bottom) {
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}

// Forms 1 to 5 take the length of their own table. Form 0 has exactly 30 entries, and the default
// also limits other form numbers to the first 30 of the 32 in variant A.
int HullPositionCount(int form) {
  switch (form) {
    case 1: return int(std::size(kForm1Positions));
    case 2: return int(std::size(kForm2Positions));
    case 3: return int(std::size(kForm3Positions));
    case 4: return int(std::size(kForm4Positions));
    case 5: return int(std::size(kForm5Positions));
    case 6: return 32;
    default: return 30;
  }
}

// A number not listed, 6 included, gets variant A, which is also what draw_ship_form_0 draws for a
// nonzero form.
const POINT* HullPositions(int form) {
  switch (form) {
    case 0: return kForm0BPositions;
    case 1: return kForm1Positions;
    case 2: return kForm2Positions;
    case 3: return kForm3Positions;
    case 4: return kForm4Positions;
    case 5: return kForm5Positions;
    default: return kForm0APositions;
  }
}

void draw_mount_locations1(HDC dc, const POINT* positions, int count, uint32_t selected, int ox, int oy) {
  // Leaves before the brush is created, so there is nothing to release.
  if (!positions || !selected) return;
  // A COLORREF holds red in its low byte and green in the next, and the two together make yellow.
  HBRUSH yellow = CreateSolidBrush(0x00FFFF);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  // The limit of 32 keeps the shift in HullPositionBit from going negative.
  for (int i = 0; i < count && i < 32; ++i) {
    if (!(selected & HullPositionBit(i))) continue;
    // The table gives the dot's top left corner, so an x of -2 puts the 4 pixel dot astride the
    // centre line.
    const int x = positions[i].x + ox, y = positions[i].y + oy;
    Ellipse(dc, x, y, x + 4, y + 4);
  }
  // The brush must be out of the device context before it is deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(yellow);
}

// The outline uses whatever pen the caller has selected. For (14, 82, 22, 159) the rectangles span
// x 14 to 22, 15 to 21 and 16 to 20, the last with y from 81 to 160. The empty brush keeps each
// one from erasing the lines before it.
void draw_ship_bridge(HDC dc, const RECT* r) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r->left, r->top, r->right, r->bottom);
  Rectangle(dc, r->left + 1, r->top, r->right - 1, r->bottom);
  Rectangle(dc, r->left + 2, r->top - 1, r->right - 2, r->bottom + 1);
  SelectObject(dc, old);
}

void draw_elevators(HDC dc, const RECT (*pairs)[2], int count, uint32_t bits, int ox, int oy) {
  for (int i = 0; i < count && i < 32; ++i) {
    if (!(bits & (1u << i))) continue;
    const RECT& in = pairs[i][0];
    const RECT& out = pairs[i][1];
    RECT o = {out.left + ox, out.top + oy, out.right + ox, out.bottom + oy};
    RECT n = {in.left + ox, in.top + oy, in.right + ox, in.bottom + oy};
    // Elevators are painted in table order, so where two overlap the later one wins: in form 3 the
    // white of the fourth starts at y 98 and covers the last two rows of the third's grey, which
    // ends at 100.
    FillRect(dc, &o, HBRUSH(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &n, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
  }
}

void draw_ship_form_0(HDC dc, const RECT* item, uint32_t selected, int form, uint32_t allMounts) {
  HullPen pen(dc);
  const Origin c = Centre(item);
  // HullPen starts with the light grey brush, so this ellipse is filled and has to come before the
  // lines that lie on it.
  EllipseAt(dc, {-19, -87, 19, 153}, c);
  LineAt(dc, {-17, 88}, {17, 88}, c);
  PolyAt(dc, kForm0Deck, 4, c, false);
  // The frames and the superstructure are outlines only, so the deck lines under them stay
  // visible.
  pen.Hollow();
  if (form != 0) {
    for (int i = 0; i < 4; ++i)
      if (allMounts & (1u << i)) RectAt(dc, kForm0AFrames[i], c);
    PolyAt(dc, kForm0ASuper, form == 6 ? 17 : 14, c, false);
  } else {
    RectAt(dc, {-11, 56, 11, 80}, c);
    PolyAt(dc, kForm0BSuper, 14, c, false);
  }
  draw_mount_locations1(dc, form == 0 ? kForm0BPositions : kForm0APositions, form == 6 ? 32 : 30, selected, c.x, c.y);
}

void draw_ship_form_1(HDC dc, const RECT* item, uint32_t selected, uint32_t allMounts) {
  HullPen pen(dc);
  const Origin c = Centre(item);
  const Origin top = {c.x, 0};
  // The clip leaves only rows 24 to 58 of an ellipse 94 wide and 494 high, as the part of the hull
  // ahead of the deck. The state must be restored before the deck is drawn: it starts at row 66
  // and would be clipped away entirely.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, c.x - 25, 24, c.x + 25, 59);
  Ellipse(dc, c.x - 47, c.y - 14 - 247, c.x + 47, c.y - 14 + 247);
  RestoreDC(dc, saved);
  // Filled, so it has to precede the line, elevators and bridge that lie on it.
  PolyAt(dc, kForm1Deck, int(std::size(kForm1Deck)), top, true);
  LineAt(dc, {-4, 53}, {-4, 199}, top);
  draw_elevators(dc, kForm1Elevators, 2, ElevatorBits(allMounts, {6, 7}), top.x, top.y);
  Bridge(dc, 14, 82, 22, 159, top);
  draw_mount_locations1(dc, kForm1Positions, HullPositionCount(1), selected, top.x, top.y);
}

void draw_ship_form_2(HDC dc, const RECT* item, uint32_t selected, uint32_t allMounts) {
  HullPen pen(dc);
  const Origin top = {Centre(item).x, 0};
  PolyAt(dc, kForm2Hull, int(std::size(kForm2Hull)), top, true);
  PolyAt(dc, kForm2Deck, int(std::size(kForm2Deck)), top, false);
  // The elevators answer to positions 15 and 14, not to 16 and 17 whose dots they surround.
  draw_elevators(dc, kForm2Elevators, 2, ElevatorBits(allMounts, {15, 14}), top.x, top.y);
  Bridge(dc, 11, 92, 17, 143, top);
  draw_mount_locations1(dc, kForm2Positions, HullPositionCount(2), selected, top.x, top.y);
}

void draw_ship_form_3(HDC dc, const RECT* item, uint32_t selected, uint32_t allMounts) {
  HullPen pen(dc);
  const Origin top = {Centre(item).x, 0};
  PolyAt(dc, kForm3Hull, int(std::size(kForm3Hull)), top, true);
  for (const auto& line : kForm3DeckLines) LineAt(dc, line[0], line[1], top);
  // Positions 9 to 16 follow the order of the eight elevators, so each dot falls inside its own:
  // position 9 at (-29, 93) lies in the first, which spans x -32 to -22 and y 91 to 99.
  draw_elevators(dc, kForm3Elevators, 8, ElevatorBits(allMounts, {9, 10, 11, 12, 13, 14, 15, 16}), top.x, top.y);
  Bridge(dc, 18, 122, 26, 140, top);
  draw_mount_locations1(dc, kForm3Positions, HullPositionCount(3), selected, top.x, top.y);
}

void draw_ship_form_4(HDC dc, const RECT* item, uint32_t selected) {
  HullPen pen(dc);
  const Origin c = Centre(item);
  const Origin top = {c.x, 0};
  // Only this ellipse moves with the item's height; the other parts and the dots keep fixed rows.
  // An item 230 high puts it at y 37 to 193, around dots that start at 42 and end at 190.
  EllipseAt(dc, {-16, -78, 16, 78}, c);
  PolyAt(dc, kForm4Sail, int(std::size(kForm4Sail)), top, true);
  // Filled and drawn after the sail, so it covers the sail's middle.
  EllipseAt(dc, {-7, 78, 7, 106}, top);
  EllipseAt(dc, {-3, 202, 3, 214}, top);
  draw_mount_locations1(dc, kForm4Positions, HullPositionCount(4), selected, top.x, top.y);
}

void draw_ship_form_5(HDC dc, const RECT* item, uint32_t selected, uint32_t allMounts) {
  HullPen pen(dc);
  const Origin c = Centre(item);
  PolyAt(dc, kForm5Hull, int(std::size(kForm5Hull)), c, true);
  // Covers most of the polygon and leaves its corners showing: near y 82 the ellipse reaches only
  // about 22 pixels from the centre line, the polygon 28.
  EllipseAt(dc, {-36, -105, 36, 105}, c);
  LineAt(dc, {-22, -84}, {22, -84}, c);
  pen.Hollow();
  RectAt(dc, {14, -20, 24, 33}, c);
  // One pixel narrower at each side and one longer at each end than the rectangle before it, which
  // gives the outline stepped ends.
  RectAt(dc, {15, -21, 23, 34}, c);
  if (allMounts & 1) RectAt(dc, {11, -45, 23, -29}, c);
  if (allMounts & 2) RectAt(dc, {11, 42, 23, 58}, c);
  draw_mount_locations1(dc, kForm5Positions, HullPositionCount(5), selected, c.x, c.y);
}
