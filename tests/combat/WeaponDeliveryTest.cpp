// Weapon delivery: the aim, seeker, speed and run of launched weapons, the launch contact and
// the launch bookkeeping, ordnance and depth charges resolved at once, and nuclear bursts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "combat/Detection.h"
#include "combat/HitDamage.h"
#include "combat/Sinking.h"
#include "combat/WeaponFlight.h"
#include "sim/Victory.h"
#include "state/RecordImages.h"
#include "tests/combat/WeaponsInFlightFixture.h"

namespace {

// Damage points the hits of a call hand to a unit (what the hit makes of them is the hits'
// own business: criticals add to it).
Unit* gHitUnit = nullptr;
int32_t gHitDp = 0;
int16_t gHitKind = 0;
// Drops hits on other units, so a launch that hurts several still gives the watched unit's own
// total. Damage adds up over the hits, while the kind is overwritten and so names the last one. A
// kind still at 0 with no damage means that no hit was seen.
void SumHits(Unit* u, int32_t dp, int16_t kind, int16_t, int16_t) {
  if (u != gHitUnit) return;
  gHitDp += dp;
  gHitKind = kind;
}
// Ties the observer to one case: the constructor zeroes the totals, so cases in a loop do not add
// to each other, and the destructor unhooks. Unhooking sets the observer to null and does not
// restore an earlier one, so two watches must not overlap.
struct WatchHits {
  explicit WatchHits(Unit* u) {
    gHitUnit = u;
    gHitDp = 0;
    gHitKind = 0;
    SetHitObserver(SumHits);
  }
  ~WatchHits() { SetHitObserver(nullptr); }
};

using flight_fixture::CountCalls;
using flight_fixture::CountQueued;
using flight_fixture::Flight;
using flight_fixture::RangeNm;

using Delivery = Flight;

// The launch picks the seeker state and the aim point from guidance and range together: 0x24 homes
// on the target at 30 nm, but at 4 nm its aim point is the launcher's own position. Ranges in the
// table are tenths of a mile while aimNm is whole miles, so d 917 is expected as 92.
TEST_F(Delivery, MissileAimAndSeekerBySeekerKindAndRange) {
  struct Case {
    uint8_t guidance;
    int tenths;
    uint8_t seeker;
    int aimNm;          // aim point's range from the launcher; -1: at the target
    bool radarSignature;  // the weapon's signature gains 0x10
  } cases[] = {
      {0x01, 300, 0x01, 25, false},  // R 300, d 250
      {0x01, 1000, 0x01, 92, false}, // R 1000, d 917
      {0x41, 1000, 0x40, 92, false},
      {0x04, 300, 0x04, -1, false},  // long shot homing on the target
      {0x24, 300, 0x24, -1, false},
      {0x80, 300, 0x80, -1, false},
      {0x10, 300, 0x08, -1, false},
      {0x10, 40, 0x10, 0, false},    // short shot: on from launch, aim at the launcher
      {0x20, 40, 0x20, 0, true},
      {0x24, 40, 0x24, 0, false},
      {0x08, 40, 0x08, 0, false},
      {0x02, 40, 0x10, 0, false},
      {0x02, 300, 0x00, 25, false},  // no rule: the seeker comes on at the aim point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.guidance) + " at " + std::to_string(c.tenths));
    uint16_t id = Missile({.damage = 100, .surf = 1500, .speed = 600, .shipHit = 60, .guidance = c.guidance});
    Unit* t = Target(theirs, 'S', c.tenths);
    Moving(t, 700, 180);  // running away faster than the missile: no intercept
    Group* g = LaunchMissile(nullptr, ship, t, nullptr, id, 2);
    ASSERT_NE(g, nullptr);
    Unit* w = g->Units;
    ASSERT_NE(w, nullptr);
    const MissileRec* r = w->Missile;
    EXPECT_EQ(r->Seeker, c.seeker);
    EXPECT_EQ(r->SeekerDelay, 0);
    EXPECT_EQ(r->Target, t);
    if (c.aimNm < 0) {
      EXPECT_EQ(r->AimLat, t->Lat);
      EXPECT_EQ(r->AimLon, t->Lon);
    } else {
      EXPECT_EQ(RangeNm(ship, r->AimLat, r->AimLon), c.aimNm);
    }
    EXPECT_EQ((w->Signature & 0x10) != 0, c.radarSignature);
    EXPECT_EQ(r->Salvo, 2);
    EXPECT_EQ(r->SalvoStart, 2);
    EXPECT_EQ(w->Speed, 600);
    EXPECT_EQ(w->AirState, 2);
    // Tenths of a mile times 360 over knots gives seconds, so 1500 x 360 / 600 is 900 s of flight.
    // The 2 added is not the salvo size, which happens to be 2 here as well: the torpedo tests
    // launch a single weapon and expect the same 2.
    EXPECT_EQ(r->Expiry, GameTime + 1500 * 360 / 600 + 2);
    free_Unit(w);
    free_Unit(t);
  }
}

// A base is aimed at directly, where the same guidance against a ship 30 nm away aims short, at 25
// nm. The seeker delay is then the flight time over the whole distance: 400 x 360 / 500 = 288 s.
TEST_F(Delivery, MissileAtABaseAimsAtTheBaseAndFliesMidCourseToIt) {
  uint16_t id = Missile({.surf = 1500, .speed = 500, .shipHit = 60, .guidance = 0x01});
  Group* port = test_records::MakeGroup('b', kSliver90 / 2, 1);
  Unit* base = Target(port, 'b', 400);
  Group* g = LaunchMissile(nullptr, ship, base, nullptr, id, 1);
  const MissileRec* r = g->Units->Missile;
  EXPECT_EQ(r->AimLat, base->Lat);
  EXPECT_EQ(r->AimLon, base->Lon);
  EXPECT_EQ(r->Target, base);
  EXPECT_EQ(r->Seeker, 1);
  EXPECT_EQ(r->SeekerDelay, 400 * 360 / 500);
}

// The target is known only as a region of four corners. Corner 0 is the near one and the other
// three share a point further out on the same bearing, so the expected aims of 36 and 95 nm go
// with the near corner at 40 and 100 nm.
TEST_F(Delivery, BearingOnlyMissileAimsShortOfTheNearestCorner) {
  struct Case {
    int nearest, far;  // tenths of nm, due south
    int aimNm;
  } cases[] = {{400, 600, 36}, {1000, 1200, 95}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nearest);
    uint16_t id = Missile({.surf = 2000, .speed = 500, .shipHit = 60, .guidance = 0x02});
    // The unit stands at the far distance, so an aim taken from its true position instead of from
    // the region would give the wrong range.
    Unit* t = Target(theirs, 'S', c.far, 8, 4);
    t->Region = alloc_URegion();
    for (int i = 0; i < 4; ++i)
      weapons_fixture::PositionAt(ship->Lat, ship->Lon, i == 0 ? c.nearest : c.far, kSliver180, &t->Region->Lat[i],
                                  &t->Region->Lon[i]);
    BOsLat = BOsLon = 0;
    Group* g = LaunchMissile(nullptr, ship, t, nullptr, id, 1);
    const MissileRec* r = g->Units->Missile;
    EXPECT_EQ(r->Seeker, 1);
    // The unit is passed to the launch, yet the missile must not hold on to it: this shot knows a
    // place and no target.
    EXPECT_EQ(r->Target, nullptr);
    EXPECT_EQ(RangeNm(ship, r->AimLat, r->AimLon), c.aimNm);
    int32_t du = 0, b = 0;
    FindRangeBearing(ship->Lat, ship->Lon, r->AimLat, r->AimLon, &du, &b);
    // Worked out from the unrounded range to the aim point, because whole miles are too coarse for
    // an exact comparison: at 500 knots one mile is about 7 s of flight.
    EXPECT_EQ(r->SeekerDelay, DU_NM10(du) * 360 / 500);
    free_Unit(g->Units);
    free_Unit(t);
  }
}

