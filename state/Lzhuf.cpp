#include "state/Lzhuf.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

static_assert(kLzhNChar == 314 && kLzhT == 627 && kLzhR == 626);
static_assert(kLzhTables.pCode[1] == 0x20 && kLzhTables.pCode[12] == 0x90 &&
              kLzhTables.pCode[48] == 0xF0 && kLzhTables.pCode[63] == 0xFF);

// --- Adaptive Huffman model --------------------------------------------------------------------

void LzhStartHuff(LzhModel& m) {
  for (int i = 0; i < kLzhNChar; ++i) {
    m.freq[i] = 1;
    m.son[i] = i + kLzhT;
    m.prnt[i + kLzhT] = i;
  }
  int i = 0;
  for (int j = kLzhNChar; j <= kLzhR; ++j, i += 2) {
    m.freq[j] = m.freq[i] + m.freq[i + 1];
    m.son[j] = i;
    m.prnt[i] = m.prnt[i + 1] = j;
  }
  m.freq[kLzhT] = 0xFFFF;
  m.prnt[kLzhR] = 0;
}

void LzhReconst(LzhModel& m) {
  // Gather the leaves in the lower half, halving their counts (order is kept).
  int j = 0;
  for (int i = 0; i < kLzhT; ++i) {
    if (m.son[i] >= kLzhT) {
      m.freq[j] = (m.freq[i] + 1) / 2;
      m.son[j] = m.son[i];
      ++j;
    }
  }
  // Join pairs in order; each new node is inserted where its count keeps the order.
  for (int i = 0, n = kLzhNChar; n < kLzhT; i += 2, ++n) {
    std::uint32_t f = m.freq[i] + m.freq[i + 1];
    int k = n - 1;
    while (f < m.freq[k]) --k;
    ++k;
    std::size_t moved = static_cast<std::size_t>(n - k);
    std::memmove(&m.freq[k + 1], &m.freq[k], moved * sizeof m.freq[0]);
    m.freq[k] = f;
    std::memmove(&m.son[k + 1], &m.son[k], moved * sizeof m.son[0]);
    m.son[k] = i;
  }
  // Reconnect the parents.
  for (int i = 0; i < kLzhT; ++i) {
    int k = m.son[i];
    if (k >= kLzhT) {
      m.prnt[k] = i;
    } else {
      m.prnt[k] = m.prnt[k + 1] = i;
    }
  }
}

void LzhUpdate(LzhModel& m, int c) {
  if (m.freq[kLzhR] == kLzhMaxFreq) LzhReconst(m);
  c = m.prnt[c + kLzhT];
  do {
    std::uint32_t k = ++m.freq[c];
    // When the order is disturbed, swap the node with the last one of a lower count.
    int l = c + 1;
    if (k > m.freq[l]) {
      while (k > m.freq[++l]) {
      }
      --l;
      m.freq[c] = m.freq[l];
      m.freq[l] = k;

      int i = m.son[c];
      m.prnt[i] = l;
      if (i < kLzhT) m.prnt[i + 1] = l;

      int j = m.son[l];
      m.son[l] = i;

      m.prnt[j] = c;
      if (j < kLzhT) m.prnt[j + 1] = c;
      m.son[c] = j;

      c = l;
    }
    c = m.prnt[c];
  } while (c != 0);
}

// --- Decoder -----------------------------------------------------------------------------------

namespace {

constexpr int kInputChunk = 512;

struct LzhDecoder {
  // Input: a file descriptor, or a block in memory when mem is set.
  int fd = -1;
  bool fromMemory = false;
  const std::uint8_t* mem = nullptr;
  std::size_t memLen = 0;
  std::size_t memPos = 0;

  std::uint8_t in[kInputChunk] = {};
  int inPos = kInputChunk;       // the buffer starts used up
  std::uint64_t bytesRead = 0;   // bytes the reads really returned
  std::uint64_t bitsUsed = 0;    // bits taken by GetBit and GetByte
  std::uint32_t getbuf = 0;      // 16-bit bit buffer, next bit at bit 15
  int getlen = 0;

  LzhModel model;
  std::uint8_t ring[kLzhN] = {};
  int r = kLzhRingStart;
  std::uint64_t stored = 0;  // bytes stored into the ring (skipped or delivered)
  std::uint32_t count_ = 0;

