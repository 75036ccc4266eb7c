// Test support for air strikes and intercepts: an aircraft type with ten speed settings, armed
// flights, bases, a submarine group held exactly, and the run of one closing event at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "sim/AirIntercepts.h"
#include "sim/AirStrikes.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "tests/sim/DoctrineGroups.h"

namespace closing_groups {

inline SeavaneEvent* Queued(uint8_t type, const Group* owner) {
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (SeavaneEventType(e) == type && e->Group == owner) return e;
  return nullptr;
}

class ClosingGroups : public doctrine_groups::DoctrineGroups {
 protected:
  void SetUp() override {
    DoctrineGroups::SetUp();
    TimeFactor = 1;
    ContinueSearch = 0;
    ShowAllFlag = false;
    plane = db.add(kPlaneAnnex);
    for (int i = 0; i < 10; ++i) annex_put16(db.rec(plane), 12 + 2 * i, uint16_t(310 + 20 * i));
    annex_put16(db.rec(plane), 36, 0x8000);
    db.rec(plane)[46] = 1;  // needs a runway of class 1
    sub = Make('U', 1, 20);
    Detected(sub);
    sub->Units->Band = 2;
  }
  void TearDown() override {
    TimeFactor = 1;
    ContinueSearch = 0;
    DoctrineGroups::TearDown();
  }
  // An air group of one flight, tenths of nm from the group, armed with torpedoes reaching 5 nm
  // unless said.
  Group* Flight(uint8_t side, const Group* from, int tenths, bool torpedoes = true) {
    Group* air = test_records::MakeGroup('A', from->Lat, side);
    Unit* u = test_records::MakeUnit(air, 'A');
    u->Class = plane;
    u->DamagePoints = 10;
    u->MaxSpeed = 490;
    u->Air = alloc_AirRec();
    u->Air->Count = 2;
    u->Air->RefuelFuel = 100000;
    if (torpedoes) AddMount(u, Torpedo(150, 0, 100, 0), {2});
    air->MaxSpeed = 490;
    PlaceFrom(air, from, tenths, 0);
    return air;
  }
  // Runs the group's event of the type at its time as the dispatcher does (other due events
  // wait); the seconds to its next run, or -1 when it ended.
  static int32_t RunEvent(uint8_t type, const Group* air) {
    SeavaneEvent* e = Queued(type, air);
    if (!e) return -1;
    GameTime = e->Time;
    RunningSeavaneEvent = e;
    const int16_t again = type == kEvAirAttack ? ProcessAirAttackEvent(e, SeavaneEventData(e)) : ProcessInterceptEvent(e);
    RemoveSeavaneEvent(e);  // only unlinked while it runs
    RunningSeavaneEvent = nullptr;
    RunningSeavaneEventRemoved = false;
    if (!again) {
      e->Next = nullptr;
      del_SeavaneEvent_list(e);
      return -1;
    }
    QueSeavaneEvent(e);
    return e->Time - GameTime;
  }
  // Flies the group toward its single path point for the seconds at its speed.
  static void Fly(Group* air, int32_t seconds) {
    if (!air->Path) return;
    int32_t range = 0, bearing = 0;
    FindRangeBearing(air->Lat, air->Lon, air->Path->Lat, air->Path->Lon, &range, &bearing);
    const int32_t step = static_cast<int32_t>(int64_t{air->SpeedDU} * seconds / 3600);
    if (step >= range) {
      air->Lat = air->Path->Lat;
      air->Lon = air->Path->Lon;
    } else {
      NewPos(&air->Lon, &air->Lat, bearing, step);
    }
    for (Unit* u = air->Units; u; u = u->GroupNext) u->Lat = air->Lat, u->Lon = air->Lon;
  }
  // A base of the side with a runway of the class, tenths of nm from the group.
  Group* Base(uint8_t side, const Group* from, int tenths, uint8_t runway) {
    Group* g = Make('a', side);
    const uint16_t cls = db.add(kBaseAnnex);
    db.rec(cls)[3] = runway;
    db.rec(cls)[4] = 1;
    g->Units->Class = cls;
    g->Units->Runway = runway;
    PlaceFrom(g, from, tenths, kSliver90);
    return g;
  }
  uint16_t plane = 0;
  Group* sub = nullptr;
};

}  // namespace closing_groups
