// Computer air doctrine: strikes sized from the carried aircraft and readied or launched, the
// strike's life with its order, break-off from the player's air defences, the nearest-group
// walk, targets of air orders, the redirection of attacks at a unit that changed group, and the
// reach of an aircraft's weapons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/AttackPlanning.h"
#include "sim/AirDoctrine.h"
#include "sim/AirTargets.h"
#include "sim/Doctrine.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "tests/sim/DoctrineGroups.h"
#include "sim/EventHandlers.h"

namespace {

// Walks the whole queue from SeavaneEventHead and keeps queue order, so index 0 in a result is the
// event met first. The owner is compared by pointer, so the group must still be alive when a test
// asks.
std::vector<SeavaneEvent*> Queued(uint8_t type, const Group* owner) {
  std::vector<SeavaneEvent*> out;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (SeavaneEventType(e) == type && e->Group == owner) out.push_back(e);
  return out;
}

// Copies exactly DataLen bytes, so comparing the result with an expected vector checks the length
// of the payload as well as its contents.
std::vector<uint8_t> Bytes(const SeavaneEvent* e) { return std::vector<uint8_t>(e->Data, e->Data + e->DataLen); }

// Fixture with one aircraft type whose annex record exists twice: as a record in db and as a
// resident disk image with 21 loadout slots. Loadout fills a slot, Carrier puts a batch of that
// type aboard a side 1 group, and Flights makes the air targets. ClearGame drops the groups and
// events between rounds, but the tests count on it to leave the annex data alone.
class AirDoctrine : public doctrine_groups::DoctrineGroups {
 protected:
  void SetUp() override {
    DoctrineGroups::SetUp();
    plane_ = db.add(kPlaneAnnex);
    planeDisk_.assign(kAnnexDiskSize[kPlaneAnnex], 0);
    // The slots are 16-bit words from offset 6, so slot 5 lies at 16 and slot 20 at 46. All start
    // at kNoAnnex, which leaves the aircraft type without a loadout for any mission until a test
    // calls Loadout.
    for (int slot = 0; slot < 21; ++slot) annex_put16(planeDisk_.data(), 6 + 2 * slot, kNoAnnex);
    // Only the pointer is stored. planeDisk_ must not be resized after this, or the global would
    // point at freed memory; Loadout therefore writes into the buffer in place.
    AnnexDisk[kPlaneAnnex] = planeDisk_.data();
    AnnexDiskRecCount[kPlaneAnnex] = 1;
    ResidentDiskAnnex = kPlaneAnnex;
  }
  void TearDown() override {
    // The game records go first, while the annex data they refer to is still in place. The globals
    // are then cleared because planeDisk_ dies with the fixture.
    test_records::ClearGame();
    ResidentDiskAnnex = -1;
    AnnexDisk[kPlaneAnnex] = nullptr;
    AnnexDiskRecCount[kPlaneAnnex] = 0;
    DoctrineGroups::TearDown();
  }
  // A loadout of the aircraft type in a mission slot with a range in nm.
  uint16_t Loadout(int slot, uint16_t rangeNm) {
    // The slot is recorded on both sides: byte 12 of the loadout names its slot, and the slot's
    // word in the disk image names the loadout as 0xD800 with the record index. A second call for
    // the same slot replaces the word, so tests that loop over cases get the newest loadout.
    const uint16_t id = db.add(kLoadoutAnnex);
    annex_put16(db.rec(id), 10, rangeNm);
    db.rec(id)[12] = static_cast<uint8_t>(slot);
    annex_put16(planeDisk_.data(), 6 + 2 * slot, static_cast<uint16_t>(0xD800 | annex_index(id)));
    return id;
  }
  // A player air group of flights of four aircraft, tenths of nm from the group.
  static Group* Flights(int flights, const Group* from, int tenths) {
    Group* air = Make('A', 0, 30, flights);
    // Each unit of the group stands for one flight, so two flights make eight aircraft in two
    // units.
    for (Unit* u = air->Units; u; u = u->GroupNext) {
      u->Air = alloc_AirRec();
      u->Air->Count = 4;
    }
    PlaceFrom(air, from, tenths);
    return air;
  }
  // A computer carrier with one batch of the aircraft type aboard.
  Group* Carrier(uint8_t count, uint16_t loadout) {
    Group* cv = Make('C', 1);
    // The batch is hung on the group's first unit, where the tests find it as cv->Units->Planes.
    // Passing kNoAnnex as the loadout gives aircraft that must be readied before any strike.
    PlaneRec* batch = alloc_PlaneRec();
    batch->Plane = plane_;
    batch->Count = count;
    batch->Loadout = loadout;
    batch->Status = 8;
    add_plane_to_unit(batch, cv->Units);
    return cv;
  }
  uint16_t plane_ = 0;
  std::vector<uint8_t> planeDisk_;
};

TEST_F(AirDoctrine, StrikeAtThreeShipsIsReadiedFirstAndLaunchedThroughItsOrder) {
  // The batch carries the slot 1 loadout while the strike at ships wants slot 5, which forces the
  // path through a ready order. At 100 nm the slot 5 loadout needs more than 200 nm of range and
  // has 250.
  const uint16_t other = Loadout(1, 100);
  Loadout(5, 250);
  Group* cv = Carrier(20, other);
  Group* ships = Make('S', 0, 30, 3);
  PlaceFrom(ships, cv, 1000);

  ASSERT_TRUE(MakeAirStrike(cv, ships));
  // The strike takes 12 aircraft, yet the field is 1: it is not the number of aircraft taken from
  // the batch.
  EXPECT_EQ(cv->Units->Planes->Committed, 1);
  std::vector<SeavaneEvent*> ready = Queued(kEvReadyAir, cv);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0]->Unit, cv->Units->Number);
  EXPECT_EQ(ready[0]->Time, GameTime);
  // The ids are stored low byte first. The payload names the loadout the aircraft carry now
  // (other), and ends with the number to ready, 12, and the mission slot to ready them for, 5.
  EXPECT_EQ(Bytes(ready[0]), (std::vector<uint8_t>{0, 0xFF, uint8_t(plane_), uint8_t(plane_ >> 8), uint8_t(other),
                                                    uint8_t(other >> 8), 12, 5}));
  std::vector<SeavaneEvent*> orders = Queued(kEvAI, cv);
  ASSERT_EQ(orders.size(), 1u);
  // The ready event is due now and the order 1866 later, so the aircraft are readied before the
  // order launches them.
  EXPECT_EQ(orders[0]->Time, GameTime + 1866);
  AIOrder r;
  ASSERT_TRUE(DecodeAIOrder(SeavaneEventData(orders[0]), &r));
  EXPECT_EQ(std::string(r.TargetId), std::string(ships->Id));
  EXPECT_EQ(r.Kind, kAIAirStrike);
  EXPECT_EQ(r.State, kAIClose);
  EXPECT_EQ(r.Lat, ships->Lat);
  EXPECT_EQ(r.Lon, ships->Lon);
  // The order's payload leads to a separate strike record, which holds the aircraft while the
  // order waits. The lookup works only until the launch, as the end of this test shows.
  EnemyStrike* strike = EnemyStrikeOfOrder(SeavaneEventData(orders[0]));
  ASSERT_NE(strike, nullptr);
  ASSERT_NE(strike->Items, nullptr);
  EXPECT_EQ(strike->Items->Count, 12);  // 4 to a ship
  EXPECT_EQ(strike->Items->Mission, 5);
  // One item is enough, since the single batch of 20 covers the 12 aircraft wanted.
  EXPECT_EQ(strike->Items->Next, nullptr);
  EXPECT_TRUE(Queued(kEvLaunchAir, cv).empty());

  // When the order falls due the strike is launched: the launch list for the host, now.
  // Run by hand, to read the launch list before the dispatcher would free it.
  ASSERT_EQ(ProcessAIEvent(orders[0], SeavaneEventData(orders[0])), 1);
  std::vector<SeavaneEvent*> launch = Queued(kEvLaunchAir, cv);
  ASSERT_EQ(launch.size(), 1u);
  // One count byte and one entry of 22 bytes. Within the entry the target id is at 0, the host's
  // unit number at 12, the aircraft type at 14 and 15, the mission slot at 16 and the number of
  // aircraft at 17; the remaining bytes must be zero.
  std::vector<uint8_t> expected(1 + 22, 0);
  expected[0] = 1;
  std::memcpy(expected.data() + 1, ships->Id, 4);
  expected[1 + 12] = cv->Units->Number;
  expected[1 + 14] = uint8_t(plane_);
  expected[1 + 15] = uint8_t(plane_ >> 8);
  expected[1 + 16] = 5;
  expected[1 + 17] = 12;
  EXPECT_EQ(Bytes(launch[0]), expected);
  // The launch frees the strike record but not the order. The order stays queued, and looking up
  // its strike now gives null.
  EXPECT_EQ(EnemyStrikeCount(), 0);
  EXPECT_EQ(EnemyStrikeOfOrder(SeavaneEventData(orders[0])), nullptr);
}

