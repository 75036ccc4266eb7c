// The timed event queue and its dispatcher.
#pragma once

void ProcessEvents();  // phase 18: runs the events that are due
