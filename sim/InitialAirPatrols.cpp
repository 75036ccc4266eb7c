#include "sim/InitialAirPatrols.h"

// The air patrol events come with the air operations; until then no formation group starts
// with aircraft on patrol.
void CreateInitialAirPatrols() {}
