/*
 * Checks that resource files made by the writer can be read back by the reader, and that both
 * sides refuse bad input. A typical test fills a ResWriter, turns it into bytes, puts those in a
 * TempResFile, opens it and reads by id. Data reads take their request from the globals FileOffset
 * and FileLen, which reads can also change, so tests set them again wherever an earlier value
 * would matter. Picture tests start one step earlier: a BmpPicture is encoded in one of three
 * header forms, stored in a graphics file and compared with the DibImage that comes back.
 */
#include "tools/rescodec/ResWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "state/Primitives.h"
#include "state/ResourceFile.h"
#include "tests/state/ResTestFile.h"
#include "tests/fakes/TinyRlePicture.h"

namespace {

// The i / 7 term keeps the bytes from repeating every 256 positions, so data read from a wrong
// offset does not match by accident. For example, i = 9 gives 279 + 1 = 280, stored as 24.
std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 31 + i / 7) & 0xFF);
  return v;
}

// A failed build is recorded but does not stop the calling test, which goes on with whatever bytes
// were produced.
std::vector<std::uint8_t> Build(const ResWriter& w) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(ResWriterBuild(w, &bytes, &error)) << error;
  return bytes;
}

using Container = ResFileTest;

// --- Data file ------------------------------------------------------------------------------

TEST_F(Container, EveryStorageTypeReadsBackWhole) {
  ResWriter w;
  ResWriterSetCount(w, 75);
  const std::vector<std::uint8_t> data = Pattern(3000);
  std::string error;
  // Each resource uses its storage type as its id, so the loops can pass one number for both. The
  // ids between them stay unused.
  for (std::uint8_t type : {0, 1, 8, 9}) {
    ASSERT_TRUE(ResWriterAdd(w, type, type, data.data(), data.size(), &error)) << error;
  }
  TempResFile file(Build(w));
  ASSERT_TRUE(file.Open());
  for (std::uint8_t type : {0, 1, 8, 9}) {
    SCOPED_TRACE(int{type});
    FileOffset = 0;
    // Type 1 is read with its length stated in the request; the other types start from 0 and must
    // still deliver all 3000 bytes.
    FileLen = type == 1 ? 3000 : 0;
    std::vector<std::uint8_t> buf(3000);
    ASSERT_EQ(ReadData(type, buf.data(), 3000), 3000);
    EXPECT_EQ(buf, data);
    EXPECT_EQ(SysResType(), type);
    EXPECT_EQ(SysResLength(), 3000);
  }
  // Unused ids up to the directory's end read as missing.
  std::uint8_t b[4];
  // With 75 entries, 74 is the last valid id. Its header can still be read, because an unused
  // entry leads to the stub with type 0xFF, while id 75 has no entry at all.
  EXPECT_EQ(ReadData(74, b, 4), kResMissing);
  EXPECT_TRUE(ReadResourceHeader(74));
  EXPECT_EQ(SysResType(), 0xFF);
  EXPECT_EQ(ReadData(75, b, 4), kResMissing);
}