// The launch weighs the fast setting's effective run against the target's range. The 35 in the
// first row is 45 knots less the target's 10, although the target crosses on course 90 and does
// not run away. The resulting 62 falls short of 120 but covers 50, so the same weapon goes slow in
// one row and fast in another.
TEST_F(Delivery, TorpedoSpeedSettingNoiseAndRun) {
  struct Case {
    TorpedoFigures figures;
    int tenths, targetKts;
    int16_t kts;
    uint8_t noise;
    int32_t run;  // range limit, tenths
  } cases[] = {
      // The fast setting's effective run (35 x 80 / 45 = 62) does not exceed 120: slow and quiet.
      {{.run1 = 80, .run2 = 200, .kts1 = 45, .kts2 = 28}, 120, 10, 28, 44, 200},
      {{.run1 = 80, .run2 = 200, .kts1 = 45, .kts2 = 28, .flags = 0x10}, 120, 10, 28, 40, 200},
      // Effective run 62 exceeds 50: fast.
      {{.run1 = 80, .run2 = 200, .kts1 = 45, .kts2 = 28}, 50, 10, 45, 48, 80},
      // A second setting of speed 0 is never switched to.
      {{.run1 = 80, .run2 = 200, .kts1 = 0, .kts2 = 30}, 120, 10, 30, 48, 200},
      {{.run1 = 90, .run2 = 0, .kts1 = 30, .kts2 = 0}, 120, 10, 30, 48, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tenths) + " " + std::to_string(c.figures.kts1) + "/" + std::to_string(c.figures.kts2));
    uint16_t id = Torp(c.figures);
    Unit* t = Target(theirs, 'S', c.tenths);
    Moving(t, c.targetKts, 90);
    Group* g = LaunchMissile(nullptr, ship, t, nullptr, id, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Type, 'T');
    Unit* w = g->Units;
    EXPECT_EQ(w->Speed, c.kts);
    EXPECT_EQ(w->Noise, c.noise);
    // Run limit and speed must come from the same setting: 200 at 28 knots gives 2571 s after
    // integer division, 80 at 45 knots gives 640 s. Pairing the long run with the high speed would
    // give 1600 s, far past the weapon's range at that speed.
    EXPECT_EQ(w->Missile->Expiry, GameTime + c.run * 360 / c.kts + 2);
    EXPECT_EQ(w->Missile->Seeker, 5);
    EXPECT_EQ(w->Band, 5);
    free_Unit(w);
    free_Unit(t);
  }
}

