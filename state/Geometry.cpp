/*
 * Turns positions held as longitude and colatitude into ranges, bearings, intercept courses and
 * map or screen coordinates, in integer arithmetic with 0x8000000 to the full circle.
 * InterceptAngle rests on FindRangeBearing, which takes its east-west leg from EastWestDistance.
 * LatToMap and MapToLat project through the battleset's cone values and p_table, which must be
 * loaded first. The map units they share are then shifted and offset by the screen functions,
 * using the scale and corner globals below.
 */
#include "state/Geometry.h"

#include "state/FixedPoint.h"
#include "state/BattlesetParameters.h"
#include "state/Trig.h"
#include "state/Measures.h"

// Notes where a divisor came out zero: NewPos stores 8 and the head-on case of InterceptAngle 10.
// No function here clears it.
int32_t zero_divisor = 0;

// A step doubles or halves the zoom. At 1 a screen pixel is one map pixel (64 map units), at 3 it
// spans four, and at 0 a map pixel covers two screen pixels.
int16_t OpScale = 3;
// In map pixels, unlike tac_map_minx and tac_map_miny, which are in map units.
int16_t op_map_minx = 0;
int16_t op_map_miny = 0;
int16_t op_win_minx = 0;
int16_t op_win_miny = 0;
int16_t TacScale = 3;
int32_t tac_map_minx = 0;
int32_t tac_map_miny = 0;
MapRect SmallMapRect;

namespace {

// The low 32 (16) bits of a wider value, as a signed value: the wrap of 32-bit (16-bit) code.
int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
int16_t low16(int64_t v) { return int16_t(uint16_t(uint64_t(v))); }

// a - b and a + b with 32-bit wrap-around.
int32_t sub32(int32_t a, int32_t b) { return low32(int64_t{a} - b); }
int32_t add32(int32_t a, int32_t b) { return low32(int64_t{a} + b); }

// Signed quotient truncated toward zero; a zero divisor gives 0.
int64_t div_or_zero(int64_t n, int64_t d) { return d == 0 ? 0 : n / d; }

// A course brought into 0..0x8000000 as the intercept rules do it.
int32_t wrap_course(int32_t c) {
  // One correction is enough for a course less than a circle out of range. 0x8000000 itself is
  // kept, so north can come out as 0 or as a full circle.
  if (c >= 0x8000001) return c - 0x8000000;
  if (c < 0) return c + 0x8000000;
  return c;
}

// Seconds of an intercept, or -1 when the time is negative or beyond 32 bits.
int32_t checked_seconds(int64_t seconds) {
  return seconds < 0 || seconds > INT32_MAX ? -1 : int32_t(seconds);
}

int16_t op_axis_to_screen(int32_t map_units, int16_t map_min, int16_t win_min) {
  // Adding 16 before the shift moves the pixel boundary: 47 map units still give pixel 0, 48 give
  // pixel 1.
  int64_t p = ((int64_t{map_units} + 16) >> 6) - map_min;
  int n = OpScale;
  if (n < -4) n = -4;
  if (n <= 0) {
    p *= int64_t{1} << (1 - n);  // -4: x32, -3: x16, -2: x8, -1: x4, 0: x2
  } else if (n >= 2) {
    // At scale 3, p = 6 gives (6 + 2) >> 2 = 2 and p = 5 gives 1. The cap at 31 bounds the shift
    // for huge scales.
    p = (p + n - 1) >> (n > 32 ? 31 : n - 1);
  }
  return low16(int64_t{low16(p)} + win_min);
}

int32_t op_axis_to_map(int16_t s, int16_t win_min, int16_t map_min) {
  int16_t d = low16(int32_t{s} - win_min);
  int n = OpScale;
  if (n < -4) n = -4;
  int32_t v;
  if (n >= 1)
    v = low16(int64_t{d} * (int64_t{1} << (n > 17 ? 16 : n - 1)));
  else
    v = d >> (1 - n);  // 0: >> 1, -1: >> 2 ... -4: >> 5
  // At scale 3 with map_min 100, a screen offset of 10 becomes 40 map pixels, then (40 + 100) * 64
  // = 8960 map units.
  return low32((int64_t{v} + map_min) * 64);
}

// The default scale of 3 shifts by 4, so a screen pixel spans 16 map units.
int tac_shift() {
  int s = TacScale + 1;
  return s < 0 ? 0 : (s > 30 ? 30 : s);
}

}  // namespace

// Shrinks the longitude difference by the cosine of the mean latitude: at 60 degrees it counts
// half. Positive when the second point has the greater longitude.
int32_t EastWestDistance(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2) {
  int32_t mean = low32(((int64_t{kSliver90} - lat2) + (int64_t{kSliver90} - lat1)) >> 1);
  return LongXLongSHR24(sub32(lon2, lon1), icosl(mean));
}

