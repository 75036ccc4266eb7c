// GDI objects, device contexts and the rasterizer (lines, shapes, fills, raster operations,
// BitBlt with format conversion), palettes and regions.
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <set>
#include <unordered_map>

#include "platform/WinGdiInternal.h"
#include "platform/WinTest.h"

using namespace winlayer;

namespace {

// Tags which part of an Obj is in use. Handles of every kind share one table, so a function must
// check the kind before it reads the matching member.
enum class Kind { Pen, Brush, Font, Bitmap, Palette, Region };

// Only the x part of lopnWidth is used as the width. It is at least 1 in stock pens and in pens
// made by CreatePenIndirect.
struct PenObj {
  LOGPEN lp;
};
// Which fields count depends on style: color for solid and hatched brushes, hatch for hatched
// ones, pattern for BS_PATTERN. The pattern bitmap belongs to the brush and is deleted with it in
// DeleteObject.
struct BrushObj {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  BitmapObj* pattern = nullptr;  // owned copy
};
struct FontObj {
  LOGFONT lf;
};
// CreatePalette accepts 1 to 256 entries, and the stock palette has 20. PaletteEntry checks the
// range, so an index past the end is not read from here.
struct PaletteObj {
  std::vector<PALETTEENTRY> entries;
};
struct RegionObj {
  QRegion rgn;
};

// One GDI object of any kind. All the parts are present side by side, and only the one named by
// kind has meaning. The bitmap pointer is owned: DeleteObject frees it along with the Obj.
struct Obj {
  explicit Obj(Kind k) : kind(k) {}
  Kind kind;
  // Stock objects are shared by all callers, so DeleteObject answers TRUE without removing them
  // and SetPaletteEntries refuses to change them.
  bool stock = false;
  PenObj pen;
  BrushObj brush;
  FontObj font;
  BitmapObj* bitmap = nullptr;
  PaletteObj pal;
  RegionObj region;
  // Raised when SelectObject puts the object into a DC and lowered when it is replaced or the DC
  // goes. DeleteObject uses it as a quick test before it scans the DCs. Bitmaps do not use it;
  // they record their DC in selectedIn.
  int selectCount = 0;
};

// One level of SaveDC. SaveDC fills it with a positional brace list, so the order of the fields
// here and the order of that list must change together.
struct DcState {
  HGDIOBJ pen, brush, font, pal;
  COLORREF text, bk;
  int bkMode, rop2, polyFill;
  UINT align;
  POINT cur, brushOrg, viewport;
  bool hasClip;
  QRegion clip;
};

// State behind an HDC. A window DC draws into the surface of hwnd; a memory DC draws into the
// selected bitmap. Nothing here points at pixels: TargetOf works them out anew for each operation.
struct DcObj {
  bool window = false;
  HWND hwnd = nullptr;
  // True gives the whole window surface with the origin at its corner; false limits drawing to the
  // client rectangle and puts the origin there.
  bool whole = false;
  // A flag separate from the region, because an empty paint clip is a real clip that lets nothing
  // through, while no paint clip lets everything through.
  bool hasPaintClip = false;
  QRegion paintClip;  // device coordinates
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ ownBitmap = nullptr;  // the 1x1 bitmap a memory DC starts with
  // Handles, not pointers. They are resolved at the time of drawing, and a handle that no longer
  // names the right kind of object makes the pen or brush paint nothing.
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, pal = nullptr;
  COLORREF text = 0, bk = RGB(255, 255, 255);
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, polyFill = ALTERNATE, stretchMode = BLACKONWHITE;
  UINT align = 0;
  // The viewport origin is the whole logical to device mapping besides the client offset: a plain
  // translation, with no scaling. brushOrg is in device coordinates and is not moved by the
  // viewport.
  POINT cur, brushOrg, viewport;
  bool hasClip = false;
  QRegion clip;  // device coordinates
  std::vector<DcState> saved;
  std::string* log = nullptr;  // a recording DC: one line per primitive
  HGDIOBJ ownBitmap2 = nullptr;  // a recording DC's own drawing surface
};

HandleTable<Obj>& g_objs = *new HandleTable<Obj>;  // never destroyed: objects live to the end
// DCs have their own table, apart from the objects, so an object handle is looked up in g_objs and
// an HDC here.
HandleTable<DcObj>& g_dcs = *new HandleTable<DcObj>;
// Indexed by the stock object number. Several numbers share one handle, so comparing handles does
// not tell those stock objects apart.
HGDIOBJ g_stock[18] = {};
// Windows drawn on since the last GdiFlush. Being a set, it holds a window once however many
// primitives touched it, so a flush repaints it once.
std::set<HWND> g_dirty;

// A handle is the table's integer key cast to a pointer type, so it must never be dereferenced.
// Callers test the result for null before use.
Obj* O(HGDIOBJ h) { return g_objs.Get(reinterpret_cast<std::uintptr_t>(h)); }
HGDIOBJ AddObj(Obj* o) { return reinterpret_cast<HGDIOBJ>(g_objs.Add(o)); }
DcObj* D(HDC h) { return g_dcs.Get(reinterpret_cast<std::uintptr_t>(h)); }

// Fills the stock table on the first call; slot 0 being set means it has been done. Functions that
// hand out or fall back on stock handles call this first, since the slots are null until then.
void MakeStock() {
  if (g_stock[0]) return;
  auto brush = [](COLORREF c, UINT style) {
    Obj* o = new Obj(Kind::Brush);
    o->stock = true;
    o->brush.style = style;
    o->brush.color = c;
    return AddObj(o);
  };
  auto pen = [](COLORREF c, UINT style) {
    Obj* o = new Obj(Kind::Pen);
    o->stock = true;
    o->pen.lp.lopnStyle = style;
    o->pen.lp.lopnWidth = {1, 0};
    o->pen.lp.lopnColor = c;
    return AddObj(o);
  };
  auto font = [](LONG h, LONG weight, BYTE pitch) {
    Obj* o = new Obj(Kind::Font);
    o->stock = true;
    o->font.lf.lfHeight = h;
    o->font.lf.lfWeight = weight;
    o->font.lf.lfPitchAndFamily = pitch;
    return AddObj(o);
  };
  g_stock[WHITE_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
  g_stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), BS_SOLID);
  g_stock[GRAY_BRUSH] = brush(RGB(128, 128, 128), BS_SOLID);
  g_stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), BS_SOLID);
  g_stock[BLACK_BRUSH] = brush(RGB(0, 0, 0), BS_SOLID);
  g_stock[NULL_BRUSH] = brush(0, BS_NULL);
  g_stock[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
  g_stock[BLACK_PEN] = pen(RGB(0, 0, 0), PS_SOLID);
  g_stock[NULL_PEN] = pen(0, PS_NULL);
  // Windows defines no stock object 9. The slot shares the null pen, so GetStockObject gives a
  // usable handle for every number from 0 to 17.
  g_stock[9] = g_stock[NULL_PEN];
  g_stock[OEM_FIXED_FONT] = font(13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  g_stock[ANSI_FIXED_FONT] = g_stock[OEM_FIXED_FONT];
  g_stock[ANSI_VAR_FONT] = font(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  g_stock[SYSTEM_FONT] = font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  g_stock[DEVICE_DEFAULT_FONT] = g_stock[SYSTEM_FONT];
  g_stock[SYSTEM_FIXED_FONT] = g_stock[OEM_FIXED_FONT];
  g_stock[DEFAULT_GUI_FONT] = g_stock[ANSI_VAR_FONT];
  // The default palette packs the 20 static colours together: its entries 0 to 9 are static
  // entries 0 to 9, and its entries 10 to 19 are static entries 246 to 255.
  Obj* pal = new Obj(Kind::Palette);
  pal->stock = true;
  const PALETTEENTRY* s = StaticPalette();
  for (int i = 0; i < 10; ++i) pal->pal.entries.push_back(s[i]);
  for (int i = 246; i < 256; ++i) pal->pal.entries.push_back(s[i]);
  g_stock[DEFAULT_PALETTE] = AddObj(pal);
}

// ---- Targets ----

struct Target {
  // A view of pixels owned by a window surface or a bitmap. A Target is built for one operation
  // and dropped after it, so it does not outlive a change of surface.
  Surf s;
  QPoint origin;  // device position of logical (0, 0)
  // These come from walking a QRegion, whose rectangles do not overlap. A pixel is therefore drawn
  // through one rectangle at most, which matters for operations such as XOR that would undo
  // themselves.
  std::vector<QRect> clip;  // device rectangles
  Window* win = nullptr;
  // True when there are pixels and the clip is not empty. The surface and origin can be filled in
  // while this is false, and the functions that only read or ask about the format test s.bits
  // instead.
  bool ok = false;
};

// Resolves a DC to pixels, origin and clip. The base area is the surface, the client rectangle or
// the bitmap; the paint clip and the selected clip then narrow it. An unknown DC, a missing window
// or surface, or a DC without a bitmap leaves ok false.
Target TargetOf(HDC hdc) {
  Target t;
  DcObj* d = D(hdc);
  if (!d) return t;
  QRegion base;
  if (d->window) {
    Window* w = W(d->hwnd);
    if (!w || w->surface.isNull()) return t;
    t.win = w;
    t.s.w = w->surface.width();
    t.s.h = w->surface.height();
    t.s.bpp = 32;
    t.s.stride = int(w->surface.bytesPerLine());
    t.s.bits = w->surface.bits();
    // Tells the pixel writers to set the top byte to 0xFF. Raster operations work on the low 24
    // bits and would otherwise leave the alpha byte of the window image at 0.
    t.s.alphaFF = true;
    if (d->whole) {
      base = QRegion(0, 0, t.s.w, t.s.h);
    } else {
      base = QRegion(w->client.left, w->client.top, w->client.right - w->client.left, w->client.bottom - w->client.top);
      t.origin = QPoint(w->client.left, w->client.top);
    }
  } else {
    BitmapObj* b = BitmapOf(d->bitmap);
    if (!b) return t;
    t.s = b->surf;
    base = QRegion(0, 0, t.s.w, t.s.h);
  }
  // Only the origin moves with the viewport; the base area and both clips are in device
  // coordinates already. With the client at (4, 23) and a viewport origin of (10, 0), logical (0,
  // 0) lands on device (14, 23).
  t.origin += QPoint(d->viewport.x, d->viewport.y);
  if (d->hasPaintClip) base &= d->paintClip;
  if (d->hasClip) base &= d->clip;
  for (const QRect& r : base) t.clip.push_back(r);
  t.ok = !t.clip.empty() && t.s.bits;
  return t;
}

// Reports a finished drawing operation: the window is queued for GdiFlush and SurfaceChanged is
// told. Memory bitmaps have no window, so nothing is done for them.
void Touched(const Target& t) {
  if (t.win) {
    g_dirty.insert(H(t.win));
    SurfaceChanged(t.win);
  }
}

// Returns null when the DC has no valid palette or the index is out of its range, and PixelFor
// then falls back on the static palette.
const PALETTEENTRY* PaletteEntry(DcObj* d, int i) {
  Obj* p = O(d->pal);
  if (p && p->kind == Kind::Palette && i >= 0 && i < int(p->pal.entries.size())) return &p->pal.entries[size_t(i)];
  return nullptr;
}

// Turns a COLORREF into a pixel value of the surface. A top byte of 1 marks a palette index: up to
// 8 bits deep, the index itself is the pixel; on deeper surfaces it is looked up. Index 255 gives
// 255 on an 8-bit surface, but 0xFFFFFF on a 32-bit one with the default palette, which has 20
// entries and so defers to static entry 255.
std::uint32_t PixelFor(DcObj* d, const Surf& s, COLORREF c) {
  if ((c >> 24) == 1) {
    int i = int(c & 0xFFFF);
    if (s.bpp <= 8) return std::uint32_t(i) & s.Mask();
    const PALETTEENTRY* e = PaletteEntry(d, i);
    if (!e) e = &StaticPalette()[i & 0xFF];
    return (std::uint32_t(e->peRed) << 16) | (std::uint32_t(e->peGreen) << 8) | e->peBlue;
  }
  // Any other top byte is dropped and the rest taken as plain RGB, so a palette-relative colour is
  // matched like an ordinary one.
  c &= 0xFFFFFF;
  return s.Nearest(c);
}

// The R2 codes run from 1 to 16, and code minus 1 is a truth table whose bit 2*P + D gives the
// result. R2_COPYPEN is 13, so t is 12 and the two terms with P remain, giving P. R2_XORPEN is 7,
// so t is 6, which gives P ^ D.
std::uint32_t Rop2(int rop, std::uint32_t P, std::uint32_t Dv, std::uint32_t mask) {
  unsigned t = unsigned(rop - 1) & 15u;
  std::uint32_t r = 0;
  if (t & 1) r |= ~P & ~Dv;
  if (t & 2) r |= ~P & Dv;
  if (t & 4) r |= P & ~Dv;
  if (t & 8) r |= P & Dv;
  return r & mask;
}

// The code is a truth table whose bit 4*P + 2*S + D gives the result for those input bits. In 0x22
// bits 1 and 5 are set, both with S = 0 and D = 1, so it means ~S & D. The result may have bits
// above the pixel depth, and callers must mask it.
std::uint32_t Rop3(unsigned rop, std::uint32_t P, std::uint32_t S, std::uint32_t Dv) {
  // Shortcuts for common codes; each gives what the loop below would give for the same code.
  switch (rop) {
    case 0xCC: return S;
    case 0x88: return S & Dv;
    case 0xEE: return S | Dv;
    case 0x66: return S ^ Dv;
    case 0x55: return ~Dv;
    case 0xF0: return P;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0x33: return ~S;
    case 0x5A: return P ^ Dv;
    case 0xC0: return P & S;
    default: break;
  }
  std::uint32_t r = 0;
  for (unsigned k = 0; k < 8; ++k)
    if (rop & (1u << k)) r |= ((k & 4) ? P : ~P) & ((k & 2) ? S : ~S) & ((k & 1) ? Dv : ~Dv);
  return r;
}

// What a brush or pen paints: one value, or a pattern in device coordinates.
struct Ink {
  // Set for null brushes and pens. Plot and Span test it first, so callers need not treat a null
  // brush as a special case.
  bool none = false;
  std::uint32_t px = 0;
  // A pw of 0 means a solid colour held in px; then pat and org are not read. Otherwise pat holds
  // pw * ph pixel values, row by row.
  int pw = 0, ph = 0;
  std::vector<std::uint32_t> pat;
  QPoint org;
  std::uint32_t At(int x, int y) const {
    if (pw == 0) return px;
    // The remainder is taken twice because % gives a negative result left of or above the origin.
    // For x = -3, an origin of 0 and a width of 8: -3 % 8 is -3, plus 8 is 5, so the pattern
    // carries on without a seam.
    int u = ((x - org.x()) % pw + pw) % pw, v = ((y - org.y()) % ph + ph) % ph;
    return pat[size_t(v * pw + u)];
  }
};

// Resolves a brush handle to pixel values of the target's format once per operation, so the
// drawing loops need no colour matching.
Ink BrushInk(DcObj* d, const Surf& s, HGDIOBJ hb) {
  Ink ink;
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(hb);
  // Small values are not handles but a system colour number plus one, so this test must come
  // before the table lookup. COLOR_BTNFACE + 1 passed as a brush thus paints
  // GetSysColor(COLOR_BTNFACE).
  if (v > 0 && v <= 64) {  // (COLOR_x + 1)
    ink.px = PixelFor(d, s, GetSysColor(int(v) - 1));
    return ink;
  }
  Obj* o = O(hb);
  if (!o || o->kind != Kind::Brush || o->brush.style == BS_NULL) {
    ink.none = true;
    return ink;
  }
  if (o->brush.style == BS_PATTERN && o->brush.pattern) {
    const Surf& ps = o->brush.pattern->surf;
    ink.pw = ps.w;
    ink.ph = ps.h;
    // The pattern is anchored in device coordinates at the brush origin, so shapes painted one
    // after another with the same brush line up.
    ink.org = QPoint(d->brushOrg.x, d->brushOrg.y);
    ink.pat.resize(size_t(ps.w * ps.h));
    std::uint32_t fg = PixelFor(d, s, d->text), bgp = PixelFor(d, s, d->bk);
    for (int y = 0; y < ps.h; ++y)
      for (int x = 0; x < ps.w; ++x) {
        std::uint32_t p = ps.Get(x, y);
        std::uint32_t out;
        // In a monochrome pattern, 0 bits take the DC's text colour and 1 bits its background
        // colour. Between surfaces of up to 8 bits the index is carried over as it is, with no
        // colour matching; in the remaining cases the colour is matched.
        if (ps.bpp == 1) out = p ? bgp : fg;
        else if (ps.bpp <= 8 && s.bpp <= 8) out = p & s.Mask();
        else out = s.Nearest(ps.ColorOf(p));
        ink.pat[size_t(y * ps.w + x)] = out;
      }
    return ink;
  }
  if (o->brush.style == BS_HATCHED) {
    ink.pw = ink.ph = 8;
    // The 8 by 8 tile starts as all background colour, and the pixels on the hatch lines are then
    // overwritten.
    ink.pat.assign(64, PixelFor(d, s, d->bk));
    std::uint32_t fg = PixelFor(d, s, o->brush.color);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool on = false;
        switch (o->brush.hatch) {
          case 0: on = y == 4; break;                          // horizontal
          case 1: on = x == 4; break;                          // vertical
          case 2: on = x == (7 - y); break;                    // forward diagonal
          case 3: on = x == y; break;                          // backward diagonal
          case 4: on = x == 4 || y == 4; break;                // cross
          default: on = x == y || x == 7 - y; break;           // diagonal cross
        }
        if (on) ink.pat[size_t(y * 8 + x)] = fg;
      }
    if (d->bkMode == TRANSPARENT) {
      // Transparent hatches are drawn as a solid line pattern over the destination.
    }
    return ink;
  }
  ink.px = PixelFor(d, s, o->brush.color);
  return ink;
}

// The selected pen, resolved for one target. The default is no pen, which is what PenOf returns
// for a null pen or a handle that is not a pen.
struct PenInfo {
  bool none = true;
  int width = 1;
  int style = PS_SOLID;
  Ink ink;
};

// Pens are solid inks; the dash pattern is left to DrawLine, which counts pixels. The width is
// held to at least 1 because DrawShape and DrawLine size their loops by it.
PenInfo PenOf(DcObj* d, const Surf& s) {
  PenInfo p;
  Obj* o = O(d->pen);
  if (!o || o->kind != Kind::Pen || o->pen.lp.lopnStyle == PS_NULL) return p;
  p.none = false;
  p.style = int(o->pen.lp.lopnStyle);
  p.width = std::max<int>(1, o->pen.lp.lopnWidth.x);
  p.ink.px = PixelFor(d, s, o->pen.lp.lopnColor);
  return p;
}

// Sets n pixels of row y from column x to one value, as Put would set each; false for the
// depths it leaves to Put.
bool FillRow(const Surf& s, int y, int x, int n, std::uint32_t v) {
  // The caller must have clipped x and n to the row, since nothing is checked here.
  if (s.bpp == 8) {
    std::memset(s.Row(y) + x, int(v & 0xFFu), std::size_t(n));
    return true;
  }
  if (s.bpp == 32) {
    std::uint32_t* row = reinterpret_cast<std::uint32_t*>(s.Row(y)) + x;
    // The row is written directly, without Put, so the alpha byte has to be added here just as Put
    // would do for this surface.
    std::fill_n(row, n, (v & 0xFFFFFFu) | (s.alphaFF ? 0xFF000000u : 0u));
    return true;
  }
  return false;
}

// Painter over one target with clipping.
struct Raster {
  Target t;
  // Null when the handle is unknown. The target is not ok in that case, so testing t.ok is enough
  // before d is used.
  DcObj* d;
  int rop2;
  // Set once a pixel has been written. The destructor uses it to report the drawing once, however
  // many pixels and spans it took.
  bool any = false;
  QRect bound;
  // The members are initialised in their declared order, and rop2 reads d, so d must stay declared
  // before rop2. An unusable target leaves bound empty, which makes In, Plot and Span do nothing.
  explicit Raster(HDC hdc) : t(TargetOf(hdc)), d(D(hdc)), rop2(d ? d->rop2 : R2_COPYPEN) {
    if (t.ok) {
      for (const QRect& r : t.clip) bound |= r;
    }
  }
  // The report goes out when the Raster leaves scope, after all its pixels are in place. An
  // operation that was clipped away entirely marks no window as changed.
  ~Raster() {
    if (any) Touched(t);
  }
  bool In(int x, int y) const {
    // The bounding box rejects most misses cheaply. With a single clip rectangle the box is that
    // rectangle, so passing this test is the full answer.
    if (!bound.contains(x, y)) return false;
    if (t.clip.size() == 1) return true;
    for (const QRect& r : t.clip)
      if (r.contains(x, y)) return true;
    return false;
  }
  // Device coordinates.
  void Plot(int x, int y, const Ink& ink, int rop) {
    if (ink.none || !In(x, y)) return;
    std::uint32_t m = t.s.Mask();
    std::uint32_t P = ink.At(x, y);
    // A copy does not depend on the old pixel, so the read is skipped. The other operations
    // combine it with the ink through Rop2.
    if (rop == R2_COPYPEN) t.s.Put(x, y, P & m);
    else t.s.Put(x, y, Rop2(rop, P, t.s.Get(x, y), m));
    any = true;
  }
  void Span(int y, int x0, int x1, const Ink& ink, int rop) {  // [x0, x1)
    if (ink.none || x1 <= x0 || y < bound.top() || y > bound.bottom()) return;
    std::uint32_t m = t.s.Mask();
    // The span is cut by each clip rectangle in turn. Because these do not overlap, no pixel is
    // combined twice.
    for (const QRect& r : t.clip) {
      if (y < r.top() || y > r.bottom()) continue;
      // QRect::right() is the last column inside, hence the + 1 for a half-open end. A clip
      // starting at column 10 and 5 wide has right() = 14, so b is at most 15.
      int a = std::max(x0, r.left()), b = std::min(x1, r.right() + 1);
      if (b <= a) continue;
      // Only a solid copy can be filled as a block. Patterns, other raster operations and depths
      // FillRow declines go through the pixel loop below.
      if (rop == R2_COPYPEN && ink.pw == 0 && FillRow(t.s, y, a, b - a, ink.px & m)) {
        any = true;
        continue;
      }
      for (int x = a; x < b; ++x) {
        std::uint32_t P = ink.At(x, y);
        if (rop == R2_COPYPEN) t.s.Put(x, y, P & m);
        else t.s.Put(x, y, Rop2(rop, P, t.s.Get(x, y), m));
      }
      any = true;
    }
  }
  // Turns logical coordinates into device ones. Plot, Span and In take device coordinates, so
  // points must pass through here once and no more.
  QPoint Dev(int x, int y) const { return t.origin + QPoint(x, y); }
};

// Bresenham from a to b, leaving out b.
void DrawLine(Raster& R, QPoint a, QPoint b, const PenInfo& pen, int& dashCounter) {
  if (pen.none) return;
  int x = a.x(), y = a.y();
  int dx = std::abs(b.x() - x), dy = std::abs(b.y() - y);
  int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
  // The error starts at half the longer side, with its sign telling which side that is. From (0,
  // 0) to (4, 2): dx is 4, dy is 2 and err starts at 2, and the pixels are (0, 0), (1, 0), (2, 1)
  // and (3, 1); the end point is not drawn.
  int err = (dx > dy ? dx : -dy) / 2;
  int w = pen.width;
  // A wide pen paints a square around the current point: width 3 covers offsets -1 to 1, width 4
  // covers -2 to 1.
  int lo = -(w / 2), hi = lo + w;
  // A line whose ends are equal never enters the loop and draws nothing.
  while (x != b.x() || y != b.y()) {
    bool on = true;
    // Patterns in pixels: dots are one on and one off; dashes 18 on and 6 off; dash-dot 12 on, 6
    // off, 3 on and 3 off.
    if (pen.style == PS_DOT) on = (dashCounter & 1) == 0;
    else if (pen.style == PS_DASH) on = (dashCounter % 24) < 18;
    else if (pen.style == PS_DASHDOT) on = (dashCounter % 24) < 12 || ((dashCounter % 24) >= 18 && (dashCounter % 24) < 21);
    // Counted for gaps and clipped pixels too, so clipping does not shift the pattern. The counter
    // belongs to the caller, which lets the pattern run on around the corners of a polyline.
    ++dashCounter;
    if (on) {
      if (w == 1) R.Plot(x, y, pen.ink, R.rop2);
      else
        for (int v = lo; v < hi; ++v) R.Span(y + v, x + lo, x + hi, pen.ink, R.rop2);
    }
    int e2 = err;
    if (e2 > -dx) {
      err -= dy;
      x += sx;
    }
    if (e2 < dy) {
      err += dx;
      y += sy;
    }
  }
}

// Row span of a shape inside a box [l, r) x [t, b) (device); false when the row misses.
using SpanFn = std::function<bool(int y, int& x0, int& x1)>;

// Yields the row spans of an ellipse in the box. The arithmetic is exact: coordinates are doubled
// so that pixel centres are whole numbers, and a pixel belongs when its centre is on or inside the
// curve.
SpanFn EllipseSpan(int l, int t, int r, int b) {
  return [=](int y, int& x0, int& x1) {
    if (y < t || y >= b || r <= l) return false;
    // The test multiplies squares by squares, giving fourth powers of the box size. For large
    // boxes these pass 64 bits, so 128-bit integers are used.
    __int128 W2 = __int128(r - l) * (r - l), H2 = __int128(b - t) * (b - t);
    __int128 dy = 2 * __int128(y) + 1 - (t + b);
    auto inside = [&](int x) {
      __int128 dx = 2 * __int128(x) + 1 - (l + r);
      return dx * dx * H2 + dy * dy * W2 <= W2 * H2;
    };
    // The column next to the centre on its left. If even this one is outside, the whole row is.
    // Otherwise the columns from l to mid go from outside to inside once, which is what the binary
    // search relies on.
    int mid = l + (r - l - 1) / 2;
    if (!inside(mid)) return false;
    int lo = l, hi = mid;  // the first inside x in [l, mid]
    while (lo < hi) {
      int m = lo + (hi - lo) / 2;
      if (inside(m)) hi = m;
      else lo = m + 1;
    }
    x0 = lo;
    // The right end mirrors the left. For the box 0 to 4 in both directions, row 0 has dy = -3;
    // column 1 gives 160 <= 256 and is inside, column 0 gives 288 and is not. So x0 is 1 and x1 is
    // 4 - 1 = 3.
    x1 = (l + r) - lo;  // symmetric about the box centre
    return x1 > x0;
  };
}

SpanFn RectSpan(int l, int t, int r, int b) {
  return [=](int y, int& x0, int& x1) {
    if (y < t || y >= b || r <= l) return false;
    x0 = l;
    x1 = r;
    return true;
  };
}

SpanFn RoundRectSpan(int l, int t, int r, int b, int ew, int eh) {
  // The corner ellipse cannot be larger than the box. With both sizes clamped to the full box, the
  // shape is the ellipse itself.
  ew = std::min(std::abs(ew), r - l);
  eh = std::min(std::abs(eh), b - t);
  // Both corner ellipses sit at the left edge. The right corners need none of their own, as they
  // reuse the left inset mirrored.
  SpanFn top = EllipseSpan(l, t, l + ew, t + eh);
  SpanFn bottom = EllipseSpan(l, b - eh, l + ew, b);
  return [=](int y, int& x0, int& x1) {
    if (y < t || y >= b || r <= l) return false;
    int a0, a1;
    // The upper half of the top ellipse and the lower half of the bottom one shape the corners,
    // and rows between them are full width. With eh = 5 the curved rows are the first two and the
    // last three.
    if (ew > 0 && eh > 0 && y < t + eh / 2) {
      if (!top(y, a0, a1)) return false;
    } else if (ew > 0 && eh > 0 && y >= b - eh + eh / 2) {
      if (!bottom(y, a0, a1)) return false;
    } else {
      x0 = l;
      x1 = r;
      return true;
    }
    // The distance the curve stays away from the left edge is taken off the right edge as well,
    // which keeps the shape symmetric.
    int inset = a0 - l;
    x0 = l + inset;
    x1 = r - inset;
    return x1 > x0;
  };
}

// Fills a shape with the brush and outlines it with the pen (outline = the ring between the
// box and the box inset by the pen width; the inset shape gets the brush).
void DrawShape(HDC hdc, int l, int t, int r, int b, const std::function<SpanFn(int, int, int, int)>& make,
               const std::function<bool(int, int)>& keep = nullptr) {
  // The shape is drawn row by row from two calls of make: an outer shape and the same shape inset
  // by the pen width. When keep is given, it is asked for each pixel in device coordinates and can
  // leave it out.
  Raster R(hdc);
  if (!R.t.ok) return;
  // Corners may come in any order; from here on l <= r and t <= b, with the right and bottom edges
  // outside the shape.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  QPoint o = R.Dev(l, t);
  int L = o.x(), T = o.y(), Rr = L + (r - l), B = T + (b - t);
  PenInfo pen = PenOf(R.d, R.t.s);
  Ink brush = BrushInk(R.d, R.t.s, R.d->brush);
  int w = pen.none ? 0 : pen.width;
  // A wide pen straddles the edge, so the box grows by half the extra width on each side, with any
  // odd pixel going right and down. For width 3 a box from 10 to 20 becomes 9 to 21, and the left
  // ring covers 9 to 11. PS_INSIDEFRAME keeps the box as it is.
  if (!pen.none && pen.width > 1 && pen.style != PS_INSIDEFRAME) {
    int grow = (pen.width - 1) / 2;
    L -= grow;
    T -= grow;
    Rr += pen.width - 1 - grow;
    B += pen.width - 1 - grow;
  }
  SpanFn outer = make(L, T, Rr, B);
  // Without a pen the inner shape is the whole shape, so the brush reaches the edge.
  SpanFn inner = w ? make(L + w, T + w, Rr - w, B - w) : outer;
  for (int y = T; y < B; ++y) {
    int o0, o1, i0, i1;
    if (!outer(y, o0, o1)) continue;
    // No inner span means the row lies within the top or bottom of the outline, or the pen fills
    // the shape entirely. The pen then takes the full outer span.
    bool hasInner = inner(y, i0, i1);
    auto spanKeep = [&](int a, int bb, const Ink& ink, int rop) {
      if (!keep) {
        R.Span(y, a, bb, ink, rop);
        return;
      }
      for (int x = a; x < bb; ++x)
        if (keep(x, y)) R.Plot(x, y, ink, rop);
    };
    if (hasInner) {
      // Brush and pen spans meet but do not overlap, so with an XOR operation each pixel of the
      // shape is changed once.
      spanKeep(i0, i1, brush, R.rop2);
      if (w) {
        spanKeep(o0, i0, pen.ink, R.rop2);
        spanKeep(i1, o1, pen.ink, R.rop2);
      }
    } else if (w) {
      spanKeep(o0, o1, pen.ink, R.rop2);
    }
  }
}


// ---- Recording ----

int g_recDepth = 0;

// The digits are those of the COLORREF value, in which red is the low byte: RGB(255, 0, 0) gives
// "#0000ff". Callers that log raster operations use it too and cut off the leading sign.
std::string Hex(COLORREF c) {
  char b[16];
  std::snprintf(b, sizeof b, "%06x", unsigned(c & 0xFFFFFFu));
  return (c >> 24) == 1 ? "index" + std::to_string(c & 0xFFFF) : std::string("#") + b;
}

std::string PenDesc(DcObj* d) {
  Obj* o = O(d->pen);
  if (!o || o->kind != Kind::Pen || o->pen.lp.lopnStyle == PS_NULL) return "pen=null";
  // Indexed by the pen style value, so the order must follow the PS_ constants from 0 to 6.
  static const char* names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "null", "insideframe"};
  UINT st = o->pen.lp.lopnStyle;
  return std::string("pen=") + (st < 7 ? names[st] : "other") + "/" + std::to_string(o->pen.lp.lopnWidth.x) + "/" +
         Hex(o->pen.lp.lopnColor);
}

