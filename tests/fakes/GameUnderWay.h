// Test and benchmark support: a sample scenario started afresh with every group under way, and
// a high listening aircraft to add to it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "combat/SensorState.h"
#include "sim/MovementOrders.h"
#include "sim/SimulationUpdate.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ScenarioLoad.h"

namespace test_records {

// Loads a scenario of the chosen battleset as a new game does, with the default options (and
// storms when weather is set), the player on the given side and the generator seeded; false
// (szScenarioError says why) when it cannot be loaded. flags chooses the scenario's source as
// LoadScenario's do (kLoadUserScenario: the file UserScenFileName).
inline bool StartScenario(int number, uint8_t side, uint32_t seed, bool weather,
                          int16_t flags = kLoadBattlesetScenario) {
  SetDefaultOptions();
  std::memset(GameOptions, 0, sizeof GameOptions);
  if (weather) GameOptions[kOptWeather] = 1;
  FriendlySide = side;
  EnemySide = static_cast<uint8_t>(1 - side);
  ScenarioNumber = number;
  StartOverAgain = 0;
  SeedRandom(seed);
  delete_old_memory();
  assign_group_id(nullptr);
  init_global_variables();
  return LoadScenario(flags) != 0;
}

// Every group under way, so that movement and the sweep have much to do (a queued speed order
// still overrides it).
inline void GiveEveryGroupWay() {
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Type == 'A' || g->Type == 'H') SetAirGroupThrottle(g, 1);
    else if (g->Type && std::strchr("SCUR", g->Type)) SetGroupKts(g, 15);
  }
}

// A high-flying electronic-support aircraft of the computer's side orbiting over the middle of
// the player's forces. Its line of sight widens the detection sweep's latitude window to
// hundreds of miles, the sweep's worst case.
inline Unit* AddListeningAircraft() {
  int64_t lat = 0, lon = 0, n = 0;
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (u->Group && u->Group->Side == FriendlySide) {
      lat += u->Lat;
      lon += u->Lon;
      ++n;
    }
  Group* g = alloc_Group();
  g->Type = 'A';
  g->Side = EnemySide;
  g->Lat = static_cast<int32_t>(n ? lat / n : 0);
  g->Lon = static_cast<int32_t>(n ? lon / n : 0);
  assign_group_id(g);
  add_group_to_list(g);
  Unit* u = alloc_Unit();
  u->Type = 'A';
  u->Band = 15;
  u->Lat = g->Lat;
  u->Lon = g->Lon;
  u->Size = 2;
  u->Signature = 1;
  u->SearchFlags = 1 | 32;
  std::snprintf(u->Name, sizeof u->Name, "Listener");
  add_unit_to_group(u, g);
  add_unit_to_list(u);
  SetUnitSearchRange(u);
  return u;
}

}  // namespace test_records
