// Weapon reach: in range or how far to close, the messages and questions it gives the player,
// the closing and intercept orders, and the air attack order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "combat/AttackPlanning.h"
#include "combat/WeaponReach.h"
#include "sim/EventQueue.h"
#include "sim/InterceptPath.h"
#include "tests/combat/WeaponsFixture.h"

namespace {

using weapons_fixture::Weapons;

// The target runs on while the weapon flies, so the range shrinks by targetKts / weaponKts: 400 *
// (1 - 30/600) is 380, and 200 * (1 - 30/900) is 193.3, cut to 193. A weapon speed of 0 leaves the
// range unreduced, and the result never falls below 0, as with a weapon slower than its target.
TEST(FindMaxAttackRange, RangeAgainstARunningTarget) {
  struct Case {
    int16_t weaponKts, targetKts, range, expected;
  } cases[] = {{600, 30, 400, 380}, {600, 0, 400, 400}, {0, 30, 400, 400}, {0, 0, -5, 0},
               {10, 30, 400, 0},    {900, 30, 200, 193}};
  for (const Case& c : cases)
    EXPECT_EQ(FindMaxAttackRange(c.weaponKts, c.targetKts, c.range), c.expected)
        << c.weaponKts << " " << c.targetKts << " " << c.range;
}

// Matches the start of a recorded call only, so a test may give just the part of a long message
// that matters to it.
bool Called(const std::string& prefix) {
  for (const std::string& c : fake_seam::calls)
    if (c.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string CallsText() {
  std::string s;
  for (const std::string& c : fake_seam::calls) s += c + "\n";
  return s;
}

// Returns the first queued event of this type for this group, or null. Flags carries more than the
// type, hence the mask. The event still belongs to the queue and must not be freed by the caller.
const SeavaneEvent* Queued(uint8_t type, const Group* owner) {
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if ((e->Flags & kEventTypeMask) == type && e->Group == owner) return e;
  return nullptr;
}

// Counts the events of all groups, so 0 means that nothing at all was posted.
int CountQueued() {
  int n = 0;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) ++n;
  return n;
}

class Reach : public Weapons {
 protected:
  void SetUp() override {
    Weapons::SetUp();
    // These are globals that outlive a test, so a value left by an earlier one would change who is
    // asked and which target type is used.
    AutomaticAttack = 0;
    AirTargetType = 0;
    ours = test_records::MakeGroup('S', kSliver90 / 2);
    ours->SpeedDU = NM_DU(20);
    ship = test_records::MakeUnit(ours, 'S');
    theirs = test_records::MakeGroup('S', kSliver90 / 2, 1);
  }
  void TearDown() override {
    AutomaticAttack = 0;
    Weapons::TearDown();
  }
  // A target unit at a range (tenths) from our first unit; the group centre goes with it.
  Unit* Target(Group* g, char type, int tenths, uint8_t contact = 2) {
    Unit* t = test_records::MakeUnit(g, type);
    t->Contact = contact;
    t->DamagePoints = 100;
    PlaceAt(t, ship, tenths);
    g->Lat = t->Lat;
    g->Lon = t->Lon;
    return t;
  }
  // CheckGroupWeapons takes its input from the global WR and leaves its findings there too, so
  // tests read WR.BestRange, WR.TargetUnit and the in-range fields after the call.
  uint8_t Check(Group* attacker, Group* target, int8_t kind) {
    WR.Attacker = attacker;
    WR.Target = target;
    WR.Kind = kind;
    return CheckGroupWeapons();
  }
  uint16_t AntiShip(int surfTenths) {
    MissileSpec ssm;
    ssm.surf = uint16_t(surfTenths);
    ssm.shipHit = 70;
    ssm.guidance = 2;
    return Missile(ssm);
  }
  Group* ours = nullptr;
  Unit* ship = nullptr;
  Group* theirs = nullptr;
};

// The target stands at 15 miles, 150 in tenths. A missile in range is reported through
// MissileInRange with the class left at 0; a gun or torpedo does the reverse. The torpedo is found
// under the missile kind and reaches by its longer range of 150, not by its 60.
TEST_F(Reach, InRangeByClass) {
  Target(theirs, 'S', 150);
  struct Case {
    const char* what;
    uint16_t weapon;
    int8_t kind;
    uint8_t result, missile, cls;
  } cases[] = {
      {"anti-ship missile reaching", AntiShip(200), kReachAsuwMissiles, 1, 1, 0},
      {"anti-ship missile short", AntiShip(100), kReachAsuwMissiles, 0, 0, 0},
      {"gun reaching", Gun(160, 0, 50, 0), kReachAsuwGuns, 1, 0, kInRangeGun},
      {"torpedo reaching", Torpedo(0, 100, 60, 150), kReachAsuwMissiles, 1, 0, kInRangeTorpedo},
  };
  for (const Case& c : cases) {
    del_MntRec_list(ship->Mounts);
    // The list has just been freed, so the pointer must be cleared before AddMount works on it
    // again.
    ship->Mounts = nullptr;
    AddMount(ship, c.weapon, {4});
    // Answer 0 is a no, so the case that falls short of the target posts no closing order.
    fake_seam::staff_answer = 0;
    EXPECT_EQ(Check(ours, theirs, c.kind), c.result) << c.what;
    EXPECT_EQ(WR.MissileInRange, c.missile) << c.what;
    EXPECT_EQ(WR.InRangeClass, c.cls) << c.what;
  }
}

TEST_F(Reach, OutOfRangeThePlayerIsAskedToCloseAndYesPostsTheIntercept) {
  Unit* t = Target(theirs, 'S', 250);
  AddMount(ship, AntiShip(200), {8});
  fake_seam::staff_answer = 2;
  EXPECT_EQ(Check(ours, theirs, kReachAsuwMissiles), 0);
  // The group closes to one mile inside its reach of 20, so from 25 miles it has 25 - 19 = 6 to
  // go.
  EXPECT_TRUE(Called("Staff 0 2 0: Sir, we are out of range.  The group must close 6 NM before we are in range.  "
                     "Should we close and attack?"))
      << CallsText();
  EXPECT_TRUE(Called("CleanUpAfterStaff"));
  EXPECT_EQ(WR.BestRange, 20);
  EXPECT_EQ(WR.TargetUnit, t);
  const SeavaneEvent* e = Queued(kEvIntercept, ours);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Unit, kWholeGroup);
  ASSERT_EQ(e->DataLen, kClosingPayloadSize);
  // Payload of the closing order: target group id in bytes 0 to 3, target unit number in 4, the
  // distance to close to as a word at 6, and the closing class in 9. The remaining bytes must be
  // zero.
  const uint8_t* p = e->Data;
  EXPECT_EQ(std::memcmp(p, theirs->Id, 4), 0);
  EXPECT_EQ(p[4], t->Number);
  EXPECT_EQ(annex_i16(p, 6), 19);
  EXPECT_EQ(p[9], kCloseMissile);
  for (int off : {5, 8, 10, 11}) EXPECT_EQ(p[off], 0) << off;
  ASSERT_NE(ours->Path, nullptr) << "an intercept path";
  // The path needs two points or more: the group's present position first, then where it is to go.
  ASSERT_NE(ours->Path->Next, nullptr);
  EXPECT_EQ(ours->Path->Lat, ours->Lat);
}

TEST_F(Reach, NoIsAnsweredWithNothing) {
  Target(theirs, 'S', 250);
  AddMount(ship, AntiShip(200), {8});
  fake_seam::staff_answer = 0;
  EXPECT_EQ(Check(ours, theirs, kReachAsuwMissiles), 0);
  EXPECT_TRUE(Called("Staff 0 2 0:"));
  EXPECT_EQ(CountQueued(), 0);
  EXPECT_EQ(ours->Path, nullptr);
  // Yes, but the game was given up meanwhile (a new game chosen from the menu).
  fake_seam::staff_answer = 2;
  // The yes still stands in staff_answer, so it is this flag alone that must keep the order and
  // the path from being made.
  StartOverAgain = 128;
  EXPECT_EQ(Check(ours, theirs, kReachAsuwMissiles), 0);
  EXPECT_EQ(CountQueued(), 0);
  EXPECT_EQ(ours->Path, nullptr);
}

TEST_F(Reach, ClosingClassOfASWWeaponsIsThePlanningKindToUseOnArrival) {
  theirs->Type = 'U';
  struct Case {
    char delivery;
    uint8_t cls;
  } cases[] = {{'D', kCloseAsw}, {'M', kCloseAsw}, {'S', kCloseStandOffAsw}};
  Target(theirs, 'U', 300);
  for (const Case& c : cases) {
    // Each case starts from an empty queue, or Queued would find the order of the case before. The
    // head is changed directly here, so the queue code has to be told through
    // NoteSeavaneQueueChange.
    del_SeavaneEvent_list(SeavaneEventHead);
    SeavaneEventHead = nullptr;
    NoteSeavaneQueueChange();
    del_MntRec_list(ship->Mounts);
    ship->Mounts = nullptr;
    AddMount(ship, Asw(100, 100, 0, c.delivery), {4});
    fake_seam::staff_answer = 2;
    EXPECT_EQ(Check(ours, theirs, kReachAsw), 0);
    const SeavaneEvent* e = Queued(kEvIntercept, ours);
    ASSERT_NE(e, nullptr) << c.delivery;
    EXPECT_EQ(e->Data[9], c.cls) << c.delivery;
    // The weapon reaches 10 miles and the order stops one mile inside that, at 9, which leaves 21
    // of the 30 miles to close.
    EXPECT_EQ(annex_i16(e->Data, 6), 30 - 21) << c.delivery;
  }
}

// The ship carries no mounts, so the result is 0 in every case; only the box differs. It appears
// for side 0 with automatic attack off, and either condition failing silences it. The wording
// follows the kind of attack, ASuW or AAW.
TEST_F(Reach, NoWeaponsBoxForThePlayerOnly) {
  Target(theirs, 'S', 100);
  struct Case {
    uint8_t side;
    uint8_t automatic;
    bool box;
  } cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    fake_seam::calls.clear();
    ours->Side = c.side;
    AutomaticAttack = c.automatic;
    EXPECT_EQ(Check(ours, theirs, kReachAsuwGuns), 0);
    EXPECT_EQ(Called("MessageBox No Weapons [OK]: Sir, we have no weapons to conduct an ASuW attack."), c.box)
        << int(c.side) << " " << int(c.automatic) << "\n" << CallsText();
  }
  fake_seam::calls.clear();
  ours->Side = 0;
  AutomaticAttack = 0;
  theirs->Type = 'A';
  Target(theirs, 'A', 100);
  EXPECT_EQ(Check(ours, theirs, kReachAaw), 0);
  EXPECT_TRUE(Called("MessageBox No Weapons [OK]: Sir, we have no weapons to conduct an AAW attack."));
}

