// Computes the three trigonometry tables from their definitions, for the battleset compiler
// (which stores them as resources 1, 2 and 3) and for tests that run without a battleset.
// Entries are rounded to the nearest integer; the end entries are exact (2^24).
//   resource 1, SinTableLong:    2049 entries, sin(k x 2^14 slivers) x 2^24, k = 0..2048
//   resource 2, TanTableLong:    1025 entries, tan(k x 2^14 slivers) x 2^24, k = 0..1024
//   resource 3, SecantTableLong: 1025 entries, 2^24 / sin(45 degrees + k x 2^14 slivers)
// This interface is stable: the compiler links it from seavane_core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Fills out[0..TrigTableCount(resource)) with the entries of resource 1, 2 or 3. False (out
// untouched) for another number or when count is not the table's entry count.
bool ComputeTrigTable(int resource, int32_t* out, size_t count);
// The bytes of resource 1, 2 or 3 exactly as the battleset file stores them: little-endian
// i32 entries, 8196, 4100 and 4100 bytes. Empty for any other number.
std::vector<uint8_t> MakeTrigTableResource(int resource);
// Loads the computed tables into SinTableLong, TanTableLong and SecantTableLong.
void UseComputedTrigTables();