// At 30 knots the torpedo cannot catch a ship running away at 40, so there is no intercept time
// and the launch falls back on the present distance: 90 x 360 / 30 = 1080 s. That is well inside
// the 2400 s its run of 200 allows.
TEST_F(Delivery, TorpedoWithoutInterceptRunsForTheRangeAtItsSpeed) {
  uint16_t id = Torp({.run1 = 200, .kts1 = 30, .letter = '1'});
  Unit* t = Target(theirs, 'S', 90);
  Moving(t, 40, 180);
  Group* g = LaunchMissile(nullptr, ship, t, nullptr, id, 1);
  const MissileRec* r = g->Units->Missile;
  EXPECT_EQ(r->SeekerDelay, 1080);
  EXPECT_EQ(r->LegTimer, 1080);
  EXPECT_EQ(r->Seeker, 1);
  EXPECT_EQ(r->Pattern, 0);
  EXPECT_TRUE(flight_fixture::Called("PlaySound 8"));
  EXPECT_NE(ship->Flags & 0x20, 0);  // the launch is heard
}

// Running times are divided by the speed, so a torpedo that has none at either setting must be
// refused.
TEST_F(Delivery, TorpedoWithNoSpeedIsNotLaunched) {
  uint16_t id = Torp({.run1 = 200, .kts1 = 0, .kts2 = 0});
  Unit* t = Target(theirs, 'S', 90);
  EXPECT_EQ(LaunchMissile(nullptr, ship, t, nullptr, id, 1), nullptr);
  // The refusal must leave no empty torpedo group in the list either, which the null result alone
  // would not show.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) EXPECT_NE(g->Type, 'T');
}

