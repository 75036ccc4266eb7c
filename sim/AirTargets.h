// Air targets of the automatic air defence: the next aircraft or incoming missile a defending
// unit should engage, and the salvos it already has flying at a target.
#pragma once

#include <cstdint>

struct Unit;

// The nearest air target of the defender beyond previous (null: the nearest of all) within the
// defender's anti-air weapon range: an exactly fixed aircraft or helicopter unit, or a missile
// of the other side still on its way to a surface target. Targets at the same range are taken
// in a fixed order (group id, unit number), so that a walk from target to target meets each
// once. Null when there is none.
Unit* FindAirTarget(Unit* defender, Unit* previous);
// The same for a defender the caller holds as a live record (its pointer is not checked).
Unit* FindAirTargetOfLive(Unit* defender, Unit* previous);

// Weapons in the salvos the launcher has flying at the target (missiles past launch at an air
// target: flight state 8 or more).
int32_t SalvosAimedAt(const Unit* launcher, const Unit* target);
