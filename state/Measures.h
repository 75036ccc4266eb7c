// Units of measure: slivers (2^27 to a full turn, 372827 to a degree), colatitude
// (0x2000000 minus the latitude, 0 at the North Pole) and distance units (6211 to a nautical
// mile). Every conversion truncates toward zero; intermediates are 64-bit, so values beyond
// the usual ranges give the true quotient (cut to 32 bits) rather than an overflowed one.
#pragma once

#include <cstdint>

constexpr int32_t kSliversPerDegree = 372827;
constexpr int32_t kSliver90 = 0x2000000;   // 90 degrees
constexpr int32_t kSliver180 = 0x4000000;  // 180 degrees
constexpr int32_t kSliver360 = 0x8000000;  // a full turn
constexpr int32_t kDuPerNm = 6211;

// Longitude in slivers to whole degrees.
int32_t SliverDegLon(int32_t s);
// Whole degrees to slivers of longitude (90 gives exactly 0x2000000).
int32_t DegSliverLon(int16_t d);
// Colatitude in slivers to whole degrees of latitude.
int32_t SliverDegLat(int32_t colat);
// Whole degrees of latitude to colatitude in slivers.
int32_t DegSliverLat(int16_t d);
// Angle or course in slivers to degrees, rounded for non-negative angles.
int32_t SliverDeg(int32_t s);
// Degrees to slivers.
int32_t DegSliver(int16_t d);
// Distance units to nautical miles, rounded.
int32_t DU_NM(int32_t du);
// Nautical miles to distance units.
int32_t NM_DU(int16_t nm);
// Distance units to tenths of a nautical mile (6210.8 DU to the mile), truncated.
int32_t DU_NM10(int32_t du);