// Twice the distance in nm against the loadout's range in nm (not distance units against nm,
// which would plan nothing beyond a fraction of a mile).
TEST_F(AirDoctrine, LoadoutMustReachTwiceTheDistanceInMiles) {
  struct Case {
    int tenths;
    uint16_t range;
    // The comparison is strict. 1000 tenths are 100 nm, so 200 nm is needed there and back: a
    // range of 201 passes and exactly 200 does not. At 50 tenths the need is 10 nm, which 11
    // meets.
    bool strike;
  } cases[] = {{1000, 250, true}, {1000, 201, true}, {1000, 200, false}, {1000, 199, false}, {50, 11, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tenths) + " " + std::to_string(c.range));
    test_records::ClearGame();
    // Each round replaces the entry of slot 5, so only the range of the current case is in force.
    const uint16_t attack = Loadout(5, c.range);
    Group* cv = Carrier(20, attack);
    Group* ships = Make('S', 0, 30, 3);
    PlaceFrom(ships, cv, c.tenths);
    EXPECT_EQ(MakeAirStrike(cv, ships), c.strike);
    EXPECT_EQ(Queued(kEvAI, cv).size(), c.strike ? 1u : 0u);
  }
}

TEST_F(AirDoctrine, StrikeWithTheRightLoadoutLaunchesAtOnce) {
  // The batch already carries the loadout of the slot chosen for the strike, so no ready order is
  // needed and the launch list is queued within MakeAirStrike itself.
  const uint16_t attack = Loadout(6, 300);
  Group* cv = Carrier(8, attack);
  Group* ships = Make('S', 0, 30, 3);
  PlaceFrom(ships, cv, 1000);
  ASSERT_TRUE(MakeAirStrike(cv, ships));
  EXPECT_TRUE(Queued(kEvReadyAir, cv).empty());
  std::vector<SeavaneEvent*> launch = Queued(kEvLaunchAir, cv);
  ASSERT_EQ(launch.size(), 1u);
  EXPECT_EQ(launch[0]->Data[0], 1);
  EXPECT_EQ(launch[0]->Data[1 + 16], 6);
  EXPECT_EQ(launch[0]->Data[1 + 17], 8);  // the whole batch: fewer than 12
  std::vector<SeavaneEvent*> orders = Queued(kEvAI, cv);
  ASSERT_EQ(orders.size(), 1u);
  // The order comes 35 later instead of 1866, and starts in kAIKeepRange rather than kAIClose: its
  // launch is already queued, so running it must not launch a second time.
  EXPECT_EQ(orders[0]->Time, GameTime + 35);
  AIOrder r;
  ASSERT_TRUE(DecodeAIOrder(SeavaneEventData(orders[0]), &r));
  EXPECT_EQ(r.State, kAIKeepRange);
  EXPECT_EQ(r.Course, 0);
  // With nothing left to wait for, no strike record outlives the call.
  EXPECT_EQ(EnemyStrikeCount(), 0);
}