// The final 0 in the submarine's Target call makes it unheld, and it has no region, so the course
// of its own torpedo is the clue to where it lies.
TEST_F(Delivery, CounterFireAtAnUnheldLauncherAimsDownTheIncomingTorpedosReciprocal) {
  uint16_t id = Torp({.run1 = 150, .kts1 = 40, .letter = '1'});
  Group* subs = test_records::MakeGroup('U', kSliver90 / 2, 1);
  Unit* sub = Target(subs, 'U', 150, 3, 0);
  ASSERT_EQ(sub->Region, nullptr);
  // The submarine's torpedo runs at us on course 340: we answer down 160.
  Group* incoming = LaunchMissile(nullptr, sub, ship, nullptr, id, 1);
  ASSERT_NE(incoming, nullptr);
  // The submarine is due south, so a torpedo aimed straight at us would run near 0, and its
  // reciprocal 180 would equal the plain bearing. Forcing 340 sets the two apart: 340 - 180 = 160.
  incoming->Units->Course = 340;
  Group* g = LaunchMissile(nullptr, ship, sub, nullptr, id, 1);
  ASSERT_NE(g, nullptr);
  Unit* w = g->Units;
  EXPECT_EQ(w->Course, 160);
  EXPECT_EQ(w->Missile->SeekerDelay, 150 * 360 / 40);
  EXPECT_NE(w->Missile->Pattern, 0);  // it searches once the wire has nothing to steer by

  // Without a torpedo in the water it runs at the estimated position.
  free_Unit(incoming->Units);
  // The estimate is put at the true position, due south, so the expected course becomes 180 and
  // cannot be mistaken for the 160 above.
  sub->EstLat = sub->Lat;
  sub->EstLon = sub->Lon;
  g = LaunchMissile(nullptr, ship, sub, nullptr, id, 1);
  EXPECT_EQ(g->Units->Course, 180);
}

TEST_F(Delivery, SalvosOfOneEventShareTheWeaponGroupUntilItIsGone) {
  uint16_t id = Missile({.surf = 1500, .speed = 600, .shipHit = 60, .guidance = 0x01});
  Unit* t = Target(theirs, 'S', 300);
  Group* g = LaunchMissile(nullptr, ship, t, nullptr, id, 1);
  // Handing back the group of the first launch makes the second weapon join it, so one event ends
  // with one group of two units.
  EXPECT_EQ(LaunchMissile(g, ship, t, nullptr, id, 1), g);
  EXPECT_EQ(g->UnitCount, 2);
  EXPECT_EQ(g->Side, 0);
  EXPECT_EQ(g->ShownType, 'M');
  while (g->Units->GroupNext) free_Unit(g->Units->GroupNext);
  free_Unit(g->Units);  // the group goes with its last unit
  // The old pointer is handed in on purpose: the launch has to notice that this group is gone and
  // make another. The new group could be given the same address, so it is looked up by its id and
  // not compared with g.
  Group* fresh = LaunchMissile(g, ship, t, nullptr, id, 1);
  EXPECT_NE(fresh, nullptr);
  EXPECT_TRUE(IdtoGroupPtr(fresh->Id) == fresh);
}

TEST_F(Delivery, ChannelsAndTheRecordImageAndClearedReferences) {
  uint16_t id = Missile({.surf = 1500, .speed = 600, .shipHit = 60, .guidance = 0x01});
  Unit* t = Target(theirs, 'S', 300);
  MntRec* mount = AddMount(ship, id, {4});
  // NumTargets brings the channel count to the launch outside its argument list. The launch hands
  // it on to the weapon and the mount and then zeroes it; left standing, it would let the next
  // launch claim the same two channels again.
  NumTargets = 2;
  Group* g = LaunchMissile(nullptr, ship, t, mount, id, 3);
  Unit* w = g->Units;
  MissileRec* r = w->Missile;
  EXPECT_EQ(r->Targets, 2);
  EXPECT_EQ(mount->Channels, 2);
  EXPECT_EQ(mount->Spare32, 2);  // command-guided channels
  EXPECT_EQ(NumTargets, 0);

  uint8_t image[kMissileRecImageSize];
  encode_MissileRec(*r, image);
  // These offsets belong to the fixed record image, so moving a field fails here even if the
  // struct itself still works. The salvo of 3 and the channel count of 2 differ, so a swap of
  // bytes 31 and 32 would show.
  EXPECT_EQ(annex_i32(image, 20), r->Expiry);
  EXPECT_EQ(image[30], 3);
  EXPECT_EQ(image[31], 3);
  EXPECT_EQ(image[32], 2);
  EXPECT_EQ(image[35], 1);

  // A weapon in flight can outlive its target and its launcher, and it holds plain pointers to
  // both and to the mount. Freeing a unit must null them, or a later pass would follow freed
  // memory.
  free_Unit(t);
  EXPECT_EQ(r->Target, nullptr);
  free_Unit(ship);
  EXPECT_EQ(r->Launcher, nullptr);
  EXPECT_EQ(r->LauncherMount, nullptr);
}

