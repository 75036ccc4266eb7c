/*
 * Exercises the block allocator, block copies, clocks, random numbers and small arithmetic helpers
 * through their public calls. MemfsTest swaps the fatal handler for RecordFatal, so a refused
 * request leaves a line in gFatalCalls and the test goes on to look at the returned value. Time
 * comes from gMs through injected clock functions, and cursor changes are read back from
 * fake_seam::calls. Handler, clocks, live blocks and the random seed are process-wide, so the
 * fixture restores the first two and tests seed or measure the rest themselves.
 */
#include "state/Primitives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/FakeSeam.h"

namespace {

// Filled in call order as "caption: text", and emptied by SetUp before each fixture test.
std::vector<std::string> gFatalCalls;
void RecordFatal(const char* text, const char* caption) {
  gFatalCalls.push_back(std::string(caption) + ": " + text);
}

class MemfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gFatalCalls.clear();
    fake_seam::reset();
    old_ = SetFatalHandler(RecordFatal);
  }
  // Clears what would outlive the test: the recording handler, the injected clocks and any dead
  // records still held.
  void TearDown() override {
    SetFatalHandler(old_);
    SetMillisecondClock(nullptr);
    SetCalendarClock(nullptr);
    ReleaseDeadRecords();
  }
  FatalHandler old_ = nullptr;
};

TEST_F(MemfsTest, NewPtrCeilingIs65520) {
  void* big = NewPtr(65520);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(GetPtrSize(big), 65520u);
  EXPECT_TRUE(gFatalCalls.empty());
  DisposPtr(big);

  // RecordFatal returns, unlike the default handler, so NewPtr has to give back null itself after
  // reporting. One byte over the ceiling and the largest 32-bit size must both take that path.
  EXPECT_EQ(NewPtr(65521), nullptr);
  EXPECT_EQ(NewRecordPtr(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(gFatalCalls, (std::vector<std::string>{"NewPtr: Allocation Size Exceeded",
                                                    "NewPtr: Allocation Size Exceeded"}));
}

// Stays outside the MemfsTest fixture so that the default handler is in place. Exit code 3 marks a
// call that came back, which keeps it distinct from the expected exit with 0.
TEST(MemfsDeathTest, FatalPathShowsTheBoxAndExitsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        NewPtr(65521);
        // Not reached: the default handler ends the program after the box.
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "FatalErrorBox NewPtr: Allocation Size Exceeded");
  EXPECT_EXIT(
      {
        char a[4] = {};
        BlockMove(a, a, 60001);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "FatalErrorBox BlockMove: Maximum Block Size Exceeded");
}

TEST_F(MemfsTest, SizesAndLiveness) {
  void* block = NewPtr(17);
  EXPECT_EQ(GetPtrSize(block), 17u);
  EXPECT_TRUE(IsValidPtr(block));
  DisposPtr(block);
  EXPECT_EQ(GetPtrSize(block), 0u);
  EXPECT_FALSE(IsValidPtr(block));
  DisposPtr(block);  // a second release is ignored
  DisposPtr(nullptr);

  int local = 0;
  EXPECT_FALSE(IsValidPtr(&local));  // never allocated here
  EXPECT_FALSE(IsValidPtr(nullptr));
  DisposPtr(&local);                 // ignored, not freed

  char* inner = static_cast<char*>(NewPtr(8));
  EXPECT_FALSE(IsValidPtr(inner + 1));  // only a block's own address is a block
  int* p = reinterpret_cast<int*>(inner);
  // Takes the address of the pointer, so it can free the block and also null the caller's
  // variable.
  DisposHandle(&p);
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(IsValidPtr(inner));
}

// Thousands of blocks made and freed in a scrambled order (the registry grows and closes the
// gaps freed blocks leave): every block still held keeps its size, every freed one is gone.
TEST_F(MemfsTest, RegistryKeepsEveryHeldBlockThroughGrowthAndFrees) {
  const size_t before = LiveBlockCount();
  std::vector<void*> held;
  std::set<void*> freed;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 3000; ++i) held.push_back(NewPtr(1 + next() % 200));
    // Removal moves the last element into slot i, so i advances only when the block is kept;
    // otherwise the moved block would miss its own draw.
    for (size_t i = 0; i < held.size();) {
      if (next() % 3 == 0) {
        freed.insert(held[i]);
        DisposPtr(held[i]);
        held[i] = held.back();
        held.pop_back();
      } else {
        ++i;
      }
    }
    // Has to come before the checks below: NewPtr may reuse a freed address, which would then be
    // in both sets and fail the test for freed blocks.
    for (void* b : held) freed.erase(b);  // an address handed out again is held
    for (void* b : held) ASSERT_TRUE(IsValidPtr(b)) << "round " << round;
    for (void* b : freed) ASSERT_FALSE(IsValidPtr(b)) << "round " << round;
    ASSERT_EQ(LiveBlockCount(), before + held.size());
  }
  for (void* b : held) DisposPtr(b);
  EXPECT_EQ(LiveBlockCount(), before);
}

