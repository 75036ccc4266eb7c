#include "combat/AttackPlanning.h"

// No planning yet: no attack is ever planned.
uint8_t* AttackDoctrine(Group*, Group*, int8_t) { return nullptr; }
