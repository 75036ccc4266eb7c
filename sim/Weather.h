// Weather: storm records and their movement phase.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Group;

extern Group* WeatherGroups;   // storm records (Type 'W'), never on the master group list

void eff201(int16_t force);    // phase 17: weather

// Event handler, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessWeatherEvent(SeavaneEvent* event);