TEST_F(AirDoctrine, TwoFlightsOfFourDrawAtMostSixteenFighters) {
  const uint16_t fighter = Loadout(15, 300);
  Group* cv = Carrier(20, fighter);
  Group* air = Flights(2, cv, 1000);
  ASSERT_TRUE(MakeAirStrike(cv, air));
  std::vector<SeavaneEvent*> launch = Queued(kEvLaunchAir, cv);
  ASSERT_EQ(launch.size(), 1u);
  // Two flights of four are eight aircraft, and two fighters go up for each: 16 of the 20 aboard.
  EXPECT_EQ(launch[0]->Data[1 + 17], 16);
  // Covered: a second batch aboard is left alone.
  test_records::ClearGame();
  // The first batch of 20 meets the need of 16 alone, so the launch list has one entry and the six
  // aircraft of the second batch stay uncommitted.
  Group* cv2 = Carrier(20, fighter);
  PlaneRec* second = alloc_PlaneRec();
  second->Plane = plane_;
  second->Count = 6;
  second->Loadout = fighter;
  second->Status = 8;
  add_plane_to_unit(second, cv2->Units);
  Group* air2 = Flights(2, cv2, 1000);
  ASSERT_TRUE(MakeAirStrike(cv2, air2));
  EXPECT_EQ(second->Committed, 0);
  EXPECT_EQ(Queued(kEvLaunchAir, cv2)[0]->Data[0], 1);
}

TEST_F(AirDoctrine, AWaitingStrikeIsFreedOnceWithItsOrderHoweverTheOrderGoes) {
  // The strike record belongs to its order, and these are the ways the order can end: with its
  // host group, removed from the queue, run to its end after the launch, or with the whole game.
  // In each the record must be gone, with no other owner left to free it.
  enum How { HostFreed, OrderRemoved, OrderEndsAfterLaunch, GameFreed };
  for (How how : {HostFreed, OrderRemoved, OrderEndsAfterLaunch, GameFreed}) {
    SCOPED_TRACE(int(how));
    test_records::ClearGame();
    const uint16_t other = Loadout(1, 100);
    Loadout(5, 250);
    Group* cv = Carrier(20, other);
    Group* ships = Make('S', 0, 30, 3);
    PlaceFrom(ships, cv, 1000);
    // Counted after the groups are made and before the strike, so that the difference later is
    // what MakeAirStrike allocated and has not yet been freed.
    const size_t blocks = LiveBlockCount();
    ASSERT_TRUE(MakeAirStrike(cv, ships));
    ASSERT_EQ(EnemyStrikeCount(), 1);
    SeavaneEvent* order = Queued(kEvAI, cv)[0];
    switch (how) {
      case HostFreed:
        while (cv->Units) free_Unit(cv->Units);
        free_Group(cv);
        break;
      case OrderRemoved:
        ASSERT_TRUE(RemoveSeavaneEvent(order));
        break;
      case OrderEndsAfterLaunch: {
        SetSeavaneEventHandler(kEvReadyAir, [](SeavaneEvent*, EventData) -> int16_t { return 0; });
        SetSeavaneEventHandler(kEvLaunchAir, [](SeavaneEvent*, EventData) -> int16_t { return 0; });
        // This is the delay of an order whose aircraft must be readied first, so the order is just
        // due and launches its strike in this pass.
        GameTime += 1866;
        ProcessEvents();
        EXPECT_EQ(EnemyStrikeCount(), 0);  // launched and freed
        // The order outlived the launch, so its payload can still be written. Setting the state to
        // kAIDone makes the next run, 30 later, end the order and take it off the queue.
        put_u8(SeavaneEventData(order), kAIOrderState, kAIDone);
        GameTime += 30;
        ProcessEvents();
        SetSeavaneEventHandler(kEvReadyAir, nullptr);
        SetSeavaneEventHandler(kEvLaunchAir, nullptr);
        EXPECT_TRUE(Queued(kEvAI, cv).empty());
        break;
      }
      case GameFreed:
        test_records::ClearGame();
        break;
    }
    EXPECT_EQ(EnemyStrikeCount(), 0);
    if (how == OrderRemoved) {
      // The strike, its item, the order and the order's payload are all gone again. The ready
      // order is an event of its own and is not withdrawn with the strike.
      EXPECT_EQ(LiveBlockCount(), blocks + 2);  // the ready order and its payload
    }
  }
}

