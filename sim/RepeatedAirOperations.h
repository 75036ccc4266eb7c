// Repeated air operations: a strike or patrol launched again every few hours, after asking the
// player.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

// Repeat list (type 29): u8 count, then records of 22 bytes: +0 target group id (first byte 0:
// a patrol point), +4 i32 colatitude, +8 i32 longitude, +12 u16 interval in hours, +14 u16
// variance in minutes, +16 u16 aircraft type, +18 loadout role, +19 count, +20 carrying unit's
// number. The first record's interval, variance, target and carrier serve the whole list.
constexpr uint32_t kRepeatRecordSize = 22;

// Event handler, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessRepeatAirEvent(SeavaneEvent* event);
