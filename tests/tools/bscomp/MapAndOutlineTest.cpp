// The land-and-water map and the ship outlines on small hand-made inputs.
#include <gtest/gtest.h>

#include "tools/bscomp/Map.h"
#include "tools/bscomp/Outline.h"
#include "tools/bscomp/Source.h"

using namespace bscomp;

namespace {

LandMask maskOf(int w, int h) {
  LandMask m;
  m.width = w;
  m.height = h;
  m.pixels.assign(size_t(w) * h, 0);
  return m;
}

int code(const Bytes& map, int x, int y) {
  int coast = int16_t(get16(map, 0));
  size_t md = 2 + 1296 + 9 * size_t(coast);
  return (map[md + y * 64 + x / 4] >> (2 * (x % 4))) & 3;
}

TEST(BscompLandMap, CellsBecomeWaterLandCoastOrReef) {
  LandMask m = maskOf(2048, 1478);
  for (int y = 0; y < 8; y++)
    for (int x = 8; x < 16; x++) m.pixels[size_t(y) * 2048 + x] = 255;  // cell (1, 0) all land
  m.pixels[size_t(9) * 2048 + 16] = 255;                                 // cell (2, 1): one pixel
  for (int x = 0; x < 8; x++) m.pixels[size_t(1477) * 2048 + x] = 255;  // last map row, cell (0, 184)
  int coast = 0;
  Bytes map = buildLandMap(m, 1478, {{5, 5}}, "mask.png", &coast);
  EXPECT_EQ(coast, 3);  // two coast cells and the reef
  EXPECT_EQ(map.size(), size_t(17682 + 9 * coast));
  EXPECT_EQ(code(map, 0, 0), 0);
  EXPECT_EQ(code(map, 1, 0), 2);
  EXPECT_EQ(code(map, 2, 1), 1);
  EXPECT_EQ(code(map, 5, 5), 3);
  // The last cell row covers map rows 1472..1479: rows 1478 and 1479 are water, so it is coast.
  EXPECT_EQ(code(map, 0, 184), 1);
  // Row 1's record: column 2, the pixel in its second row byte, leftmost bit.
  size_t mb = 2;
  ASSERT_EQ(map[mb + 528 + 3 * 1], 1);
  size_t off = get16(map, mb + 529 + 3 * 1);
  EXPECT_EQ(map[mb + off], 2);
  EXPECT_EQ(map[mb + off + 1 + 1], 0x80);
  // Row 184's record holds land in its sixth row byte only.
  size_t off184 = get16(map, mb + 529 + 3 * 184);
  EXPECT_EQ(map[mb + off184 + 1 + 5], 0xFF);
  EXPECT_EQ(map[mb + off184 + 1 + 6], 0);
}

TEST(BscompLandMap, TooManyCoastCellsIsRefused) {
  LandMask m = maskOf(2048, 1478);
  // A checkerboard of single land pixels makes every cell a coast cell.
  for (int y = 0; y < 1478; y += 8)
    for (int x = 0; x < 2048; x += 8) m.pixels[size_t(y) * 2048 + x] = 255;
  try {
    buildLandMap(m, 1478, {}, "mask.png");
    FAIL() << "no error";
  } catch (const SourceError& e) {
    EXPECT_NE(std::string(e.what()).find("cell row 0 has 256 coast cells, at most 255"), std::string::npos)
        << e.what();
  }
}

Record hullRecord() {
  Record r;
  r.kind = kShip;
  r.name = "Test";
  r.file = "ships.yaml";
  return r;
}

TEST(BscompOutlines, MarkersEndEachPart) {
  Outline o;
  o.hull = {{127, 40}, {140, 200}, {114, 200}};
  o.decks = {{{120, 90}, {134, 90}, {134, 120}}, {{125, 130}, {129, 130}, {129, 140}}};
  Bytes b = encodeOutline(o, hullRecord());
  Bytes want = {127, 40, 140, 200, 114, 200, 0, 0, 120, 90, 134, 90, 134, 120, 0, 0,
                125, 130, 129, 130, 129, 140, 3, 3, 4, 4};
  EXPECT_EQ(b, want);
}

TEST(BscompOutlines, BrokenPolygonsAreRefused) {
  struct Case {
    Polygon hull;
    const char* message;
  };
  Polygon big;
  for (int i = 0; i < 126; i++) big.push_back({100 + i % 50, 20 + i});
  const Case cases[] = {
      {{{127, 40}, {2, 2}, {114, 200}}, "equals a marker"},
      {{{127, 40}, {255, 200}, {114, 200}}, "out of range 0..254"},
      {{{127, 40}, {140, 200}}, "at least 3 points"},
      {big, "more than 125 points"},
  };
  for (const Case& c : cases) {
    Outline o;
    o.hull = c.hull;
    try {
      encodeOutline(o, hullRecord());
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("ships.yaml: Test"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
