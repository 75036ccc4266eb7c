// The air targets of automatic air defence: nearest first and outward, within reach, exactly
// fixed only, which missiles count, targets already covered by salvos in flight, and targets at
// one range.
#include <gtest/gtest.h>

#include <string>

#include "sim/AirTargets.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"

namespace {

// Half of kSliver90, so the groups start well away from both the equator and the pole.
constexpr int32_t kLat = kSliver90 / 2;

class AirTargets : public ::testing::Test {
 protected:
  // The order matters: the game is cleared before the records are made, and the trig tables must
  // be filled before NewPos places a target. Ranges are in tenths of a nautical mile.
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    ours = test_records::MakeGroup('S', kLat, 0);
    defender = test_records::MakeUnit(ours, 'S');
    defender->AirRange = 300;  // 30 nm
    defender->DamagePoints = 100;
  }
  void TearDown() override { test_records::ClearGame(); }

  // A unit in a new group of the side, nm due south of the defender.
  Unit* At(char type, int nm, uint8_t side = 1, uint8_t contact = 2) {
    // Anything but a missile goes into an air group, so a helicopter 'H' sits in a group of type
    // 'A'.
    Group* g = test_records::MakeGroup(type == 'M' ? 'M' : 'A', kLat, side);
    Unit* u = test_records::MakeUnit(g, type);
    Place(u, nm);
    u->Contact = contact;
    if (type == 'M') {
      // These defaults make a missile that counts as a target; the tests change one field at a
      // time to see it drop out.
      u->Missile = alloc_MissileRec();
      u->Missile->Salvo = 2;
      u->Missile->SeekerDelay = 100;
      u->AirState = 2;
    } else {
      u->Air = alloc_AirRec();
      u->Air->Count = 2;
    }
    return u;
  }
  void Place(Unit* u, int nm) {
    u->Lat = defender->Lat;
    u->Lon = defender->Lon;
    NewPos(&u->Lon, &u->Lat, kSliver180, NM_DU(static_cast<int16_t>(nm)));
  }
  // A missile of the defender's side at the target, past launch, with a salvo.
  Unit* Aimed(Unit* target, int salvo) {
    // The missile is given no position: the cover it provides comes from its target pointer and
    // its Salvo, not from where it is.
    Group* g = test_records::MakeGroup('M', kLat, 0);
    Unit* w = test_records::MakeUnit(g, 'M');
    w->AirState = 16;
    w->Missile = alloc_MissileRec();
    w->Missile->Launcher = defender;
    w->Missile->Target = target;
    w->Missile->Salvo = static_cast<uint8_t>(salvo);
    return w;
  }

  Group* ours = nullptr;
  Unit* defender = nullptr;
};

TEST_F(AirTargets, NearestFirstThenOutwardWithinReach) {
  // The farther target is made first, so creation order cannot pass for range order.
  Unit* far = At('A', 20);
  Unit* near = At('H', 10);
  At('A', 40);  // beyond 30 nm
  EXPECT_EQ(FindAirTarget(defender, nullptr), near);
  // The second argument is the target returned last; the search goes on outward from it, and null
  // starts at the nearest.
  EXPECT_EQ(FindAirTarget(defender, near), far);
  EXPECT_EQ(FindAirTarget(defender, far), nullptr);
  defender->AirRange = 0;
  EXPECT_EQ(FindAirTarget(defender, nullptr), nullptr);
}

