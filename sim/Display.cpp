#include "sim/Display.h"

void MoveUnits() {}
void UpdateActive_mini_report(Group*, int16_t) {}
