#include "combat/WeaponMounts.h"

// The weapon ranges are worked out when the mount model is built; until then nothing changes.
void GetBestWeaponRanges(Group*) {}
