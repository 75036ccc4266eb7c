// Weapon mounts, weapon ranges and salvo odds.
#pragma once

struct Group;

// Best air, surface and ASW weapon ranges of every unit of the group and of the group.
void GetBestWeaponRanges(Group* group);
