/*
 * Holds the shared shot state, which starts out zeroed.
 */
#include "combat/ShotState.h"

int32_t BOsLat = 0;
int32_t BOsLon = 0;
int16_t MissileImpact[kImpactEntries] = {};
