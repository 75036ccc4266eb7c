/*
 * Draws the compiler's pictures from simple filled shapes on palette-indexed canvases. Each colour
 * goes through nearestColour, so a design palette has to be loaded before any of these functions
 * runs. Flags are the shared building block: the victory and sinking scenes render one at their
 * own size and copy it in pixel by pixel. Ships and submarines share one side-view routine that
 * scales to a box and can tilt, which serves both the level class picture and the sinking scene.
 * Painting order matters throughout, because later shapes cover earlier ones.
 */
#include "tools/bscomp/Art.h"

#include <algorithm>
#include <cmath>

namespace bscomp {

namespace {
uint8_t C(uint8_t r, uint8_t g, uint8_t b) { return nearestColour({r, g, b}); }
// Takes corner coordinates with x1 and y1 exclusive, so neighbouring rectangles can share an edge
// without a gap or overlap.
void rect(Canvas& c, int x0, int y0, int x1, int y1, uint8_t k) { FillRect(c, x0, y0, x1 - x0, y1 - y0, k); }
void poly(Canvas& c, const std::vector<std::pair<double, double>>& pts, uint8_t k) {
  std::vector<ArtPoint> a;
  for (auto [x, y] : pts) a.push_back({x, y});
  FillPolygon(c, a, k);
}
void disc(Canvas& c, double x, double y, double r, uint8_t k) { FillEllipse(c, x, y, r, r, k); }

// A side view of a hull and its upperworks in a box, bow to the right.
void sideView(Canvas& c, char type, double x0, double y0, double len, double h, uint8_t hull, uint8_t top,
              double tilt) {
  // Screen y grows downwards, so a positive tilt lowers the bow at the right and a negative one
  // raises it. A tilt of 0 returns the point unchanged.
  auto R = [&](double px, double py) {
    // rotate around the box centre by tilt radians
    double cx = x0 + len / 2, cy = y0 + h / 2;
    double dx = px - cx, dy = py - cy;
    return std::pair<double, double>(cx + dx * std::cos(tilt) - dy * std::sin(tilt),
                                     cy + dx * std::sin(tilt) + dy * std::cos(tilt));
  };
  // Heights are measured from a line three quarters down the box; for y0 = 30 and h = 50 it lies
  // at 67.5.
  double wl = y0 + h * 0.75;
  if (type == 'U') {
    poly(c, {R(x0, wl - h * 0.1), R(x0 + len * 0.1, wl - h * 0.25), R(x0 + len * 0.9, wl - h * 0.25),
               R(x0 + len, wl - h * 0.1), R(x0 + len * 0.9, wl + h * 0.05), R(x0 + len * 0.1, wl + h * 0.05)},
              hull);
    poly(c, {R(x0 + len * 0.55, wl - h * 0.25), R(x0 + len * 0.58, wl - h * 0.55), R(x0 + len * 0.7, wl - h * 0.55),
               R(x0 + len * 0.72, wl - h * 0.25)},
              top);
    return;
  }
  poly(c, {R(x0, wl - h * 0.2), R(x0 + len, wl - h * 0.3), R(x0 + len * 0.92, wl + h * 0.1),
             R(x0 + len * 0.05, wl + h * 0.1)},
            hull);
  // The 'C' deck runs 2 percent of the length past both ends of the box, so the caller must leave
  // that margin. Other types except 'U' get the three-part upperworks below.
  if (type == 'C') {
    poly(c, {R(x0 - len * 0.02, wl - h * 0.3), R(x0 + len * 1.02, wl - h * 0.38), R(x0 + len * 1.02, wl - h * 0.3),
               R(x0, wl - h * 0.22)},
              top);
    poly(c, {R(x0 + len * 0.6, wl - h * 0.36), R(x0 + len * 0.62, wl - h * 0.75), R(x0 + len * 0.72, wl - h * 0.75),
               R(x0 + len * 0.74, wl - h * 0.37)},
              top);
  } else {
    poly(c, {R(x0 + len * 0.35, wl - h * 0.24), R(x0 + len * 0.38, wl - h * 0.55), R(x0 + len * 0.58, wl - h * 0.55),
               R(x0 + len * 0.62, wl - h * 0.27)},
              top);
    poly(c, {R(x0 + len * 0.45, wl - h * 0.55), R(x0 + len * 0.47, wl - h * 0.95), R(x0 + len * 0.49, wl - h * 0.95),
               R(x0 + len * 0.51, wl - h * 0.55)},
              top);
    poly(c, {R(x0 + len * 0.22, wl - h * 0.22), R(x0 + len * 0.24, wl - h * 0.42), R(x0 + len * 0.32, wl - h * 0.42),
               R(x0 + len * 0.33, wl - h * 0.24)},
              top);
  }
}

// The nose points right and s is the half length of the fixed-wing shape, whose wings reach 0.8 s
// to each side.
void topViewAircraft(Canvas& c, char type, double cx, double cy, double s, uint8_t col) {
  if (type == 'H') {
    poly(c, {{cx - s * 0.5, cy - s * 0.12}, {cx + s * 0.25, cy - s * 0.15}, {cx + s * 0.35, cy},
               {cx + s * 0.25, cy + s * 0.15}, {cx - s * 0.5, cy + s * 0.12}},
              col);
    rect(c, int(cx - s * 1.1), int(cy - s * 0.04), int(cx - s * 0.45), int(cy + s * 0.04), col);
    for (int k = 0; k < 4; k++) {
      // The blades stand at 45, 135, 225 and 315 degrees, each a sliver 0.06 radians wide; with s
      // = 36 that is about 2 pixels at the tip.
      double a = M_PI / 4 + k * M_PI / 2;
      poly(c, {{cx, cy}, {cx + std::cos(a) * s, cy + std::sin(a) * s},
                 {cx + std::cos(a + 0.06) * s, cy + std::sin(a + 0.06) * s}},
                col);
    }
    return;
  }
  poly(c, {{cx + s, cy}, {cx + s * 0.7, cy - s * 0.08}, {cx - s, cy - s * 0.07}, {cx - s, cy + s * 0.07},
             {cx + s * 0.7, cy + s * 0.08}},
            col);
  poly(c, {{cx + s * 0.2, cy - s * 0.08}, {cx - s * 0.35, cy - s * 0.8}, {cx - s * 0.5, cy - s * 0.8},
             {cx - s * 0.3, cy}, {cx - s * 0.5, cy + s * 0.8}, {cx - s * 0.35, cy + s * 0.8},
             {cx + s * 0.2, cy + s * 0.08}},
            col);
  poly(c, {{cx - s * 0.75, cy}, {cx - s * 0.95, cy - s * 0.35}, {cx - s, cy - s * 0.35}, {cx - s, cy + s * 0.35},
             {cx - s * 0.95, cy + s * 0.35}},
            col);
}
}  // namespace

Canvas theatrePicture(const LandMask& mask, int w, int h) {
  Canvas c = MakeCanvas(w, h, 0);
  uint8_t sea = C(40, 70, 150), land = C(90, 140, 70), coast = C(170, 170, 120);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Each picture pixel covers a block of mask pixels whose integer edges meet those of its
      // neighbours, so no mask pixel is counted twice. At 2048 to 112 pixels a block is 18 or 19
      // wide.
      int x0 = x * mask.width / w, x1 = (x + 1) * mask.width / w;
      int y0 = y * mask.height / h, y1 = (y + 1) * mask.height / h;
      long n = 0, l = 0;
      for (int yy = y0; yy < y1; yy++)
        for (int xx = x0; xx < x1; xx++) n++, l += mask.land(xx, yy);
      // More than three quarters land gives land, more than one quarter gives coast. In a block of
      // 324 pixels, 82 to 243 land pixels mean coast. An empty block, possible when the picture is
      // larger than the mask, becomes sea.
      PutPixel(c, x, y, l * 4 > n * 3 ? land : l * 4 > n ? coast : sea);
    }
  return c;
}