// Makes the same choices in the same order as BrushInk, so that the logged text names the brush
// that is painted with.
std::string BrushDesc(HGDIOBJ hb) {
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(hb);
  if (v > 0 && v <= 64) return "brush=syscolor" + std::to_string(v - 1);
  Obj* o = O(hb);
  if (!o || o->kind != Kind::Brush || o->brush.style == BS_NULL) return "brush=null";
  if (o->brush.style == BS_PATTERN) return "brush=pattern";
  if (o->brush.style == BS_HATCHED) return "brush=hatch" + std::to_string(o->brush.hatch) + "/" + Hex(o->brush.color);
  return "brush=" + Hex(o->brush.color);
}

// Logs one primitive of a recording DC (not the primitives it is made of).
struct RecScope {
  // The text is built at once, before the operation changes the DC, so LineTo logs the position it
  // starts from. Only a scope opened at depth 0 writes: InvertRect logs itself, and the PatBlt it
  // calls stays silent.
  RecScope(HDC hdc, const std::function<std::string(DcObj*)>& what) {
    DcObj* d = D(hdc);
    if (d && d->log && g_recDepth == 0) *d->log += what(d) + "\n";
    ++g_recDepth;
  }
  ~RecScope() { --g_recDepth; }
  // A copy would lower the depth a second time when destroyed and upset the nesting count.
  RecScope(const RecScope&) = delete;
  RecScope& operator=(const RecScope&) = delete;
};

