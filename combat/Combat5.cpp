#include "combat/Combat5.h"

// No planning yet: no attack is ever planned.
uint8_t* AttackDoctrine(Group*, Group*, int8_t) { return nullptr; }
