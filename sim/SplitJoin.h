// Splitting and joining groups.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;
struct Unit;

// One unit of the split and join lists: its aircraft (or 1 for other units) at the start and now.
struct SplitItem {
  SplitItem* next = nullptr;
  Unit* unit = nullptr;
  uint8_t countStart = 0;
  int8_t countNow = 0;
};

// Posts a split event (type 4) of the active group for every item with aircraft or a unit now,
// as a countdown of 2 s; nothing when there is none.
void CreateSplitEvent(SplitItem* rightList);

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
