// Air patrols, repeated air operations and refuelling: when a patrol leaves station and is
// relieved, the patrols a group starts with, the cadence of a repeated operation, how a tanker
// shares its fuel, and the airborne endurance the staff reads.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "sim/AirOperations.h"
#include "sim/AirPatrols.h"
#include "sim/AirRefuelling.h"
#include "sim/Doctrine.h"
#include "sim/EventQueue.h"
#include "sim/InitialAirPatrols.h"
#include "sim/RepeatedAirOperations.h"
#include "sim/StaffWarnings.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Records.h"
#include "tests/sim/AirFixture.h"

namespace {

using air_fixture::AirWorld;
using air_fixture::PlaneFigures;

// One degree of latitude is 60 nm, so this factor suits north-south offsets such as the dLat of
// AirUnit; a negative offset lies to the north.
constexpr int32_t kSliversPerNm = kSliversPerDegree / 60;

// An aircraft unit of type plane in group g, count aircraft, with fuel and a home.
Unit* AirUnit(Group* g, uint16_t plane, int count, int32_t refuel, Unit* home, int32_t dLat = 0) {
  // The count is narrowed to one byte, so 255 is the largest flight this can build. It goes into
  // both Count and CountStart, so the unit begins without losses.
  Unit* u = test_records::MakeUnit(g, 'A', dLat);
  u->Class = plane;
  u->Air = alloc_AirRec();
  u->Air->Count = static_cast<uint8_t>(count);
  u->Air->CountStart = static_cast<uint8_t>(count);
  u->Air->RefuelFuel = refuel;
  u->Air->Home = home;
  return u;
}

// Gives the unit a mount record naming the loadout. In the refuelling tests tanker and receiver
// share one aircraft type, and this loadout is what tells them apart.
void GiveLoadout(Unit* u, uint16_t loadout) {
  u->Mounts = alloc_MntRec();
  u->Mounts->Mount = loadout;
}

class AirPatrols : public AirWorld {};

// Brackets the moment of departure. At 450 kts the 300 nm home take 300 * 3600 / 450 = 2400 s, and
// the two cases lie either side of 2400 + 450 = 2850 s: with 2849 s of fuel the patrol leaves,
// with 2850 s it stays.
TEST_F(AirPatrols, APatrolLeavesStationWhenItsFuelJustBringsItHomeAndIsRelievedLater) {
  PlaneFigures figures;
  figures.cruise = 450;
  // The aircraft type is made once, ahead of the loop, and both cases use it, so it has to outlive
  // ClearGame. Ship and unit do not, and are built again for each case.
  const uint16_t plane = Plane(figures);
  struct Case {
    int32_t seconds;  // RefuelFuel / 4
    bool leaves;
  };
  for (const Case& c : {Case{2849, true}, Case{2850, false}}) {
    SCOPED_TRACE(c.seconds);
    test_records::ClearGame();
    Unit* ship = Host('S', ShipClass(1));
    // 300 nm and a little more north of the ship: 300 whole nm.
    Unit* u = AirUnit(ship->Group, plane, 1, 4 * c.seconds, ship, -(300 * kSliversPerNm + kSliversPerNm / 2));
    // Checks the geometry first: the extra half mile keeps the truncated range at 300, so rounding
    // in the positions cannot shift the fuel limit under test.
    int32_t range = 0, bearing = 0;
    FindRangeBearing(u->Lat, u->Lon, ship->Lat, ship->Lon, &range, &bearing);
    ASSERT_EQ(range / kDuPerNm, 300);
    SeavaneEvent* patrol = PostSeavaneEvent(ship->Group, static_cast<int8_t>(u->Number), kEvAirPatrol,
                                            NewAirPatrolOrder(plane, 5, 4, 1, kPatrolOnStation, 1, 1), kEventNow, 0);
    // A second event for the same unit, due much later. It shows below that a patrol leaving
    // station also takes its pending formation edit out of the queue.
    PostSeavaneEvent(ship->Group, static_cast<int8_t>(u->Number), kEvFormationEdit, nullptr, kEventCountdown, 500);
    ProcessEvents();
    if (!c.leaves) {
      EXPECT_EQ(patrol->Data[5], kPatrolOnStation);
      // A patrol that stays keeps its phase and looks at its fuel again a minute later.
      EXPECT_EQ(patrol->Time, GameTime + 60);
      continue;
    }
    EXPECT_EQ(patrol->Data[5], kPatrolGoingHome);
    EXPECT_EQ(patrol->Time, GameTime + 1);
    EXPECT_EQ(u->Station, 20);
    EXPECT_EQ(u->AirState, 5);
    EXPECT_EQ(Queued(kEvFormationEdit), 0);
    int reliefs = 0;
    // The patrol going home keeps its own event, so that one is skipped and what remains must be
    // the single relief. The relief starts in the launch phase and is posted for the whole group,
    // since no unit flies it yet.
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
      if (SeavaneEventType(e) != kEvAirPatrol || e == patrol) continue;
      ++reliefs;
      EXPECT_EQ(e->Data[5], kPatrolLaunch);
      EXPECT_EQ(e->Time, GameTime + 45);
      EXPECT_EQ(e->Unit, kWholeGroup);
    }
    EXPECT_EQ(reliefs, 1);
  }
}

