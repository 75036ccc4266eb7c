// Air and missile defence: the mounts' counters, salvo sizing, what holds a defender's fire,
// the firing arc, the launch range setting, guns and cannon, the player's question, point
// defence, missiles fired at missiles, aircraft shot down and the air-to-air rolls.
#include <gtest/gtest.h>

#include <string>

#include "combat/AirDefence.h"
#include "combat/SensorState.h"
#include "sim/AirTargets.h"
#include "state/DisplayNames.h"
#include "tests/combat/WeaponsInFlightFixture.h"

namespace {

using flight_fixture::Called;
using flight_fixture::CountCalls;
using flight_fixture::Flight;
using flight_fixture::SeedDrawing;

// Fixture for fire by ships and fighters at aircraft and missiles. Helpers hang mounts on the
// inherited ship of side 0 and place side 1 targets around it. The tests then call one stage
// directly or drive the whole phase through eff102. The firing settings are globals, so they are
// set before a test and put back after it; otherwise one test's salvo or range setting would leak
// into the next.
class Defence : public Flight {
 protected:
  void SetUp() override {
    Flight::SetUp();
    AAW_SAM_Mod = 0;
    AAW_AAM_Range = 3;
    AAW_distance = 0;
    TimeFactor = 1;
  }
  void TearDown() override {
    // The settings go back before the base class tears down, and NewTimeFactor with them, so that
    // no later test starts with a changed clock rate.
    AAW_SAM_Mod = 0;
    AAW_AAM_Range = 3;
    TimeFactor = NewTimeFactor = 1;
    Flight::TearDown();
  }

  // The reach is in tenths of a mile: 400 is 40 nm. The default band window of 11 to 15 takes in
  // band 12, where Aircraft and Incoming put their targets unless told otherwise.
  uint16_t Sam(uint8_t airHit = 50, uint8_t low = 11, uint8_t high = 15) {
    return Missile({.air = 400, .speed = 3000, .airHit = airHit, .lowBand = low, .highBand = high, .guidance = 0x24});
  }
  // The default arc has all twelve sector bits set, so bearing does not limit the fire unless a
  // test passes a narrower mask.
  MntRec* SamMount(Unit* u, uint16_t sam, uint16_t load = 40, uint8_t channels = 2, uint8_t rate = 20,
                   uint16_t arc = 0xFFF) {
    return AddMount(u, sam, {load}, MountRec(sam, arc, 40, channels, rate));
  }
  // An aircraft unit of count in a new air group of the side, at a range from the ship along
  // a course, flying at kts straight at the ship.
  Unit* Aircraft(int tenths, int count, int kts = 400, int32_t course = kSliver180, uint8_t side = 1) {
    Group* g = test_records::MakeGroup('A', kSliver90 / 2, side);
    Unit* a = Target(g, 'A', tenths, 12, 2, ship, course);
    a->Air = alloc_AirRec();
    a->Air->Count = a->Air->CountStart = static_cast<uint8_t>(count);
    // The course is the reciprocal of the bearing from the ship: a flight placed on bearing 45
    // flies 225, one placed due south flies 0. The modulo keeps the result below 360.
    Moving(a, kts, (SliverDeg(course) + 180) % 360);
    return a;
  }
  // An incoming missile salvo in a new weapon group of side 1, at a range from `from`, flying
  // at it.
  Unit* Incoming(uint16_t weapon, int tenths, int salvo, const Unit* from, int kts = 600, uint8_t band = 12) {
    Group* g = test_records::MakeGroup('M', kSliver90 / 2, 1);
    // The salvo starts due south of its target, which is why it moves on course 0 below.
    Unit* m = Target(g, 'M', tenths, band, 2, from, kSliver180);
    m->Class = weapon;
    m->Missile = alloc_MissileRec();
    m->Missile->Salvo = m->Missile->SalvoStart = static_cast<uint8_t>(salvo);
    m->Missile->Target = const_cast<Unit*>(from);
    m->Missile->SeekerDelay = 100;
    m->AirState = 2;
    Moving(m, kts, 0);
    return m;
  }
  uint16_t Ssm(uint8_t low = 10, uint8_t high = 12, uint8_t flags = 0, uint16_t speed = 600) {
    return Missile({.surf = 500, .speed = speed, .flags = flags, .shipHit = 60, .lowBand = low, .highBand = high});
  }
  // Clears what a mount has used up in the present period. Tests that reuse one mount call this
  // between cases, since rounds and channels left over from the last case would cut the next salvo
  // short.
  static void Rested(MntRec* m) { m->Fired = 0, m->Channels = 0, m->Spare32 = 0; }
  void ClearMounts() {
    del_MntRec_list(ship->Mounts);
    // The pointer must be cleared along with the list, or the next AddMount would start from
    // records that are gone.
    ship->Mounts = nullptr;
  }
  static std::string Id(const Unit* u) {
    char id[16];
    return GetUnitId(u, id);
  }
};

// One run of eff102 gives back part of the rounds counted in Fired, never going below 0. With
// three aircraft the air mount recovers 6 (10 to 4) at factor 10, but 3 (10 to 7) at factor 60.
// Ship mounts free their channels on any run, air mounts only once Fired is 0.
TEST_F(Defence, MountCountersRecoverEveryFifteenSeconds) {
  const uint16_t sam = Sam();
  MntRec* m = SamMount(ship, sam, 40, 2, 3);
  Group* cap = test_records::MakeGroup('A', kSliver90 / 2, 0);
  Unit* fighters = Target(cap, 'A', 50, 12);
  fighters->Air = alloc_AirRec();
  fighters->Air->Count = 3;
  MntRec* rails = AddMount(fighters, sam, {4}, db.add(kLoadoutAnnex));
  struct Case {
    int32_t factor;
    bool air;
    int16_t fired;
    int16_t after;
    int8_t channelsAfter;
  } cases[] = {
      {10, false, 5, 3, 0},  // rate 3: (3 + 1) / 2 a run below factor 30
      {60, false, 5, 2, 0},  // 3 a run from 30 up
      {10, false, 1, 0, 0},
      {10, true, 10, 4, 3},  // twice the aircraft count; an air unit keeps its channels
      {60, true, 10, 7, 3},
      {10, true, 0, 0, 0},   // a rested mount: channels free
      {10, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.factor) + (c.air ? " air " : " ship ") + std::to_string(c.fired));
    MntRec* mount = c.air ? rails : m;
    mount->Fired = c.fired;
    mount->Channels = 3;
    mount->Spare32 = 1;
    TimeFactor = c.factor;
    // Set back exactly 15 s, the shortest gap at which eff102 runs; the 14 s case at the end pins
    // the other side of that limit.
    EffectTime102 = GameTime - 15;
    eff102();
    EXPECT_EQ(mount->Fired, c.after);
    EXPECT_EQ(mount->Channels, c.channelsAfter);
    EXPECT_EQ(mount->Spare32, c.channelsAfter ? 1 : 0);
    EXPECT_EQ(EffectTime102, GameTime);
  }
  // Less than 15 s after the last run nothing changes.
  m->Fired = 5;
  EffectTime102 = GameTime - 14;
  eff102();
  EXPECT_EQ(m->Fired, 5);
}