// The weapon takes its contact from the launcher: an enemy held at contact 2 passes that level on,
// and a launcher at 0 leaves the weapon unheld. Of the launcher's two methods, 0x10 and 0x200,
// only 0x10 carries over.
TEST_F(Delivery, SeenEnemyLaunchIsKnownAtOnceAndReported) {
  uint16_t id = Missile({.surf = 1500, .speed = 600, .shipHit = 60, .guidance = 0x01});
  Unit* enemy = Target(theirs, 'S', 300);
  enemy->Contact = 2;
  enemy->Methods = 0x10 | 0x200;
  StaffFunctions[0] = 0;
  Group* g = LaunchMissile(nullptr, enemy, ship, nullptr, id, 1);
  Unit* w = g->Units;
  EXPECT_EQ(w->Known, 0x77);
  EXPECT_EQ(w->Methods, 0x10);
  EXPECT_EQ(w->Contact, 2);
  EXPECT_EQ(w->Seen, 1);
  EXPECT_EQ(g->Known, 2);
  ASSERT_NE(NewContactList, nullptr);
  EXPECT_EQ(NewContactList->Target, w);
  // The report names no detecting unit, so code that reads this list has to allow for a null
  // detector.
  EXPECT_EQ(NewContactList->Detector, nullptr);
  EXPECT_NEAR(NewContactList->Range, 30, 1);  // the intercept range, in nm
  EXPECT_EQ(NewContactList->Bearing, 180);

  // Unseen: nothing.
  enemy->Contact = 0;
  g = LaunchMissile(nullptr, enemy, ship, nullptr, id, 1);
  EXPECT_EQ(g->Units->Contact, 0);
}

// Against an aircraft the launch goes by the air figures and the target's band: AirState is 16
// where a ship target gives 2, and the flight lasts 300 x 360 / 900 = 120 s, plus the usual 2.
TEST_F(Delivery, PlayersAntiAirLaunchIsToldAndShown) {
  uint16_t id = Missile({.air = 300, .speed = 900, .airHit = 60, .guidance = 0x24});
  Group* air = test_records::MakeGroup('A', kSliver90 / 2, 1);
  Unit* plane = Target(air, 'A', 200, 12);
  AnimationFlags[1] = 0;
  Group* g = LaunchMissile(nullptr, ship, plane, nullptr, id, 30);
  Unit* w = g->Units;
  EXPECT_EQ(w->Band, 12);
  EXPECT_EQ(w->AirState, 16);
  EXPECT_EQ(w->Missile->Expiry, GameTime + 300 * 360 / 900 + 2);
  EXPECT_TRUE(flight_fixture::Called("MessageLine Sir, the Sown0 is firing SAMs at aircraft!"));
  EXPECT_EQ(CountCalls("ShowShipAnim"), 0);  // area-defence animations are off
  // The message was given with the animation switched off, so this flag governs the animation
  // alone. The earlier count was 0, so the one call seen next comes from the second launch.
  AnimationFlags[1] = 1;
  LaunchMissile(nullptr, ship, plane, nullptr, id, 30);
  ASSERT_EQ(CountCalls("ShowShipAnim"), 1);
  EXPECT_EQ(MissileNum, 28);  // at most 28 launch entries
}

