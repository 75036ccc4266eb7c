#include "combat/DamageControl.h"

#include "sim/MapState.h"
#include "state/Records.h"

DeadUnitRec* AllDeadUnitsPtr = nullptr;

int32_t GroupTotalDp(const Group* group) {
  int32_t total = 0;
  if (!group) return 0;
  for (const Unit* u = group->Units; u; u = u->GroupNext)
    if (!IsBaseType(u->Type)) total += int32_t{u->DamagePoints} - u->Damage;
  return total;
}

void eff103() {}
void eff104() {}

// Not handled yet: the event is freed when due.
int16_t ProcessSinkingShipEvent(SeavaneEvent*) { return 0; }
