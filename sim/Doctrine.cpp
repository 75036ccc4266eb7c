#include "sim/Doctrine.h"

void eff115() {}
void eff114() {}
void eff113() {}
void eff112() {}
void eff116() {}
