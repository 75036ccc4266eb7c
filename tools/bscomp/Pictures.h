// Pictures of the graphics file: the design palette, an 8-bit canvas and the packed-DIB form
// (40-byte header, 256-entry colour table, bottom-up rows) the graphics file stores.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tools/bscomp/Bytes.h"

namespace bscomp {

struct Rgb {
  uint8_t r, g, b;
};

// The unit palette: the 20 static colours at 0..9 and 246..255, the design colours at 10..245
// (a 6 x 6 x 6 cube, greys and the brown frame colour 0x804000); no design entry is pure black.
const std::array<Rgb, 256>& designPalette();
uint8_t nearestColour(Rgb c);

class Canvas {
 public:
  Canvas(int w, int h, uint8_t fill = 0) : w_(w), h_(h), px_(size_t(w) * h, fill) {}
  int width() const { return w_; }
  int height() const { return h_; }
  void set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y) * w_ + x] = c;
  }
  uint8_t at(int x, int y) const { return px_[size_t(y) * w_ + x]; }
  void rect(int x0, int y0, int x1, int y1, uint8_t c);  // inclusive-exclusive
  void polygon(const std::vector<std::pair<double, double>>& pts, uint8_t c);
  void disc(double cx, double cy, double r, uint8_t c);
  Bytes dib() const;  // packed DIB

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};

}  // namespace bscomp