// A quarter of a mile from its ship the patrol is close enough to land: its patrol event ends and
// a landing event takes over.
TEST_F(AirPatrols, APatrolGoingHomeLandsWhenClose) {
  const uint16_t plane = Plane(PlaneFigures{});
  Unit* ship = Host('S', ShipClass(1));
  Unit* u = AirUnit(ship->Group, plane, 1, 50000, ship, -kSliversPerNm / 4);
  u->Speed = 450;
  SeavaneEvent* patrol = PostSeavaneEvent(ship->Group, static_cast<int8_t>(u->Number), kEvAirPatrol,
                                          NewAirPatrolOrder(plane, 5, 4, 1, kPatrolGoingHome, 1, 1), kEventNow, 0);
  (void)patrol;
  ProcessEvents();
  EXPECT_EQ(Queued(kEvAirPatrol), 0);
  SeavaneEvent* land = FirstQueued(kEvLandAir);
  ASSERT_NE(land, nullptr);
  // The landing order names its deck by group id and unit number, in bytes 0 and 4, and the
  // landing unit in byte 6. The first two characters of the id are compared.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(land->Data), 2), std::string(ship->Group->Id, 2));
  EXPECT_EQ(land->Data[4], ship->Number);
  EXPECT_EQ(land->Data[5], 0);
  EXPECT_EQ(land->Data[6], u->Number);
  EXPECT_EQ(u->Air->Fuel, 1024);
}

// The home ship is sinking, and so is the first ship of the other group. The search for a deck
// must therefore pass over a nearby ship that cannot take aircraft and go on to the next unit of
// the same group.
TEST_F(AirPatrols, APatrolWhoseShipSankLandsOnTheNearestDeckOfAnotherGroup) {
  const uint16_t plane = Plane(PlaneFigures{});
  Unit* ship = Host('S', ShipClass(1));
  Unit* other = Host('S', ShipClass(1), 0x1000000 + 2000, 0, "Other");
  HostIn(other->Group, 'S', ShipClass(1), "Second");
  Unit* deck = other->Group->Units->GroupNext;  // unit 1 of the other group
  other->Damage = other->DamagePoints;          // sinking: only the second ship takes aircraft
  Unit* u = AirUnit(ship->Group, plane, 1, 100, ship, -kSliversPerNm / 4);
  // Damage equal to DamagePoints marks the ship as sinking while its record stays in place, so the
  // unit's Home still points to a live record that must be refused.
  ship->Damage = ship->DamagePoints;
  PostSeavaneEvent(ship->Group, static_cast<int8_t>(u->Number), kEvAirPatrol,
                   NewAirPatrolOrder(plane, 5, 4, 1, kPatrolGoingHome, 1, 1), kEventNow, 0);
  ProcessEvents();
  // Home itself is changed, not just the landing order, so both must name the same deck.
  EXPECT_EQ(u->Air->Home, deck);
  SeavaneEvent* land = FirstQueued(kEvLandAir);
  ASSERT_NE(land, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(land->Data), 2), std::string(other->Group->Id, 2));
  EXPECT_EQ(land->Data[4], deck->Number);
}