// The shots per target are the fewest whose combined chance passes the threshold, 59 + mod +
// distance held at 95. At 50 % a shot, one gives 50, two 75, three 87.5, four 93.75 and five 96.9,
// so 59 needs two and 95 needs five. With 6 rounds for two targets the five are cut to three. The
// 80 % missile would need one shot, but its fast target makes it two.
TEST_F(Defence, SalvoSizeByThresholdRoundsAndTarget) {
  struct Case {
    int16_t mod, distance;
    uint8_t p, rate;
    int16_t n;
    int kts;
    int16_t salvo, s, targets;
  } cases[] = {
      {0, 0, 50, 20, 2, 400, 4, 2, 2},      // threshold 59: 75 % at two shots
      {40, 0, 50, 20, 2, 400, 10, 5, 2},    // 95: 94 % at four is not enough, 97 % at five
      {40, 20, 50, 20, 2, 400, 10, 5, 2},   // 119 is held at 95
      {-10, 0, 50, 20, 2, 400, 2, 1, 2},    // 49: one shot each
      {40, 20, 50, 6, 2, 400, 6, 3, 2},     // the rounds run out first
      {0, 0, 80, 20, 2, 1400, 4, 2, 2},     // a fast target: 50 %
      {0, 0, 50, 20, 5, 400, 4, 2, 2},      // two channels: two targets
      {0, 0, 50, 20, 0, 400, 1, 2, 1},      // no target wanted still fires one
  };
  const uint16_t sam = Sam();
  MntRec* m = SamMount(ship, sam, 40, 2, 20);
  Unit* a = Aircraft(100, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mod) + " " + std::to_string(c.distance) + " p " + std::to_string(c.p) + " rate " +
                 std::to_string(c.rate));
    db.rec(sam)[14] = c.p;
    db.rec(m->Mount)[10] = c.rate;
    Rested(m);
    m->Loads[0] = 40;
    a->Speed = static_cast<int16_t>(c.kts);
    AAW_SAM_Mod = c.mod;
    AAW_distance = c.distance;
    // Starts at 1 rather than 0 to show that the call adds the engaged targets to the caller's
    // count instead of overwriting it.
    int16_t counter = 1;
    EXPECT_EQ(AllocateSAMs(m, a, &counter, c.n, 1, c.p, 0, 0), c.salvo);
    EXPECT_EQ(m->Loads[0], 40 - c.salvo);
    // Fired goes up by the shots per target, not by the whole salvo: in the first row the load
    // drops by 4 while Fired becomes 2.
    EXPECT_EQ(m->Fired, c.s);
    EXPECT_EQ(m->Channels, c.targets);
    EXPECT_EQ(NumTargets, c.targets);
    EXPECT_EQ(counter, 1 + c.targets);
  }
  // A nuclear warhead fires alone, counting every wanted target.
  annex_put16(db.rec(sam), 2, Warhead(40));
  Rested(m);
  int16_t counter = 0;
  EXPECT_EQ(AllocateSAMs(m, a, &counter, 3, 1, 50, 0, 0), 1);
  EXPECT_EQ(NumTargets, 1);
  EXPECT_EQ(counter, 3);
}

