// Bitmaps: device bitmaps, DIB sections, DIB reading and writing (1, 4, 8, 24 and 32 bits,
// RLE8 and RLE4, 40-byte and 12-byte headers), BMP files, and PNG output.
#include <QImage>
#include <algorithm>
#include <cstring>

#include "platform/WinGdiInternal.h"

using namespace winlayer;

namespace {

// Each byte is widened to 32 bits before its shift, because a byte of 0x80 or more shifted by 24
// would overflow a signed int. Building the value byte by byte also lets p have any alignment.
std::uint32_t RdU32(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t RdU16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// A checked view of a DIB: header fields, colour table and pixel bytes.
struct DibView {
  // h is positive once ParseHeader has succeeded; a negative height in the header becomes bottomUp
  // = false. bits points into the caller's memory and is not owned here.
  int w = 0, h = 0;
  bool bottomUp = true;
  int bpp = 0;
  DWORD compression = BI_RGB;
  RGBQUAD colors[256];
  int ncolors = 0;
  const std::uint8_t* bits = nullptr;
  std::size_t bitsSize = 0;  // SIZE_MAX when the caller gave no size
  // Bytes per stored row, rounded up to a multiple of 4. A row 5 pixels wide at 24 bits has 120
  // bits: (120 + 31) / 32 = 4 words, so 16 bytes.
  int Stride() const { return ((w * bpp + 31) / 32) * 4; }
};

constexpr std::size_t kUnknown = std::size_t(-1);

// Reads the header and table at `hdr` (headerAvail bytes readable). usage DIB_PAL_COLORS takes
// the table as WORD indexes into `pal` (may be NULL: the static palette).
bool ParseHeader(const std::uint8_t* hdr, std::size_t headerAvail, UINT usage, HPALETTE pal, DibView* v,
                 std::size_t* headerBytes) {
  // 12 bytes is the smallest header accepted, so the size field can be read after this test. On a
  // false return *v may be partly filled, and the callers drop it.
  if (headerAvail < 12) return false;
  std::uint32_t size = RdU32(hdr);
  bool core = size == 12;
  // A size above headerAvail is refused here, which also keeps the later subtraction headerAvail -
  // size from wrapping.
  if (!core && (size < 40 || size > headerAvail)) return false;
  int planes;
  if (core) {
    v->w = RdU16(hdr + 4);
    v->h = RdU16(hdr + 6);
    planes = RdU16(hdr + 8);
    v->bpp = RdU16(hdr + 10);
    v->compression = BI_RGB;
  } else {
    v->w = std::int32_t(RdU32(hdr + 4));
    v->h = std::int32_t(RdU32(hdr + 8));
    planes = RdU16(hdr + 12);
    v->bpp = RdU16(hdr + 14);
    v->compression = RdU32(hdr + 16);
  }
  if (planes != 1) return false;
  if (v->h < 0) {
    v->bottomUp = false;
    // The most negative height has no positive counterpart in 32 bits, so it must be refused
    // before the negation.
    if (v->h == INT32_MIN) return false;
    v->h = -v->h;
  }
  if (!WinBitmapSizeUsable(v->w, v->h)) return false;
  switch (v->bpp) {
    case 1: case 4: case 8: case 24: case 32: break;
    default: return false;
  }
  // The run-length forms exist only for their own depth and only bottom-up. DecodePixels relies on
  // this: it takes the depth from the compression and counts rows from the bottom.
  if (v->compression == BI_RLE8 && (v->bpp != 8 || !v->bottomUp)) return false;
  if (v->compression == BI_RLE4 && (v->bpp != 4 || !v->bottomUp)) return false;
  if (v->compression != BI_RGB && v->compression != BI_RLE8 && v->compression != BI_RLE4) return false;
  // Core tables hold 3 bytes for each colour, the others 4. Both begin with blue, green, red, so
  // one loop below reads either.
  std::size_t entry = core ? 3 : 4;
  int n = 0;
  if (v->bpp <= 8) {
    std::uint32_t used = core ? 0 : RdU32(hdr + 32);
    // A count above what the depth can index is refused, since colors has room for 256 entries. A
    // count of 0 means the full table: 16 entries at 4 bits, 256 at 8. At 24 and 32 bits the count
    // is ignored and n stays 0.
    if (used > (1u << v->bpp)) return false;
    n = used ? int(used) : (1 << v->bpp);
    // Core headers carry no count: the table runs up to the pixels.
    if (core) n = std::min<int>(n, int((headerAvail - size) / entry));
  }
  std::size_t tableBytes = usage == DIB_PAL_COLORS ? std::size_t(n) * 2 : std::size_t(n) * entry;
  // The whole table must lie within the readable bytes before the loop below touches it.
  if (size + tableBytes > headerAvail) return false;
  const std::uint8_t* t = hdr + size;
  PALETTEENTRY pe[256];
  int palCount = 0;
  if (usage == DIB_PAL_COLORS) {
    palCount = pal ? int(GetPaletteEntries(pal, 0, 256, pe)) : 0;
    // No palette, or one that yields no entries, falls back to the static palette, so indexes
    // still find colours.
    if (palCount == 0) {
      std::memcpy(pe, StaticPalette(), sizeof pe);
      palCount = 256;
    }
  }
  for (int i = 0; i < n; ++i) {
    if (usage == DIB_PAL_COLORS) {
      int k = RdU16(t + 2 * i);
      // An index beyond the palette gives black instead of reading past pe.
      PALETTEENTRY e = k < palCount ? pe[k] : PALETTEENTRY{};
      v->colors[i] = {e.peBlue, e.peGreen, e.peRed, 0};
    } else {
      const std::uint8_t* q = t + std::size_t(i) * entry;
      v->colors[i] = {q[0], q[1], q[2], 0};
    }
  }
  v->ncolors = n;
  *headerBytes = size + tableBytes;
  return true;
}

// Decodes the pixels into an index or colour per pixel, calling put(x, yTop, value, isIndex).
template <class Put>
bool DecodePixels(const DibView& v, Put put) {
  // Uncompressed rows are checked as a whole before the first put, so a false return here has
  // drawn nothing. With an unknown size the check is skipped, and the caller's memory must hold
  // stride * h bytes.
  if (v.compression == BI_RGB) {
    std::size_t stride = std::size_t(v.Stride());
    if (v.bitsSize != kUnknown && stride * std::size_t(v.h) > v.bitsSize) return false;
    for (int y = 0; y < v.h; ++y) {
      // y counts from the top for put, while a bottom-up DIB stores its last row first. With h =
      // 10, top row 0 is read from stored row 9.
      const std::uint8_t* row = v.bits + stride * std::size_t(v.bottomUp ? v.h - 1 - y : y);
      for (int x = 0; x < v.w; ++x) {
        switch (v.bpp) {
          // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by 5. At
          // 4 bits the even pixel is likewise in the high half of the byte.
          case 1: put(x, y, (row[x >> 3] >> (7 - (x & 7))) & 1u, true); break;
          case 4: put(x, y, (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4), true); break;
          case 8: put(x, y, row[x], true); break;
          // The value keeps the stored order, with blue in the low byte and red in bits 16 to 23.
          // Callers that need a COLORREF swap it. The 32-bit case drops the fourth byte.
          case 24: put(x, y, std::uint32_t(row[3 * x]) | (std::uint32_t(row[3 * x + 1]) << 8) | (std::uint32_t(row[3 * x + 2]) << 16), false); break;
          default: put(x, y, std::uint32_t(row[4 * x]) | (std::uint32_t(row[4 * x + 1]) << 8) | (std::uint32_t(row[4 * x + 2]) << 16), false); break;
        }
      }
    }
    return true;
  }
  // RLE8 / RLE4: bottom-up; unknown sizes are refused (the stream needs its bound).
  if (v.bitsSize == kUnknown) return false;
  bool four = v.compression == BI_RLE4;
  std::size_t i = 0;
  int x = 0, y = 0;  // y counts from the bottom row
  auto emitPx = [&](std::uint32_t idx) {
    // Pixels outside the picture are dropped but x still advances, so an overlong run is cut at
    // the right edge and does not wrap into the next row.
    if (x < v.w && y < v.h) put(x, v.h - 1 - y, idx, true);
    ++x;
  };
  while (i + 1 < v.bitsSize + 1 && y < v.h) {
    // Commands come in byte pairs, so a single byte left over is an error. Data that ends exactly
    // after a pair, with no end marker, leaves the loop and counts as success. A false return from
    // here on may follow pixels already put.
    if (i + 2 > v.bitsSize) return false;
    std::uint8_t a = v.bits[i], b = v.bits[i + 1];
    i += 2;
    if (a > 0) {
      // A run repeats one byte a times. In RLE4 its two halves alternate: a = 5 with b = 0x37
      // gives 3, 7, 3, 7, 3.
      for (int k = 0; k < a; ++k) emitPx(four ? ((k & 1) ? (b & 0x0Fu) : (b >> 4)) : b);
      continue;
    }
    if (b == 0) {  // end of line
      x = 0;
      ++y;
    } else if (b == 1) {  // end of bitmap
      return true;
    } else if (b == 2) {  // delta
      // A delta moves right and up without drawing, so the pixels it skips keep what the target
      // held before.
      if (i + 2 > v.bitsSize) return false;
      x += v.bits[i];
      y += v.bits[i + 1];
      i += 2;
    } else {  // absolute run of b pixels
      // A literal run of 5 pixels takes 5 bytes in RLE8 and 3 in RLE4, where the last low half is
      // unused.
      std::size_t bytes = four ? (std::size_t(b) + 1) / 2 : b;
      if (i + bytes > v.bitsSize) return false;
      for (int k = 0; k < b; ++k) {
        std::uint8_t byte = v.bits[i + (four ? std::size_t(k / 2) : std::size_t(k))];
        emitPx(four ? ((k & 1) ? (byte & 0x0Fu) : (byte >> 4)) : byte);
      }
      // Literal data is padded to an even length, so 3 bytes advance i by 4. Without this the next
      // pair would be read one byte off.
      i += (bytes + 1) & ~std::size_t(1);
    }
  }
  return true;
}

// Writes a decoded DIB into a bitmap (converting colours to the bitmap's form).
bool FillBitmap(BitmapObj* b, const DibView& v, int startScan, int scanLines) {
  Surf& s = b->surf;
  // With equal depth and matching colours the indexes go through unchanged. This skips the colour
  // search and keeps apart two entries of the same colour, which a search by colour alone would
  // merge.
  bool sameTable = s.bpp <= 8 && s.bpp == v.bpp && v.ncolors <= s.tableSize &&
                   std::memcmp(s.table, v.colors, sizeof(RGBQUAD) * size_t(v.ncolors)) == 0;
  // Matching is done once for each table entry and not for each pixel. Indexes past the DIB's
  // colours are matched as black unless the tables are the same.
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) {
    COLORREF c = i < v.ncolors ? RGB(v.colors[i].rgbRed, v.colors[i].rgbGreen, v.colors[i].rgbBlue) : 0;
    lut[i] = sameTable ? std::uint32_t(i) : s.Nearest(c);
  }
  // Scan lines count from the bottom of the DIB.
  int yTopMin = v.h - (startScan + scanLines), yTopMax = v.h - 1 - startScan;
  if (!v.bottomUp) {
    yTopMin = startScan;
    yTopMax = startScan + scanLines - 1;
  }
  return DecodePixels(v, [&](int x, int y, std::uint32_t val, bool isIndex) {
    if (y < yTopMin || y > yTopMax || x >= s.w || y >= s.h) return;
    std::uint32_t out;
    if (isIndex) out = lut[val & 0xFF];
    else out = s.Nearest(RGB(BYTE(val >> 16), BYTE(val >> 8), BYTE(val)));
    s.Put(x, y, out);
  });
}

// Builds a view from a caller's header and separate pixels. bits may be null when only the header
// matters, as in CreateDIBSection. Palette indexes are looked up in the palette selected in hdc,
// or in the static one without a DC.
bool ViewFromInfo(const BITMAPINFO* bmi, const void* bits, UINT usage, HDC hdc, DibView* v) {
  if (!bmi) return false;
  const auto* hdr = reinterpret_cast<const std::uint8_t*>(bmi);
  std::size_t used = 0;
  HPALETTE pal = hdc ? reinterpret_cast<HPALETTE>(GetCurrentObject(hdc, OBJ_PAL)) : nullptr;
  if (!ParseHeader(hdr, sizeof(BITMAPINFO), usage, pal, v, &used)) return false;
  v->bits = static_cast<const std::uint8_t*>(bits);
  v->bitsSize = kUnknown;
  // The caller passes no pixel size. DecodePixels refuses run-length data without a bound, so such
  // a DIB needs biSizeImage to be filled in.
  if (v->compression != BI_RGB && bmi->bmiHeader.biSize >= 40 && bmi->bmiHeader.biSizeImage)
    v->bitsSize = bmi->bmiHeader.biSizeImage;
  return true;
}

// Makes an unregistered bitmap with the view's size, row order and colours, but no pixels. The
// caller must pass it to AddBitmap or delete it.
BitmapObj* NewFromView(const DibView& v, int bpp) {
  BitmapObj* b = NewBitmap(v.w, v.h, bpp, true, v.bottomUp);
  if (bpp <= 8) {
    for (int i = 0; i < v.ncolors; ++i) b->colors[i] = v.colors[i];
    // The table size is kept at 1 or more even when the DIB brought no colours, while biClrUsed
    // records the real count.
    b->surf.tableSize = std::max(v.ncolors, 1);
    b->header.biClrUsed = DWORD(v.ncolors);
  }
  return b;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || !WinBitmapSizeUsable(width, height)) return nullptr;
  // Depths are rounded to the three forms made here: 1 stays 1, 2 to 8 become 8, and anything
  // higher becomes 32.
  int bpp = bitsPerPixel == 1 ? 1 : bitsPerPixel <= 8 ? 8 : 32;
  BitmapObj* b = NewBitmap(width, height, bpp, false, false);
  if (bpp == 8) {
    for (int i = 0; i < 256; ++i) {
      const PALETTEENTRY& e = StaticPalette()[i];
      b->colors[i] = {e.peBlue, e.peGreen, e.peRed, 0};
    }
  }
  // This is a raw copy in the bitmap's own storage layout, and it reads storage.size() bytes from
  // bits.
  if (bits) std::memcpy(b->storage.data(), bits, b->storage.size());
  return AddBitmap(b);
}

