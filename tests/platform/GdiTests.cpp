// The rasterizer, bitmaps, palettes and text, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "platform/WinTest.h"
#include "tests/fakes/TinyRlePicture.h"

namespace {

// An 8-bit bottom-up DIB section with the static colours at 0..9 and 246..255 and a grey ramp
// between, selected into a memory DC.
struct Dib8 {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  std::uint8_t* bits = nullptr;
  int w, h, stride;
  // A DIB row is padded to a multiple of 4 bytes: width 10 gives (10 + 3) & ~3 = 12. The positive
  // height passed on below is what makes the section bottom-up.
  Dib8(int w_, int h_, std::uint8_t fill = 0) : w(w_), h(h_), stride((w_ + 3) & ~3) {
    BITMAPINFO bmi;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biBitCount = 8;
    PALETTEENTRY sys[256];
    GetSystemPaletteEntries(nullptr, 0, 256, sys);
    // The static colours are copied from the system palette so that tests can name them by index.
    // RGBQUAD lists blue first, so index 100 becomes red 155, green 50, blue 100.
    for (int i = 0; i < 256; ++i) {
      bool fixed = i < 10 || i >= 246;
      BYTE g = BYTE(i);
      bmi.bmiColors[i] = fixed ? RGBQUAD{sys[i].peBlue, sys[i].peGreen, sys[i].peRed, 0} : RGBQUAD{g, BYTE(g / 2), BYTE(255 - g), 0};
    }
    void* p = nullptr;
    bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint8_t*>(p);
    std::memset(bits, fill, size_t(stride) * size_t(h));
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bm);
  }
  // The old bitmap goes back first because GDI does not delete a bitmap that is still selected.
  // The memory behind bits belongs to the section and goes with it.
  ~Dib8() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  // y counts from the top while memory starts with the bottom row. In a 10 by 4 bitmap the pixel
  // (3, 1) lies at (4 - 1 - 1) * 12 + 3 = 27. The coordinates are not checked, so callers must
  // stay inside the bitmap.
  std::uint8_t& At(int x, int y) { return bits[(h - 1 - y) * stride + x]; }
  // Rows as text, '.' for `bg` and '#' for anything else.
  std::string Rows(int x0, int y0, int x1, int y1, std::uint8_t bg = 0) {
    std::string s;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) s += At(x, y) == bg ? '.' : '#';
      s += '\n';
    }
    return s;
  }
};

