// The main loop: drains the message queue (accelerators, then the modeless dialogs), saves the
// game every AutoSave minutes, and runs a simulation update when one is due and nothing holds
// the clock. It never spins: while nothing is due it waits for the next message or update.
#pragma once

#include <cstdint>

extern uint32_t dwLastSaveTime;     // GetTickCount of the last autosave

// The main loop; returns when the frame window is gone or the quit message arrives.
void Command();
// What a game does when it starts: the initial air patrols and, with maintenance failures on,
// the first breakdown event.
void StartGameEvents();
// One round of the loop without the wait: the pump, the autosave and, when due, the update.
// False once the loop should end. Tests drive the loop with it.
bool CommandStep();
// True when nothing holds the clock: no modeless dialog or path editor, frame not minimised.
bool UpdateAllowed();
// Milliseconds until the next update is due (0 when it is due now).
uint32_t MillisecondsToNextUpdate();
// The autosave check of one round.
void AutoSaveCheck();