// Four charges of 40 points give back a quarter of their 160 to the ship that drops them, as long
// as its group is slower than 15 knots. The rows for 14 and 15 pin that edge.
TEST_F(Delivery, DepthChargesFromASlowShipShakeTheThrower) {
  struct Case {
    int groupKts;
    int16_t selfDamage;
  } cases[] = {{12, 40 * 4 / 4}, {14, 40}, {15, 0}, {25, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groupKts);
    uint16_t id = db.add(kAswAnnex);
    annex_put16(db.rec(id), 2, 40);
    db.rec(id)[10] = 0;
    db.rec(id)[11] = 'D';
    Group* subs = test_records::MakeGroup('U', kSliver90 / 2, 1);
    Unit* sub = Target(subs, 'U', 5, 3);
    // The same ship takes the self-damage in each round of the loop, so it is cleared to keep the
    // rounds independent. The watch is on this ship, which keeps hits on the submarine out of the
    // sum.
    ship->Damage = 0;
    ours->Speed = static_cast<uint16_t>(c.groupKts);
    WatchHits watch(ship);
    FireASWWeapon(nullptr, ship, sub, nullptr, id, 4);
    EXPECT_EQ(gHitDp, c.selfDamage);
    free_Unit(sub);
  }
}

// The letter, written to byte 7 of the record, selects the kind of hit. Two B weapons of 50 give
// 100, but under A each counts for a sixteenth: 80 / 16 = 5, so two give 10. Q has no rule and
// delivers nothing, although its record holds the same 50 as B's.
TEST_F(Delivery, AirToGroundOrdnanceByDeliveryLetter) {
  struct Case {
    char letter;
    uint16_t word;
    int16_t kind;
  } cases[] = {{'B', 50, 5}, {'G', 30, 3}, {'A', 80, 9}, {'R', 40, 4}, {'Q', 50, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    uint16_t id = Bomb(c.word, 10, 100);
    db.rec(id)[7] = static_cast<uint8_t>(c.letter);
    Unit* t = Target(theirs, 'S', 10);
    WatchHits watch(t);
    AirToShip(nullptr, ship, t, nullptr, id, 2);
    EXPECT_EQ(gHitKind, c.kind);
    const int expected = c.letter == 'A' ? 2 * (80 / 16) : c.kind == 0 ? 0 : 2 * c.word;
    // For R only the kind is pinned; its damage total is left open.
    if (c.letter != 'R') {
      EXPECT_EQ(gHitDp, expected);
    }
    free_Unit(t);
  }
}

// In tenths the radii are 100 and 200. A U burst halves them for ships, to 50 and 100, so 40, 70
// and 120 give one of each outcome. An S burst halves them for submarines, so 80 damages one that
// a U burst at the same range sinks.
TEST_F(Delivery, NuclearBurstsByKindAndRadius) {
  struct Case {
    char burst;
    int tenths;
    char type;
    bool sinks;
    bool damaged;
  } cases[] = {
      // Kill radius 10 nm, damage radius 20 nm.
      {'U', 40, 'S', true, false},   // ships within half the kill radius
      {'U', 70, 'S', false, true},
      {'U', 120, 'S', false, false},
      {'U', 80, 'U', true, false},   // submarines within all of it
      {'U', 150, 'U', false, true},
      {'A', 10, 'U', false, false},  // an air burst spares submarines
      {'A', 80, 'S', true, false},
      {'S', 80, 'U', false, true},   // a surface burst halves the submarine radii
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.burst) + " " + std::to_string(c.tenths) + " " + c.type);
    uint16_t w = Nuke(100, 200, c.burst);
    Group* g = test_records::MakeGroup(c.type, kSliver90 / 2, 1);
    Unit* u = Target(g, c.type, c.tenths, c.type == 'U' ? 3 : 8);
    WatchHits watch(u);
    HandleNuke(ship, ship, w);
    // A damaging burst is a nuclear hit of 30 to 80 percent of what is left (its criticals may
    // still sink the unit); a killing one sinks it outright.
    EXPECT_EQ(gHitKind == 2 && gHitDp >= 300 && gHitDp <= 800, c.damaged);
    if (!c.damaged) {
      EXPECT_EQ(is_sinking(u), c.sinks);
      EXPECT_EQ(FindOrder(g, nullptr, kEvSinkingShip) != nullptr, c.sinks);
    }
    free_Unit(u);
  }
}

