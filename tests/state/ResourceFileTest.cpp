/*
 * Checks how resources are read from a container file, into a caller's buffer or into a block the
 * reader allocates, and what is refused. Each reading test writes hand-built bytes to a temporary
 * file, opens it as the global ResFile, sets the requested part in FileOffset and FileLen and
 * compares what arrives. Those two globals keep their values between calls, so tests set them
 * again where the next read depends on them. Buffers start out filled with a guard byte, which
 * shows writes past the delivered part or during a refused read.
 */
#include "state/ResourceFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "state/Primitives.h"
#include "tests/state/ResTestFile.h"

namespace {

// Not zero, so a byte the reader cleared can be told from one it did not touch.
constexpr std::uint8_t kGuard = 0xA5;

using ResourceReader = ResFileTest;

// Stricter than NoGarbage: the buffer must not have been written at all, not even cleared.
bool AllGuard(const std::vector<std::uint8_t>& v) {
  for (std::uint8_t b : v) {
    if (b != kGuard) return false;
  }
  return true;
}

// Nothing delivered but cleared bytes: a refused read leaves no partial data behind.
bool NoGarbage(const std::vector<std::uint8_t>& v) {
  for (std::uint8_t b : v) {
    if (b != kGuard && b != 0) return false;
  }
  return true;
}

// Resource 0: type 0, 50 bytes; 1: type 1, 60 bytes; 2: type 1, 0 bytes; 3: type 0xFF stub.
std::vector<std::uint8_t> SmallFile() {
  // The directory takes 16 bytes. Resource 0 has its header at 16 and data from 21, resource 1 its
  // header at 71 and data from 76, and the two empty ones follow at 136 and 141, for 146 bytes in
  // all. The damaged files below are cut and patched by these positions.
  return BuildHandContainer({{0, 50, CountingBytes(50, 1)},
                             {1, 60, CountingBytes(60, 2)},
                             {1, 0, {}},
                             {0xFF, 0, {}}});
}

TEST_F(ResourceReader, PlainPartialReadDeliversTheRequestedBytes) {
  TempResFile file(SmallFile());
  ASSERT_TRUE(file.Open());
  std::vector<std::uint8_t> want = CountingBytes(60, 2);

  // Asks for bytes 19 to 37 of the resource. The buffer could take 64, so the guard left at index
  // 19 shows that FileLen and not the capacity ends the copy.
  FileOffset = 19;
  FileLen = 19;
  std::vector<std::uint8_t> buf(64, kGuard);
  ASSERT_EQ(ReadData(1, buf.data(), 64), 19);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 19, want.begin() + 19));
  EXPECT_EQ(buf[19], kGuard);
  EXPECT_EQ(ResourceId, 1);
  EXPECT_EQ(SysResType(), 1);
  EXPECT_EQ(SysResLength(), 60);
  EXPECT_EQ(FileOffset, 19u);
  EXPECT_EQ(FileLen, 19);

  FileLen = 0;
  std::vector<std::uint8_t> none(64, kGuard);
  EXPECT_EQ(ReadData(1, none.data(), 64), 0);
  EXPECT_TRUE(AllGuard(none));
  EXPECT_EQ(FileLen, 0);  // type 1 computes nothing
}

TEST_F(ResourceReader, WholeReadIgnoresTheRequestButNotTheCapacity) {
  TempResFile file(SmallFile());
  ASSERT_TRUE(file.Open());
  // Type 0 is delivered whole, so this offset and length must have no effect.
  FileOffset = 7;
  FileLen = 3;
  std::vector<std::uint8_t> buf(50, kGuard);
  ASSERT_EQ(ReadData(0, buf.data(), 50), 50);
  EXPECT_EQ(buf, CountingBytes(50, 1));

  // A buffer sized for a part of a type-0 resource is refused, not overrun.
  std::vector<std::uint8_t> small(3, kGuard);
  EXPECT_EQ(ReadData(0, small.data(), 3), kResMissing);
  EXPECT_TRUE(AllGuard(small));
}