TEST_F(Container, CompressedPartialReadsFollowTheRequestProtocol) {
  ResWriter w;
  const std::vector<std::uint8_t> data = Pattern(9000);
  std::string error;
  ASSERT_TRUE(ResWriterAdd(w, 0, 9, data.data(), data.size(), &error));
  ASSERT_TRUE(ResWriterAdd(w, 1, 8, data.data(), data.size(), &error));
  TempResFile file(Build(w));
  ASSERT_TRUE(file.Open());

  // Type 9, FileOffset 100, FileLen 0: bytes 100 to the end; FileLen stays length - 100.
  FileOffset = 100;
  FileLen = 0;
  std::vector<std::uint8_t> buf(9000, 0);
  ASSERT_EQ(ReadData(0, buf.data(), 9000), 8900);
  EXPECT_EQ(FileLen, 8900);
  EXPECT_TRUE(std::equal(data.begin() + 100, data.end(), buf.begin()));

  // The computed FileLen is left for the next read.
  FileOffset = 8000;
  std::vector<std::uint8_t> rest(1000);
  // FileLen is still 8900 from the read above, so the request runs to 16900 and is refused.
  // Setting it to 900 makes the same offset valid.
  EXPECT_EQ(ReadData(0, rest.data(), 1000), kResMissing);  // 8000 + 8900 > 9000
  FileLen = 900;
  ASSERT_EQ(ReadData(0, rest.data(), 1000), 900);
  EXPECT_TRUE(std::equal(data.begin() + 8000, data.begin() + 8900, rest.begin()));

  // Offset past the length: refused, FileLen untouched (no wrap-around).
  FileOffset = 9001;
  FileLen = 0;
  // The length is 9000, so the remaining part would be -1, which an unsigned 16-bit value would
  // turn into 65535. The check on FileLen shows that no such value is stored.
  EXPECT_EQ(ReadData(1, buf.data(), 9000), kResMissing);
  EXPECT_EQ(FileLen, 0);
  // A buffer smaller than the part: refused.
  FileOffset = 0;
  FileLen = 0;
  // The whole resource needs 9000 bytes and the stated capacity is one short, which pins the exact
  // boundary.
  EXPECT_EQ(ReadData(1, buf.data(), 8999), kResMissing);
}

TEST_F(Container, ReadDataToPtrAllocatesTheFullLengthForEvenTypes) {
  ResWriter w;
  const std::vector<std::uint8_t> data = Pattern(5000);
  std::string error;
  ASSERT_TRUE(ResWriterAdd(w, 0, 8, data.data(), data.size(), &error));
  ASSERT_TRUE(ResWriterAdd(w, 1, 9, data.data(), data.size(), &error));
  TempResFile file(Build(w));
  ASSERT_TRUE(file.Open());

  std::uint8_t* block = nullptr;
  FileOffset = 1000;
  FileLen = 10;
  ASSERT_EQ(ReadDataToPtr(0, &block), 10);
  ASSERT_NE(block, nullptr);
  // Type 8 gets a block for the whole 5000-byte resource although only 10 bytes were asked for.
  // The requested part still starts at the beginning of the block.
  EXPECT_EQ(GetPtrSize(block), 5000u);
  EXPECT_EQ(std::memcmp(block, data.data() + 1000, 10), 0);

  // FileOffset stays at 1000, so a FileLen of 0 now means the remaining 5000 - 1000 = 4000 bytes.
  // For type 9 the block is only as large as that part.
  FileLen = 0;
  ASSERT_EQ(ReadDataToPtr(1, &block), 4000);
  EXPECT_EQ(FileLen, 4000);
  EXPECT_EQ(GetPtrSize(block), 4000u);
  EXPECT_EQ(std::memcmp(block, data.data() + 1000, 4000), 0);
  DisposHandle(&block);
}

