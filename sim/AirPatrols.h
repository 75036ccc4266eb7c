// Air patrols of ship and base groups: one aircraft at a time is launched, flies a station in
// the group's formation rings, comes home when its fuel runs low and is relieved by the next.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

// Air-patrol order (type 27), 8 bytes: +0 u16 aircraft type, +2 loadout role to fly, +3
// mission code, +4 aircraft to launch, +5 state (0 find and launch, 3 wait until airborne, 5 on
// station, 4 going home), +6 ring mask, +7 sector mask of the station.
constexpr uint32_t kAirPatrolOrderSize = 8;
enum : uint8_t { kPatrolLaunch = 0, kPatrolAirborne = 3, kPatrolGoingHome = 4, kPatrolOnStation = 5 };
uint8_t* NewAirPatrolOrder(uint16_t plane, uint8_t role, uint8_t mission, uint8_t count, uint8_t state,
                           uint8_t ringMask, uint8_t sectorMask);

// Event handler, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessAirPatrolEvent(SeavaneEvent* event);
