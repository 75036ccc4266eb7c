// The game clock, time compression and the simulation update: one update advances the clock by
// the time factor and runs one or more passes of the 21 simulation phases. The main loop that
// pumps messages, saves automatically and gates the updates is the shell's; it calls
// SimulationUpdateDue and SimulationUpdate.
#pragma once

#include <cstdint>

struct Group;

// --- Clock and pass state (saved globals unless noted) ------------------------------------------
extern int32_t GameTime;          // game clock, seconds; a new game starts at 100000
extern int32_t GameTimeLeft;      // seconds left in the scenario
extern int32_t TimeFactor;        // game seconds per update in force
extern int32_t NewTimeFactor;     // requested; copied to TimeFactor at the start of each update
extern uint32_t OldGameTime;      // TickCount of the last update (ticks, not game time)
extern int32_t LastCommandTime;   // GameTime at which the current 30-second step began

// Phase timers: the GameTime of each phase's last run.
extern int32_t SearchTime;
extern int32_t AirTime;
extern int32_t MoveTime;
extern int32_t EffectTime101;
extern int32_t EffectTime102;
extern int32_t EffectTime103;
extern int32_t EffectTime104;
extern int32_t WeatherTime;
extern int32_t EffectTimeVic;
extern int32_t EffectTimeStaff;

// Not saved.
extern Group* StartGroup;         // group slice of the current pass: StartGroup up to EndGroup
extern Group* EndGroup;           // (null = to the end of the list)
extern int16_t effNum;            // phase being run, 0..20; 99 ends the pass
extern int16_t lasteffNum;        // last phase that ran
extern uint8_t EventBreakFlag;    // cleared before every phase; set by commands that change the game
extern uint16_t StartOverAgain;   // restart request; 128 = back to the battleset selector
extern bool NewTacMapFlag;        // a map changed during the passes: redraw
extern bool NewOpMapFlag;

// --- Time compression ----------------------------------------------------------------------------
inline constexpr int32_t kTimeFactors[8] = {1, 5, 10, 30, 60, 300, 600, 1800};
void IncreaseTimeFactor();        // next larger factor; 1800 and unknown values stay
void DecreaseTimeFactor();        // next smaller factor; 1 and unknown values stay

// --- The update ----------------------------------------------------------------------------------
// True when at least 60 ticks lie between tickNow and the last update, either way round, so a
// wrapped or reset tick counter never stalls the game.
bool SimulationUpdateDue(uint32_t tickNow);
// Runs one update: copies NewTimeFactor, advances the clock and runs the passes; a restart
// request raised by a phase ends the update after that phase. tickNow becomes OldGameTime.
void SimulationUpdate(uint32_t tickNow);
// Runs one pass of the 21 phases over the current slice; returns false when a restart request
// ended it early.
bool SimulationPass();
// Number of groups in each slice of a 30-second step at a slice factor (below 30):
// ceil(groups / (30 / factor)).
int32_t GroupSliceSize(int32_t groups, int32_t factor);

// Called after each phase with its number (tests watch the passes with it); null for none.
using PhaseObserver = void (*)(int16_t phase);
PhaseObserver SetPhaseObserver(PhaseObserver observer);

// --- Empty hooks ---------------------------------------------------------------------------------
void UnlockCode();                // end of each update
void EventTask();                 // after each dispatched event, each staff group, in the sweep
void CheckCursor();               // when the whole screen is redrawn
void CheckPulsingSensors();       // before each phase and each event
