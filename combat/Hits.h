// Hits: the one entry point through which every hit reaches a unit.
#pragma once

#include <cstdint>

struct Unit;

// Damage points dp of a hit kind with a penetration class, count hits at once.
void ApplDmg(Unit* unit, int16_t dp, int16_t kind, int16_t penetration, int16_t count);
