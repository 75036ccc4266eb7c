// The intercept path: the course that meets a moving target, as a path for a group.
#pragma once

#include <cstdint>

struct Group;
struct Unit;
struct PathRec;

// A path to intercept the target unit (its position, with its group's speed and course) or,
// without one, the target group. The start is the group's position, or the marked point while
// the path editor is open for the active group. With lead > 0 the aim point lies lead nm short
// of the target, toward the start. The path is the start and the intercept point (only the
// intercept point in the path editor); null when there is no intercept. The course (slivers)
// and the time (seconds) go through course and seconds when given.
PathRec* MakeInterceptPath(Group* group, Group* targetGroup, Unit* targetUnit, int32_t* course, int32_t* seconds,
                           int16_t lead);