TEST_F(MemfsTest, DeadRecordsAreNotReusedUntilReleased) {
  void* rec = NewRecordPtr(235);
  // Taken while rec is still live, so the rise of one after DisposPtr belongs to rec alone.
  const size_t dead = DeadRecordCount();
  DisposPtr(rec);
  EXPECT_FALSE(IsValidPtr(rec));
  EXPECT_EQ(DeadRecordCount(), dead + 1);

  // Many allocations of the same size never hand out the dead address again.
  std::vector<void*> fresh;
  for (int i = 0; i < 200; ++i) {
    fresh.push_back(NewRecordPtr(235));
    fresh.push_back(NewPtr(235));
  }
  for (void* f : fresh) EXPECT_NE(f, rec);
  EXPECT_FALSE(IsValidPtr(rec));
  for (void* f : fresh) DisposPtr(f);

  // The 200 record blocks freed just above have joined rec among the dead, so a count of zero
  // shows that one call empties the whole list.
  ReleaseDeadRecords();
  EXPECT_EQ(DeadRecordCount(), 0u);
  EXPECT_FALSE(IsValidPtr(rec));
}

// A finaliser runs once, with the block still readable, whichever way the block is freed.
std::vector<uint8_t> gFinalised;
void NoteFinalised(void* block) { gFinalised.push_back(*static_cast<uint8_t*>(block)); }

TEST_F(MemfsTest, FinaliserRunsOnceWhenTheBlockIsFreed) {
  gFinalised.clear();
  uint8_t* a = static_cast<uint8_t*>(NewPtr(4));
  uint8_t* b = static_cast<uint8_t*>(NewRecordPtr(4));
  uint8_t* c = static_cast<uint8_t*>(NewPtr(4));
  a[0] = 1;
  b[0] = 2;
  c[0] = 3;
  EXPECT_TRUE(SetBlockFinalizer(a, NoteFinalised));
  EXPECT_TRUE(SetBlockFinalizer(b, NoteFinalised));
  EXPECT_TRUE(SetBlockFinalizer(c, NoteFinalised));
  // A null finaliser removes the one set before, which is why 3 is absent from the expected list.
  EXPECT_TRUE(SetBlockFinalizer(c, nullptr));
  DisposPtr(a);
  DisposPtr(b);
  DisposPtr(b);  // a dead record: ignored
  DisposPtr(c);
  EXPECT_EQ(gFinalised, (std::vector<uint8_t>{1, 2}));
  EXPECT_FALSE(SetBlockFinalizer(a, NoteFinalised));
  EXPECT_FALSE(SetBlockFinalizer(nullptr, NoteFinalised));
}

TEST_F(MemfsTest, FileBuffersFailByReturnValue) {
  EXPECT_EQ(NewFileBuffer(0, 100), nullptr);
  EXPECT_EQ(NewFileBuffer(101, 100), nullptr);
  // The size equals the limit passed in, yet the request must still come back as null without a
  // fatal call.
  EXPECT_EQ(NewFileBuffer(SIZE_MAX, SIZE_MAX), nullptr);
  void* b = NewFileBuffer(70000, kMaxFileBuffer);  // above the record ceiling, still fine
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetPtrSize(b), 70000u);
  DisposPtr(b);
  EXPECT_FALSE(IsValidPtr(b));
  EXPECT_TRUE(gFatalCalls.empty());
}

TEST_F(MemfsTest, BlockMoveLimitAndOverlap) {
  std::vector<uint8_t> src(60000, 7), dst(60000, 0);
  BlockMove(src.data(), dst.data(), 60000);
  EXPECT_EQ(dst, src);
  EXPECT_TRUE(gFatalCalls.empty());
  // Both vectors hold 60000 bytes, so after the handler returns BlockMove must copy nothing, or it
  // would run past their ends.
  BlockMove(src.data(), dst.data(), 60001);
  EXPECT_EQ(gFatalCalls, std::vector<std::string>{"BlockMove: Maximum Block Size Exceeded"});

  char up[] = "abcdef";
  // The arguments are source, destination, count. Copying "abcd" two places up must keep the
  // original c and d: a plain low-to-high byte loop would overwrite them first and give "ababab".
  BlockMove(up, up + 2, 4);  // forward overlap
  EXPECT_STREQ(up, "ababcd");
  char down[] = "abcdef";
  BlockMove(down + 2, down, 4);  // backward overlap
  EXPECT_STREQ(down, "cdefef");
  BlockMove(down, up, -1);  // nothing
  EXPECT_STREQ(up, "ababcd");
}