void FindRangeBearing(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2, int32_t* range,
                      int32_t* bearing) {
  // Identical points have no direction to take an arctangent of; their range is reported as 1, not
  // 0.
  if (lat1 == lat2 && lon1 == lon2) {
    if (range) *range = 1;
    if (bearing) *bearing = 0;
    return;
  }
  int32_t dx = EastWestDistance(lat1, lon1, lat2, lon2);
  int32_t dy = sub32(lat1, lat2);
  int32_t a = iatanl(dx, dy);
  if (range) {
    // 0x1000000 is 45 degrees, so the range is worked out from the longer leg, dy or dx, and not
    // from one near zero.
    bool north_south = (a >= 0x1000000 && a < 0x3000000) || (a >= 0x5000000 && a < 0x7000000);
    *range = north_south ? LongXLongSHR24(dy, isecantl(a))
                         : LongXLongSHR24(dx, isecantl(0x2000000 - a));
  }
  // Turns an angle counted from east towards north into a course clockwise from north: 135 degrees
  // gives -45, wrapped to 315.
  int32_t b = 0x2000000 - a;
  if (bearing) *bearing = b < 0 ? b + 0x8000000 : b;
}

// Uses the cosine of the latitude halfway along the leg. Going north lowers lat, as it is a
// colatitude. If that cosine is 0, neither coordinate changes.
void NewPos(int32_t* lon, int32_t* lat, int32_t course, int32_t distance) {
  int32_t north = LongXLongSHR24(distance, icosl(course));
  int32_t c = icosl(low32(int64_t{kSliver90} - (int64_t{*lat} - (north >> 1))));
  if (c == 0) {
    zero_divisor = 8;
    return;
  }
  *lon = add32(*lon, LongXLongDivLong(distance, isinl(course), c));
  *lat = sub32(*lat, north);
}

// Returns the course to steer, or -1 with *seconds untouched. Speeds are distance units per hour.
int32_t InterceptAngle(int32_t ownLat, int32_t ownLon, int32_t tgtLat, int32_t tgtLon,
                       int32_t ownSpeed, int32_t tgtSpeed, int32_t tgtCourse, int32_t* seconds) {
  if (ownSpeed == 0) return -1;
  int32_t R = 0, b = 0;
  FindRangeBearing(tgtLat, tgtLon, ownLat, ownLon, &R, &b);
  // A is the angle between the target's course and its line to us, folded to 0..180 degrees: 10
  // against 350 gives 340, then 20. L is the reverse line, from us to the target.
  int64_t A = int64_t{b} - tgtCourse;
  if (A < 0) A = -A;
  if (A > 0x4000000) A = 0x8000000 - A;
  int32_t L = b + 0x4000000;
  if (L > 0x8000000) L -= 0x8000000;

  int32_t course;
  int64_t time;
  // Within a degree of straight towards or straight away, the triangle below would divide
  // near-zero sines, so those two cases use the plain sum or difference of speeds.
  if (A < kSliversPerDegree) {  // the target heads straight at us
    int64_t closing = int64_t{ownSpeed} + tgtSpeed;
    if (closing == 0) {
      closing = 1;
      zero_divisor = 10;
    }
    course = L;
    time = int64_t{R} * 3600 / closing;
  } else if (A <= 0x3FA4FA5) {
    int32_t own = ownSpeed;
    if (own == 0) {
      own = 1;
      zero_divisor = 12;
    }
    int32_t sinA = isin(int32_t(A));
    // Sine of the lead angle, with 2^15 as 1.0; times 512 makes it 2^24. Target 20, own 40 and A =
    // 90 degrees give about 16384, a lead of 30 degrees.
    int64_t k = LongXLongDivLong64(tgtSpeed, sinA, own);
    if (k < -32768 || k > 32767) return -1;  // the target is too fast
    int32_t lead = iasinl(int32_t(k) * 512);
    int64_t d = int64_t{tgtCourse} - b;
    // Only the sign of d is used, to lead towards the side the target is heading for; past half a
    // circle the side flips.
    if (d > 0x4000000 || d < -0x4000000) d = -d;
    course = wrap_course(d < 0 ? L + lead : L - lead);
    // The triangle's third angle, 180 - 90 - 30 = 60 degrees in that example. With nothing left,
    // the paths do not meet.
    int64_t meeting = 0x4000000 - A - lead;
    if (meeting < 1) return -1;
    int32_t sinM = isin(int32_t(meeting));
    if (sinM == 0) sinM = 1;
    int64_t run = LongXLongDivLong64(sinA, R, sinM);  // law of sines
    if (run < INT32_MIN || run > INT32_MAX) return -1;
    time = LongXLongDivLong64(int32_t(run), 3600, own);
  } else if (A >= 66736038) {  // the target runs straight away
    // Equal speeds must be refused too, or gain would be 0 in the division.
    if (tgtSpeed >= ownSpeed) return -1;
    int64_t gain = int64_t{ownSpeed} - tgtSpeed;
    course = L;
    time = int64_t{R} * 3600 / gain;
  } else {
    return -1;
  }
  int32_t t = checked_seconds(time);
  if (t < 0) return -1;
  if (seconds) *seconds = t;
  return course;
}