// AreaDefense works out the distance bonus itself. A target 20 s away adds 20, one at 10 nm (40 s)
// adds nothing, and the 0 in the second row shows that the earlier bonus is not carried over. The
// thresholds come to 99 held at 95, 79, 95 and 59, which at 50 % a shot need 5, 3, 5 and 2
// missiles.
TEST_F(Defence, SettingAndATargetCloseAtHandRaiseTheSalvo) {
  struct Case {
    int tenths;
    int16_t mod;
    int16_t distance;
    int perTarget;
  } cases[] = {{50, 20, 20, 5}, {100, 20, 0, 3}, {50, 40, 20, 5}, {100, 0, 0, 2}};
  MntRec* m = SamMount(ship, Sam(50), 40, 2, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tenths) + " " + std::to_string(c.mod));
    Rested(m);
    AAW_SAM_Mod = c.mod;
    Unit* a = Aircraft(c.tenths, 1, 900);  // 5 nm at 900 kt: 20 s away
    Group* chain = nullptr;
    EXPECT_EQ(AreaDefense(&chain, ship, a), 1);
    EXPECT_EQ(AAW_distance, c.distance);
    EXPECT_EQ(SalvosAimedAt(ship, a), c.perTarget);
    // The missiles go first because they hold a pointer to the aircraft that is freed next.
    free_TargetedMissiles(a, nullptr);
    free_Unit(a);
  }
}

// At 90 % one missile per aircraft passes the threshold of 59, so two aircraft draw two missiles.
// The mount is not rested between the calls, but eight channels and a rate of 20 leave room to
// fire again; what stops the second call is the count of missiles already flying. A third aircraft
// raises the need above that count and fire resumes.
TEST_F(Defence, SurfaceDefenderHoldsFireOnceItsSalvosInFlightMatchTheAircraft) {
  SamMount(ship, Sam(90), 40, 8, 20);
  Unit* a = Aircraft(100, 2);
  Group* chain = nullptr;
  EXPECT_EQ(AreaDefense(&chain, ship, a), 1);
  EXPECT_EQ(SalvosAimedAt(ship, a), 2);
  // Two missiles flying at two aircraft: nothing more.
  EXPECT_EQ(AreaDefense(&chain, ship, a), 0);
  EXPECT_EQ(SalvosAimedAt(ship, a), 2);
  a->Air->Count = 3;
  EXPECT_EQ(AreaDefense(&chain, ship, a), 1);
  EXPECT_GT(SalvosAimedAt(ship, a), 2);
}

TEST_F(Defence, MountOnTheStarboardBeamDefendsBearingsBelowOneEighty) {
  MntRec* m = SamMount(ship, Sam(90), 40, 2, 20, 0x008);  // sector 3 only
  struct Case {
    int16_t bearing;
    bool launches;
  } cases[] = {{45, true}, {135, true}, {170, true}, {225, false}, {315, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bearing);
    Rested(m);
    Unit* a = Aircraft(100, 1, 400, DegSliver(c.bearing));
    Group* chain = nullptr;
    AreaDefense(&chain, ship, a);
    EXPECT_EQ(SalvosAimedAt(ship, a) > 0, c.launches);
    free_TargetedMissiles(a, nullptr);
    free_Unit(a);
  }
}

// The setting shortens the 40 nm reach: a quarter is 10 nm, half is 20 and one eighth off is 35,
// and the first three settings are tried 1 nm to either side of their limit. Side 1 with setting 1
// still fires at 39 nm, because the setting binds only the player's side.
TEST_F(Defence, PlayersLaunchRangeSettingHoldsFireAgainstAircraft) {
  struct Case {
    int16_t setting;
    uint8_t side;  // of the defender
    int tenths;
    bool launches;
  } cases[] = {
      {1, 0, 90, true},   {1, 0, 110, false},  // a quarter of 40 nm
      {2, 0, 190, true},  {2, 0, 210, false},  // half
      {0, 0, 340, true},  {0, 0, 360, false},  // 1/8 off
      {3, 0, 390, true},                       // 3/16 off only beyond 60 nm
      {1, 1, 390, true},                       // the computer holds no fire
  };
  Group* theirShips = test_records::MakeGroup('S', kSliver90 / 2, 1);
  Unit* enemyShip = Unit0(theirShips, 'S', 8);
  // The enemy ship shares the position of ours, so the ranges that Aircraft measures from ship are
  // right for both defenders.
  enemyShip->Lat = ship->Lat;
  enemyShip->Lon = ship->Lon;
  MntRec* ourMount = SamMount(ship, Sam(90));
  MntRec* theirMount = SamMount(enemyShip, Sam(90));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setting) + " side " + std::to_string(c.side) + " at " + std::to_string(c.tenths));
    AAW_AAM_Range = c.setting;
    Unit* d = c.side ? enemyShip : ship;
    Rested(c.side ? theirMount : ourMount);
    // The target stands still, so distance alone decides and closing speed adds nothing.
    Unit* a = Aircraft(c.tenths, 1, 0, kSliver180, c.side ? 0 : 1);
    Group* chain = nullptr;
    AreaDefense(&chain, d, a);
    EXPECT_EQ(SalvosAimedAt(d, a) > 0, c.launches);
    free_TargetedMissiles(a, nullptr);
    free_Unit(a);
  }
}

