// Sending an air group home: the choice of a base or ship to land on and the path there, with
// the landing order on its last point.
#pragma once

#include <cstdint>

struct Group;
struct Unit;

// The host unit that CanLandHere found last.
extern Unit* SelectedLandingUnit;

// True when the unit still belongs to a group of the master list.
bool IsLiveUnit(const Unit* unit);
// True when every unit of the landing group finds a unit of the host group whose deck or
// runway suits it; SelectedLandingUnit is the host unit found last.
bool CanLandHere(Group* hostGroup, Group* landing);
// The nearest friendly ship or base (not sinking) whose deck or runway is long enough for every
// aircraft of the group; carriers count only when every aircraft type can land on one. Null
// when there is none.
Unit* FindClosestBase(Group* group);
// Sends the air group home, or to the destination group when it is a group of the master list:
// a new path (in the path editor: a new point after the marked one) whose last point carries
// the landing order. clear: every queued event of the group is dropped too. Without a home or
// a destination the group's path and events stay as they are.
void HandleLanding(Group* group, Group* destination, int16_t clear);