TEST_F(Reach, ComputerAndAirGroupsAreNotAsked) {
  Target(theirs, 'S', 250);
  AddMount(ship, AntiShip(200), {8});
  // The two cases take the conditions apart: a ship group of side 1, then an air group of side 0.
  // Either one is enough to suppress the question.
  for (uint8_t side : {1, 0}) {
    ours->Side = side;
    ours->Type = side == 1 ? 'S' : 'A';
    fake_seam::calls.clear();
    EXPECT_EQ(Check(ours, theirs, kReachAsuwMissiles), 0);
    EXPECT_TRUE(fake_seam::calls.empty()) << CallsText();
    EXPECT_EQ(WR.BestRange, 20) << "the reach is still reported";
  }
}

// The weapon does bear on ships, so the box for having no weapons must stay away, yet it yields no
// distance to close to, so no question is put either. The waiting yes would post an order if one
// were.
TEST_F(Reach, WeaponsWithoutAClosingDistanceGiveNoQuestion) {
  Target(theirs, 'S', 250, 4);  // held only as a region
  MissileSpec inSight;
  inSight.air = 150;
  inSight.shipHit = 40;
  AddMount(ship, Missile(inSight), {8});
  fake_seam::staff_answer = 2;
  EXPECT_EQ(Check(ours, theirs, kReachAsuwGuns), 0);
  EXPECT_TRUE(fake_seam::calls.empty()) << CallsText();
  EXPECT_EQ(CountQueued(), 0);
}