TEST_F(Container, DamagedCompressedResourcesAreMissing) {
  ResWriter w;
  const std::vector<std::uint8_t> data = Pattern(20000);
  std::string error;
  ASSERT_TRUE(ResWriterAdd(w, 0, 8, data.data(), data.size(), &error));
  const std::vector<std::uint8_t> whole = Build(w);
  // One resource means one 4-byte directory entry, then a 5-byte stub and a 5-byte header, so the
  // stream starts at byte 14. The last two header bytes, 12 and 13, hold the length with the low
  // byte first.
  const std::size_t streamStart = 4 + 5 + 5;  // directory, stub, header
  struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Damage> table;
  // The midpoint is taken between the stream's start and the file's end, so the directory and
  // header stay whole and only compressed data is lost.
  table.push_back({"stream cut in half", {whole.begin(), whole.begin() + static_cast<long>(
                                                                         (streamStart + whole.size()) / 2)}});
  table.push_back({"stream cut by one byte", {whole.begin(), whole.end() - 1}});
  table.push_back({"only the header", {whole.begin(), whole.begin() + streamStart}});
  {
    auto b = whole;
    b[streamStart - 2] = 0xFF;  // length 65535 for a shorter stream
    b[streamStart - 1] = 0xFF;
    table.push_back({"length larger than the stream", b});
  }
  for (const Damage& d : table) {
    SCOPED_TRACE(d.what);
    TempResFile file(d.bytes);
    ASSERT_TRUE(file.Open());
    // The buffer holds the largest 16-bit length, so a refusal cannot be put down to a buffer that
    // is too small, even for the case stating 65535.
    std::vector<std::uint8_t> buf(65535, 0x5A);
    FileOffset = 0;
    FileLen = 0;
    EXPECT_EQ(ReadData(0, buf.data(), 65535), kResMissing);
    // Each byte must be either the 0x5A filler or zero. Bytes decoded before the damage was
    // noticed would show up as other values, so this catches partial output left in the caller's
    // buffer.
    EXPECT_EQ(std::count(buf.begin(), buf.end(), 0x5A) + std::count(buf.begin(), buf.end(), 0),
              65535);
    std::uint8_t* block = nullptr;
    FileLen = 0;
    EXPECT_EQ(ReadDataToPtr(0, &block), kResMissing);
    EXPECT_EQ(block, nullptr);
  }
}

TEST(ResWriter, RefusesWhatTheGameCannotRead) {
  ResWriter w;
  std::string error;
  std::vector<std::uint8_t> big(kResMaxLength + 1);
  // One byte over kResMaxLength is refused with a message naming the limit, while exactly
  // kResMaxLength is accepted below.
  EXPECT_FALSE(ResWriterAdd(w, 0, 0, big.data(), big.size(), &error));
  EXPECT_NE(error.find("65521"), std::string::npos);
  EXPECT_TRUE(ResWriterAdd(w, 0, 9, big.data(), kResMaxLength, &error));
  EXPECT_FALSE(ResWriterAdd(w, 1, 3, big.data(), 4, &error));
  EXPECT_NE(error.find("storage type 3"), std::string::npos);
  // The two kinds of file do not mix: a data writer takes no pictures, and a graphics writer takes
  // no typed data. An empty picture is refused as well.
  EXPECT_FALSE(ResWriterAddPicture(w, 2, big.data(), 4, &error));

  ResWriter g;
  g.Kind = ResFileKind::Graphics;
  EXPECT_FALSE(ResWriterAdd(g, 0, 0, big.data(), 4, &error));
  EXPECT_FALSE(ResWriterAddPicture(g, 0, big.data(), 0, &error));
}

TEST(ResWriter, LayoutIsDirectoryStubThenResources) {
  ResWriter w;
  ResWriterSetCount(w, 3);
  std::string error;
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  ASSERT_TRUE(ResWriterAdd(w, 1, 1, abc, 3, &error));
  std::vector<std::uint8_t> f = Build(w);
  // Three 4-byte offsets, low byte first, fill bytes 0 to 11. The 5-byte stub follows at 12 and
  // resource 1 at 12 + 5 = 17. The unused ids 0 and 2 both point to the stub. The resource's
  // header holds type 1 and length 3 before its data.
  const std::vector<std::uint8_t> want = {12, 0, 0, 0, 17, 0, 0, 0, 12, 0, 0, 0,  // directory
                                          0,  0, 0xFF, 0, 0,                     // stub
                                          0,  0, 1, 3, 0, 'a', 'b', 'c'};
  EXPECT_EQ(f, want);

  const std::string path = std::string(SEAVANE_BINARY_DIR) + "/reswriter-layout.res";
  ASSERT_TRUE(ResWriterSave(w, path, &error)) << error;
  EXPECT_EQ(ReadFileBytes(path), want);
  std::remove(path.c_str());
  // A directory that does not exist must make the save return false, not merely leave the file
  // unwritten.
  EXPECT_FALSE(ResWriterSave(w, "/nonexistent-dir/x.res", &error));
}

