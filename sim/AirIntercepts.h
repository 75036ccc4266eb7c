// Air intercepts: a group closing on a moving enemy group along intercept paths, speeding up
// (with the player's leave) when it cannot meet it at its present speed, attacking once in
// reach, then setting up a further attack with what is left or going home.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

// Intercept payload (type 28), 12 bytes: +0 target group id, +4 target unit number (0xFF the
// group's centre), +6 i16 attack range in nm, +8 state (0 closing to attack, 1 attack made),
// +9 attack kind.
enum : uint32_t { kInterceptUnit = 4, kInterceptRange = 6, kInterceptState = 8, kInterceptKind = 9 };

// Entry of Group.Timers that paces the intercept messages.
constexpr int kInterceptTimer = 6;

// Handler of type 28; nonzero: requeue with the countdown it set.
int16_t ProcessInterceptEvent(SeavaneEvent* event);