// A base cannot move, so it gets a plain statement with range and bearing in place of the
// question, and no order follows.
TEST_F(Reach, ABaseIsToldItIsOutOfRange) {
  ours->Type = 'a';
  ship->Type = 'a';
  Target(theirs, 'S', 250);
  AddMount(ship, AntiShip(200), {8});
  EXPECT_EQ(Check(ours, theirs, kReachAsuwMissiles), 0);
  EXPECT_TRUE(Called("Staff 0 4 0: Sir, maximum ASuW attack range for this Group is 20 NM.  Target range is 25 NM "
                     "at a bearing of 180 degrees.  We are out of range!"))
      << CallsText();
  EXPECT_EQ(CountQueued(), 0);
}

class AirAttack : public Reach {
 protected:
  void SetUp() override {
    Reach::SetUp();
    plane = db.add(kPlaneAnnex);
    // Ten speeds are stored as words from offset 12 on, rising by 20 from 310 to 490. All of them
    // differ, so a test can tell which one an order picked.
    annex_put16(db.rec(plane), 12, 310);  // first listed speed
    for (int i = 1; i < 10; ++i) annex_put16(db.rec(plane), 12 + 2 * i, uint16_t(310 + 20 * i));
    air = test_records::MakeGroup('A', kSliver90 / 2);
    flight = test_records::MakeUnit(air, 'A');
    flight->Class = plane;
    flight->Air = alloc_AirRec();
    flight->Air->Count = 2;
    flight->Air->SpeedSetting = 0;
    flight->AirState = 3;
    air->SpeedDU = NM_DU(300);
    // Target measures its ranges from ship, so from here on they count from the aircraft and not
    // from the surface ship made by Reach.
    ship = flight;
  }
  // Two air-to-surface missiles of 12 nm.
  void ArmWithAirToSurfaceMissiles() {
    MissileSpec asm_;
    asm_.surf = 120;
    asm_.shipHit = 60;
    AddMount(flight, Missile(asm_), {2});
  }
  uint16_t plane = 0;
  Group* air = nullptr;
  Unit* flight = nullptr;
};

