#include "sim/EventHandlers.h"

uint8_t BlueNukeFlag = 0;
uint8_t RedNukeFlag = 0;

// Not handled yet: the event is freed when due.
int16_t ProcessAttackEvent(SeavaneEvent*, EventData) { return 0; }
void ProcessAltSpeedEvent(SeavaneEvent*, EventData) {}
void ProcessReloadEvent(SeavaneEvent*) {}
int16_t ProcessBreakdownEvent(SeavaneEvent*) { return 0; }
void ProcessStaffNoteEvent(SeavaneEvent*, EventData) {}
void ProcessNukeFreeEvent(EventData) {}
int16_t ProcessSnorkelEvent(SeavaneEvent*, EventData) { return 0; }
int16_t ProcessAIEvent(SeavaneEvent*, EventData) { return 0; }
void ProcessUnbendTailsEvent(SeavaneEvent*) {}
int16_t ProcessOrderAttackEvent(SeavaneEvent*) { return 0; }
int16_t ProcessMissileAvoidEvent(SeavaneEvent*) { return 0; }
