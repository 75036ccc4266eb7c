// "Find Range Bearing" (template 139): range and bearing from the active group to the target
// group, and the time its speed needs for the range or the speed a time needs.
#pragma once

#include <cstdint>

struct Group;

enum : int {
  kRangeFromTo = 3, kRangeBearing = 7, kRangeHours = 10, kRangeMinutes = 12, kRangeNm = 15, kRangeSpeed = 18,
};

struct RangeAndBearing {
  int32_t range = 0;    // DU
  int32_t degrees = 0;  // bearing, whole degrees
};
RangeAndBearing GroupRangeBearing(const Group* from, const Group* to);
// The time a speed (DU per hour) needs for the range: false for a speed of 0.
bool TravelTime(int32_t range, int32_t speed, int32_t* hours, int32_t* minutes);
// The speed (DU per hour) that covers the range in hours and minutes; 0 for no time.
int32_t SpeedForTime(int32_t range, int64_t hours, int64_t minutes);

// Runs the dialog for ActGroupPtr and TarGroupPtr; -1 when closed.
int16_t HandleDialog19();