uint32_t gMs = 0;
uint32_t FakeMs() { return gMs; }
// Moves time on by 16 ms, one tick, at each reading. Delay needs this, since with FakeMs the clock
// would stand still while it waits.
uint32_t StepMs() { return gMs += 16; }

TEST_F(MemfsTest, TickCountOnAnInjectedClock) {
  SetMillisecondClock(FakeMs);
  gMs = 0;
  EXPECT_EQ(TickCount(), 0u);
  gMs = 1000;
  EXPECT_EQ(GetTickCount(), 1000u);
  // A tick is 16 ms, rounded down: 1000 / 16 is 62.5 and gives 62, while 2000 / 16 gives exactly
  // 125.
  EXPECT_EQ(TickCount(), 62u);
  gMs = 2000;
  EXPECT_EQ(TickCount(), 125u);  // 62 or 63 ticks a second
  gMs = 0xFFFFFFFFu;
  EXPECT_EQ(TickCount(), 0x0FFFFFFFu);  // wraps with the millisecond counter
}

TEST_F(MemfsTest, DelayWaitsUnderTheWaitCursor) {
  SetMillisecondClock(StepMs);
  gMs = 0;
  Delay(0);
  EXPECT_EQ(fake_seam::calls, (std::vector<std::string>{"WaitCursor on", "WaitCursor off"}));
  const uint32_t before = gMs;
  Delay(5);
  EXPECT_GE(gMs - before, 5u * 16u);
  // Near the wrap of the tick counter the wait still ends.
  gMs = 0xFFFFFFFFu - 40;
  Delay(10);
  // The clock starts at 0xFFFFFFD7 and the third step wraps it to 7. Ticks wrap at 0x0FFFFFFF, so
  // a deadline of start plus ten would never be reached; a small gMs shows that the wait ended
  // soon after the wrap.
  EXPECT_LT(gMs, 0x1000u);
}

int64_t FakeCalendar() { return 1700000000; }

TEST_F(MemfsTest, CalendarClock) {
  SetCalendarClock(FakeCalendar);
  int32_t s = 0;
  EXPECT_EQ(GetDateTime(&s), 1700000000);
  EXPECT_EQ(s, 1700000000);
  EXPECT_EQ(GetDateTime(nullptr), 1700000000);
}

TEST_F(MemfsTest, RandomIsTheSeededGenerator) {
  SeedRandom(1);
  // The first value can be worked out by hand: 1 * 1103515245 + 12345 is 1103527590, and shifting
  // that right by 16 bits gives 16838. A change to the constants or the shift alters every seeded
  // sequence.
  EXPECT_EQ((std::vector<int32_t>{Random(), Random(), Random(), Random(), Random()}),
            (std::vector<int32_t>{16838, 5758, 10113, 17515, 31051}));
  SeedRandom(12345);
  EXPECT_EQ(Random(), 21468);
  SeedRandom(99);
  for (int i = 0; i < 10000; ++i) {
    const int32_t r = Random();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST_F(MemfsTest, ShortRandRanges) {
  SeedRandom(7);
  std::set<int> positive, negative;
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(short_rand(0), 0);
    EXPECT_EQ(short_rand(1), 0);
    positive.insert(short_rand(5));
    negative.insert(short_rand(-5));
    // The magnitude 32768 does not fit in int16_t, so negating the argument in 16 bits would fail.
    // The bound itself is excluded, as -5 is for short_rand(-5).
    const int16_t wide = short_rand(INT16_MIN);
    ASSERT_LE(wide, 0);
    ASSERT_GT(wide, INT16_MIN);
  }
  // Comparing whole sets checks two things at once: no value falls outside the range, and each one
  // inside it turns up.
  EXPECT_EQ(positive, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(negative, (std::set<int>{-4, -3, -2, -1, 0}));
}

TEST_F(MemfsTest, AbsoluteValuesAndMenuBarCounter) {
  EXPECT_EQ(AbsS(-32768), 32768);
  EXPECT_EQ(AbsS(-5), 5);
  EXPECT_EQ(AbsS(7), 7);
  // The most negative value has no positive counterpart in 32 bits and comes back unchanged,
  // whereas AbsS can return 32768 because its result is wider than its input.
  EXPECT_EQ(AbsL(INT32_MIN), INT32_MIN);
  EXPECT_EQ(AbsL(-9), 9);
  const uint8_t start = mBarVisible;
  ShowTheMenuBar();
  ShowTheMenuBar();
  HideTheMenuBar();
  // Two shows and one hide leave the counter one up. The last hide then brings it back to start,
  // since mBarVisible outlives this test.
  EXPECT_EQ(mBarVisible, static_cast<uint8_t>(start + 1));
  HideTheMenuBar();
}

}  // namespace
