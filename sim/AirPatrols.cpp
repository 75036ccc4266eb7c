#include "sim/AirPatrols.h"

int16_t ProcessAirPatrolEvent(SeavaneEvent*) { return 0; }
