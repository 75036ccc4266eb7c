#include "sim/RepeatedAirOperations.h"

int16_t ProcessRepeatAirEvent(SeavaneEvent*) { return 0; }
