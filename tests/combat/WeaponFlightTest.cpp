// Weapon flight over passes: the step, torpedo wire guidance, homing and depth changes, missiles
// chasing missiles, payloads, the radar question, self-destruct, and walks that survive hits
// freeing other weapon groups.
#include <gtest/gtest.h>

#include <string>

#include "combat/HitDamage.h"
#include "combat/Seekers.h"
#include "combat/WeaponFlight.h"
#include "sim/SimulationUpdate.h"
#include "tests/combat/WeaponsInFlightFixture.h"

namespace {

using flight_fixture::Called;
using flight_fixture::CountCalls;
using flight_fixture::CountQueued;
using flight_fixture::Flight;

// Each test starts with a time factor of 10, so one eff100 call moves the weapons on by 10 s, and
// the timer values below are chosen around that. TimeFactor and EventBreakFlag are globals that
// outlive a test, so TearDown resets them.
class WeaponFlight : public Flight {
 protected:
  void SetUp() override {
    Flight::SetUp();
    TimeFactor = 10;
    StaffFunctions[0] = 0;
  }
  void TearDown() override {
    TimeFactor = 1;
    EventBreakFlag = 0;
    Flight::TearDown();
  }
  // A torpedo from the launcher at the target, set to a state.
  Unit* Torpedo(Unit* from, Unit* at, uint8_t state, const TorpedoFigures& figures = {}) {
    uint16_t id = Torp(figures);
    Group* g = LaunchMissile(nullptr, from, at, nullptr, id, 1);
    EXPECT_NE(g, nullptr);
    Unit* w = g->Units;
    // The state is forced after the launch, which picks one of its own. A test can so begin in the
    // middle of a search or a homing run.
    w->Missile->Seeker = state;
    return w;
  }
};

TEST_F(WeaponFlight, StepIsTheTimeFactorUpToThirtySeconds) {
  struct Case {
    int32_t factor, step;
  } cases[] = {{1, 1}, {10, 10}, {30, 30}, {60, 30}, {1800, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    Unit* t = Target(theirs, 'S', 600);
    Unit* w = Torpedo(ship, t, 5, {.run1 = 500, .kts1 = 40, .letter = 'A'});
    MissileRec* r = w->Missile;
    // A leg of 100 s and a delay of 1000 s both outlast the longest step of 30, so nothing turns
    // or switches and the two timers show the bare step: at a factor of 1800 the leg goes from 100
    // to 70.
    r->Pattern = 6;
    r->LegTimer = 100;
    r->SeekerDelay = 1000;
    TimeFactor = c.factor;
    eff100();
    EXPECT_EQ(r->LegTimer, 100 - c.step);
    EXPECT_EQ(r->SeekerDelay, 1000 - c.step);
    free_Unit(w);
    free_Unit(t);
  }
}

TEST_F(WeaponFlight, WireGuidedTorpedoSearchesOnceItsLauncherIsGone) {
  Unit* t = Target(theirs, 'S', 100);
  Unit* w = Torpedo(ship, t, 1, {.run1 = 500, .kts1 = 40, .letter = '1'});
  eff100();
  EXPECT_EQ(w->Missile->Seeker, 1);  // still steered along the wire
  // Freeing the ship clears the weapon's launcher pointer, so the next pass finds nobody at the
  // other end of the wire. The torpedo is not lost with its launcher: it goes over to state 5 with
  // a new leg timer.
  free_Unit(ship);
  eff100();
  EXPECT_EQ(w->Missile->Seeker, 5);
  EXPECT_EQ(w->Missile->LegTimer, 15);
}

TEST_F(WeaponFlight, HomingTorpedoClimbsToTheShipsBandBeforeItHits) {
  Group* subs = test_records::MakeGroup('U', kSliver90 / 2, 1);
  Unit* sub = Target(subs, 'U', 50, 3);
  Unit* t = Target(ours, 'S', 1, 8, 2, sub);
  t->SearchFlags = 0x200;
  Unit* w = Torpedo(sub, t, 2, {.vsShip = 300, .run1 = 500, .kts1 = 40, .hit = 100});
  w->Band = 3;
  // With steps of 30 the leg of 40 has 10 left after the first pass and runs out in the second.
  // The depth change waits for the end of the leg, so the first pass shows the torpedo running
  // under and the second shows the hit.
  w->Missile->LegTimer = 40;
  w->Missile->Salvo = 1;
  TimeFactor = 30;
  eff100();
  ASSERT_TRUE(IsValidPtr(w));  // band 3: runs on under the ship
  EXPECT_EQ(w->Band, 3);
  EXPECT_EQ(t->Damage, 0);
  // Homing, it is heard and exactly known; the ship's passive sonar reports it.
  EXPECT_EQ(w->Known, 0x77);
  EXPECT_EQ(w->Methods, 0xA00);
  EXPECT_EQ(w->Contact, 2);
  EXPECT_EQ(w->Group->Known, 2);
  EXPECT_NE(w->Signature & 0x500, 0);
  ASSERT_NE(NewContactList, nullptr);
  EXPECT_EQ(NewContactList->Target, w);
  EXPECT_EQ(NewContactList->Detector, nullptr);
  eff100();  // the leg ends: up to band 4, and it hits
  EXPECT_FALSE(IsValidPtr(w));
  // The damage can be stated exactly because the salvo is 1 and the hit chance 100: one hit of 300
  // points.
  EXPECT_EQ(t->Damage, 300);
  EXPECT_EQ(CountCalls("ShowShipAnim"), 1);
}

// The incoming missile is 20 s from the ship, while the interceptor starts 20 nm from it. Even at
// their joint 1100 knots they need 200 x 360 / 1100 = 65 s to meet, so the chase cannot succeed.
// The interceptor is freed and its target keeps its salvo.
TEST_F(WeaponFlight, MissileChasingAMissileThatArrivesFirstIsFreedWithoutARoll) {
  uint16_t sam = Missile({.air = 500, .speed = 600, .airHit = 90, .guidance = 0x10});
  uint16_t ssm = Missile({.surf = 1500, .speed = 500, .shipHit = 60, .guidance = 0x02});
  Unit* enemy = Target(theirs, 'S', 400);
  Group* incoming = LaunchMissile(nullptr, enemy, ship, nullptr, ssm, 1);
  Unit* m = incoming->Units;
  weapons_fixture::PositionAt(ship->Lat, ship->Lon, 200, 0, &m->Lat, &m->Lon);
  m->Missile->Seeker = 16;
  m->Missile->SeekerDelay = 20;  // 20 s from the ship
  Group* ours2 = LaunchMissile(nullptr, ship, m, nullptr, sam, 1);
  Unit* w = ours2->Units;
  w->Missile->Seeker = 16;
  // An unchanged random state proves that no hit was rolled. The surviving target alone would not,
  // since a 90 percent roll can also fail.
  const uint32_t before = RandomState();
  eff100();
  EXPECT_FALSE(IsValidPtr(w));
  EXPECT_TRUE(IsValidPtr(m));
  EXPECT_EQ(m->Missile->Salvo, 1);
  EXPECT_EQ(RandomState(), before);
}

// The rocket becomes the torpedo in place: the same unit changes type, class, speed and noise, and
// goes from band 12 to the submarine's band 3, so pointers to it stay good. Its group has to
// change type along with it.
TEST_F(WeaponFlight, AswRocketWithATorpedoPayloadBecomesASearchingTorpedo) {
  uint16_t torp = Torp({.run1 = 100, .kts1 = 40, .letter = 'A'});
  uint16_t rocket = Asw(torp, 200, 0, 'S');
  annex_put16(db.rec(rocket), 8, 600);
  Group* subs = test_records::MakeGroup('U', kSliver90 / 2, 1);
  Unit* sub = Target(subs, 'U', 2, 3, 2);
  Group* g = FireASWWeapon(nullptr, ship, sub, nullptr, rocket, 1);
  ASSERT_NE(g, nullptr);
  Unit* w = g->Units;
  EXPECT_EQ(w->Type, 'M');
  EXPECT_EQ(w->Band, 12);
  // The loop stops at the pass in which the type changes, so the checks see the torpedo before it
  // has been stepped as one. The limit of 3 ends the loop if the change does not come.
  for (int pass = 0; pass < 3 && w->Type == 'M'; ++pass) eff100();
  ASSERT_TRUE(IsValidPtr(w));
  EXPECT_EQ(w->Type, 'T');
  EXPECT_EQ(w->Group->Type, 'T');
  EXPECT_EQ(w->Class, torp);
  EXPECT_EQ(w->Missile->Seeker, 5);
  EXPECT_EQ(w->Missile->AimLat, 0);
  EXPECT_EQ(w->Band, 3);
  EXPECT_EQ(w->Speed, 40);
  EXPECT_EQ(w->Noise, 48);
  // A run of 100 at 40 knots is 900 s. As a payload the torpedo gets eight times that plus 15,
  // which is 7215 s, where one launched directly gets a single run plus 2.
  EXPECT_EQ(w->Missile->Expiry, GameTime + 15 + 8 * (100 * 360 / 40));
  eff100();  // and runs as a torpedo
  EXPECT_TRUE(IsValidPtr(w));
}

// Two missiles of one group need the radar. A no settles the matter for one missile only, so the
// other asks again and the count is 2. A yes queues a sensor order, and the second missile then
// asks nothing.
TEST_F(WeaponFlight, RadarQuestionIsAskedAgainForTheNextMissileAfterNo) {
  const std::string question = "Staff 0 1538 0: Turn on radar for your missile guidance?";
  struct Case {
    int16_t answer;
    int questions;
    int radarOrders;
  } cases[] = {{0, 2, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The call counts have to start afresh for each case. The answer is set after the reset, so
    // that the reset cannot undo it.
    fake_seam::reset();
    fake_seam::staff_answer = c.answer;
    uint16_t id = Missile({.surf = 1500, .speed = 600, .shipHit = 60, .guidance = 0x24});
    Unit* t = Target(theirs, 'S', 300);
    t->Known = 0x77;
    ship->Signature = 0;  // not emitting
    Group* g = LaunchMissile(nullptr, ship, t, nullptr, id, 1);
    LaunchMissile(g, ship, t, nullptr, id, 1);
    for (Unit* w = g->Units; w; w = w->GroupNext) w->Missile->Seeker = 36;
    eff100();
    EXPECT_EQ(CountCalls(question), c.questions);
    EXPECT_EQ(CountQueued(kEvSensorSet), c.radarOrders);
    del_Group_effects(ours, kEvSensorSet);
    while (IsValidPtr(g) && g->Units) free_Unit(g->Units);
    free_Unit(t);
  }
}

// For side 1 the player is not asked. The same need for radar goes straight into a sensor order
// for the launcher's group, due 5 s later.
TEST_F(WeaponFlight, ComputerLauncherSwitchesItsRadarsOnItself) {
  uint16_t id = Missile({.surf = 1500, .speed = 600, .shipHit = 60, .guidance = 0x24});
  Unit* enemy = Target(theirs, 'S', 300);
  ship->Known = 0x77;
  Group* g = LaunchMissile(nullptr, enemy, ship, nullptr, id, 1);
  g->Units->Missile->Seeker = 36;
  eff100();
  EXPECT_EQ(CountCalls("Staff"), 0);
  const SeavaneEvent* e = FindOrder(theirs, nullptr, kEvSensorSet);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Time, GameTime + 5);
  EXPECT_EQ(e->Data[1], 5);
  EXPECT_EQ(e->Data[2], 5);
  EXPECT_EQ(e->Data[3], 6);
}

TEST_F(WeaponFlight, PlayersMissileWithoutIlluminationDestroysItselfWithABeep) {
  uint16_t id = Missile({.surf = 1500, .speed = 600, .shipHit = 60, .guidance = 0x24});
  Unit* t = Target(theirs, 'S', 300);
  // The missile comes from a second ship, so its launcher can be freed while the first ship stays
  // in the group. What ends the missile is then the loss of its own launcher and not of the whole
  // group.
  Unit* second = Unit0(ours, 'S', 8);
  Group* g = LaunchMissile(nullptr, second, t, nullptr, id, 1);
  Unit* w = g->Units;
  w->Missile->Seeker = 36;
  free_Unit(second);
  eff100();
  EXPECT_FALSE(IsValidPtr(w));
  EXPECT_TRUE(Called("MessageLine Lost Radar Illumination, Missile missile self destructed!"));
  EXPECT_TRUE(Called("Beep"));
}

TEST_F(WeaponFlight, SpentWeaponsAreFreed) {
  uint16_t id = Missile({.surf = 1500, .speed = 600, .shipHit = 60, .guidance = 0x01});
  Unit* t = Target(theirs, 'S', 300);
  Group* g = LaunchMissile(nullptr, ship, t, nullptr, id, 1);
  Unit* w = g->Units;
  // Left alone, the missile would fly 1500 x 360 / 600 = 900 s, or ninety passes of 10, so the
  // expiry is moved back by hand.
  w->Missile->Expiry = GameTime - 10;  // with the step of 10 it is spent
  eff100();
  EXPECT_FALSE(IsValidPtr(w));
  EXPECT_EQ(IdtoGroupPtr(g->Id), nullptr);
}

// Hits that free the group the walk would visit next: the walk goes on with the groups it has
// not seen, and every live weapon is stepped once.
TEST_F(WeaponFlight, HitsFreeingTheNextWeaponGroupLeaveTheWalkSound) {
  struct Case {
    const char* name;
    bool burst;
  } cases[] = {{"SAM kill", false}, {"nuclear burst", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t sam = Missile({.air = 500, .speed = 600, .airHit = 100, .guidance = 0x10});
    uint16_t ssm = Missile({.surf = 1500, .speed = 500, .shipHit = 60, .guidance = 0x02});
    Unit* enemy = Target(theirs, 'S', 400);
    // The incoming missile's group comes right after the killer's in the list.
    Group* incoming = LaunchMissile(nullptr, enemy, ship, nullptr, ssm, 1);
    Unit* m = incoming->Units;
    m->Missile->Seeker = 16;
    m->Missile->SeekerDelay = 300;
    Group* killers = nullptr;
    if (c.burst) {
      uint16_t w = Nuke(100, 300, 'A');
      uint16_t rocket = Asw(w, 200, 0, 'S');
      annex_put16(db.rec(rocket), 8, 600);
      killers = FireASWWeapon(nullptr, ship, enemy, nullptr, rocket, 1);
      killers->Units->Missile->Seeker = 16;
      // The rocket is put over its target so that it bursts in the coming pass. The incoming
      // missile is moved to the same spot further down, which places it inside the burst.
      killers->Units->Lat = enemy->Lat;
      killers->Units->Lon = enemy->Lon;
    } else {
      killers = LaunchMissile(nullptr, ship, m, nullptr, sam, 4);
      killers->Units->Missile->Seeker = 16;
      killers->Units->Missile->Targets = 0;  // from an attack list: no channels held
    }
    Unit* k = killers->Units;
    m->Lat = k->Lat;
    m->Lon = k->Lon;
    // A third weapon group further on that must still be stepped.
    Unit* far = Target(theirs, 'S', 900);
    Unit* later = Torpedo(ship, far, 5, {.run1 = 900, .kts1 = 40, .letter = 'A'});
    // Mid-leg with 100 s to go, the torpedo will not turn in this pass, so its leg timer serves as
    // a plain count of the steps it was given.
    later->Missile->Pattern = 6;
    later->Missile->LegTimer = 100;
    // The walk meets the killers, then the incoming missile's group, then the torpedo's.
    const int32_t last = kSliver90 / 2 + 5000000;
    // Sorting the group list by latitude sets the order of the walk, so three neighbouring values
    // put these groups one after another. The two assertions below stop the test if that fails,
    // since the freed group would then not be the next one and the case would prove nothing.
    killers->Lat = last;
    incoming->Lat = last + 1;
    later->Group->Lat = last + 2;
    re_sort_group_list();
    ASSERT_EQ(killers->Next, incoming);
    ASSERT_EQ(incoming->Next, later->Group);
    eff100();
    EXPECT_FALSE(IsValidPtr(m));
    EXPECT_EQ(IdtoGroupPtr(incoming->Id), nullptr);
    EXPECT_FALSE(IsValidPtr(k));
    ASSERT_TRUE(IsValidPtr(later));
    // A value of 90 is exactly one step of 10. A walk that lost its place at the freed group would
    // leave 100, and one that started over would show 80.
    EXPECT_EQ(later->Missile->LegTimer, 90);
    test_records::ClearGame();
    // ClearGame takes the fixture's own groups and units with it, so these members are built anew
    // before the next case uses them.
    ours = test_records::MakeGroup('S', kSliver90 / 2);
    ship = Unit0(ours, 'S', 8);
    theirs = test_records::MakeGroup('S', kSliver90 / 2, 1);
  }
}

TEST_F(WeaponFlight, CounterFireTorpedoAtAnUnheldTargetFlies) {
  uint16_t id = Torp({.run1 = 150, .kts1 = 40, .letter = '1'});
  Group* subs = test_records::MakeGroup('U', kSliver90 / 2, 1);
  Unit* sub = Target(subs, 'U', 150, 3, 0);
  Group* g = LaunchMissile(nullptr, ship, sub, nullptr, id, 1);
  ASSERT_NE(g, nullptr);
  Unit* w = g->Units;
  // Five passes make 50 s, against a run of 150 x 360 / 40 = 1350 s, so the torpedo should still
  // be running. No torpedo comes the other way here, so it is the launch without that clue that
  // has to give a weapon able to fly.
  for (int pass = 0; pass < 5 && IsValidPtr(w); ++pass) eff100();
  EXPECT_TRUE(IsValidPtr(w));
}

}  // namespace

namespace {

// Courses wrap at north in both directions: 330 + 60 = 390 becomes 30, and the first ladder leg 0
// + 45 - 90 = -45 becomes 315. The two ladder patterns hand over to each other, 8 to 9 and 9 to 8,
// while the circles keep their number.
TEST_F(WeaponFlight, SearchPatternsLegByLeg) {
  struct Case {
    uint8_t pattern, expanding, legs;
    uint8_t band;
    int16_t course;
    int16_t nextCourse;
    uint16_t nextLeg;
    uint8_t nextPattern, nextBand;
  } cases[] = {
      {6, 0, 0, 3, 100, 40, 30, 6, 4},   // circle left, 60 degrees a leg; depth changes each leg
      {7, 0, 0, 4, 330, 30, 30, 7, 3},   // circle right, across north
      {6, 1, 2, 3, 100, 40, 40, 6, 4},   // expanding: 30 + 5 x legs
      {8, 0, 0, 3, 0, 315, 30, 9, 4},    // ladder: first + 45, then - 90
      {9, 0, 0, 3, 0, 45, 30, 8, 4},     // first - 45, then + 90
      {8, 0, 3, 3, 90, 0, 30, 9, 4},     // later legs turn 90 only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pattern) + " " + std::to_string(c.course));
    Unit* t = Target(theirs, 'S', 900);
    Unit* w = Torpedo(ship, t, 5, {.run1 = 900, .kts1 = 40, .letter = 'A'});
    MissileRec* r = w->Missile;
    r->Pattern = c.pattern;
    r->Expanding = c.expanding;
    r->Legs = c.legs;
    r->LegTimer = 5;
    w->Band = c.band;
    w->Course = c.course;
    Update_Search_Leg(w, 10);
    EXPECT_EQ(w->Course, c.nextCourse);
    EXPECT_EQ(w->Group->Course, c.nextCourse);
    // The old leg had 5 s left and the step was 10, yet the new leg gets its full length: the
    // overshoot is not taken off. With Expanding set and Legs at 2 that length is 30 + 5 x 2 = 40.
    EXPECT_EQ(r->LegTimer, c.nextLeg);
    EXPECT_EQ(r->Pattern, c.nextPattern);
    EXPECT_EQ(w->Band, c.nextBand);
    free_Unit(w);
    free_Unit(t);
  }
}

TEST_F(WeaponFlight, StraightRunnerKeepsItsCourseWhenItsRunIsOut) {
  Unit* t = Target(theirs, 'S', 900, 8, 0);  // not held: a new pattern is a ladder
  struct Case {
    char letter;
    bool straight;
  } cases[] = {{'X', true}, {'A', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    Unit* w = Torpedo(ship, t, 5, {.run1 = 900, .kts1 = 40, .letter = c.letter});
    MissileRec* r = w->Missile;
    r->Pattern = 4;
    // Leg and seeker delay both run out within this step. Letter X stays on pattern 4 even so,
    // while A has to leave it; which pattern A takes up is not pinned here.
    r->LegTimer = 5;
    r->SeekerDelay = 5;
    Update_Search_Leg(w, 10);
    EXPECT_EQ(r->Pattern == 4, c.straight);
    // Both cases fire at the one target made before the loop, so only the weapon is freed here.
    free_Unit(w);
  }
}

}  // namespace