TEST(Dib, BottomUpLayoutAndStride) {
  Dib8 d(10, 4);
  EXPECT_EQ(d.stride, 12);
  DIBSECTION ds;
  ASSERT_EQ(GetObject(d.bm, sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
  EXPECT_EQ(ds.dsBm.bmBits, d.bits);
  // PALETTEINDEX stores the index itself with no colour search, so the byte can be compared
  // directly. Reading it back goes through the colour table, where 249 is pure red.
  SetPixel(d.dc, 3, 1, PALETTEINDEX(249));
  EXPECT_EQ(d.bits[(4 - 1 - 1) * 12 + 3], 249);
  EXPECT_EQ(GetPixel(d.dc, 3, 1), RGB(255, 0, 0));
}

TEST(Palette, StaticEntriesAndNearest) {
  PALETTEENTRY e[20];
  ASSERT_EQ(GetSystemPaletteEntries(nullptr, 0, 10, e), 10u);
  // The upper ten follow the lower ten in the array, so e[10] is index 246 and e[13] is index 249.
  ASSERT_EQ(GetSystemPaletteEntries(nullptr, 246, 10, e + 10), 10u);
  const BYTE want[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
                            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
                            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(e[i].peRed, want[i][0]) << i;
    EXPECT_EQ(e[i].peGreen, want[i][1]) << i;
    EXPECT_EQ(e[i].peBlue, want[i][2]) << i;
  }
  // Nearest colour in an 8-bit DIB's own table: red 249, cyan 254, light grey 7.
  Dib8 d(4, 4);
  struct {
    COLORREF c;
    int index;
  } cases[] = {{RGB(255, 0, 0), 249}, {RGB(0, 255, 255), 254}, {RGB(192, 192, 192), 7}, {RGB(0, 0, 0), 0}};
  for (auto& c : cases) {
    // An RGB colour has no index of its own, so drawing it searches the bitmap's colour table.
    // These four are in the table exactly.
    SetPixel(d.dc, 0, 0, c.c);
    EXPECT_EQ(d.At(0, 0), c.index) << std::hex << c.c;
  }
  // Ties go to the lowest index.
  LOGPALETTE lp;
  lp.palNumEntries = 3;
  lp.palPalEntry[0] = {10, 10, 10, 0};
  lp.palPalEntry[1] = {30, 30, 30, 0};
  lp.palPalEntry[2] = {10, 10, 10, 0};
  HPALETTE pal = CreatePalette(&lp);
  // Grey 20 is 10 away from all three entries in each channel, a full tie. In the next call
  // entries 0 and 2 tie at a distance of one step in red.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(20, 20, 20)), 0u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(11, 10, 10)), 0u);
  DeleteObject(pal);
}

TEST(Blit, MaskAndThenImageComposite) {
  // Destination 8-bit: index 100 everywhere; the mask: 0 inside the sprite, 255 outside;
  // the image: sprite colours inside, 0 outside.
  Dib8 dst(4, 1, 100), mask(4, 1), img(4, 1);
  std::uint8_t m[4] = {255, 0, 0, 255}, im[4] = {0, 249, 250, 0};
  for (int x = 0; x < 4; ++x) {
    mask.At(x, 0) = m[x];
    img.At(x, 0) = im[x];
  }
  // The mask has to go first. Outside the sprite 100 & 255 stays 100 and the image adds 0; inside,
  // 100 & 0 clears the pixel and the image puts in 249. In the other order the mask would wipe out
  // the sprite just drawn.
  BitBlt(dst.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND);
  BitBlt(dst.dc, 0, 0, 4, 1, img.dc, 0, 0, SRCPAINT);
  std::vector<int> got{dst.At(0, 0), dst.At(1, 0), dst.At(2, 0), dst.At(3, 0)};
  EXPECT_EQ(got, (std::vector<int>{100, 249, 250, 100}));
  // DSTINVERT works on indices: i -> 255 - i; twice is the identity.
  for (int x = 0; x < 4; ++x) dst.At(x, 0) = std::uint8_t(x * 40);
  PatBlt(dst.dc, 0, 0, 4, 1, DSTINVERT);
  got = {dst.At(0, 0), dst.At(1, 0), dst.At(2, 0), dst.At(3, 0)};
  EXPECT_EQ(got, (std::vector<int>{255, 215, 175, 135}));
  // R2_NOT inverts what is there and ignores the pen colour. The first line covers 0 to 3; the
  // second starts at 4, outside the bitmap, and stops short of 0. Pixel 0 is therefore inverted
  // once, from 255 to 0, while the others are inverted twice and come back.
  SetROP2(dst.dc, R2_NOT);
  MoveToEx(dst.dc, 0, 0, nullptr);
  LineTo(dst.dc, 4, 0);
  LineTo(dst.dc, 0, 0);  // back over the same pixels but the first
  got = {dst.At(0, 0), dst.At(1, 0), dst.At(2, 0), dst.At(3, 0)};
  EXPECT_EQ(got, (std::vector<int>{0, 215, 175, 135}));
}

TEST(Blit, MonochromeExpandsThroughTextAndBackgroundColours) {
  // A 1-bit device bitmap: rows are word-aligned, most significant bit leftmost.
  const std::uint8_t rows[2][2] = {{0xA0, 0x00}, {0x50, 0x00}};  // 1010 / 0101
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, rows);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  Dib8 d(4, 2);
  SetTextColor(d.dc, RGB(255, 0, 0));   // 0 bits
  SetBkColor(d.dc, RGB(0, 0, 255));     // 1 bits
  // A monochrome source has no colours of its own, so the destination DC supplies them. Row 1010
  // becomes 252, 249, 252, 249, since blue is index 252 and red is 249.
  BitBlt(d.dc, 0, 0, 4, 2, mdc, 0, 0, SRCCOPY);
  std::vector<int> got;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) got.push_back(d.At(x, y));
  EXPECT_EQ(got, (std::vector<int>{252, 249, 252, 249, 249, 252, 249, 252}));
  // N -> 1: pixels equal to the source DC's background colour become 1 (white).
  Dib8 src(4, 1);
  src.At(0, 0) = 252;
  src.At(1, 0) = 7;
  // In this direction the source DC's background colour decides, not the destination's. Index 252
  // is the same blue and turns white; light grey at index 7 differs and turns black.
  SetBkColor(src.dc, RGB(0, 0, 255));
  BitBlt(mdc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mdc, 1, 0), RGB(0, 0, 0));
  // The bitmap must leave the DC before either is deleted.
  SelectObject(mdc, old);
  DeleteDC(mdc);
  DeleteObject(mono);
}