// The three escorts carry 3 + 2 + 2 = 7 helicopters, and half of that, rounded down, is 3 patrols
// of one aircraft. Counting the carrier's 4 as well would give 11 / 2 = 5, so the expected 3 also
// proves that the carrier's aircraft are left out.
TEST_F(AirPatrols, GroupsStartWithPatrolsOfHalfTheirEscortsAircraft) {
  PlaneFigures heli;
  heli.letter = 'H';
  heli.shortType = 3;
  const uint16_t helo = Plane(heli);
  Loadout(helo, 17, 200);
  Loadout(helo, 18, 250);
  const uint16_t fighter = Plane(PlaneFigures{});
  struct Case {
    uint8_t side;
    uint8_t autoPatrols;
    int patrols;
  };
  // Side 1 gets its patrols with the option off; side 0 gets them only with the option on.
  for (const Case& c : {Case{1, 0, 3}, Case{0, 0, 0}, Case{0, 1, 3}}) {
    SCOPED_TRACE(int(c.side) * 10 + c.autoPatrols);
    test_records::ClearGame();
    GameOptions[kOptAutoAirPatrols] = c.autoPatrols;
    Unit* carrier = Host('C', ShipClass(7), 0x1000000, c.side);
    Batch(carrier, fighter, kNoAnnex, 12);  // a carrier's wing makes no patrols
    Batch(carrier, helo, kNoAnnex, 4);
    for (int n : {3, 2, 2}) Batch(HostIn(carrier->Group, 'S', ShipClass(1)), helo, kNoAnnex, n);
    CreateInitialAirPatrols();
    EXPECT_EQ(Queued(kEvAirPatrol), c.patrols);
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
      // The aircraft type is stored low byte first in bytes 0 and 1. Comparing it with helo shows
      // that no patrol was made for the fighters.
      EXPECT_EQ(e->Data[0] | e->Data[1] << 8, helo);
      // The helicopter has loadouts for both 17 and 18, and the order must carry 18.
      EXPECT_EQ(e->Data[2], 18);
      EXPECT_EQ(e->Data[3], 2);
      EXPECT_EQ(e->Data[4], 1);
      EXPECT_EQ(e->Data[5], kPatrolLaunch);
      // Byte 6 holds exactly one bit, and it is among the lowest four. Byte 7 also holds exactly
      // one bit. Which bit is set is left open, so the test does not depend on the choice made.
      EXPECT_EQ(__builtin_popcount(e->Data[6]), 1);
      EXPECT_LT(e->Data[6], 16);
      EXPECT_EQ(__builtin_popcount(e->Data[7]), 1);
    }
  }
}

// The slot is not simply the first role in the list: roles 7 and 12 give slot 3, while 12 and 14
// give slot 12. Byte 3 is 4 here, against 2 for the helicopters in the test before.
TEST_F(AirPatrols, OtherTypesFlyHighPatrolsOnTheSlotTheirLoadoutsGive) {
  struct Case {
    std::vector<int> roles;
    int slot;
  };
  const Case cases[] = {{{3, 9}, 0}, {{7, 12}, 3}, {{12, 14}, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    test_records::ClearGame();
    const uint16_t plane = Plane(PlaneFigures{});
    for (int r : c.roles) Loadout(plane, r, 500);
    Unit* escort = Host('S', ShipClass(1), 0x1000000, 1);
    Batch(escort, plane, kNoAnnex, 2);
    CreateInitialAirPatrols();
    SeavaneEvent* e = FirstQueued(kEvAirPatrol);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Data[2], c.slot);
    EXPECT_EQ(e->Data[3], 4);
  }
}