std::string Nums(std::initializer_list<long> v) {
  std::string s;
  for (long x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
  return s;
}

std::string Shape(const char* name, DcObj* d, std::initializer_list<long> v) {
  return std::string(name) + " " + Nums(v) + " " + PenDesc(d) + " " + BrushDesc(d->brush) + " rop2=" + std::to_string(d->rop2);
}

}  // namespace

namespace winlayer {
// Takes count bytes, so the text needs no terminating null, and a negative count is read as 0. The
// scope ends on return, so it does not silence what is drawn afterwards; RecordingDepthEnter and
// RecordingDepthLeave do that.
void RecordText(HDC hdc, const char* what, int x, int y, const char* text, int count) {
  RecScope r(hdc, [&](DcObj* d) {
    return std::string(what) + " " + Nums({x, y}) + " \"" + std::string(text ? text : "", size_t(std::max(0, count))) +
           "\" text=" + Hex(d->text) + (d->bkMode == OPAQUE ? " opaque=" + Hex(d->bk) : std::string(" transparent"));
  });
}
// Silences the log of primitives until the matching RecordingDepthLeave. The depth is global
// rather than per DC, so an unpaired call would stop recording everywhere.
int RecordingDepthEnter(HDC) { return ++g_recDepth; }
void RecordingDepthLeave() { --g_recDepth; }
}  // namespace winlayer

namespace {
}  // namespace

// ---- Surfaces ----

namespace winlayer {

// Pixels of 24 or 32 bits hold red in the high byte, while a COLORREF holds it in the low byte. An
// index past the colour table gives black, except that a 1-bit surface without a usable entry
// still gives white for 1.
COLORREF Surf::ColorOf(std::uint32_t v) const {
  if (bpp >= 24) return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
  if (table && int(v) < tableSize) return RGB(table[v].rgbRed, table[v].rgbGreen, table[v].rgbBlue);
  if (bpp == 1) return v ? RGB(255, 255, 255) : 0;
  return 0;
}

// Gives the index of the closest table colour by squared RGB distance, or the packed colour on
// deep surfaces. A small cache with 64 slots, when present, spares the search for colours asked
// again.
std::uint32_t Surf::Nearest(COLORREF c) const {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (bpp >= 24) return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
  int n = table ? tableSize : 0;
  if (n == 0) {
    // Without a table, a 1-bit surface splits at half brightness: grey 128 sums to 384 and gives
    // 1, grey 127 sums to 381 and gives 0.
    if (bpp == 1) return (r + g + b) >= 384 ? 1u : 0u;
    return 0;
  }
  // The extra bit keeps a key from ever being 0, so a zeroed slot is not mistaken for a stored
  // black. The cached answers hold only while the colour table stays the same.
  std::uint32_t key = (c & 0xFFFFFFu) | 0x1000000u;
  // White gives 255 * 31 = 7905, whose low six bits are slot 33. Colours that share a slot replace
  // one another, and the full key tells them apart.
  unsigned slot = unsigned(r * 7 + g * 11 + b * 13) & 63u;
  if (nearest && nearest->key[slot] == key) return nearest->index[slot];
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < n; ++i) {
    long dr = r - table[i].rgbRed, dg = g - table[i].rgbGreen, db = b - table[i].rgbBlue;
    long dd = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when two entries are equally close.
    if (bestD < 0 || dd < bestD) {
      bestD = dd;
      best = i;
    }
  }
  // Cached indexes are stored as bytes, so a larger table is left out of the cache.
  if (nearest && n <= 256) {
    nearest->key[slot] = key;
    nearest->index[slot] = std::uint8_t(best);
  }
  return std::uint32_t(best);
}

// A table of 256 entries built on the first call and shared after that. The 20 static colours fill
// the first and last ten places, and the 236 between stay zero, which is black.
const PALETTEENTRY* StaticPalette() {
  static PALETTEENTRY pal[256];
  static bool init = false;
  if (!init) {
    static const BYTE lo[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},  {0, 0, 128},
                                   {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    static const BYTE hi[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                   {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 10; ++i) {
      pal[i] = {lo[i][0], lo[i][1], lo[i][2], 0};
      pal[246 + i] = {hi[i][0], hi[i][1], hi[i][2], 0};
    }
    init = true;
  }
  return pal;
}

// The caller owns the result until AddBitmap takes it over. Negative sizes become 0 in the
// surface, and the pixels start at 0.
BitmapObj* NewBitmap(int w, int h, int bpp, bool dib, bool bottomUp) {
  auto* b = new BitmapObj;
  b->dib = dib;
  b->surf.w = std::max(0, w);
  b->surf.h = std::max(0, h);
  b->surf.bpp = bpp;
  int bitsRow = b->surf.w * bpp;
  // DIB rows are padded to 4 bytes, others to 2. At 8 bits and 17 pixels a row has 136 bits: 20
  // bytes as a DIB, 18 otherwise.
  b->surf.stride = dib ? ((bitsRow + 31) / 32) * 4 : ((bitsRow + 15) / 16) * 2;
  b->surf.bottomUp = bottomUp;
  // A height of 0 is counted as one row here, while the surface itself keeps its height of 0.
  b->storage.assign(size_t(b->surf.stride) * size_t(std::max(1, b->surf.h)), 0);
  if (bpp == 1) {
    b->colors[0] = {0, 0, 0, 0};
    b->colors[1] = {255, 255, 255, 0};
    // A 1-bit bitmap starts with black for 0 and white for 1. For the other depths up to 8 bits,
    // only the size of the table is set here.
    b->surf.tableSize = 2;
  } else if (bpp <= 8) {
    b->surf.tableSize = 1 << bpp;
  }
  b->header.biWidth = w;
  // In a bitmap header, a negative height marks rows stored from the top down.
  b->header.biHeight = bottomUp ? h : -h;
  b->header.biBitCount = WORD(bpp);
  b->header.biSizeImage = DWORD(b->surf.stride * std::max(0, h));
  b->header.biClrUsed = bpp <= 8 ? DWORD(1 << bpp) : 0;
  // Bind comes last, when the storage has its final size and the table size is known.
  b->Bind();
  return b;
}

// Takes ownership of b: from here on DeleteObject on the returned handle frees it.
HBITMAP AddBitmap(BitmapObj* b) {
  MakeStock();
  Obj* o = new Obj(Kind::Bitmap);
  o->bitmap = b;
  return AddObj(o);
}

BitmapObj* BitmapOf(HGDIOBJ h) {
  Obj* o = O(h);
  return (o && o->kind == Kind::Bitmap) ? o->bitmap : nullptr;
}

// A new DC starts with the black pen, the white brush and the default palette, and with the
// window's own font when it has one. The clip region is copied, so the caller's region need not
// outlive the call.
HDC MakeWindowDC(Window* w, bool wholeWindow, const QRegion* paintClip) {
  MakeStock();
  auto* d = new DcObj;
  d->window = true;
  d->hwnd = H(w);
  d->whole = wholeWindow;
  d->pen = g_stock[BLACK_PEN];
  d->brush = g_stock[WHITE_BRUSH];
  d->font = w && w->font ? w->font : g_stock[SYSTEM_FONT];
  d->pal = g_stock[DEFAULT_PALETTE];
  if (paintClip) {
    d->hasPaintClip = true;
    // The paint clip comes in client coordinates. A client DC's surface is still the whole window,
    // so the region is moved by the client origin to become device coordinates; for a whole-window
    // DC it is taken as it is.
    d->paintClip = paintClip->translated(wholeWindow ? QPoint() : ClientOriginInWindow(w));
  }
  return reinterpret_cast<HDC>(g_dcs.Add(d));
}

void ReleaseWindowDCs(Window*) {}

// Draws the mask in one colour with no blending: a value of 128 or more sets the pixel, a lower
// one leaves it. The mask must have one byte per pixel. The DC's raster operation is ignored, but
// its clip applies.
void PlotMask(HDC hdc, int x, int y, const QImage& mask, COLORREF color) {
  DcObj* d = D(hdc);
  if (!d) return;
  Raster R(hdc);
  if (!R.t.ok) return;
  Ink ink;
  ink.px = PixelFor(d, R.t.s, color);
  QPoint o = R.Dev(x, y);
  for (int yy = 0; yy < mask.height(); ++yy) {
    const uchar* row = mask.constScanLine(yy);
    for (int xx = 0; xx < mask.width(); ++xx)
      if (row[xx] >= 128) R.Plot(o.x() + xx, o.y() + yy, ink, R2_COPYPEN);
  }
}

}  // namespace winlayer

// ---- Recording DCs (a test aid) ----

HDC WinTestCreateRecordingDC(int width, int height) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(nullptr, width, height);
  // The 1x1 bitmap is deselected here but remains recorded in ownBitmap, so DeleteDC frees both
  // that one and this larger bitmap held in ownBitmap2.
  SelectObject(dc, bm);
  D(dc)->log = new std::string;
  D(dc)->ownBitmap2 = bm;
  return dc;
}

