// Test support for mounts, planning and reach: weapon records made in memory, units with mounts
// and targets placed at an exact planning range.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "combat/WeaponMounts.h"
#include "sim/EventHandlers.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace weapons_fixture {

// The position at a planning range (tenths of nm, as DU_NM10 of the measured range gives it)
// from a point along a course (slivers).
inline void PositionAt(int32_t fromLat, int32_t fromLon, int tenths, int32_t course, int32_t* lat, int32_t* lon) {
  for (int32_t du = tenths * 621 - 50; du < tenths * 622 + 100; ++du) {
    int32_t x = fromLon, y = fromLat;
    NewPos(&x, &y, course, du);
    int32_t r = 0, b = 0;
    FindRangeBearing(fromLat, fromLon, y, x, &r, &b);
    if (DU_NM10(r) == tenths) {
      *lat = y;
      *lon = x;
      return;
    }
  }
  ADD_FAILURE() << "no position at " << tenths;
}

class Weapons : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    SeedRandom(11);
    GameTime = 100000;
    BlueNukeFlag = RedNukeFlag = 0;
    NukeFlag = 0;
    FriendlySide = 0;
    EnemySide = 1;
    StartOverAgain = 0;
  }
  void TearDown() override {
    BlueNukeFlag = RedNukeFlag = 0;
    NukeFlag = 0;
    StartOverAgain = 0;
    test_records::ClearGame();
  }

  // Weapon records (resident ids).
  uint16_t Gun(int surfRange, int airRange, uint8_t antiSurface, uint8_t antiAir) {
    uint16_t id = db.add(kGunAnnex);
    uint8_t* r = db.rec(id);
    annex_put16(r, 2, uint16_t(surfRange));
    annex_put16(r, 4, uint16_t(airRange));
    r[6] = 10;
    r[7] = antiSurface;
    r[9] = antiAir;
    return id;
  }
  struct MissileSpec {
    uint16_t damage = 100;
    uint16_t surf = 0, air = 0, minRange = 0, speed = 0;
    uint8_t flags = 0, shipHit = 0, airHit = 0, lowBand = 0, highBand = 16, guidance = 2;
  };
  uint16_t Missile(const MissileSpec& s) {
    uint16_t id = db.add(kMissileAnnex);
    uint8_t* r = db.rec(id);
    annex_put16(r, 2, s.damage);
    annex_put16(r, 4, s.surf);
    annex_put16(r, 6, s.air);
    annex_put16(r, 8, s.minRange);
    annex_put16(r, 10, s.speed);
    r[12] = s.flags;
    r[13] = s.shipHit;
    r[14] = s.airHit;
    r[16] = s.lowBand;
    r[17] = s.highBand;
    r[18] = s.guidance;
    return id;
  }
  uint16_t Asw(uint16_t damage, int maxRange, int minRange, char delivery) {
    uint16_t id = db.add(kAswAnnex);
    uint8_t* r = db.rec(id);
    annex_put16(r, 2, damage);
    annex_put16(r, 4, uint16_t(maxRange));
    annex_put16(r, 6, uint16_t(minRange));
    r[11] = uint8_t(delivery);
    return id;
  }
  uint16_t Torpedo(uint16_t vsSub, uint16_t vsShip, int run1, int run2, uint8_t kts1 = 40, uint8_t kts2 = 0) {
    uint16_t id = db.add(kTorpAnnex);
    uint8_t* r = db.rec(id);
    annex_put16(r, 2, vsSub);
    annex_put16(r, 4, vsShip);
    annex_put16(r, 6, uint16_t(run1));
    annex_put16(r, 8, uint16_t(run2));
    r[13] = kts1;
    r[14] = kts2;
    return id;
  }
  uint16_t Bomb(uint16_t damage, int range, uint8_t hit) {
    uint16_t id = db.add(kAtoGAnnex);
    uint8_t* r = db.rec(id);
    annex_put16(r, 2, damage);
    annex_put16(r, 4, uint16_t(range));
    r[6] = hit;
    return id;
  }
  uint16_t Warhead(int radius) {
    uint16_t id = db.add(kNukeAnnex);
    annex_put16(db.rec(id), 4, uint16_t(radius));
    return id;
  }
  // A mount record (arc mask, rounds per mount, channels, rate).
  uint16_t MountRec(uint16_t weapon, uint16_t arc, uint8_t rounds = 1, uint8_t channels = 1, uint8_t rate = 1) {
    uint16_t id = db.add(kMountAnnex);
    uint8_t* r = db.rec(id);
    annex_put16(r, 2, weapon);
    annex_put16(r, 4, arc);
    r[6] = rounds;
    r[7] = 1;
    r[9] = channels;
    r[10] = rate;
    return id;
  }
  uint16_t Multi(std::initializer_list<uint16_t> weapons) {
    uint16_t id = db.add(kMultiAnnex);
    int i = 0;
    for (int k = 0; k < 4; ++k) annex_put16(db.rec(id), 2 + 2 * k, kNoAnnex);
    for (uint16_t w : weapons) annex_put16(db.rec(id), 2 + 2 * i++, w);
    return id;
  }

  // Appends a mount of a weapon (or multi-mount) with loads to the unit.
  static MntRec* AddMount(Unit* u, uint16_t weapon, std::initializer_list<uint16_t> loads, uint16_t mountRec = kNoAnnex) {
    MntRec* m = alloc_MntRec();
    m->Weapon = weapon;
    m->Mount = mountRec;
    int i = 0;
    for (uint16_t l : loads) m->Loads[i++] = l;
    MntRec** link = &u->Mounts;
    while (*link) link = &(*link)->Next;
    *link = m;
    return m;
  }

  // Moves the unit so that its planning range (tenths of nm) from `from` is exactly tenths,
  // along the course (slivers).
  static void PlaceAt(Unit* u, const Unit* from, int tenths, int32_t course = kSliver180) {
    PositionAt(from->Lat, from->Lon, tenths, course, &u->Lat, &u->Lon);
  }

  test_annexes::ResidentAnnexes db;
};

}  // namespace weapons_fixture
