// Hits and criticals: what a hit does to a sinking unit, the number of criticals by damage and
// capacity left, armour, anti-radiation hits, fires, runway craters and catastrophic criticals.
#include <gtest/gtest.h>

#include <cstring>

#include "combat/HitDamage.h"
#include "combat/ImpactList.h"
#include "combat/SensorState.h"
#include "combat/Sinking.h"
#include "tests/combat/WeaponsFixture.h"

namespace {

class Criticals : public weapons_fixture::Weapons {
 protected:
  void SetUp() override {
    Weapons::SetUp();
    MissileNum = 0;
    group = test_records::MakeGroup('S', kSliver90 / 2, 1);
  }
  Unit* Ship(int capacity, int damage, char type = 'S') {
    Unit* u = test_records::MakeUnit(group, type);
    u->DamagePoints = static_cast<int16_t>(capacity);
    u->Damage = static_cast<int16_t>(damage);
    std::snprintf(u->Name, sizeof u->Name, "Hulk%d", u->Number);
    return u;
  }
  Group* group = nullptr;
};

TEST_F(Criticals, AHitOnASinkingUnitChangesAndDrawsNothing) {
  Unit* u = Ship(1000, 1000);
  u->Fires = 0x0104;
  const uint32_t state = RandomState();
  for (int16_t kind : {1, 2, 3, 5, 8, 9}) ApplDmg(u, 500, kind, 0, 2);
  EXPECT_EQ(RandomState(), state);
  EXPECT_EQ(u->Crits, 0);
  EXPECT_EQ(u->Fires, 0x0104);
  EXPECT_EQ(u->Damage, 1000);
  EXPECT_EQ(MissileNum, 0);
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_TRUE(fake_seam::calls.empty());
}

TEST_F(Criticals, CriticalsGrowAsTheCapacityLeftShrinks) {
  struct Case {
    int capacityLeft, dp, least, most;
  } cases[] = {
      {1300, 300, -1, 4},  // 1000 left after it: r - 4 + 3
      {400, 300, 11, 11},  // 100 left: held at 11
      {5000, 100, -4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacityLeft);
    int least = 99, most = -99;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      SeedRandom(seed);
      Unit* u = Ship(c.capacityLeft + 1000, 1000);
      const int32_t n = CountCriticals(u, c.dp, 5, 1);
      EXPECT_EQ(u->Damage, 1000 + c.dp);
      least = std::min<int>(least, n);
      most = std::max<int>(most, n);
      free_Unit(u);
    }
    EXPECT_EQ(least, c.least);
    EXPECT_EQ(most, c.most);
  }
}

TEST_F(Criticals, ArmourDividesDamageAndStopsCriticals) {
  struct Case {
    uint8_t letter;
    int16_t kind, pen;
    int32_t dpAfter;   // of 300
    int throughOf100;  // criticals let through in 100 tries: -1 only "some, not all"
  } cases[] = {
      {'H', 5, 0, 30, 0},     // heavy against penetration 0: a tenth, and never a critical
      {'H', 4, 0, 3, 0},      // guns one class lower: heavier than heavy is special
      {'L', 5, 5, 300, 100},
      {'L', 4, 0, 60, -1},    // light made medium
      {'L', 4, 1, 150, -1},   // one class lower, not heavier
      {'M', 5, 3, 300, -1},
      {'S', 5, 0, 3, 0},
      {0, 5, 0, 300, 100},    // no armour
      {'X', 5, 0, 300, 100},  // not an armour letter
      {'M', 5, 6, 300, 100},  // no such penetration class
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter ? static_cast<char>(c.letter) : '0') + " " + std::to_string(c.kind) + " " +
                 std::to_string(c.pen));
    int32_t dp = 300;
    const bool through = ArmorEffectsTable(c.letter, c.kind, &dp, c.pen, true);
    EXPECT_EQ(dp, c.dpAfter);
    EXPECT_EQ(through, c.dpAfter == 300 && (c.letter == 0 || c.letter == 'X' || c.pen > 5));
    int passed = 0;
    for (int i = 0; i < 100; ++i) passed += ArmorEffectsTable(c.letter, c.kind, nullptr, c.pen, false);
    if (c.throughOf100 >= 0) {
      EXPECT_EQ(passed, c.throughOf100);
    } else {
      EXPECT_GT(passed, 0);
      EXPECT_LT(passed, 100);
    }
  }
}