// The first seed from `from` whose first two draws (abs(Random()) % 15 and % 100) satisfy ok.
template <typename Ok>
uint32_t SeedWith(Ok ok, uint32_t from = 1) {
  // The search has no upper limit, so ok must accept some pair that can be drawn, with luck in 0
  // to 14 and draw in 0 to 99.
  for (uint32_t seed = from;; ++seed) {
    SeedRandom(seed);
    const int32_t luck = AbsL(Random()) % 15, draw = AbsL(Random()) % 100;
    if (ok(luck, draw)) {
      // Seeding again rewinds the generator, so the code under test takes the same two draws that
      // were just examined.
      SeedRandom(seed);
      return seed;
    }
  }
}

// A flight below the gun's low-flier band costs it 15 points: band 11 against 12 turns 60 into 45,
// while bands at or above the figure cost nothing.
TEST_F(Defence, AntiAircraftGunRollsOnceAndLowFliersAreHarder) {
  struct Case {
    uint8_t band, lowFlier;
    bool kill;  // on a draw that a 60 % gun hits and a 45 % one misses
  } cases[] = {{12, 12, true}, {11, 10, true}, {11, 12, false}};
  const uint16_t gun = Gun(0, 50, 0, 60);
  db.rec(gun)[10] = 0;
  MntRec* m = AddMount(ship, gun, {10}, MountRec(gun, 0xFFF, 10, 1, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.band) + " " + std::to_string(c.lowFlier));
    db.rec(gun)[10] = c.lowFlier;
    Unit* a = Aircraft(20, 2);
    a->Band = c.band;
    m->Loads[0] = 10;
    // Picks draws in the 15-point gap between the two chances. With luck 0 the draw lies from 75
    // to 89, so the 60 % gun hits and the 45 % one misses.
    SeedWith([](int32_t luck, int32_t draw) { return luck + 75 <= draw && luck + 90 > draw; });
    Group* chain = nullptr;
    EXPECT_EQ(AreaDefense(&chain, ship, a), 0);  // guns engage no missile mount
    EXPECT_EQ(a->Air->Count, c.kill ? 1 : 2);
    EXPECT_EQ(m->Loads[0], 9);
    EXPECT_EQ(m->Fired, 0);
    free_Unit(a);
  }
}

// A burst is spent per firing aircraft, and the two aircraft here limit the use: four bursts give
// two kills and leave two, one burst gives one kill and leaves none. At 4 nm the cannon stay
// silent and keep their bursts.
TEST_F(Defence, FightersCloserThanThreeMilesUseTheirCannon) {
  struct Case {
    int tenths;
    uint8_t bursts;
    int kills;
    uint8_t left;
  } cases[] = {{20, 4, 2, 2}, {20, 1, 1, 0}, {40, 4, 0, 4}};
  const uint16_t plane = db.add(kPlaneAnnex);
  db.rec(plane)[40] = 90;   // gun figure
  db.rec(plane)[41] = 100;  // defence rating: always in position against a rating of 0
  Group* enemies = test_records::MakeGroup('A', kSliver90 / 2, 1);
  Unit* d = Unit0(enemies, 'A', 12);
  d->Lat = ship->Lat;
  d->Lon = ship->Lon;
  d->Class = plane;
  d->Air = alloc_AirRec();
  d->Air->Count = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tenths) + " " + std::to_string(c.bursts));
    fake_seam::calls.clear();
    d->Air->Spare14 = c.bursts;
    // Side 0 this time, because the defending fighters belong to side 1.
    Unit* a = Aircraft(c.tenths, 3, 400, kSliver180, 0);
    const std::string line = "MessageLine Air Unit " + Id(d) + " engaging Air Unit " + Id(a) + " with cannons!";
    AreaDefense(nullptr, d, a);
    EXPECT_EQ(Called(line), c.tenths < 30);
    EXPECT_EQ(a->Air->Count, 3 - c.kills);
    EXPECT_EQ(d->Air->Spare14, c.left);
    free_Unit(a);
  }
}

