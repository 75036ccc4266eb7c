// Staff warnings, and the fuel computation of air groups that the maps and the mini report share.
#pragma once

#include <cstdint>

struct Group;
struct Unit;

void CheckGroupStaff();  // phase 20
// All staff checks on one group; unit (or null) is a unit whose map-edge warning is forced.
// 1 when no staff message was shown, 0 when one was, 0 for a null group.
int16_t CheckStaff(Group* group, Unit* unit);

extern int16_t GlobalPercent;  // lowest fuel percent of the last call with a percent

// Range left in DU over the group's air units (the one unit when the group is null): without a
// percent the whole fuel's range; with one, the range left after the flight home on the main
// supply, and the lowest fuel percent through percent and GlobalPercent. 0x7FFFFFFF when no
// unit has an air record; 0 (percent 0) when a unit has no home or cannot reach it.
int32_t GetAirborneEndurance(Group* group, Unit* unit, uint16_t* percent);
