// Air-to-air refuelling.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessAirRefuelEvent(SeavaneEvent* event);
