// Textured land pictures: one texel per 2 x 2 map pixels, coloured by the distance from the coast.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/artbuild/ArtBuild.h"

// Makes the textured land pictures from a mask of land and water cells stored row by row.
// SyntheticLandMask invents such a mask from noise and a regional bias; BuildTexture accepts that
// or any other mask, halves it to texels and calls Distance twice, for land to water and water to
// land. Distance and noise together give a height or a depth, which picks a palette ramp and a
// position on it.
LandMask SyntheticLandMask(int width, int height, std::uint32_t seed) {
  LandMask m;
  m.width = width;
  m.height = height;
  m.cells.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double n = FractalNoise(x, y, 220.0, 6, seed);
      // More land towards the north and the east edge, open sea in the south-west.
      double bias = 0.18 * (1.0 - 2.0 * y / height) + 0.12 * (2.0 * x / width - 1.0);
      // The bias runs from -0.30 in the south-west corner to about +0.30 in the north-east, so the
      // noise needed for land falls from 0.86 to about 0.26.
      m.cells[static_cast<size_t>(y) * width + x] = n + bias > 0.56 ? 255 : 0;
    }
  return m;
}

namespace {
// Chamfer distance (3-4 weights, so about 3 per texel) from every cell to the nearest cell
// where `source` holds.
std::vector<int> Distance(const std::vector<std::uint8_t>& source, int w, int h) {
  // A quarter of the maximum leaves room to add 3 or 4 without overflow. Cells keep this value
  // when the source has no cell set, as with a mask of land alone.
  const int kFar = std::numeric_limits<int>::max() / 4;
  std::vector<int> d(source.size());
  for (size_t i = 0; i < source.size(); ++i) d[i] = source[i] ? 0 : kFar;
  auto at = [&](int x, int y) -> int& { return d[static_cast<size_t>(y) * w + x]; };
  // This pass carries distances from the left and above, the next from the right and below. Both
  // work in place and rely on their scan direction; together they cover paths from every side. Two
  // across and one down costs 3 + 4 = 7.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int& v = at(x, y);
      if (x > 0) v = std::min(v, at(x - 1, y) + 3);
      if (y > 0) {
        v = std::min(v, at(x, y - 1) + 3);
        if (x > 0) v = std::min(v, at(x - 1, y - 1) + 4);
        if (x + 1 < w) v = std::min(v, at(x + 1, y - 1) + 4);
      }
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      int& v = at(x, y);
      if (x + 1 < w) v = std::min(v, at(x + 1, y) + 3);
      if (y + 1 < h) {
        v = std::min(v, at(x, y + 1) + 3);
        if (x + 1 < w) v = std::min(v, at(x + 1, y + 1) + 4);
        if (x > 0) v = std::min(v, at(x - 1, y + 1) + 4);
      }
    }
  return d;
}

}  // namespace

bool BuildTexture(const ArtInputs& in, const ParamRecord& rec, const LandMask& mask, Canvas* out,
                  std::string* error) {
  int seed = 1;
  if (!ParamInt(rec, "seed", 1, 0, 1 << 30, &seed, error)) return false;
  // The order matters: the colouring below picks ramps by index.
  const char* names[] = {"sand", "lowland", "upland", "highland", "peak", "sea"};
  const PaletteRamp* ramps[6];
  for (int i = 0; i < 6; ++i)
    if (!(ramps[i] = FindRamp(in.pal, names[i]))) {
      *error = std::string("the palette has no ramp ") + names[i];
      return false;
    }
  // Rounded up so an odd last row or column keeps a texel; the pixels it lacks count as water.
  const int w = (mask.width + 1) / 2, h = (mask.height + 1) / 2;
  std::vector<std::uint8_t> land(static_cast<size_t>(w) * h), water(land.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int count = 0;
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          int mx = 2 * x + i, my = 2 * y + j;
          if (mx < mask.width && my < mask.height &&
              mask.cells[static_cast<size_t>(my) * mask.width + mx])
            ++count;
        }
      size_t k = static_cast<size_t>(y) * w + x;
      // Half or more of the four pixels make land, so a tie goes to land.
      land[k] = count >= 2;
      water[k] = !land[k];
    }
  std::vector<int> toWater = Distance(water, w, h), toLand = Distance(land, w, h);
  *out = MakeCanvas(w, h, 0);
  const auto s = static_cast<std::uint32_t>(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t k = static_cast<size_t>(y) * w + x;
      double n = FractalNoise(x, y, 24.0, 4, s);
      std::uint8_t v;
      if (land[k]) {
        // Height rises from the coast over the first 15 texels, roughened by noise; further
        // inland broad hills and ranges of their own take over.
        double coast = std::min(toWater[k] / 3.0, 15.0);
        double relief = FractalNoise(x, y, 90.0, 5, s + 1);
        // Relief is cubed so that just its high spots become mountains. At full coast distance
        // with n = 0.5 the first term is 12, lowland; relief 0.5 adds about 14, reaching upland,
        // and 0.8 adds about 56, reaching peak. Near the shore relief is left out, keeping beaches
        // low.
        double e = coast * (0.5 + 0.6 * n) +
                   (coast > 3 ? relief * relief * relief * 110 * std::min(coast / 15, 1.0) : 0.0);
        if (e < 1.5)
          v = RampDither(*ramps[0], 0.3 + 0.5 * n, x, y);
        else if (e < 14)
          v = RampDither(*ramps[1], (e - 1.5) / 12.5 * 0.6 + 0.4 * n, x, y);
        else if (e < 32)
          v = RampDither(*ramps[2], (e - 14) / 18 * 0.6 + 0.4 * n, x, y);
        else if (e < 60)
          v = RampDither(*ramps[3], (e - 32) / 28 * 0.6 + 0.4 * n, x, y);
        else
          v = RampDither(*ramps[4], (e - 60) / 40 + 0.3 * n, x, y);
      } else {
        // Back in texels. The ramp position falls by 0.8 over the first 40 texels from land and
        // then levels off, with noise taking off a little more.
        double d = std::min(toLand[k], 3000) / 3.0;
        v = RampDither(*ramps[5], 1.0 - std::min(d / 40.0, 1.0) * 0.8 - 0.1 * n, x, y);
      }
      PutPixel(*out, x, y, v);
    }
  return true;
}
