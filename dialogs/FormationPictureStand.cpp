// Least form of the filled wedge of the formation picture, for the weapon detail sheet.
#include <cmath>
#include <cstdint>

#include "platform/Win.h"

void PaintArc(HDC dc, const RECT& rect, int32_t start, int32_t sweep) {
  const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
  const double r = double(rect.right - rect.left + rect.bottom - rect.top);
  auto at = [&](double degrees, int* x, int* y) {
    const double a = degrees * M_PI / 180.0;
    *x = int(std::lround(cx + r * std::sin(a)));
    *y = int(std::lround(cy - r * std::cos(a)));
  };
  int xs, ys, xe, ye;
  at(double(start) + sweep, &xs, &ys);
  at(double(start), &xe, &ye);
  Pie(dc, rect.left, rect.top, rect.right, rect.bottom, xs, ys, xe, ye);
}
