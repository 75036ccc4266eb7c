// Weather: storms that wander over the theatre, and the sea state, precipitation and visibility
// every group gets from its nearest storm.
//
// A storm is a record with the layout of a Group of type 'W' on its own list. Besides the
// position, course, speed and window fields of a group it uses four fields of its own, named by
// the accessors below; every other field is 0.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"
#include "state/Records.h"

extern Group* WeatherGroups;   // storm records (Type 'W'), newest first; never on the master list

// The storm fields, at image offsets +104, +107, +108..+111 and +112.
inline uint8_t& StormStartPoint(Group& s) { return s.RadarScale; }  // start point it was born at
inline uint8_t& StormLife(Group& s) { return s.Font; }              // 6 at birth, 1 less each event
inline uint8_t& StormDrop(Group& s, int band) { return s.Zones[band]; }  // 25-50, -100, -150, -200 nm
inline uint8_t& StormStrength(Group& s) { return s.Alert; }         // 4..12 at the centre

constexpr int kWeatherLevels = 13;                 // strengths and levels 0..12
extern const uint8_t SeaStates[kWeatherLevels];   // sea state by level
extern const uint8_t Visibility[kWeatherLevels];  // visibility percent by level

// Game seconds from one weather event to the next: base plus a draw below spread.
constexpr int32_t kWeatherEventBase = 36000;
constexpr int32_t kWeatherEventSpread = 14400;

// A new storm record at the head of WeatherGroups, every field 0 but its type letter.
Group* NewStorm();
// Adds change to the storm's strength, held at 12 at most; below 4 the storm dies (it leaves
// the list and is freed): false then.
bool ChangeStormStrength(Group* storm, int change);
// A new random course and speed for the storm.
void StormTravel(Group* storm);
// Moves every storm along its course for one pass (part of phase 0), with its map and window
// positions.
void MoveStorms();
// Phase 17: every group's weather from its nearest storm, every 300 s (at once with force).
void eff201(int16_t force);

// Event handler, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessWeatherEvent(SeavaneEvent* event);
