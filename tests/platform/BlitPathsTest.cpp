// The blitter's row paths against the definition they stand for: stretched blits take the source
// pixel that (i * source size) / destination size names for every destination pixel i, and every
// blit leaves the same bytes as the general per-pixel blit, over depths, raster operations,
// brushes, clips, stretches and mirrors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/Win.h"
#include "platform/WinGdiInternal.h"

namespace {

// A DIB section of a depth selected into a memory DC, its bytes reachable.
struct Dib {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  std::uint8_t* bits = nullptr;
  int w, h, bpp, stride;
  Dib(int w_, int h_, int bpp_, bool topDown, const RGBQUAD* colors = nullptr)
      : w(w_), h(h_), bpp(bpp_), stride(((w_ * bpp_ + 31) / 32) * 4) {
    BITMAPINFO bmi;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = topDown ? -h : h;
    bmi.bmiHeader.biBitCount = WORD(bpp);
    bmi.bmiHeader.biClrUsed = bpp <= 8 ? DWORD(1u << bpp) : 0;
    if (bpp <= 8)
      for (int i = 0; i < (1 << bpp); ++i) bmi.bmiColors[i] = colors ? colors[i] : RGBQUAD{BYTE(i), BYTE(3 * i), BYTE(7 * i), 0};
    void* p = nullptr;
    bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint8_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bm);
  }
  ~Dib() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  std::size_t Bytes() const { return std::size_t(stride) * std::size_t(h); }
  std::uint32_t& Px32(int x, int y) { return reinterpret_cast<std::uint32_t*>(bits + std::size_t(stride) * y)[x]; }
};

// A 32-bit top-down source whose pixel (x, y) holds y << 12 | x.
void NumberPixels(Dib& s) {
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) s.Px32(x, y) = std::uint32_t(y) << 12 | std::uint32_t(x);
}

constexpr std::uint32_t kUntouched = 0xABCDEFu;

// One row (or column) of a stretch over every pair of sizes up to 40, mirrored too, with the
// destination clipped so the stepping starts inside the row: each destination pixel holds the
// source pixel the divide names, or is left alone where that falls outside the source.
TEST(BlitPaths, StretchesTakeTheSourcePixelsOfTheDivide) {
  Dib src(48, 48, 32, true);
  NumberPixels(src);
  Dib dst(64, 64, 32, true);
  int checked = 0;
  for (int vertical = 0; vertical < 2; ++vertical)
    for (int ss = -40; ss <= 40; ++ss)
      for (int ds = 1; ds <= 40; ++ds)
        for (int clipFrom : {0, ds / 3}) {
          if (ss == 0) continue;
          for (int k = 0; k < 64; ++k) (vertical ? dst.Px32(3, k) : dst.Px32(k, 3)) = kUntouched;
          int s0 = ss < 0 ? 30 : 5;  // some mirrored runs leave the source on the left
          HRGN clip = vertical ? CreateRectRgn(0, 2 + clipFrom, 64, 64) : CreateRectRgn(2 + clipFrom, 0, 64, 64);
          SelectClipRgn(dst.dc, clip);
          if (vertical) StretchBlt(dst.dc, 3, 2, 1, ds, src.dc, 7, s0, 1, ss, SRCCOPY);
          else StretchBlt(dst.dc, 2, 3, ds, 1, src.dc, s0, 7, ss, 1, SRCCOPY);
          SelectClipRgn(dst.dc, nullptr);
          DeleteObject(clip);
          for (int i = 0; i < ds; ++i) {
            int at = s0 + int(std::int64_t(i) * ss / ds);
            std::uint32_t want = i < clipFrom || at < 0 || at >= 48
                                     ? kUntouched
                                     : (vertical ? (std::uint32_t(at) << 12 | 7u) : (7u << 12 | std::uint32_t(at)));
            std::uint32_t got = vertical ? dst.Px32(3, 2 + i) : dst.Px32(2 + i, 3);
            ASSERT_EQ(got, want) << (vertical ? "rows " : "columns ") << ss << " over " << ds << " from " << clipFrom
                                 << ", pixel " << i;
            ++checked;
          }
        }
  EXPECT_GT(checked, 100000);

  // Large ratios both ways, both axes at once.
  Dib wide(1920, 4, 32, true);
  struct Case { int sw, w, sh, h; };
  for (Case c : {Case{3, 1920, 2, 4}, Case{47, 1913, 47, 3}, Case{-47, 1777, 1, 4}, Case{48, 7, 48, 2}}) {
    int s0 = c.sw < 0 ? 47 : 0;
    StretchBlt(wide.dc, 0, 0, c.w, c.h, src.dc, s0, 0, c.sw, c.sh, SRCCOPY);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        int sx = s0 + int(std::int64_t(x) * c.sw / c.w), sy = int(std::int64_t(y) * c.sh / c.h);
        ASSERT_EQ(wide.Px32(x, y), std::uint32_t(sy) << 12 | std::uint32_t(sx)) << c.sw << "/" << c.w << " at " << x;
      }
  }
}

