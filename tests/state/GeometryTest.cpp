// Range and bearing, dead reckoning, intercepts, the conic projection and the window transforms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "state/Geometry.h"
#include "state/FixedPoint.h"
#include "state/BattlesetParameters.h"
#include "state/Trig.h"
#include "state/TrigTables.h"
#include "state/Measures.h"
#include "tests/fakes/TestTheatre.h"

namespace {

constexpr int32_t kDeg = 372827;

// Colatitude of a latitude given in degrees (may be fractional via extra slivers).
int32_t colat(int16_t deg, int32_t extra = 0) { return DegSliverLat(deg) - extra; }

class LatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseComputedTrigTables();
    zero_divisor = 0;
  }
};

// The test theatre: an equidistant conic on 49 degrees north, 0.80 nm per map pixel, central
// meridian 0, map 2048 x 1478 pixels. It covers about 39 to 59 degrees north.
class ProjectionTest : public LatTest {
 protected:
  void SetUp() override {
    LatTest::SetUp();
    test_theatre::Use();
  }
};

TEST_F(LatTest, RangeAndBearingCases) {
  struct Case {
    const char* what;
    int32_t lat1, lon1, lat2, lon2, range, bearing, bearing_tolerance = 0;
  };
  const int32_t c49 = colat(49), c0 = colat(0);
  const Case cases[] = {
      {"identical points", c49, 1000, c49, 1000, 1, 0},
      {"one mile north on a meridian", c49, 0, c49 - 6211, 0, 6211, 0},
      {"one mile south", c49, 0, c49 + 6211, 0, 6211, 0x4000000},
      {"one mile east at the equator", c0, 0, c0, 6211, 6211, 0x2000000},
      {"one mile west at the equator", c0, 0, c0, -6211, 6211, 0x6000000},
      {"60 north: two slivers of longitude a unit", colat(60), 0, colat(60), 12422, 6210, 0x2000000},
      {"north-east from the equator", c0, 0, c0 - 100000, 100000, 141421, 0x1000000, 200},
  };
  for (const Case& c : cases) {
    int32_t range = -5, bearing = -5;
    FindRangeBearing(c.lat1, c.lon1, c.lat2, c.lon2, &range, &bearing);
    EXPECT_NEAR(range, c.range, 2) << c.what;
    EXPECT_NEAR(bearing, c.bearing, c.bearing_tolerance) << c.what;
  }
  int32_t bearing = -1;
  FindRangeBearing(c49, 0, c49, 5, nullptr, &bearing);  // the range pointer may be null
  EXPECT_EQ(bearing, 0x2000000);
  // Ranges are never negative and bearings stay in 0..0x7FFFFFF in every direction.
  for (int32_t k = 0; k < 360; k += 7) {
    int32_t lon = LongXLongSHR24(500000, isinl(k * kDeg)), dlat = LongXLongSHR24(500000, icosl(k * kDeg));
    int32_t range = 0;
    FindRangeBearing(c49, 0, c49 - dlat, lon, &range, &bearing);
    EXPECT_GE(range, 0) << k;
    EXPECT_GE(bearing, 0) << k;
    EXPECT_LT(bearing, 0x8000000) << k;
  }
}

TEST_F(LatTest, NewPosDeadReckoning) {
  int32_t lon = 1234, lat = colat(49);
  NewPos(&lon, &lat, 0, 6211);
  EXPECT_EQ(lon, 1234);
  EXPECT_EQ(lat, colat(49) - 6211);

  lon = 0, lat = colat(0);
  NewPos(&lon, &lat, 0x2000000, 6211);
  EXPECT_EQ(lat, colat(0));
  EXPECT_EQ(lon, 6211);

  // At the pole the cosine is 0: the position stays and the divisor code is set.
  lon = 77, lat = 0;
  NewPos(&lon, &lat, 0x2000000, 6211);
  EXPECT_EQ(lon, 77);
  EXPECT_EQ(lat, 0);
  EXPECT_EQ(zero_divisor, 8);

  // A leg and the range and bearing back agree.
  for (int32_t course : {0x0, 0x1234567, 0x3000000, 0x5555555, 0x7FFFFFF}) {
    int32_t lon2 = 0, lat2 = colat(52);
    NewPos(&lon2, &lat2, course, 10 * 6211);
    int32_t range = 0, bearing = 0;
    FindRangeBearing(colat(52), 0, lat2, lon2, &range, &bearing);
    EXPECT_NEAR(range, 10 * 6211, 20) << course;
    int32_t diff = std::abs(bearing - course);
    EXPECT_LT(std::min(diff, 0x8000000 - diff), 40000) << course;
  }
}

