// Seekers and hits: torpedo and missile hit rolls and what they pass on, the impact list, the
// anti-air band window, what a seeker takes, jamming, and a submarine killed outright.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "combat/HitDamage.h"
#include "combat/Seekers.h"
#include "combat/Sinking.h"
#include "combat/WeaponFlight.h"
#include "sim/Victory.h"
#include "state/BattlesetParameters.h"
#include "tests/combat/WeaponsInFlightFixture.h"

namespace {

using flight_fixture::CountCalls;
using flight_fixture::Flight;
using flight_fixture::SeedDrawing;

// One call of the hit observer, without the unit. Record fills it by position, and kind, pen and
// count have the same type, so changing their order here would compile and silently mix the values
// up.
struct Hit {
  int32_t dp;
  int16_t kind, pen, count;
};
// Global because Record is a plain function with no fixture to write to. SetUp empties it, and
// tests that fire several shots clear it again before each one.
std::vector<Hit> gHits;
void Record(Unit*, int32_t dp, int16_t kind, int16_t pen, int16_t count) { gHits.push_back({dp, kind, pen, count}); }


// Catches each reported hit in gHits through the observer and reads the shown impacts back from
// the log of fake calls. The tests launch real salvos and then call the hit or seeker function
// directly, so no flight phase runs in between.
class Hits : public Flight {
 protected:
  void SetUp() override {
    Flight::SetUp();
    gHits.clear();
    SetHitObserver(Record);
    // With both modifiers at zero the hit chance is the one given in the weapon record; a test
    // that needs a modifier sets its own.
    BearingOnlyLaunchModifiers[0] = BearingOnlyLaunchModifiers[1] = 0;
  }
  void TearDown() override {
    // Unhooked before the base fixture clears up, so nothing done there is recorded as a hit.
    SetHitObserver(nullptr);
    Flight::TearDown();
  }
  // The last ShowShipAnim line.
  static std::string Picture() {
    // Searched from the back, because pictures of earlier salvos stay in the log until a test
    // clears it.
    for (auto it = fake_seam::calls.rbegin(); it != fake_seam::calls.rend(); ++it)
      if (it->rfind("ShowShipAnim", 0) == 0) return *it;
    return {};
  }
  static int Entries(const std::string& picture) {
    int n = 0;
    // Each impact in the picture text brings one slash, so an empty picture counts as 0.
    for (char c : picture) n += c == '/';
    return n;
  }
  // Launches from the fixture's ship and returns the first unit of the new weapon group, or null
  // when no group was made. The tests use the result without checking it.
  Unit* Salvo(uint16_t weapon, Unit* at, int rounds) {
    Group* g = LaunchMissile(nullptr, ship, at, nullptr, weapon, static_cast<uint16_t>(rounds));
    return g ? g->Units : nullptr;
  }
};

TEST_F(Hits, TorpedoSalvoRollsPerTorpedoOrOnceForAGuidedSalvo) {
  // p 40, three torpedoes: three rolls, three entries. Letter S: one roll at 40 + 20.
  Unit* t = Target(theirs, 'S', 300);
  Moving(t, 15, 0);
  uint16_t each = Torp({.vsShip = 100, .run1 = 60, .kts1 = 40, .hit = 40, .letter = 'X'});
  Unit* w = Salvo(each, t, 3);
  // The same course 0 and 15 knots that the target was given, so the weapon's idea of the target
  // agrees with its real movement and the plain 40 percent applies.
  w->Missile->TargetCourse = 0;
  w->Missile->TargetKts = 15;
  SeedRandom(5);
  int expectedHits = 0;
  // Replays the draws CheckTorpHit is expected to make: one for the hit and a second that is used
  // up whether or not the torpedo hit. The order matters, since one draw more or less per torpedo
  // shifts all later rolls.
  for (int i = 0; i < 3; ++i) {
    expectedHits += AbsL(Random()) % 100 < 40;
    Random();
  }
  SeedRandom(5);
  CheckTorpHit(w);
  EXPECT_EQ(Entries(Picture()), 3);
  EXPECT_EQ(t->Damage, 100 * expectedHits);

  uint16_t guided = Torp({.vsShip = 100, .run1 = 60, .kts1 = 40, .hit = 40, .letter = 'S'});
  Unit* s = Salvo(guided, t, 3);
  s->Missile->TargetCourse = 0;
  s->Missile->TargetKts = 15;
  free_Unit(ship);  // launch range taken as 5 nm: beyond half the run
  const int16_t before = t->Damage;
  // The draw lies from 40 to 59, so it misses at the plain 40 and hits only with the 20 added for
  // the guided salvo.
  SeedRandom(SeedDrawing(40, 60));  // a hit at p + 20 only
  fake_seam::calls.clear();
  CheckTorpHit(s);
  // One roll stands for the whole salvo, so three torpedoes cost 100 and not 300.
  EXPECT_EQ(t->Damage, before + 100);
  EXPECT_EQ(Entries(Picture()), 1);
}

// Every missile hits at 100 percent, so a salvo of three gives one report with count 3, and only
// the kind and the damage differ. Kind 5 passes the sum, 3 x 80 = 240, and kind 6 a single 80.
// Guidance 0x08 gives kind 8 at damage 60 but kind 5 at 120, with 3 x 120 = 360.
TEST_F(Hits, MissileDamageKindsAndWhatTheyPassOn) {
  struct Case {
    uint8_t airHit, guidance;
    uint16_t damage;
    int16_t kind;
    int32_t dp;
  } cases[] = {
      {30, 0x02, 80, 6, 80},    // light: one missile's damage, three hits
      {0, 0x02, 80, 5, 240},    // anti-ship: the damage adds up
      {0, 0x08, 60, 8, 60},     // anti-radiation
      {0, 0x08, 120, 5, 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    gHits.clear();
    uint16_t id = Missile({.damage = c.damage, .surf = 1500, .speed = 600, .shipHit = 100, .airHit = c.airHit,
                           .guidance = c.guidance});
    db.rec(id)[19] = 3 << 2;  // penetration class 3
    Unit* t = Target(theirs, 'S', 300);
    t->DamagePoints = 30000;
    Unit* w = Salvo(id, t, 3);
    MissileNum = 0;  // as the flight phase leaves it before the hit
    CheckMissileHits(w);
    // Must stop the test here, as the next lines read the first entry.
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].kind, c.kind);
    EXPECT_EQ(gHits[0].dp, c.dp);
    EXPECT_EQ(gHits[0].count, 3);
    EXPECT_EQ(gHits[0].pen, 3);
    EXPECT_EQ(Entries(Picture()), 3);
    free_Unit(w);
    free_Unit(t);
  }
}

