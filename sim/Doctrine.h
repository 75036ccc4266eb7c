// Computer doctrine: surface, submarine and air groups, and the advice to the player's groups.
#pragma once

#include <cstdint>

void eff115();  // phase 12: advice to every group of the slice
void eff114();  // phase 13: computer submarine groups
void eff113();  // phase 14: computer surface groups
void eff112();  // phase 15: computer air answers to detected player groups
void eff116();  // phase 16: computer air groups keep out of air defences (StartGroup to the end)

// Seconds to cover nm at kts: nm x 3600 / kts; a speed of 0 counts as 1 (zero_divisor 22).
int32_t TimeToDistance(int32_t nm, int32_t kts);
