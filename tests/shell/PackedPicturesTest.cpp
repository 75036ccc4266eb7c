// Packed pictures from bitmap resources (RLE8 decoding, refused headers), device bitmaps of the
// graphics file's pictures, and the transparent copies into 8-bit pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "shell/PackedPictures.h"
#include "shell/TransparentBlit.h"
#include "tests/fakes/TinyRlePicture.h"
#include "tests/platform/TestFolder.h"
#include "tests/state/ResTestFile.h"

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A bitmap resource: header, `colors` colour entries, then `pixels`.
std::vector<uint8_t> Resource(int w, int h, int bits, uint32_t compression, uint32_t colors,
                              const std::vector<uint8_t>& pixels, uint32_t sizeImage = 0) {
  std::vector<uint8_t> b(40 + colors * 4, 0);
  Put32(b, 0, 40);
  Put32(b, 4, uint32_t(w));
  Put32(b, 8, uint32_t(h));
  b[12] = 1;
  b[14] = uint8_t(bits);
  Put32(b, 16, compression);
  Put32(b, 20, sizeImage);
  Put32(b, 32, colors);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// An 8-bit packed picture made in memory (positive height: bottom-up).
struct Picture {
  Picture(int w, int h, uint8_t fill) {
    uint32_t stride = uint32_t((w * 8 + 31) / 32 * 4);
    bytes = Resource(w, h, 8, 0, 256, std::vector<uint8_t>(stride * uint32_t(h < 0 ? -h : h), fill));
    dib = MakeRawDIB(bytes.data(), bytes.size());
  }
  ~Picture() { FreeRawDIB(dib); }
  // Pixel at (x, y) counted from the top.
  uint8_t at(int x, int y) const {
    int h = DibHeight(dib);
    int row = h < 0 ? y : h - 1 - y;
    return DibPixels(dib)[size_t(row) * DibRowStride(dib) + size_t(x)];
  }
  void set(int x, int y, uint8_t v) {
    int h = DibHeight(dib);
    int row = h < 0 ? y : h - 1 - y;
    DibPixels(dib)[size_t(row) * DibRowStride(dib) + size_t(x)] = v;
  }
  std::vector<uint8_t> bytes;
  uint8_t* dib;
};

TEST(RawDib, FillsInImageSizeAndColourCount) {
  std::vector<uint8_t> res = Resource(3, 2, 8, 0, 0, std::vector<uint8_t>(8 + 256 * 4, 7));
  // colour count 0 means 256 for 8 bits: the colour table comes first in the pixel bytes above
  uint8_t* dib = MakeRawDIB(res.data(), res.size());
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(DibClrUsed(dib), 256u);
  EXPECT_EQ(DibSizeImage(dib), 8u);
  EXPECT_EQ(DibRowStride(dib), 4u);
  EXPECT_EQ(DibPixels(dib) - dib, 40 + 1024);
  FreeRawDIB(dib);
}

TEST(RawDib, RefusesSizesBeyondTheResourceAndUnknownCompressions) {
  std::vector<uint8_t> shortPixels = Resource(16, 16, 8, 0, 4, std::vector<uint8_t>(100, 0));
  EXPECT_EQ(MakeRawDIB(shortPixels.data(), shortPixels.size()), nullptr);
  std::vector<uint8_t> rle4 = Resource(4, 4, 4, 2, 16, std::vector<uint8_t>(64, 0));
  EXPECT_EQ(MakeRawDIB(rle4.data(), rle4.size()), nullptr);
  std::vector<uint8_t> tooManyColours = Resource(4, 4, 4, 0, 17, std::vector<uint8_t>(64, 0));
  EXPECT_EQ(MakeRawDIB(tooManyColours.data(), tooManyColours.size()), nullptr);
  std::vector<uint8_t> tiny(20, 0);
  EXPECT_EQ(MakeRawDIB(tiny.data(), tiny.size()), nullptr);
}

TEST(RawDib, Rle8DecodesRunsLiteralsAndDeltas) {
  // Row 0: run of 3 x 5, delta (1, 1) to x 4 of row 1, literal 9 8 7, end of picture.
  std::vector<uint8_t> stream = {3, 5, 0, 2, 1, 1, 0, 3, 9, 8, 7, 0, 0, 1};
  std::vector<uint8_t> res = Resource(8, 3, 8, 1, 2, stream, uint32_t(stream.size()));
  uint8_t* dib = MakeRawDIB(res.data(), res.size());
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(DibCompression(dib), 0u);
  EXPECT_EQ(DibSizeImage(dib), 24u);
  const uint8_t* p = DibPixels(dib);
  std::vector<uint8_t> row0(p, p + 8), row1(p + 8, p + 16);
  EXPECT_EQ(row0, (std::vector<uint8_t>{5, 5, 5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row1, (std::vector<uint8_t>{0, 0, 0, 0, 9, 8, 7, 0}));  // skipped pixels stay 0
  FreeRawDIB(dib);
}

TEST(RawDib, Rle8StopsAtThePicturesEnd) {
  // Runs far beyond the 4 x 2 picture, and a delta below its last row.
  std::vector<uint8_t> stream = {255, 1, 255, 2, 0, 0, 0, 2, 0, 50, 3, 3, 0, 1};
  std::vector<uint8_t> res = Resource(4, 2, 8, 1, 4, stream, uint32_t(stream.size()));
  uint8_t* dib = MakeRawDIB(res.data(), res.size());
  ASSERT_NE(dib, nullptr);
  const uint8_t* p = DibPixels(dib);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[3], 1);
  FreeRawDIB(dib);
}

// Sizes of compressed pictures around the largest the program can show.
const struct {
  int32_t w, h;
  bool usable;
} kPictureSizes[] = {
    {32767, 32767, false},  // 46 bytes stating a 4 GiB device bitmap
    {8193, 4096, false},
    {8192, 4096, true},     // the limit
};

std::string SizeText(int32_t w, int32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

TEST(RawDib, ArtPicturesLargerThanTheProgramCanShowAreRefused) {
  TestFolder art;
  for (size_t i = 0; i < std::size(kPictureSizes); ++i)
    art.write("BITMAP/" + std::to_string(400 + i) + ".bmp",
              [&] {
                std::vector<uint8_t> b = TinyRle8Picture(kPictureSizes[i].w, kPictureSizes[i].h);
                return std::string(b.begin(), b.end());
              }());
  HMODULE module = LoadLibrary(art.str().c_str());
  ASSERT_NE(module, nullptr);
  for (size_t i = 0; i < std::size(kPictureSizes); ++i) {
    const auto& c = kPictureSizes[i];
    SCOPED_TRACE(SizeText(c.w, c.h));
    const int id = int(400 + i);
    std::vector<uint8_t> tiny = TinyRle8Picture(c.w, c.h);
    uint8_t* direct = MakeRawDIB(tiny.data(), tiny.size());
    EXPECT_EQ(direct != nullptr, c.usable);
    FreeRawDIB(direct);
    uint8_t* raw = LoadRawDIB(module, id);
    EXPECT_EQ(raw != nullptr, c.usable);
    FreeRawDIB(raw);
    HBITMAP bm = LoadDIB(module, id, nullptr);
    EXPECT_EQ(bm != nullptr, c.usable);
    if (bm) DeleteObject(bm);
    HPALETTE pal = ExtractPalette(module, id);
    EXPECT_EQ(pal != nullptr, c.usable);
    if (pal) DeleteObject(pal);
  }
  FreeLibrary(module);
}

using GraphicsPicture = ResFileTest;

TEST_F(GraphicsPicture, ReadBitMapMakesTheBitmapOfThePicture) {
  // 3 x 2, 8 bits, colours red, green and blue; the bottom row is stored first.
  std::vector<uint8_t> pic = Resource(3, 2, 8, 0, 3, {0, 1, 2, 0, 2, 2, 1, 0});
  const uint8_t table[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  std::memcpy(pic.data() + 40, table, sizeof table);
  const std::vector<uint8_t> stub(40, 0);
  TempResFile file(HandGraphicsFile({pic, stub, stub, pic, pic}));
  ASSERT_TRUE(file.Open());
  EXPECT_EQ(ReadBitMap(1), nullptr) << "a refused header gives no bitmap";
  for (uint16_t id : {0, 3}) {  // a class picture and the theatre picture
    SCOPED_TRACE(id);
    HBITMAP bm = ReadBitMap(id);
    ASSERT_NE(bm, nullptr);
    BITMAP info;
    ASSERT_TRUE(GetObject(bm, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));  // top row: blue, blue, green
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));  // bottom row: red, green, blue
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
}

// The theatre, staff, class pictures and flags are all read by ReadBitMap.
TEST_F(GraphicsPicture, ReadBitMapRefusesPicturesLargerThanTheProgramCanShow) {
  const std::vector<uint8_t> stub(40, 0);
  for (const auto& c : kPictureSizes) {
    SCOPED_TRACE(SizeText(c.w, c.h));
    const std::vector<uint8_t> tiny = TinyRle8Picture(c.w, c.h);
    TempResFile file(HandGraphicsFile({tiny, stub, stub, tiny}));
    ASSERT_TRUE(file.Open());
    for (uint16_t id : {0, 3}) {
      HBITMAP bm = ReadBitMap(id);
      EXPECT_EQ(bm != nullptr, c.usable) << "picture " << id;
      if (bm) DeleteObject(bm);
    }
  }
}

TEST(ColorMatch, RewritesPixelsThroughTheTable) {
  Picture pic(4, 1, 2);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
  ColorMatchDibTable(pic.dib, table);
  EXPECT_EQ(pic.at(0, 0), 253);
}

TEST(TransparentBlit, SkipsTheTransparentIndexAndClipsAtTheEdges) {
  Picture dst(10, 10, 1);
  Picture src(4, 4, 9);
  src.set(0, 0, 0);  // transparent
  // Placed at (-2, -2): only the source's bottom-right 2 x 2 lands, at the destination's corner.
  EXPECT_EQ(TransparentBlit(dst.dib, DibPixels(dst.dib), -2, -2, 4, 4, DibPixels(src.dib), src.dib,
                            0, 0, 0, 0),
            1);
  EXPECT_EQ(dst.at(0, 0), 9);
  EXPECT_EQ(dst.at(1, 1), 9);
  EXPECT_EQ(dst.at(2, 2), 1);
  // Entirely outside: nothing.
  EXPECT_EQ(TransparentBlit(dst.dib, DibPixels(dst.dib), 10, 0, 4, 4, DibPixels(src.dib), src.dib,
                            0, 0, 0, 0),
            0);
  // The source rectangle is clipped to the source picture as well.
  Picture dst2(10, 10, 1);
  EXPECT_EQ(TransparentBlit(dst2.dib, DibPixels(dst2.dib), 0, 0, 8, 8, DibPixels(src.dib), src.dib,
                            2, 2, 0, 0),
            1);
  EXPECT_EQ(dst2.at(1, 1), 9);
  EXPECT_EQ(dst2.at(2, 2), 1);
  // Transparent pixel left alone.
  Picture dst3(4, 4, 1);
  TransparentDIBits(dst3.dib, DibPixels(dst3.dib), 0, 0, DibPixels(src.dib), src.dib, 0, 0, 0, 0);
  EXPECT_EQ(dst3.at(0, 0), 1);
  EXPECT_EQ(dst3.at(3, 3), 9);
}

TEST(TransparentBlit, SourceRowsStepByTheirPaddedStride) {
  // A 3-pixel-wide source has a 4-byte stride; row 1 must come from byte 4, not byte 3.
  Picture src(3, 2, 0);
  src.set(0, 0, 5);
  src.set(0, 1, 6);
  Picture dst(3, 2, 1);
  TransparentBlit(dst.dib, DibPixels(dst.dib), 0, 0, 3, 2, DibPixels(src.dib), src.dib, 0, 0, 0, 0);
  EXPECT_EQ(dst.at(0, 0), 5);
  EXPECT_EQ(dst.at(0, 1), 6);
}

TEST(TransparentBlit, FadedWritesPixelsWhoseRowPlusColumnIsEven) {
  Picture dst(16, 16, 1);
  Picture src(16, 16, 9);
  TransparentBlitFaded(dst.dib, DibPixels(dst.dib), 0, 0, 16, 16, DibPixels(src.dib), src.dib, 0, 0,
                       0, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(dst.at(x, y), (x + y) % 2 == 0 ? 9 : 1) << x << "," << y;
}

TEST(TransparentBlit, TopDownDestination) {
  Picture dst(4, -4, 1);
  Picture src(2, 2, 7);
  TransparentBlit(dst.dib, DibPixels(dst.dib), 1, 2, 2, 2, DibPixels(src.dib), src.dib, 0, 0, 0, 0);
  EXPECT_EQ(dst.at(1, 2), 7);
  EXPECT_EQ(dst.at(2, 3), 7);
  EXPECT_EQ(dst.at(0, 0), 1);
  EXPECT_EQ(DibPixels(dst.dib)[2 * 4 + 1], 7);  // row 2 from the top is stored third
}

}  // namespace