TEST_F(Hits, ShotOnABearingLosesTheSidesModifier) {
  uint16_t id = Missile({.damage = 50, .surf = 1500, .speed = 600, .shipHit = 50, .guidance = 0x02});
  BearingOnlyLaunchModifiers[0] = 30;
  const uint32_t seed = SeedDrawing(20, 50);  // hits at 50, misses at 20
  struct Case {
    bool onBearing;
    int hits;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onBearing);
    gHits.clear();
    Unit* t = Target(theirs, 'S', 300);
    Unit* w = Salvo(id, t, 1);
    // A nonzero aim point marks the shot as fired on a bearing. It is put on the target itself, so
    // the only thing that changes is the modifier, 50 - 30 = 20.
    w->Missile->AimLat = c.onBearing ? t->Lat : 0;
    w->Missile->AimLon = c.onBearing ? t->Lon : 0;
    // Seeded after the launch, so draws made while launching cannot use up the chosen number.
    SeedRandom(seed);
    CheckMissileHits(w);
    EXPECT_EQ(static_cast<int>(gHits.size()), c.hits);
    free_Unit(w);
    free_Unit(t);
  }
}

// The weapon covers bands 13 to 15, so a target in band 12 is still rolled for, while 11 and 16
// are refused before a number is drawn.
TEST_F(Hits, AntiAirBandWindowReachesOneBandBelowItsLowest) {
  struct Case {
    uint8_t band;
    bool rolls;
  } cases[] = {{10, false}, {11, false}, {12, true}, {13, true}, {15, true}, {16, false}};
  uint16_t id = Missile({.air = 500, .speed = 900, .airHit = 60, .lowBand = 13, .highBand = 15, .guidance = 0x10});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    Group* air = test_records::MakeGroup('A', kSliver90 / 2, 1);
    Unit* plane = Target(air, 'A', 200, c.band);
    plane->Air = alloc_AirRec();
    plane->Air->Count = 4;
    Unit* w = Salvo(id, plane, 2);
    const uint32_t before = RandomState();
    CheckAirMissileHits(w);
    // Any draw changes the generator state, so this tells whether a roll was made, whatever its
    // result.
    EXPECT_EQ(RandomState() != before, c.rolls);
    free_Unit(w);
    // A hit may have removed the aircraft already, so the pointer is checked before it is freed.
    if (IsValidPtr(plane)) free_Unit(plane);
  }
}

