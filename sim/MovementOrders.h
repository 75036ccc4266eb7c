// Movement setters: speed, course and throttle of a group.
#pragma once

#include <cstdint>

struct Group;

// Speed in knots of an aircraft type (a resident aircraft annex id) at throttle setting 0..9;
// 0 for any other id or setting.
uint16_t plane_speed(uint16_t planeClass, int setting);

// Sets the group's speed: capped at its slowest unit's, at least 5 unless the group is
// sinking; units keeping their place in the group take it too.
void SetGroupKts(Group* group, int16_t kts);
// Sets the group's course (slivers) and every unit's course in degrees.
void SetGroupSlivers(Group* group, int32_t courseSliver);
// out[i]: the lowest speed at setting i over the group's aircraft, 0 where none gives one.
void GetGroupSpeedValues(Group* group, uint16_t out[10]);
// Sets an air group's throttle 0..9 (-1: the fastest of 0..6) and its speed.
void SetAirGroupThrottle(Group* group, int16_t throttle);
