// Losses: the record of units and aircraft lost by each side.
#pragma once

#include <cstdint>

struct Unit;

// Counts one lost unit of a side (0 or 1) by its type.
void KilledOff(Unit* unit);
// Counts n aircraft of a type lost by a side.
void KilledOffPlane(uint16_t type, int16_t n, uint8_t side);