// Own unit at 49 N 0 E; the target 20 nm due north of it.
struct Geometry {
  int32_t ownLat = colat(49), ownLon = 0, tgtLat = colat(49) - 20 * 6211, tgtLon = 0;
  int32_t R() const { return 20 * 6211; }
};

TEST_F(LatTest, InterceptCases) {
  Geometry g;
  int32_t seconds = -7;
  // Head-on: the target comes south at us. The line of sight north is given as a full
  // turn: the target's bearing 0x4000000 plus half a turn is not above 0x8000000.
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, NM_DU(20), NM_DU(10),
                           0x4000000, &seconds), 0x8000000);
  EXPECT_EQ(seconds, g.R() * 3600 / (NM_DU(20) + NM_DU(10)));  // 2400 s

  // Stern chase of a slower target running north.
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, NM_DU(20), NM_DU(10), 0, &seconds), 0x8000000);
  EXPECT_EQ(seconds, 7200);
  // A faster (or equally fast) target running away: none, and the time is not written.
  seconds = -7;
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, NM_DU(10), NM_DU(20), 0, &seconds), -1);
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, NM_DU(10), NM_DU(10), 0, &seconds), -1);
  EXPECT_EQ(seconds, -7);
  // Own speed 0: none.
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, 0, NM_DU(10), 0x4000000, &seconds), -1);

  // Crossing target heading east at half our speed: lead 30 degrees, meeting angle 60.
  int32_t course = InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, NM_DU(20), NM_DU(10),
                                  0x2000000, &seconds);
  EXPECT_NEAR(course, 30 * kDeg, kDeg / 50);
  EXPECT_NEAR(seconds, 20.0 / 0.8660254 / 20 * 3600, 3);  // run = R / sin 60
  // Heading west: the lead goes the other way.
  course = InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, NM_DU(20), NM_DU(10), 0x6000000, &seconds);
  EXPECT_NEAR(course, 0x8000000 - 30 * kDeg, kDeg / 50);
  // Crossing faster than we can run: speed x sine of the bow angle beats own speed.
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, NM_DU(10), NM_DU(20), 0x2000000, nullptr), -1);
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, NM_DU(10), NM_DU(10), 0x2000000, nullptr), -1);
  // A null time pointer is allowed.
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, NM_DU(20), NM_DU(10), 0x4000000, nullptr), 0x8000000);
}

TEST_F(LatTest, InterceptZeroDivisorsAndWrappedTimes) {
  Geometry g;
  int32_t seconds = -7;
  // Head-on with speeds that cancel: the closing speed becomes 1 and code 10 is set.
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, 100, -100, 0x4000000, &seconds), 0x8000000);
  EXPECT_EQ(zero_divisor, 10);
  EXPECT_EQ(seconds, g.R() * 3600);
  // A time beyond 32 bits is no solution rather than a wrapped negative time.
  int32_t farLat = colat(49) - 100 * 6211;  // 100 nm at 1 DU an hour: 2.2e9 s
  seconds = -7;
  EXPECT_EQ(InterceptAngle(g.ownLat, g.ownLon, farLat, 0, 1, 0, 0x4000000, &seconds), -1);
  EXPECT_EQ(seconds, -7);
  // A chase at equal speeds from almost astern: the meeting angle gets so small that its
  // short sine is 0. It is taken as 1: the law of sines then gives a very long run.
  int found = 0;
  for (int32_t A = 0x3F00000; A <= 0x3FA4FA5; A += 13) {
    int32_t meeting = 0x4000000 - A - iasinl(isin(A) * 512);
    int32_t course = InterceptAngle(g.ownLat, g.ownLon, g.tgtLat, g.tgtLon, 6211, 6211, 0x4000000 - A, &seconds);
    if (meeting >= 1 && isin(meeting) == 0) {
      ++found;
      EXPECT_GE(course, 0) << A;
      EXPECT_EQ(seconds, int64_t{isin(A)} * g.R() * 3600 / 6211) << A;
    }
    if (course >= 0) {
      EXPECT_GE(seconds, 0) << A;
    }
  }
  EXPECT_GT(found, 0);
}