// A launch by the player's air group waits for the staff's answer, while ships launch without one.
// A refusal must leave loads and target count as they were, or the fighters would pay for missiles
// never fired.
TEST_F(Defence, PlayersFightersAskBeforeFiringItsShipsDoNot) {
  const uint16_t aam = Missile({.air = 300, .speed = 2000, .airHit = 70, .lowBand = 11, .highBand = 16, .guidance = 2});
  Group* cap = test_records::MakeGroup('A', kSliver90 / 2, 0);
  Unit* fighters = Unit0(cap, 'A', 12);
  fighters->Lat = ship->Lat;
  fighters->Lon = ship->Lon;
  fighters->Air = alloc_AirRec();
  fighters->Air->Count = 2;
  MntRec* rails = AddMount(fighters, aam, {4}, db.add(kLoadoutAnnex));
  Unit* bandit = Aircraft(100, 1);
  const std::string question = std::string("Staff 0 1538 0: Enemy Aircraft Unit ") + Id(bandit) +
                               " in range of your Air Group " + cap->Id + ", want to launch missiles?";

  // No: nothing goes, the loads are kept and no channel is held for a launch.
  fake_seam::staff_answer = 0;
  AreaDefense(nullptr, fighters, bandit);
  EXPECT_TRUE(Called(question));
  EXPECT_EQ(rails->Loads[0], 4);
  EXPECT_EQ(SalvosAimedAt(fighters, bandit), 0);
  EXPECT_EQ(NumTargets, 0);

  // A ship of the player fires without asking.
  fake_seam::calls.clear();
  SamMount(ship, Sam(90));
  AreaDefense(nullptr, ship, bandit);
  EXPECT_EQ(CountCalls("Staff"), 0);
  EXPECT_GT(SalvosAimedAt(ship, bandit), 0);
  EXPECT_TRUE(Called("MessageLine Sir, the " + std::string(ship->Name) + " is firing SAMs at aircraft!"));

  // Yes, against a missile: the fighters launch.
  fake_seam::calls.clear();
  fake_seam::staff_answer = 1;
  Unit* ssm = Incoming(Ssm(), 80, 2, fighters);
  AreaDefense(nullptr, fighters, ssm);
  EXPECT_TRUE(Called("Staff 0 1538 0: Enemy Missile Unit " + Id(ssm) + " in range of your Air Group " + cap->Id +
                     ", want to launch missiles?"));
  EXPECT_EQ(SalvosAimedAt(fighters, ssm), 2);
  EXPECT_EQ(rails->Loads[0], 2);
}

// Crossing needs both sideways motion and a short range. At 1 nm due south a course of 90 crosses
// the line of sight, while 0 and 180 run along it; at 100 nm the same sideways course moves the
// bearing too slowly to count.
TEST_F(Defence, CrossingTargets) {
  struct Case {
    int tenths;
    int16_t course;
    bool crossing;
  } cases[] = {{10, 90, true}, {10, 0, false}, {1000, 90, false}, {10, 180, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tenths) + " " + std::to_string(c.course));
    Unit* a = Aircraft(c.tenths, 1, 600);
    // Replaces the course towards the ship that Aircraft has set.
    Moving(a, 600, c.course);
    int32_t du = 0, bearing = 0;
    FindRangeBearing(ship->Lat, ship->Lon, a->Lat, a->Lon, &du, &bearing);
    EXPECT_EQ(IsCrossing(ship, a, bearing), c.crossing);
    free_Unit(a);
  }
}

