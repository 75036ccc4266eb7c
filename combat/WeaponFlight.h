// Weapon flight: every missile and torpedo in flight is guided one step per pass: its seeker
// state advances, its course and speed are set for the movement phase, search patterns are
// flown, and arrivals are resolved by the hit routines.
#pragma once

#include <cstdint>

struct Unit;

extern struct Unit* MytempUnitPtr;  // the torpedo at impact

void eff100();  // phase 6: weapons in flight and their hits, every pass

// Chooses the weapon's search pattern (leg timer 15, no legs flown).
void Set_Search_Pattern(Unit* weapon);
// Flies the weapon's pattern for step seconds.
void Update_Search_Leg(Unit* weapon, int32_t step);