TEST(Blit, MonochromePatternBrushTakesTheDcColours) {
  const std::uint8_t rows[2][2] = {{0x40, 0}, {0x80, 0}};  // 01 / 10
  HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
  HBRUSH pat = CreatePatternBrush(mono);
  DeleteObject(mono);  // the brush keeps its own copy
  Dib8 d(4, 2);
  // The brush holds bits alone; the colours are taken from the DC at drawing time. A 0 bit takes
  // the text colour and a 1 bit the background colour, so row 01 repeats as 249, 250, 249, 250.
  SetTextColor(d.dc, PALETTEINDEX(249));
  SetBkColor(d.dc, PALETTEINDEX(250));
  HGDIOBJ old = SelectObject(d.dc, pat);
  PatBlt(d.dc, 0, 0, 4, 2, PATCOPY);
  std::vector<int> got;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) got.push_back(d.At(x, y));
  EXPECT_EQ(got, (std::vector<int>{249, 250, 249, 250, 250, 249, 250, 249}));
  SelectObject(d.dc, old);
  DeleteObject(pat);
  // StretchBlt doubles by repeating pixels.
  Dib8 s2(2, 1), big(4, 2);
  s2.At(0, 0) = 7;
  s2.At(1, 0) = 9;
  StretchBlt(big.dc, 0, 0, 4, 2, s2.dc, 0, 0, 2, 1, SRCCOPY);
  // Index 7 is passed as the background, so the two copies of the left pixel show as dots and the
  // two of index 9 as marks.
  EXPECT_EQ(big.Rows(0, 0, 4, 2, 7), "..##\n..##\n");
}

TEST(Raster, LinesLeaveOutTheirLastPoint) {
  Dib8 d(8, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(255));
  SelectObject(d.dc, pen);
  MoveToEx(d.dc, 1, 1, nullptr);
  LineTo(d.dc, 5, 1);  // horizontal
  MoveToEx(d.dc, 0, 3, nullptr);
  LineTo(d.dc, 0, 6);  // vertical
  MoveToEx(d.dc, 3, 3, nullptr);
  // The diagonal marks (3,3) to (6,6) and leaves (7,7) alone. Leaving out the end point lets
  // joined lines draw their shared corner once, which matters for inverting modes.
  LineTo(d.dc, 7, 7);  // 45 degrees
  EXPECT_EQ(d.Rows(0, 0, 8, 8),
            "........\n"
            ".####...\n"
            "........\n"
            "#..#....\n"
            "#...#...\n"
            "#....#..\n"
            "......#.\n"
            "........\n");
  // The DC outlives the pen here, as d is destroyed at the end of the test, so a stock pen takes
  // its place before the pen is deleted.
  SelectObject(d.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Raster, RectangleEllipseAndInsideFrame) {
  Dib8 d(12, 12);
  HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(255));
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(7));
  SelectObject(d.dc, pen);
  SelectObject(d.dc, brush);
  // The outline takes x 2 to 5 and y 2 to 4, which leaves two pixels, (3,3) and (4,3), for the
  // brush.
  Rectangle(d.dc, 2, 2, 6, 5);
  EXPECT_EQ(d.At(2, 2), 255);
  EXPECT_EQ(d.At(5, 4), 255);
  EXPECT_EQ(d.At(3, 3), 7);
  EXPECT_EQ(d.At(4, 3), 7);
  EXPECT_EQ(d.At(6, 2), 0);  // right and bottom edges are exclusive
  EXPECT_EQ(d.At(2, 5), 0);
  // A 2-pixel inside-frame outline stays within the box.
  Dib8 f(10, 10);
  // A wide solid pen is centred on the edge and would spill outside the box. The inside-frame
  // style moves it inwards: of x 1 to 8 and y 1 to 6 the hollow part is x 3 to 6 and y 3 to 4.
  HPEN frame = CreatePen(PS_INSIDEFRAME, 2, PALETTEINDEX(255));
  SelectObject(f.dc, frame);
  SelectObject(f.dc, GetStockObject(NULL_BRUSH));
  Rectangle(f.dc, 1, 1, 9, 7);
  EXPECT_EQ(f.Rows(0, 0, 10, 8),
            "..........\n"
            ".########.\n"
            ".########.\n"
            ".##....##.\n"
            ".##....##.\n"
            ".########.\n"
            ".########.\n"
            "..........\n");
  // An ellipse fills the pixels whose centres are inside, symmetric in its box.
  Dib8 e(10, 10);
  SelectObject(e.dc, GetStockObject(NULL_PEN));
  SelectObject(e.dc, brush);
  // The centre is (5, 5) and the squared radius 25. Pixel (3,0) has its centre at (3.5, 0.5),
  // giving 2.25 + 20.25 = 22.5, which is inside; pixel (2,0) gives 26.5 and stays out. The top row
  // therefore has four pixels.
  Ellipse(e.dc, 0, 0, 10, 10);
  EXPECT_EQ(e.Rows(0, 0, 10, 10),
            "...####...\n"
            ".########.\n"
            ".########.\n"
            "##########\n"
            "##########\n"
            "##########\n"
            "##########\n"
            ".########.\n"
            ".########.\n"
            "...####...\n");
  // The brush is selected into both d and e, so it has to be replaced in both before it can be
  // deleted.
  SelectObject(d.dc, GetStockObject(BLACK_PEN));
  SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(f.dc, GetStockObject(BLACK_PEN));
  SelectObject(e.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(frame);
  DeleteObject(brush);
}

