// Copies of rectangles between 8-bit packed pictures with one colour index transparent: whole,
// or faded (every other pixel). They write straight into the pixel bytes, so the map symbols can
// be placed by the hundred per redraw. Coordinates count from the top of both pictures; the
// destination may be stored bottom-up or top-down. The target is clipped to the destination and
// the source rectangle to the source picture.
#pragma once

#include <cstdint>

// 1 when anything was copied, else 0. The eleventh argument is not used.
int TransparentBlit(const uint8_t* dstHeader, uint8_t* dstPixels, int x, int y, int width,
                    int height, const uint8_t* srcPixels, const uint8_t* srcHeader, int srcX,
                    int srcY, int unused, uint8_t transparent);
// Only the pixels whose row (from 1 at the block's top) plus column (from 1 at its right) is odd.
int TransparentBlitFaded(const uint8_t* dstHeader, uint8_t* dstPixels, int x, int y, int width,
                         int height, const uint8_t* srcPixels, const uint8_t* srcHeader, int srcX,
                         int srcY, int unused, uint8_t transparent);
int TransparentBlitAlign(const uint8_t* dstHeader, uint8_t* dstPixels, int x, int y, int width,
                         int height, const uint8_t* srcPixels, const uint8_t* srcHeader, int srcX,
                         int srcY, int unused, uint8_t transparent);
// TransparentBlitAlign of the whole source picture.
int TransparentDIBits(const uint8_t* dstHeader, uint8_t* dstPixels, int x, int y,
                      const uint8_t* srcPixels, const uint8_t* srcHeader, int srcX, int srcY,
                      int unused, uint8_t transparent);
