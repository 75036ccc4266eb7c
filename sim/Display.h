// Movement phase: dead reckoning of storms, groups and units.
#pragma once

#include <cstdint>

struct Group;

// The active map window: 3 the Group window, 7 the Unit window. Set by the shell when the
// player activates a map window; read by the simulation to refresh the right report.
extern int16_t ActiveWindow;

void MoveUnits();  // phase 0
// Refreshes the mini report when group is the active group (unit -1: the whole group).
void UpdateActive_mini_report(Group* group, int16_t unit);