TEST_F(AirDoctrine, AirGroupsInsideTheAirDefencesOfAPlayerGroupBreakOff) {
  struct Case {
    const char* what;
    int tenths;
    int target;  // 0 none, 1 the player group, 2 another group
    bool breaks;
    // The limit is 1.25 times the 20 nm of AirWpnRange, that is 25 nm or 250 tenths; 245 and 255
    // lie on either side of it. A group attacking the defender itself presses on. One with another
    // target breaks off and also turns, while one without a target changes speed only.
    bool turns;
  } cases[] = {
      {"no target, inside 1.25 x range", 200, 0, true, false},
      {"no target, just inside", 245, 0, true, false},
      {"no target, outside", 255, 0, false, false},
      {"attacking it", 200, 1, false, false},
      {"attacking another", 200, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_records::ClearGame();
    Group* air = Make('A', 1);
    air->CourseSliver = DegSliver(10);
    Group* p = Make('S', 0);
    p->AirWpnRange = 20;
    p->Known = 2;
    PlaceFrom(p, air, c.tenths, kSliver90);
    Group* other = Make('S', 0);
    // At 200 nm this group is far outside the range in question, so only p can cause the
    // break-off, even when the intercept is aimed at the other.
    PlaceFrom(other, air, 2000, 0);
    if (c.target) {
      uint8_t* payload = static_cast<uint8_t*>(NewPtr(12));
      std::memset(payload, 0, 12);
      // The first four bytes of an intercept payload are the target's id, which is what tells the
      // doctrine whom the air group is attacking.
      std::memcpy(payload, (c.target == 1 ? p : other)->Id, 4);
      PostSeavaneEvent(air, -1, kEvIntercept, payload, kEventCountdown, 600);
    }
    // eff116 is called directly here, so the start of its pass over the groups has to be set by
    // hand.
    StartGroup = Bhead.FirstGroup;
    eff116();
    std::vector<SeavaneEvent*> speeds = Queued(kEvAltSpeed, air);
    // Breaking off queues two speed events, at 2 and at 35, that differ only in their last byte. A
    // group that holds on gets neither.
    ASSERT_EQ(speeds.size(), c.breaks ? 2u : 0u);
    if (c.breaks) {
      EXPECT_EQ(speeds[0]->Time, GameTime + 2);
      EXPECT_EQ(Bytes(speeds[0]), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 7}));
      EXPECT_EQ(speeds[1]->Time, GameTime + 35);
      EXPECT_EQ(Bytes(speeds[1]), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 1}));
    }
    // The defender lies due east of the aircraft, so turning away means a course near 270. In the
    // other cases the course of 10 set above must be untouched.
    if (c.turns)
      EXPECT_NEAR(air->Course, 270, 1);
    else
      EXPECT_EQ(air->CourseSliver, DegSliver(10));
  }
}

TEST_F(AirDoctrine, ClosestGroupsWalkOutwardAndATieGivesTheFirstOnly) {
  Group* target = Make('S', 0);
  Group* a = Make('A', 1);
  Group* b = Make('A', 1);
  Group* far = Make('A', 1);
  Group* mine = Make('S', 0);
  PlaceFrom(a, target, 100, kSliver90);
  PlaceFrom(b, target, 100, kSliver90);
  PlaceFrom(far, target, 200, kSliver90);
  PlaceFrom(mine, target, 50, kSliver90);
  Group* first = nullptr;
  // Which of the two tied groups is listed first is read from the group list, so the test does not
  // depend on where Make inserts a group.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g == a || g == b) {
      first = g;
      break;
    }
  // The floor carries the walk from call to call: each call looks beyond it and moves it out to
  // the range of the group found. The second group at 10 nm is not beyond the first, so the next
  // answer is the one at 20 nm.
  int32_t floor = 0;
  EXPECT_EQ(FindClosestGroup(target, &floor, 1), first);
  EXPECT_EQ(FindClosestGroup(target, &floor, 1), far);
  EXPECT_EQ(FindClosestGroup(target, &floor, 1), nullptr);
  // The end of the walk. The value has six F digits after the 7, so it is not the largest int32_t.
  EXPECT_EQ(floor, 0x7FFFFFF);
  // A floor left at the end value would find nothing more, so it goes back to 0 before a new walk.
  // Side 4 takes groups of both sides, which makes the player group at 5 nm the nearest.
  floor = 0;
  EXPECT_EQ(FindClosestGroup(target, &floor, 4), mine);
}

