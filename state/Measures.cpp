/*
 * Converts angles and distances by integer ratios; 5592405 slivers stand for 15 degrees, a third
 * of a sliver short.
 */
#include "state/Measures.h"

namespace {
// Keeps the low 32 bits of a 64-bit value as a signed 32-bit value.
int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
}  // namespace

int32_t SliverDegLon(int32_t s) { return low32(int64_t{s} * 15 / 5592405); }

// The d / 3 term restores that third: 90 gives (30 + 503316450) / 15 = 33554432.
int32_t DegSliverLon(int16_t d) { return low32((int64_t{d} / 3 + int64_t{d} * 5592405) / 15); }

int32_t SliverDegLat(int32_t colat) { return low32((int64_t{kSliver90} - colat) * 15 / 5592405); }

int32_t DegSliverLat(int16_t d) { return low32(int64_t{kSliver90} - DegSliverLon(d)); }

// Half a degree is added before truncating, so 186412 gives 0 and 186413 gives 1.
int32_t SliverDeg(int32_t s) { return low32((int64_t{s} + 186414) / kSliversPerDegree); }

int32_t DegSliver(int16_t d) { return low32(int64_t{d} * kSliversPerDegree); }

int32_t DU_NM(int32_t du) { return low32((int64_t{du} + 3105) / kDuPerNm); }

int32_t NM_DU(int16_t nm) { return int32_t{nm} * kDuPerNm; }

int32_t DU_NM10(int32_t du) { return low32(int64_t{du} * 100 / 62108); }