// --- Pictures ----------------------------------------------------------------------------------

BmpPicture TestPicture(std::uint16_t bits, std::int32_t width, std::int32_t height) {
  BmpPicture p;
  p.Width = width;
  p.Height = height;
  p.BitCount = bits;
  // At 8 bits only 200 of the 256 possible colours are used, so a stored colour count can be told
  // apart from the full 2^bits table. At 1 and 4 bits the table is full, and at 24 bits there is
  // none.
  std::size_t colors = bits <= 8 ? (bits == 8 ? 200 : (1u << bits)) : 0;
  for (std::size_t i = 0; i < colors; ++i) {
    // The multiplier gives red, green and blue different values, so swapped channels are noticed:
    // entry 2 is 0x02060A.
    p.Colors.push_back(static_cast<std::uint32_t>((i * 0x010305u) & 0xFFFFFF));
  }
  std::size_t per = bits == 24 ? 3 : 1;
  p.Pixels.resize(static_cast<std::size_t>(width) * height * per);
  for (std::size_t i = 0; i < p.Pixels.size(); ++i) {
    // The remainder keeps each index inside the colour table: at 4 bits, i = 5 gives (35 + 1) % 16
    // = 4. The 24-bit branch must avoid it, because colors is 0 there.
    p.Pixels[i] = static_cast<std::uint8_t>(bits == 24 ? i * 13 : (i * 7 + i / 5) % colors);
  }
  return p;
}

std::vector<std::uint8_t> Bmp(const BmpPicture& p, BmpForm form) {
  std::vector<std::uint8_t> out;
  std::string error;
  EXPECT_TRUE(EncodeBmp(p, form, &out, &error)) << error;
  return out;
}

// A graphics file holding the given pictures at ids 0, 1, ...
std::vector<std::uint8_t> GraphicsFile(const std::vector<std::vector<std::uint8_t>>& pictures) {
  ResWriter g;
  g.Kind = ResFileKind::Graphics;
  std::string error;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_TRUE(ResWriterAddPicture(g, static_cast<std::uint16_t>(i), pictures[i].data(),
                                    pictures[i].size(), &error));
  }
  // The count is one more than the number of pictures, which leaves an unused id after the last
  // one for tests to probe.
  ResWriterSetCount(g, static_cast<std::uint16_t>(pictures.size() + 1));
  return Build(g);
}

TEST_F(Container, PicturesReadTheSameInEveryHeaderForm) {
  for (std::uint16_t bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    // A width of 13 fills no row evenly: the rows take 2, 7 and 13 bytes at 1, 4 and 8 bits and
    // are padded to 4, 8 and 16. Mistakes in padding or in the last partial byte therefore show.
    BmpPicture pic = TestPicture(bits, 13, 7);
    TempResFile file(GraphicsFile({Bmp(pic, BmpForm::FileAndInfoHeader),
                                   Bmp(pic, BmpForm::InfoHeader),
                                   Bmp(pic, BmpForm::CoreHeader)}));
    ASSERT_TRUE(file.Open());
    DibImage img[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ReadBitMapImage(static_cast<std::uint16_t>(i), &img[i]));
    EXPECT_TRUE(img[0].HadFileHeader);
    EXPECT_FALSE(img[1].HadFileHeader);
    EXPECT_EQ(img[2].StoredHeaderSize, 12u);
    for (int i = 0; i < 3; ++i) {
      // Whatever header was stored, the reader presents a 40-byte one. The 12-byte core form is
      // remembered only in StoredHeaderSize.
      EXPECT_EQ(img[i].Header.Size, 40u);
      EXPECT_EQ(img[i].Header.Width, 13);
      EXPECT_EQ(img[i].Header.Height, 7);
      EXPECT_EQ(img[i].Header.BitCount, bits);
      EXPECT_EQ(img[i].Header.SizeImage, DibStride(img[i].Header) * 7);
      EXPECT_EQ(img[i].Bits, img[0].Bits);
      for (std::int32_t y = 0; y < 7; ++y) {
        for (std::int32_t x = 0; x < 13; ++x) {
          int index = DibPixelIndex(img[i], x, y);
          // Pixels in BmpPicture run from the top row down, and DibPixelIndex must use the same
          // order even though the stored rows run from the bottom up.
          ASSERT_EQ(index, pic.Pixels[static_cast<std::size_t>(y) * 13 + x]);
          const DibColor& c = img[i].Colors[static_cast<std::size_t>(index)];
          std::uint32_t rgb = pic.Colors[static_cast<std::size_t>(index)];
          ASSERT_EQ(c.Red, (rgb >> 16) & 0xFF);
          ASSERT_EQ(c.Green, (rgb >> 8) & 0xFF);
          ASSERT_EQ(c.Blue, rgb & 0xFF);
        }
      }
    }
    // The information header carries the used-colours count; the core form has 2^bits entries.
    EXPECT_EQ(img[1].Colors.size(), pic.Colors.size());
    // At 8 bits this is 256 entries, against 200 in the form that states its count.
    EXPECT_EQ(img[2].Colors.size(), 1u << bits);
    EXPECT_EQ(img[2].Header.ClrUsed, 1u << bits);
  }
}