// The new bitmap follows the one selected in hdc: monochrome gives monochrome, and a paletted one
// gives the same depth with a copy of its colours. Anything else, or no DC, gives 32 bits.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (!WinBitmapSizeUsable(width, height)) return nullptr;
  BitmapObj* cur = hdc ? BitmapOf(GetCurrentObject(hdc, OBJ_BITMAP)) : nullptr;
  if (cur && cur->surf.bpp == 1) return CreateBitmap(width, height, 1, 1, nullptr);
  if (cur && cur->surf.bpp <= 8) {
    BitmapObj* b = NewBitmap(width, height, cur->surf.bpp, cur->dib, true);
    std::memcpy(b->colors, cur->colors, sizeof b->colors);
    b->surf.tableSize = cur->surf.tableSize;
    return AddBitmap(b);
  }
  return AddBitmap(NewBitmap(width, height, 32, false, false));
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE, DWORD) {
  // Cleared first, so that a caller who looks only at the pointer sees null after a failure.
  if (bits) *bits = nullptr;
  DibView v;
  // The caller writes pixels straight into the section, so only uncompressed layouts are accepted.
  if (!ViewFromInfo(bmi, nullptr, usage, hdc, &v) || v.compression != BI_RGB) return nullptr;
  BitmapObj* b = NewFromView(v, v.bpp);
  HBITMAP h = AddBitmap(b);
  // The pointer leads into the bitmap's own storage, so the caller must not free it.
  if (bits) *bits = b->storage.data();
  return h;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage) {
  if (!header) return nullptr;
  int w = header->biSize == 12 ? reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcWidth : header->biWidth;
  // Held in a wider type so that negating the most negative 32-bit height cannot overflow.
  long long h = header->biSize == 12 ? reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcHeight : header->biHeight;
  if (h < 0) h = -h;
  if (!WinBitmapSizeUsable(w, h)) return nullptr;
  BitmapObj* b = NewBitmap(w, int(h), 32, false, false);
  // The pixels are read only with CBM_INIT and both pointers given; otherwise the bitmap is
  // returned without drawing. The bitmap is 32 bits deep whatever the DIB's depth.
  if ((init & CBM_INIT) && bits && bmi) {
    DibView v;
    if (!ViewFromInfo(bmi, bits, usage, hdc, &v) || !FillBitmap(b, v, 0, v.h)) {
      // The bitmap has not been given to AddBitmap yet, so it is deleted directly.
      delete b;
      return nullptr;
    }
  }
  return AddBitmap(b);
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* bmi,
              UINT usage) {
  BitmapObj* b = BitmapOf(bitmap);
  DibView v;
  if (!b || !bits || !ViewFromInfo(bmi, bits, usage, hdc, &v)) return 0;
  if (startScan >= UINT(v.h)) return 0;
  // Limited to the scans that exist, by subtraction, so that a huge count cannot overflow a sum.
  // With h = 10, startScan = 8 and scanLines = 5, two scans are set and 2 is returned.
  scanLines = std::min<UINT>(scanLines, UINT(v.h) - startScan);
  // Run-length rows have no fixed offset, so the stream is decoded from its start and FillBitmap
  // keeps only the requested scans.
  if (v.compression != BI_RGB) {
    if (!FillBitmap(b, v, int(startScan), int(scanLines))) return 0;
    return int(scanLines);
  }
  // The bits hold scanLines rows starting at scan line startScan (scan 0 = the bottom row of a
  // bottom-up DIB).
  Surf& s = b->surf;
  bool same = s.bpp == v.bpp && s.bpp <= 8 && v.ncolors <= s.tableSize &&
              std::memcmp(s.table, v.colors, sizeof(RGBQUAD) * size_t(v.ncolors)) == 0;
  std::size_t stride = std::size_t(v.Stride());
  for (UINT k = 0; k < scanLines; ++k) {
    // Row k of the buffer is scan startScan + k. With h = 10 and startScan = 2, the first buffer
    // row goes to top row 7 of a bottom-up DIB.
    int yTop = v.bottomUp ? v.h - 1 - int(startScan + k) : int(startScan + k);
    if (yTop < 0 || yTop >= s.h) continue;
    // Each row is decoded as a DIB of height 1. The row order then has no effect inside
    // DecodePixels, and yTop alone decides where the row lands.
    DibView one = v;
    one.h = 1;
    one.bits = v.bits + stride * k;
    one.bitsSize = stride;
    DecodePixels(one, [&](int x, int, std::uint32_t val, bool isIndex) {
      if (x >= s.w) return;
      COLORREF c = isIndex ? (int(val) < v.ncolors ? RGB(v.colors[val].rgbRed, v.colors[val].rgbGreen, v.colors[val].rgbBlue) : 0)
                           : RGB(BYTE(val >> 16), BYTE(val >> 8), BYTE(val));
      s.Put(x, yTop, (isIndex && same) ? val : s.Nearest(c));
    });
  }
  return int(scanLines);
}

