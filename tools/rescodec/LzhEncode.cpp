// LZHUF encoder: greedy longest matches found through hash chains over the ring's history, coded
// with the adaptive Huffman model the decoder uses (state/Lzhuf), so both update identically.

#include <algorithm>
#include <memory>
#include <vector>

#include "state/Lzhuf.h"
#include "tools/rescodec/ResWriter.h"

namespace {

constexpr int kMaxDistance = kLzhN - kLzhF;  // 4036 bytes back at most
// Long runs of one byte put thousands of positions on one chain. Stopping early may miss a longer
// match, which costs size but not correctness.
constexpr int kMaxChain = 512;               // candidates tried per position
constexpr int kHashBits = 13;

// Packs bits into bytes, the first bit in the highest place. A byte reaches the vector only once
// it is full, so Flush has to follow the last Put or up to seven bits are lost.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>* out) : out_(out) {}
  void Put(int bit) {
    acc_ = static_cast<std::uint8_t>((acc_ << 1) | (bit & 1));
    if (++count_ == 8) {
      out_->push_back(acc_);
      acc_ = 0;
      count_ = 0;
    }
  }
  // The top n bits of value (value held in `width` bits), most significant first.
  void PutBits(unsigned value, int n, int width) {
    for (int i = 0; i < n; ++i) Put((value >> (width - 1 - i)) & 1);
  }
  // Pads with zero bits, and adds nothing when the stream already ends on a byte boundary.
  void Flush() {
    while (count_ != 0) Put(0);
  }

 private:
  std::vector<std::uint8_t>* out_;
  std::uint8_t acc_ = 0;
  int count_ = 0;
};

void EncodeChar(LzhModel& m, BitWriter& bits, int c) {
  // Walk from the leaf to the root, then write the choices root first.
  int path[kLzhT];
  int depth = 0;
  // Entries of prnt from kLzhT upward lead from a symbol to its leaf. Siblings are adjacent and
  // son holds the first, so the difference is 0 or 1, the bit for that branch.
  for (int k = m.prnt[c + kLzhT]; k != kLzhR; k = m.prnt[k]) {
    path[depth++] = k - m.son[m.prnt[k]];
  }
  while (depth > 0) bits.Put(path[--depth]);
  // Updating comes after the bits are written, because a decoder knows the symbol only after
  // reading it with the old tree.
  LzhUpdate(m, c);
}

// The upper six bits go through the prefix code table and the lower six follow unchanged: position
// 100 is upper 1 and lower 36. Positions must stay below 4096 to index the tables.
void EncodePosition(BitWriter& bits, int position) {
  int upper = position >> 6;
  bits.PutBits(lzh_p_code[upper], lzh_p_len[upper], 8);
  bits.PutBits(static_cast<unsigned>(position & 0x3F), 6, 6);
}

// Reads three bytes, so callers check that they exist. Keeping the top kHashBits bits of the
// product makes the result a valid index into head.
unsigned Hash3(const std::uint8_t* p) {
  unsigned v = (static_cast<unsigned>(p[0]) << 16) | (static_cast<unsigned>(p[1]) << 8) | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<std::uint8_t> LzhEncode(const std::uint8_t* data, std::size_t length) {
  if (length == 0 || data == nullptr) return {};

  // The history as the decoder's ring sees it: 4036 spaces, then the data.
  const std::size_t start = kLzhRingStart;
  std::vector<std::uint8_t> text(start + length);
  std::fill(text.begin(), text.begin() + start, static_cast<std::uint8_t>(' '));
  std::copy(data, data + length, text.begin() + start);
  const std::size_t end = text.size();

  std::vector<int> head(1u << kHashBits, -1);
  std::vector<int> prev(end, -1);
  // Links the position in front of older ones with the same hash, so a chain runs from newest to
  // oldest. The last two positions lack three bytes to hash and are left out.
  auto insert = [&](std::size_t pos) {
    if (pos + 2 >= end) return;
    unsigned h = Hash3(&text[pos]);
    prev[pos] = head[h];
    head[h] = static_cast<int>(pos);
  };
  // Indexing the spaces lets data that begins with blanks match before any of it has been coded.
  for (std::size_t pos = 0; pos < start; ++pos) insert(pos);

  std::vector<LzhToken> tokens;
  tokens.reserve(length);
  std::size_t cur = start;
  while (cur < end) {
    const std::size_t limit = end - cur < static_cast<std::size_t>(kLzhF) ? end - cur : kLzhF;
    std::size_t bestLen = 0;
    std::size_t bestFrom = 0;
    // Also guarantees the three bytes Hash3 reads at cur.
    if (limit > static_cast<std::size_t>(kLzhThreshold)) {
      int chain = 0;
      for (int cand = head[Hash3(&text[cur])]; cand >= 0 && chain < kMaxChain;
           cand = prev[static_cast<std::size_t>(cand)], ++chain) {
        std::size_t from = static_cast<std::size_t>(cand);
        // Later candidates on the chain are older still, so none of them can be in reach.
        if (cur - from > static_cast<std::size_t>(kMaxDistance)) break;
        std::size_t n = 0;
        while (n < limit && text[from + n] == text[cur + n]) ++n;
        // Comparing the bytes weeds out hash collisions, and n may run past cur, giving an
        // overlapping match. The strict > keeps the nearest of equally long matches.
        if (n > bestLen) {
          bestLen = n;
          bestFrom = from;
          if (n == limit) break;
        }
      }
    }
    if (bestLen > static_cast<std::size_t>(kLzhThreshold)) {
      // Ten spaces as the whole input match from the byte just before them: symbol 255 - 2 + 10 =
      // 263, position 0.
      tokens.push_back({static_cast<int>(255 - kLzhThreshold + bestLen),
                        static_cast<int>(cur - bestFrom - 1)});
    } else {
      bestLen = 1;
      tokens.push_back({text[cur], 0});
    }
    // Positions inside a match are indexed too, so later matches can start there. Doing this after
    // the search keeps cur from finding itself.
    for (std::size_t i = 0; i < bestLen; ++i) insert(cur + i);
    cur += bestLen;
  }
  return LzhEncodeTokens(tokens);
}

std::vector<std::uint8_t> LzhEncodeTokens(const std::vector<LzhToken>& tokens) {
  std::vector<std::uint8_t> out;
  auto model = std::make_unique<LzhModel>();
  LzhStartHuff(*model);
  BitWriter bits(&out);
  for (const LzhToken& t : tokens) {
    EncodeChar(*model, bits, t.symbol);
    // Literals carry no position; the mask keeps a match's position within the code tables.
    if (t.symbol > 255) EncodePosition(bits, t.position & (kLzhN - 1));
  }
  bits.Flush();
  return out;
}