// Swapping empties the log, so each call returns only what was recorded since the one before. A DC
// that does not record gives an empty string.
std::string WinTestTakeRecording(HDC hdc) {
  DcObj* d = D(hdc);
  if (!d || !d->log) return std::string();
  std::string s;
  s.swap(*d->log);
  return s;
}

// ---- Stock and object creation ----

HGDIOBJ GetStockObject(int kind) {
  MakeStock();
  if (kind < 0 || kind >= 18) return nullptr;
  return g_stock[kind];
}

HPEN CreatePen(int style, int width, COLORREF color) {
  LOGPEN lp;
  lp.lopnStyle = UINT(style);
  lp.lopnWidth = {width, 0};
  lp.lopnColor = color;
  return CreatePenIndirect(&lp);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  MakeStock();
  Obj* o = new Obj(Kind::Pen);
  o->pen.lp = *lp;
  // Width 0 asks for the thinnest pen, which is one pixel here.
  if (o->pen.lp.lopnWidth.x < 1) o->pen.lp.lopnWidth.x = 1;
  return AddObj(o);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  MakeStock();
  Obj* o = new Obj(Kind::Brush);
  o->brush.color = color;
  return AddObj(o);
}

// The brush gets its own copy of the bitmap, so drawing on or deleting the original later does not
// change it.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  BitmapObj* src = BitmapOf(bitmap);
  if (!src || src->surf.w <= 0 || src->surf.h <= 0) return nullptr;
  Obj* o = new Obj(Kind::Brush);
  o->brush.style = BS_PATTERN;
  auto* copy = new BitmapObj(*src);
  // The copied fields still describe the source. The copy is in no DC, and its surface must be
  // bound to its own storage, or the brush would read the source's pixels, even after those are
  // freed.
  copy->selectedIn = nullptr;
  copy->Bind();
  o->brush.pattern = copy;
  return AddObj(o);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  if (lb->lbStyle == BS_NULL) return GetStockObject(NULL_BRUSH);
  // The meaning of lbHatch depends on the style: here it carries a bitmap handle, for BS_HATCHED a
  // hatch number. Styles not handled above end as solid brushes of lbColor.
  if (lb->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
  if (lb->lbStyle == BS_HATCHED) return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
  return CreateSolidBrush(lb->lbColor);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  MakeStock();
  Obj* o = new Obj(Kind::Brush);
  o->brush.style = BS_HATCHED;
  o->brush.hatch = hatch;
  o->brush.color = color;
  return AddObj(o);
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  MakeStock();
  Obj* o = new Obj(Kind::Font);
  o->font.lf = *lf;
  return AddObj(o);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strikeOut);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  // The copy stops one short of the array, leaving the last byte for the terminator of a long
  // name.
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

namespace winlayer {
// A handle that is not a font gives the system font, so callers always get a description.
// MakeStock must run first for that fallback to exist.
LOGFONT LogFontOf(HFONT f) {
  MakeStock();
  Obj* o = O(f);
  if (!o || o->kind != Kind::Font) o = O(g_stock[SYSTEM_FONT]);
  return o->font.lf;
}
HFONT DcFont(HDC hdc) {
  DcObj* d = D(hdc);
  return d ? d->font : GetStockObject(SYSTEM_FONT);
}
COLORREF DcTextColor(HDC hdc) {
  DcObj* d = D(hdc);
  return d ? d->text : 0;
}
}  // namespace winlayer

// The kind of the object picks the DC slot. The previous handle is returned so the caller can put
// it back; null means nothing was changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  DcObj* d = D(hdc);
  Obj* o = O(obj);
  if (!d || !o) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (o->kind) {
    case Kind::Pen: slot = &d->pen; break;
    case Kind::Brush: slot = &d->brush; break;
    case Kind::Font: slot = &d->font; break;
    case Kind::Palette: slot = &d->pal; break;
    case Kind::Region:
      // A region is copied into the clip rather than held, so the result is the region type cast
      // to a handle, not a former object to restore.
      return reinterpret_cast<HGDIOBJ>(std::intptr_t(SelectClipRgn(hdc, obj)));
    case Kind::Bitmap: {
      // Bitmaps go into memory DCs only, and into one at a time. selectedIn records the holder,
      // and DeleteObject refuses a bitmap while it is set.
      if (d->window) return nullptr;
      if (o->bitmap->selectedIn && o->bitmap->selectedIn != d) return nullptr;
      BitmapObj* old = BitmapOf(d->bitmap);
      // Cleared before the new mark is set, so selecting the bitmap that is already in place
      // leaves it correctly marked.
      if (old) old->selectedIn = nullptr;
      o->bitmap->selectedIn = d;
      HGDIOBJ prev = d->bitmap;
      d->bitmap = obj;
      // The clip was worked out for the old bitmap, so the new one starts unclipped.
      d->hasClip = false;
      return prev;
    }
  }
  HGDIOBJ prev = *slot;
  // Lowering the old count and then raising the new one balances out when the same object is
  // selected again.
  if (Obj* p = O(prev)) --p->selectCount;
  ++o->selectCount;
  *slot = obj;
  return prev;
}

// Returns FALSE for an unknown handle and for an object still in use, which then stays valid.
BOOL DeleteObject(HGDIOBJ obj) {
  Obj* o = O(obj);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  if (o->kind == Kind::Bitmap && o->bitmap->selectedIn) return FALSE;
  if (o->kind != Kind::Bitmap && o->selectCount > 0) {
    // Still selected into a device context: it stays until it is deselected.
    bool inUse = false;
    // The count alone does not decide; the object is kept only if some DC really holds it as its
    // pen, brush, font or palette.
    g_dcs.ForEach([&](DcObj* d) {
      inUse = inUse || d->pen == obj || d->brush == obj || d->font == obj || d->pal == obj;
    });
    if (inUse) return FALSE;
  }
  if (o->kind == Kind::Bitmap) delete o->bitmap;
  if (o->kind == Kind::Brush) delete o->brush.pattern;
  // The handle is taken out of the table before the object is freed, so no lookup can reach freed
  // memory.
  g_objs.Remove(reinterpret_cast<std::uintptr_t>(obj));
  delete o;
  return TRUE;
}

// With a null buffer it returns the size needed. A buffer that is too small gets nothing and the
// result is 0. Palettes differ: they give their entry count as a 2-byte number.
int GetObject(HGDIOBJ obj, int size, LPVOID out) {
  Obj* o = O(obj);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen:
      if (!out) return int(sizeof(LOGPEN));
      if (size < int(sizeof(LOGPEN))) return 0;
      std::memcpy(out, &o->pen.lp, sizeof(LOGPEN));
      return int(sizeof(LOGPEN));
    case Kind::Brush: {
      if (!out) return int(sizeof(LOGBRUSH));
      if (size < int(sizeof(LOGBRUSH))) return 0;
      LOGBRUSH lb;
      lb.lbStyle = o->brush.style;
      lb.lbColor = o->brush.color;
      lb.lbHatch = std::uintptr_t(o->brush.hatch);
      std::memcpy(out, &lb, sizeof lb);
      return int(sizeof lb);
    }
    case Kind::Font:
      if (!out) return int(sizeof(LOGFONT));
      if (size < int(sizeof(LOGFONT))) return 0;
      std::memcpy(out, &o->font.lf, sizeof(LOGFONT));
      return int(sizeof(LOGFONT));
    case Kind::Palette:
      if (!out || size < 2) return 2;
      *static_cast<WORD*>(out) = WORD(o->pal.entries.size());
      return 2;
    case Kind::Bitmap: {
      const BitmapObj* b = o->bitmap;
      BITMAP bm;
      bm.bmWidth = b->surf.w;
      bm.bmHeight = b->surf.h;
      bm.bmWidthBytes = b->surf.stride;
      bm.bmBitsPixel = WORD(b->surf.bpp);
      bm.bmBits = b->dib ? const_cast<std::uint8_t*>(b->storage.data()) : nullptr;
      if (!out) return int(sizeof(BITMAP));
      // A DIB fills the larger DIBSECTION when the buffer has room for it; with a smaller buffer
      // it is described by a plain BITMAP like other bitmaps.
      if (b->dib && size >= int(sizeof(DIBSECTION))) {
        DIBSECTION ds;
        ds.dsBm = bm;
        ds.dsBmih = b->header;
        std::memcpy(out, &ds, sizeof ds);
        return int(sizeof ds);
      }
      if (size < int(sizeof(BITMAP))) return 0;
      std::memcpy(out, &bm, sizeof bm);
      return int(sizeof bm);
    }
    case Kind::Region:
      return 0;
  }
  return 0;
}

DWORD GetObjectType(HGDIOBJ obj) {
  if (D(reinterpret_cast<HDC>(obj))) return D(reinterpret_cast<HDC>(obj))->window ? OBJ_DC : OBJ_MEMDC;
  Obj* o = O(obj);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Region: return OBJ_REGION;
  }
  return 0;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DcObj* d = D(hdc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN: return d->pen;
    case OBJ_BRUSH: return d->brush;
    case OBJ_FONT: return d->font;
    case OBJ_PAL: return d->pal;
    case OBJ_BITMAP: return d->bitmap;
    default: return nullptr;
  }
}

// ---- Device contexts ----

HDC CreateCompatibleDC(HDC) {
  MakeStock();
  auto* d = new DcObj;
  d->pen = g_stock[BLACK_PEN];
  d->brush = g_stock[WHITE_BRUSH];
  d->font = g_stock[SYSTEM_FONT];
  d->pal = g_stock[DEFAULT_PALETTE];
  HDC h = reinterpret_cast<HDC>(g_dcs.Add(d));
  d->bitmap = nullptr;
  // Every memory DC starts with its own 1x1 monochrome bitmap.
  BitmapObj* b = NewBitmap(1, 1, 1, false, false);
  HGDIOBJ own = AddBitmap(b);
  // The mark is set by hand because the bitmap goes in without SelectObject. It keeps the 1x1
  // bitmap from being deleted or selected elsewhere while it is in place.
  b->selectedIn = d;
  d->bitmap = own;
  d->ownBitmap = own;
  return h;
}

// Lets go of the selected objects before the DC is freed. Pens, brushes, fonts and bitmaps
// selected by the caller survive and can be deleted or used in another DC afterwards.
BOOL DeleteDC(HDC hdc) {
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  if (BitmapObj* b = BitmapOf(d->bitmap)) b->selectedIn = nullptr;
  for (HGDIOBJ h : {d->pen, d->brush, d->font, d->pal})
    if (Obj* o = O(h)) --o->selectCount;
  g_dcs.Remove(reinterpret_cast<std::uintptr_t>(hdc));
  // DeleteObject refuses a bitmap with selectedIn set, so the mark is cleared first.
  if (BitmapObj* own = BitmapOf(d->ownBitmap)) {
    own->selectedIn = nullptr;
    DeleteObject(d->ownBitmap);
  }
  if (BitmapObj* own = BitmapOf(d->ownBitmap2)) {
    own->selectedIn = nullptr;
    DeleteObject(d->ownBitmap2);
  }
  delete d->log;
  delete d;
  return TRUE;
}

// Serves window DCs; a memory DC is left untouched with a result of 0 and must go through
// DeleteDC.
int ReleaseDC(HWND, HDC hdc) {
  DcObj* d = D(hdc);
  if (!d || !d->window) return 0;
  for (HGDIOBJ h : {d->pen, d->brush, d->font, d->pal})
    if (Obj* o = O(h)) --o->selectCount;
  g_dcs.Remove(reinterpret_cast<std::uintptr_t>(hdc));
  delete d;
  return 1;
}

