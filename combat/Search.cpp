/*
 * Holds the shared detection words; the sweep returns 0 at once.
 */
#include "combat/Search.h"

uint16_t Method = 0;
uint16_t DataKnown = 0;

int16_t Search() { return 0; }

void CalculateGroupUncertainty(Group*) {}