TEST_F(AirTargets, WhatCounts) {
  struct Case {
    const char* what;
    char type;
    uint8_t side, contact, airState;
    int32_t seekerDelay;
    bool atDefender, targetSinking;
    bool counts;
  } cases[] = {
      {"aircraft", 'A', 1, 2, 0, 100, false, false, true},
      {"own aircraft", 'A', 0, 2, 0, 100, false, false, false},
      {"not exactly fixed", 'A', 1, 4, 0, 100, false, false, false},
      {"incoming missile", 'M', 1, 2, 2, 100, false, false, true},
      {"a missile at an air target", 'M', 1, 2, 8, 100, false, false, false},
      {"missile at a sinking ship", 'M', 1, 2, 2, 100, false, true, false},
      {"missile at another ship, seeker on in 10 s", 'M', 1, 2, 2, 10, false, false, false},
      {"missile at the defender, seeker on in 10 s", 'M', 1, 2, 2, 10, true, false, true},
  };
  Group* screen = test_records::MakeGroup('S', kLat, 0);
  Unit* other = test_records::MakeUnit(screen, 'S');
  other->DamagePoints = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* u = At(c.type, 10, c.side, c.contact);
    u->AirState = c.airState;
    if (u->Missile) {
      u->Missile->SeekerDelay = c.seekerDelay;
      u->Missile->Target = c.atDefender ? defender : other;
    }
    // Damage equal to the 100 DamagePoints means sinking; 0 restores the ship for the next row.
    other->Damage = c.targetSinking ? 100 : 0;
    EXPECT_EQ(FindAirTarget(defender, nullptr) == u, c.counts);
    // Freed so that the next row has a single candidate at 10 nm.
    free_Unit(u);
  }
}

// Targets have a Count or Salvo of 2. One round in flight leaves 1 uncovered and the target is
// still taken; two cover it, and then only closeness brings it back. The 6 and 7 nm rows pin the
// close-in limit from both sides.
TEST_F(AirTargets, TargetsCoveredBySalvosInFlightAreLeftUnlessClose) {
  struct Case {
    int nm;
    int salvo;          // in flight at it, of its 2
    bool missileAtMe;
    bool counts;
  } cases[] = {
      {20, 1, false, true}, {20, 2, false, false},
      {6, 2, false, true},   // within a quarter of the reach
      {7, 2, false, false},
      {9, 2, true, true},    // a missile at the defender within 10 nm
      {12, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nm) + " nm, " + std::to_string(c.salvo) + (c.missileAtMe ? " at me" : ""));
    Unit* u = At(c.missileAtMe ? 'M' : 'A', c.nm);
    if (u->Missile) u->Missile->Target = defender;
    Unit* w = Aimed(u, c.salvo);
    // Rounds are counted, not missile units: one missile with a Salvo of 2 gives 2.
    EXPECT_EQ(SalvosAimedAt(defender, u), c.salvo);
    EXPECT_EQ(FindAirTarget(defender, nullptr) == u, c.counts);
    // The missile goes before its target because its Target field points at that unit.
    free_Unit(w);
    free_Unit(u);
  }
}

// Equal range is the hard case for a search that resumes from the last target: resuming strictly
// beyond it would skip the others, and resuming at the same range could return one twice. Two
// targets share a group and the third has its own, so ties are met both within a group and between
// groups.
TEST_F(AirTargets, TargetsAtOneRangeAreEachTakenOnce) {
  Unit* a = At('M', 10);
  Unit* b = test_records::MakeUnit(a->Group, 'M');
  b->Contact = 2;
  // Copied from the first missile, so the ranges are identical to the last unit.
  b->Lat = a->Lat;
  b->Lon = a->Lon;
  b->Missile = alloc_MissileRec();
  b->Missile->Salvo = 1;
  b->Missile->SeekerDelay = 100;
  Unit* c = At('A', 10);
  Unit* first = FindAirTarget(defender, nullptr);
  Unit* second = FindAirTarget(defender, first);
  Unit* third = FindAirTarget(defender, second);
  EXPECT_EQ(FindAirTarget(defender, third), nullptr);
  ASSERT_TRUE(first && second && third);
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  EXPECT_NE(first, third);
  // The order among equals is left open; the three results must be distinct and cover the three
  // targets.
  for (Unit* u : {a, b, c}) EXPECT_TRUE(u == first || u == second || u == third);
}

}  // namespace
