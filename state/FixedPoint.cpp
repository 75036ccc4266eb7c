#include "state/FixedPoint.h"

namespace {

uint64_t magnitude(int32_t v) { return v < 0 ? uint64_t{0} - uint64_t(int64_t{v}) : uint64_t(v); }

// Low 32 bits of the magnitude m, negated when negative is set, as a signed 32-bit value.
int32_t signed_low32(uint64_t m, bool negative) {
  uint32_t low = uint32_t(m);
  return int32_t(negative ? uint32_t(0u - low) : low);
}

uint64_t divisor_magnitude(int32_t c) { return c == 0 ? 1 : magnitude(c); }

}  // namespace

int32_t LongXLongDivLong(int32_t a, int32_t b, int32_t c) {
  uint64_t q = magnitude(a) * magnitude(b) / divisor_magnitude(c);
  return signed_low32(q, ((a < 0) != (b < 0)) != (c < 0));
}

int64_t LongXLongDivLong64(int32_t a, int32_t b, int32_t c) {
  uint64_t q = magnitude(a) * magnitude(b) / divisor_magnitude(c);
  // |a x b| <= 2^62, so the quotient always fits a signed 64-bit value.
  return (((a < 0) != (b < 0)) != (c < 0)) ? -int64_t(q) : int64_t(q);
}

int32_t LongXLongSHR15(int32_t a, int32_t b) {
  return signed_low32((magnitude(a) * magnitude(b)) >> 15, (a < 0) != (b < 0));
}

int32_t LongXLongSHR24(int32_t a, int32_t b) {
  return signed_low32((magnitude(a) * magnitude(b)) >> 24, (a < 0) != (b < 0));
}

int32_t LongSHL15DivLong(int32_t a, int32_t b) {
  return signed_low32((magnitude(a) << 15) / divisor_magnitude(b), (a < 0) != (b < 0));
}

int32_t LongSHL24DivLong(int32_t a, int32_t b) {
  return signed_low32((magnitude(a) << 24) / divisor_magnitude(b), (a < 0) != (b < 0));
}
