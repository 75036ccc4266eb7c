// Navigation geometry (plane sailing, dead reckoning, intercepts) and the map projection with
// the three map-window transforms. Positions are colatitude and longitude in slivers; note the
// argument orders: FindRangeBearing and InterceptAngle take colatitude first, NewPos and
// LatToMap longitude first. Map units: 64 to a map pixel, x east, y south.
#pragma once

#include <cstdint>

// Code of the last routine that met a zero divisor and substituted a value: 8 NewPos,
// 10, 11, 12 InterceptAngle. Never cleared here.
extern int32_t zero_divisor;

// Window state, set by the map display.
struct MapRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
extern int16_t OpScale;          // Group window scale, -4..3
extern int16_t op_map_minx;      // map pixel at the window's origin
extern int16_t op_map_miny;
extern int16_t op_win_minx;      // window pixel of that origin
extern int16_t op_win_miny;
extern int16_t TacScale;         // Unit window scale, 0..3
extern int32_t tac_map_minx;     // map units at the Unit window's origin
extern int32_t tac_map_miny;
extern MapRect SmallMapRect;     // the strategic overview's picture in its window

// Range in DU (range may be null) and compass bearing in slivers, 0..0x7FFFFFF, from point 1 to
// point 2. Identical points: range 1, bearing 0. The range is never less than the magnitude of
// the east-west distance below.
// The east-west distance from point 1 to point 2 in DU (east positive), at their mean latitude,
// as FindRangeBearing measures it.
int32_t EastWestDistance(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2);
void FindRangeBearing(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2, int32_t* range,
                      int32_t* bearing);
// Moves the position distance DU along course; at a pole (zero cosine) it stays put and
// zero_divisor becomes 8.
void NewPos(int32_t* lon, int32_t* lat, int32_t course, int32_t distance);
// Course in slivers to intercept the target, or -1 when there is none. Speeds in DU per hour.
// The time to intercept in seconds goes through seconds (may be null) when a course is found.
int32_t InterceptAngle(int32_t ownLat, int32_t ownLon, int32_t tgtLat, int32_t tgtLon,
                       int32_t ownSpeed, int32_t tgtSpeed, int32_t tgtCourse, int32_t* seconds);

// Conic projection of a position onto the map, and its inverse.
void LatToMap(int32_t lon, int32_t lat, int32_t* x, int32_t* y);
void MapToLat(int32_t x, int32_t y, int32_t* lon, int32_t* lat);

// Group window: map units to window pixels and back.
void MapToOpScrn(int32_t x, int32_t y, int16_t* sx, int16_t* sy);
void OpScrnToMap(int16_t sx, int16_t sy, int32_t* x, int32_t* y);
// Unit window: map units to window pixels and back.
void MapToTacScrn(int32_t x, int32_t y, int16_t* sx, int16_t* sy);
void TacScrnToMap(int16_t sx, int16_t sy, int32_t* x, int32_t* y);
// Map position of a click at (sx, sy) in the strategic overview. False, x and y untouched,
// when SmallMapRect is empty (no width or height to scale by).
bool StratToMap(int16_t sx, int16_t sy, int32_t* x, int32_t* y);
