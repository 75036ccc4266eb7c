// Air strikes on submarines: an air group that cannot reach its target yet, or holds it only as
// an uncertain contact, approaches it, searches its uncertainty region corner by corner with
// dipping sonars and sonobuoys, attacks once in reach and watches its torpedoes.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;
struct Unit;

// Air-attack payload (type 24), 12 bytes: +0 target group id, +4 i16 half the attack range
// (nm), +6 attack kind, +7 phase, +8 search corner 0..3, +9 search step (0 flying to the corner,
// 1 at it), +10 short leg (1 while the leg toward corner 2 or 3 is cut to 2 nm).
enum : uint32_t { kStrikeKind = 6, kStrikePhase = 7, kStrikeCorner = 8, kStrikeStep = 9, kStrikeShortLeg = 10 };
enum : uint8_t { kStrikeApproach = 2, kStrikeSearch = 3, kStrikeAttack = 4, kStrikeWatch = 5 };

// Countdown (seconds) shared by every air-attack event before the player is asked again about a
// lost contact; not saved.
extern int16_t ContinueSearch;

// Handler of type 24; nonzero: requeue with the countdown it set.
int16_t ProcessAirAttackEvent(SeavaneEvent* event, EventData data);
// Helpers the strike and intercept handlers share.
// The group of the air group's home (its first unit's AirRec.Home) while that home is a unit of
// the game; a freed home is never followed.
Group* LiveHomeGroup(const Group* group);
// Whether a modal call (staff question, order dialog) let the player give the game up, or freed
// the event or its group.
bool GoneMeanwhile(const SeavaneEvent* event, const Group* group);

// Whether the unit is going down: a ship, submarine or base whose damage reached its capacity.
// Aircraft and weapons are lost by count or crash, never sink: a flight placed in the air by a
// scenario has no damage capacity at all.
bool GoingDown(const Unit* unit);

// Torpedo groups whose first weapon is aimed at a unit of the group.
int16_t TorpInWater(const Group* group);
