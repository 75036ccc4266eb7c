// GDI internals shared by the drawing, bitmap and text modules.
#pragma once

#include <QRegion>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/WinInternal.h"

namespace winlayer {

// Colours already matched to a colour table (the answers of Surf::Nearest), by a hash of the
// colour; emptied whenever the table changes.
struct NearestCache {
  std::uint32_t key[64] = {};  // the colour with bit 24 set, 0 for an empty slot
  std::uint8_t index[64] = {};
  void Clear() {
    for (std::uint32_t& k : key) k = 0;
  }
};

// A pixel surface: 1, 4, 8, 24 or 32 bits a pixel (true-colour pixel values are 0x00RRGGBB).
struct Surf {
  int w = 0;
  int h = 0;
  int bpp = 32;
  int stride = 0;
  bool bottomUp = false;
  bool alphaFF = false;  // a window surface (Qt RGB32): the top byte is kept at 0xFF
  std::uint8_t* bits = nullptr;
  const RGBQUAD* table = nullptr;
  int tableSize = 0;
  NearestCache* nearest = nullptr;  // the table's matched colours (bitmaps with a table)
  std::uint8_t* Row(int y) const { return bits + std::size_t(bottomUp ? h - 1 - y : y) * std::size_t(stride); }
  std::uint32_t Get(int x, int y) const {
    const std::uint8_t* r = Row(y);
    switch (bpp) {
      case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1u;
      case 4: return (x & 1) ? (r[x >> 1] & 0x0Fu) : (r[x >> 1] >> 4);
      case 8: return r[x];
      case 24: return std::uint32_t(r[3 * x]) | (std::uint32_t(r[3 * x + 1]) << 8) | (std::uint32_t(r[3 * x + 2]) << 16);
      default: return reinterpret_cast<const std::uint32_t*>(r)[x] & 0xFFFFFFu;
    }
  }
  void Put(int x, int y, std::uint32_t v) const {
    std::uint8_t* r = Row(y);
    switch (bpp) {
      case 1:
        if (v & 1) r[x >> 3] |= std::uint8_t(0x80u >> (x & 7));
        else r[x >> 3] &= std::uint8_t(~(0x80u >> (x & 7)));
        break;
      case 4:
        if (x & 1) r[x >> 1] = std::uint8_t((r[x >> 1] & 0xF0) | (v & 0x0F));
        else r[x >> 1] = std::uint8_t((r[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
        break;
      case 8: r[x] = std::uint8_t(v); break;
      case 24:
        r[3 * x] = std::uint8_t(v);
        r[3 * x + 1] = std::uint8_t(v >> 8);
        r[3 * x + 2] = std::uint8_t(v >> 16);
        break;
      default: reinterpret_cast<std::uint32_t*>(r)[x] = (v & 0xFFFFFFu) | (alphaFF ? 0xFF000000u : 0u); break;
    }
  }
  std::uint32_t Mask() const { return bpp == 1 ? 1u : bpp == 4 ? 0xFu : bpp == 8 ? 0xFFu : 0xFFFFFFu; }
  // The colour of a pixel value.
  COLORREF ColorOf(std::uint32_t v) const;
  // The pixel value nearest to a colour (tables: squared distance, lowest index on ties).
  std::uint32_t Nearest(COLORREF c) const;
};

struct BitmapObj {
  std::vector<std::uint8_t> storage;
  Surf surf;
  RGBQUAD colors[256];
  bool dib = false;
  BITMAPINFOHEADER header;
  void* selectedIn = nullptr;
  // The true-colour pixel value of each colour index, made on the first blit to a true-colour
  // surface and dropped whenever the colour table changes.
  std::vector<std::uint32_t> rgbOfIndex;
  NearestCache nearest;
  void Bind() {
    surf.bits = storage.data();
    surf.table = colors;
    surf.nearest = &nearest;
  }
  void ColorsChanged() {
    rgbOfIndex.clear();
    nearest.Clear();
  }
};

// Makes an empty bitmap of the given form (rows zeroed). bpp 1, 4, 8 or 32; DIBs have
// dword-aligned rows, device bitmaps (dib false) word-aligned top-down rows.
BitmapObj* NewBitmap(int w, int h, int bpp, bool dib, bool bottomUp);
HBITMAP AddBitmap(BitmapObj* b);
BitmapObj* BitmapOf(HGDIOBJ h);

// The 20 static colours of the system palette (index 0..9 and 246..255).
const PALETTEENTRY* StaticPalette();  // 256 entries, black between the static ones

QFont FontOf(HFONT f);
void TextMetricsOf(HFONT f, TEXTMETRIC* tm);
int TextWidth(HFONT f, const QString& s);

// Test aid: every blit by the general per-pixel path, for comparison with the fast paths.
void SetBlitByPixel(bool on);

// Sets the pixels where the mask (8-bit coverage, >= 128 = ink) is set to the colour.
void PlotMask(HDC hdc, int x, int y, const QImage& mask, COLORREF color);

}  // namespace winlayer
