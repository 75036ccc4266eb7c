// LZHUF: LZSS over a 4096-byte ring with an adaptive Huffman code for literals and match
// lengths and a fixed code for the upper six bits of match positions.
// The adaptive model and the position tables are shared by the decoder here and by the
// resource compiler's encoder, so that both sides update the tree in exactly the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int kLzhN = 4096;                             // ring buffer size
inline constexpr int kLzhF = 60;                               // longest match
inline constexpr int kLzhThreshold = 2;                        // a match is longer than this
inline constexpr int kLzhNChar = 256 - kLzhThreshold + kLzhF;  // 314 symbols
inline constexpr int kLzhT = kLzhNChar * 2 - 1;                // 627 tree nodes
inline constexpr int kLzhR = kLzhT - 1;                        // root position
inline constexpr std::uint32_t kLzhMaxFreq = 0x8000;           // rebuild the tree at this
inline constexpr int kLzhRingStart = kLzhN - kLzhF;            // 4036: first write position

// The adaptive Huffman tree. Positions 0..T-1 hold nodes in order of frequency; the two children
// of an internal node at p stand at son[p] and son[p] + 1; a leaf has son = symbol + T.
// prnt[p] is the parent position of the node at p, prnt[symbol + T] the position of a leaf.
struct LzhModel {
  std::uint32_t freq[kLzhT + 1];
  int prnt[kLzhT + kLzhNChar];
  int son[kLzhT];
};

// Every frequency 1, the tree built by pairing nodes in order, freq[T] a sentinel, the parent
// of the root 0.
void LzhStartHuff(LzhModel& m);
// Counts one more occurrence of symbol c (0..N_CHAR-1), rebuilding first when the root is full.
void LzhUpdate(LzhModel& m, int c);
// Halves every leaf frequency and rebuilds the tree (the full shift of every moved entry).
void LzhReconst(LzhModel& m);

// Position code: the upper six bits u of a position get a prefix code of 3 to 8 bits, one value
// of 3 bits, three of 4, eight of 5, twelve of 6, twenty-four of 7 and sixteen of 8, assigned in
// order. The encoder writes lzh_p_len[u] bits of lzh_p_code[u] (left-aligned in a byte); for a
// byte b that begins with such a code the decoder finds lzh_d_code[b] = u and lzh_d_len[b] its
// length.
struct LzhPositionTables {
  std::array<std::uint8_t, 64> pLen{};
  std::array<std::uint8_t, 64> pCode{};
  std::array<std::uint8_t, 256> dCode{};
  std::array<std::uint8_t, 256> dLen{};
};

constexpr LzhPositionTables LzhMakePositionTables() {
  constexpr int kRunEnd[6] = {1, 4, 12, 24, 48, 64};  // code lengths 3..8 end at these u
  LzhPositionTables t;
  unsigned code = 0;
  int len = 3;
  int b = 0;
  for (int u = 0; u < 64; ++u) {
    int l = 3;
    while (u >= kRunEnd[l - 3]) ++l;
    code <<= (l - len);
    len = l;
    t.pLen[u] = static_cast<std::uint8_t>(l);
    t.pCode[u] = static_cast<std::uint8_t>(code << (8 - l));
    for (int n = 0; n < (1 << (8 - l)); ++n, ++b) {
      t.dCode[b] = static_cast<std::uint8_t>(u);
      t.dLen[b] = static_cast<std::uint8_t>(l);
    }
    ++code;
  }
  return t;
}

inline constexpr LzhPositionTables kLzhTables = LzhMakePositionTables();
inline constexpr const std::array<std::uint8_t, 64>& lzh_p_len = kLzhTables.pLen;
inline constexpr const std::array<std::uint8_t, 64>& lzh_p_code = kLzhTables.pCode;
inline constexpr const std::array<std::uint8_t, 256>& lzh_d_code = kLzhTables.dCode;
inline constexpr const std::array<std::uint8_t, 256>& lzh_d_len = kLzhTables.dLen;

// Result of a decode that ran out of input or referred to ring bytes never written.
inline constexpr std::int32_t kLzhDamaged = -1;

// Decodes the LZHUF stream that starts at the present position of the open file `file`
// (a descriptor), drops the first `skip` decoded bytes and writes the next `count` bytes to
// buffer, which must hold count bytes. Input is read 512 bytes at a time. Returns count, or
// kLzhDamaged when the stream needs bits beyond the end of the file or copies ring bytes that
// were never written; the count bytes of buffer are then cleared.
std::int32_t lzh_decomp(std::uint16_t file, std::uint8_t* buffer, std::uint32_t skip,
                        std::uint32_t count);

// The same decoder over a stream held in memory (src, srcLen bytes).
std::int32_t LzhDecodeMemory(const std::uint8_t* src, std::size_t srcLen, std::uint8_t* buffer,
                             std::uint32_t skip, std::uint32_t count);