// A SAM can meet the missile only if its band window covers the whole flight window of 10 to 12: 8
// to 16 does, 11 to 15 misses band 10. With certain hits, five rounds split 3 and 2 over two
// channels stop two of three missiles, while a single missile draws three rounds and leaves two
// unused.
TEST_F(Defence, PointDefenceFiresWhatCanMeetTheIncomingMissile) {
  Unit* launcher = Target(theirs, 'S', 300);
  struct Case {
    const char* what;
    bool sam;
    uint8_t low, high;   // the SAM's band window
    uint8_t gunP, lowFlier;
    uint16_t arc;
    int16_t course;
    int salvo;
    int stopped;
    int fired;          // rounds of the period
  } cases[] = {
      {"window inside", true, 8, 16, 0, 0, 0xFFF, 0, 3, 2, 5},
      {"one stops all", true, 8, 16, 0, 0, 0xFFF, 0, 1, 1, 3},
      {"window outside", true, 11, 15, 0, 0, 0xFFF, 0, 3, 0, 0},
      {"gun", false, 0, 0, 100, 10, 0xFFF, 0, 3, 2, 5},
      {"gun of no use", false, 0, 0, 0, 0, 0xFFF, 0, 3, 0, 0},
      {"starboard mount, missile going east", true, 8, 16, 0, 0, 0x008, 90, 3, 2, 5},
      {"starboard mount, missile going west", true, 8, 16, 0, 0, 0x008, 270, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearMounts();
    const uint16_t weapon = c.sam ? Sam(100, c.low, c.high) : Gun(0, 15, 0, c.gunP);
    if (!c.sam) db.rec(weapon)[10] = c.lowFlier;
    MntRec* m = AddMount(ship, weapon, {40}, MountRec(weapon, c.arc, 40, 2, 5));
    Unit* w = NewMissile(nullptr, launcher, 'M');
    w->Class = Ssm(10, 12);
    w->Missile->Target = ship;
    w->Missile->Salvo = static_cast<uint8_t>(c.salvo);
    // Reset for each case, because a successful defence adds an entry to the MissileType list at
    // this index.
    MissileNum = 0;
    EXPECT_EQ(PointDefense(w, c.course), c.stopped);
    EXPECT_EQ(m->Fired, c.fired);
    EXPECT_EQ(m->Loads[0], 40 - c.fired);
    EXPECT_EQ(m->Channels, c.fired ? (c.salvo == 1 ? 1 : 2) : 0);  // rounds spread 3 and 2
    EXPECT_EQ(MissileNum, c.stopped ? 1 : 0);
    if (c.stopped) {
      EXPECT_EQ(MissileType[0], 4);
    }
    // PointDefense reports the number stopped and leaves the unit alone, even when its whole salvo
    // is gone, so it is freed here.
    free_Unit(w);
  }
}

// The rows fit this order: a fast missile halves the chance, flag 1 takes off 10, hard 3 leaves a
// quarter, and the result is at least 1. So 60 at 1400 kt with both becomes 30, 20, then 5; 20
// becomes 10, then 0, raised to 1.
TEST_F(Defence, PointDefenceChanceAgainstFastSmallAndHardMissiles) {
  struct Case {
    uint8_t p;
    uint16_t speed;
    uint8_t flags;
    int16_t hard;
    int chance;
  } cases[] = {
      {60, 600, 0, 0, 60}, {60, 1400, 0, 0, 30}, {60, 600, 1, 0, 50},
      {60, 600, 0, 3, 15}, {60, 1400, 1, 3, 5},  {20, 1400, 1, 0, 1},
  };
  const uint16_t gun = Gun(0, 15, 0, 60);
  // One channel and a rate of 1 allow a single round, so the result shows one roll.
  MntRec* m = AddMount(ship, gun, {40}, MountRec(gun, 0xFFF, 40, 1, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + " " + std::to_string(c.speed) + " " + std::to_string(c.flags) + " " +
                 std::to_string(c.hard));
    const uint16_t id = Ssm(10, 12, c.flags, c.speed);
    // The last draw that hits and the first that misses pin the chance exactly.
    for (int draw : {c.chance - 1, c.chance}) {
      Rested(m);
      SeedDrawing(draw, draw + 1);
      EXPECT_EQ(FireAtMissile(m, annex_record(id), c.p, 2, 0, c.hard), draw < c.chance ? 1 : 0) << "draw " << draw;
    }
  }
}

// Hits are certain, so the kills equal the number of targets that get a shot. A target count of 0
// is taken as 1; without that, the shots would have nothing to be divided over.
TEST_F(Defence, MissileAtAMissileSpreadsItsShotsOverAtLeastOneTarget) {
  Unit* launcher = Target(theirs, 'S', 300);
  const uint16_t sam = Sam(100);
  struct Case {
    uint8_t targets, shots, salvo;
    int kills;
  } cases[] = {
      {0, 3, 2, 1},  // launched from an attack list: no channels held, one roll
      {2, 3, 2, 2},  // 2 and 1 shots
      {3, 2, 4, 2},  // one shot each for two of three
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.targets) + " " + std::to_string(c.shots) + " " + std::to_string(c.salvo));
    fake_seam::calls.clear();
    Unit* t = NewMissile(nullptr, launcher, 'M');
    t->Class = Ssm();
    t->Missile->Salvo = c.salvo;
    t->Missile->Target = ship;
    Unit* s = NewMissile(nullptr, ship, 'M');
    s->Class = sam;
    s->AirState = 16;
    s->Missile->Target = t;
    s->Missile->Salvo = c.shots;
    s->Missile->Targets = c.targets;
    Unit* other = NewMissile(s->Group, ship, 'M');
    other->AirState = 16;
    other->Missile->Target = t;
    CheckSAMHit(s);
    EXPECT_EQ(CountCalls("MapHit"), c.kills);
    const bool gone = c.kills >= c.salvo;
    EXPECT_EQ(IsValidPtr(t), !gone);
    // A missile still flying at a destroyed salvo is freed with it, or it would keep a dead target
    // pointer. The attacker itself stays valid and is left for the caller to free.
    EXPECT_EQ(IsValidPtr(other), !gone);  // freed with the target it flew at
    EXPECT_TRUE(IsValidPtr(s));
    if (!gone) {
      EXPECT_EQ(t->Missile->Salvo, c.salvo - c.kills);
      free_Unit(t);
      free_Unit(other);
    }
    free_Unit(s);
  }
}