TEST_F(ResourceReader, RefusesWhatTheResourceOrBufferCannotServe) {
  TempResFile file(SmallFile());
  ASSERT_TRUE(file.Open());
  // Resource 1 holds 60 bytes: 50 + 11 ends at 61, one too many, and offset 61 starts beyond the
  // end. Id 500 would have its directory entry at byte 2000 of a 146-byte file.
  struct Case {
    const char* what;
    std::uint16_t id;
    std::uint32_t offset;
    std::uint16_t len;
    std::uint32_t capacity;
  } cases[] = {
      {"request past the end of the data", 1, 50, 11, 64},
      {"offset past the end", 1, 61, 1, 64},
      {"part larger than the buffer", 1, 0, 20, 19},
      {"stub storage type", 3, 0, 0, 64},
      {"id beyond the directory and file", 500, 0, 0, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileOffset = c.offset;
    FileLen = c.len;
    // Kept at 64 bytes even where a smaller capacity is passed, so a write past that capacity
    // lands in checked memory.
    std::vector<std::uint8_t> buf(64, kGuard);
    EXPECT_EQ(ReadData(c.id, buf.data(), c.capacity), kResMissing);
    EXPECT_TRUE(AllGuard(buf));
  }
}

// Damaged containers: each fixture is the small file with one fault.
TEST_F(ResourceReader, DamagedContainersReadAsMissing) {
  struct Fixture {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint16_t id;
  };
  std::vector<Fixture> fixtures;
  {
    auto b = SmallFile();
    b[4] = 0xF0;  // entry 1 far past the end
    b[7] = 0x7F;
    fixtures.push_back({"directory entry past the end", b, 1});
  }
  {
    auto b = SmallFile();
    // The entry points at byte 144, where two bytes are left of the five a header needs.
    std::uint32_t end = static_cast<std::uint32_t>(b.size()) - 2;
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(end >> (8 * i));
    fixtures.push_back({"header cut by the end of the file", b, 1});
  }
  {
    auto b = SmallFile();
    // 50 of the 60 data bytes remain, more than the 20 requested below. The read is refused all
    // the same, as the whole stored length has to be in the file.
    b.erase(b.end() - 20, b.end());  // resource 1's data cut; stub and empty resource lost
    fixtures.push_back({"type-1 data cut by the end of the file", b, 1});
  }
  {
    auto b = BuildHandContainer({{0, 50, CountingBytes(49)}});
    fixtures.push_back({"type-0 data one byte short", b, 0});
  }
  {
    auto b = BuildHandContainer({{5, 10, CountingBytes(10)}});
    fixtures.push_back({"unknown storage type", b, 0});
  }
  {
    // The 300 bytes promised by the header fit the 400-byte buffer used below, so the refusal
    // comes from the absent stream and not from the capacity.
    auto b = BuildHandContainer({{8, 300, {}}});
    fixtures.push_back({"compressed resource without a stream", b, 0});
  }
  {
    auto b = BuildHandContainer({{9, 300, {0x12, 0x34, 0x56}}});
    fixtures.push_back({"compressed stream cut short", b, 0});
  }
  fixtures.push_back({"file of two bytes", {1, 2}, 0});
  fixtures.push_back({"empty file", {}, 0});

  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.what);
    TempResFile file(f.bytes);
    ASSERT_TRUE(file.Open());
    FileOffset = 0;
    FileLen = 20;
    std::vector<std::uint8_t> buf(400, kGuard);
    EXPECT_EQ(ReadData(f.id, buf.data(), 400), kResMissing);
    EXPECT_TRUE(NoGarbage(buf));
    // Starts as null and must still be null afterwards, so a failed read leaves the caller no
    // block to free.
    std::uint8_t* block = nullptr;
    FileLen = 0;
    EXPECT_EQ(ReadDataToPtr(f.id, &block), kResMissing);
    EXPECT_EQ(block, nullptr);
  }
}