// The walk in range order gives what the nearest-group walk gives call after call: ties to the
// first listed, a group at the range of the one before passed over (one on the target's spot
// counts as near), and a group listed during the walk met in its place, one nearer not at all.
TEST_F(AirDoctrine, GroupsByRangeGiveTheNearestGroupWalk) {
  Group* target = Make('S', 0);
  // Seven groups at five different ranges, since three share 100. Side 1 therefore yields five
  // groups, and side 4 adds the player group at 50 for six.
  const int tenths[] = {100, 100, 0, 200, 150, 100, 300};
  for (const int t : tenths) PlaceFrom(Make('A', 1), target, t, kSliver90);
  PlaceFrom(Make('S', 0), target, 50, kSliver90);
  for (const int8_t side : {int8_t(1), int8_t(4)}) {
    std::vector<Group*> plain;
    int32_t floor = 0;
    for (Group* g = FindClosestGroup(target, &floor, side); g; g = FindClosestGroup(target, &floor, side))
      plain.push_back(g);
    GroupsByRange walk;
    StartGroupsByRange(&walk, target, side);
    std::vector<Group*> fast;
    for (Group* g = NextGroupByRange(&walk); g; g = NextGroupByRange(&walk)) fast.push_back(g);
    // Compares the groups themselves and their order, so a tie settled differently by the two
    // walks would fail here.
    EXPECT_EQ(fast, plain);
    EXPECT_EQ(fast.size(), side == 1 ? 5u : 6u);
    EXPECT_EQ(walk.Floor, 0x7FFFFFF);
  }

  GroupsByRange walk;
  StartGroupsByRange(&walk, target, 1);
  ASSERT_NE(NextGroupByRange(&walk), nullptr);  // on the target's spot
  ASSERT_NE(NextGroupByRange(&walk), nullptr);  // at 100
  // The walk already stands at 100. A group added at 50 is behind it and is passed over, while one
  // added at 120 comes next, ahead of the one at 150 that was listed from the start.
  Group* nearer = Make('A', 1);
  PlaceFrom(nearer, target, 50, kSliver90);
  Group* between = Make('A', 1);
  PlaceFrom(between, target, 120, kSliver90);
  EXPECT_EQ(NextGroupByRange(&walk), between);
  EXPECT_NE(NextGroupByRange(&walk), nearer);
}

TEST_F(AirDoctrine, TargetOfTheFirstAirOrder) {
  Group* air = Make('A', 1);
  Group* ships = Make('S', 0);
  // Filled with other characters to show that the call writes the buffer even without an order: it
  // then holds NONE and the result is null.
  char id[8] = "xxxxxxx";
  EXPECT_EQ(GetGroupTargetPtr(id, air), nullptr);
  EXPECT_STREQ(id, "NONE");
  uint8_t* payload = static_cast<uint8_t*>(NewPtr(12));
  std::memset(payload, 0, 12);
  std::memcpy(payload, ships->Id, 4);
  PostSeavaneEvent(air, -1, kEvAirAttack, payload, kEventNow, 0);
  EXPECT_EQ(GetGroupTargetPtr(id, air), ships);
  EXPECT_STREQ(id, ships->Id);
  // The attack is found through the queued order that names the ships. The air group owns that
  // order but is not its target, so it does not count as attacked.
  EXPECT_TRUE(IsSomebodyAttacking(ships));
  EXPECT_FALSE(IsSomebodyAttacking(air));
}

TEST_F(AirDoctrine, AttacksAtAUnitThatChangedGroupFollowIt) {
  Group* g = Make('A', 1);
  // An attack list of four entries whose count byte claims six, and two intercept payloads.
  uint8_t* list = static_cast<uint8_t*>(NewPtr(1 + 4 * kAttackEntrySize));
  std::memset(list, 0, 1 + 4 * kAttackEntrySize);
  // The count byte claims more entries than the payload holds, so the walk over the list must also
  // stop at the payload's length; otherwise it would read and perhaps write past the block.
  list[0] = 6;
  struct Entry {
    const char* id;
    uint8_t unit;
    const char* newId;
    uint8_t newUnit;
  } entries[] = {{"AbS", 2, "CdA", 0}, {"AbS", 3, "AbS", 3}, {"AxS", 2, "AxS", 2}, {"AbA", 2, "CdA", 0}};
  for (int i = 0; i < 4; ++i) {
    std::memcpy(list + 1 + i * kAttackEntrySize, entries[i].id, 4);
    list[1 + i * kAttackEntrySize + kAttackTargetUnit] = entries[i].unit;
  }
  PostSeavaneEvent(g, -1, kEvAttack, list, kEventCountdown, 60);
  struct Intercept {
    const char* id;
    uint8_t unit;
    uint32_t len;
    const char* newId;
    uint8_t newUnit;
  } intercepts[] = {{"AbS", 2, 12, "CdA", 0}, {"AbS", 1, 12, "AbS", 1}, {"AbS", 2, 4, "AbS", 2}};
  std::vector<SeavaneEvent*> ie;
  for (const Intercept& c : intercepts) {
    uint8_t* p = static_cast<uint8_t*>(NewPtr(c.len));
    std::memset(p, 0, c.len);
    std::memcpy(p, c.id, 4);
    if (c.len > 4) p[4] = c.unit;
    ie.push_back(PostSeavaneEvent(g, -1, kEvIntercept, p, kEventCountdown, 60));
  }
  // The ids come first, old then new, and after them the unit numbers in the same order: unit 2 of
  // AbS has become unit 0 of CdA.
  Change_Unit_effect_targets("AbS", "CdA", 2, 0);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The event kept the very block it was given, so the changes made in the queue can be read
    // through list.
    const uint8_t* e = list + 1 + i * kAttackEntrySize;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e), 3), std::string(entries[i].newId, 3));
    EXPECT_EQ(e[kAttackTargetUnit], entries[i].newUnit);
  }
  for (size_t i = 0; i < ie.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ie[i]->Data), 3), std::string(intercepts[i].newId, 3));
    if (intercepts[i].len > 4) {
      EXPECT_EQ(ie[i]->Data[4], intercepts[i].newUnit);
    }
  }
}

