#include "combat/Losses.h"

// The loss records are not kept yet: nothing is counted.
void KilledOffPlane(uint16_t, int16_t, uint8_t) {}
