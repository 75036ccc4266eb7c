// Damage taken, sinking and the message of a damaged base.
#pragma once

#include <cstdint>

struct Unit;

// Adds dp damage points (the sum held at the capacity); true when the unit is sinking.
// Speed loss from damage is not applied yet.
bool CheckDamage(Unit* unit, int32_t dp);
// The unit is lost: damage at its capacity, its mounts unusable, the loss counted, and a ship or
// submarine gets its sinking event (a base is destroyed in place).
void SinkShip(Unit* unit);
// Tells the player about a base of theirs that was damaged or destroyed.
void BaseDamageMessage(Unit* base);