// Fills in the header and colour table even when bits is null, in which case it returns the
// bitmap's height. With bits it returns the rows written. bmi needs room for the colours of the
// chosen depth, up to 256.
int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* bmi, UINT) {
  BitmapObj* b = BitmapOf(bitmap);
  if (!b || !bmi) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  const Surf& s = b->surf;
  if (h.biBitCount == 0) h.biBitCount = WORD(s.bpp == 4 ? 4 : s.bpp);
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  h.biSize = 40;
  h.biWidth = s.w;
  // A negative height is kept only when pixels are requested, where it selects top-down output.
  if (h.biHeight == 0 || !bits) h.biHeight = s.h;
  h.biPlanes = 1;
  h.biCompression = BI_RGB;
  int stride = ((s.w * bpp + 31) / 32) * 4;
  h.biSizeImage = DWORD(stride * s.h);
  int n = bpp <= 8 ? (1 << bpp) : 0;
  h.biClrUsed = DWORD(n);
  // The colour table: the bitmap's own, else the static palette.
  for (int i = 0; i < n; ++i) {
    if (s.bpp <= 8 && i < s.tableSize) bmi->bmiColors[i] = s.table[i];
    else {
      // At 1 bit the two fallback colours are the first and last entries of the static palette,
      // not entries 0 and 1.
      const PALETTEENTRY& e = StaticPalette()[(bpp == 1 ? (i ? 255 : 0) : i) & 0xFF];
      bmi->bmiColors[i] = {e.peBlue, e.peGreen, e.peRed, 0};
    }
  }
  if (!bits) return s.h;
  bool topDown = h.biHeight < 0;
  // A start at or past the last row gives 0 rows instead of a negative count.
  int rows = std::min<int>(int(scanLines), std::max(0, s.h - int(startScan)));
  Surf out;
  out.w = s.w;
  out.h = s.h;
  out.bpp = bpp;
  out.stride = stride;
  out.bottomUp = !topDown;
  out.bits = static_cast<std::uint8_t*>(bits) - (topDown ? 0 : 0);
  out.table = bmi->bmiColors;
  out.tableSize = n;
  bool sameTable = s.bpp == bpp && bpp <= 8;
  for (int k = 0; k < rows; ++k) {
    // Bottom-up output starts at the lowest requested scan: with s.h = 10 and startScan = 2, the
    // first row written is top row 7.
    int yTop = topDown ? int(startScan) + k : s.h - 1 - (int(startScan) + k);
    std::uint8_t* row = static_cast<std::uint8_t*>(bits) + std::size_t(stride) * std::size_t(k);
    // A surface one row high is laid over each output row, so Put and Nearest do the packing and
    // matching at the requested depth.
    Surf line = out;
    line.h = 1;
    line.bits = row;
    for (int x = 0; x < s.w; ++x) {
      std::uint32_t v = s.Get(x, yTop);
      // At equal paletted depth the table above came from the bitmap itself, so the indexes are
      // copied unchanged.
      line.Put(x, 0, sameTable ? v : line.Nearest(s.ColorOf(v)));
    }
  }
  return rows;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  BitmapObj* b = BitmapOf(GetCurrentObject(hdc, OBJ_BITMAP));
  if (!b || b->surf.bpp > 8 || !colors) return 0;
  UINT n = UINT(1 << b->surf.bpp);
  if (start >= n) return 0;
  // Cut to the end of the table: at 8 bits, start = 250 with count = 20 sets 6 entries and returns
  // 6.
  count = std::min(count, n - start);
  for (UINT i = 0; i < count; ++i) b->colors[start + i] = colors[i];
  // Called after the entries are written, so that it sees the new colours.
  b->ColorsChanged();
  // The table in use can only grow here; setting a few early entries does not shorten it.
  b->surf.tableSize = std::max<int>(b->surf.tableSize, int(start + count));
  return count;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  BitmapObj* b = BitmapOf(GetCurrentObject(hdc, OBJ_BITMAP));
  if (!b || b->surf.bpp > 8 || !colors) return 0;
  // The limit is the number of entries in use, which may be smaller than the depth allows.
  UINT n = UINT(b->surf.tableSize);
  if (start >= n) return 0;
  count = std::min(count, n - start);
  for (UINT i = 0; i < count; ++i) colors[i] = b->colors[start + i];
  return count;
}

