// Test support: builds small games of records and frees them again between tests.
#pragma once

#include "sim/SimulationUpdate.h"
#include "sim/Weather.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "tests/fakes/FakeSeam.h"

namespace test_records {

// Frees every record of the game, clears the shared globals and releases the dead records,
// as setting up a new game does.
inline void ClearGame() {
  RunningSeavaneEvent = nullptr;
  RunningSeavaneEventRemoved = false;
  del_SeavaneEvent_list(SeavaneEventHead);
  SeavaneEventHead = nullptr;
  while (Bhead.FirstUnit) free_Unit(Bhead.FirstUnit);
  while (Bhead.FirstGroup) free_Group(Bhead.FirstGroup);
  while (WeatherGroups) {
    Group* next = WeatherGroups->Next;
    DisposPtr(WeatherGroups);
    WeatherGroups = next;
  }
  Bhead = MasterListHeads{};
  ActGroupPtr = nullptr;
  ActUnitPtr = nullptr;
  NewContactList = nullptr;
  MaxSearchAltBand = 0;
  InLoadGame = false;
  StartGroup = EndGroup = nullptr;
  assign_group_id(nullptr);
  ReleaseDeadRecords();
  fake_seam::reset();
}

// A group of the given type and side at a colatitude, on the master list, with an id.
inline Group* MakeGroup(char type, int32_t lat, uint8_t side = 0) {
  Group* g = alloc_Group();
  g->Type = type;
  g->Side = side;
  g->Lat = lat;
  assign_group_id(g);
  add_group_to_list(g);
  return g;
}

// A unit of the given type added to a group and to the master list at the group's position
// plus the given colatitude offset.
inline Unit* MakeUnit(Group* g, char type, int32_t dLat = 0) {
  Unit* u = alloc_Unit();
  u->Type = type;
  u->Lat = g->Lat + dLat;
  u->Lon = g->Lon;
  add_unit_to_group(u, g);
  add_unit_to_list(u);
  return u;
}

// An event owned by a group (unit number, type) put at the tail of the queue.
inline SeavaneEvent* QueueEvent(Group* g, uint8_t unit, uint8_t type, int32_t time, uint32_t payload = 0) {
  SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
  e->Group = g;
  e->Unit = unit;
  e->Flags = static_cast<uint8_t>(0x40 | type);
  e->Time = time;
  if (payload) set_SeavaneEvent_data(e, static_cast<uint8_t*>(NewPtr(payload)));
  SeavaneEvent** link = &SeavaneEventHead;
  while (*link) link = &(*link)->Next;
  *link = e;
  NoteSeavaneQueueChange();
  return e;
}

}  // namespace test_records