TEST_F(Criticals, AntiRadiationCriticalsHitEmittingRadarsOnly) {
  const uint16_t radar = db.radar(200, 0x20, 80);
  const uint16_t sonar = db.sonar('H');
  for (bool emitting : {true, false}) {
    SCOPED_TRACE(emitting);
    Unit* u = Ship(5000, 0);
    u->Sensors[0] = sonar;
    u->Sensors[1] = radar;
    u->Sensors[2] = radar;
    u->SensorState[0] = kSensorOn;
    u->SensorState[1] = u->SensorState[2] = emitting ? kSensorOn : kSensorOff;
    u->AirRadar = emitting ? kSensorOn : kSensorOff;
    u->SurfRadar = kSensorOff;
    // Count 2: light = 3, so both criticals become radar hits.
    EXPECT_EQ(ApplCrit(u, 2, ShipCrit, nullptr, nullptr, 0, 3, false), 0);
    EXPECT_EQ(u->SensorState[0], kSensorOn);
    if (emitting) {
      EXPECT_LE(u->SensorState[1], 2);
      EXPECT_LE(u->SensorState[2], 2);
    } else {
      EXPECT_EQ(u->SensorState[1], kSensorOff);
      EXPECT_EQ(u->SensorState[2], kSensorOff);
      EXPECT_EQ(u->Areas[5], 0);
    }
    EXPECT_EQ(u->Fires, 0);
    free_Unit(u);
  }
}

TEST_F(Criticals, FiresRiseToLevelThreeAndCostByLevelsAdded) {
  struct Case {
    int before, added, after;
    int32_t dp;
  } cases[] = {{0, 1, 1, 5}, {2, 2, 3, 20}, {3, 1, 3, 5}, {0, 3, 3, 35}, {1, 1, 2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before * 10 + c.added);
    Unit* u = Ship(1000, 0);
    u->Fires = static_cast<uint16_t>(0x0003 | (c.before << 14));  // position 0 at 3, position 7 as given
    MissileNum = 4;
    EXPECT_EQ(AddFire(u, static_cast<int16_t>(c.added), 7), c.dp);
    EXPECT_EQ(u->Fires >> 14, c.after);
    EXPECT_EQ(u->Fires & 0x3FFF, 0x0003);
    EXPECT_EQ(MissileImpact[4], 7);  // the position goes into the picture list
    EXPECT_EQ(MissileNum, 4);
    free_Unit(u);
  }
}

TEST_F(Criticals, RunwayBombsDigCratersThatCostRunwayClasses) {
  struct Case {
    int runways, runwayClass, dp;
    int classAfter, cratersAfter;
  } cases[] = {
      {2, 6, 5, 4, 1},  // five craters: two classes lost, one crater kept
      {2, 4, 5, 3, 1},  // never below class 3 ("Vertical Only")
      {1, 5, 1, 4, 0},
      {0, 5, 5, 5, 0},  // no runways: nothing to crater
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runways * 100 + c.runwayClass * 10 + c.dp);
    const uint16_t cls = db.add(kBaseAnnex);
    db.rec(cls)[4] = static_cast<uint8_t>(c.runways);
    Group* g = test_records::MakeGroup('a', kSliver90 / 2, 1);
    Unit* b = test_records::MakeUnit(g, 'a');
    b->Class = cls;
    b->DamagePoints = 3000;
    b->Runway = static_cast<uint8_t>(c.runwayClass);
    ApplDmg(b, c.dp, 9, 0, 1);
    EXPECT_EQ(b->Runway, c.classAfter);
    EXPECT_EQ(b->AirState, c.cratersAfter);
    EXPECT_EQ(b->Damage, 0);
    free_Unit(b);
  }
}

