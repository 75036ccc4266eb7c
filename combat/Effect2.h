// Unit sensor state and search ranges.
#pragma once

#include "sim/Seavane.h"

// Recomputes every unit's search range (after the highest search band changed).
void ResetAllUnitSearchRanges();

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
void ProcessSensorSetEvent(SeavaneEvent* event, EventData data);
int16_t ProcessIntermittentEvent(SeavaneEvent* event, EventData data);
