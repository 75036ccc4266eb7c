// The Group window's land renderer: the part of the land and water map in view, as a 1-bit
// picture at any of the eight zooms (rows of 1024 pixels, 128 bytes, most significant bit
// leftmost, set bit water, clear bit land).
#pragma once

#include <cstdint>

inline constexpr int kGroupMapRowBytes = 128;

// Band rows (output rows rendered per band) of a zoom 0..7.
int16_t ZoomBandRows(int16_t zoom);

// Renders the view whose top-left map pixel is (left, top) (multiples of 8) at zoom 0..7
// (32 screen pixels a map pixel at 0 down to a quarter at 7): whole bands until rows + 7 rows
// are covered, so bits must hold rows + 7 rounded up to the zoom's band rows. Zoom 7 writes the
// left 512 pixels of each row only. Cells outside the map are water; any other zoom draws
// nothing.
void BuildMap(int16_t left, int16_t top, int16_t width, int16_t rows, uint8_t* bits, int16_t zoom);