TEST_F(Criticals, CatastrophicCriticalSinksAShipWithHeavyDamage) {
  // The critical returns at once.
  static const uint16_t kMagazines[10] = {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096};
  Unit* u = Ship(5000, 3000);
  EXPECT_EQ(ApplCrit(u, 5, kMagazines, nullptr, nullptr, 5, 0, false), kCatastrophicDamage);
  EXPECT_EQ(u->Crits, 4096);
  // 3000 + 30000 does not fit a 16-bit count: it must still reach the capacity.
  EXPECT_TRUE(CheckDamage(u, kCatastrophicDamage));
  EXPECT_EQ(u->Damage, 5000);
  free_Unit(u);

  // Torpedo hits on ships draw from the table with the boiler explosion.
  int catastrophic = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SeedRandom(seed);
    Unit* s = Ship(5000, 3000);
    ApplDmg(s, 500, 1, 5, 1);
    if (s->Crits & kCritBoiler) {
      ++catastrophic;
      EXPECT_TRUE(is_sinking(s)) << seed;
      EXPECT_NE(FindOrder(s->Group, nullptr, kEvSinkingShip), nullptr);
    }
    test_records::ClearGame();
    group = test_records::MakeGroup('S', kSliver90 / 2, 1);
  }
  EXPECT_GT(catastrophic, 0);
}

TEST_F(Criticals, LightHitsGiveOnlySuperficialCriticals) {
  // Full-only criticals (fire, hull, rudder, engineering) do nothing on a light hit.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SeedRandom(seed);
    Unit* u = Ship(1000, 0);
    u->MaxSpeed = 30;
    ApplDmg(u, 100, 3, 0, 2);
    EXPECT_EQ(u->Runway, 0);
    EXPECT_EQ(u->MaxSpeed, 30);
    EXPECT_EQ(u->Areas[0] | u->Areas[2], 0);
    EXPECT_NE(u->Crits, 0);  // 2 x (10 + 0..5) criticals were drawn
    free_Unit(u);
  }
}

TEST_F(Criticals, HangarAndFlightDeckLossesSpanTheirWholeRange) {
  // Hangar: 30 + 5 x (0..9) percent, flight deck 2 + 2 x (0..9) percent of 100 aircraft, plus one.
  static const uint16_t kHangar[10] = {512, 512, 512, 512, 512, 512, 512, 512, 512, 512};
  static const uint16_t kDeck[10] = {64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
  struct Case {
    const uint16_t* table;
    int least, most;
  } cases[] = {{kHangar, 31, 76}, {kDeck, 3, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.least);
    int least = 999, most = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      SeedRandom(seed);
      Unit* u = Ship(30000, 0, 'C');
      PlaneRec* p = alloc_PlaneRec();
      p->Count = 100;
      add_plane_to_unit(p, u);
      ApplCrit(u, 1, c.table, nullptr, nullptr, 0, 0, false);
      const int lost = 100 - (u->Planes ? u->Planes->Count : 0);
      least = std::min(least, lost);
      most = std::max(most, lost);
      free_Unit(u);
    }
    EXPECT_EQ(least, c.least);
    EXPECT_EQ(most, c.most);
  }
}

TEST_F(Criticals, FirePositionsStayInsideAFullPictureList) {
  Unit* u = Ship(1000, 0);
  MissileNum = kImpactCapacity + 5;
  AddFire(u, 1, 6);
  EXPECT_EQ(MissileImpact[kImpactCapacity - 1], 6);
  MissileNum = -3;
  AddFire(u, 1, 5);
  EXPECT_EQ(MissileImpact[0], 5);
}

}  // namespace