// The result is the new depth of the stack, counted from 1, which RestoreDC accepts as an absolute
// level. 0 means failure.
int SaveDC(HDC hdc) {
  DcObj* d = D(hdc);
  if (!d) return 0;
  d->saved.push_back({d->pen, d->brush, d->font, d->pal, d->text, d->bk, d->bkMode, d->rop2, d->polyFill,
                      d->align, d->cur, d->brushOrg, d->viewport, d->hasClip, d->clip});
  return int(d->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  DcObj* d = D(hdc);
  if (!d || d->saved.empty()) return FALSE;
  int n = int(d->saved.size());
  // A negative number counts back from the newest level. With three levels saved, -1 gives level 3
  // and -3 gives level 1.
  int target = saved < 0 ? n + saved + 1 : saved;
  if (target < 1 || target > n) return FALSE;
  // Copied out first, because the resize drops this level together with the ones above it.
  DcState s = d->saved[size_t(target - 1)];
  d->saved.resize(size_t(target - 1));
  // Going through SelectObject keeps the selection counts right. If a saved object has been
  // deleted meanwhile, the lookup fails and the current one stays selected.
  SelectObject(hdc, s.pen);
  SelectObject(hdc, s.brush);
  SelectObject(hdc, s.font);
  SelectObject(hdc, s.pal);
  d->text = s.text;
  d->bk = s.bk;
  d->bkMode = s.bkMode;
  d->rop2 = s.rop2;
  d->polyFill = s.polyFill;
  d->align = s.align;
  d->cur = s.cur;
  d->brushOrg = s.brushOrg;
  d->viewport = s.viewport;
  d->hasClip = s.hasClip;
  d->clip = s.clip;
  return TRUE;
}

BOOL GdiFlush() {
  std::set<HWND> dirty;
  // The set is swapped out before painting, since repaint can run code that draws and adds windows
  // to g_dirty. Those wait for the next flush instead of changing the set being walked.
  dirty.swap(g_dirty);
  for (HWND h : dirty) {
    // Only handles were kept, so a window that has gone in the meantime is skipped, as is one
    // without a visible widget.
    Window* w = W(h);
    if (w && w->widget && w->widget->isVisible()) w->widget->repaint();
  }
  return TRUE;
}

// Generates setters that return the former value, or 0 for an unknown DC. The new value is stored
// unchecked.
#define DC_FIELD_SETTER(Name, Type, field) \
  Type Name(HDC hdc, Type v) {             \
    DcObj* d = D(hdc);                     \
    if (!d) return Type(0);                \
    Type old = d->field;                   \
    d->field = v;                          \
    return old;                            \
  }
DC_FIELD_SETTER(SetTextColor, COLORREF, text)
DC_FIELD_SETTER(SetBkColor, COLORREF, bk)
DC_FIELD_SETTER(SetBkMode, int, bkMode)
DC_FIELD_SETTER(SetROP2, int, rop2)
DC_FIELD_SETTER(SetTextAlign, UINT, align)
DC_FIELD_SETTER(SetPolyFillMode, int, polyFill)
DC_FIELD_SETTER(SetStretchBltMode, int, stretchMode)
#undef DC_FIELD_SETTER

COLORREF GetTextColor(HDC hdc) { return D(hdc) ? D(hdc)->text : CLR_INVALID; }
COLORREF GetBkColor(HDC hdc) { return D(hdc) ? D(hdc)->bk : CLR_INVALID; }
int GetBkMode(HDC hdc) { return D(hdc) ? D(hdc)->bkMode : 0; }
int GetROP2(HDC hdc) { return D(hdc) ? D(hdc)->rop2 : 0; }
UINT GetTextAlign(HDC hdc) { return D(hdc) ? D(hdc)->align : 0; }

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  if (old) *old = d->brushOrg;
  d->brushOrg = {x, y};
  return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  if (old) *old = d->viewport;
  d->viewport = {x, y};
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  if (old) *old = d->viewport;
  d->viewport.x += dx;
  d->viewport.y += dy;
  return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* out) {
  DcObj* d = D(hdc);
  if (!d || !out) return FALSE;
  *out = d->viewport;
  return TRUE;
}

// Kept in the same field as the viewport origin with the sign reversed, so this call and
// SetViewportOrgEx replace each other's setting. A window origin of (10, 5) is stored as (-10,
// -5), which puts logical (10, 5) at the DC's corner.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  if (old) *old = {-d->viewport.x, -d->viewport.y};
  d->viewport = {-x, -y};
  return TRUE;
}

// Only the viewport is taken off. Device points here are relative to the DC's own corner, the
// client corner for a client DC, not to the window surface that the rasterizer uses.
BOOL DPtoLP(HDC hdc, POINT* pts, int count) {
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  for (int i = 0; i < count; ++i) {
    pts[i].x -= d->viewport.x;
    pts[i].y -= d->viewport.y;
  }
  return TRUE;
}

BOOL LPtoDP(HDC hdc, POINT* pts, int count) {
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  for (int i = 0; i < count; ++i) {
    pts[i].x += d->viewport.x;
    pts[i].y += d->viewport.y;
  }
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  Target t = TargetOf(hdc);
  // A DC with pixels reports its own depth and size; without any, the answers are those of a
  // 32-bit screen. The test is on the bits, so an empty clip does not change the result.
  int bpp = t.s.bits ? t.s.bpp : 32;
  switch (index) {
    case HORZRES: return t.s.bits ? t.s.w : GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return t.s.bits ? t.s.h : GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return bpp;
    case PLANES: return 1;
    case NUMCOLORS: return bpp <= 8 ? (1 << bpp) : -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS: return 0;
    case SIZEPALETTE: return bpp <= 8 ? (1 << bpp) : 0;
    default: return 0;
  }
}

// ---- Lines and shapes ----

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  if (old) *old = d->cur;
  d->cur = {x, y};
  return TRUE;
}

// Draws from the current position up to but not including (x, y), then moves there. The position
// moves even when nothing can be drawn, so a chain of calls stays consistent on a clipped DC.
BOOL LineTo(HDC hdc, int x, int y) {
  RecScope rec(hdc, [&](DcObj* d) { return "LineTo " + Nums({d->cur.x, d->cur.y, x, y}) + " " + PenDesc(d) + " rop2=" + std::to_string(d->rop2); });
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  {
    Raster R(hdc);
    if (R.t.ok) {
      PenInfo pen = PenOf(d, R.t.s);
      int dash = 0;
      DrawLine(R, R.Dev(d->cur.x, d->cur.y), R.Dev(x, y), pen, dash);
    }
  }
  d->cur = {x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  RecScope rec(hdc, [&](DcObj* d) { std::string s = "Polyline"; for (int i = 0; pts && i < count; ++i) s += " " + Nums({pts[i].x, pts[i].y}); return s + " " + PenDesc(d) + " rop2=" + std::to_string(d->rop2); });
  DcObj* d = D(hdc);
  if (!d || !pts || count < 2) return FALSE;
  Raster R(hdc);
  if (!R.t.ok) return TRUE;
  PenInfo pen = PenOf(d, R.t.s);
  // One counter for all segments, so the dash pattern continues through the corners. LineTo starts
  // it afresh on each call.
  int dash = 0;
  for (int i = 1; i < count; ++i)
    DrawLine(R, R.Dev(pts[i - 1].x, pts[i - 1].y), R.Dev(pts[i].x, pts[i].y), pen, dash);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  RecScope rec(hdc, [&](DcObj* d) { std::string s = "Polygon"; for (int i = 0; pts && i < count; ++i) s += " " + Nums({pts[i].x, pts[i].y}); return s + " " + PenDesc(d) + " " + BrushDesc(d->brush) + " rop2=" + std::to_string(d->rop2); });
  DcObj* d = D(hdc);
  if (!d || !pts || count < 2) return FALSE;
  Raster R(hdc);
  if (!R.t.ok) return TRUE;
  std::vector<QPoint> p;
  for (int i = 0; i < count; ++i) p.push_back(R.Dev(pts[i].x, pts[i].y));
  int minY = p[0].y(), maxY = p[0].y();
  for (const QPoint& q : p) {
    minY = std::min(minY, q.y());
    maxY = std::max(maxY, q.y());
  }
  Ink brush = BrushInk(d, R.t.s, d->brush);
  if (!brush.none) {
    // Rows outside the clip are skipped up front, so a very tall polygon costs no more than the
    // visible part. bottom() is the last row inside, hence the + 1.
    minY = std::max(minY, R.bound.top());
    maxY = std::min(maxY, R.bound.bottom() + 1);
    for (int y = minY; y < maxY; ++y) {
      // Rows are sampled at their centres. Vertices have whole coordinates, so a scan line never
      // passes exactly through one and no crossing is counted twice.
      double yc = y + 0.5;
      std::vector<std::pair<double, int>> xs;
      for (int i = 0; i < count; ++i) {
        QPoint a = p[size_t(i)], b = p[size_t((i + 1) % count)];
        // A horizontal edge crosses no row centre, and skipping it also avoids dividing by zero
        // below.
        if (a.y() == b.y()) continue;
        double y0 = a.y(), y1 = b.y();
        if (yc < std::min(y0, y1) || yc >= std::max(y0, y1)) continue;
        double x = a.x() + (yc - y0) * (b.x() - a.x()) / (y1 - y0);
        // The edge direction is kept with the crossing: +1 going down, -1 going up. The winding
        // rule adds these up.
        xs.emplace_back(x, b.y() > a.y() ? 1 : -1);
      }
      std::sort(xs.begin(), xs.end());
      if (d->polyFill == WINDING) {
        int wind = 0;
        // Winding fill paints between neighbouring crossings while the running sum is not 0, so
        // areas enclosed twice in the same direction stay filled. Rounding with ceil(x - 0.5)
        // picks the first pixel whose centre is at or right of x: 2.5 gives 2, 2.6 gives 3.
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
          wind += xs[i].second;
          if (wind != 0)
            R.Span(y, int(std::ceil(xs[i].first - 0.5)), int(std::ceil(xs[i + 1].first - 0.5)), brush, R.rop2);
        }
      } else {
        // Alternate fill paints between crossings 0 and 1, 2 and 3, and so on, so doubly enclosed
        // areas are left open.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
          R.Span(y, int(std::ceil(xs[i].first - 0.5)), int(std::ceil(xs[i + 1].first - 0.5)), brush, R.rop2);
      }
    }
  }
  PenInfo pen = PenOf(d, R.t.s);
  int dash = 0;
  // The outline goes over the fill and closes from the last point to the first. Each segment omits
  // its end, which the next one draws as its start.
  for (int i = 0; i < count; ++i) DrawLine(R, p[size_t(i)], p[size_t((i + 1) % count)], pen, dash);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  RecScope rec(hdc, [&](DcObj* d) { return Shape("Rectangle", d, {left, top, right, bottom}); });
  if (!D(hdc)) return FALSE;
  DrawShape(hdc, left, top, right, bottom, [](int l, int t, int r, int b) { return RectSpan(l, t, r, b); });
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  RecScope rec(hdc, [&](DcObj* d) { return Shape("Ellipse", d, {left, top, right, bottom}); });
  if (!D(hdc)) return FALSE;
  DrawShape(hdc, left, top, right, bottom, [](int l, int t, int r, int b) { return EllipseSpan(l, t, r, b); });
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh) {
  RecScope rec(hdc, [&](DcObj* d) { return Shape("RoundRect", d, {left, top, right, bottom, ew, eh}); });
  if (!D(hdc)) return FALSE;
  // Outer and inner shapes are made with the same corner size; RoundRectSpan reduces it when the
  // inset box is too small for it.
  DrawShape(hdc, left, top, right, bottom,
            [ew, eh](int l, int t, int r, int b) { return RoundRectSpan(l, t, r, b, ew, eh); });
  return TRUE;
}

namespace {
// Sweep test: is the angle of (x, y) about the centre within the counter-clockwise sweep from
// the start radial to the end radial (angles measured with y pointing up)?
struct Sweep {
  double cx, cy, a0, span;
  Sweep(double cx_, double cy_, int xs, int ys, int xe, int ye) : cx(cx_), cy(cy_) {
    // The y difference is negated because device y grows downward, while the angles are meant to
    // grow counter-clockwise.
    a0 = std::atan2(-(ys - cy), xs - cx);
    double a1 = std::atan2(-(ye - cy), xe - cx);
    // Adding two full turns makes the difference positive before fmod. From 90 to 0 degrees: -90 +
    // 720 = 630, which leaves a sweep of 270 degrees.
    span = std::fmod(a1 - a0 + 4 * M_PI, 2 * M_PI);
    // Equal start and end directions mean the full ellipse, not an empty arc.
    if (span <= 1e-12) span = 2 * M_PI;
  }
  bool Has(int x, int y) const {
    double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx);
    double dd = std::fmod(a - a0 + 4 * M_PI, 2 * M_PI);
    return dd <= span;
  }
};