// Losses are capped at the aircraft present: 5 asked of 2 reports 2. Loads and cannon bursts
// shrink in proportion, rounded down: 8 x 3 / 4 = 6, 8 x 1 / 3 = 2, 8 x 2 / 3 = 5. A count of 0
// must skip this, since it would be the divisor.
TEST_F(Defence, AircraftShotDownAreCountedShownAndReported) {
  struct Case {
    uint8_t side;
    uint8_t count;
    int16_t n;
    uint8_t left;
    uint16_t loads;  // of 8
    const char* message;
  } cases[] = {
      {1, 4, 1, 3, 6, "Sir, we have just shot down 1 Aenemy0!"},
      {1, 2, 5, 0, 0, "Sir, we have just shot down 2 Aenemy0!"},
      {0, 3, 2, 1, 2, "Sir, 2 Aown0, of Air Unit %s, have just been shot down!"},
      {0, 3, 1, 2, 5, "Sir, 1 Aown0, of Air Unit %s, has just been shot down!"},
      {0, 0, 0, 0, 8, nullptr},  // none left to lose: no scaling and no message
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.count) + " " + std::to_string(c.n));
    Group* g = test_records::MakeGroup('A', kSliver90 / 2, c.side);
    Unit* a = Unit0(g, 'A', 12);
    a->Air = alloc_AirRec();
    a->Air->Count = c.count;
    a->Air->Spare14 = 8;
    MntRec* m = AddMount(a, Sam(), {8}, kNoAnnex);
    fake_seam::calls.clear();
    ShootDownPlanes(a, c.n);
    EXPECT_EQ(a->Air->Count, c.left);
    EXPECT_EQ(m->Loads[0], c.loads);
    EXPECT_EQ(a->Air->Spare14, c.loads);
    if (c.message) {
      char text[160];
      // The id is passed even for messages without a %s; snprintf ignores surplus arguments.
      std::snprintf(text, sizeof text, c.message, Id(a).c_str());
      ASSERT_EQ(fake_seam::calls.size(), 2u);
      EXPECT_EQ(fake_seam::calls[0], std::string("Staff 0 1540 0: ") + text);
      EXPECT_EQ(fake_seam::calls[1], "CleanUpAfterStaff");
    } else {
      EXPECT_TRUE(fake_seam::calls.empty());
    }
    // ShootDownPlanes does not free a flight that has reached 0 aircraft; eff102 does that, as the
    // last test shows.
    free_Unit(a);
  }
}

// Losses in a computer flight that is on display give one sound and one map hit per aircraft. They
// also cancel its radar cycling and queue an order, due a second later, that switches sensors on
// for the whole group and not just the unit that was cycling.
TEST_F(Defence, ComputerFlightShownLosingAircraftTurnsItsReadyRadarsOn) {
  Group* g = test_records::MakeGroup('A', kSliver90 / 2, 1);
  Unit* a = Unit0(g, 'A', 12);
  a->Air = alloc_AirRec();
  a->Air->Count = 3;
  a->AirRadar = kSensorPassive;
  a->TacShown = 1;
  // Its own radar cycling, ring 1.
  SeavaneEvent* cycling = test_records::QueueEvent(g, a->Number, kEvIntermittent, GameTime + 100, 4);
  cycling->Data[0] = 1;
  cycling->Data[1] = 1;
  cycling->Data[2] = cycling->Data[3] = 0;
  ShootDownPlanes(a, 2);
  EXPECT_EQ(CountCalls("PlaySound 1"), 2);
  EXPECT_EQ(CountCalls("MapHit Aenemy0"), 2);
  EXPECT_EQ(flight_fixture::CountQueued(kEvIntermittent), 0);
  ASSERT_EQ(flight_fixture::CountQueued(kEvSensorSet), 1);
  const SeavaneEvent* on = nullptr;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (SeavaneEventType(e) == kEvSensorSet) on = e;
  EXPECT_EQ(on->Group, g);
  EXPECT_EQ(on->Unit, kWholeGroup);
  EXPECT_EQ(on->Time, GameTime + 1);
  ASSERT_EQ(on->DataLen, 4u);
  EXPECT_EQ(on->Data[0], 0);
  EXPECT_EQ(on->Data[1], kSensorOn);
  EXPECT_EQ(on->Data[2], kSensorOn);
  EXPECT_EQ(on->Data[3], kSensorUnchanged);
}

// A loaded bomb or anti-ship missile makes the loadout's figure of 25 count. With air-to-air
// missiles only, or once the bombs are gone, the aircraft's own 40 applies. A missile unit rates a
// flat 5.
TEST_F(Defence, AirToAirRatings) {
  const uint16_t plane = db.add(kPlaneAnnex);
  db.rec(plane)[41] = 40;
  const uint16_t loadout = db.add(kLoadoutAnnex);
  db.rec(loadout)[17] = 25;
  const uint16_t aam = Missile({.air = 300, .speed = 2000, .airHit = 70, .guidance = 2});
  // The underscore is needed because asm is a reserved word in C++.
  const uint16_t asm_ = Missile({.surf = 300, .speed = 600, .shipHit = 60, .guidance = 2});
  const uint16_t bomb = Bomb(200, 10, 50);
  struct Case {
    const char* what;
    uint16_t weapon;
    uint16_t load;
    int16_t rating;
  } cases[] = {
      {"fighter", aam, 2, 40}, {"striker", bomb, 4, 25}, {"striker, bombs gone", bomb, 0, 40}, {"anti-ship", asm_, 2, 25}};
  Group* g = test_records::MakeGroup('A', kSliver90 / 2, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* a = Unit0(g, 'A', 12);
    a->Class = plane;
    a->Air = alloc_AirRec();
    AddMount(a, c.weapon, {c.load}, loadout);
    EXPECT_EQ(GetUnitsATA(a), c.rating);
    free_Unit(a);
    // Freeing the last unit can take its group with it, so a new group is made when the old
    // pointer is no longer valid.
    g = IsValidPtr(g) ? g : test_records::MakeGroup('A', kSliver90 / 2, 1);
  }
  Unit* m = Incoming(Ssm(), 50, 1, ship);
  EXPECT_EQ(GetUnitsATA(m), 5);
}

