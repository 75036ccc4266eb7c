// Movement phase: dead reckoning of storms, groups and units, their map and window positions,
// and the fuel burn of aircraft.
#pragma once

#include <cstdint>

#include "state/Geometry.h"

struct Group;
struct Unit;

// The active map window: 3 the Group window, 7 the Unit window. Set by the shell when the
// player activates a map window; read by the simulation to refresh the right report.
extern int16_t ActiveWindow;
// The Group window's client rectangle in window pixels, kept by the shell; a group moving into
// it asks for a redraw of the Group map.
extern MapRect GroupWindowClient;

constexpr int16_t kGroupWindowActive = 3;
constexpr int16_t kUnitWindowActive = 7;

void MoveUnits();  // phase 0
// Distance in DU that a speed in DU per hour covers in one pass: TimeFactor seconds up to 30,
// else 30 seconds.
int32_t PassDistance(int32_t speedDU);
// Burns one step of an aircraft's or helicopter's fuel. A unit that runs dry crashes and is
// freed (its group with its last unit); the result is then false, else true.
bool ReduceAircraftEndurance(Unit* unit, int32_t timeFactor);
// Refreshes the mini report when group is the active group (unit -1: the whole group).
void UpdateActive_mini_report(Group* group, int16_t unit);
