#include "sim/AirOperations.h"

void eff107() {}
void eff108() {}

// Not built yet: the group keeps its path.
void HandleLanding(Group*, Group*, int16_t) {}

// Not handled yet: the event is freed when due.
void ProcessReadyAirEvent(SeavaneEvent*, EventData) {}
void ProcessLaunchAirEvent(SeavaneEvent*, EventData) {}
void ProcessLandAirEvent(SeavaneEvent*, EventData) {}
int16_t ProcessLaunchLandEvent(SeavaneEvent*) { return 0; }
int16_t ProcessAirPatrolEvent(SeavaneEvent*) { return 0; }
int16_t ProcessRepeatAirEvent(SeavaneEvent*) { return 0; }
int16_t ProcessAirAttackEvent(SeavaneEvent*, EventData) { return 0; }
int16_t ProcessInterceptEvent(SeavaneEvent*) { return 0; }
