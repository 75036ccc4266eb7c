// Staff warnings: the fuel computation of air groups that the maps and the mini report share.
#pragma once

#include <cstdint>

struct Group;
struct Unit;

extern int16_t GlobalPercent;  // lowest fuel percent of the last call with a percent

// Range left in DU over the group's air units (or the one unit when the group is null); with a
// percent, the range after the flight home and the lowest fuel percent.
int32_t GetAirborneEndurance(Group* group, Unit* unit, uint16_t* percent);
