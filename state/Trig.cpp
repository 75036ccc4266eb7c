/*
 * Answers forward lookups by folding the angle into a half turn, splitting it into a table index
 * and a 14-bit fraction, interpolating, and restoring the sign. The inverse functions search the
 * sine and tangent tables and turn the position found back into slivers. All of them read the
 * shared tables without checking TrigTablesLoaded, so the tables must be filled first.
 */
#include "state/Trig.h"

#include "state/FixedPoint.h"

int32_t SinTableLong[kSinTableCount];
int32_t TanTableLong[kTanTableCount];
int32_t SecantTableLong[kSecantTableCount];
bool TrigTablesLoaded = false;

namespace {

bool sin_loaded = false, tan_loaded = false, secant_loaded = false;

int32_t* table_of(int resource) {
  switch (resource) {
    case kSinTableResource: return SinTableLong;
    case kTanTableResource: return TanTableLong;
    case kSecantTableResource: return SecantTableLong;
    default: return nullptr;
  }
}

// An angle brought into 0..0x2000000 with the sign of its sine.
struct Reduced {
  int32_t a;
  bool negative;
};

Reduced reduce(uint32_t angle) {
  // The second half turn repeats the first with the sign flipped. For example 0x5000000 (225
  // degrees) becomes 0x1000000 (45 degrees) with negative set.
  int32_t a = int32_t(angle & 0x7FFFFFFu);  // the same as adding or subtracting full turns
  if (a <= 0x4000000) return {a > 0x2000000 ? 0x4000000 - a : a, false};
  return {a > 0x6000000 ? 0x8000000 - a : a - 0x4000000, true};
}

// Entry i plus the interpolated share of the step to entry i + 1 for the fraction f / 2^14.
int32_t interpolate(const int32_t* table, int32_t i, int32_t f) {
  // The step is negative in the secant table, which falls; the arithmetic shift then rounds down.
  int64_t step = int64_t{table[i + 1]} - table[i];
  int32_t product = int32_t(uint32_t(uint64_t(step * f)));
  return int32_t(uint32_t(int64_t{table[i]} + (product >> 14)));
}

int32_t sine_of(uint32_t angle) {
  Reduced r = reduce(angle);
  int32_t i = r.a >> 14, f = r.a & 0x3FFF;
  // At exactly 90 degrees i is 2048, the last entry, and interpolating would read one past the
  // end.
  int32_t v = i >= int32_t(kSinTableCount) - 1 ? SinTableLong[kSinTableCount - 1]
                                                 : interpolate(SinTableLong, i, f);
  return r.negative ? -v : v;
}

}  // namespace

size_t TrigTableCount(int resource) {
  switch (resource) {
    case kSinTableResource: return kSinTableCount;
    case kTanTableResource: return kTanTableCount;
    case kSecantTableResource: return kSecantTableCount;
    default: return 0;
  }
}

size_t TrigTableBytes(int resource) { return TrigTableCount(resource) * 4; }

bool LoadTrigTableResource(int resource, const uint8_t* bytes, size_t len) {
  int32_t* table = table_of(resource);
  size_t count = TrigTableCount(resource);
  // Every check comes before the first write, so a refused call leaves the table intact.
  if (!table || !bytes || len != count * 4) return false;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* p = bytes + 4 * k;
    table[k] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                       uint32_t(p[3]) << 24);
  }
  if (resource == kSinTableResource) sin_loaded = true;
  if (resource == kTanTableResource) tan_loaded = true;
  if (resource == kSecantTableResource) secant_loaded = true;
  TrigTablesLoaded = sin_loaded && tan_loaded && secant_loaded;
  return true;
}

int32_t isinl(int32_t a) { return sine_of(uint32_t(a)); }

// Unsigned addition may wrap at 2^32, which is a whole number of turns, so the angle stays right.
int32_t icosl(int32_t a) { return sine_of(uint32_t(a) + 0x2000000u); }

int32_t isin(int32_t a) { return isinl(a) >> 9; }

int32_t icos(int32_t a) { return icosl(a) >> 9; }

int32_t isecantl(int32_t a) {
  Reduced r = reduce(uint32_t(a));
  int32_t d = r.a - 0x1000000;
  if (d < 0) return 0x7FFFFFFF;
  int32_t i = d >> 14, f = d & 0x3FFF;
  // At 90 degrees i is 1024; the clamp keeps the read of entry i + 1 inside the table.
  if (i > 1023) i = 1023;
  int32_t v = interpolate(SecantTableLong, i, f);
  return r.negative ? -v : v;
}

int32_t looklong(int32_t value, const int32_t* table, int32_t count) {
  if (!table || count < 2) return 0;
  // Bisects until lo and hi are neighbours. Below the table they end as the first pair, above it
  // as the last, and that pair's slope extrapolates.
  int32_t lo = 0, hi = count - 1, mid = (count - 1) >> 1;
  do {
    if (table[mid] < value) {
      lo = mid;
      if (table[mid + 1] > value) hi = mid + 1;
    } else if (table[mid] == value) {
      return mid << 14;
    } else {
      hi = mid;
      if (mid > 0 && table[mid - 1] < value) lo = mid - 1;
    }
    mid = (lo + hi) >> 1;
  } while (hi - lo > 1);
  // With entries 3 and 4 holding 100 and 200, the value 150 gives 8192 + 3 * 16384 = 57344.
  int64_t span = int64_t{table[hi]} - table[lo];
  int64_t frac = span == 0 ? 0 : (int64_t{value} - table[lo]) * 16384 / span;
  return int32_t(uint32_t(uint64_t(frac + int64_t{lo} * 16384)));
}

int32_t iasinl(int32_t v) {
  int32_t m = v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v;
  int32_t a = looklong(m, SinTableLong, int32_t(kSinTableCount));
  return v < 0 ? -a : a;
}

int32_t iatanl(int32_t x, int32_t y) {
  bool xneg = x < 0, yneg = y < 0;
  // Unsigned magnitudes: |INT32_MIN| does not fit a signed 32-bit value.
  uint32_t mx = xneg ? 0u - uint32_t(x) : uint32_t(x);
  uint32_t my = yneg ? 0u - uint32_t(y) : uint32_t(y);
  // Halving both keeps their ratio, and with it the angle.
  while (mx > 0x1000000u || my > 0x1000000u) {
    mx >>= 1;
    my >>= 1;
  }
  int32_t ax = int32_t(mx), ay = int32_t(my), t;
  // Dividing the smaller by the larger keeps the ratio within the tangent table's 0 to 45 degrees;
  // steeper vectors use the complement.
  if (ay > ax)
    t = 0x2000000 - looklong(LongSHL24DivLong(ax, ay), TanTableLong, int32_t(kTanTableCount));
  else
    t = ax == 0 ? 0 : looklong(LongSHL24DivLong(ay, ax), TanTableLong, int32_t(kTanTableCount));
  // For (-1, 1) t is 0x1000000, giving 0x3000000, or 135 degrees.
  if (!xneg) return yneg ? 0x8000000 - t : t;
  return yneg ? 0x4000000 + t : 0x4000000 - t;
}
