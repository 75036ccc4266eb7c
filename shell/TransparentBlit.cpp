/*
 * Copies a block between two 8-bit packed pictures, leaving out one colour index. The public
 * functions hand their arguments to Copy and differ in the faded flag; Copy clips the block
 * against both pictures, then turns each row counted from the top into its stored row.
 */
#include "shell/TransparentBlit.h"

#include <algorithm>
#include <cstdlib>

#include "shell/PackedPictures.h"

namespace {
int Copy(const uint8_t* dstHeader, uint8_t* dst, int x, int y, int w, int h, const uint8_t* src,
         const uint8_t* srcHeader, int sx, int sy, uint8_t transparent, bool faded) {
  if (!dstHeader || !dst || !src || !srcHeader || w <= 0 || h <= 0) return 0;
  if (DibBitCount(dstHeader) != 8 || DibBitCount(srcHeader) != 8) return 0;
  // A negative height marks a picture stored top-down. The 64-bit values keep sums such as x + w
  // from overflowing.
  const int64_t dw = DibWidth(dstHeader), dhSigned = DibHeight(dstHeader);
  const int64_t dh = dhSigned < 0 ? -dhSigned : dhSigned;
  const int64_t sw = DibWidth(srcHeader), shSigned = DibHeight(srcHeader);
  const int64_t sh = shSigned < 0 ? -shSigned : shSigned;
  // Clip the target to the destination, moving the source with it.
  int64_t left = x, top = y, right = int64_t(x) + w, bottom = int64_t(y) + h;
  int64_t srcLeft = sx, srcTop = sy;
  // Example: x = -3, sx = 0 and w = 10 give srcLeft = 3, left = 0 and right = 7, so seven columns
  // remain.
  if (left < 0) { srcLeft -= left; left = 0; }
  if (top < 0) { srcTop -= top; top = 0; }
  right = std::min(right, dw);
  bottom = std::min(bottom, dh);
  // Clip the source to the source picture, moving the target with it.
  if (srcLeft < 0) { left -= srcLeft; srcLeft = 0; }
  if (srcTop < 0) { top -= srcTop; srcTop = 0; }
  right = std::min(right, left + (sw - srcLeft));
  bottom = std::min(bottom, top + (sh - srcTop));
  if (left >= right || top >= bottom) return 0;
  const int64_t bw = right - left, bh = bottom - top;
  const int64_t dstStride = DibRowStride(dstHeader), srcStride = DibRowStride(srcHeader);
  for (int64_t r = 0; r < bh; ++r) {
    // Row r of the block counted from its top.
    int64_t srcRow = shSigned < 0 ? srcTop + r : sh - 1 - (srcTop + r);
    int64_t dstRow = dhSigned < 0 ? top + r : dh - 1 - (top + r);
    const uint8_t* s = src + srcRow * srcStride + srcLeft;
    uint8_t* d = dst + dstRow * dstStride + left;
    for (int64_t c = 0; c < bw; ++c) {
      // bw is the clipped width, so the pattern hangs on the right edge of the visible part. In
      // the top row of a block 8 wide, c = 7 gives 1 + 1 = 2 and is skipped, c = 6 gives 3 and is
      // copied.
      if (faded && (((r + 1) + (bw - c)) & 1) == 0) continue;
      if (s[c] != transparent) d[c] = s[c];
    }
  }
  return 1;
}
}  // namespace

int TransparentBlit(const uint8_t* dh, uint8_t* dp, int x, int y, int w, int h, const uint8_t* sp,
                    const uint8_t* sh, int sx, int sy, int, uint8_t t) {
  return Copy(dh, dp, x, y, w, h, sp, sh, sx, sy, t, false);
}
int TransparentBlitFaded(const uint8_t* dh, uint8_t* dp, int x, int y, int w, int h,
                         const uint8_t* sp, const uint8_t* sh, int sx, int sy, int, uint8_t t) {
  return Copy(dh, dp, x, y, w, h, sp, sh, sx, sy, t, true);
}
int TransparentBlitAlign(const uint8_t* dh, uint8_t* dp, int x, int y, int w, int h,
                         const uint8_t* sp, const uint8_t* sh, int sx, int sy, int, uint8_t t) {
  return Copy(dh, dp, x, y, w, h, sp, sh, sx, sy, t, false);
}
int TransparentDIBits(const uint8_t* dh, uint8_t* dp, int x, int y, const uint8_t* sp,
                      const uint8_t* sh, int sx, int sy, int unused, uint8_t t) {
  // Copy rejects a height of 0 or less, so the negative height of a top-down source is turned
  // positive.
  int h = DibHeight(sh);
  return TransparentBlitAlign(dh, dp, x, y, DibWidth(sh), h < 0 ? -h : h, sp, sh, sx, sy, unused,
                              t);
}
