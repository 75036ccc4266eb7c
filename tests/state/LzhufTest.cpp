/*
 * Puts the adaptive Huffman model, the fixed position tables and the decoder through their
 * invariants instead of comparing them with sample archives. TreeSound walks the freq, son and
 * prnt arrays of a model and names the first rule that fails. The rebuild test starts a model with
 * LzhStartHuff, feeds it symbols through LzhUpdate and calls TreeSound after each rebuild. The
 * other tests read the tables and call LzhDecodeMemory directly, sharing no state.
 */
#include "state/Lzhuf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The tree is sound when counts never decrease along the positions, every internal count is the
// sum of its children's, parents and children point at each other and every symbol is a leaf.
::testing::AssertionResult TreeSound(const LzhModel& m) {
  for (int p = 0; p + 1 < kLzhT; ++p) {
    if (m.freq[p] > m.freq[p + 1]) {
      return ::testing::AssertionFailure() << "order broken at " << p;
    }
  }
  std::vector<int> leaves(kLzhNChar, 0);
  for (int p = 0; p < kLzhT; ++p) {
    int s = m.son[p];
    if (s >= kLzhT) {
      // A son value of kLzhT or more is a leaf for symbol s - kLzhT, and prnt is indexed by that
      // same raw value.
      if (s - kLzhT >= kLzhNChar || m.prnt[s] != p) {
        return ::testing::AssertionFailure() << "bad leaf at " << p;
      }
      ++leaves[s - kLzhT];
    } else {
      // Siblings sit side by side at s and s + 1, so one son entry names both. The range tests
      // come first to keep the later array reads in bounds.
      if (s < 0 || s + 1 >= kLzhT || m.prnt[s] != p || m.prnt[s + 1] != p ||
          m.freq[p] != m.freq[s] + m.freq[s + 1]) {
        return ::testing::AssertionFailure() << "bad node at " << p;
      }
    }
  }
  for (int c = 0; c < kLzhNChar; ++c) {
    if (leaves[c] != 1) return ::testing::AssertionFailure() << "symbol " << c << " lost";
  }
  if (m.freq[kLzhT] != 0xFFFF || m.prnt[kLzhR] != 0) {
    return ::testing::AssertionFailure() << "sentinel or root parent lost";
  }
  return ::testing::AssertionSuccess();
}

TEST(LzhModel, StaysSoundThroughManyRebuilds) {
  auto m = std::make_unique<LzhModel>();
  LzhStartHuff(*m);
  ASSERT_TRUE(TreeSound(*m));
  // A skewed symbol mix (a few very frequent symbols) drives the root to the limit
  // several times; check the tree after every rebuild.
  std::uint32_t seed = 12345;
  int rebuilds = 0;
  for (int n = 0; n < 200000; ++n) {
    seed = seed * 1103515245u + 12345u;
    int r = static_cast<int>((seed >> 16) & 0x7FFF);
    int c = (r & 3) != 0 ? (r >> 2) % 12 : (r >> 2) % kLzhNChar;
    // Read before the update, because LzhUpdate changes the root count this condition depends on.
    bool full = m->freq[kLzhR] == kLzhMaxFreq;
    LzhUpdate(*m, c);
    if (full) {
      ++rebuilds;
      ASSERT_TRUE(TreeSound(*m)) << "after rebuild " << rebuilds;
    }
  }
  EXPECT_GE(rebuilds, 5);
  EXPECT_TRUE(TreeSound(*m));
}

TEST(LzhModel, PositionTablesAreThePrefixCode) {
  const int published[] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x58, 0x60, 0x68,
                           0x70, 0x78, 0x80, 0x88, 0x90, 0x94, 0x98, 0x9C};
  for (int u = 0; u < 16; ++u) EXPECT_EQ(lzh_p_code[u], published[u]) << u;
  EXPECT_EQ(lzh_p_code[24], 0xC0);
  EXPECT_EQ(lzh_p_code[47], 0xEE);
  for (int u = 0; u < 64; ++u) {
    int len = lzh_p_len[u];
    // A code of len bits owns every byte that starts with it. Entry 0 has code 0x00 and length 3,
    // so low runs from 0 to 31 and bytes 0x00 to 0x1F must all decode to 0.
    for (int low = 0; low < (1 << (8 - len)); ++low) {
      int b = lzh_p_code[u] | low;
      EXPECT_EQ(lzh_d_code[b], u);
      EXPECT_EQ(lzh_d_len[b], len);
    }
  }
  EXPECT_EQ(lzh_d_len[0x00], 3);
  EXPECT_EQ(lzh_d_len[0xFF], 8);
  EXPECT_EQ(lzh_d_code[0xFF], 63);
}

TEST(LzhDecoder, EmptyOrShortInputIsDamaged) {
  std::vector<std::uint8_t> out(32, 0xEE);
  EXPECT_EQ(LzhDecodeMemory(nullptr, 0, out.data(), 0, 0), 0);
  // Asking for nothing from empty input succeeds with 0, while asking for five bytes is damage.
  EXPECT_EQ(LzhDecodeMemory(nullptr, 0, out.data(), 0, 5), kLzhDamaged);
  const std::uint8_t one[1] = {0xFF};
  EXPECT_EQ(LzhDecodeMemory(one, 1, out.data(), 0, 4), kLzhDamaged);
  EXPECT_EQ(LzhDecodeMemory(one, 1, out.data(), 100, 1), kLzhDamaged);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(out[i] == 0 || out[i] == 0xEE) << "cleared, not garbage";
  EXPECT_EQ(out[31], 0xEE);
}

}  // namespace
