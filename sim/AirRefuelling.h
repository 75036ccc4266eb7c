// Air-to-air refuelling: a tanker of an air group hands fuel to the other units of its group,
// one after the other.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;
struct Unit;

// Refuel order (type 62), 62 bytes: +4 tanker's unit number, +5 started (0 planning, 1 handing
// out), +6 u32 fuel to hand out (range units), +10 u16 tanker's class, +12 u8[16] receivers'
// unit numbers in serving order (0xFF empty), +28 i16[16] range per aircraft for each, +60
// side, +61 bits 0-6 tanker aircraft, bit 7 ordered by the player.
constexpr uint32_t kAirRefuelOrderSize = 62;
constexpr int kRefuelReceivers = 16;
// A planning order for the tanker unit (the fuel is its loadout's range times its aircraft).
uint8_t* NewAirRefuelOrder(const Unit* tanker, uint8_t side, bool byPlayer);

// 1 and the unit when the air group has a tanker that no refuelling holds, else 0.
int16_t Is_Full_Tanker_Plane_Available(Group* group, Unit** unit);

// Event handler, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessAirRefuelEvent(SeavaneEvent* event);