TEST_F(LatTest, OpWindowScaleCases) {
  op_map_minx = op_map_miny = 0;
  op_win_minx = op_win_miny = 0;
  struct Case {
    int16_t scale;
    int32_t pixel;  // map pixel
    int16_t screen;
  };
  const Case cases[] = {
      {2, 1, 1}, {2, 2, 1}, {2, 3, 2}, {3, 2, 1}, {3, 1, 0}, {3, 5, 1}, {3, 6, 2},
      {1, 7, 7}, {0, 7, 14}, {-1, 7, 28}, {-2, 7, 56}, {-3, 7, 112}, {-4, 7, 224},
      {-4, -3, -96}, {2, -1, 0}, {2, -2, -1}, {2, -3, -1},
      {-4, 2000, -1536},  // 64000 wraps in 16 bits
  };
  for (const Case& c : cases) {
    OpScale = c.scale;
    int16_t sx = 0, sy = 0;
    MapToOpScrn(c.pixel * 64, c.pixel * 64, &sx, &sy);
    EXPECT_EQ(sx, c.screen) << "scale " << c.scale << " pixel " << c.pixel;
    EXPECT_EQ(sy, c.screen) << "scale " << c.scale << " pixel " << c.pixel;
  }
  // The +16 rounds map units to the nearest pixel at 48/64.
  OpScale = 1;
  int16_t sx = 0, sy = 0;
  MapToOpScrn(47, 48, &sx, &sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 1);
  MapToOpScrn(-17, -16, &sx, &sy);
  EXPECT_EQ(sx, -1);
  EXPECT_EQ(sy, 0);
  // Offsets of map and window, and the inverse.
  op_map_minx = 100, op_map_miny = 50, op_win_minx = 10, op_win_miny = 20;
  for (int16_t scale = -4; scale <= 3; ++scale) {
    OpScale = scale;
    MapToOpScrn(300 * 64, 250 * 64, &sx, &sy);
    int32_t x = 0, y = 0;
    OpScrnToMap(sx, sy, &x, &y);
    int32_t tolerance = scale >= 2 ? (1 << (scale - 1)) * 64 : 64;
    EXPECT_NEAR(x, 300 * 64, tolerance) << scale;
    EXPECT_NEAR(y, 250 * 64, tolerance) << scale;
  }
  OpScale = 0;
  int32_t x = 0, y = 0;
  OpScrnToMap(15, 19, &x, &y);  // d = 5 >> 1 = 2, d = -1 >> 1 = -1
  EXPECT_EQ(x, (2 + 100) * 64);
  EXPECT_EQ(y, (-1 + 50) * 64);
  OpScale = 3;
  OpScrnToMap(15, 20, &x, &y);  // d = 5 << 2
  EXPECT_EQ(x, (20 + 100) * 64);
  EXPECT_EQ(y, 50 * 64);
}

