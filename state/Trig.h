// Table-driven integer trigonometry. Angles are in slivers (2^27 to a full turn), any value;
// "long" results carry 2^24 = 1.0, short ones (isin, icos) 2^15 = 1.0. The three tables are
// the battleset's resources 1, 2 and 3, loaded once per run (see LoadTrigTableResource); each
// step between entries is 2^14 slivers.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSinTableResource = 1;
constexpr int kTanTableResource = 2;
constexpr int kSecantTableResource = 3;
constexpr size_t kSinTableCount = 2049;     // sine of k x 2^14 slivers, 0 to 90 degrees
constexpr size_t kTanTableCount = 1025;     // tangent of k x 2^14 slivers, 0 to 45 degrees
constexpr size_t kSecantTableCount = 1025;  // 1 / sine of 45 degrees + k x 2^14 slivers
constexpr size_t kSinTableBytes = kSinTableCount * 4;        // 8196
constexpr size_t kTanTableBytes = kTanTableCount * 4;        // 4100
constexpr size_t kSecantTableBytes = kSecantTableCount * 4;  // 4100

extern int32_t SinTableLong[kSinTableCount];
extern int32_t TanTableLong[kTanTableCount];
extern int32_t SecantTableLong[kSecantTableCount];
// Set once all three tables have been loaded; later battlesets keep the first tables.
extern bool TrigTablesLoaded;

// Entry count and byte size of trigonometry resource 1, 2 or 3; 0 for any other number.
size_t TrigTableCount(int resource);
size_t TrigTableBytes(int resource);
// Decodes resource 1, 2 or 3 (little-endian i32 entries) into its resident table. Refuses
// (false, table unchanged) another number or a length other than the table's exact size.
bool LoadTrigTableResource(int resource, const uint8_t* bytes, size_t len);

// sine x 2^24
int32_t isinl(int32_t a);
// cosine x 2^24
int32_t icosl(int32_t a);
// sine x 2^15 (2^15 itself at 90 degrees, so the result does not fit 16 bits)
int32_t isin(int32_t a);
// cosine x 2^15
int32_t icos(int32_t a);
// 2^24 / sine of a where |sine| is at least that of 45 degrees; 0x7FFFFFFF otherwise.
int32_t isecantl(int32_t a);
// Inverse lookup in an increasing table of count entries: the angle in slivers at which the
// table reaches value, interpolated; a value beyond either end extrapolates.
int32_t looklong(int32_t value, const int32_t* table, int32_t count);
// Arcsine of v / 2^24 in slivers, -0x2000000..0x2000000.
int32_t iasinl(int32_t v);
// Angle of the vector (x, y), counter-clockwise from the +x axis, 0..0x8000000.
int32_t iatanl(int32_t x, int32_t y);
