// Movement phase: dead reckoning of storms, groups and units.
#pragma once

#include <cstdint>

struct Group;

void MoveUnits();  // phase 0
// Refreshes the mini report when group is the active group (unit -1: the whole group).
void UpdateActive_mini_report(Group* group, int16_t unit);
