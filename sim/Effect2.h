// Path following, formation patrol stations and weather.
#pragma once

#include <cstdint>

#include "sim/Seavane.h"

struct Group;

extern Group* WeatherGroups;   // storm records (Type 'W'), never on the master group list

void eff200(int16_t force);    // phase 1: path following
void eff111();                 // phase 2: formation patrol stations, over the group slice
void eff201(int16_t force);    // phase 17: weather

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessFormationEditEvent(SeavaneEvent* event, EventData data);
int16_t ProcessWeatherEvent(SeavaneEvent* event);