TEST_F(Delivery, NuclearBurstRemovesAircraftAndWeaponsAndGrantsReleaseOnce) {
  uint16_t w = Nuke(100, 200, 'A');
  Group* air = test_records::MakeGroup('A', kSliver90 / 2, 1);
  Unit* plane = Target(air, 'A', 100, 12);
  plane->Air = alloc_AirRec();
  plane->Air->Count = 4;
  uint16_t m = Missile({.surf = 1500, .speed = 600, .shipHit = 60, .guidance = 0x01});
  Unit* t = Target(theirs, 'S', 300);
  Group* missiles = LaunchMissile(nullptr, t, ship, nullptr, m, 1);
  ASSERT_NE(missiles, nullptr);
  // The missile flies 30 nm out; put it over the burst.
  missiles->Units->Lat = ship->Lat;
  missiles->Units->Lon = ship->Lon;
  HandleNuke(ship, ship, w);
  EXPECT_FALSE(IsValidPtr(plane));
  EXPECT_EQ(IdtoGroupPtr(missiles->Id), nullptr);
  EXPECT_EQ(BlueNukeFlag, 1);
  EXPECT_EQ(RedNukeFlag, 1);
  const std::string release = "Staff 0 4 0: The other side used them first, but now WE have Nuclear Release!!";
  EXPECT_EQ(CountCalls(release), 1);
  // The first burst raised both sides' flags and announced the release. This one finds the flags
  // already up, so the message count has to stay at 1.
  HandleNuke(ship, ship, w);
  EXPECT_EQ(CountCalls(release), 1);

  // A word that names no warhead bursts nothing.
  BlueNukeFlag = RedNukeFlag = 0;
  // The flags were cleared just before, because the earlier bursts left them at 1 and that would
  // hide whether these two calls raise them.
  HandleNuke(ship, ship, 1000);
  HandleNuke(ship, ship, 0xFFFF);
  EXPECT_EQ(BlueNukeFlag, 0);
}

TEST_F(Delivery, SinkingShipsEventIsMadeDueWhenABurstCatchesIt) {
  uint16_t w = Nuke(100, 200, 'S');
  Unit* other = Target(theirs, 'S', 20);
  ship->DamagePoints = 30000;
  SinkShip(other);
  // This event is posted to take the head of the queue in front of the sinking event, which the
  // next assertion confirms. Without it the sinking event could be the head itself, and the rule
  // that the head keeps its place would go untested.
  PostSeavaneEvent(ours, static_cast<int8_t>(kWholeGroup), kEvAttack, nullptr, kEventCountdown, 2);
  ASSERT_EQ(SeavaneEventHead->Flags & kEventTypeMask, kEvAttack);
  HandleNuke(ship, ship, w);
  ASSERT_NE(SeavaneEventHead, nullptr);
  // The head stays; the sinking event is right behind it, due now.
  const SeavaneEvent* second = SeavaneEventHead->Next;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Flags & kEventTypeMask, kEvSinkingShip);
  EXPECT_EQ(second->Time, GameTime);
}

TEST_F(Delivery, MissileAvoidanceOfAComputerAirGroup) {
  uint16_t id = Missile({.air = 300, .speed = 900, .airHit = 60, .guidance = 0x24});
  Group* air = test_records::MakeGroup('A', kSliver90 / 2, 1);
  Unit* plane = Target(air, 'A', 200, 12);
  plane->Air = alloc_AirRec();
  plane->Air->Count = 0;  // no aircraft left to count by
  Group* ourAir = test_records::MakeGroup('A', kSliver90 / 2, 0);
  Unit* fighter = Target(ourAir, 'A', 10, 12);
  Group* g = LaunchMissile(nullptr, fighter, plane, nullptr, id, 1);
  Unit* w = g->Units;
  MissileAvoidance(w);
  const SeavaneEvent* e = FindOrder(air, nullptr, kEvMissileAvoid);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->DataLen, kMissileAvoidPayloadSize);
  // The payload names the weapon by group id and unit number, not by pointer. A group that is gone
  // when the event comes due can then be recognised, since IdtoGroupPtr gives null for it.
  EXPECT_EQ(std::memcmp(e->Data, g->Id, 4), 0);
  EXPECT_EQ(e->Data[4], w->Number);
  EXPECT_EQ(annex_i16(e->Data, 6), w->Course);
  EXPECT_EQ(e->Data[8], 0xFF);
  EXPECT_EQ(e->Unit, plane->Number);
  // Only once while it is queued.
  MissileAvoidance(w);
  EXPECT_EQ(CountQueued(kEvMissileAvoid), 1);
}

}  // namespace