// Copies raw storage bytes, row padding included, with no conversion. At most the bitmap's size is
// copied, and the count is returned.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* out) {
  BitmapObj* b = BitmapOf(bitmap);
  if (!b || !out || size <= 0) return 0;
  LONG n = std::min<LONG>(size, LONG(b->storage.size()));
  std::memcpy(out, b->storage.data(), size_t(n));
  return n;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  BitmapObj* b = BitmapOf(bitmap);
  if (!b || !bits) return 0;
  DWORD n = std::min<DWORD>(size, DWORD(b->storage.size()));
  std::memcpy(b->storage.data(), bits, n);
  return LONG(n);
}

// Turns a DIB into a registered bitmap for one drawing call. The caller must delete it, after
// selecting it out of any DC.
static HBITMAP TempFromDib(HDC hdc, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  DibView v;
  if (!ViewFromInfo(bmi, bits, usage, hdc, &v)) return nullptr;
  BitmapObj* b = NewFromView(v, v.bpp <= 8 ? 8 : 32);
  if (!FillBitmap(b, v, 0, v.h)) {
    delete b;
    return nullptr;
  }
  return AddBitmap(b);
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  HBITMAP tmp = TempFromDib(hdc, bits, bmi, usage);
  if (!tmp) return 0;
  BitmapObj* b = BitmapOf(tmp);
  // sy counts from the bottom of the DIB for bottom-up pictures.
  int top = b->surf.bottomUp ? b->surf.h - sy - sh : sy;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, tmp);
  StretchBlt(hdc, x, y, w, h, mem, sx, top, sw, sh, rop);
  // The old bitmap goes back first, so that tmp is no longer selected when the DC and then the
  // bitmap are deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tmp);
  return sh;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT, UINT scanLines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
  HBITMAP tmp = TempFromDib(hdc, bits, bmi, usage);
  if (!tmp) return 0;
  BitmapObj* b = BitmapOf(tmp);
  // The same flip as in StretchDIBits, with the height drawn in place of the source height.
  int top = b->surf.bottomUp ? b->surf.h - sy - int(h) : sy;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, tmp);
  BitBlt(hdc, x, y, int(w), int(h), mem, sx, top, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tmp);
  return int(scanLines);
}