// Random blits, each made twice from the same start, by the row paths and by the per-pixel
// path, must leave the same bytes.
TEST(BlitPaths, RowPathsLeaveTheBytesOfThePerPixelBlit) {
  std::mt19937 rng(20261219);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const int depths[] = {1, 4, 8, 24, 32};
  const DWORD rops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, PATCOPY, PATINVERT, DSTINVERT, BLACKNESS,
                        WHITENESS, NOTSRCCOPY, MERGECOPY, MERGEPAINT, SRCERASE, 0x00220326, 0x00B8074A};
  RGBQUAD colors[256];
  for (auto& c : colors) c = {BYTE(rng()), BYTE(rng()), BYTE(rng()), 0};
  std::uint8_t pat[8][2];
  for (auto& r : pat) r[0] = BYTE(rng()), r[1] = 0;
  HBITMAP patBits = CreateBitmap(8, 8, 1, 1, pat);
  for (int n = 0; n < 2000; ++n) {
    int sb = depths[pick(5)], db = n % 3 == 0 ? 8 : depths[pick(5)];
    int sw = 1 + pick(70), sh = 1 + pick(20), dw = 1 + pick(70), dh = 1 + pick(20);
    bool srcTop = pick(2), dstTop = pick(2);
    Dib src(sw, sh, sb, srcTop, colors);
    for (std::size_t i = 0; i < src.Bytes(); ++i) src.bits[i] = std::uint8_t(rng());
    Dib a(dw, dh, db, dstTop, colors), b(dw, dh, db, dstTop, colors);
    for (std::size_t i = 0; i < a.Bytes(); ++i) a.bits[i] = b.bits[i] = std::uint8_t(rng());
    DWORD rop = pick(3) == 0 ? SRCCOPY : rops[pick(int(std::size(rops)))];  // plain copies have paths of their own
    COLORREF text = RGB(rng(), rng(), rng()), bk = RGB(rng(), rng(), rng());
    int brushKind = pick(3);
    HBRUSH brush = brushKind == 0   ? CreateSolidBrush(RGB(rng(), rng(), rng()))
                   : brushKind == 1 ? CreatePatternBrush(patBits)
                                    : CreateHatchBrush(pick(6), RGB(rng(), rng(), rng()));
    int x = pick(dw + 10) - 5, y = pick(dh + 10) - 5, w = 1 + pick(dw + 5), h = 1 + pick(dh + 5);
    int sx = pick(sw + 6) - 3, sy = pick(sh + 6) - 3, ssw = w, ssh = h;
    int form = pick(3) == 0 ? 0 : pick(4);
    if (form >= 2) ssw = (pick(2) ? -1 : 1) * (1 + pick(sw + 4));  // stretched, some mirrored
    if (form == 3) ssh = (pick(2) ? -1 : 1) * (1 + pick(sh + 4));
    bool clipped = pick(2);
    int cl = pick(dw), ct = pick(dh);
    for (int pass = 0; pass < 2; ++pass) {
      Dib& d = pass ? b : a;
      winlayer::SetBlitByPixel(pass == 1);
      SetTextColor(d.dc, text);
      SetBkColor(d.dc, bk);
      SetBrushOrgEx(d.dc, 3, 5, nullptr);
      HGDIOBJ oldBrush = SelectObject(d.dc, brush);
      HRGN rgn = nullptr;
      if (clipped) {  // two rectangles: the blit is cut into bands
        rgn = CreateRectRgn(0, 0, cl + 1, ct + 1);
        HRGN more = CreateRectRgn(cl, ct, dw, dh);
        CombineRgn(rgn, rgn, more, RGN_OR);
        DeleteObject(more);
        SelectClipRgn(d.dc, rgn);
      }
      if (form == 0) BitBlt(d.dc, x, y, w, h, src.dc, sx, sy, rop);
      else if (form == 1) PatBlt(d.dc, x, y, w, h, rop);
      else StretchBlt(d.dc, x, y, w, h, src.dc, sx, sy, ssw, ssh, rop);
      SelectClipRgn(d.dc, nullptr);
      if (rgn) DeleteObject(rgn);
      SelectObject(d.dc, oldBrush);
    }
    winlayer::SetBlitByPixel(false);
    DeleteObject(brush);
    ASSERT_EQ(std::memcmp(a.bits, b.bits, a.Bytes()), 0)
        << "case " << n << ": " << sb << " to " << db << " bits, rop " << std::hex << rop << std::dec << ", form "
        << form << ", " << w << "x" << h << " from " << ssw << "x" << ssh << (clipped ? ", clipped" : "");
  }
  DeleteObject(patBits);
}

