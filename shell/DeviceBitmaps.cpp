// Device bitmaps, palettes and the colour match, on the platform's drawing layer.
#include <cstring>

#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/PackedPictures.h"
#include "state/ResourceFile.h"

// Whatever the graphics file's reader accepts, the drawing layer can make a bitmap of.
static_assert(kMaxPictureSide <= kMaxBitmapSide && kMaxPicturePixels <= kMaxBitmapPixels);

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

// A device bitmap made in a device context of the window (the screen when null) with the
// palette, when given, selected and realised; colours from the info's colour table.
HBITMAP DeviceBitmap(HWND window, HPALETTE palette, const BITMAPINFO& info, const void* bits) {
  HDC dc = GetDC(window);
  HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
  if (palette) RealizePalette(dc);
  HBITMAP bitmap = CreateDIBitmap(dc, &info.bmiHeader, CBM_INIT, bits, &info, DIB_RGB_COLORS);
  if (old) SelectPalette(dc, old, FALSE);
  ReleaseDC(window, dc);
  return bitmap;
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
  HBITMAP bitmap = DeviceBitmap(nullptr, palette, info, DibPixels(dib));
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

HBITMAP ReadBitMap(uint16_t id) {
  DibImage image;
  if (!ReadBitMapImage(id, &image) || image.Bits.empty()) return nullptr;
  const DibHeader& h = image.Header;
  BITMAPINFO info;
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
  // The class pictures are drawn through the game palette.
  const bool classPicture = id < 2 || id >= 154;
  return DeviceBitmap(hwndFullScreen, classPicture ? hpalUnit : nullptr, info, image.Bits.data());
}
