#include "combat/Effect2.h"

void ResetAllUnitSearchRanges() {}

// Not handled yet: the event is freed when due.
void ProcessSensorSetEvent(SeavaneEvent*, EventData) {}
int16_t ProcessIntermittentEvent(SeavaneEvent*, EventData) { return 0; }