TEST(Raster, ArcGoesCounterClockwiseAndPieWithNullPenOnlyFills) {
  Dib8 d(100, 100);
  HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(255));
  SelectObject(d.dc, pen);
  // The last four numbers are points that set the directions from the centre (50, 50): the start
  // (100, 50) points east and the end (50, 0) north. Taken clockwise, the same points would give
  // the other three quarters, and the count in other would show it.
  Arc(d.dc, 0, 0, 100, 100, 100, 50, 50, 0);  // east to north: the upper-right quarter
  int ur = 0, other = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (d.At(x, y)) (x >= 50 && y < 50 ? ur : other)++;
  // A quarter of a circle with radius 50 is about 78 pixels long, and fewer pixels are needed
  // where it runs diagonally. The bound leaves room for that but not for a broken arc.
  EXPECT_GT(ur, 60);
  EXPECT_EQ(other, 0);
  Dib8 p(100, 100);
  SelectObject(p.dc, GetStockObject(NULL_PEN));
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(7));
  SelectObject(p.dc, b);
  Pie(p.dc, 0, 0, 100, 100, 100, 50, 50, 0);
  EXPECT_EQ(p.At(75, 25), 7);
  EXPECT_EQ(p.At(25, 75), 0);
  // Any index besides the background and the brush would mean that an outline was drawn in spite
  // of the null pen.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_TRUE(p.At(x, y) == 0 || p.At(x, y) == 7);
  SelectObject(d.dc, GetStockObject(BLACK_PEN));
  SelectObject(p.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(b);
}

