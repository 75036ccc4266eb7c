// Little-endian byte images for the battleset compiler: every record is built field by field
// at its offset, never by copying a struct.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace bscomp {

using Bytes = std::vector<uint8_t>;

inline void put8(Bytes& b, size_t off, uint64_t v) {
  if (b.size() < off + 1) b.resize(off + 1);
  b[off] = uint8_t(v);
}
inline void put16(Bytes& b, size_t off, uint64_t v) {
  if (b.size() < off + 2) b.resize(off + 2);
  b[off] = uint8_t(v);
  b[off + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes& b, size_t off, uint64_t v) {
  if (b.size() < off + 4) b.resize(off + 4);
  for (int i = 0; i < 4; i++) b[off + i] = uint8_t(v >> (8 * i));
}
// Writes s NUL-padded into a field of width bytes; the caller has checked that it fits with a NUL.
inline void putText(Bytes& b, size_t off, std::string_view s, size_t width) {
  if (b.size() < off + width) b.resize(off + width);
  std::memset(b.data() + off, 0, width);
  std::memcpy(b.data() + off, s.data(), s.size() < width ? s.size() : width - 1);
}
inline void add8(Bytes& b, uint64_t v) { put8(b, b.size(), v); }
inline void add16(Bytes& b, uint64_t v) { put16(b, b.size(), v); }
inline void add32(Bytes& b, uint64_t v) { put32(b, b.size(), v); }
inline void addBytes(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

inline uint32_t get16(const Bytes& b, size_t off) { return uint32_t(b[off]) | uint32_t(b[off + 1]) << 8; }
inline uint32_t get32(const Bytes& b, size_t off) {
  return uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 | uint32_t(b[off + 3]) << 24;
}

}  // namespace bscomp
