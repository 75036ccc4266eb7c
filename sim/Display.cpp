/*
 * Defines the shared active-window number, which starts at the Group window.
 */
#include "sim/Display.h"

int16_t ActiveWindow = 3;

void MoveUnits() {}
void UpdateActive_mini_report(Group*, int16_t) {}