// Twelve types with two aircraft each give one patrol per type. A table of fixed, smaller size for
// the types would drop some of them and fail the count.
TEST_F(AirPatrols, AnyNumberOfAircraftTypesGetsItsPatrols) {
  Unit* escort = Host('S', ShipClass(1), 0x1000000, 1);
  for (int i = 0; i < 12; ++i) {
    const uint16_t plane = Plane(PlaneFigures{});
    Loadout(plane, 5, 500);
    Batch(escort, plane, kNoAnnex, 2);
  }
  CreateInitialAirPatrols();
  EXPECT_EQ(Queued(kEvAirPatrol), 12);
}

// With its only batch still readying, the patrol must neither launch nor give up: it keeps the
// launch phase, posts no launch and tries again 1800 s later.
TEST_F(AirPatrols, APatrolWithoutReadyAircraftWaitsHalfAnHour) {
  const uint16_t plane = Plane(PlaneFigures{});
  const uint16_t lo = Loadout(plane, 5, 500);
  Unit* ship = Host('S', ShipClass(1));
  Batch(ship, plane, lo, 2, 1);  // readying
  SeavaneEvent* patrol =
      PostSeavaneEvent(ship->Group, -1, kEvAirPatrol, NewAirPatrolOrder(plane, 5, 4, 1, 0, 1, 1), kEventNow, 0);
  ProcessEvents();
  EXPECT_EQ(patrol->Data[5], kPatrolLaunch);
  EXPECT_EQ(patrol->Time, GameTime + 1800);
  EXPECT_EQ(Queued(kEvLaunchAir), 0);
}

// A file-level counter, because the event handler is a plain function and cannot reach the
// fixture. RepeatedOperations sets it back to 0 before each of its tests.
int launches = 0;
int16_t CountLaunch(SeavaneEvent*, EventData) {
  ++launches;
  return 0;
}

// Both patrols are due at the same moment and each wants one aircraft, while each ship has a batch
// of one. If the second patrol counted on the batch the first has already taken, only one would
// get up.
TEST_F(AirPatrols, TwoPatrolsAfterTheSameBatchBothGetAircraft) {
  const uint16_t plane = Plane(PlaneFigures{});
  const uint16_t lo = Loadout(plane, 5, 500);
  Unit* first = Host('S', ShipClass(1));
  Unit* second = HostIn(first->Group, 'S', ShipClass(1));
  Batch(first, plane, lo, 1);
  Batch(second, plane, lo, 1);
  for (int i = 0; i < 2; ++i)
    PostSeavaneEvent(first->Group, -1, kEvAirPatrol, NewAirPatrolOrder(plane, 5, 4, 1, 0, 1, 1), kEventNow, 0);
  RunEventsUntil(GameTime + 300);
  int up = 0;
  // Adds 1 for each unit of the group that has an air record and is in state 0; the ships have no
  // air record and add nothing.
  for (Unit* u = first->Group->Units; u; u = u->GroupNext) up += u->Air && u->AirState == 0;
  EXPECT_EQ(up, 2);
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (SeavaneEventType(e) == kEvAirPatrol) EXPECT_EQ(e->Data[5], kPatrolOnStation);
}