Canvas flagPicture(const Flag& f, int w, int h) {
  std::vector<uint8_t> cols;
  for (const Rgb& r : f.colours) cols.push_back(nearestColour(r));
  // White stands in for an empty list, because cols[0] is read unconditionally below.
  if (cols.empty()) cols.push_back(C(255, 255, 255));
  Canvas c = MakeCanvas(w, h, cols[0]);
  size_t n = cols.size();
  if (f.design == "bands") {
    // Computing both edges from i spreads the rounding: 5 bands in 24 pixels start at 0, 4, 9, 14
    // and 19, and the last ends at 24.
    for (size_t i = 0; i < n; i++) rect(c, int(w * i / n), 0, int(w * (i + 1) / n), h, cols[i]);
  } else if (f.design == "stripes") {
    for (size_t i = 0; i < n; i++) rect(c, 0, int(h * i / n), w, int(h * (i + 1) / n), cols[i]);
  } else if (f.design == "cross") {
    uint8_t k = cols[n > 1 ? 1 : 0];
    rect(c, 0, h * 2 / 5, w, h * 3 / 5, k);
    rect(c, w / 3, 0, w / 3 + h / 5, h, k);
    if (n > 2) {
      rect(c, 0, h * 9 / 20, w, h * 11 / 20, cols[2]);
      rect(c, w / 3 + h / 20, 0, w / 3 + h * 3 / 20, h, cols[2]);
    }
  } else {  // canton
    // Colours after the first share the height as stripes. With one colour the loop does not run,
    // so n - 1 is never a zero divisor.
    for (size_t i = 1; i < n; i++) rect(c, 0, int(h * (i - 1) / (n - 1)), w, int(h * i / (n - 1)), cols[i]);
    rect(c, 0, 0, w * 2 / 5, h / 2, cols[0]);
    disc(c, w / 5.0, h / 4.0, h / 8.0, n > 1 ? cols[n - 1] : cols[0]);
  }
  return c;
}

