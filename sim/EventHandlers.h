// General event handlers: attacks, speed and depth orders, reloads, breakdowns, staff notes,
// nuclear release, snorkelling, computer orders, towed arrays and missile avoidance.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

// Payload of an altitude, depth and speed order (type 1), 4 bytes: u16 knots for the group, u8
// band 0..16 for every unit, u8 throttle setting 0..9 for an air group. Each field holds its
// keep value when the order leaves it as it is; a submarine group told to keep its band
// changes between intermediate and shallow depth.
constexpr uint32_t kAltSpeedOrderSize = 4;
constexpr uint16_t kKeep16 = 0xFFFF;
constexpr uint8_t kKeep8 = 0xFF;
// A new payload block holding the order (null when none can be had).
uint8_t* NewAltSpeedOrder(uint16_t knots, uint8_t band, uint8_t throttle);

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessAttackEvent(SeavaneEvent* event, EventData data);
void ProcessAltSpeedEvent(SeavaneEvent* event, EventData data);
void ProcessReloadEvent(SeavaneEvent* event);
int16_t ProcessBreakdownEvent(SeavaneEvent* event);
void ProcessStaffNoteEvent(SeavaneEvent* event, EventData data);
void ProcessNukeFreeEvent(EventData data);
int16_t ProcessSnorkelEvent(SeavaneEvent* event, EventData data);
int16_t ProcessAIEvent(SeavaneEvent* event, EventData data);
void ProcessUnbendTailsEvent(SeavaneEvent* event);
int16_t ProcessOrderAttackEvent(SeavaneEvent* event);
int16_t ProcessMissileAvoidEvent(SeavaneEvent* event);

// For a ship or base: a reload event per mount its magazines can top up, due after the
// reload time.
void PostReloadEvent(Unit* unit);

// Nuclear release of side 0 and side 1.
extern uint8_t BlueNukeFlag;
extern uint8_t RedNukeFlag;