// Replaces the launch handler with CountLaunch, so a launch is counted instead of carried out.
// That is why these tests can give the carrier no aircraft at all.
class RepeatedOperations : public AirWorld {
 protected:
  void SetUp() override {
    AirWorld::SetUp();
    launches = 0;
    SetSeavaneEventHandler(kEvLaunchAir, CountLaunch);
  }
  void TearDown() override {
    // Takes the counting handler out again, so that it does not stay installed for tests that run
    // later.
    SetSeavaneEventHandler(kEvLaunchAir, nullptr);
    AirWorld::TearDown();
  }
  // A repeat list of one record: a patrol, or a strike on target.
  SeavaneEvent* Repeat(Unit* carrier, uint16_t plane, uint16_t hours, uint16_t variance, const Group* target) {
    // Byte 0 is the number of records and the record starts at byte 1, hence the 1 + in the
    // offsets below. The buffer is cleared first, so a patrol, which has no target, leaves the
    // target id as zeros.
    uint8_t* b = static_cast<uint8_t*>(NewPtr(1 + kRepeatRecordSize));
    std::memset(b, 0, 1 + kRepeatRecordSize);
    b[0] = 1;
    if (target) std::memcpy(b + 1, target->Id, 4);
    // Only the low byte of the hours and of the variance is written, so values above 255 would be
    // cut. The aircraft type is written in full, low byte first.
    b[1 + 12] = static_cast<uint8_t>(hours);
    b[1 + 14] = static_cast<uint8_t>(variance);
    b[1 + 16] = static_cast<uint8_t>(plane);
    b[1 + 17] = static_cast<uint8_t>(plane >> 8);
    b[1 + 18] = 5;
    b[1 + 19] = 4;
    b[1 + 20] = carrier->Number;
    return PostSeavaneEvent(carrier->Group, -1, kEvRepeatAir, b, kEventNow, 0);
  }
};

// Two hours with a variance of 30 minutes put the next run between 7200 - 1800 = 5400 s and 7200 +
// 1800 = 9000 s. Forty seeds are tried, and the set of results must show delays on both sides of
// the plain interval.
TEST_F(RepeatedOperations, AStrikeComesBackWithinItsIntervalAndVarianceUntilRefused) {
  const uint16_t plane = Plane(PlaneFigures{});
  Unit* carrier = Host('C', ShipClass(7), 0x1000000, 0, "Grand Sovereign");
  Group* enemy = test_records::MakeGroup('S', 0x1100000, 1);
  enemy->ShownType = 'S';
  fake_seam::staff_answer = 1;
  std::set<bool> later;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SeedRandom(seed);
    SeavaneEvent* e = Repeat(carrier, plane, 2, 30, enemy);
    const int32_t now = GameTime;
    ProcessEvents();
    // The same event must live on with a new time, as the lines below read its delay through the
    // old pointer.
    ASSERT_TRUE(IsValidPtr(e));
    const int32_t delay = e->Time - now;
    EXPECT_GE(delay, 7200 - 1800);
    EXPECT_LE(delay, 7200 + 1800);
    later.insert(delay > 7200);
    // Removes the rescheduled event, so that each seed runs one operation and 40 seeds make 40
    // launches.
    RemoveSeavaneEvent(e);
  }
  EXPECT_EQ(later.size(), 2u);  // both earlier and later
  EXPECT_EQ(launches, 40);
  const auto asked = Lines("Staff 0 1538");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].substr(asked[0].find(':') + 2),
            std::string("Sir, preparing Air Strike from Grand Sovereign:\n   4 ") + "\nTarget: Surface Group " +
                enemy->Id + "\nShould we launch?");

  // Empties the queue by hand. As the head is changed directly, the queue has to be told of it
  // before new events are posted.
  del_SeavaneEvent_list(SeavaneEventHead);
  SeavaneEventHead = nullptr;
  NoteSeavaneQueueChange();
  // From here the staff question is answered with no: the operation must leave the queue and the
  // count of launches stay at 40.
  fake_seam::staff_answer = 0;
  Repeat(carrier, plane, 2, 30, enemy);
  ProcessEvents();
  EXPECT_EQ(Queued(kEvRepeatAir), 0);
  EXPECT_EQ(launches, 40);
}

