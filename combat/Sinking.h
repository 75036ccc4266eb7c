// Damage taken and its effect on speed, sinking and the destruction of bases, the sinking
// event with its report, and what the report and the doctrine ask about damaged groups.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;
struct Unit;

// Adds dp damage points (a 32-bit sum held at the capacity; a base reaching it is destroyed)
// and slows a ship or submarine as its damage grows; true when the unit is sinking.
bool CheckDamage(Unit* unit, int32_t dp);
// The unit is lost: sensors, mounts and carried aircraft gone, its airborne aircraft sent
// elsewhere, the unit split off its group, and a ship or submarine's group gets its sinking
// event (a base is destroyed in place).
void SinkShip(Unit* unit);
// A base destroyed by dp damage points (999 or more: nuclear): sound, flash, its kill count,
// then SinkShip.
void KilledABase(Unit* unit, int32_t dp);
// Queues the sinking event (type 10) of a group whose first unit is going down: a 5-second
// countdown whose payload is the delay until it sinks, 120 s plus up to 5 s a capacity point.
void PostSinkingEvent(Group* group);
// Handler of the sinking event: the first run reports the loss and waits the delay, the second
// frees the sinking unit and the weapons aimed at it.
int16_t ProcessSinkingShipEvent(SeavaneEvent* event);

// Damage points left in the group's units that are not bases.
int32_t GroupTotalDp(const Group* group);
// Tells the player about a base of theirs that was damaged or destroyed.
void BaseDamageMessage(Unit* base);
// The nearer of the groups just before and just after group in the group list that belong to
// the other side and are not weapons; null when there is none.
Group* FindClosestEnemyGroup(Group* group);
// Staff picture of the sinking report of a unit (0 for a base).
uint16_t SinkingPicture(const Unit* unit);
