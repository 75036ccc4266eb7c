// Splitting and joining groups: the split and join orders as payloads, their handlers, and the
// moves of whole units and of some of a flight's aircraft between groups.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;
struct Unit;

// One unit of the split and join lists, one item per side: its aircraft (or 1 for any other
// unit) at the start and now; 0 on the side the unit is not on.
struct SplitItem {
  SplitItem* next = nullptr;
  Unit* unit = nullptr;
  uint8_t countStart = 0;
  uint8_t countNow = 0;
};

// Split list (type 4), 1 + 2n bytes: +0 u8 n; per entry +1+2i the unit number in the owner
// group, +2+2i the aircraft that leave (not read for other units).
constexpr uint32_t kSplitEntrySize = 2;
// Join list (type 5), 2 + 10n bytes: +0 u16 n; per entry +2+10i the id of the group the unit
// leaves, +6+10i the id of the group it joins (char[4] each), +10+10i the unit number in the
// group it leaves, +11+10i the aircraft that move.
constexpr uint32_t kJoinEntrySize = 10;

// The split list of the items with a nonzero count now (at most 255 entries); empty when there
// is none.
EventData SplitListPayload(const SplitItem* rightList);
// The join list of the active group's items whose count changed: a unit of active moves to
// target the aircraft it lost, a unit of target moves to active what it gained. Empty when
// nothing moves or a group is missing.
EventData JoinListPayload(const SplitItem* leftList, const Group* active, const Group* target);

// Posts the split list as a split event of ActGroupPtr for the whole group, a countdown of 2 s;
// nothing without an entry.
void CreateSplitEvent(SplitItem* rightList);
// Posts the join list between ActGroupPtr and TarGroupPtr as a join event of ActGroupPtr for the
// whole group, due now; nothing without an entry.
void CreateJoinEvent(SplitItem* leftList);

// Event handlers, called by the dispatcher; the event is always freed afterwards.
void ProcessSplitGroupEvent(SeavaneEvent* event, EventData data);
void ProcessJoinGroupEvent(SeavaneEvent* event, EventData data);

// Leaves a unit behind: a split event of its group with the unit alone, run in the next event
// phase.
void Abandon_The_Cripple(Unit* unit);
// Moves a whole unit into another group: it drops its station moves, takes the group's course
// and speed, main body, first sector, no station, a new unit number, and loses the events still
// queued for its new group and number. The old group's unit counts are the caller's. A group
// that already holds 100 units takes none: the unit stays where it was.
void MoveUnitToNewGroup(Unit* unit, Group* group);
// Moves count aircraft of an air unit into the group: all of them (count at or above the
// unit's aircraft, or a unit without aircraft) move the unit itself, fewer a new unit that takes
// its share of the fuel-free figures (loads of each mount's first weapon and cannon bursts, the
// old unit keeping the larger share). findHome: the moved aircraft take the nearest base of
// the group as home. The group's throttle becomes the unit's. Returns the unit that moved into
// the group, or null (count 0, or no room in the group).
Unit* MovePlanesToNewGroup(Unit* unit, Group* group, uint8_t count, uint8_t findHome);
// A new group where the unit is (position and map point) with the old group's side, course and
// Group window position and an id of its own, on no list and without units; null when the
// side has no id left.
Group* NewGroupAtUnit(const Unit* unit, const Group* old);
// Unlinks the unit from its group's unit list and from the master unit list; it stays
// allocated and keeps Unit.Group.
void RemoveUnitLinks(Unit* unit);
