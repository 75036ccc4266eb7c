#include "tools/bscomp/Pictures.h"

#include <algorithm>
#include <cmath>

namespace bscomp {

const std::array<Rgb, 256>& designPalette() {
  static const std::array<Rgb, 256> pal = [] {
    std::array<Rgb, 256> p{};
    const Rgb low[10] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                         {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    const Rgb high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
                          {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (int i = 0; i < 10; i++) p[i] = low[i], p[246 + i] = high[i];
    int i = 10;
    for (int r = 0; r < 6; r++)
      for (int g = 0; g < 6; g++)
        for (int b = 0; b < 6; b++) p[i++] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
    p[10] = {16, 16, 16};  // black stays index 0 only
    for (int k = 0; k < 19; k++) {
      uint8_t v = uint8_t(24 + k * 12);
      p[i++] = {v, v, v};
    }
    p[i++] = {128, 64, 0};  // the frame brown of the Unit window outline
    return p;
  }();
  return pal;
}

uint8_t nearestColour(Rgb c) {
  const auto& p = designPalette();
  int best = 10;
  long bestD = 1L << 40;
  for (int i = 10; i < 246; i++) {
    long dr = long(p[i].r) - c.r, dg = long(p[i].g) - c.g, db = long(p[i].b) - c.b;
    long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (d < bestD) bestD = d, best = i;
  }
  return uint8_t(best);
}

void Canvas::rect(int x0, int y0, int x1, int y1, uint8_t c) {
  for (int y = std::max(0, y0); y < std::min(h_, y1); y++)
    for (int x = std::max(0, x0); x < std::min(w_, x1); x++) px_[size_t(y) * w_ + x] = c;
}

void Canvas::polygon(const std::vector<std::pair<double, double>>& pts, uint8_t c) {
  if (pts.size() < 3) return;
  for (int y = 0; y < h_; y++) {
    double sy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < pts.size(); i++) {
      auto [x0, y0] = pts[i];
      auto [x1, y1] = pts[(i + 1) % pts.size()];
      if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy)) xs.push_back(x0 + (sy - y0) * (x1 - x0) / (y1 - y0));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = int(std::ceil(xs[i] - 0.5)); x < int(std::ceil(xs[i + 1] - 0.5)); x++) set(x, y, c);
  }
}

void Canvas::disc(double cx, double cy, double r, uint8_t c) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; y++)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; x++)
      if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) set(x, y, c);
}

Bytes Canvas::dib() const {
  int stride = (w_ + 3) & ~3;
  Bytes b;
  put32(b, 0, 40);
  put32(b, 4, uint32_t(w_));
  put32(b, 8, uint32_t(h_));
  put16(b, 12, 1);
  put16(b, 14, 8);
  put32(b, 16, 0);  // BI_RGB
  put32(b, 20, uint32_t(stride * h_));
  put32(b, 24, 2835);
  put32(b, 28, 2835);
  put32(b, 32, 256);
  put32(b, 36, 0);
  for (const Rgb& c : designPalette()) {
    add8(b, c.b);
    add8(b, c.g);
    add8(b, c.r);
    add8(b, 0);
  }
  for (int y = h_ - 1; y >= 0; y--) {
    for (int x = 0; x < w_; x++) add8(b, px_[size_t(y) * w_ + x]);
    for (int x = w_; x < stride; x++) add8(b, 0);
  }
  return b;
}

}  // namespace bscomp
