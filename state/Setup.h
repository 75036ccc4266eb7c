// The battleset parameter block's projection values (resource 63) and the land map's extent.
// The battleset reader fills them; LatToMap and MapToLat read them.
#pragma once

#include <cstdint>

constexpr int kPTableCount = 90;

extern int32_t cone_constant24;   // cone constant, 2^24 = 1.0
extern int32_t cone_constant;     // the same, 2^15 = 1.0
extern int32_t p0;                // radius at the origin latitude, map units
extern int32_t origin_lon;        // central meridian, slivers
extern int32_t origin_x17;        // map units of the origin
extern int32_t origin_y17;
extern int32_t map_x_div;         // divisors from radius units to map units (16384 = 1:1)
extern int32_t map_y_div;
extern int32_t p_table[kPTableCount];  // radius at k degrees north, decreasing with latitude

extern int32_t max_x;             // land map width in map pixels (2048)
extern int32_t max_y;             // land map height in map pixels
