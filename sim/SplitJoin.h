// Splitting and joining groups.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;
struct Unit;

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
void ProcessSplitGroupEvent(SeavaneEvent* event, EventData data);
void ProcessJoinGroupEvent(SeavaneEvent* event, EventData data);

// Leaves a unit behind: a split event of its group with the unit alone, run in the next event
// phase.
void Abandon_The_Cripple(Unit* unit);
// Moves a whole unit into another group: it drops its station moves, takes the group's course
// and speed, main body, first sector, no station, a new unit number, and loses the events still
// queued for its new group and number. The old group's unit counts are the caller's.
void MoveUnitToNewGroup(Unit* unit, Group* group);
// A new group where the unit is (position and map point) with the old group's side, course and
// Group window position and an id of its own, on no list and without units; null when the
// side has no id left.
Group* NewGroupAtUnit(const Unit* unit, const Group* old);
// Unlinks the unit from its group's unit list and from the master unit list; it stays
// allocated and keeps Unit.Group.
void RemoveUnitLinks(Unit* unit);
