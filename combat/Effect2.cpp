#include "combat/Effect2.h"

void ResetAllUnitSearchRanges() {}
