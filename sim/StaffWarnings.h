// Staff warnings.
#pragma once

#include <cstdint>

struct Group;
struct Unit;

void CheckGroupStaff();  // phase 20
// All staff checks on one group; unit (or null) is a unit whose map-edge warning is forced.
// 1 when no staff message was shown, 0 when one was, 0 for a null group.
int16_t CheckStaff(Group* group, Unit* unit);
