/*
 * Computes table entries in long double, packs them as little-endian bytes and passes those to
 * LoadTrigTableResource, so computed tables go through the same decoding and checks as stored
 * ones.
 */
#include "state/TrigTables.h"

#include <cmath>

#include "state/Trig.h"

namespace {

constexpr long double kOne = 16777216.0L;  // 2^24
// One table step, 2^14 slivers, in radians: a full turn is 2^27 slivers.
const long double kStep = 3.141592653589793238462643383279502884L / 4096.0L;

int32_t entry(int resource, size_t k, size_t last) {
  // Set directly, so the end entry does not depend on the maths library's rounding.
  if (k == last) return 1 << 24;  // 90 degrees, 45 degrees and 90 degrees respectively
  long double v = 0;
  if (resource == kSinTableResource) v = std::sin(k * kStep) * kOne;
  if (resource == kTanTableResource) v = std::tan(k * kStep) * kOne;
  // 1024 steps are 45 degrees, so entry 0 is 2^24 times the square root of 2, about 23726566.
  if (resource == kSecantTableResource) v = kOne / std::sin(1024 * kStep + k * kStep);
  return int32_t(std::llround(v));
}

}  // namespace

bool ComputeTrigTable(int resource, int32_t* out, size_t count) {
  size_t n = TrigTableCount(resource);
  if (n == 0 || !out || count != n) return false;
  for (size_t k = 0; k < n; ++k) out[k] = entry(resource, k, n - 1);
  return true;
}

std::vector<uint8_t> MakeTrigTableResource(int resource) {
  size_t n = TrigTableCount(resource);
  std::vector<int32_t> values(n);
  // An unknown number has a count of 0, which ComputeTrigTable refuses, so the result is empty.
  if (!ComputeTrigTable(resource, values.data(), n)) return {};
  std::vector<uint8_t> bytes(n * 4);
  for (size_t k = 0; k < n; ++k) {
    uint32_t v = uint32_t(values[k]);
    for (int b = 0; b < 4; ++b) bytes[4 * k + b] = uint8_t(v >> (8 * b));
  }
  return bytes;
}

void UseComputedTrigTables() {
  for (int resource : {kSinTableResource, kTanTableResource, kSecantTableResource}) {
    std::vector<uint8_t> bytes = MakeTrigTableResource(resource);
    LoadTrigTableResource(resource, bytes.data(), bytes.size());
  }
}
