#include "state/LandWaterMap.h"

#include <gtest/gtest.h>

#include "tests/fakes/LandmapFixture.h"

namespace {

class LandmapTest : public ::testing::Test {
 protected:
  void TearDown() override { LandmapFixture::Remove(); }
  LandmapFixture map;
};

// One land map pixel at (px, py) in a coast record.
void LandPixel(LandmapFixture& map, int px, int py) {
  auto key = std::make_pair(py / 8, px / 8);
  std::vector<uint8_t> rows = map.records.count(key) ? map.records[key] : std::vector<uint8_t>(8, 0);
  rows[py % 8] |= uint8_t(0x80 >> (px % 8));
  map.Coast(px / 8, py / 8, rows);
}

int32_t Units(int pixel) { return pixel * 64 + 32; }

TEST_F(LandmapTest, CellCodesAndPixels) {
  map.Code(3, 5, 1);
  map.Land(4, 5);
  map.Code(6, 5, 3);
  map.Coast(7, 5, {0, 0, 0, 0x81, 0, 0, 0, 0});
  map.Coast(8, 5, {0xFF, 0, 0, 0, 0, 0, 0, 0}, 3);
  map.defaultRows[2] = 0x10;
  map.Install();

  struct { int16_t x, y, value; } cells[] = {
      {2, 5, 0}, {3, 5, 2}, {4, 5, 1}, {6, 5, 0}, {7, 5, 2}, {8, 5, 0},
      {-1, 5, 0}, {256, 5, 0}, {7, 256, 0}, {7, -3, 0}};
  for (auto c : cells) EXPECT_EQ(MapPixelValue(c.x, c.y), c.value) << c.x << "," << c.y;

  // A coast record: bit 7 is the leftmost map pixel, a set bit is land.
  EXPECT_EQ(ReadMapPoly(56, 43), 1);
  EXPECT_EQ(ReadMapPoly(63, 43), 1);
  EXPECT_EQ(ReadMapPoly(57, 43), 0);
  EXPECT_EQ(ReadMapPoly(56, 42), 0);
  // A coast cell without a record reads the default rows.
  EXPECT_EQ(ReadMapPoly(3 * 8 + 3, 5 * 8 + 2), 1);
  EXPECT_EQ(ReadMapPoly(3 * 8 + 4, 5 * 8 + 2), 0);
  // Land cells are land, water and code-3 cells water whatever their record says.
  EXPECT_EQ(ReadMapPoly(4 * 8 + 5, 5 * 8 + 5), 1);
  EXPECT_EQ(ReadMapPoly(8 * 8, 5 * 8), 0);
}

TEST_F(LandmapTest, NoMapIsWater) {
  EXPECT_EQ(MapPixelValue(10, 10), 0);
  EXPECT_EQ(ReadMapPoly(80, 80), 0);
  EXPECT_EQ(CheckLocationDepth(Units(80), Units(80)), 0);
}

TEST_F(LandmapTest, RowIndexIsCheckedAtLoadAndOnUse) {
  map.Coast(7, 5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  map.Coast(9, 5, {0x0F, 0, 0, 0, 0, 0, 0, 0});
  std::vector<uint8_t> good = map.Buffer();
  EXPECT_TRUE(CheckMapBuffer(good.data(), uint32_t(good.size())));
  EXPECT_FALSE(CheckMapBuffer(good.data(), uint32_t(good.size() - 1)));  // last record cut
  EXPECT_FALSE(CheckMapBuffer(good.data(), 100));

  std::vector<uint8_t> below = good;
  below[529 + 15] = 0x10;  // row 5 starts inside the header
  below[530 + 15] = 0x00;
  EXPECT_FALSE(CheckMapBuffer(below.data(), uint32_t(below.size())));
  std::vector<uint8_t> many = good;
  many[528 + 15] = 200;  // more records than the buffer holds
  EXPECT_FALSE(CheckMapBuffer(many.data(), uint32_t(many.size())));

  // A damaged index met at run time reads no record: the cell takes the default rows.
  map.Install();
  EXPECT_EQ(ReadMapPoly(56, 40), 1);
  MapBuffer[528 + 15] = 200;
  EXPECT_EQ(ReadMapPoly(56, 40), 0);
  MapBuffer[528 + 15] = 2;
  MapBuffer[529 + 15] = 0xF0;
  MapBuffer[530 + 15] = 0xFF;
  EXPECT_EQ(ReadMapPoly(56, 40), 0);
}

TEST_F(LandmapTest, DepthBandsByDistanceToLand) {
  // The point: map pixel (84, 84), inside cell (10, 10) at (4, 4).
  const int px = 84, py = 84;
  struct Case {
    const char* what;
    int landX, landY;  // a land pixel, or -1 for a whole land cell at (landY, ...)
    int16_t band;
  } cases[] = {
      {"land at the point", 84, 84, 11},
      {"one pixel off", 85, 83, 11},
      {"two pixels", 86, 84, 6},
      {"two pixels up-left", 82, 82, 6},
      {"three pixels", 84, 87, 5},
      {"three pixels left, next cell", 81, 84, 5},
      {"four pixels", 88, 80, 4},
      {"six pixels, in the 3 x 3 cells", 90, 84, 3},
      {"one pixel below, from the cell below", 84, 85, 11},
  };
  for (const Case& c : cases) {
    map = LandmapFixture();
    LandPixel(map, c.landX, c.landY);
    map.Install();
    EXPECT_EQ(CheckLocationDepth(Units(px), Units(py)), c.band) << c.what;
  }

  map = LandmapFixture();
  map.Install();
  EXPECT_EQ(CheckLocationDepth(Units(px), Units(py)), 0) << "open water";

  map = LandmapFixture();
  map.Land(12, 8);  // a far corner of the 5 x 5 cells
  map.Land(8, 12);
  map.Install();
  EXPECT_EQ(CheckLocationDepth(Units(px), Units(py)), 1) << "corners only";

  map = LandmapFixture();
  map.Land(12, 10);  // an edge of the 5 x 5, outside the 3 x 3
  map.Install();
  EXPECT_EQ(CheckLocationDepth(Units(px), Units(py)), 3) << "land two cells away";

  map = LandmapFixture();
  map.Code(11, 10, 3);  // code 3 counts as water
  map.records[{10, 11}] = std::vector<uint8_t>(8, 0xFF);
  map.Install();
  EXPECT_EQ(CheckLocationDepth(Units(px), Units(py)), 0) << "code 3";
}

TEST_F(LandmapTest, DepthAtTheMapEdgesReadsNothingOutside) {
  map.Land(255, 255);
  map.Land(0, 0);
  map.Install();
  EXPECT_EQ(CheckLocationDepth(Units(2047), Units(2047)), 11);
  EXPECT_EQ(CheckLocationDepth(Units(2044), Units(2041)), 11);
  EXPECT_EQ(CheckLocationDepth(Units(0), Units(0)), 11);
  EXPECT_EQ(CheckLocationDepth(Units(4000), Units(4000)), 0);
  EXPECT_EQ(CheckLocationDepth(INT32_MAX, INT32_MAX), 0);
}

}  // namespace
