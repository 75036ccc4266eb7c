// The base or ship an air group can land on that is nearest to it.
#pragma once

struct Group;
struct Unit;

// Over the units of the group's side that are not sinking, not aircraft, and ships or bases
// with a runway (a ship's deck class; carriers only when every aircraft type of the group may
// land on one) at least as long as the group needs: the nearest, the first found on a tie;
// null when none.
Unit* FindClosestBase(Group* group);
