#include "sim/Doctrine.h"

void eff115() {}
void eff114() {}
void eff113() {}
void eff112() {}
void eff116() {}

// Computer air strikes are not prepared yet: no order holds one, and none is launched.
EnemyStrike* AIOrderStrike(EventData) { return nullptr; }
void ExecuteEnemyAirStrike(EnemyStrike*) {}
