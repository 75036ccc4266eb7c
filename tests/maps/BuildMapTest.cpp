#include "shell/LandRender.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <vector>

#include "tests/fakes/LandmapFixture.h"

namespace {

// Output rows wide enough for any band: the renderer writes whole bands.
struct Bits {
  std::vector<uint8_t> b;
  explicit Bits(int rows, uint8_t fill = 0xA5) : b(size_t(rows) * kGroupMapRowBytes, fill) {}
  bool Water(int x, int y) const { return b[size_t(y) * kGroupMapRowBytes + x / 8] & (0x80 >> (x % 8)); }
  uint8_t Byte(int x, int y) const { return b[size_t(y) * kGroupMapRowBytes + x]; }
};

class BuildMapTest : public ::testing::Test {
 protected:
  void TearDown() override { LandmapFixture::Remove(); }
  LandmapFixture map;
};

TEST_F(BuildMapTest, MagnifiedCellsAtZoomsFourAndFive) {
  map.Land(1, 0);
  map.Coast(2, 0, {0xF0, 0x80, 0, 0, 0, 0, 0, 0x01});
  map.Coast(3, 0, {0xFF, 0, 0, 0, 0, 0, 0, 0}, 3);  // drawn from its record here
  map.Install();

  Bits z5(16);
  BuildMap(0, 0, 1024, 1, z5.b.data(), 5);
  EXPECT_EQ(z5.Byte(0, 0), 0xFF);   // water
  EXPECT_EQ(z5.Byte(1, 0), 0x00);   // land
  EXPECT_EQ(z5.Byte(2, 0), 0x0F);   // the record's rows inverted: set bits are water
  EXPECT_EQ(z5.Byte(2, 1), 0x7F);
  EXPECT_EQ(z5.Byte(2, 7), 0xFE);
  EXPECT_EQ(z5.Byte(3, 0), 0x00);
  EXPECT_EQ(z5.Byte(3, 1), 0xFF);
  EXPECT_EQ(z5.Byte(2, 8), 0xA5);   // one band of 8 rows only

  Bits z4(32);
  BuildMap(0, 0, 1024, 1, z4.b.data(), 4);
  // Zoom 4 doubles: the record row 0x80 becomes 0x3F 0xFF on two rows.
  EXPECT_EQ(z4.Byte(4, 2), 0x3F);
  EXPECT_EQ(z4.Byte(5, 2), 0xFF);
  EXPECT_EQ(z4.Byte(4, 3), 0x3F);
  EXPECT_EQ(z4.Byte(4, 0), 0x00);
  EXPECT_EQ(z4.Byte(5, 0), 0xFF);
  EXPECT_EQ(z4.Byte(2, 5), 0x00);   // land cell: 16 x 16 clear pixels
  EXPECT_EQ(z4.Byte(3, 15), 0x00);
  EXPECT_EQ(z4.Byte(4, 16), 0xA5);
}

TEST_F(BuildMapTest, ReducedCellsCountTiesAsLand) {
  // Zoom 6: 2 x 2 blocks; two land pixels of four are land, one is water.
  map.Coast(0, 0, {0xC0, 0x00, 0x80, 0x00, 0, 0, 0, 0});
  map.Land(1, 0);
  // Zoom 7: 4 x 4 quadrants; eight land pixels of sixteen are land, seven water.
  map.Coast(4, 0, {0xF0, 0xF0, 0, 0, 0x0F, 0x0E, 0, 0});
  map.Install();

  Bits z6(16);
  BuildMap(0, 0, 1024, 1, z6.b.data(), 6);
  EXPECT_FALSE(z6.Water(0, 0));
  EXPECT_TRUE(z6.Water(0, 1));
  EXPECT_TRUE(z6.Water(1, 0));
  for (int x = 4; x < 8; x++) EXPECT_FALSE(z6.Water(x, 2));  // land cell: its 4 x 4 pixels
  EXPECT_TRUE(z6.Water(8, 0));

  Bits z7(16);
  BuildMap(0, 0, 1024, 1, z7.b.data(), 7);
  EXPECT_FALSE(z7.Water(8, 0));   // upper left: 8 land pixels
  EXPECT_TRUE(z7.Water(9, 0));
  EXPECT_TRUE(z7.Water(8, 1));
  EXPECT_TRUE(z7.Water(9, 1));    // lower right: 7 land pixels
  EXPECT_TRUE(z7.Water(0, 0));
  for (int y = 0; y < 8; y++) EXPECT_EQ(z7.Byte(64, y), 0xA5) << "right half is left alone";
  EXPECT_EQ(z7.Byte(63, 7), 0xFF);
  EXPECT_EQ(z7.Byte(0, 8), 0xA5);
}

TEST_F(BuildMapTest, WholeBandsAndRefusedZooms) {
  map.Install();
  Bits z0(300);
  BuildMap(0, 0, 1024, 1, z0.b.data(), 0);
  EXPECT_EQ(z0.Byte(127, 255), 0xFF);  // rows = 1 still fills the whole band of 256 rows
  EXPECT_EQ(z0.Byte(0, 256), 0xA5);

  Bits none(64);
  BuildMap(0, 0, 1024, 8, none.b.data(), 8);
  BuildMap(0, 0, 1024, 8, none.b.data(), -1);
  for (uint8_t v : none.b) ASSERT_EQ(v, 0xA5);

  for (int16_t zoom = 0; zoom < 8; zoom++) EXPECT_GT(ZoomBandRows(zoom), 0);
  EXPECT_EQ(ZoomBandRows(8), 0);
}

TEST_F(BuildMapTest, BeyondTheMapIsWater) {
  for (int x = 0; x < 256; x++) map.Land(x, 255);
  for (int y = 0; y < 256; y++) map.Land(255, y);
  map.Install();
  // The bottom-right corner at zoom 6 from a left edge inside a byte of cells: the rows past
  // cell row 255 and the columns past cell 255 read nothing outside the map and come out water.
  Bits z6(64);
  BuildMap(2040 - 1016, 2040, 1024, 16, z6.b.data(), 6);
  EXPECT_FALSE(z6.Water(0, 0));                      // cell row 255
  EXPECT_FALSE(z6.Water(2, 2));
  EXPECT_TRUE(z6.Water(0, 4));                       // rows below the map
  EXPECT_TRUE(z6.Water(1023, 0));                    // past column 255
  Bits z7(64);
  BuildMap(1020, 2016, 1024, 16, z7.b.data(), 7);   // cells 127.., rows 252..
  EXPECT_FALSE(z7.Water(0, 6));                      // cell row 255
  EXPECT_TRUE(z7.Water(0, 8));                       // below the map
  EXPECT_FALSE(z7.Water(256, 0));                    // column 255
  EXPECT_TRUE(z7.Water(258, 0));                     // past column 255
}

// The renderer against the land mask of the VEMO theatre, at every zoom, for one window.
TEST_F(BuildMapTest, EveryZoomFollowsTheLandMask) {
  QImage mask(QString(SEAVANE_SOURCE_DIR) + "/data/battlesets/VEMO/landmask.png");
  ASSERT_FALSE(mask.isNull());
  mask = mask.convertToFormat(QImage::Format_Grayscale8);
  auto land = [&mask](int x, int y) {
    return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && mask.constScanLine(y)[x] != 0;
  };
  for (int cy = 0; cy < 256; cy++) {
    for (int cx = 0; cx < 256; cx++) {
      std::vector<uint8_t> rows(8, 0);
      int n = 0;
      for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++)
          if (land(cx * 8 + c, cy * 8 + r)) rows[r] |= uint8_t(0x80 >> c), n++;
      if (n == 64)
        map.Land(cx, cy);
      else if (n)
        map.Coast(cx, cy, rows);
    }
  }
  ASSERT_GT(map.records.size(), 100u);
  map.Install();

