// Game state that the map display keeps up to date: the daylight level that the clock sets and
// visual detection reads, and the exact position of bases, which are always known. (The time
// left is only shown, never changed, by the clock: the end of the game is judged from it.) The map windows call these from their paint paths; the
// simulation update calls them at the same points, so a run without windows sees the same state.
#pragma once

#include <cstdint>

struct Group;
struct Unit;

extern uint8_t Day;  // 1 night, 2 dawn or dusk, 3 day

// Daylight level of an hour of the day (0..23, UTC).
uint8_t DaylightOfHour(int32_t hour);
// Day from the hour of GameTime + ExtraTime.
void UpdateClockState();
// Base type letters: 'a', 'b', 'p', 'c'.
bool IsBaseType(char type);
// A base group gets the exact flag (2) in Group.Known, a base unit in Unit.Contact.
void MarkBaseKnown(Group* group);
void MarkBaseKnown(Unit* unit);
// The same over every group and unit of the master lists.
void MarkBasesExact();