TEST_F(RepeatedOperations, AnOperationEndsWhenItsCarrierOrTargetIsGone) {
  const uint16_t plane = Plane(PlaneFigures{});
  Unit* carrier = Host('C', ShipClass(7), 0x1000000, 1);
  Group* enemy = test_records::MakeGroup('S', 0x1100000, 0);
  Repeat(carrier, plane, 2, 0, enemy);
  // The order holds the target's id, not a pointer, so once the group is freed the id finds
  // nothing and the operation ends without a launch.
  free_Group(enemy);
  ProcessEvents();
  EXPECT_EQ(Queued(kEvRepeatAir), 0);
  EXPECT_EQ(launches, 0);
  // A computer patrol is launched without a question.
  Repeat(carrier, plane, 1, 0, nullptr);
  ProcessEvents();
  EXPECT_EQ(Queued(kEvRepeatAir), 1);
  EXPECT_EQ(launches, 1);
  EXPECT_TRUE(Lines("Staff").empty());
}

// One aircraft type serves as tanker and receiver, with loadouts of 1000 nm and 889 nm. A tanker
// starts with plenty of fuel of its own and a receiver with none, so by default every receiver is
// in need.
class Refuelling : public AirWorld {
 protected:
  void SetUp() override {
    AirWorld::SetUp();
    PlaneFigures figures;
    figures.flags = 0x1000;
    plane = Plane(figures);
    tankerLoadout = Loadout(plane, 2, 1000);
    strikeLoadout = Loadout(plane, 5, 889);
    home = Host('b', BaseClass(7, 1));
    group = test_records::MakeGroup('A', 0x1000000 + 1000, 0);
  }
  Unit* Tanker(int count = 1) {
    Unit* t = AirUnit(group, plane, count, 100000, home);
    GiveLoadout(t, tankerLoadout);
    return t;
  }
  Unit* Receiver() {
    Unit* r = AirUnit(group, plane, 1, 0, home);
    GiveLoadout(r, strikeLoadout);
    return r;
  }
  SeavaneEvent* Start(Unit* tanker) {
    return PostSeavaneEvent(group, static_cast<int8_t>(tanker->Number), kEvAirRefuel,
                            NewAirRefuelOrder(tanker, 0, true), kEventNow, 0);
  }
  uint16_t plane = 0, tankerLoadout = 0, strikeLoadout = 0;
  Unit* home = nullptr;
  Group* group = nullptr;
};

// Half of 889 is 444 once 889 * 64 / 128 is truncated. Receivers stand in the list from byte 12,
// closed by 0xFF, and their shares from byte 28, two bytes each, low byte first.
TEST_F(Refuelling, TooLittleFuelIsSharedInProportionToTheNeeds) {
  Unit* tanker = Tanker();
  Unit* a = Receiver();
  Unit* b = Receiver();
  a->Air->SpeedSetting = 1;
  SeavaneEvent* e = Start(tanker);
  ASSERT_NE(e, nullptr);
  ProcessEvents();
  // Needs 889 + 889, total 2000 with the margin, fuel 1000: each gets half its need.
  EXPECT_EQ(e->Data[5], 1);
  EXPECT_EQ(e->Data[12], a->Number);
  EXPECT_EQ(e->Data[13], b->Number);
  EXPECT_EQ(e->Data[14], 0xFF);
  EXPECT_EQ(e->Data[28] | e->Data[29] << 8, 889 * 64 / 128);
  EXPECT_EQ(e->Data[30] | e->Data[31] << 8, 889 * 64 / 128);
  EXPECT_EQ(e->Time, GameTime + 30);
  ASSERT_EQ(Lines("MessageLine").size(), 1u);

  GameTime += 30;
  ProcessEvents();
  // An hour of flight is 4 * 3600 = 14400 units of fuel, so 444 nm at 450 kts is 14208 units, and
  // twice that, 28416, is expected. Fuel gets a tenth of the full 889 nm: 28448 * 10 / 100 = 2844.
  EXPECT_EQ(a->Air->RefuelFuel, 2 * (444 * 14400 / 450));
  EXPECT_EQ(a->Air->Fuel, 889 * 14400 / 450 * 10 / 100);
  // Receivers are served one after the other: b still has nothing, but has moved up to the head of
  // the list and is due 180 s later.
  EXPECT_EQ(b->Air->RefuelFuel, 0);
  EXPECT_TRUE(tanker->Flags & 0x20);
  EXPECT_EQ(e->Time, GameTime + 180);
  EXPECT_EQ(e->Data[12], b->Number);
}