  // A window whose top-left cell is a coast cell with land and water in its first row.
  int left = -1, top = -1;
  for (const auto& [key, rows] : map.records) {
    if (key.first >= 40 && key.second < 200 && rows[0] != 0 && rows[0] != 0xFF) {
      left = key.second * 8;
      top = key.first * 8;
      break;
    }
  }
  ASSERT_GE(left, 0);
  const int shown = 200;
  int coastPixels = 0;
  for (int16_t zoom = 0; zoom < 8; zoom++) {
    int band = ZoomBandRows(zoom);
    Bits out((shown + 7 + band) / band * band);
    BuildMap(left, top, 1024, shown, out.b.data(), zoom);
    int width = zoom == 7 ? 512 : 1024;
    int landSeen = 0, waterSeen = 0;
    for (int y = 0; y < shown; y++) {
      for (int x = 0; x < width; x++) {
        bool expectLand;
        if (zoom <= 5) {
          int k = 32 >> zoom;
          expectLand = land(left + x / k, top + y / k);
        } else {
          int f = zoom == 6 ? 2 : 4;
          int n = 0;
          for (int j = 0; j < f; j++)
            for (int i = 0; i < f; i++) n += land(left + x * f + i, top + y * f + j);
          expectLand = 2 * n >= f * f;
        }
        ASSERT_EQ(!out.Water(x, y), expectLand) << "zoom " << zoom << " at " << x << "," << y;
        (expectLand ? landSeen : waterSeen)++;
      }
    }
    EXPECT_GT(landSeen, 0) << "zoom " << zoom;
    EXPECT_GT(waterSeen, 0) << "zoom " << zoom;
    coastPixels += landSeen;
  }
  EXPECT_GT(coastPixels, 0);
}

}  // namespace
