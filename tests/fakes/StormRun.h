// Test support: the weather of a game just set up, played on its own. The loader's weather
// event is kept and every other event dropped; every 30 game seconds the storms move, the
// weather phase and the event phase run, until the given number of weather events has run.
// The storms depend only on the draws from the seed on and on the battleset's storm tables, so
// a core test and the program headless get the same storms from the same seed.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "sim/Weather.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace storm_run {

// One line per storm, newest first.
inline std::string Storms() {
  std::ostringstream o;
  for (Group* s = WeatherGroups; s; s = s->Next)
    o << "  storm point " << int(StormStartPoint(*s)) << " life " << int(StormLife(*s)) << " strength "
      << int(StormStrength(*s)) << " drops " << int(StormDrop(*s, 0)) << "," << int(StormDrop(*s, 1)) << ","
      << int(StormDrop(*s, 2)) << "," << int(StormDrop(*s, 3)) << " at " << s->Lon << "," << s->Lat << " map "
      << s->MapX << "," << s->MapY << " course " << s->Course << " kts " << s->Speed << "\n";
  return o.str();
}

// Plays events weather events from the seed on; the storm list after each one. afterEvent, when
// given, is called after each weather event with its number (from 1).
inline std::string PlayWeatherEvents(int events, uint32_t seed,
                                     const std::function<void(int)>& afterEvent = nullptr) {
  for (SeavaneEvent* e = SeavaneEventHead; e;) {
    SeavaneEvent* next = e->Next;
    if (SeavaneEventType(e) != kEvWeather) free_SeavaneEvent(&SeavaneEventHead, e);
    e = next;
  }
  SeedRandom(seed);
  TimeFactor = NewTimeFactor = 30;
  std::ostringstream o;
  for (int run = 0; run < events && SeavaneEventHead;) {
    GameTime += 30;
    MoveStorms();
    if (WeatherGroups) eff201(0);
    const bool due = SeavaneEventHead->Time <= GameTime;
    ProcessEvents();
    if (!due) continue;
    ++run;
    o << "weather event " << run << " at " << GameTime << ", next at " << SeavaneEventHead->Time << "\n" << Storms();
    if (afterEvent) afterEvent(run);
  }
  return o.str();
}

}  // namespace storm_run
