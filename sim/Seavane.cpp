/*
 * Supplies phase 18 of the pass, which returns at once.
 */
#include "sim/Seavane.h"

void ProcessEvents() {}
