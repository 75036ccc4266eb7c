#include "combat/Hits.h"

// Hit resolution is not built yet: a hit changes nothing.
void ApplDmg(Unit*, int16_t, int16_t, int16_t, int16_t) {}