TEST_F(AirDoctrine, ReachOfAnAircraftsWeaponsByTargetType) {
  Group* g = Make('A', 1);
  Unit* u = g->Units;
  u->Air = alloc_AirRec();
  // Enough for a reach of 3 nm against aircraft before any mount is added, and for none against
  // ships.
  u->Air->Spare14 = 2;
  EXPECT_EQ(CheckAirUnitWeapons(u, 'A'), 3);  // cannon only
  EXPECT_EQ(CheckAirUnitWeapons(u, 'S'), 0);
  MissileSpec aam;
  // Ranges in the spec are tenths of a mile and the result is whole miles: 150 gives the 15 nm
  // expected against air targets, and 400 below gives the 40 nm against ships.
  aam.air = 150;
  aam.surf = 0;
  AddMount(u, Missile(aam), {2});
  MissileSpec asm_;
  asm_.surf = 400;
  AddMount(u, Missile(asm_), {2});
  AddMount(u, Torpedo(50, 0, 60, 140), {1});
  AddMount(u, Asw(30, 5, 0, 'D'), {4});
  AddMount(u, Bomb(100, 300, 0), {4});        // no hit chance: not counted
  AddMount(u, Missile(asm_), {0});            // empty
  MntRec* broken = AddMount(u, Torpedo(50, 0, 900, 900), {1});
  // The 900s, against 60 and 140 in the working torpedo, would stand out in the results if a mount
  // with this status were counted.
  broken->Status = 2;
  struct Case {
    char type;
    int32_t nm;
  } cases[] = {{'A', 15}, {'H', 15}, {'M', 15}, {'S', 40}, {'C', 40}, {'b', 40}, {'U', 7}};
  for (const Case& c : cases) EXPECT_EQ(CheckAirUnitWeapons(u, c.type), c.nm) << c.type;
}

// --- The answer to a detected player group --------------------------------------------------

class AirAnswer : public AirDoctrine {
 protected:
  // An armed aircraft unit of a group, formed up, with fuel for hours.
  Unit* Aircraft(Group* g) {
    Unit* u = test_records::MakeUnit(g, 'A');
    u->DamagePoints = 100;
    u->MaxSpeed = 480;
    u->Air = alloc_AirRec();
    u->Air->Count = 2;
    u->Air->RefuelFuel = 4 * 3600 * 4;
    MissileSpec asm_;
    asm_.surf = 120;
    asm_.shipHit = 60;
    AddMount(u, Missile(asm_), {2});
    return u;
  }
  void Answer() {
    // Runs one pass over the whole group list, from its head to the null end. Both bounds are
    // globals, so they are set anew for each pass.
    StartGroup = Bhead.FirstGroup;
    EndGroup = nullptr;
    eff112();
  }
};

TEST_F(AirAnswer, AFreeComputerAirGroupInterceptsAndNothingMoreIsSent) {
  Group* ships = Make('S', 0, 20);
  Detected(ships);
  Group* air = test_records::MakeGroup('A', kSliver90 / 2, 1);
  Aircraft(air);
  air->MaxSpeed = 480;
  PlaceFrom(air, ships, 500);
  Loadout(5, 400);
  // The carrier could strike: it is 80 nm off, and the 400 nm loadout covers the 160 nm there and
  // back. That no order appears is therefore due to the interceptor having answered already.
  Group* cv = Carrier(20, kNoAnnex);
  PlaceFrom(cv, ships, 800);
  Answer();
  std::vector<SeavaneEvent*> intercept = Queued(kEvIntercept, air);
  ASSERT_EQ(intercept.size(), 1u);
  EXPECT_EQ(std::memcmp(intercept[0]->Data, ships->Id, 4), 0);
  EXPECT_TRUE(Queued(kEvAI, cv).empty());  // answered: no strike
  EXPECT_TRUE(IsSomebodyAttacking(ships));
  // A second pass finds the ships already under attack and must not add another intercept.
  Answer();
  EXPECT_EQ(Queued(kEvIntercept, air).size(), 1u);
}