  // Fills the input buffer with the next read; what the read does not return keeps the old bytes.
  void Refill() {
    std::size_t got = 0;
    if (fromMemory) {
      got = memLen - memPos < static_cast<std::size_t>(kInputChunk) ? memLen - memPos
                                                                    : kInputChunk;
      if (got > 0) std::memcpy(in, mem + memPos, got);
      memPos += got;
    } else {
      while (got < static_cast<std::size_t>(kInputChunk)) {
        ssize_t n = ::read(fd, in + got, kInputChunk - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
    }
    bytesRead += got;
    inPos = 0;
  }

  int GetAChar() {
    if (inPos >= kInputChunk) Refill();
    return in[inPos++];
  }

  void TopUp() {
    while (getlen <= 8) {
      getbuf |= static_cast<std::uint32_t>(GetAChar()) << (8 - getlen);
      getlen += 8;
    }
  }

  int GetBit() {
    TopUp();
    int bit = (getbuf >> 15) & 1;
    getbuf = (getbuf << 1) & 0xFFFF;
    --getlen;
    ++bitsUsed;
    return bit;
  }

  int GetByte() {
    TopUp();
    int byte = (getbuf >> 8) & 0xFF;
    getbuf = (getbuf << 8) & 0xFFFF;
    getlen -= 8;
    bitsUsed += 8;
    return byte;
  }

  bool Exhausted() const { return bitsUsed > bytesRead * 8; }

  int DecodeChar() {
    int c = model.son[kLzhR];
    while (c < kLzhT) {
      c += GetBit();
      c = model.son[c];
    }
    c -= kLzhT;
    LzhUpdate(model, c);
    return c;
  }

  int DecodePosition() {
    int i = GetByte();
    int c = lzh_d_code[i] << 6;
    int j = lzh_d_len[i] - 2;
    while (j-- > 0) i = (i << 1) + GetBit();
    return c | (i & 0x3F);
  }

  // A ring byte above the spaces is readable only after the stream has written it.
  bool Written(int pos) const {
    return pos < kLzhRingStart || stored > static_cast<std::uint64_t>(pos - kLzhRingStart);
  }

  std::int32_t Run(std::uint8_t* buffer, std::uint32_t skip, std::uint32_t count) {
    count_ = count;
    LzhStartHuff(model);
    std::memset(ring, ' ', kLzhRingStart);
    std::uint32_t out = 0;
    while (out < count) {
      int c = DecodeChar();
      if (c < 256) {
        Store(static_cast<std::uint8_t>(c), buffer, skip, out);
      } else {
        int from = (r - DecodePosition() - 1) & (kLzhN - 1);
        int len = c - 255 + kLzhThreshold;
        for (int k = 0; k < len && out < count; ++k) {
          int pos = (from + k) & (kLzhN - 1);
          if (!Written(pos)) return Fail(buffer);
          Store(ring[pos], buffer, skip, out);
        }
      }
      if (Exhausted()) return Fail(buffer);
    }
    return static_cast<std::int32_t>(count);
  }

  void Store(std::uint8_t ch, std::uint8_t* buffer, std::uint32_t& skip, std::uint32_t& out) {
    if (skip > 0) {
      --skip;
    } else {
      buffer[out++] = ch;
    }
    ring[r] = ch;
    r = (r + 1) & (kLzhN - 1);
    ++stored;
  }

  std::int32_t Fail(std::uint8_t* buffer) {
    if (count_ > 0) std::memset(buffer, 0, count_);
    return kLzhDamaged;
  }
};

}  // namespace

std::int32_t lzh_decomp(std::uint16_t file, std::uint8_t* buffer, std::uint32_t skip,
                        std::uint32_t count) {
  if (count > 0x7FFFFFFFu) return kLzhDamaged;
  auto d = std::make_unique<LzhDecoder>();
  d->fd = file;
  return d->Run(buffer, skip, count);
}

std::int32_t LzhDecodeMemory(const std::uint8_t* src, std::size_t srcLen, std::uint8_t* buffer,
                             std::uint32_t skip, std::uint32_t count) {
  if (count > 0x7FFFFFFFu) return kLzhDamaged;
  auto d = std::make_unique<LzhDecoder>();
  d->fromMemory = true;
  d->mem = src;
  d->memLen = src != nullptr ? srcLen : 0;
  return d->Run(buffer, skip, count);
}