// Shared by Arc (kind 0), Pie (1) and Chord (2). It draws an ellipse through DrawShape with a
// filter on the angle, then adds the straight lines for the last two.
BOOL ArcKind(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, int kind) {
  DcObj* d = D(hdc);
  if (!d) return FALSE;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  Sweep sw(cx, cy, xs, ys, xe, ye);
  // Logical coordinates go through the DC origin; the sweep test works on logical ones.
  POINT org{0, 0};
  {
    Target tt = TargetOf(hdc);
    org = {tt.origin.x(), tt.origin.y()};
  }
  // DrawShape asks about device pixels, but the sweep was built from logical points, so the origin
  // is subtracted first.
  auto keep = [&](int x, int y) { return sw.Has(x - org.x, y - org.y); };
  if (kind == 0) {
    // An arc has no interior, so the brush is swapped for the null one while drawing. The field is
    // set directly and put back before returning, which leaves the selection counts alone.
    HGDIOBJ oldBrush = d->brush;
    d->brush = GetStockObject(NULL_BRUSH);
    DrawShape(hdc, l, t, r, b, [](int a, int bb, int c, int e) { return EllipseSpan(a, bb, c, e); }, keep);
    d->brush = oldBrush;
    return TRUE;
  }
  DrawShape(hdc, l, t, r, b, [](int a, int bb, int c, int e) { return EllipseSpan(a, bb, c, e); }, keep);
  // The radials (pie) or the chord.
  double ax = (r - l) / 2.0, ay = (b - t) / 2.0;
  // Gives the pixel nearest to the point of the ellipse at an angle. The half pixel goes off
  // because cx and cy are measured along pixel edges, and the sine is subtracted because y grows
  // downward.
  auto onEllipse = [&](double ang) {
    return POINT{int(std::lround(cx + ax * std::cos(ang) - 0.5)), int(std::lround(cy - ay * std::sin(ang) - 0.5))};
  };
  POINT p0 = onEllipse(sw.a0), p1 = onEllipse(sw.a0 + sw.span);
  POINT c{int(std::floor(cx)), int(std::floor(cy))};
  // MoveToEx and LineTo below change the current position, so it is saved and put back afterwards.
  POINT save = d->cur;
  if (kind == 1) {
    MoveToEx(hdc, c.x, c.y, nullptr);
    LineTo(hdc, p0.x, p0.y);
    MoveToEx(hdc, c.x, c.y, nullptr);
    LineTo(hdc, p1.x, p1.y);
  } else {
    MoveToEx(hdc, p0.x, p0.y, nullptr);
    LineTo(hdc, p1.x, p1.y);
  }
  d->cur = save;
  return TRUE;
}
}  // namespace

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  RecScope rec(hdc, [&](DcObj* d) { return Shape("Arc", d, {l, t, r, b, xs, ys, xe, ye}); });
  return ArcKind(hdc, l, t, r, b, xs, ys, xe, ye, 0);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  RecScope rec(hdc, [&](DcObj* d) { return Shape("Pie", d, {l, t, r, b, xs, ys, xe, ye}); });
  return ArcKind(hdc, l, t, r, b, xs, ys, xe, ye, 1);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  RecScope rec(hdc, [&](DcObj* d) { return Shape("Chord", d, {l, t, r, b, xs, ys, xe, ye}); });
  return ArcKind(hdc, l, t, r, b, xs, ys, xe, ye, 2);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  RecScope rec(hdc, [&](DcObj*) { return "SetPixel " + Nums({x, y}) + " " + Hex(color); });
  DcObj* d = D(hdc);
  if (!d) return CLR_INVALID;
  Raster R(hdc);
  if (!R.t.ok) return CLR_INVALID;
  QPoint p = R.Dev(x, y);
  // A clipped pixel is reported as CLR_INVALID, which tells the caller that nothing was drawn.
  if (!R.In(p.x(), p.y())) return CLR_INVALID;
  Ink ink;
  ink.px = PixelFor(d, R.t.s, color);
  R.Plot(p.x(), p.y(), ink, R2_COPYPEN);
  // Returns the colour as stored, which on an indexed surface is the closest table colour and may
  // differ from the one asked for.
  return R.t.s.ColorOf(ink.px);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Target t = TargetOf(hdc);
  if (!t.s.bits) return CLR_INVALID;
  QPoint p = t.origin + QPoint(x, y);
  // Reading is limited by the surface, not by the clip, so a pixel outside the clip region can
  // still be read.
  if (p.x() < 0 || p.y() < 0 || p.x() >= t.s.w || p.y() >= t.s.h) return CLR_INVALID;
  return t.s.ColorOf(t.s.Get(p.x(), p.y()));
}

