// Damage control: repairs and fires.
#pragma once

#include "sim/Seavane.h"

void eff103();  // phase 8: repair tries, every 3600 s
void eff104();  // phase 9: fires, every 600 s

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessSinkingShipEvent(SeavaneEvent* event);
