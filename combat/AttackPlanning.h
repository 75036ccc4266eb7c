// Attack planning: which mounts of an attacking group fire at which units of a target group.
#pragma once

#include <cstdint>

struct Group;

// A new attack list (the payload of an attack event) for the kind of attack, or null when
// nothing could be planned.
uint8_t* AttackDoctrine(Group* attacker, Group* target, int8_t kind);