// Entries carry 100 to 129. The last place first gets 128 and is then overwritten by 129, while
// the count stays at 29.
TEST_F(Hits, ImpactListHoldsTwentyNineEntries) {
  MissileNum = 0;
  for (int i = 0; i < 30; ++i) AddImpact(static_cast<int16_t>(i & 7), static_cast<int16_t>(100 + i));
  EXPECT_EQ(MissileNum, 29);
  EXPECT_EQ(MissileType[27], 127);
  EXPECT_EQ(MissileType[28], 129);  // the 30th entry took the last place
  // A torpedo salvo of 40 shows 29 entries.
  Unit* t = Target(theirs, 'S', 300);
  t->DamagePoints = 30000;
  Unit* w = Salvo(Torp({.vsShip = 10, .hit = 50}), t, 40);
  CheckTorpHit(w);
  EXPECT_EQ(Entries(Picture()), 29);
  // The list is empty again once the picture has been shown, ready for the next salvo.
  EXPECT_EQ(MissileNum, 0);
}

TEST_F(Hits, AntiAirSeekerTakesOnlyTheOtherSidesAircraft) {
  uint16_t id = Missile({.air = 500, .speed = 900, .airHit = 60, .guidance = 0x02});
  Group* friends = test_records::MakeGroup('A', kSliver90 / 2, 0);
  Unit* own = Target(friends, 'A', 60, 12, 2, ship, 0);
  Unit* w = Salvo(id, own, 1);
  w->Course = 0;
  EXPECT_EQ(FindMissileTarget(w), nullptr);
  // The friendly aircraft stays where it is, so the seeker now has to choose between the two
  // sides.
  Group* enemies = test_records::MakeGroup('A', kSliver90 / 2, 1);
  Unit* enemy = Target(enemies, 'A', 70, 12, 2, ship, 0);
  EXPECT_EQ(FindMissileTarget(w), enemy);
  // Behind it, outside the cone: nothing.
  w->Course = 180;
  EXPECT_EQ(FindMissileTarget(w), nullptr);
}

TEST_F(Hits, GroupJammingAgainstSeekerKinds) {
  struct Case {
    char letter;
    uint16_t coverage;
    bool onOtherUnit;
    uint8_t guidance;
    int16_t expected;
  } cases[] = {
      {'2', 100, false, 32, 25}, {'2', 100, false, 16, 25}, {'E', 100, false, 16, 0}, {'E', 100, false, 32, 25},
      {'I', 100, true, 16, 25},  {'I', 0, true, 16, 0},     {'I', 0, false, 16, 25},  {'C', 100, false, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " " + std::to_string(c.guidance));
    Group* air = test_records::MakeGroup('A', kSliver90 / 2, 1);
    Unit* plane = Target(air, 'A', 200, 12);
    Unit* escort = Target(air, 'A', 200, 12);
    uint16_t jammer = db.add(kEcmAnnex);
    annex_put16(db.rec(jammer), 2, c.coverage);
    db.rec(jammer)[4] = 25;
    db.rec(jammer)[5] = static_cast<uint8_t>(c.letter);
    AddMount(c.onOtherUnit ? escort : plane, jammer, {1});
    EXPECT_EQ(CheckGroupECM(plane, c.guidance), c.expected);
    free_Unit(plane);
    free_Unit(escort);
  }
}

