#include "combat/DamageControl.h"

DeadUnitRec* AllDeadUnitsPtr = nullptr;

void eff103() {}
void eff104() {}

// Not handled yet: the event is freed when due.
int16_t ProcessSinkingShipEvent(SeavaneEvent*) { return 0; }