TEST(Raster, ClipRectLimitsDrawing) {
  Dib8 d(8, 4);
  // The right edge is exclusive, so columns 2, 3 and 4 stay open to drawing.
  IntersectClipRect(d.dc, 2, 0, 5, 4);
  RECT r{0, 0, 8, 4};
  FillRect(d.dc, &r, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(d.Rows(0, 0, 8, 1), "..###...\n");
  // A null region removes the clip altogether. Another IntersectClipRect could only make it
  // smaller.
  SelectClipRgn(d.dc, nullptr);
  FillRect(d.dc, &r, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(d.Rows(0, 0, 8, 1), "########\n");
}

// ---- Text ----

TEST(Text, PinnedMetricsAndStableExtent) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  // A 13-pixel cell with the narrow average width the fixed pixel layouts assume; the cell
  // holds internal leading above the glyphs.
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAveCharWidth, 5);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_GT(tm.tmInternalLeading, 0);
  SIZE s1, s2;
  // The same text is measured twice because layouts rely on the width not changing between calls.
  // The ampersand counts as a plain character here, and the ten characters come to 50 pixels.
  GetTextExtentPoint32(dc, "&Display..", 10, &s1);
  GetTextExtentPoint32(dc, "&Display..", 10, &s2);
  EXPECT_EQ(s1.cx, s2.cx);
  EXPECT_EQ(s1.cy, 13);
  EXPECT_EQ(s1.cx, 50);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAveCharWidth, 7);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  // Only stock fonts were selected, so nothing has to be taken out or deleted first.
  DeleteDC(dc);

  // The screen's DC is a DC like any other: what is selected into it is what it measures with.
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  SelectObject(screen, GetStockObject(ANSI_VAR_FONT));
  ASSERT_TRUE(GetTextMetrics(screen, &tm));
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAveCharWidth, 5);
  // A DC from GetDC is given back with ReleaseDC, not DeleteDC, and 1 means that it was released.
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(Text, EightBitTargetGetsOnlyTheTextIndexAndDegreeSignShows) {
  // The fill is 3 and not 0 so that a glyph background painted as 0 would be noticed.
  Dib8 d(80, 20, 3);
  SelectObject(d.dc, GetStockObject(ANSI_VAR_FONT));
  SetTextColor(d.dc, RGB(255, 255, 0));
  SetBkMode(d.dc, TRANSPARENT);
  TextOut(d.dc, 2, 2, "Ag@12", 5);
  int ink = 0, top = -1, bottom = -1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) {
      // Yellow is index 251. Smoothed glyph edges would need mixed colours and so other indices,
      // which this check rules out.
      ASSERT_TRUE(d.At(x, y) == 3 || d.At(x, y) == 251) << int(d.At(x, y));
      if (d.At(x, y) != 251) continue;
      ink++;
      // Rows are scanned from the top, so the first inked row stays in top and the latest one ends
      // up in bottom.
      if (top < 0) top = y;
      bottom = y;
    }
  EXPECT_GT(ink, 20);
  // The glyphs stand in the 13-pixel cell from y = 2, below its internal leading.
  EXPECT_GE(top, 2 + 1);
  // The cell covers rows 2 to 14.
  EXPECT_LE(bottom, 2 + 12);
  // 0xAD is drawn as the degree sign, not as an invisible soft hyphen.
  Dib8 g(20, 20);
  SetTextColor(g.dc, PALETTEINDEX(255));
  SetBkMode(g.dc, TRANSPARENT);
  SelectObject(g.dc, GetStockObject(ANSI_VAR_FONT));
  const char deg[] = "\xAD";
  TextOut(g.dc, 2, 2, deg, 1);
  int n = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) n += g.At(x, y) == 255;
  EXPECT_GT(n, 3);
  EXPECT_EQ(WinCharToUnicode(0xAD), 0xB0u);
  EXPECT_EQ(WinCharToUnicode(0x80), 0x20ACu);
  // The degree sign now has two codes, 0xAD and 0xB0, and the way back can give just one of them,
  // so both are left out. The other printable codes must survive the round trip.
  for (int c = 0x20; c < 0x100; ++c)
    if (c != 0xAD && c != 0xB0) {
      EXPECT_EQ(WinUnicodeToChar(WinCharToUnicode(static_cast<unsigned char>(c))), c) << c;
    }
}