// The list fills bytes 12 to 27 and the shares begin at byte 28, so a seventeenth entry would
// overwrite the first share. Sixteen different values without 0xFF mean that the list is full and
// holds no unit twice.
TEST_F(Refuelling, SixteenReceiversAreServedAtMost) {
  Unit* tanker = Tanker();
  for (int i = 0; i < 17; ++i) Receiver();
  group->Units->Air->SpeedSetting = 1;
  SeavaneEvent* e = Start(tanker);
  ProcessEvents();
  std::set<int> listed(e->Data + 12, e->Data + 28);
  EXPECT_EQ(listed.size(), 16u);
  EXPECT_EQ(listed.count(0xFF), 0u);
  EXPECT_EQ(listed.count(17), 0u);  // the seventeenth receiver (unit 17) is left out
}

// The payload is set by hand to the serving phase with a tanker count of zero. The time is then
// that of a single tanker: two aircraft at 180 s each.
TEST_F(Refuelling, ATankerCountOfZeroGivesNoDivisionByZero) {
  Unit* tanker = Tanker();
  Unit* r = Receiver();
  r->Air->Count = 2;
  SeavaneEvent* e = Start(tanker);
  e->Data[5] = 1;
  e->Data[12] = r->Number;
  e->Data[61] = 0x80;  // no tankers counted
  ProcessEvents();
  EXPECT_EQ(e->Time, GameTime + 2 * 180);
}

// The first run drops the unknown unit from the list and waits 30 s. The second finds the list
// empty, ends the refuelling and posts a split order with one entry: the tanker's number and its
// count of aircraft.
TEST_F(Refuelling, AMissingReceiverIsSkippedAndTheDoneTankerSplitsOff) {
  Unit* tanker = Tanker();
  group->Side = 1;
  SeavaneEvent* e = Start(tanker);
  e->Data[5] = 1;
  e->Data[12] = 42;  // no such unit
  ProcessEvents();
  EXPECT_EQ(e->Data[12], 0xFF);
  EXPECT_EQ(e->Time, GameTime + 30);
  EXPECT_TRUE(Lines("MessageLine").empty());  // the computer's side hears nothing
  GameTime += 30;
  ProcessEvents();
  EXPECT_EQ(Queued(kEvAirRefuel), 0);
  SeavaneEvent* split = FirstQueued(kEvSplitGroup);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->Group, group);
  EXPECT_EQ(split->Data[0], 1);
  EXPECT_EQ(split->Data[1], tanker->Number);
  EXPECT_EQ(split->Data[2], 1);
  EXPECT_EQ(split->Time, GameTime + 2);
}

// No receiver is listed, so the first run already ends the service. A count of 200 does not fit a
// signed byte, so it must be handled as unsigned all the way.
TEST_F(Refuelling, AComputerTankerOfManyAircraftSplitsOffWhole) {
  Unit* tanker = Tanker(200);
  group->Side = 1;
  SeavaneEvent* e = Start(tanker);
  e->Data[5] = 1;
  ProcessEvents();
  SeavaneEvent* split = FirstQueued(kEvSplitGroup);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->Data[2], 200);
}

