// General event handlers: attacks, speed and depth orders, reloads, breakdowns, staff notes,
// nuclear release, snorkelling, computer orders, towed arrays and missile avoidance.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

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

// Nuclear release of side 0 and side 1.
extern uint8_t BlueNukeFlag;
extern uint8_t RedNukeFlag;