// ---- BMP files ----

static bool ViewFromBmp(const void* data, size_t size, DibView* v) {
  if (!data || size < 12) return false;
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t fileOff = 0;
  std::size_t bitsOff = 0;
  // The 14-byte file header is optional. Without it the data is taken as a packed DIB, whose
  // pixels follow the colour table.
  if (size >= 14 && p[0] == 'B' && p[1] == 'M') {
    fileOff = 14;
    bitsOff = RdU32(p + 10);
  }
  std::size_t used = 0;
  std::size_t avail = size - fileOff;
  // The header and table must end where the pixels begin. This also gives a core header its colour
  // count: with pixels at offset 74 there are 60 bytes, and (60 - 12) / 3 = 16 colours.
  if (bitsOff > fileOff && bitsOff <= size) avail = bitsOff - fileOff;
  if (!ParseHeader(p + fileOff, avail, DIB_RGB_COLORS, nullptr, v, &used)) return false;
  std::size_t start = fileOff + used;
  // The file's own offset is used when it lies past the table and within the data, which allows a
  // gap between them. Otherwise the pixels are taken to follow the table directly.
  if (bitsOff && bitsOff >= start && bitsOff <= size) start = bitsOff;
  v->bits = p + start;
  v->bitsSize = size - start;
  return true;
}