TEST_F(AirAnswer, APatrolAircraftOfAFormationIsSplitOffUnlessItIsGoingHome) {
  // Byte 5 of the patrol order holds this state. At 4 the aircraft is on its way home and is left
  // in the formation; at 5 it is free to be sent.
  for (uint8_t patrolState : {uint8_t{5}, uint8_t{4}}) {
    SCOPED_TRACE(int(patrolState));
    test_records::ClearGame();
    Group* ships = Make('S', 0, 20);
    Detected(ships);
    Group* escort = Make('S', 1, 30);
    PlaceFrom(escort, ships, 400);
    Unit* patrol = Aircraft(escort);
    patrol->Lat = escort->Lat;
    patrol->Lon = escort->Lon;
    // Number and id are saved now because the split gives the aircraft a new group and may give it
    // a new number, while the attack list has to be built with the old ones.
    const uint8_t number = patrol->Number;
    char escortId[4];
    std::memcpy(escortId, escort->Id, 4);
    uint8_t* order = static_cast<uint8_t*>(NewPtr(8));
    std::memset(order, 0, 8);
    order[5] = patrolState;
    SeavaneEvent* patrolEvent = PostSeavaneEvent(escort, static_cast<int8_t>(number), kEvAirPatrol, order,
                                                 kEventCountdown, 300);
    // A player's attack aimed at the aircraft, which must follow it to its new group.
    uint8_t* list = static_cast<uint8_t*>(NewPtr(1 + kAttackEntrySize));
    std::memset(list, 0, 1 + kAttackEntrySize);
    list[0] = 1;
    std::memcpy(list + 1, escortId, 4);
    list[1 + kAttackTargetUnit] = number;
    PostSeavaneEvent(ships, -1, kEvAttack, list, kEventCountdown, 60);

    Answer();
    if (patrolState == 4) {
      EXPECT_EQ(patrol->Group, escort);
      EXPECT_EQ(patrolEvent->Data[5], 4);
      continue;
    }
    Group* split = patrol->Group;
    ASSERT_NE(split, escort);
    EXPECT_EQ(split->Type, 'A');
    EXPECT_EQ(split->Side, 1);
    EXPECT_EQ(split->Units, patrol);
    // The aircraft is now alone in its group, so its place in the old formation is reset too.
    EXPECT_EQ(patrol->Station, 0);
    EXPECT_EQ(patrol->RingMask, 1);
    EXPECT_EQ(escort->Units->GroupNext, nullptr);  // the escort keeps its ship only
    // The patrol order stays readable after the split, with its state set to 0.
    EXPECT_EQ(patrolEvent->Data[5], 0);
    // The player's attack now names the new group and the aircraft's number in it. Without this it
    // would still point at the escort, which no longer has the aircraft.
    EXPECT_EQ(std::memcmp(list + 1, split->Id, 3), 0);
    EXPECT_EQ(list[1 + kAttackTargetUnit], patrol->Number);
    ASSERT_EQ(Queued(kEvIntercept, split).size(), 1u);
  }
}

TEST_F(AirAnswer, WithoutAircraftToSendTheNearestCarrierStrikes) {
  Group* ships = Make('S', 0, 20, 3);
  Detected(ships);
  Loadout(5, 400);
  Group* near = Carrier(20, kNoAnnex);
  // Both carriers are within reach, needing 160 and 240 nm of the 400 nm loadout, so distance
  // alone decides which one strikes.
  PlaceFrom(near, ships, 800);
  Group* far = Carrier(20, kNoAnnex);
  PlaceFrom(far, ships, 1200);
  Answer();
  EXPECT_EQ(Queued(kEvAI, near).size(), 1u);
  EXPECT_TRUE(Queued(kEvAI, far).empty());
  ships->Known = 0;  // undetected: no answer
  Answer();
  EXPECT_TRUE(Queued(kEvAI, far).empty());
}

// One pass answers two player groups from the same aircraft type: beyond its loadouts' reach of
// the one, a strike at the other.
TEST_F(AirAnswer, AStrikeGoesAtTheGroupInReachOfTheLoadouts) {
  Loadout(5, 400);
  Group* beyond = Make('S', 0, 20, 3);
  Detected(beyond);
  Group* inReach = Make('S', 0, 20, 3);
  Detected(inReach);
  Group* cv = Carrier(20, kNoAnnex);
  PlaceFrom(cv, beyond, 2500);  // 500 nm there and back
  // Placed from the carrier, so the carrier must have its own position first. 80 nm makes 160
  // there and back, within the 400 nm of the loadout.
  PlaceFrom(inReach, cv, 800, kSliver90);
  Answer();
  std::vector<SeavaneEvent*> orders = Queued(kEvAI, cv);
  ASSERT_EQ(orders.size(), 1u);
  const EnemyStrike* strike = EnemyStrikeOfOrder(SeavaneEventData(orders[0]));
  ASSERT_NE(strike, nullptr);
  EXPECT_EQ(std::memcmp(strike->TargetId, inReach->Id, 4), 0);
}

