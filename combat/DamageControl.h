// Damage control: the hourly repair tries of damaged areas and the fires worked every ten
// minutes.
#pragma once

#include <cstdint>

#include "combat/Losses.h"

struct Unit;

// Names of the six damage areas of Unit.Areas, in order.
extern const char DamageAreas[6][14];

void eff103();  // phase 8: repair tries, every 3600 s
void eff104();  // phase 9: fires, every 600 s

// One repair try of area byte a (area index i); true when repaired, with the area's name in
// *name. Mounts and sensors of the area come back into use.
bool MakeRepairTry(Unit* unit, uint8_t a, int i, const char** name);
// A fire level (0..3) after ten minutes: 5 draws in 10 lower it (true), 2 raise one below 3.
bool ReduceFire(uint8_t* level);