// The receiver holds 28000 of the 28448 units that 889 nm at 450 kts take. That is enough, so the
// order stays in phase 0 and looks again after 450 s.
TEST_F(Refuelling, TheTankerWaitsWhileEveryoneHasFuelEnough) {
  Unit* tanker = Tanker();
  Unit* r = Receiver();
  r->Air->RefuelFuel = 28000;
  uint8_t* order = NewAirRefuelOrder(tanker, 0, false);
  PostSeavaneEvent(group, static_cast<int8_t>(tanker->Number), kEvAirRefuel, order, kEventNow, 0);
  ProcessEvents();
  SeavaneEvent* e = FirstQueued(kEvAirRefuel);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Data[5], 0);
  EXPECT_EQ(e->Time, GameTime + 450);
}

// A receiver alone does not count as a tanker. Flag 0x20, which serving sets on the tanker in the
// sharing test, makes it unavailable, and a tanker is not found through another group.
TEST_F(Refuelling, OnlyAFreeTankerIsAvailable) {
  Unit* r = Receiver();
  Unit* found = nullptr;
  EXPECT_EQ(Is_Full_Tanker_Plane_Available(group, &found), 0);
  Unit* tanker = Tanker();
  EXPECT_EQ(Is_Full_Tanker_Plane_Available(group, &found), 1);
  EXPECT_EQ(found, tanker);
  tanker->Flags |= 0x20;
  EXPECT_EQ(Is_Full_Tanker_Plane_Available(group, &found), 0);
  EXPECT_EQ(Is_Full_Tanker_Plane_Available(home->Group, &found), 0);
  (void)r;
}

TEST_F(Refuelling, AirborneEnduranceIsTheRangeLeftAfterTheFlightHome) {
  Unit* u = Receiver();
  u->Air->RefuelFuel = 4 * 3600;  // an hour on the main supply: 450 nm
  u->Air->Fuel = 4 * 800;
  int32_t d = 0, bearing = 0;
  FindRangeBearing(u->Lat, u->Lon, home->Lat, home->Lon, &d, &bearing);
  uint16_t percent = 7;
  // Without a percent pointer both supplies count and the way home is not taken off: 450 nm plus
  // 800 s at 450 kts, which is 100 nm. With the pointer, only the main supply counts, less the
  // distance home.
  EXPECT_EQ(GetAirborneEndurance(group, nullptr, nullptr), 6211 * 550);
  EXPECT_EQ(GetAirborneEndurance(group, nullptr, &percent), 6211 * 450 - d);
  EXPECT_EQ(percent, (6211 * 450 - d) * 100 / (6211 * 450));
  EXPECT_EQ(GlobalPercent, percent);
  // Beyond reach, or without a home anywhere: nothing left.
  u->Air->RefuelFuel = 0;
  EXPECT_EQ(GetAirborneEndurance(nullptr, u, &percent), 0);
  EXPECT_EQ(percent, 0);
  EXPECT_EQ(GlobalPercent, 0);
  // A huge supply gives no overflow.
  u->Air->RefuelFuel = 2000000000;
  // 2000000000 units are about 62 million nm, far more than 32 bits hold once turned into distance
  // units. The result must stay positive, and the flight home keeps the truncated percentage at
  // 99.
  EXPECT_GT(GetAirborneEndurance(group, nullptr, &percent), 0);
  EXPECT_EQ(percent, 99);
  // A group without aircraft has no limit, shown by the largest 32-bit value instead of 0.
  EXPECT_EQ(GetAirborneEndurance(test_records::MakeGroup('S', 5, 0), nullptr, nullptr), 0x7FFFFFFF);
}

// 30 nm at speed 0 is reckoned at 1 kt, 30 * 3600 = 108000 s, and zero_divisor records 22. The
// first call shows that an ordinary speed leaves that record alone.
TEST(TimeToDistance, CountsAZeroSpeedAsOne) {
  zero_divisor = 0;
  EXPECT_EQ(TimeToDistance(300, 450), 2400);
  EXPECT_EQ(zero_divisor, 0);
  EXPECT_EQ(TimeToDistance(30, 0), 108000);
  EXPECT_EQ(zero_divisor, 22);
}

}  // namespace
