// Hits: the one entry point of every hit on a unit.
#pragma once

#include <cstdint>

struct Unit;

// A hit of dp damage points of a damage kind (1 torpedo, 2 nuclear, 3 and 6 light, 4 rockets and
// guns, 5 anti-ship missile, 7 ASW, 8 anti-radiation, 9 runway) with a penetration class and
// the number of hits. Nothing happens to a unit that is already sinking.
// For now the damage is added as it stands (no armour, no critical hits); a unit that reaches
// its capacity sinks.
void ApplDmg(Unit* unit, int32_t dp, int16_t kind, int16_t pen, int16_t count);

// Watches every hit (for tests and tools); null stops. Returns the observer in force before.
using HitObserver = void (*)(Unit* unit, int32_t dp, int16_t kind, int16_t pen, int16_t count);
HitObserver SetHitObserver(HitObserver observer);