TEST_F(AirDoctrine, AirDefenceTakesTheNearestUnansweredAirTargetInReach) {
  Group* ours = Make('S', 0);
  Unit* defender = ours->Units;
  defender->AirRange = 400;  // 40 nm
  struct Case {
    const char* what;
    char type;
    int tenths;
    uint8_t contact;
    int answered;      // salvos of ours already flying at it
    bool aimsAtUs;
    int32_t seeker;
    uint16_t reach;  // tenths
    // Each row isolates one rule. The helicopter row at 90 is inside a quarter of 400, so being
    // answered does not matter. The missile rows at 80 use a reach of 200, whose quarter is only
    // 50, so there the aim at the defender decides. The last two rows differ only in the seeker
    // delay, 10 against 20.
    bool counts;
  } cases[] = {
      {"aircraft in reach", 'A', 300, 2, 0, false, 0, 400, true},
      {"beyond reach", 'A', 420, 2, 0, false, 0, 400, false},
      {"held only as a region", 'A', 300, 4, 0, false, 0, 400, false},
      {"answered aircraft", 'A', 300, 2, 2, false, 0, 400, false},
      {"answered, but within a quarter of the reach", 'H', 90, 2, 2, false, 0, 400, true},
      {"answered missile at us within 10 nm", 'M', 80, 2, 1, true, 60, 200, true},
      {"answered missile at another unit at 8 nm", 'M', 80, 2, 1, false, 60, 200, false},
      {"missile at another unit, seeker on in 10 s", 'M', 300, 2, 0, false, 10, 400, false},
      {"missile at another unit, seeker on in 20 s", 'M', 300, 2, 0, false, 20, 400, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_records::ClearGame();
    // ClearGame has dropped the groups of the round before, so both pointers must be set again
    // before they are used.
    ours = Make('S', 0);
    defender = ours->Units;
    defender->AirRange = c.reach;
    Group* escort = Make('S', 0);
    Group* g = Make(c.type, 1);
    PlaceFrom(g, ours, c.tenths, kSliver90);
    Unit* u = g->Units;
    u->Contact = c.contact;
    if (c.type == 'M') {
      u->Missile = alloc_MissileRec();
      // The escort is on the defender's side but in another group, which gives the missile a
      // target other than the defender.
      u->Missile->Target = c.aimsAtUs ? defender : escort->Units;
      u->Missile->Salvo = 1;
      u->Missile->SeekerDelay = c.seeker;
    } else {
      u->Air = alloc_AirRec();
      u->Air->Count = 2;
    }
    if (c.answered) {
      // A single missile unit stands for the whole answer: its Salvo carries the number, and its
      // Target ties it to the contact being tested.
      Group* salvo = Make('M', 0);
      salvo->Units->AirState = 8;
      salvo->Units->Missile = alloc_MissileRec();
      salvo->Units->Missile->Launcher = defender;
      salvo->Units->Missile->Target = u;
      salvo->Units->Missile->Salvo = static_cast<uint8_t>(c.answered);
    }
    EXPECT_EQ(FindAirTarget(defender, nullptr), c.counts ? u : nullptr);
  }
  // Walked outward: the nearer first, then the next beyond it.
  test_records::ClearGame();
  ours = Make('S', 0);
  defender = ours->Units;
  defender->AirRange = 400;
  Group* near = Make('A', 1);
  Group* far = Make('A', 1);
  PlaceFrom(near, ours, 100, 0);
  PlaceFrom(far, ours, 200, kSliver90);
  near->Units->Contact = far->Units->Contact = 2;
  for (Group* g : {near, far}) {
    g->Units->Air = alloc_AirRec();
    g->Units->Air->Count = 2;
  }
  // The second argument is the target returned before, and null starts the walk. Passing the
  // nearer gives the next one outward, and passing the last gives null.
  EXPECT_EQ(FindAirTarget(defender, nullptr), near->Units);
  EXPECT_EQ(FindAirTarget(defender, near->Units), far->Units);
  EXPECT_EQ(FindAirTarget(defender, far->Units), nullptr);
}

// At the edge of reach straight north, south, east and west: a target just inside is taken, one
// just beyond is not, whichever way it lies.
TEST_F(AirDoctrine, AirDefenceReachIsTheSameInEveryDirection) {
  struct Case {
    const char* what;
    int32_t bearing;
    int32_t tenths;
    bool counts;
  };
  // A reach of 400 is tried at 399 and 410 along both axes and in both directions, so a mistake in
  // the scale of longitude or in the sign of a difference would show in one pair of rows and not
  // in the others.
  const Case cases[] = {
      {"north, inside", 0, 399, true},           {"north, beyond", 0, 410, false},
      {"south, inside", 2 * kSliver90, 399, true}, {"south, beyond", 2 * kSliver90, 410, false},
      {"east, inside", kSliver90, 399, true},     {"east, beyond", kSliver90, 410, false},
      {"west, inside", 3 * kSliver90, 399, true}, {"west, beyond", 3 * kSliver90, 410, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_records::ClearGame();
    Group* ours = Make('S', 0);
    Unit* defender = ours->Units;
    defender->AirRange = 400;
    Group* g = Make('A', 1);
    PlaceFrom(g, ours, c.tenths, c.bearing);
    g->Units->Contact = 2;
    g->Units->Air = alloc_AirRec();
    g->Units->Air->Count = 2;
    EXPECT_EQ(FindAirTarget(defender, nullptr), c.counts ? g->Units : nullptr);
  }
}

}  // namespace