TEST_F(LatTest, TacWindowAndStrategicOverview) {
  tac_map_minx = 1000, tac_map_miny = -500;
  for (int16_t scale = 0; scale <= 3; ++scale) {
    TacScale = scale;
    int16_t sx = 0, sy = 0;
    MapToTacScrn(1000 + 256, -500 - 256, &sx, &sy);
    EXPECT_EQ(sx, 256 >> (scale + 1));
    EXPECT_EQ(sy, -(256 >> (scale + 1)));
    int32_t x = 0, y = 0;
    TacScrnToMap(sx, sy, &x, &y);
    EXPECT_EQ(x, 1256);
    EXPECT_EQ(y, -756);
  }
  TacScale = 0;
  int16_t sx = 0, sy = 0;
  MapToTacScrn(1000 - 3, -500, &sx, &sy);
  EXPECT_EQ(sx, -2);  // arithmetic shift rounds down

  max_x = 2048;
  max_y = 1478;
  SmallMapRect = {10, 20, 122, 101};  // picture from 11 to 122 (112 wide), 21 to 101 (81 high)
  int32_t x = -1, y = -1;
  ASSERT_TRUE(StratToMap(11, 21, &x, &y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  ASSERT_TRUE(StratToMap(11 + 56, 21 + 40, &x, &y));
  EXPECT_EQ(x, 2048 * 56 / 112 * 64);
  EXPECT_EQ(y, 1478 * 40 / 81 * 64);
  ASSERT_TRUE(StratToMap(5, 21, &x, &y));
  EXPECT_EQ(x, -6 * 2048 / 112 * 64);  // truncation toward zero
  // An empty rectangle has no scale: the click is ignored.
  for (MapRect r : {MapRect{10, 20, 10, 101}, MapRect{10, 20, 122, 20}, MapRect{50, 20, 10, 101}}) {
    SmallMapRect = r;
    x = y = 12345;
    EXPECT_FALSE(StratToMap(11, 21, &x, &y));
    EXPECT_EQ(x, 12345);
    EXPECT_EQ(y, 12345);
  }
}

TEST_F(ProjectionTest, MapEdgesOfTheTestTheatre) {
  int32_t lon = 0, lat = 0;
  MapToLat(65536, 0, &lon, &lat);  // top centre, about 59.0 N
  EXPECT_NEAR(SliverDegLat(lat), 59, 1);
  EXPECT_NEAR(double(0x2000000 - lat) / kDeg, 59.0, 0.1);
  EXPECT_EQ(lon, 0);
  MapToLat(65536, 1478 * 64, &lon, &lat);  // bottom centre, about 39.3 N
  EXPECT_NEAR(double(0x2000000 - lat) / kDeg, 39.3, 0.1);
  MapToLat(0, 1478 * 64, &lon, &lat);  // bottom left corner, about 37.8 N 17.1 W
  EXPECT_NEAR(double(0x2000000 - lat) / kDeg, 37.8, 0.1);
  EXPECT_NEAR(double(lon) / kDeg, -17.1, 0.1);
  int32_t x = 0, y = 0;
  LatToMap(0, colat(49), &x, &y);  // the origin latitude on the central meridian
  EXPECT_EQ(x, 65536);
  EXPECT_EQ(y, 48180);
}

// Map -> position -> map over the whole map, and position -> map -> position over the theatre
// of 40..58 N by 16 W..16 E. With these parameters the worst error is 9 map units, well within
// one map pixel (64 map units).
TEST_F(ProjectionTest, RoundTripsStayWithinOneMapPixel) {
  int32_t worst = 0;
  for (int32_t px = 0; px <= 2048; px += 16) {
    for (int32_t py = 0; py <= 1478; py += 14) {
      int32_t x0 = px * 64, y0 = py * 64, lon = 0, lat = 0, x = 0, y = 0;
      MapToLat(x0, y0, &lon, &lat);
      LatToMap(lon, lat, &x, &y);
      worst = std::max({worst, std::abs(x - x0), std::abs(y - y0)});
    }
  }
  EXPECT_LE(worst, 16);
  // Close to the central meridian the radius comes from the cosine: no jump of many pixels.
  for (int32_t dx = -40; dx <= 40; ++dx) {
    for (int32_t y0 : {0, 30000, 94592}) {
      int32_t lon = 0, lat = 0, x = 0, y = 0;
      MapToLat(65536 + dx, y0, &lon, &lat);
      LatToMap(lon, lat, &x, &y);
      EXPECT_LE(std::abs(x - 65536 - dx), 16) << dx << " " << y0;
      EXPECT_LE(std::abs(y - y0), 16) << dx << " " << y0;
    }
  }
  // One map pixel is 0.8 nm, about 4970 slivers of latitude.
  for (int16_t d = 40; d <= 58; ++d) {
    for (int32_t lon0 = -16 * kDeg; lon0 <= 16 * kDeg; lon0 += kDeg / 3) {
      int32_t lat0 = colat(d, kDeg / 7), x = 0, y = 0, lon = 0, lat = 0;
      LatToMap(lon0, lat0, &x, &y);
      MapToLat(x, y, &lon, &lat);
      int32_t range = 0, bearing = 0;
      FindRangeBearing(lat0, lon0, lat, lon, &range, &bearing);
      EXPECT_LT(range, 4970) << d << " " << lon0;
    }
  }
}

TEST_F(ProjectionTest, FarOffTheMapStaysFinite) {
  // Storms drift far off the map; 64-bit intermediates keep the projection from overflowing.
  int32_t x = 0, y = 0, lon = 0, lat = 0;
  LatToMap(0, colat(5), &x, &y);
  EXPECT_GT(y, 1478 * 64 * 2);
  LatToMap(0, colat(-3), &x, &y);  // southern latitude: extrapolated from entry 0
  LatToMap(60 * kDeg, colat(49), &x, &y);
  MapToLat(x, y, &lon, &lat);
  EXPECT_NEAR(double(lon) / kDeg, 60, 0.5);
  MapToLat(INT32_MAX, INT32_MIN, &lon, &lat);
  MapToLat(INT32_MIN, INT32_MAX, &lon, &lat);
  // A parameter block without divisors does not divide by zero.
  map_x_div = map_y_div = 0;
  LatToMap(kDeg, colat(49), &x, &y);
  EXPECT_EQ(x, origin_x17);
  EXPECT_EQ(y, origin_y17);
}

}  // namespace
