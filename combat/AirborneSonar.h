// Airborne sonar: dipping sonars lowered and sonobuoy fields laid by aircraft and helicopters.
#pragma once

#include <cstdint>

struct Unit;
struct Group;
struct MntRec;

// group: every unit of the group, or null for the one unit.
void AllocateAirborneSonar(Group* group, Unit* unit);
// Lays one sonobuoy field of the mount's sonobuoys at the unit (the course is not used).
void LaySonobuoys(Unit* unit, MntRec* mount, int32_t course);
