/*
 * Supplies phases 10 and 11 of the pass; both return at once.
 */
#include "sim/Plane.h"

void eff107() {}
void eff108() {}