TEST_F(ResourceReader, NoOpenFileReadsNothing) {
  CloseResFile();
  EXPECT_EQ(ResFile, kNoResFile);
  std::uint8_t buf[8] = {};
  EXPECT_FALSE(ReadResourceHeader(0));
  EXPECT_EQ(SysResType(), 0xFF);
  EXPECT_EQ(ReadData(0, buf, sizeof buf), kResMissing);
  DibImage image;
  EXPECT_FALSE(ReadBitMapImage(0, &image));
}

TEST_F(ResourceReader, OpenReplacesTheFileAndRefusesWhatIsNotOne) {
  TempResFile a(SmallFile());
  TempResFile b(BuildHandContainer({{0, 4, {9, 8, 7, 6}}}));
  ASSERT_TRUE(a.Open());
  // Opened without closing the first file: the new one takes its place, and id 0 now gives the
  // four bytes of b.
  ASSERT_GE(OpenResFile(b.path().c_str()), 0);
  std::uint8_t buf[50] = {};
  ASSERT_EQ(ReadData(0, buf, sizeof buf), 4);
  EXPECT_EQ(buf[0], 9);

  // A failed open also gives up the file that was open before, so later reads cannot quietly go on
  // with the old one.
  EXPECT_EQ(OpenResFile((b.path() + ".absent").c_str()), -1);
  EXPECT_EQ(ResFile, kNoResFile);
  EXPECT_EQ(OpenResFile(std::filesystem::temp_directory_path().c_str()), -1);
  EXPECT_EQ(ResFile, kNoResFile);
  EXPECT_EQ(OpenResFile(nullptr), -1);
}

TEST_F(ResourceReader, ReadDataToPtrSizesTheBlockByStorageType) {
  TempResFile file(SmallFile());
  ASSERT_TRUE(file.Open());
  std::uint8_t* block = nullptr;
  // The baseline for the block counts below, which show whether a replaced or refused block was
  // really freed.
  const std::size_t live = LiveBlockCount();

  // Odd type: FileLen := length - FileOffset, a block of that size.
  FileOffset = 10;
  FileLen = 0;
  ASSERT_EQ(ReadDataToPtr(1, &block), 50);
  EXPECT_EQ(FileLen, 50);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GetPtrSize(block), 50u);
  std::vector<std::uint8_t> want = CountingBytes(60, 2);
  EXPECT_EQ(std::memcmp(block, want.data() + 10, 50), 0);

  // The old block is freed and a whole-length block made for type 0.
  FileOffset = 0;
  // FileLen still holds 50 from the call before, but type 0 takes its size from the header. The
  // count stays at one above the baseline because the earlier block is released when the new one
  // is made.
  ASSERT_EQ(ReadDataToPtr(0, &block), 50);
  EXPECT_EQ(GetPtrSize(block), 50u);
  EXPECT_EQ(LiveBlockCount(), live + 1);
  EXPECT_EQ(std::memcmp(block, CountingBytes(50, 1).data(), 50), 0);

  // An odd type whose offset lies past its length is refused.
  FileOffset = 61;
  FileLen = 0;
  // The old block is released even though the read is refused, so the pointer comes back null and
  // not dangling.
  EXPECT_EQ(ReadDataToPtr(1, &block), kResMissing);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(FileLen, 0);

  // An empty type-1 resource gives an empty block.
  FileOffset = 0;
  // Success with zero bytes still hands over a real block, which the caller must dispose of; a
  // null pointer is kept for failure.
  EXPECT_EQ(ReadDataToPtr(2, &block), 0);
  EXPECT_TRUE(IsValidPtr(block));
  DisposResBlock(&block);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(LiveBlockCount(), live);
}

}  // namespace
