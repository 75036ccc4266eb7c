// Test support for air operations: aircraft types, loadouts, ships and bases made in memory,
// with the aircraft disk table that the loadout lists are read from, and small games of hosts,
// batches and air units.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/EventQueue.h"
#include "sim/PathEditorState.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/TrigTables.h"
#include "state/UnitsFromDatabase.h"
#include "tests/fakes/FakeSeam.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace air_fixture {

struct PlaneFigures {
  int range = 600;        // the type's own range, nm
  int cruise = 450;       // speed 1
  char letter = 'A';
  int shortType = 1;
  uint16_t flags = 0x8000;
  int runway = 0;         // runway class needed
  int gun = 0;
  int ceiling = 15;
  int sound = 0;          // 1: launch sound 11
};

class AirWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    GameTime = 100000;
    FriendlySide = 0;
    EnemySide = 1;
    InPathEditor = 0;
    CurrentLegPtr = nullptr;
    ActGroupPtr = nullptr;
    ActUnitPtr = nullptr;
    EventBreakFlag = 0;
    std::memset(GameOptions, 0, sizeof GameOptions);
    SeedRandom(1);
  }
  void TearDown() override {
    test_records::ClearGame();
    AnnexDisk[kPlaneAnnex] = nullptr;
    AnnexDiskRecCount[kPlaneAnnex] = 0;
    ResidentDiskAnnex = -1;
  }

  // An aircraft type; its loadout list starts empty.
  uint16_t Plane(const PlaneFigures& s) {
    const uint16_t id = annexes.add(kPlaneAnnex);
    uint8_t* r = annexes.rec(id);
    annex_put16(r, 0, static_cast<uint16_t>(0x2800 | annex_index(id)));
    for (int i = 0; i < 3; ++i) annex_put16(r, 2 + 2 * i, kNoAnnex);
    annex_put16(r, 8, static_cast<uint16_t>(s.range));
    annex_put16(r, 12, static_cast<uint16_t>(s.cruise / 2));
    annex_put16(r, 14, static_cast<uint16_t>(s.cruise));
    annex_put16(r, 16, static_cast<uint16_t>(s.cruise + 50));
    annex_put16(r, 36, s.flags);
    r[38] = static_cast<uint8_t>(s.ceiling);
    r[40] = static_cast<uint8_t>(s.gun);
    r[43] = static_cast<uint8_t>(s.shortType);
    r[45] = static_cast<uint8_t>(s.sound);
    r[46] = static_cast<uint8_t>(s.runway);
    r[47] = static_cast<uint8_t>(s.letter);
    disk.resize(static_cast<size_t>(annex_index(id) + 1) * kAnnexDiskSize[kPlaneAnnex], 0);
    for (int i = 0; i < kPlaneLoadoutSlots; ++i) annex_put16(DiskPlane(id), 6 + 2 * i, kNoAnnex);
    PointDisk();
    return id;
  }
  // A loadout of a role and range, entered in the type's list at its role.
  uint16_t Loadout(uint16_t plane, int role, int range) {
    const uint16_t id = annexes.add(kLoadoutAnnex);
    uint8_t* r = annexes.rec(id);
    for (int i = 0; i < 4; ++i) annex_put16(r, 2 + 2 * i, kNoAnnex);
    annex_put16(r, 10, static_cast<uint16_t>(range));
    r[12] = static_cast<uint8_t>(role);
    annex_put16(DiskPlane(plane), 6 + 2 * role, static_cast<uint16_t>(0xD800 | annex_index(id)));
    PointDisk();
    return id;
  }
  uint16_t ShipClass(int deck) {
    const uint16_t id = annexes.add(kShipAnnex);
    annexes.rec(id)[17] = static_cast<uint8_t>(deck);
    return id;
  }
  uint16_t BaseClass(int runwayClass, int runways) {
    const uint16_t id = annexes.add(kBaseAnnex);
    annexes.rec(id)[3] = static_cast<uint8_t>(runwayClass);
    annexes.rec(id)[4] = static_cast<uint8_t>(runways);
    return id;
  }

  // A host unit of class cls in a new group (type letter t for both) at colatitude lat.
  Unit* Host(char t, uint16_t cls, int32_t lat = 0x1000000, uint8_t side = 0, const char* name = "Host") {
    Group* g = test_records::MakeGroup(t, lat, side);
    g->Lon = 0x100000;
    return HostIn(g, t, cls, name);
  }
  Unit* HostIn(Group* g, char t, uint16_t cls, const char* name = "Host") {
    Unit* u = test_records::MakeUnit(g, t);
    u->Class = cls;
    u->DamagePoints = 100;
    if (annex_kind(cls) == kBaseAnnex) u->Runway = annexes.rec(cls)[3];
    std::snprintf(u->Name, sizeof u->Name, "%s", name);
    return u;
  }
  PlaneRec* Batch(Unit* host, uint16_t plane, uint16_t loadout, int count, uint8_t status = 8) {
    PlaneRec* p = alloc_PlaneRec();
    p->Plane = plane;
    p->Loadout = loadout;
    p->Count = static_cast<uint8_t>(count);
    p->Status = status;
    std::snprintf(p->Name, sizeof p->Name, "Wing");
    add_plane_to_unit(p, host);
    return p;
  }
  static int Batches(const Unit* host) {
    int n = 0;
    for (const PlaneRec* p = host->Planes; p; p = p->Next) ++n;
    return n;
  }
  static std::vector<std::string> Lines(const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& c : fake_seam::calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  static int Queued(uint8_t type) {
    int n = 0;
    for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) n += SeavaneEventType(e) == type;
    return n;
  }
  static SeavaneEvent* FirstQueued(uint8_t type) {
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
      if (SeavaneEventType(e) == type) return e;
    return nullptr;
  }
  // Runs the event phase at each game second up to until.
  static void RunEventsUntil(int32_t until) {
    while (GameTime < until) {
      ++GameTime;
      ProcessEvents();
    }
  }
  // A seed whose first draw, abs(Random()) mod m, is value.
  static uint32_t SeedForDraw(int m, int value) {
    for (uint32_t s = 1;; ++s) {
      SeedRandom(s);
      if (AbsL(Random()) % m == value) return s;
    }
  }

  test_annexes::ResidentAnnexes annexes;

 private:
  uint8_t* DiskPlane(uint16_t plane) {
    return disk.data() + static_cast<size_t>(annex_index(plane)) * kAnnexDiskSize[kPlaneAnnex];
  }
  void PointDisk() {
    AnnexDisk[kPlaneAnnex] = disk.data();
    AnnexDiskRecCount[kPlaneAnnex] = static_cast<uint16_t>(disk.size() / kAnnexDiskSize[kPlaneAnnex]);
    ResidentDiskAnnex = kPlaneAnnex;
  }
  std::vector<uint8_t> disk;
};

}  // namespace air_fixture
