#include "sim/Victory.h"

void CheckVictory() {}
