// Aircraft readying and low-altitude losses.
#pragma once

#include "sim/EventQueue.h"

void eff107();  // phase 10: readying, over the group slice
void eff108();  // phase 11: low-altitude crashes and orbiting, over the group slice

// Sends an air group home (or to the destination group); clearEvents drops its air orders.
void HandleLanding(Group* group, Group* destination, int16_t clearEvents);

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
void ProcessReadyAirEvent(SeavaneEvent* event, EventData data);
void ProcessLaunchAirEvent(SeavaneEvent* event, EventData data);
void ProcessLandAirEvent(SeavaneEvent* event, EventData data);
int16_t ProcessLaunchLandEvent(SeavaneEvent* event);
int16_t ProcessAirPatrolEvent(SeavaneEvent* event);
int16_t ProcessRepeatAirEvent(SeavaneEvent* event);
int16_t ProcessAirAttackEvent(SeavaneEvent* event, EventData data);
int16_t ProcessInterceptEvent(SeavaneEvent* event);