// Uses the brush passed in, with no outline, and ignores the DC's raster operation. Right and
// bottom edges are left out, and an empty or reversed rectangle paints nothing.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  RecScope rec(hdc, [&](DcObj*) { return rect ? "FillRect " + Nums({rect->left, rect->top, rect->right, rect->bottom}) + " " + BrushDesc(brush) : std::string("FillRect"); });
  DcObj* d = D(hdc);
  if (!d || !rect) return 0;
  Raster R(hdc);
  if (!R.t.ok) return 1;
  Ink ink = BrushInk(d, R.t.s, brush);
  QPoint a = R.Dev(rect->left, rect->top), b = R.Dev(rect->right, rect->bottom);
  for (int y = a.y(); y < b.y(); ++y) R.Span(y, a.x(), b.x(), ink, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  RecScope rec(hdc, [&](DcObj*) { return rect ? "FrameRect " + Nums({rect->left, rect->top, rect->right, rect->bottom}) + " " + BrushDesc(brush) : std::string("FrameRect"); });
  DcObj* d = D(hdc);
  if (!d || !rect || IsRectEmpty(rect)) return 0;
  Raster R(hdc);
  if (!R.t.ok) return 1;
  Ink ink = BrushInk(d, R.t.s, brush);
  QPoint a = R.Dev(rect->left, rect->top), b = R.Dev(rect->right, rect->bottom);
  // A frame one pixel thick inside the rectangle. The corners are written by both the rows and the
  // columns, which is harmless because this is a plain copy.
  R.Span(a.y(), a.x(), b.x(), ink, R2_COPYPEN);
  R.Span(b.y() - 1, a.x(), b.x(), ink, R2_COPYPEN);
  for (int y = a.y(); y < b.y(); ++y) {
    R.Plot(a.x(), y, ink, R2_COPYPEN);
    R.Plot(b.x() - 1, y, ink, R2_COPYPEN);
  }
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  RecScope rec(hdc, [&](DcObj*) { return rect ? "InvertRect " + Nums({rect->left, rect->top, rect->right, rect->bottom}) : std::string("InvertRect"); });
  if (!rect) return FALSE;
  // DSTINVERT takes neither source nor pattern, so a second call on the same rectangle restores
  // the pixels.
  return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  RecScope rec(hdc, [&](DcObj*) { return rect ? "DrawFocusRect " + Nums({rect->left, rect->top, rect->right, rect->bottom}) : std::string("DrawFocusRect"); });
  DcObj* d = D(hdc);
  if (!d || !rect || IsRectEmpty(rect)) return FALSE;
  Raster R(hdc);
  if (!R.t.ok) return TRUE;
  Ink ink;
  // XOR with all bits set inverts a pixel, so drawing the same rectangle again removes the dots.
  ink.px = R.t.s.Mask();
  QPoint a = R.Dev(rect->left, rect->top), b = R.Dev(rect->right, rect->bottom);
  for (int x = a.x(); x < b.x(); x += 2) {
    R.Plot(x, a.y(), ink, R2_XORPEN);
    // In a rectangle one row high the top and bottom rows are the same, and a second XOR would
    // cancel the first. The columns below are guarded in the same way.
    if (b.y() - 1 != a.y()) R.Plot(x, b.y() - 1, ink, R2_XORPEN);
  }
  // The corner at the top was done by the row loop, so the columns start two rows down and stop
  // before the bottom row.
  for (int y = a.y() + 2; y < b.y() - 1; y += 2) {
    R.Plot(a.x(), y, ink, R2_XORPEN);
    if (b.x() - 1 != a.x()) R.Plot(b.x() - 1, y, ink, R2_XORPEN);
  }
  return TRUE;
}

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  if (!rect || !D(hdc)) return FALSE;
  RECT r = *rect;
  // Paints a one-pixel ring from the requested sides, then shrinks r on those sides so that the
  // next ring falls just inside. Bottom and right are painted last and so own the shared corner
  // pixels.
  auto side = [&](COLORREF tl, COLORREF br) {
    HBRUSH a = CreateSolidBrush(tl), b = CreateSolidBrush(br);
    RECT s;
    if (flags & BF_TOP) { SetRect(&s, r.left, r.top, r.right, r.top + 1); FillRect(hdc, &s, a); }
    if (flags & BF_LEFT) { SetRect(&s, r.left, r.top, r.left + 1, r.bottom); FillRect(hdc, &s, a); }
    if (flags & BF_BOTTOM) { SetRect(&s, r.left, r.bottom - 1, r.right, r.bottom); FillRect(hdc, &s, b); }
    if (flags & BF_RIGHT) { SetRect(&s, r.right - 1, r.top, r.right, r.bottom); FillRect(hdc, &s, b); }
    DeleteObject(a);
    DeleteObject(b);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };
  // The outer ring must come before the inner one, as each call takes its pixels off r.
  if (edge & BDR_RAISEDOUTER) side(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  else if (edge & BDR_SUNKENOUTER) side(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  if (edge & BDR_RAISEDINNER) side(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  else if (edge & BDR_SUNKENINNER) side(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
  // Fills what the rings left over. With BF_ADJUST the same remainder goes back to the caller as
  // the room inside the edge.
  if (flags & BF_MIDDLE) FillRect(hdc, &r, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1)));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

// ---- Raster operations ----

namespace {

// The source matters if flipping S changes the truth table. Shifting by 2 lines up the S = 1
// entries with the S = 0 ones chosen by 0x33. For 0xCC the result is 0x33, so it is needed; for
// 0x5A it is 0.
bool RopNeedsSource(unsigned rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
// The same test for the pattern, whose entries lie 4 bits apart: 0xF0 gives 0x0F and needs it,
// 0xCC gives 0 and does not.
bool RopNeedsPattern(unsigned rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }

// Converts source pixels to the destination's format (see the rules in WinGdi.h). A bitmap
// source with a colour table going to a true-colour surface uses the bitmap's own table of
// true-colour values (rgb), made once for its colours.
struct Converter {
  const Surf* src;
  const Surf* dst;
  DcObj* sd;
  DcObj* dd;
  std::uint32_t own[256];
  // Points at own or at the table kept in the source bitmap. Because it can point into the object
  // itself, a Converter must not be copied.
  const std::uint32_t* lut = own;
  bool useLut = false;
  std::uint32_t srcBkPixel = 0;
  // Remembers the table search by source value, for conversions to indexed surfaces that no
  // 256-entry table covers.
  std::unordered_map<std::uint32_t, std::uint32_t> cache;
  Converter(const Surf& s, const Surf& d, DcObj* sdc, DcObj* ddc, BitmapObj* sb)
      : src(&s), dst(&d), sd(sdc), dd(ddc) {
    // A monochrome source is coloured by the destination DC: 0 bits become its text colour and 1
    // bits its background colour. The source's own colour table plays no part.
    if (s.bpp == 1 && d.bpp != 1) {
      own[0] = PixelFor(dd, d, dd->text);
      own[1] = PixelFor(dd, d, dd->bk);
      useLut = true;
    } else if (s.bpp <= 8 && d.bpp >= 24) {
      if (sb) {
        // An empty table means not made yet. It stays with the bitmap for later blits, so it is
        // right only as long as the bitmap's colours do not change.
        if (sb->rgbOfIndex.empty()) {
          sb->rgbOfIndex.resize(256);
          for (int i = 0; i < 256; ++i) sb->rgbOfIndex[size_t(i)] = d.Nearest(s.ColorOf(std::uint32_t(i)));
        }
        lut = sb->rgbOfIndex.data();
      } else {
        for (int i = 0; i < 256; ++i) own[i] = d.Nearest(s.ColorOf(std::uint32_t(i)));
      }
      useLut = true;
    } else if (s.bpp <= 8 && d.bpp <= 8 && s.bpp != 1 && d.bpp != 1) {
      // Between indexed surfaces the index itself is copied, cut to the destination's depth.
      // Colours are not matched, so the two tables are expected to agree.
      for (int i = 0; i < 256; ++i) own[i] = std::uint32_t(i) & d.Mask();
      useLut = true;
    }
    // Going to monochrome, pixels equal to the source DC's background colour become 1 and the rest
    // 0. That colour is first turned into a pixel value of the source so that raw values can be
    // compared.
    if (d.bpp == 1 && s.bpp != 1) srcBkPixel = PixelFor(sd, s, sd ? sd->bk : RGB(255, 255, 255));
  }
  std::uint32_t operator()(std::uint32_t v) {
    if (useLut) return lut[v & 0xFF];
    // Equal depths need no conversion, and 24-bit and 32-bit pixels carry the same colour value.
    if (dst->bpp == src->bpp || (dst->bpp >= 24 && src->bpp >= 24)) return v;
    if (dst->bpp == 1) return v == srcBkPixel ? 1u : 0u;
    auto it = cache.find(v);
    if (it != cache.end()) return it->second;
    std::uint32_t r = dst->Nearest(src->ColorOf(v));
    cache.emplace(v, r);
    return r;
  }
};

// When set, Blit sends everything through BlitByPixel instead of choosing the row path where it
// can.
bool g_blitByPixel = false;

// What one blit reads and writes: the destination, the source with its origin and the stretch,
// the pattern, the raster operation (a rop3 code) and the conversion.
struct BlitJob {
  Raster* R;
  const Surf* s = nullptr;  // no source when the operation takes none
  QPoint a, so;             // device positions of the destination and source rectangles
  // w and h must be above 0, since the stretch divides by them. sw and sh may be negative, which
  // walks the source backwards.
  int w, h, sw, sh;
  unsigned rop3;
  const Ink* pat;
  Converter* conv = nullptr;
};

// The general per-pixel blit: each destination pixel reads its source pixel through the divide
// and goes through the raster operation. It serves copies within one surface, where the order
// of reads and writes shows.
void BlitByPixel(const BlitJob& j) {
  Raster& R = *j.R;
  std::uint32_t m = R.t.s.Mask();
  bool needS = j.s != nullptr;
  for (const QRect& c : R.t.clip) {
    int y0 = std::max(j.a.y(), c.top()), y1 = std::min(j.a.y() + j.h, c.bottom() + 1);
    int x0 = std::max(j.a.x(), c.left()), x1 = std::min(j.a.x() + j.w, c.right() + 1);
    for (int py = y0; py < y1; ++py) {
      int syy = 0;
      if (needS) {
        // The product is taken in 64 bits so that large sizes do not overflow. Stretching 10 rows
        // over 20, destination row 7 reads source row 70 / 20 = 3.
        syy = j.so.y() + int(std::int64_t(py - j.a.y()) * j.sh / j.h);
        // Rows and columns that fall outside the source leave the destination as it was.
        if (syy < 0 || syy >= j.s->h) continue;
      }
      for (int px = x0; px < x1; ++px) {
        std::uint32_t S = 0;
        if (needS) {
          int sxx = j.so.x() + int(std::int64_t(px - j.a.x()) * j.sw / j.w);
          if (sxx < 0 || sxx >= j.s->w) continue;
          S = (*j.conv)(j.s->Get(sxx, syy));
        }
        std::uint32_t P = j.pat->At(px, py);
        // These operations ignore the destination, so the read is saved. The 0 passed instead has
        // no effect on their results.
        std::uint32_t Dv = (j.rop3 == 0xCC || j.rop3 == 0xF0 || j.rop3 == 0x00 || j.rop3 == 0xFF || j.rop3 == 0x33)
                               ? 0
                               : R.t.s.Get(px, py);
        R.t.s.Put(px, py, Rop3(j.rop3, P, S, Dv) & m);
      }
      if (x1 > x0) R.any = true;
    }
  }
}

}  // namespace

namespace winlayer {

void SetBlitByPixel(bool on) { g_blitByPixel = on; }

}  // namespace winlayer

namespace {

// The source position of each of `count` destination positions from `first` (>= 0) on, for
// srcLen source pixels stretched over dstLen (> 0) destination pixels: first * srcLen / dstLen
// truncated toward zero, exactly as the 64-bit divide gives it, then stepped by its whole and
// fractional parts.
void StretchSteps(int first, int count, int srcLen, int dstLen, int* out) {
  // Works on magnitudes and puts the sign back at the end, which gives truncation toward zero for
  // a mirrored source as well.
  std::int64_t len = srcLen < 0 ? -std::int64_t(srcLen) : std::int64_t(srcLen);
  std::int64_t sign = srcLen < 0 ? -1 : 1;
  std::int64_t start = std::int64_t(first) * len;
  std::int64_t q = start / dstLen, r = start % dstLen;
  // For 3 source pixels over 5, stepQ is 0 and stepR is 3. The remainders run 0, 3, 1, 4, 2, and
  // the positions are 0, 0, 1, 1, 2, the same as k * 3 / 5.
  std::int64_t stepQ = len / dstLen, stepR = len % dstLen;
  for (int k = 0; k < count; ++k) {
    out[k] = int(sign * q);
    q += stepQ;
    r += stepR;
    // One subtraction is enough, because r and stepR are both below dstLen.
    if (r >= dstLen) {
      r -= dstLen;
      ++q;
    }
  }
}

// A raster operation fixed at compile time (its switch folds away) or chosen at run time.
template <unsigned R>
struct FixedRop {
  std::uint32_t operator()(std::uint32_t P, std::uint32_t S, std::uint32_t Dv) const { return Rop3(R, P, S, Dv); }
};
struct AnyRop {
  unsigned rop;
  std::uint32_t operator()(std::uint32_t P, std::uint32_t S, std::uint32_t Dv) const { return Rop3(rop, P, S, Dv); }
};

// Calls f with an operation object whose type depends on the code. A generic lambda is compiled
// once per type, so the choice is made once per row and not for each pixel.
template <class F>
void WithRop(unsigned rop3, F&& f) {
  switch (rop3) {
    case 0xCC: return f(FixedRop<0xCC>{});  // SRCCOPY
    case 0x88: return f(FixedRop<0x88>{});  // SRCAND
    case 0xEE: return f(FixedRop<0xEE>{});  // SRCPAINT
    case 0x66: return f(FixedRop<0x66>{});  // SRCINVERT
    case 0x22: return f(FixedRop<0x22>{});  // the mask's holes
    case 0xBB: return f(FixedRop<0xBB>{});  // MERGEPAINT
    case 0xC0: return f(FixedRop<0xC0>{});  // MERGECOPY
    case 0xF0: return f(FixedRop<0xF0>{});  // PATCOPY
    case 0x5A: return f(FixedRop<0x5A>{});  // PATINVERT
    case 0x55: return f(FixedRop<0x55>{});  // DSTINVERT
    default: return f(AnyRop{rop3});
  }
}

// Destination row y, columns [x0, x0 + n): the operation of pattern, source S[k] (none: 0)
// and destination, stored as Put stores it.
template <class Op>
void CombineRow(const Surf& d, int y, int x0, int n, const std::uint32_t* S, const Ink& pat, Op op) {
  // Writes without any clipping, so [x0, x0 + n) must lie inside the row.
  std::uint32_t m = d.Mask();
  auto P = [&](int x) { return pat.pw ? pat.At(x, y) : pat.px; };
  if (d.bpp == 8) {
    std::uint8_t* r = d.Row(y);
    for (int k = 0; k < n; ++k) r[x0 + k] = std::uint8_t(op(P(x0 + k), S ? S[k] : 0, r[x0 + k]) & m);
  } else if (d.bpp == 32) {
    std::uint32_t* r = reinterpret_cast<std::uint32_t*>(d.Row(y));
    std::uint32_t alpha = d.alphaFF ? 0xFF000000u : 0u;
    // The old pixel is cut to 24 bits before the operation and the alpha byte added after it, so
    // alpha never takes part in the raster operation.
    for (int k = 0; k < n; ++k) r[x0 + k] = (op(P(x0 + k), S ? S[k] : 0, r[x0 + k] & 0xFFFFFFu) & m) | alpha;
  } else {
    for (int k = 0; k < n; ++k) d.Put(x0 + k, y, op(P(x0 + k), S ? S[k] : 0, d.Get(x0 + k, y)) & m);
  }
}

// The converted source pixels of row y at columns cols[0 .. n).
void FetchRow(const Surf& s, int y, const int* cols, int n, Converter& conv, std::uint32_t* S) {
  const std::uint8_t* r = s.Row(y);
  switch (s.bpp) {
    case 1:
      // The leftmost pixel is the top bit of its byte: column 10 is in byte 1, shifted down by 5.
      for (int k = 0; k < n; ++k) S[k] = conv((r[cols[k] >> 3] >> (7 - (cols[k] & 7))) & 1u);
      break;
    case 8:
      for (int k = 0; k < n; ++k) S[k] = conv(r[cols[k]]);
      break;
    case 32:
      // The top byte is dropped so that comparisons with the background pixel and lookups in the
      // cache see the colour alone.
      for (int k = 0; k < n; ++k) S[k] = conv(reinterpret_cast<const std::uint32_t*>(r)[cols[k]] & 0xFFFFFFu);
      break;
    default:
      for (int k = 0; k < n; ++k) S[k] = conv(s.Get(cols[k], y));
      break;
  }
}

// The eight 8-bit pixels of each byte of a 1-bit row for the colours of its 0 and 1 bits (the
// leftmost pixel in the top bit), kept for the colours last asked.
const std::uint8_t (*MonoExpansion(std::uint8_t v0, std::uint8_t v1))[8] {
  static std::uint8_t table[256][8];
  // No byte equals -1, so the first call always builds the table. There is one table for all
  // callers: the pointer returned shows other pixels after a call with other colours.
  static int made0 = -1, made1 = -1;
  if (made0 != v0 || made1 != v1) {
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i) table[b][i] = ((b >> (7 - i)) & 1) ? v1 : v0;
    made0 = v0;
    made1 = v1;
  }
  return table;
}

// A plain copy of n pixels of source row sy from column sx to destination row y from column x,
// without stretching: 8 to 8 bits as bytes, 32 to 32 bits as words, 1 and 8 bits to more
// through the conversion table. False for the forms it leaves to the general path.
bool CopyRow(const Surf& d, int y, int x, const Surf& s, int sy, int sx, int n, const Converter& conv) {
  // The caller has limited x, sx and n to both rows. The block copies need separate memory, which
  // holds because Blit sends copies within one surface to BlitByPixel.
  const std::uint8_t* in = s.Row(sy);
  std::uint32_t alpha = d.alphaFF ? 0xFF000000u : 0u;
  if (s.bpp == 8 && d.bpp == 8) {
    std::memcpy(d.Row(y) + x, in + sx, std::size_t(n));  // the table of 8 to 8 bits is the identity
    return true;
  }
  if (s.bpp == 8 && d.bpp == 32 && conv.useLut) {
    // The table of 8 to 32 bits holds colours of 24 bits.
    std::uint32_t* out = reinterpret_cast<std::uint32_t*>(d.Row(y)) + x;
    const std::uint8_t* src = in + sx;
    const std::uint32_t* lut = conv.lut;
    int k = 0;
    // Taking pixel i from bits 8 * i of the word fits little-endian order only. On other machines
    // the plain loop below does the whole row.
    if constexpr (std::endian::native == std::endian::little) {
      for (; k + 8 <= n; k += 8) {  // eight indexes read at once
        std::uint64_t v;
        std::memcpy(&v, src + k, 8);
        for (int i = 0; i < 8; ++i) out[k + i] = lut[(v >> (8 * i)) & 0xFFu] | alpha;
      }
    }
    for (; k < n; ++k) out[k] = lut[src[k]] | alpha;
    return true;
  }
  if (s.bpp == 32 && d.bpp == 32) {
    const std::uint32_t* w = reinterpret_cast<const std::uint32_t*>(in) + sx;
    std::uint32_t* out = reinterpret_cast<std::uint32_t*>(d.Row(y)) + x;
    for (int k = 0; k < n; ++k) out[k] = (w[k] & 0xFFFFFFu) | alpha;
    return true;
  }
  if (s.bpp == 1 && (d.bpp == 8 || d.bpp == 32) && conv.useLut) {
    std::uint32_t v0 = conv.lut[0] & d.Mask(), v1 = conv.lut[1] & d.Mask();
    if (d.bpp == 8) {
      std::uint8_t* out = d.Row(y) + x;
      int k = 0, c = sx;
      // Three stages: single pixels up to a byte boundary of the source, whole bytes through the
      // table, then the rest. From column 5 with 14 pixels that is 3, 8 and 3.
      for (; k < n && (c & 7); ++k, ++c) out[k] = std::uint8_t(((in[c >> 3] >> (7 - (c & 7))) & 1u) ? v1 : v0);
      const std::uint8_t(*eight)[8] = MonoExpansion(std::uint8_t(v0), std::uint8_t(v1));
      for (; k + 8 <= n; k += 8, c += 8) std::memcpy(out + k, eight[in[c >> 3]], 8);
      for (; k < n; ++k, ++c) out[k] = std::uint8_t(((in[c >> 3] >> (7 - (c & 7))) & 1u) ? v1 : v0);
    } else {
      std::uint32_t* out = reinterpret_cast<std::uint32_t*>(d.Row(y)) + x;
      for (int k = 0; k < n; ++k) {
        int c = sx + k;
        out[k] = (((in[c >> 3] >> (7 - (c & 7))) & 1u) ? v1 : v0) | alpha;
      }
    }
    return true;
  }
  return false;
}

// The blit by rows: source columns and rows stepped once for each clip rectangle, whole rows
// copied where nothing but a copy is asked, other rows converted and combined a row at a time.
// The same pixels as BlitByPixel.
void BlitByRows(const BlitJob& j) {
  Raster& R = *j.R;
  const Surf& d = R.t.s;
  // Kept between calls to reuse their memory. They are shared, so this function must not run in
  // two threads at once or call itself.
  static std::vector<int> cols, rows;
  static std::vector<std::uint32_t> S;
  // A copy with equal widths steps one source column per pixel, so the row can be moved as a
  // block. The heights may still differ, because rows are looked up one at a time.
  bool plain = j.s && j.rop3 == 0xCC && j.sw == j.w;
  bool solid = !j.s && j.rop3 == 0xF0 && j.pat->pw == 0;
  for (const QRect& c : R.t.clip) {
    int y0 = std::max(j.a.y(), c.top()), y1 = std::min(j.a.y() + j.h, c.bottom() + 1);
    int x0 = std::max(j.a.x(), c.left()), x1 = std::min(j.a.x() + j.w, c.right() + 1);
    if (x1 <= x0 || y1 <= y0) continue;
    // Columns outside [k0, k1) have no source pixel and stay as they are, which matches the skips
    // in BlitByPixel.
    int n = x1 - x0, k0 = 0, k1 = n;  // [k0, k1): the columns with a source pixel
    if (j.s) {
      cols.resize(size_t(n));
      StretchSteps(x0 - j.a.x(), n, j.sw, j.w, cols.data());
      for (int& v : cols) v += j.so.x();
      // The source columns run one way, so those inside the source are one run.
      while (k0 < n && (cols[size_t(k0)] < 0 || cols[size_t(k0)] >= j.s->w)) ++k0;
      k1 = k0;
      while (k1 < n && cols[size_t(k1)] >= 0 && cols[size_t(k1)] < j.s->w) ++k1;
      // Row positions are worked out relative to the top of the blit, not of the clip rectangle,
      // so all clip rectangles show parts of the same stretched picture.
      rows.resize(size_t(y1 - y0));
      StretchSteps(y0 - j.a.y(), y1 - y0, j.sh, j.h, rows.data());
      S.resize(size_t(n));
    }
    for (int py = y0; py < y1; ++py) {
      if (!j.s) {
        R.any = true;
        if (solid && FillRow(d, py, x0, n, j.pat->px & d.Mask())) continue;
        WithRop(j.rop3, [&](auto op) { CombineRow(d, py, x0, n, nullptr, *j.pat, op); });
        continue;
      }
      int syy = j.so.y() + rows[size_t(py - y0)];
      if (syy < 0 || syy >= j.s->h) continue;
      R.any = true;
      if (k1 <= k0) continue;
      // CopyRow declines forms it has no fast loop for, and the row then takes the general way:
      // fetch and convert, then combine.
      if (plain && CopyRow(d, py, x0 + k0, *j.s, syy, cols[size_t(k0)], k1 - k0, *j.conv)) continue;
      FetchRow(*j.s, syy, cols.data() + k0, k1 - k0, *j.conv, S.data());
      WithRop(j.rop3, [&](auto op) { CombineRow(d, py, x0 + k0, k1 - k0, S.data(), *j.pat, op); });
    }
  }
}

// Common end of BitBlt, StretchBlt and PatBlt: resolves both DCs, prepares pattern and conversion,
// then runs one of the two loops. A destination with nothing to draw on counts as success.
BOOL Blit(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  DcObj* dd = D(dst);
  if (!dd) return FALSE;
  // The truth table is in bits 16 to 23 of the code: SRCCOPY, 0x00CC0020, gives 0xCC.
  unsigned rop3 = (rop >> 16) & 0xFF;
  bool needS = RopNeedsSource(rop3);
  Raster R(dst);
  if (!R.t.ok) return TRUE;
  Target st;
  DcObj* sd = nullptr;
  if (needS) {
    sd = D(src);
    if (!sd) return FALSE;
    st = TargetOf(src);
    // Tests the bits rather than ok, because the source's clip does not limit what may be read
    // from it.
    if (!st.s.bits) return FALSE;
  }
  Ink pat;
  if (RopNeedsPattern(rop3)) pat = BrushInk(dd, R.t.s, dd->brush);
  // A null brush still has to supply a value to the operation, and that value is 0.
  if (pat.none) pat.px = 0;
  std::unique_ptr<Converter> conv;
  // A memory source passes its bitmap so that the converted colour table can be kept there; a
  // window source has none. The converter points at both surfaces, which live until this function
  // ends.
  if (needS) conv = std::make_unique<Converter>(st.s, R.t.s, sd, dd, sd->window ? nullptr : BitmapOf(sd->bitmap));
  // Makes the destination extents positive, as the loops and the stretch divide require, by moving
  // the origin to the other corner.
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  BlitJob j{&R, needS ? &st.s : nullptr, R.Dev(x, y), needS ? st.origin + QPoint(sx, sy) : QPoint(), w, h, sw, sh,
            rop3, &pat, conv.get()};
  // Equal bits mean a copy within one surface, where source and destination may overlap, so the
  // pixel loop with its defined order is used.
  if (g_blitByPixel || (needS && st.s.bits == R.t.s.bits)) BlitByPixel(j);
  else BlitByRows(j);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  RecScope rec(dst, [&](DcObj*) { return "BitBlt " + Nums({x, y, w, h, sx, sy}) + " rop=" + Hex(rop).substr(1); });
  if (w == 0 || h == 0) return TRUE;
  return Blit(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  RecScope rec(dst, [&](DcObj*) { return "StretchBlt " + Nums({x, y, w, h, sx, sy, sw, sh}) + " rop=" + Hex(rop).substr(1); });
  if (w == 0 || h == 0) return TRUE;
  // A negative destination width is made positive by turning both rectangles round together.
  // Mirroring is then carried by the sign of sw alone, and two negative widths cancel out.
  if (w < 0) {
    x += w;
    w = -w;
    sx += sw;
    sw = -sw;
  }
  if (h < 0) {
    y += h;
    h = -h;
    sy += sh;
    sh = -sh;
  }
  return Blit(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  RecScope rec(hdc, [&](DcObj* d) { return "PatBlt " + Nums({x, y, w, h}) + " " + BrushDesc(d->brush) + " rop=" + Hex(rop).substr(1); });
  if (w == 0 || h == 0) return TRUE;
  return Blit(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

// ---- Palettes ----

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  // The limit of 256 fits byte-sized indexes, and an empty palette is refused, so a palette made
  // here has at least one entry.
  if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 256) return nullptr;
  MakeStock();
  Obj* o = new Obj(Kind::Palette);
  o->pal.entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return AddObj(o);
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
  Obj* o = O(pal);
  // SelectObject accepts any kind, so the check here keeps another object from being selected
  // through this call.
  if (!o || o->kind != Kind::Palette) return nullptr;
  return SelectObject(hdc, pal);
}

// Nothing has to be mapped to hardware: PixelFor reads the selected palette at the time of
// drawing.
UINT RealizePalette(HDC) { return 0; }

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) {
  Obj* o = O(pal);
  if (!o || o->kind != Kind::Palette) return 0;
  UINT n = UINT(o->pal.entries.size());
  if (!out) return n;
  if (start >= n) return 0;
  // start is below n at this point, so the unsigned subtraction cannot wrap; the count is cut to
  // what is left.
  count = std::min(count, n - start);
  for (UINT i = 0; i < count; ++i) out[i] = o->pal.entries[start + i];
  return count;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) {
  Obj* o = O(pal);
  // The stock palette is shared by every DC that has not selected its own, so writing to it is
  // refused.
  if (!o || o->kind != Kind::Palette || !in || o->stock) return 0;
  UINT n = UINT(o->pal.entries.size());
  if (start >= n) return 0;
  count = std::min(count, n - start);
  for (UINT i = 0; i < count; ++i) o->pal.entries[start + i] = in[i];
  return count;
}

// Changes the palette entries alone. Pixels already drawn on a true-colour surface hold colours,
// not indexes, and keep their look.
BOOL AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) {
  return SetPaletteEntries(pal, start, count, in) > 0;
}

// Uses the same distance as Surf::Nearest, with ties going to the lowest index. An invalid or
// empty palette gives 0xFFFFFFFF.
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color) {
  Obj* o = O(pal);
  if (!o || o->kind != Kind::Palette || o->pal.entries.empty()) return 0xFFFFFFFFu;
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  long bestD = -1;
  for (UINT i = 0; i < o->pal.entries.size(); ++i) {
    const PALETTEENTRY& e = o->pal.entries[i];
    long dr = r - e.peRed, dg = g - e.peGreen, db = b - e.peBlue;
    long dd = dr * dr + dg * dg + db * db;
    if (bestD < 0 || dd < bestD) {
      bestD = dd;
      best = i;
    }
  }
  return best;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  Target t = TargetOf(hdc);
  DcObj* d = D(hdc);
  if (!t.s.bits || !d) return color & 0xFFFFFF;
  // Converting to a pixel and back gives the colour that drawing would really leave on this
  // surface.
  return t.s.ColorOf(PixelFor(d, t.s, color));
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* out) {
  if (!out) return 256;
  if (start >= 256) return 0;
  count = std::min<UINT>(count, 256 - start);
  const PALETTEENTRY* s = StaticPalette();
  for (UINT i = 0; i < count; ++i) out[i] = s[start + i];
  return count;
}

UINT GetSystemPaletteUse(HDC) { return SYSPAL_STATIC; }

// ---- Regions and clipping ----

namespace {
Obj* R_(HRGN h) {
  Obj* o = O(h);
  return (o && o->kind == Kind::Region) ? o : nullptr;
}
int RegionType(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// Turns a rectangle with exclusive right and bottom edges into a QRect, whose corner point is
// inside: QR(0, 0, 10, 10) covers 0 to 9. Callers check beforehand that the rectangle is not
// empty.
QRect QR(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  MakeStock();
  Obj* o = new Obj(Kind::Region);
  // An empty or reversed rectangle still gives a valid handle, to an empty region.
  if (right > left && bottom > top) o->region.rgn = QRegion(QR(left, top, right, bottom));
  return AddObj(o);
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

// Built row by row from the same span function as Ellipse, so the region covers the pixels of a
// filled ellipse of that box. Unlike DrawShape it does not swap reversed corners, which give an
// empty region.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  MakeStock();
  Obj* o = new Obj(Kind::Region);
  SpanFn span = EllipseSpan(left, top, right, bottom);
  for (int y = top; y < bottom; ++y) {
    int a, b;
    if (span(y, a, b)) o->region.rgn += QR(a, y, b, y + 1);
  }
  return AddObj(o);
}

// The result is built in a local region and stored last, so dst may be the same handle as a or b.
// For RGN_COPY, b is not looked at.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  Obj* d = R_(dst);
  Obj* oa = R_(a);
  Obj* ob = R_(b);
  if (!d || !oa) return ERROR;
  QRegion r;
  switch (mode) {
    case RGN_COPY: r = oa->region.rgn; break;
    case RGN_AND: if (!ob) return ERROR; r = oa->region.rgn & ob->region.rgn; break;
    case RGN_OR: if (!ob) return ERROR; r = oa->region.rgn | ob->region.rgn; break;
    case RGN_XOR: if (!ob) return ERROR; r = oa->region.rgn ^ ob->region.rgn; break;
    case RGN_DIFF: if (!ob) return ERROR; r = oa->region.rgn - ob->region.rgn; break;
    default: return ERROR;
  }
  d->region.rgn = r;
  return RegionType(r);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  Obj* o = R_(rgn);
  if (!o) return FALSE;
  o->region.rgn = (right > left && bottom > top) ? QRegion(QR(left, top, right, bottom)) : QRegion();
  return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Obj* o = R_(rgn);
  if (!o) return ERROR;
  o->region.rgn.translate(dx, dy);
  return RegionType(o->region.rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Obj* o = R_(rgn);
  return o && o->region.rgn.contains(QPoint(x, y));
}

int GetRgnBox(HRGN rgn, RECT* out) {
  Obj* o = R_(rgn);
  if (!o || !out) return ERROR;
  QRect b = o->region.rgn.boundingRect();
  // Right and bottom are computed from the width and height, since QRect's own right() and
  // bottom() are one less than the exclusive edges of a RECT.
  SetRect(out, b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return RegionType(o->region.rgn);
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
  DcObj* d = D(hdc);
  if (!d) return ERROR;
  // A null region removes the clip. That differs from an empty region, which stays selected and
  // lets nothing be drawn.
  if (!rgn) {
    d->hasClip = false;
    d->clip = QRegion();
    return SIMPLEREGION;
  }
  Obj* o = R_(rgn);
  if (!o) return ERROR;
  Target t = TargetOf(hdc);
  d->hasClip = true;
  // Stored as a copy in device coordinates, using the origin of this moment. Moving the viewport
  // or changing the region later does not move the clip.
  d->clip = o->region.rgn.translated(t.origin);
  return RegionType(d->clip);
}

namespace {
// The area that can be drawn on now, in device coordinates. The selected clip is switched off for
// a moment to get the surface and paint clip alone, then applied. The caller must have checked the
// DC.
QRegion CurrentClip(HDC hdc) {
  DcObj* d = D(hdc);
  bool had = d->hasClip;
  d->hasClip = false;
  Target t = TargetOf(hdc);
  d->hasClip = had;
  QRegion all;
  for (const QRect& r : t.clip) all += r;
  if (had) all &= d->clip;
  return all;
}
}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DcObj* d = D(hdc);
  if (!d) return ERROR;
  Target t = TargetOf(hdc);
  QRegion cur = CurrentClip(hdc);
  // An empty or reversed rectangle intersects to nothing, so all later drawing is clipped away
  // until the clip is changed.
  QRegion add = (right > left && bottom > top) ? QRegion(QR(left, top, right, bottom).translated(t.origin)) : QRegion();
  d->clip = cur & add;
  d->hasClip = true;
  return RegionType(d->clip);
}

// Turns the current area minus the rectangle into the selected clip. An empty rectangle takes
// nothing away but still leaves a clip set.
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DcObj* d = D(hdc);
  if (!d) return ERROR;
  Target t = TargetOf(hdc);
  QRegion cur = CurrentClip(hdc);
  QRegion sub = (right > left && bottom > top) ? QRegion(QR(left, top, right, bottom).translated(t.origin)) : QRegion();
  d->clip = cur - sub;
  d->hasClip = true;
  return RegionType(d->clip);
}

int GetClipBox(HDC hdc, RECT* out) {
  DcObj* d = D(hdc);
  if (!d || !out) return ERROR;
  Target t = TargetOf(hdc);
  QRegion all;
  for (const QRect& r : t.clip) all += r;
  // The clip is held in device coordinates, and the caller expects logical ones, so the origin is
  // taken off.
  QRect b = all.boundingRect().translated(-t.origin);
  SetRect(out, b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return RegionType(all);
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  Obj* o = R_(rgn);
  if (!o) return FALSE;
  // A region is filled rectangle by rectangle. No RecScope is opened here, so a recording DC logs
  // one FillRect for each of them.
  for (const QRect& r : o->region.rgn) {
    RECT rr{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    FillRect(hdc, &rr, brush);
  }
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  DcObj* d = D(hdc);
  return d ? FillRgn(hdc, rgn, d->brush) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  Obj* o = R_(rgn);
  if (!o) return FALSE;
  // The rectangles of a region do not overlap, so each pixel is inverted once; an overlap would
  // turn it back.
  for (const QRect& r : o->region.rgn) PatBlt(hdc, r.left(), r.top(), r.width(), r.height(), DSTINVERT);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  // A null region stands for the whole window, while an empty region invalidates nothing.
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  Obj* o = R_(rgn);
  if (!o) return FALSE;
  for (const QRect& r : o->region.rgn) {
    RECT rr{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    InvalidateRect(hwnd, &rr, erase);
  }
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  if (!rgn) return ValidateRect(hwnd, nullptr);
  Obj* o = R_(rgn);
  if (!o) return FALSE;
  for (const QRect& r : o->region.rgn) {
    RECT rr{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    ValidateRect(hwnd, &rr);
  }
  return TRUE;
}
