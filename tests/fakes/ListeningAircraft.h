// Test and benchmark support: a high-flying electronic-support aircraft of the computer's side
// orbiting over the middle of the player's forces. Its line of sight widens the detection
// sweep's latitude window to hundreds of miles, the sweep's worst case.
#pragma once

#include <cstdint>
#include <cstdio>

#include "combat/SensorState.h"
#include "state/Options.h"
#include "state/Records.h"

namespace test_records {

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