TEST(Text, DrawTextCentresAndClips) {
  Dib8 d(40, 20);
  SelectObject(d.dc, GetStockObject(ANSI_VAR_FONT));
  SetTextColor(d.dc, PALETTEINDEX(255));
  SetBkMode(d.dc, TRANSPARENT);
  // The box is 20 by 10, lower than the 13-pixel cell and narrower than eight W's. The centred
  // text therefore runs over on all four sides and has to be cut at each of them.
  RECT r{10, 5, 30, 15};
  DrawText(d.dc, "WWWWWWWW", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  int inside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      bool in = x >= 10 && x < 30 && y >= 5 && y < 15;
      if (!in) {
        ASSERT_EQ(d.At(x, y), 0) << x << "," << y;
      }
      inside += in && d.At(x, y) == 255;
    }
  EXPECT_GT(inside, 20);
  // Word break wraps at the width; line breaks in the text always break.
  RECT wrap{0, 0, 40, 0};
  // DT_CALCRECT measures without drawing and returns the height. The rectangle's width of 40 is
  // the limit for wrapping, and its height of 0 has no effect on the result.
  EXPECT_EQ(DrawText(d.dc, "aa bb cc dd", -1, &wrap, DT_CALCRECT | DT_WORDBREAK), 2 * 13);
  RECT lines{0, 0, 200, 0};
  // CR LF counts as one break and a lone LF as another, which makes three lines, or 39 pixels.
  EXPECT_EQ(DrawText(d.dc, "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * 13);
  RECT calc{0, 0, 200, 0};
  DrawText(d.dc, "one two", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  SIZE s;
  GetTextExtentPoint32(d.dc, "one two", 7, &s);
  // The rectangle starts at 0, so its right edge equals the measured width.
  EXPECT_EQ(calc.right, s.cx);
  EXPECT_EQ(calc.bottom, 13);
}

TEST(Recording, LogsEachPrimitiveOnceWithItsPenBrushAndText) {
  HDC dc = WinTestCreateRecordingDC(50, 30);
  HPEN pen = CreatePen(PS_INSIDEFRAME, 2, RGB(0, 0x40, 0x80));
  HGDIOBJ op = SelectObject(dc, pen);
  HGDIOBJ ob = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  Rectangle(dc, 2, 2, 6, 5);
  MoveToEx(dc, 1, 1, nullptr);
  LineTo(dc, 9, 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 0));
  TextOut(dc, 4, 4, "Hi", 2);
  RECT r{0, 0, 10, 10};
  InvertRect(dc, &r);  // one line, not the PatBlt it is made of
  // Colours are logged as the raw COLORREF, with blue in the high byte: RGB(0, 0x40, 0x80) reads
  // #804000 and yellow reads #00ffff. The value rop2=13 is R2_COPYPEN, the default mode.
  // Selections and colour changes add no lines of their own and show up in the primitives that use
  // them.
  EXPECT_EQ(WinTestTakeRecording(dc),
            "Rectangle 2,2,6,5 pen=insideframe/2/#804000 brush=#c0c0c0 rop2=13\n"
            "LineTo 1,1,9,1 pen=insideframe/2/#804000 rop2=13\n"
            "TextOut 4,4 \"Hi\" text=#00ffff transparent\n"
            "InvertRect 0,0,10,10\n");
  // A frame 2 pixels wide fills the whole 4 by 3 rectangle, so (3,3) has the pen colour 00 40 80,
  // which inverts to ff bf 7f.
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0xff, 0xbf, 0x7f));  // it draws as well (the inverted pen)
  // Taking the recording empties it, and GetPixel adds nothing to it.
  EXPECT_EQ(WinTestTakeRecording(dc), "");
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(pen);
  DeleteDC(dc);
}

// ---- Bitmaps from BMP data ----

