// Splitting and joining groups.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
void ProcessSplitGroupEvent(SeavaneEvent* event, EventData data);
void ProcessJoinGroupEvent(SeavaneEvent* event, EventData data);
