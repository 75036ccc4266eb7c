// Device bitmaps, palettes and the colour match, on the platform's drawing layer.
#include <cstring>

#include "shell/PackedPictures.h"
#include "state/ResourceFile.h"


namespace {
// Header and colour table of a packed picture as a BITMAPINFO.
void FillInfo(const uint8_t* dib, BITMAPINFO* info) {
  *info = BITMAPINFO{};
  std::memcpy(&info->bmiHeader, dib, sizeof info->bmiHeader);
  info->bmiHeader.biSize = sizeof info->bmiHeader;
  uint32_t colors = DibClrUsed(dib);
  if (colors > 256) colors = 256;
  std::memcpy(info->bmiColors, dib + DibHeaderSize(dib), colors * sizeof(RGBQUAD));
}
}  // namespace

HBITMAP LoadDIB(HMODULE module, int id, HPALETTE palette) {
  return LoadDIB(module, MAKEINTRESOURCE(id), palette);
}

HBITMAP LoadDIB(HMODULE module, const char* name, HPALETTE palette) {
  uint8_t* dib = LoadRawDIB(module, name);
  if (!dib) return nullptr;
  BITMAPINFO info;
  FillInfo(dib, &info);
  HDC screen = GetDC(nullptr);
  HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
  if (palette) RealizePalette(screen);
  HBITMAP bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, DibPixels(dib), &info,
                                  DIB_RGB_COLORS);
  if (old) SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
  FreeRawDIB(dib);
  return bitmap;
}

HPALETTE ExtractPalette(HMODULE module, int id) {
  uint8_t* dib = LoadRawDIB(module, id);
  if (!dib) return nullptr;
  uint32_t n = DibClrUsed(dib);
  if (n == 0 || n > 256) {
    FreeRawDIB(dib);
    return nullptr;
  }
  LOGPALETTE lp;
  lp.palVersion = 0x300;
  lp.palNumEntries = WORD(n);
  const uint8_t* table = dib + DibHeaderSize(dib);
  for (uint32_t i = 0; i < 256; ++i) lp.palPalEntry[i] = PALETTEENTRY{};
  for (uint32_t i = 0; i < n; ++i) {
    lp.palPalEntry[i].peBlue = table[i * 4];
    lp.palPalEntry[i].peGreen = table[i * 4 + 1];
    lp.palPalEntry[i].peRed = table[i * 4 + 2];
    lp.palPalEntry[i].peFlags = 0;
  }
  // The twenty static colours keep their places.
  HDC screen = GetDC(nullptr);
  PALETTEENTRY system[256];
  GetSystemPaletteEntries(screen, 0, 256, system);
  ReleaseDC(nullptr, screen);
  for (int i = 0; i < 10; ++i) lp.palPalEntry[i] = system[i];
  if (n == 256)
    for (int i = 246; i < 256; ++i) lp.palPalEntry[i] = system[i];
  for (PALETTEENTRY& e : lp.palPalEntry) e.peFlags = 0;
  FreeRawDIB(dib);
  return CreatePalette(&lp);
}

void ColorMatchDib(uint8_t* dib, HPALETTE palette) {
  if (!dib || !palette) return;
  uint8_t table[256] = {};
  uint32_t n = DibClrUsed(dib);
  const uint8_t* colors = dib + DibHeaderSize(dib);
  for (uint32_t i = 0; i < n && i < 256; ++i)
    table[i] = uint8_t(GetNearestPaletteIndex(
        palette, RGB(colors[i * 4 + 2], colors[i * 4 + 1], colors[i * 4])));
  ColorMatchDibTable(dib, table);
}

BOOL WinDrawBitmap(HDC dc, HBITMAP bitmap, const RECT*, POINT at, COLORREF, int, UINT) {
  if (!dc || !bitmap) return FALSE;
  BITMAP bm;
  if (!GetObject(bitmap, sizeof bm, &bm)) return FALSE;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BOOL result = BitBlt(dc, at.x, at.y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  return result;
}

HBITMAP MakeDeviceBitmap(const DibImage& image, HPALETTE palette) {
  BITMAPINFO info;
  info = BITMAPINFO{};
  const DibHeader& h = image.Header;
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biWidth = h.Width;
  info.bmiHeader.biHeight = h.Height;
  info.bmiHeader.biBitCount = h.BitCount;
  info.bmiHeader.biCompression = h.Compression;
  info.bmiHeader.biSizeImage = uint32_t(image.Bits.size());
  info.bmiHeader.biClrUsed = uint32_t(image.Colors.size());
  for (size_t i = 0; i < image.Colors.size() && i < 256; ++i)
    info.bmiColors[i] = RGBQUAD{image.Colors[i].Blue, image.Colors[i].Green, image.Colors[i].Red, 0};
  if (image.Bits.empty()) return nullptr;
  HDC screen = GetDC(nullptr);
  HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
  HBITMAP bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, image.Bits.data(), &info,
                                  DIB_RGB_COLORS);
  if (old) SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
  return bitmap;
}