// Against a submarine the aircraft do not fly an intercept. They get a one-point path over the
// target with a speed and altitude order attached to that point, and an air attack event waits in
// the queue for their arrival.
TEST_F(AirAttack, OutOfReachOfASubmarineTheAircraftOrbitOverItAndSearch) {
  theirs->Type = 'U';
  Target(theirs, 'U', 300);
  // The range argument of 50 is the 5 miles quoted in the question.
  AddMount(flight, Torpedo(150, 0, 50, 0), {2});
  fake_seam::staff_answer = 2;
  EXPECT_EQ(AirAttacker(air, theirs, 0), 1);
  EXPECT_TRUE(Called("GetTargetType"));
  EXPECT_TRUE(Called("Staff 0 1538 0: Sir, the effective attack range for these aircraft is 5 NM.  Target range is "
                     "30 NM.  Should we close and attack?"))
      << CallsText();
  EXPECT_EQ(flight->AirState, 0);
  ASSERT_NE(air->Path, nullptr);
  EXPECT_EQ(air->Path->Next, nullptr) << "a single point";
  EXPECT_EQ(air->Path->Lat, theirs->Lat);
  EXPECT_EQ(air->Path->Lon, theirs->Lon);
  const SeavaneEvent* order = air->Path->Events;
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->Flags, kEvAltSpeed);
  EXPECT_EQ(order->Group, air);
  ASSERT_EQ(order->DataLen, 4u);
  // The speed is the first one listed for this aircraft, 310, read from the annex record filled in
  // by SetUp.
  EXPECT_EQ(annex_u16(order->Data, 0), 310);
  EXPECT_EQ(order->Data[2], 12);
  EXPECT_EQ(order->Data[3], 0);
  const SeavaneEvent* e = Queued(kEvAirAttack, air);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->DataLen, kClosingPayloadSize);
  EXPECT_EQ(std::memcmp(e->Data, theirs->Id, 4), 0);
  // Whole-number division: 5 / 2 gives 2.
  EXPECT_EQ(annex_i16(e->Data, 4), 2) << "half the attack range of 5 nm";
  EXPECT_EQ(e->Data[6], kAttackAsw);
  EXPECT_EQ(e->Data[7], 2);
  for (int off : {8, 9, 10, 11}) EXPECT_EQ(e->Data[off], 0) << off;
  EXPECT_EQ(air->Course, 180);
  EXPECT_EQ(flight->Air->SpeedSetting, 1);
  EXPECT_EQ(Queued(kEvIntercept, air), nullptr);
}

