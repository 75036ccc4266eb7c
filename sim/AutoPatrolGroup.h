// An aircraft or helicopter unit split off its formation into an air group of its own.
#pragma once

struct Group;
struct Unit;

// Makes a new group at the unit's position, of its type, side and course, and moves the unit
// into it (main body, first sector, no station); returns the new group, or null.
Group* MakeAutoPatrolGroup(Unit* unit);