std::vector<std::uint8_t> Bmp(int w, int h, int bpp, DWORD compression, const std::vector<RGBQUAD>& table,
                              const std::vector<std::uint8_t>& pixels, bool core = false, bool fileHeader = true) {
  // Puts the file together from its parts without checking them, so the tests for malformed data
  // can use it with sizes and depths that do not fit. Width and height describe the header alone;
  // the pixel bytes are copied as given, with row order and padding left to the caller.
  std::vector<std::uint8_t> out;
  // BMP numbers are little-endian. Writing them byte by byte keeps the result free of the host's
  // byte order and of struct padding: 40 as a 32-bit number becomes 28 00 00 00.
  auto u16 = [&](unsigned v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  size_t hdr = core ? 12 : 40, entry = core ? 3 : 4;
  // This is where the pixels begin. Four colours with both headers give 14 + 40 + 16 = 70, and the
  // core form gives 14 + 12 + 12 = 38.
  size_t off = (fileHeader ? 14 : 0) + hdr + table.size() * entry;
  if (fileHeader) {
    out.push_back('B');
    out.push_back('M');
    u32(std::uint32_t(off + pixels.size()));
    u32(0);
    u32(std::uint32_t(off));
  }
  // The core header has 16-bit sizes and no fields for compression or the number of colours, so
  // the compression argument is dropped. A reader can tell a short table from the pixel offset in
  // the file header.
  if (core) {
    u32(12);
    u16(unsigned(w));
    u16(unsigned(h));
    u16(1);
    u16(unsigned(bpp));
  } else {
    u32(40);
    u32(std::uint32_t(w));
    u32(std::uint32_t(h));
    u16(1);
    u16(unsigned(bpp));
    u32(compression);
    u32(std::uint32_t(pixels.size()));
    u32(0);
    u32(0);
    // The colour count is needed for short tables, since an 8-bit picture with 0 here would be
    // taken to have 256 entries.
    u32(std::uint32_t(table.size()));
    u32(0);
  }
  for (const RGBQUAD& q : table) {
    out.push_back(q.rgbBlue);
    out.push_back(q.rgbGreen);
    out.push_back(q.rgbRed);
    if (!core) out.push_back(0);
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// The colours of a 2x2 picture, top row first.
std::vector<COLORREF> Read2x2(HBITMAP bm) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  std::vector<COLORREF> v{GetPixel(dc, 0, 0), GetPixel(dc, 1, 0), GetPixel(dc, 0, 1), GetPixel(dc, 1, 1)};
  // The bitmap is taken out of the DC so that the caller can delete it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return v;
}

TEST(Bmp, AllDepthsAndHeadersGiveTheSamePixels) {
  const COLORREF R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255), K = RGB(0, 0, 0);
  std::vector<RGBQUAD> t2{{0, 0, 255, 0}, {0, 255, 0, 0}};                   // red, green
  std::vector<RGBQUAD> t4{{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}};  // R G B K
  // Rows bottom-up: the bottom row first.
  struct Case {
    const char* name;
    // Each stored row is padded to 4 bytes. In the 1-bit case 0x40 is 01, red then green, for the
    // bottom row and 0x80 is 10 for the top. The 24-bit rows hold two blue-green-red triples and
    // two bytes of padding. The RLE8 data uses runs of length 1, with 0, 0 ending a row and 0, 1
    // ending the picture.
    std::vector<std::uint8_t> data;
    // Listed from the top row down, so the first stored row gives the last two colours.
    std::vector<COLORREF> want;
  } cases[] = {
      {"1-bit", Bmp(2, 2, 1, BI_RGB, t2, {0x40, 0, 0, 0, 0x80, 0, 0, 0}), {G, R, R, G}},
      {"4-bit", Bmp(2, 2, 4, BI_RGB, t4, {0x23, 0, 0, 0, 0x01, 0, 0, 0}), {R, G, B, K}},
      {"8-bit", Bmp(2, 2, 8, BI_RGB, t4, {2, 3, 0, 0, 0, 1, 0, 0}), {R, G, B, K}},
      {"8-bit core", Bmp(2, 2, 8, BI_RGB, t4, {2, 3, 0, 0, 0, 1, 0, 0}, true), {R, G, B, K}},
      {"8-bit no file header", Bmp(2, 2, 8, BI_RGB, t4, {2, 3, 0, 0, 0, 1, 0, 0}, false, false), {R, G, B, K}},
      {"24-bit", Bmp(2, 2, 24, BI_RGB, {}, {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}), {R, G, B, K}},
      {"RLE8", Bmp(2, 2, 8, BI_RLE8, t4, {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1}), {R, G, B, K}},
  };
  for (const Case& c : cases) {
    HBITMAP bm = WinCreateBitmapFromBmp(c.data.data(), c.data.size());
    ASSERT_TRUE(bm) << c.name;
    EXPECT_EQ(Read2x2(bm), c.want) << c.name;
    DeleteObject(bm);
  }
}

TEST(Bmp, MalformedDataIsRefused) {
  std::vector<RGBQUAD> t4(4);
  // A complete file of 14 + 40 + 16 + 8 = 78 bytes. Cutting two bytes leaves the last row short,
  // and keeping 20 bytes ends inside the info header.
  auto good = Bmp(2, 2, 8, BI_RGB, t4, {0, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    const char* name;
    // One fault per entry. A 1-bit picture can have two colours but is given four. The RLE8 bytes
    // 0, 5 announce five literal pixels and just one follows.
    std::vector<std::uint8_t> data;
  } cases[] = {
      {"truncated pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 2)},
      {"bit count 7", Bmp(2, 2, 7, BI_RGB, {}, std::vector<std::uint8_t>(16))},
      {"more colours than bits allow", Bmp(2, 2, 1, BI_RGB, t4, std::vector<std::uint8_t>(8))},
      {"zero width", Bmp(0, 2, 8, BI_RGB, t4, std::vector<std::uint8_t>(8))},
      {"RLE8 run past the data", Bmp(2, 2, 8, BI_RLE8, t4, {0, 5, 1})},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
  };
  for (const Case& c : cases) {
    HBITMAP bm = WinCreateBitmapFromBmp(c.data.data(), c.data.size());
    EXPECT_EQ(bm, nullptr) << c.name;
    if (bm) DeleteObject(bm);
  }
}

// Every call that makes a bitmap refuses one larger than the layer's limit before allocating
// it; a compressed DIB states its size in a few bytes, so the header alone decides.
TEST(BitmapLimit, EveryMakerRefusesWhatIsTooLargeAndTakesTheLargest) {
  // Two rules are tested apart. The area may be at most 8192 * 4096 = 33554432 pixels, which 8193
  // by 4096 exceeds by 4096. A side may be at most 32767, which 32768 by 1 breaks although its
  // area is tiny.
  const struct {
    int w, h;
    bool usable;
  } sizes[] = {
      {32767, 32767, false},  // 4 GiB as a 32-bit bitmap
      {8193, 4096, false},
      {4096, 8193, false},
      {32768, 1, false},      // a side too long
      {8192, 4096, true},     // exactly the limit
      {32767, 1024, true},    // the longest side
  };
  for (const auto& c : sizes) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(WinBitmapSizeUsable(c.w, c.h), c.usable);
    const std::vector<std::uint8_t> tiny = TinyRle8Picture(c.w, c.h);
    BITMAPINFO info;
    std::memcpy(static_cast<void*>(&info), tiny.data(), 44);  // header and its one colour
    // The picture has no file header, so the compressed data starts right after the 40-byte header
    // and one 4-byte colour.
    const std::uint8_t* stream = tiny.data() + 44;
    // A DIB section cannot be compressed, so it gets a copy of the header marked as plain. An
    // image size of 0 is allowed for uncompressed data.
    BITMAPINFO plain = info;
    plain.bmiHeader.biCompression = BI_RGB;
    plain.bmiHeader.biSizeImage = 0;

    std::vector<HBITMAP> made;
    made.push_back(CreateDIBitmap(nullptr, &info.bmiHeader, CBM_INIT, stream, &info, DIB_RGB_COLORS));
    // The same header without CBM_INIT asks for a blank bitmap, so the limit has to hold even when
    // there is no data to decode.
    made.push_back(CreateDIBitmap(nullptr, &info.bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS));
    // Starts as a non-null marker, so a refused call passes only if it really clears the pointer.
    void* bits = reinterpret_cast<void*>(1);
    made.push_back(CreateDIBSection(nullptr, &plain, DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_EQ(bits != nullptr, c.usable);
    made.push_back(CreateBitmap(c.w, c.h, 1, 1, nullptr));
    made.push_back(CreateCompatibleBitmap(nullptr, c.w, c.h));
    made.push_back(WinCreateBitmapFromBmp(tiny.data(), tiny.size()));
    for (std::size_t i = 0; i < made.size(); ++i) {
      // The number in the message is the order of the calls above, starting from 0.
      EXPECT_EQ(made[i] != nullptr, c.usable) << "maker " << i;
      if (made[i]) DeleteObject(made[i]);
    }
    std::uint8_t* packed = nullptr;
    std::size_t packedSize = 0;
    EXPECT_EQ(WinDecodeBmp(tiny.data(), tiny.size(), &packed, &packedSize) != FALSE, c.usable);
    // The decoded picture comes from the layer's own allocation and is given back through its
    // matching call, not with delete or free.
    WinFreeDecodedBmp(packed);
  }
}

}  // namespace