TEST_F(AirAttack, OutOfReachOfShipsTheAircraftIntercept) {
  Unit* t = Target(theirs, 'S', 400);
  ArmWithAirToSurfaceMissiles();
  // The last argument of 1 lets the attack go ahead without questions, even for a group of the
  // player's side.
  EXPECT_EQ(AirAttacker(air, theirs, 1), 1);
  EXPECT_FALSE(Called("Staff"));
  const SeavaneEvent* e = Queued(kEvIntercept, air);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Data[4], t->Number);
  // Aircraft close to the full 12 miles of their missiles, without the one-mile margin that the
  // ship orders above keep.
  EXPECT_EQ(annex_i16(e->Data, 6), 12);
  EXPECT_EQ(e->Data[9], kAttackStrike);
  for (int off : {5, 8, 10, 11}) EXPECT_EQ(e->Data[off], 0) << off;
  ASSERT_NE(air->Path, nullptr);
  EXPECT_EQ(flight->AirState, 3) << "no question, the flight state stays";
}

TEST_F(AirAttack, InRangeThePlayersAttackGoesToWeaponsAllocationTheComputersIsPosted) {
  Target(theirs, 'S', 100);
  ArmWithAirToSurfaceMissiles();
  EXPECT_EQ(AirAttacker(air, theirs, 0), 1);
  EXPECT_TRUE(Called("WeaponAllocation " + std::string(air->Id) + " " + std::string(theirs->Id) + " 1 4"))
      << CallsText();
  // The plan is one leading byte followed by a single attack entry.
  ASSERT_EQ(fake_seam::allocation_plan.size(), 1u + kAttackEntrySize);
  EXPECT_EQ(CountQueued(), 0) << "the dialog was cancelled";

  // The sides are swapped so that the two groups remain opposed, now with the computer attacking.
  air->Side = 1;
  theirs->Side = 0;
  fake_seam::calls.clear();
  EXPECT_EQ(AirAttacker(air, theirs, 1), 1);
  EXPECT_FALSE(Called("WeaponAllocation"));
  const SeavaneEvent* e = Queued(kEvAttack, air);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Data[0], 1);
}

TEST_F(AirAttack, ChosenTargetTypeAndCancel) {
  Target(theirs, 'S', 100);
  ArmWithAirToSurfaceMissiles();
  // Answer -1 cancels the choice of target type, and the attack ends with 0 before any weapons are
  // allocated.
  fake_seam::target_type_answer = -1;
  EXPECT_EQ(AirAttacker(air, theirs, 0), 0);
  EXPECT_FALSE(Called("WeaponAllocation"));
  // A type chosen beforehand is used once, without asking.
  fake_seam::calls.clear();
  // The fake would still answer -1, so the result of 1 also shows that the preset type was used
  // instead of asking. It is cleared to 0 afterwards, so the next attack asks again.
  AirTargetType = 'S';
  EXPECT_EQ(AirAttacker(air, theirs, 0), 1);
  EXPECT_FALSE(Called("GetTargetType"));
  EXPECT_EQ(AirTargetType, 0);
}

