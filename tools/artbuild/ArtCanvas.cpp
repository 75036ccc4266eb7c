/*
 * Draws shapes into a canvas of 8-bit colour indexes stored row by row, and supplies dither
 * thresholds and repeatable noise for texturing. The drawing functions write through PutPixel,
 * which drops anything outside the canvas, so shapes may extend past its edges. Lines are built
 * from filled squares, while polygons and ellipses decide by pixel centres, half a unit in from
 * the whole coordinates. The noise functions build on each other: a hash gives values at grid
 * points, these are blended smoothly, and several scales are added up.
 */
#include "tools/artbuild/ArtCanvas.h"

#include <algorithm>
#include <cmath>

Canvas MakeCanvas(int width, int height, std::uint8_t fill) {
  Canvas c;
  // Negative sizes become an empty canvas. Widening both sides to size_t before multiplying keeps
  // a large area from overflowing int.
  c.width = std::max(width, 0);
  c.height = std::max(height, 0);
  c.pixels.assign(static_cast<size_t>(c.width) * static_cast<size_t>(c.height), fill);
  return c;
}

std::uint8_t GetPixel(const Canvas& c, int x, int y) {
  // Outside the canvas the answer is 0, which a caller cannot tell from a real pixel of index 0.
  if (x < 0 || y < 0 || x >= c.width || y >= c.height) return 0;
  return c.pixels[static_cast<size_t>(y) * c.width + x];
}

void PutPixel(Canvas& c, int x, int y, std::uint8_t index) {
  if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
  c.pixels[static_cast<size_t>(y) * c.width + x] = index;
}

void FillRect(Canvas& c, int x, int y, int w, int h, std::uint8_t index) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) PutPixel(c, i, j, index);
}

void FrameRect(Canvas& c, int x, int y, int w, int h, std::uint8_t index) {
  // Without this check a width of 0 would still draw the right edge, at column x - 1.
  if (w <= 0 || h <= 0) return;
  FillRect(c, x, y, w, 1, index);
  FillRect(c, x, y + h - 1, w, 1, index);
  FillRect(c, x, y, 1, h, index);
  FillRect(c, x + w - 1, y, 1, h, index);
}

void DrawLine(Canvas& c, ArtPoint a, ArtPoint b, std::uint8_t index, double pen) {
  double dx = b.x - a.x, dy = b.y - a.y;
  // Takes at least two steps per pixel along the longer axis, so no gaps appear. The added 1 keeps
  // steps above zero when both ends coincide, as t divides by it. From (0,0) to (3,1) there are 7
  // steps and 8 stamps.
  int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)) * 2)) + 1;
  // Centres the square on the line: pen 3 starts one pixel before the point. Pen 2 cannot be
  // centred and covers the point and the next pixel.
  int lo = static_cast<int>(std::floor((pen - 1) / 2));
  int size = std::max(1, static_cast<int>(std::lround(pen)));
  for (int s = 0; s <= steps; ++s) {
    double t = static_cast<double>(s) / steps;
    int x = static_cast<int>(std::lround(a.x + dx * t));
    int y = static_cast<int>(std::lround(a.y + dy * t));
    FillRect(c, x - lo, y - lo, size, size, index);
  }
}

void FillPolygon(Canvas& c, const std::vector<ArtPoint>& pts, std::uint8_t index) {
  if (pts.size() < 3) return;
  double ymin = pts[0].y, ymax = pts[0].y;
  for (const ArtPoint& p : pts) {
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  // Limiting the rows to the canvas avoids scanning empty ones; columns are left to PutPixel.
  int y0 = std::max(0, static_cast<int>(std::floor(ymin)));
  int y1 = std::min(c.height - 1, static_cast<int>(std::ceil(ymax)));
  std::vector<double> xs;
  for (int y = y0; y <= y1; ++y) {
    double sy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      ArtPoint p = pts[i], q = pts[(i + 1) % pts.size()];
      // Each edge includes its upper end but not its lower one, so a vertex lying exactly on the
      // scan line is not counted twice where two edges continue through it. Horizontal edges never
      // match, which also rules out a division by zero.
      if ((p.y <= sy && q.y > sy) || (q.y <= sy && p.y > sy))
        xs.push_back(p.x + (sy - p.y) * (q.x - p.x) / (q.y - p.y));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings are taken in pairs, and the space between pairs stays empty, so overlapping
    // parts of an outline can leave holes.
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Keeps the pixels whose centres lie in the span: crossings at 2.0 and 5.0 fill columns 2, 3
      // and 4.
      int xa = static_cast<int>(std::ceil(xs[k] - 0.5));
      int xb = static_cast<int>(std::floor(xs[k + 1] - 0.5));
      for (int x = xa; x <= xb; ++x) PutPixel(c, x, y, index);
    }
  }
}

