/*
 * Encodes known bytes or hand-made tokens into LZH streams and checks what the game's decoder
 * makes of them. Every decode goes through one helper that also watches for writes past the
 * requested count. The round-trip tests demand the exact bytes for whole and partial reads, while
 * the damaged-stream tests expect a refusal with zeroed output wherever the damage can be
 * detected. The test data comes from fixed seeds, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/Lzhuf.h"
#include "tools/rescodec/ResWriter.h"

namespace {

// Builds compressible text by drawing words from a short list, cutting the last one so that the
// length is exactly n.
std::vector<std::uint8_t> TextBytes(std::size_t n) {
  static const char* const kWords[] = {"frigate ", "destroyer ", "carrier ", "radar ",
                                       "sonar ",   "missile ",   "torpedo ", "helicopter ",
                                       "\r\n",     "bearing ",   "range ",   "knots "};
  std::vector<std::uint8_t> v;
  std::uint32_t seed = 7;
  while (v.size() < n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly, so the upper half picks the word. Seed 7
    // first becomes 3429651764, whose upper half is 52332; that is 0 modulo 12, so the text starts
    // with "frigate ".
    const char* w = kWords[(seed >> 16) % 12];
    for (const char* p = w; *p != '\0' && v.size() < n; ++p) v.push_back(static_cast<std::uint8_t>(*p));
  }
  return v;
}

// Bytes with hardly any repeats, so the encoder has few matches to use and emits mostly literals.
std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed = 99) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return v;
}

std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& stream, std::uint32_t skip,
                                 std::uint32_t count, std::int32_t* result) {
  // The 16 extra bytes hold a known pattern; a decoder that runs past the count overwrites it and
  // the loop below reports where. They also give a count of 0 a real buffer.
  std::vector<std::uint8_t> out(count + 16, 0xC3);
  *result = LzhDecodeMemory(stream.data(), stream.size(), out.data(), skip, count);
  for (std::size_t i = count; i < out.size(); ++i) {
    EXPECT_EQ(out[i], 0xC3) << "written past the count at " << i;
  }
  out.resize(count);
  return out;
}

TEST(LzhRoundTrip, TextAndRandomBytesOfEveryTellingLength) {
  for (std::size_t n : {0u, 1u, 4037u, 40000u, 65520u}) {
    for (bool text : {true, false}) {
      SCOPED_TRACE(std::to_string(n) + (text ? " text" : " random"));
      std::vector<std::uint8_t> data = text ? TextBytes(n) : RandomBytes(n);
      std::vector<std::uint8_t> stream = LzhEncode(data.data(), data.size());
      // Only the longer texts must halve in size; 0 or 1 byte leaves nothing to compress, and
      // random bytes do not shrink.
      if (text && n > 4000) {
        EXPECT_LT(stream.size(), data.size() / 2);
      }
      std::int32_t result = 0;
      std::vector<std::uint8_t> back = Decode(stream, 0, static_cast<std::uint32_t>(n), &result);
      ASSERT_EQ(result, static_cast<std::int32_t>(n));
      EXPECT_EQ(back, data);
    }
  }
}

// 40000 random bytes are nearly all literals: well over the 32,454 symbols after which the
// tree is rebuilt, and far more than the 4036 bytes before the ring write position wraps.
TEST(LzhRoundTrip, PartialReadsMatchTheSliceAcrossRebuildAndWrap) {
  std::vector<std::uint8_t> data = RandomBytes(40000, 5);
  std::vector<std::uint8_t> stream = LzhEncode(data.data(), data.size());
  EXPECT_GT(stream.size(), 33000u);
  // Covers the first byte, the last byte (39999 + 1 = 40000), an empty read and the whole. Skipped
  // bytes still have to be decoded, because later codes depend on the tree and the ring they leave
  // behind.
  struct Part {
    std::uint32_t skip, count;
  } parts[] = {{0, 1}, {4030, 20}, {33000, 7000}, {39999, 1}, {100, 0}, {0, 40000}};
  for (const Part& p : parts) {
    SCOPED_TRACE(std::to_string(p.skip) + "+" + std::to_string(p.count));
    std::int32_t result = 0;
    std::vector<std::uint8_t> got = Decode(stream, p.skip, p.count, &result);
    ASSERT_EQ(result, static_cast<std::int32_t>(p.count));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + p.skip));
  }
}

// A repeated phrase is coded as 60-byte matches after its first occurrence, so almost every
// count ends inside a match: the output must stop exactly there.
TEST(LzhRoundTrip, CountEndingInsideAMatchStopsThere) {
  std::vector<std::uint8_t> data;
  // The phrase is 31 bytes, so 97 copies make 3007 bytes. A 60-byte match right after the first
  // copy has to read bytes that it has itself just written.
  const std::string phrase = "ALPHA BRAVO CHARLIE 0123456789 ";
  while (data.size() < 3000) data.insert(data.end(), phrase.begin(), phrase.end());
  std::vector<std::uint8_t> stream = LzhEncode(data.data(), data.size());
  EXPECT_LT(stream.size(), 200u);
  for (std::uint32_t skip : {0u, 5u, 61u}) {
    // The counts run from 1 to 393; 7 and 60 share no factor, so all 57 of them end at different
    // offsets modulo 60.
    for (std::uint32_t count = 1; count < 400; count += 7) {
      std::int32_t result = 0;
      std::vector<std::uint8_t> got = Decode(stream, skip, count, &result);
      ASSERT_EQ(result, static_cast<std::int32_t>(count));
      ASSERT_TRUE(std::equal(got.begin(), got.end(), data.begin() + skip)) << skip << "+" << count;
    }
  }
}

TEST(LzhRoundTrip, LeadingSpacesMatchTheRingsInitialContents) {
  // The ring starts out filled with spaces, so even the first byte can be part of a match. At 60
  // bytes a match, 200 spaces need no more than four matches.
  std::vector<std::uint8_t> data(200, ' ');
  data.push_back('x');
  std::vector<std::uint8_t> stream = LzhEncode(data.data(), data.size());
  EXPECT_LT(stream.size(), 12u);
  std::int32_t result = 0;
  EXPECT_EQ(Decode(stream, 0, 201, &result), data);
  EXPECT_EQ(result, 201);
}

TEST(LzhDamagedStream, TruncatedStreamsAreRefusedAndCleared) {
  std::vector<std::uint8_t> data = TextBytes(20000);
  std::vector<std::uint8_t> stream = LzhEncode(data.data(), data.size());
  for (std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{100}, stream.size() / 2,
                          stream.size() - 1}) {
    SCOPED_TRACE(cut);
    std::vector<std::uint8_t> shorter(stream.begin(), stream.end() - static_cast<long>(cut));
    std::int32_t result = 0;
    std::vector<std::uint8_t> got = Decode(shorter, 0, 20000, &result);
    // Even one missing byte must be noticed, and the output is zeroed so that a caller gets no
    // half-decoded data.
    EXPECT_EQ(result, kLzhDamaged);
    EXPECT_EQ(got, std::vector<std::uint8_t>(20000, 0));
  }
}

TEST(LzhDamagedStream, CorruptedStreamsStayInsideTheirBuffers) {
  std::vector<std::uint8_t> data = TextBytes(5000);
  std::vector<std::uint8_t> stream = LzhEncode(data.data(), data.size());
  int refused = 0;
  std::uint32_t seed = 1;
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<std::uint8_t> bad = stream;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The mask runs from 1 to 255 and is never 0, so each step really changes its byte: a top
      // byte of 254 gives 255, and 255 gives 1.
      bad[(seed >> 8) % bad.size()] ^= static_cast<std::uint8_t>(1 + (seed >> 24) % 255);
    }
    std::int32_t result = 0;
    std::vector<std::uint8_t> got = Decode(bad, 0, 5000, &result);
    // Two outcomes are accepted: a refusal with every byte cleared, or a full count of 5000. A
    // partial count fails.
    if (result == kLzhDamaged) {
      ++refused;
      EXPECT_EQ(got, std::vector<std::uint8_t>(5000, 0));
    } else {
      EXPECT_EQ(result, 5000);
    }
  }
  // Garbage still decodes to something; what the format cannot tell apart is not refused, but
  // most flips shift the stream so that it runs out of input.
  EXPECT_GT(refused, 0);
}

// A stream that copies from the 60 ring bytes above the spaces before writing them is damaged.
TEST(LzhDamagedStream, ReadingUnwrittenRingBytesIsRefused) {
  // Position p copies from ring position 4036 - p - 1: p 4091 reads 4040.. at once.
  std::vector<LzhToken> tokens = {{'A', 0}, {253 + 3, 0}};
  // A copy's symbol is 253 plus its length, so 256 copies three bytes; position 0 is the byte just
  // written, which turns one A into four.
  std::vector<std::uint8_t> good = LzhEncodeTokens(tokens);
  std::int32_t result = 0;
  EXPECT_EQ(Decode(good, 0, 4, &result), (std::vector<std::uint8_t>{'A', 'A', 'A', 'A'}));
  EXPECT_EQ(result, 4);

  // Writing starts at ring position 4036. Position 4095 gives 4036 - 4095 - 1 = -60, which wraps
  // to 4036, the very slot about to be written; 4040 gives -5, the last five bytes of the ring.
  for (int p : {4091, 4095, 4040}) {
    std::vector<std::uint8_t> bad = LzhEncodeTokens({{253 + 5, p}});
    EXPECT_EQ(Decode(bad, 0, 5, &result), std::vector<std::uint8_t>(5, 0)) << p;
    EXPECT_EQ(result, kLzhDamaged) << p;
  }
  // Once written, those bytes may be copied: 60 literals then a copy from ring position 4036.
  std::vector<LzhToken> wrapped(60, LzhToken{'z', 0});
  // The 60 literals fill 4036 to 4095, so the next write is at 0 and position 59 reaches back to
  // 4036. The single 'a' marks that slot, so a copy starting one byte off would show.
  wrapped[0].symbol = 'a';
  wrapped.push_back({253 + 4, 59});
  std::vector<std::uint8_t> out = Decode(LzhEncodeTokens(wrapped), 60, 4, &result);
  EXPECT_EQ(result, 4);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{'a', 'z', 'z', 'z'}));
}

}  // namespace