void LatToMap(int32_t lon, int32_t lat, int32_t* x, int32_t* y) {
  int32_t l = sub32(kSliver90, lat);
  int32_t g = SliverDegLon(l);
  int32_t e = low32(int64_t{l} - DegSliverLon(int16_t(g)));  // |g| < 5800: fits 16 bits
  if (g < 0) g = 0;
  if (g > 89) g = 89;
  int32_t r = p_table[g];
  // p_table falls with latitude, so the added term is negative: 1000 and 990 give 995 at half a
  // degree. Entry 89 has no successor and is used flat.
  if (g < 89) r = low32(r + (int64_t{p_table[g + 1]} - p_table[g]) * e / kSliversPerDegree);
  int32_t t = LongXLongSHR24(sub32(lon, origin_lon), cone_constant24);
  int64_t px = LongXLongSHR15(r, isin(t));
  int64_t py = int64_t{p0} - LongXLongSHR15(r, icos(t));
  int64_t X;
  // From 0x20000 on, px * 16384 reaches 2^31, so the factor is split into 2048 before the division
  // and 8 after it. X is then a multiple of 8.
  if (px >= 0x20000 || px <= -0x20000) {
    int64_t m = px < 0 ? -px : px;
    X = div_or_zero(m << 11, map_x_div) * 8;
    if (px < 0) X = -X;
  } else {
    X = div_or_zero(px * 16384, map_x_div);
  }
  int64_t Y = div_or_zero(py * 16384, map_y_div);
  *x = low32(X + origin_x17);
  *y = low32(int64_t{origin_y17} - Y);
}

void MapToLat(int32_t x, int32_t y, int32_t* lon, int32_t* lat) {
  int32_t X = low32(((int64_t{x} - origin_x17) * map_x_div) >> 14);
  int32_t Y = low32(((int64_t{origin_y17} - y) * map_y_div) >> 14);
  int32_t up = sub32(p0, Y);
  int32_t t = iatanl(up, X);
  // West of the central meridian the angle must be negative before it is divided by the cone
  // constant.
  if (t > 0x4000000) t -= 0x8000000;
  // The radius from the better-conditioned of the two components.
  int32_t s = isinl(t), c = icosl(t);
  int64_t as = s < 0 ? -int64_t{s} : s, ac = c < 0 ? -int64_t{c} : c;
  int32_t r;
  if (as >= ac)
    r = LongSHL24DivLong(X, s == 0 ? 1 : s);
  else
    r = LongSHL24DivLong(up, c);
  // Finds the first entry below r. With 1000, 990, 980 and r = 985, k is 2 and the latitude 1.5
  // degrees. A radius outside the table is extrapolated from its first or last pair.
  int k = 1;
  while (k < 89 && !(p_table[k] < r)) ++k;
  // The share of the degree between entries k - 1 and k, truncated toward zero.
  int64_t span = int64_t{p_table[k - 1]} - p_table[k];
  int64_t frac = div_or_zero(kSliversPerDegree * (int64_t{p_table[k - 1]} - r), span);
  int64_t latitude = int64_t{DegSliver(int16_t(k - 1))} + frac;
  *lat = low32(kSliver90 - latitude);
  *lon = add32(origin_lon, LongSHL15DivLong(t, cone_constant));
}

void MapToOpScrn(int32_t x, int32_t y, int16_t* sx, int16_t* sy) {
  *sx = op_axis_to_screen(x, op_map_minx, op_win_minx);
  *sy = op_axis_to_screen(y, op_map_miny, op_win_miny);
}

void OpScrnToMap(int16_t sx, int16_t sy, int32_t* x, int32_t* y) {
  *x = op_axis_to_map(sx, op_win_minx, op_map_minx);
  *y = op_axis_to_map(sy, op_win_miny, op_map_miny);
}

void MapToTacScrn(int32_t x, int32_t y, int16_t* sx, int16_t* sy) {
  *sx = low16((int64_t{x} - tac_map_minx) >> tac_shift());
  *sy = low16((int64_t{y} - tac_map_miny) >> tac_shift());
}

// Gives the lowest map unit of the pixel, since MapToTacScrn shifts the rest away.
void TacScrnToMap(int16_t sx, int16_t sy, int32_t* x, int32_t* y) {
  *x = low32(int64_t{sx} * (int64_t{1} << tac_shift()) + tac_map_minx);
  *y = low32(int64_t{sy} * (int64_t{1} << tac_shift()) + tac_map_miny);
}

// The map starts one pixel inside SmallMapRect. With left 0, right 100 and max_x 2048, sx = 51
// gives 50 * 2048 / 100 = 1024 map pixels, or 65536 map units. Points outside are not clamped; an
// empty rectangle returns false and writes nothing.
bool StratToMap(int16_t sx, int16_t sy, int32_t* x, int32_t* y) {
  int16_t left = low16(int64_t{SmallMapRect.left} + 1);
  int16_t top = low16(int64_t{SmallMapRect.top} + 1);
  int16_t width = low16(int64_t{SmallMapRect.right} - left + 1);
  int16_t height = low16(int64_t{SmallMapRect.bottom} - top + 1);
  if (width <= 0 || height <= 0) return false;
  *x = low32((int64_t{sx} - left) * max_x / width * 64);
  *y = low32((int64_t{sy} - top) * max_y / height * 64);
  return true;
}
