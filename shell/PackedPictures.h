// Packed pictures (a 40-byte bitmap information header, its colour table and bottom-up pixel
// rows padded to 4 bytes, in one block) loaded from bitmap resources, with RLE8 pictures
// decoded; device bitmaps and palettes made from them; the colour match to the game palette.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Win.h"

// --- Fields of a packed picture's header, read by offset ------------------------------------------
uint32_t DibHeaderSize(const uint8_t* dib);
int32_t DibWidth(const uint8_t* dib);
int32_t DibHeight(const uint8_t* dib);        // negative: rows stored top-down
uint16_t DibBitCount(const uint8_t* dib);
uint32_t DibCompression(const uint8_t* dib);
uint32_t DibSizeImage(const uint8_t* dib);
uint32_t DibClrUsed(const uint8_t* dib);
// Padded bytes of one row: ((bits x width + 31) AND NOT 31) / 8.
uint32_t DibRowStride(const uint8_t* dib);
// Where the pixels start: header size + colour count x 4 (+ 12 for bit-field masks).
uint8_t* DibPixels(uint8_t* dib);
const uint8_t* DibPixels(const uint8_t* dib);
// Size of the whole block made by LoadRawDIB.
size_t DibBlockSize(const uint8_t* dib);

// Makes a packed picture from the bytes of a bitmap resource (resourceSize bytes): the image
// size and colour count filled in, RLE8 decoded. Null when the header is not usable, when the
// picture is larger than the drawing layer makes bitmaps (WinBitmapSizeUsable), when the sizes
// it states exceed the resource, or for compressions other than none, RLE8 and bit fields.
uint8_t* MakeRawDIB(const uint8_t* resource, size_t resourceSize);
// The packed picture of bitmap resource id of module; null when the module has none.
uint8_t* LoadRawDIB(HMODULE module, int id);
// The same for a resource named by text (MAKEINTRESOURCE(id) also works).
uint8_t* LoadRawDIB(HMODULE module, const char* name);
void FreeRawDIB(uint8_t* dib);

// Rewrites every pixel byte b of an 8-bit packed picture as table[b] (the game palette index
// chosen for colour table entry b). Entries beyond the picture's colour count map to 0.
void ColorMatchDibTable(uint8_t* dib, const uint8_t table[256]);

// --- Device bitmaps and palettes -------------------------------------------------------------------
// A bitmap compatible with the screen made from bitmap resource id of module (colours from its
// colour table, drawn through the palette); the caller deletes it. Null when the module lacks it.
HBITMAP LoadDIB(HMODULE module, int id, HPALETTE palette);
HBITMAP LoadDIB(HMODULE module, const char* name, HPALETTE palette);
// A palette of the picture's colours (its colour count, at most 256), with the first ten and, for
// 256 entries, the last ten taken from the system palette. Null when the module lacks it.
HPALETTE ExtractPalette(HMODULE module, int id);
// Rewrites the pixels of an 8-bit packed picture as the palette's nearest indices.
void ColorMatchDib(uint8_t* dib, HPALETTE palette);
// Reads picture id of the open graphics file and makes a device bitmap of it for the frame
// window, through the game palette for the class pictures (ids below 2 and from 154 up); the
// caller deletes it. Null when the picture is not usable or larger than the program can show.
HBITMAP ReadBitMap(uint16_t id);
// Copies the whole bitmap to dc with its top-left corner at the point.
BOOL WinDrawBitmap(HDC dc, HBITMAP bitmap, const RECT* source, POINT at, COLORREF textColor,
                   int backgroundMode, UINT flags);
