#include "sim/AirRefuelling.h"

// Not handled yet: the event is freed when due.
int16_t ProcessAirRefuelEvent(SeavaneEvent*) { return 0; }