// The colours of an 8-bit bitmap on a 32-bit surface follow its colour table when the table
// changes, and so do the colours matched to it.
TEST(BlitPaths, ColourTableChangesReachTrueColourCopiesAndMatchedColours) {
  RGBQUAD grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  Dib src(4, 1, 8, true, grey);
  for (int x = 0; x < 4; ++x) src.bits[x] = std::uint8_t(10 * x + 1);
  Dib dst(4, 1, 32, true);
  BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.Px32(2, 0), 0x151515u);
  // The nearest entry to a colour, asked once so that it is remembered.
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
  RECT one = {3, 0, 4, 1};
  FillRect(src.dc, &one, red);
  std::uint8_t before = src.bits[3];
  EXPECT_NE(before, 0);  // a grey nearest to dark red

  RGBQUAD changed[256];
  for (int i = 0; i < 256; ++i) changed[i] = {0, 0, BYTE(i), 0};  // a red ramp
  ASSERT_EQ(SetDIBColorTable(src.dc, 0, 256, changed), 256u);
  BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.Px32(2, 0), 0x150000u);
  FillRect(src.dc, &one, red);
  EXPECT_EQ(src.bits[3], 200);  // the red entry, not the grey one remembered before
  DeleteObject(red);
}

// Colours matched to an 8-bit bitmap's table, many of them again and again (so that remembered
// answers are met and displaced), are the entries a full search of the table finds.
TEST(BlitPaths, RememberedColourMatchesAreTheNearestEntries) {
  std::mt19937 rng(7);
  RGBQUAD table[256];
  LOGPALETTE lp;
  lp.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    table[i] = {BYTE(rng()), BYTE(rng()), BYTE(rng()), 0};
    lp.palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  }
  HPALETTE pal = CreatePalette(&lp);
  Dib d(1, 1, 8, true, table);
  const BYTE levels[] = {0, 1, 64, 127, 128, 200, 254, 255};
  RECT px = {0, 0, 1, 1};
  for (int n = 0; n < 3000; ++n) {
    COLORREF c = RGB(levels[rng() % 8], levels[rng() % 8], levels[rng() % 8]);
    HBRUSH b = CreateSolidBrush(c);
    FillRect(d.dc, &px, b);
    DeleteObject(b);
    ASSERT_EQ(d.bits[0], GetNearestPaletteIndex(pal, c)) << std::hex << c;
  }
  DeleteObject(pal);
}

}  // namespace