HBITMAP WinCreateBitmapFromBmp(const void* data, size_t size) {
  DibView v;
  if (!ViewFromBmp(data, size, &v)) return nullptr;
  // 4-bit pictures are stored at 8 bits and 24-bit ones at 32; only 1 bit keeps its depth.
  int bpp = v.bpp == 1 ? 1 : v.bpp <= 8 ? 8 : 32;
  BitmapObj* b = NewFromView(v, bpp);
  if (!FillBitmap(b, v, 0, v.h)) {
    delete b;
    return nullptr;
  }
  return AddBitmap(b);
}

// Gives back one block with a 40-byte header, 4-byte colours and uncompressed bottom-up pixels,
// whatever form the input had. On success the caller owns it and frees it with WinFreeDecodedBmp.
// On failure both outputs are null and 0.
BOOL WinDecodeBmp(const void* data, size_t size, std::uint8_t** outPacked, size_t* outSize) {
  if (!outPacked || !outSize) return FALSE;
  *outPacked = nullptr;
  *outSize = 0;
  DibView v;
  if (!ViewFromBmp(data, size, &v)) return FALSE;
  // 32-bit input is written at 24 bits, as the decoder drops its fourth byte. Run-length input
  // keeps its depth and only loses the compression.
  int bpp = v.bpp == 32 ? 24 : v.bpp;
  int stride = ((v.w * bpp + 31) / 32) * 4;
  int n = bpp <= 8 ? v.ncolors : 0;
  size_t total = 40 + size_t(n) * 4 + size_t(stride) * size_t(v.h);
  // Zeroed at the start, so row padding and pixels skipped by an RLE stream come out as 0.
  auto* out = new std::uint8_t[total]();
  BITMAPINFOHEADER h;
  h.biWidth = v.w;
  h.biHeight = v.h;
  h.biBitCount = WORD(bpp);
  h.biSizeImage = DWORD(stride * v.h);
  h.biClrUsed = DWORD(n);
  std::memcpy(out, &h, 40);
  std::memcpy(out + 40, v.colors, size_t(n) * 4);
  Surf s;
  s.w = v.w;
  s.h = v.h;
  s.bpp = bpp;
  s.stride = stride;
  s.bottomUp = true;
  s.bits = out + 40 + size_t(n) * 4;
  // Indexes are written as they are, since the table was copied unchanged.
  bool ok = DecodePixels(v, [&](int x, int y, std::uint32_t val, bool) { s.Put(x, y, val); });
  if (!ok) {
    delete[] out;
    return FALSE;
  }
  *outPacked = out;
  *outSize = total;
  return TRUE;
}

void WinFreeDecodedBmp(std::uint8_t* packed) { delete[] packed; }

BOOL WinSaveBitmapPng(HBITMAP bitmap, LPCSTR path) {
  BitmapObj* b = BitmapOf(bitmap);
  if (!b || !path || b->surf.w <= 0 || b->surf.h <= 0) return FALSE;
  EnsureApp();
  QImage img(b->surf.w, b->surf.h, QImage::Format_RGB32);
  for (int y = 0; y < b->surf.h; ++y)
    for (int x = 0; x < b->surf.w; ++x) {
      // Goes through the bitmap's colour table where it has one, so paletted bitmaps are saved in
      // their real colours.
      COLORREF c = b->surf.ColorOf(b->surf.Get(x, y));
      img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return img.save(QString::fromLocal8Bit(path), "PNG");
}