TEST_F(Container, TrueColourPictureAndComputedImageSize) {
  BmpPicture pic = TestPicture(24, 5, 3);
  std::vector<std::uint8_t> bmp = Bmp(pic, BmpForm::InfoHeader);
  for (int i = 20; i < 24; ++i) bmp[i] = 0;  // image size 0: computed from the rows
  TempResFile file(GraphicsFile({bmp}));
  ASSERT_TRUE(file.Open());
  DibImage img;
  ASSERT_TRUE(ReadBitMapImage(0, &img));
  EXPECT_EQ(img.Colors.size(), 0u);
  EXPECT_EQ(img.Header.SizeImage, 16u * 3);  // rows of 15 bytes padded to 16
  EXPECT_EQ(img.Bits[16 * 2 + 0], pic.Pixels[0]);  // the top row is stored last
  // Pixels of 24 bits hold colours and not table indexes, so there is no index to return.
  EXPECT_EQ(DibPixelIndex(img, 0, 0), -1);
}

// Headers with values no picture can have are refused; the file holds each damaged picture at
// id 0 and an unused stub at id 1.
TEST_F(Container, ImpossiblePictureHeadersAreRefused) {
  // This form has no file header, so the offsets in the table below count from the start of the
  // 40-byte information header. The good image takes 16 x 4 = 64 bytes, which makes a stated size
  // of 63 one byte short.
  const std::vector<std::uint8_t> good = Bmp(TestPicture(8, 16, 4), BmpForm::InfoHeader);
  auto setU32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto setU16 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  // Each row overwrites one header field of the good picture, so a refusal can be traced to that
  // field alone. Negative numbers are written as unsigned: 0xFFFFFFF0 is -16 and 0xFFFFFFFC is -4.
  struct Bad {
    const char* what;
    std::size_t at;
    int width;  // 2 or 4 bytes
    std::uint32_t value;
  } table[] = {
      {"header size 56", 0, 4, 56},
      {"header size 0", 0, 4, 0},
      {"bit count 7", 14, 2, 7},
      {"bit count 32", 14, 2, 32},
      {"257 colours at 8 bits", 32, 4, 257},
      {"width 0", 4, 4, 0},
      {"negative width", 4, 4, 0xFFFFFFF0u},
      {"width 40000", 4, 4, 40000},
      {"negative height", 8, 4, 0xFFFFFFFCu},
      {"height 0", 8, 4, 0},
      {"height larger than the image size", 8, 4, 5000},
      {"image size smaller than the rows", 20, 4, 63},
      {"image size beyond the file", 20, 4, 0x7FFFFFFF},
      {"compression 3", 16, 4, 3},
      {"compression RLE4 on 8 bits", 16, 4, 2},
  };
  for (const Bad& b : table) {
    SCOPED_TRACE(b.what);
    std::vector<std::uint8_t> bmp = good;
    if (b.width == 4) {
      setU32(bmp, b.at, b.value);
    } else {
      setU16(bmp, b.at, static_cast<std::uint16_t>(b.value));
    }
    TempResFile file(GraphicsFile({bmp}));
    ASSERT_TRUE(file.Open());
    DibImage img;
    // A marker value: a refused read must leave the caller's image as it was, with no half-filled
    // header.
    img.Header.Width = 123;
    EXPECT_FALSE(ReadBitMapImage(0, &img));
    EXPECT_EQ(img.Header.Width, 123) << "image untouched";
    EXPECT_FALSE(ReadBitMapImage(1, &img)) << "the unused stub";
  }
  // The picture cut by the end of the file.
  std::vector<std::uint8_t> file = GraphicsFile({good});
  // Resources come after the directory and the stub, so the byte removed is the last one of the
  // picture itself.
  file.resize(file.size() - 1);
  TempResFile cut(file);
  ASSERT_TRUE(cut.Open());
  DibImage img;
  EXPECT_FALSE(ReadBitMapImage(0, &img));
}