Canvas victoryPicture(const Flag& f) {
  Canvas c = MakeCanvas(kStaffW, kStaffH, C(20, 30, 80));
  for (int y = 0; y < kStaffH; y++) {
    uint8_t v = uint8_t(30 + y * 90 / kStaffH);
    rect(c, 0, y, kStaffW, y + 1, C(uint8_t(v / 3), uint8_t(v / 2), v));
  }
  Canvas fl = flagPicture(f, 150, 96);
  for (int y = 0; y < fl.height; y++)
    for (int x = 0; x < fl.width; x++) {
      // Shifts each column by up to 4 pixels along a sine, which makes the cloth ripple.
      int wave = int(std::lround(4 * std::sin(x / 18.0)));
      PutPixel(c, 60 + x, 30 + y + wave, GetPixel(fl, x, y));
    }
  rect(c, 54, 24, 58, 176, C(200, 180, 120));  // the staff
  for (int k = 0; k < 14; k++) {              // a wreath of laurel leaves
    double a = M_PI * (0.15 + 0.7 * k / 13.0);
    disc(c, 120 + std::cos(a) * 70, 120 + std::sin(a) * 40, 5, C(60, 150, 60));
  }
  return c;
}

Canvas sinkingPicture(char type, const Flag& f) {
  Canvas c = MakeCanvas(kStaffW, kStaffH, 0);
  for (int y = 0; y < kStaffH; y++) {
    bool sea = y > 110;
    uint8_t v = uint8_t(sea ? 40 + (y - 110) : 110 + y / 2);
    rect(c, 0, y, kStaffW, y + 1, sea ? C(10, uint8_t(v / 2), v) : C(uint8_t(v * 0.6), uint8_t(v * 0.6), uint8_t(v * 0.7)));
  }
  uint8_t hull = C(70, 70, 80), top = C(110, 110, 120);
  // A submarine goes down with its bow raised, any other type with its bow lowered.
  double tilt = type == 'U' ? -0.35 : 0.28;
  sideView(c, type, 40, 70, 160, 60, hull, top, tilt);
  // Row 111 is where the background turns to sea. Hull pixels are recognised by palette index and
  // repainted with their row's sea colour, so this must follow sideView and precede the smoke.
  for (int y = 111; y < kStaffH; y++)  // the sea covers the lower part
    for (int x = 0; x < kStaffW; x++)
      if ((x * 7 + y * 13) % 61 == 0) PutPixel(c, x, y, C(200, 220, 230));
      else if (GetPixel(c, x, y) == hull || GetPixel(c, x, y) == top) PutPixel(c, x, y, C(10, uint8_t((40 + (y - 110)) / 2), uint8_t(40 + (y - 110))));
  disc(c, 150, 60, 18, C(90, 90, 90));  // smoke
  disc(c, 168, 44, 14, C(120, 120, 120));
  disc(c, 160, 74, 9, C(255, 150, 30));
  Canvas fl = flagPicture(f, 36, 24);
  for (int y = 0; y < fl.height; y++)
    for (int x = 0; x < fl.width; x++) PutPixel(c, 196 + x, 8 + y, GetPixel(fl, x, y));
  return c;
}

Canvas classPicture(const Record& r) {
  constexpr int W = 200, H = 100;
  if (r.kind == kAircraft) {
    Canvas c = MakeCanvas(W, H, 0);
    topViewAircraft(c, r.type, W / 2.0, H / 2.0, r.type == 'H' ? 36 : 44 + (r.lengthM > 30 ? 6 : 0),
                    C(170, 175, 185));
    return c;
  }
  Canvas c = MakeCanvas(W, H, C(0, 255, 255));
  rect(c, 0, 70, W, H, C(30, 60, 140));
  // One metre is 0.55 pixels: 200 m gives 110. The upper limit of 190 leaves room for the carrier
  // deck's overhang within 200 pixels.
  double len = std::clamp(r.lengthM * 0.55, 60.0, 190.0);
  sideView(c, r.kind == kSub ? 'U' : r.type, (W - len) / 2, 30, len, 50, C(90, 95, 105), C(150, 155, 160), 0);
  return c;
}

}  // namespace bscomp
