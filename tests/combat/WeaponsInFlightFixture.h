// Test support for delivery, flight and hits: a launching ship, targets placed at a range, and
// weapon records with the fields these routines read.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "combat/AttackPlanning.h"
#include "combat/ImpactList.h"
#include "combat/WeaponDelivery.h"
#include "sim/EventQueue.h"
#include "tests/combat/WeaponsFixture.h"

namespace flight_fixture {

inline bool Called(const std::string& text) {
  for (const std::string& c : fake_seam::calls)
    if (c == text) return true;
  return false;
}

inline int CountCalls(const std::string& prefix) {
  int n = 0;
  for (const std::string& c : fake_seam::calls)
    if (c.rfind(prefix, 0) == 0) ++n;
  return n;
}

inline int CountQueued(uint8_t type) {
  int n = 0;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if ((e->Flags & kEventTypeMask) == type) ++n;
  return n;
}

// The first seed from `from` whose first draw (abs(Random()) % 100) lies in [lo, hi); the
// generator is left seeded with it.
inline uint32_t SeedDrawing(int lo, int hi, uint32_t from = 1) {
  for (uint32_t seed = from;; ++seed) {
    SeedRandom(seed);
    const int d = AbsL(Random()) % 100;
    if (d >= lo && d < hi) {
      SeedRandom(seed);
      return seed;
    }
  }
}

// Range in whole nm between a unit and a point.
inline int32_t RangeNm(const Unit* from, int32_t lat, int32_t lon) {
  int32_t du = 0, b = 0;
  FindRangeBearing(from->Lat, from->Lon, lat, lon, &du, &b);
  return DU_NM(du);
}

class Flight : public weapons_fixture::Weapons {
 protected:
  void SetUp() override {
    Weapons::SetUp();
    BOsLat = BOsLon = 0;
    is_crossing = 0;
    NumTargets = 0;
    MissileNum = 0;
    ours = test_records::MakeGroup('S', kSliver90 / 2);
    ship = Unit0(ours, 'S', 8);
    theirs = test_records::MakeGroup('S', kSliver90 / 2, 1);
  }

  static Unit* Unit0(Group* g, char type, uint8_t band) {
    Unit* u = test_records::MakeUnit(g, type);
    u->Band = band;
    u->DamagePoints = 1000;
    std::snprintf(u->Name, sizeof u->Name, "%c%s%d", type, g->Side ? "enemy" : "own", u->Number);
    return u;
  }
  // A unit of the group at a range (tenths of nm) from `from` along a course (slivers); the
  // group centre goes with it.
  Unit* Target(Group* g, char type, int tenths, uint8_t band = 8, uint8_t contact = 2, const Unit* from = nullptr,
               int32_t course = kSliver180) {
    Unit* t = Unit0(g, type, band);
    t->Contact = contact;
    PlaceAt(t, from ? from : ship, tenths, course);
    g->Lat = t->Lat;
    g->Lon = t->Lon;
    return t;
  }
  static void Moving(Unit* u, int kts, int course) {
    u->Speed = static_cast<int16_t>(kts);
    u->SpeedDU = kts * kDuPerNm;
    u->Course = static_cast<int16_t>(course);
  }

  // A torpedo record: damage against submarines and ships, runs (tenths), speeds, hit percent,
  // depth limit, guidance letter and acquisition range (DU).
  struct TorpedoFigures {
    uint16_t vsSub = 200, vsShip = 300;
    int run1 = 100, run2 = 0;
    uint8_t kts1 = 40, kts2 = 0, hit = 50, depth = 0, flags = 0;
    char letter = 'X';
    uint16_t acquire = 12000;
  };
  uint16_t Torp(const TorpedoFigures& s) {
    uint16_t id = Torpedo(s.vsSub, s.vsShip, s.run1, s.run2, s.kts1, s.kts2);
    uint8_t* r = db.rec(id);
    annex_put16(r, 10, s.acquire);
    r[12] = s.flags;
    r[15] = s.hit;
    r[16] = s.depth;
    r[17] = static_cast<uint8_t>(s.letter);
    return id;
  }
  // A warhead: kill and damage radius (tenths of nm) and burst letter.
  uint16_t Nuke(int kill, int damage, char burst) {
    uint16_t id = db.add(kNukeAnnex);
    uint8_t* r = db.rec(id);
    annex_put16(r, 2, static_cast<uint16_t>(kill));
    annex_put16(r, 4, static_cast<uint16_t>(damage));
    r[6] = static_cast<uint8_t>(burst);
    return id;
  }

  Group* ours = nullptr;
  Unit* ship = nullptr;
  Group* theirs = nullptr;
};

}  // namespace flight_fixture
