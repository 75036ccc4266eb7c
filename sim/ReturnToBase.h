// Sending an air group home.
#pragma once

#include <cstdint>

struct Group;

// Sends the air group home (or to a friendly destination group): with clear, its queued
// events are dropped first.
void HandleLanding(Group* group, Group* destination, int16_t clear);