// The margin is a - b + 30. A draw below it gives position 2, one less than 20 above it gives 1,
// anything higher 0. Equal ratings therefore change at draws 30 and 50.
TEST_F(Defence, DogfightPositionBands) {
  struct Case {
    int16_t a, b;
    int draw;
    int16_t position;
  } cases[] = {
      {30, 30, 0, 2},   {30, 30, 29, 2}, {30, 30, 30, 1}, {30, 30, 49, 1}, {30, 30, 50, 0}, {30, 30, 99, 0},
      {200, 0, 99, 2},  // 230: past a signed byte, still certain
      {0, 200, 0, 0},   // -170: never
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " draw " + std::to_string(c.draw));
    SeedDrawing(c.draw, c.draw + 1);
    EXPECT_EQ(DogfightPosition(c.a, c.b), c.position);
  }
}

// The plain rows fit p - a + 30 with a floor of 1: 10 - 30 + 30 = 10, while 0 - 35 + 30 = -5
// becomes 1. The fast row ends at 0, so the floor does not protect a chance from that deduction.
TEST_F(Defence, AirToAirChances) {
  struct Case {
    int16_t p, a;
    bool fast, small, lookUp;
    int chance;
  } cases[] = {
      {5, 30, false, false, false, 5},    // d = -25
      {0, 35, false, false, false, 1},    // d = -35
      {10, 30, false, false, false, 10},  // d = -20
      {30, 30, true, false, false, 0},
      {30, 30, false, true, true, 10},
      {150, 30, false, false, false, 100},  // 150: certain
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + " " + std::to_string(c.a));
    for (int draw : {c.chance - 1, c.chance}) {
      // Chances of 0 and 100 have only one side to try: draws of -1 and 100 cannot occur.
      if (draw < 0 || draw > 99) continue;
      SeedDrawing(draw, draw + 1);
      EXPECT_EQ(AirToAirResolution(c.p, c.a, c.fast, c.small, c.lookUp), draw < c.chance ? 1 : 0) << "draw " << draw;
    }
  }
}

// Two missiles at 50 % for each of two targets use exactly the four rounds loaded, so the second
// salvo is served only if the first takes no more than its share. The second missile is launched
// from the first and so starts at the same range.
TEST_F(Defence, PhaseEngagesIncomingMissilesAtOneRangeInTurn) {
  MntRec* m = SamMount(ship, Sam(50), 4, 4, 20);
  // Stores the ship's reach before the phase runs, so the 0 at the end proves that eff102
  // recomputed it after the last round left.
  GetBestWeaponRanges(ours);
  ASSERT_EQ(ship->AirRange, 400);
  const uint16_t ssm = Ssm();
  Unit* first = Incoming(ssm, 100, 1, ship);
  Unit* second = NewMissile(first->Group, first, 'M');
  second->Class = ssm;
  second->Contact = 2;
  second->Band = first->Band;
  second->Missile->Salvo = 1;
  second->Missile->Target = ship;
  second->Missile->SeekerDelay = 100;
  Moving(second, 600, 0);
  EffectTime102 = GameTime - 15;
  eff102();
  EXPECT_EQ(SalvosAimedAt(ship, first), 2);
  EXPECT_EQ(SalvosAimedAt(ship, second), 2);
  // The rails are empty: the ship's anti-air reach is taken again.
  EXPECT_EQ(m->Loads[0], 0);
  EXPECT_EQ(ship->AirRange, 0);
}

// When the guns take the last aircraft, the phase must free the flight, its emptied group and the
// missile still aimed at it. The report to the player must still go out with the right count.
TEST_F(Defence, PhaseFreesAFlightItsGunsShotDown) {
  const uint16_t gun = Gun(0, 50, 0, 100);
  AddMount(ship, gun, {10}, MountRec(gun, 0xFFF, 10, 1, 4));
  GetBestWeaponRanges(ours);
  Unit* a = Aircraft(20, 1);
  Group* g = a->Group;
  Unit* aimed = NewMissile(nullptr, ship, 'M');
  aimed->AirState = 16;
  aimed->Missile->Target = a;
  EffectTime102 = GameTime - 15;
  eff102();
  EXPECT_FALSE(IsValidPtr(a));
  EXPECT_FALSE(IsValidPtr(g));
  EXPECT_FALSE(IsValidPtr(aimed));
  EXPECT_TRUE(Called("Staff 0 1540 0: Sir, we have just shot down 1 Aenemy0!"));
}

}  // namespace