TEST_F(Hits, SubmarineKilledOutrightSinksAndIsCounted) {
  uint16_t cls = db.add(kSubAnnex);
  Group* subs = test_records::MakeGroup('U', kSliver90 / 2, 1);
  Unit* sub = Target(subs, 'U', 100, 3);
  sub->Class = cls;
  // One point of damage per hit, so the sinking has to come from the outright kill.
  uint16_t id = Torp({.vsSub = 1, .hit = 100, .flags = 8, .letter = 'X'});
  Unit* w = Salvo(id, sub, 1);
  w->Missile->TargetBand = 3;
  std::fill(std::begin(UnitKillCounts), std::end(UnitKillCounts), 0);
  // The hit (first draw below 100), its entry, then the outright kill (draw below 50).
  uint32_t seed = 1;
  // Two draws are skipped and the third must be below 50. The first needs no search, because a 100
  // percent shot hits on any number.
  for (;; ++seed) {
    SeedRandom(seed);
    Random();
    Random();
    if (AbsL(Random()) % 100 < 50) break;
  }
  SeedRandom(seed);
  CheckTorpHit(w);
  EXPECT_TRUE(is_sinking(sub));
  ASSERT_EQ(gHits.size(), 0u);  // already sinking: the hit itself adds nothing
  // The loss is counted when the sinking is reported.
  SeavaneEvent* sinking = FindOrder(subs, nullptr, kEvSinkingShip);
  ASSERT_NE(sinking, nullptr);
  EXPECT_EQ(UnitKillCounts[2 * 2 + 1], 0);
  EXPECT_EQ(ProcessSinkingShipEvent(sinking), 1);
  EXPECT_EQ(UnitKillCounts[2 * 2 + 1], 1);
}

}  // namespace

namespace {

TEST_F(Hits, SurfaceSeekersTakeWhatTheirWeaponCanHit) {
  struct Case {
    const char* name;
    bool torpedo;
    uint16_t vsSub, vsShip;
    uint8_t seeker;
    char type;
    uint8_t band;
    uint16_t signature;
    bool taken;
  } cases[] = {
      {"torpedo, ship", true, 0, 100, 5, 'S', 8, 0, true},
      {"torpedo without damage against subs, sub", true, 0, 100, 5, 'U', 3, 0, false},
      {"torpedo, surfaced sub", true, 0, 100, 5, 'U', 6, 0, true},
      {"torpedo against subs, sub", true, 100, 0, 5, 'U', 3, 0, true},
      {"missile, ship", false, 0, 0, 2, 'S', 8, 0, true},
      {"missile homing on emissions, silent ship", false, 0, 0, 8, 'S', 8, 0, false},
      {"missile homing on emissions, radar ship", false, 0, 0, 8, 'S', 8, 16, true},
      {"missile, submerged sub", false, 0, 0, 2, 'U', 3, 0, false},
  };
  // Each case differs in what the weapon can damage or sense. A submarine in band 3 needs damage
  // against submarines, but in band 6 damage against ships is enough; seeker 8 needs signature bit
  // 16.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Group* g = test_records::MakeGroup(c.type, kSliver90 / 2, 1);
    Unit* u = Target(g, c.type, c.torpedo ? 5 : 40, c.band, 2, ship, 0);
    u->Signature = c.signature;
    const uint16_t id = c.torpedo ? Torp({.vsSub = c.vsSub, .vsShip = c.vsShip, .run1 = 500, .acquire = 12000})
                                  : Missile({.surf = 1500, .speed = 600, .shipHit = 60, .guidance = 0x02});
    Unit* w = Salvo(id, u, 1);
    w->Course = 0;
    w->Band = c.torpedo ? 5 : 8;
    // Set after the launch and over its result: all missiles here share one guidance value, so the
    // seeker field alone separates the cases.
    w->Missile->Seeker = c.seeker;
    EXPECT_EQ(FindMissileTarget(w) == u, c.taken);
    // Both go before the next case, or the next seeker could find this target.
    free_Unit(w);
    free_Unit(u);
  }
}

}  // namespace