void FillEllipse(Canvas& c, double cx, double cy, double rx, double ry, std::uint8_t index) {
  if (rx <= 0 || ry <= 0) return;
  int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
  int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      if (u * u + v * v <= 1.0) PutPixel(c, x, y, index);
    }
}

void FrameEllipse(Canvas& c, double cx, double cy, double rx, double ry, std::uint8_t index,
                  double pen) {
  if (rx <= 0 || ry <= 0) return;
  int y0 = static_cast<int>(std::floor(cy - ry - 1)), y1 = static_cast<int>(std::ceil(cy + ry + 1));
  int x0 = static_cast<int>(std::floor(cx - rx - 1)), x1 = static_cast<int>(std::ceil(cx + rx + 1));
  // The band grows inward from the outer radii. Once pen reaches either radius, no inner ellipse
  // is left and the whole shape is filled.
  double irx = std::max(rx - pen, 0.0), iry = std::max(ry - pen, 0.0);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double px = x + 0.5 - cx, py = y + 0.5 - cy;
      double u = px / rx, v = py / ry;
      bool inOuter = u * u + v * v <= 1.0;
      bool inInner = irx > 0 && iry > 0 &&
                     (px / irx) * (px / irx) + (py / iry) * (py / iry) < 1.0;
      if (inOuter && !inInner) PutPixel(c, x, y, index);
    }
}

void Blit(Canvas& dst, const Canvas& src, int x, int y, int transparent) {
  for (int j = 0; j < src.height; ++j)
    for (int i = 0; i < src.width; ++i) {
      std::uint8_t v = src.pixels[static_cast<size_t>(j) * src.width + i];
      // The comparison is made as int, so a transparent value outside 0 to 255, such as -1, copies
      // all pixels.
      if (v != transparent) PutPixel(dst, x + i, y + j, v);
    }
}

int DitherThreshold(int x, int y) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The mask repeats the 4 x 4 table in both directions and also works for negative coordinates,
  // where -1 selects entry 3. Each value from 0 to 15 occurs once per block.
  return kBayer[y & 3][x & 3];
}

namespace {
// The same inputs give the same result on each run, since unsigned arithmetic wraps in a defined
// way. x and y enter at different stages, so swapping them generally gives another value.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

double Lattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  // The low 24 bits are scaled to 0 to 1, with both ends possible.
  return (Hash(x, y, seed) & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

double ValueNoise(double x, double y, std::uint32_t seed) {
  // Rounding down, not toward zero, keeps the fractions within 0 to 1 for negative coordinates, so
  // the pattern continues across the axes.
  double fx = std::floor(x), fy = std::floor(y);
  auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
  double tx = x - fx, ty = y - fy;
  // This curve is flat at 0 and 1, which hides the grid lines where cells meet: 0.25 becomes
  // 0.0625 x 2.5 = 0.15625.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}
}  // namespace

double FractalNoise(double x, double y, double cell, int octaves, std::uint32_t seed) {
  double sum = 0, weight = 0, amp = 1, scale = 1 / std::max(cell, 1e-6);
  for (int o = 0; o < octaves; ++o) {
    // A separate seed for each octave keeps the layers from lining up at the origin, where all
    // scales share the same grid point.
    sum += amp * ValueNoise(x * scale, y * scale, seed + static_cast<std::uint32_t>(o) * 7919u);
    weight += amp;
    amp *= 0.5;
    scale *= 2;
  }
  // Dividing by the total weight, 1.75 for three octaves, keeps the result in 0 to 1 for any
  // number of them. With no octaves the result is 0.
  return weight > 0 ? sum / weight : 0;
}