// A compressed picture states its size in a few bytes: one larger than the program can show is
// refused, whatever the stream holds; one of the largest size is read.
TEST_F(Container, PicturesLargerThanTheProgramCanShowAreRefused) {
  // The boundary follows the number of pixels: 8192 x 4096 is 33,554,432. 32767 x 1024 is
  // 33,553,408, just below it, so a long side alone is no reason to refuse.
  const struct {
    std::int32_t width, height;
    bool read;
  } table[] = {
      {32767, 32767, false},  // 46 bytes stating a 4 GiB device bitmap
      {8193, 4096, false},    // one row of 8193 pixels over the limit
      {4096, 8193, false},
      {8192, 4096, true},     // exactly the limit
      {32767, 1024, true},    // the longest side
  };
  for (const auto& c : table) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<std::uint8_t> tiny = TinyRle8Picture(c.width, c.height);
    const std::vector<std::uint8_t> stub(40, 0);
    // The picture under test sits at id 3. The three before it are 40 zero bytes each, and are
    // stored but never read.
    TempResFile file(GraphicsFile({stub, stub, stub, tiny}));
    ASSERT_TRUE(file.Open());
    DibImage img;
    EXPECT_EQ(ReadBitMapImage(3, &img), c.read);
    if (c.read) {
      EXPECT_EQ(img.Header.Width, c.width);
      EXPECT_EQ(img.Bits.size(), 2u) << "only the stored stream is read";
    }
  }
}

TEST(EncodeBmp, RefusesInconsistentPictures) {
  std::vector<std::uint8_t> out;
  std::string error;
  BmpPicture p = TestPicture(4, 3, 3);
  // Indexes at 4 bits run from 0 to 15, so 16 is the first that does not fit.
  p.Pixels[4] = 16;
  EXPECT_FALSE(EncodeBmp(p, BmpForm::InfoHeader, &out, &error));
  p = TestPicture(8, 3, 3);
  // Leaves 8 pixels for a 3 x 3 picture.
  p.Pixels.pop_back();
  EXPECT_FALSE(EncodeBmp(p, BmpForm::InfoHeader, &out, &error));
  p = TestPicture(8, 3, 3);
  p.BitCount = 16;
  EXPECT_FALSE(EncodeBmp(p, BmpForm::InfoHeader, &out, &error));
  p = TestPicture(1, 3, 3);
  // Four colours at 1 bit, where the table can hold two.
  p.Colors.push_back(0);
  p.Colors.push_back(0);
  EXPECT_FALSE(EncodeBmp(p, BmpForm::InfoHeader, &out, &error));
}

}  // namespace