// The target is 20 miles off and the cannon reach 3. Whether the group closes at all depends on
// its AirWpnRange: 6 is still too short and gives 0 with no order, while 7 gives 1 and an
// intercept.
TEST_F(AirAttack, AComputerGroupWithShortAirReachGivesUpOnAMissile) {
  air->Side = 1;
  theirs->Side = 0;
  theirs->Type = 'M';
  Target(theirs, 'M', 200);
  flight->Air->Spare14 = 4;  // cannon only
  struct Case {
    int16_t airWpnRange;
    int16_t result;
  } cases[] = {{3, 0}, {6, 0}, {7, 1}};
  for (const Case& c : cases) {
    del_SeavaneEvent_list(SeavaneEventHead);
    SeavaneEventHead = nullptr;
    NoteSeavaneQueueChange();
    air->AirWpnRange = c.airWpnRange;
    EXPECT_EQ(AirAttacker(air, theirs, 1), c.result) << c.airWpnRange;
    EXPECT_EQ(WR.BestRange, 3);
    EXPECT_EQ(Queued(kEvIntercept, air) != nullptr, c.result == 1) << c.airWpnRange;
  }
}

TEST_F(AirAttack, AnExactFixIsAskedForWhenTheTargetIsARegion) {
  // Known belongs to the group and is what triggers this question; the unit made below keeps the
  // ordinary contact of 2.
  theirs->Known = 4;
  Target(theirs, 'S', 400);
  ArmWithAirToSurfaceMissiles();
  fake_seam::staff_answer = 0;
  EXPECT_EQ(AirAttacker(air, theirs, 0), 0);
  EXPECT_TRUE(Called("Staff 0 1538 0: Sir, we don't have an exact fix on the target, should we attempt to locate "
                     "and attack this target?"))
      << CallsText();
  EXPECT_EQ(CountQueued(), 0);
}

// Uses no fixture, so it clears the game itself at both ends and sets up the trig tables that the
// range and position calculations need.
TEST(InterceptPath, StartAndMeetingPointOrNone) {
  test_records::ClearGame();
  UseComputedTrigTables();
  Group* chaser = test_records::MakeGroup('S', kSliver90 / 2);
  chaser->SpeedDU = NM_DU(30);
  Group* target = test_records::MakeGroup('S', kSliver90 / 2 + 300000, 1);
  target->SpeedDU = NM_DU(10);
  target->CourseSliver = kSliver90;  // east
  // Both start at -1 so that the checks below show they were filled in. The later calls pass null
  // for results they do not want.
  int32_t course = -1, seconds = -1;
  PathRec* path = MakeInterceptPath(chaser, target, nullptr, &course, &seconds, 0);
  ASSERT_NE(path, nullptr);
  ASSERT_NE(path->Next, nullptr);
  EXPECT_EQ(path->Next->Next, nullptr);
  EXPECT_EQ(path->Lat, chaser->Lat);
  // The target lies to the south and moves east, so the course that meets it must fall between
  // east and south.
  EXPECT_GT(course, kSliver90);
  EXPECT_LT(course, kSliver180);
  EXPECT_GT(seconds, 0);
  // The meeting point lies where the target will be by then.
  int32_t lon = target->Lon, lat = target->Lat;
  // Speed is per hour and the time is in seconds, hence the 3600. The product is formed in 64 bits
  // because it can exceed 32 before the division.
  NewPos(&lon, &lat, target->CourseSliver, int32_t(int64_t{target->SpeedDU} * seconds / 3600));
  int32_t miss = 0, b = 0;
  FindRangeBearing(path->Next->Lat, path->Next->Lon, lat, lon, &miss, &b);
  EXPECT_LT(miss, NM_DU(1));
  // The path belongs to the caller, who must free it.
  del_PathRec_list(path);

  // A lead stops short of the target.
  target->SpeedDU = 0;
  path = MakeInterceptPath(chaser, target, nullptr, nullptr, &seconds, 10);
  ASSERT_NE(path, nullptr);
  int32_t left = 0;
  FindRangeBearing(path->Next->Lat, path->Next->Lon, target->Lat, target->Lon, &left, &b);
  EXPECT_NEAR(DU_NM(left), 10, 1);
  del_PathRec_list(path);

  // A faster target running away: no intercept.
  target->SpeedDU = NM_DU(40);
  target->CourseSliver = kSliver180;
  EXPECT_EQ(MakeInterceptPath(chaser, target, nullptr, nullptr, nullptr, 0), nullptr);
  test_records::ClearGame();
}

}  // namespace
