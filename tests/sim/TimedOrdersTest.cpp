// The timed orders of the general handlers: weapon breakdowns, staff reminder notes, nuclear
// release, snorkelling, computer doctrine orders, towed arrays and missile avoidance.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/RecordedCalls.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

using recorded_calls::Count;
// Each test builds a small game out of bare records, posts one or more timed events and lets
// ProcessEvents carry them out. The results are read from three places: the unit and group
// records, the event queue, and the text of the recorded calls. Handlers that repeat put their
// next run in the queue, so a test reads that event's Time, moves GameTime on and processes again.
// Options, flags, clock and records are globals, which is why the fixture resets them around each
// test.
std::string CallsText() { return recorded_calls::Text(); }

// Returns the first match in queue order, or null if none is waiting. The mask is needed because
// Flags holds other bits beside the type. With two events of one type queued, the second stays
// hidden behind the first.
SeavaneEvent* Queued(uint8_t type) {
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if ((e->Flags & kEventTypeMask) == type) return e;
  return nullptr;
}

class TimedOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    // A fixed seed makes the random picks and delays the same on each run.
    SeedRandom(5);
    GameTime = 100000;
    FriendlySide = 0;
    EnemySide = 1;
    std::memset(GameOptions, 0, sizeof GameOptions);
    BlueNukeFlag = RedNukeFlag = 0;
  }
  void TearDown() override {
    // Options and release flags are globals, so a value left set here would leak into the next
    // test.
    std::memset(GameOptions, 0, sizeof GameOptions);
    BlueNukeFlag = RedNukeFlag = 0;
    test_records::ClearGame();
  }
  // Posts an event of a type for a unit (or the whole group) with a payload.
  SeavaneEvent* Post(Group* g, uint8_t unit, uint8_t type, std::vector<uint8_t> payload, uint32_t in = 0) {
    // An empty payload posts a null block rather than one of zero length. Otherwise the bytes are
    // copied into a NewPtr block that goes with the event and is not freed here.
    uint8_t* block = nullptr;
    if (!payload.empty()) {
      block = static_cast<uint8_t*>(NewPtr(uint32_t(payload.size())));
      std::memcpy(block, payload.data(), payload.size());
    }
    // A delay of 0 posts the event as due now; any other value makes it a countdown of that
    // length.
    return PostSeavaneEvent(g, int8_t(unit), type, block, in ? kEventCountdown : kEventNow, in);
  }
  test_annexes::ResidentAnnexes db;
};

TEST_F(TimedOrders, BreakdownsRecurByTheNumberOfShipsAndStopWhenNoneIsLeft) {
  GameOptions[kOptMaintenance] = 1;
  PercentChanceOfMaitFailure[0] = 120;  // every pick breaks down
  PercentChanceOfMaitFailure[1] = 120;
  Group* fleet = test_records::MakeGroup('S', 1000000);
  Group* air = test_records::MakeGroup('A', 1000000);
  for (int i = 0; i < 22; ++i) test_records::MakeUnit(fleet, i % 2 ? 'S' : 'C');
  Unit* sub = test_records::MakeUnit(test_records::MakeGroup('U', 1000000, 1), 'U');
  test_records::MakeUnit(fleet, 'U');
  test_records::MakeUnit(air, 'A');  // not counted
  // The breakdown may pick any unit and the check below reads Mounts without a null test, so each
  // unit, the aircraft included, gets one mount.
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    MntRec* m = alloc_MntRec();
    m->Weapon = kNoAnnex;
    u->Mounts = m;
  }
  Post(nullptr, kWholeGroup, kEvBreakdown, {});
  ProcessEvents();
  SeavaneEvent* e = Queued(kEvBreakdown);
  ASSERT_NE(e, nullptr);
  // The interval is 43200 divided by the units counted: 22 in the loop, the enemy submarine and
  // the fleet's submarine make 24, so the next breakdown is due after 1800 seconds.
  EXPECT_EQ(e->Time, GameTime + 43200 / 24);
  int broken = 0;
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (u->Mounts->Status == 4) {
      ++broken;
      EXPECT_EQ(u->Areas[4] & 1, 1) << "due for a repair try";
    }
  EXPECT_EQ(broken, 1);
  // The staff reports only to the player's side. The lone submarine belongs to side 1, so if it is
  // the one that broke down no report is expected.
  EXPECT_EQ(Count("Staff 0 1540 0: Sir, Unit "), sub->Mounts->Status == 4 ? 0 : 1) << CallsText();
  EXPECT_NE(CallsText().find("has had a weapons system breakdown"), std::string::npos);

  // No ships, carriers or submarines left: the breakdowns end.
  for (Unit* u = Bhead.FirstUnit; u;) {
    // The link is read before the unit is freed, since the record can't be used afterwards.
    Unit* next = u->Next;
    if (u->Type != 'A') free_Unit(u);
    u = next;
  }
  // The event posted by the first run is still waiting, so the clock moves to its due time to let
  // it run with only the aircraft left.
  GameTime = e->Time;
  ProcessEvents();
  EXPECT_EQ(Queued(kEvBreakdown), nullptr);

  // Maintenance failures off: nothing, and no further breakdown.
  GameOptions[kOptMaintenance] = 0;
  // A ship is added so that the missing follow-up can only come from the option, not from an empty
  // fleet.
  test_records::MakeUnit(fleet, 'S');
  Post(nullptr, kWholeGroup, kEvBreakdown, {});
  ProcessEvents();
  EXPECT_EQ(Queued(kEvBreakdown), nullptr);
}

TEST_F(TimedOrders, StaffNotesOfThePlayerAreShownToTheEndOfTheirBlock) {
  Group* ours = test_records::MakeGroup('S', 1000000);
  Unit* ship = test_records::MakeUnit(ours, 'S');
  (void)ship;
  Group* theirs = test_records::MakeGroup('S', 1000000, 1);
  // The x behind the zero must not be shown: the text ends at the first zero, not at the end of
  // the block.
  Post(ours, kWholeGroup, kEvStaffNote, {'T', 'u', 'r', 'n', 0, 'x'});
  Post(theirs, kWholeGroup, kEvStaffNote, {'N', 'o', 0});
  // A note without its end, longer than a note may be.
  std::vector<uint8_t> longNote(150, 'a');
  Post(nullptr, kWholeGroup, kEvStaffNote, longNote);
  ProcessEvents();
  // Two of the three notes are shown. The one for the group of side 1 is dropped, while the one
  // posted without a group counts as the player's.
  ASSERT_EQ(Count("Staff 0 1540 0: Staff Reminder Note:\n\n"), 2) << CallsText();
  EXPECT_EQ(Count("Staff 0 1540 0: Staff Reminder Note:\n\nTurn"), 1);
  EXPECT_EQ(Count("Staff 0 1540 0: Staff Reminder Note:\n\n" + std::string(109, 'a')), 1);
  // Count also accepts calls that go on after the given text, so the count above would pass with
  // 110 letters too. Comparing the whole length pins the cut at 109 of the 150.
  for (const std::string& c : fake_seam::calls) {
    if (c.find("aaaa") != std::string::npos) {
      EXPECT_EQ(c.size(), std::string("Staff 0 1540 0: Staff Reminder Note:\n\n").size() + 109);
    }
  }
  EXPECT_EQ(Count("CleanUpAfterStaff"), 2);
}

TEST_F(TimedOrders, NuclearReleaseOnceAndOnlyWithTheOption) {
  Post(nullptr, kWholeGroup, kEvNukeFree, {0});
  ProcessEvents();
  EXPECT_EQ(BlueNukeFlag, 0) << "not possible in this game";
  GameOptions[kOptNuclear] = 1;
  Post(nullptr, kWholeGroup, kEvNukeFree, {1});
  Post(nullptr, kWholeGroup, kEvNukeFree, {0});
  Post(nullptr, kWholeGroup, kEvNukeFree, {0});
  ProcessEvents();
  EXPECT_EQ(BlueNukeFlag, 1);
  EXPECT_EQ(RedNukeFlag, 1);
  // Three releases were posted, yet one sound and one message result: the repeated release for 0
  // is silent, and so is the one for 1, which is not the player's side.
  EXPECT_EQ(Count("PlayContinuousSound 13"), 1);
  EXPECT_EQ(Count("Staff 0 1 0: We have been granted NUCLEAR RELEASE!!  All Nuclear weapons can be used."), 1)
      << CallsText();
}

TEST_F(TimedOrders, SnorkellingAlternatesWithRunsAtTheSavedDepthAndSpeed) {
  Group* g = test_records::MakeGroup('U', 1000000, 1);
  Unit* sub = test_records::MakeUnit(g, 'U');
  sub->Band = 2;
  sub->Speed = 12;
  // The 9 and 7 differ from the submarine's own band 2 and speed 12. Finding 2 and 12 in the event
  // later shows that the handler overwrites the payload with what it must restore.
  Post(g, sub->Number, kEvSnorkel, {9, 0, 7, 0});
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    const int32_t started = GameTime;
    ProcessEvents();
    SeavaneEvent* e = Queued(kEvSnorkel);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(sub->AirState, 1);
    EXPECT_EQ(sub->Band, 5);
    EXPECT_EQ(sub->Speed, 5);
    EXPECT_EQ(sub->SpeedDU, 31055);
    EXPECT_EQ(e->Data[0], 2);
    EXPECT_EQ(annex_u16(e->Data, 2), 12);
    // The delay varies within a span of 1000 seconds, about 3.9 to 4.2 hours of snorkelling.
    EXPECT_GE(e->Time - started, 14000);
    EXPECT_LE(e->Time - started, 14999);
    GameTime = e->Time;
    ProcessEvents();
    e = Queued(kEvSnorkel);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(sub->AirState, 0);
    EXPECT_EQ(sub->Band, 2);
    EXPECT_EQ(sub->Speed, 12);
    EXPECT_EQ(sub->SpeedDU, NM_DU(12));
    // The run between two snorkels is longer, about 11.1 to 11.9 hours, within a span of 3000
    // seconds.
    EXPECT_GE(e->Time - GameTime, 40000);
    EXPECT_LE(e->Time - GameTime, 42999);
    GameTime = e->Time;
  }
  // The unit is freed while its next event is queued and due, so this pass must not act on the
  // freed record.
  free_Unit(sub);
  ProcessEvents();
  EXPECT_EQ(Queued(kEvSnorkel), nullptr) << "gone with its unit";
}

TEST_F(TimedOrders, ComputerDoctrineOrdersByKind) {
  Group* g = test_records::MakeGroup('S', 1000000, 1);
  Unit* u = test_records::MakeUnit(g, 'S');
  u->MaxSpeed = 30;
  // Builds a 24-byte order with the kind in byte 4, the state in byte 5, and speed and course from
  // bytes 10 and 12, low byte first. A speed of 300 would be stored as 44, 1.
  auto record = [](uint8_t kind, uint8_t state, uint16_t knots, int32_t course) {
    std::vector<uint8_t> r(24, 0);
    r[4] = kind;
    r[5] = state;
    r[10] = uint8_t(knots);
    r[11] = uint8_t(knots >> 8);
    for (int i = 0; i < 4; ++i) r[12 + i] = uint8_t(uint32_t(course) >> (8 * i));
    return r;
  };
  SeavaneEvent* doctrine = Post(g, kWholeGroup, kEvAI, record(1, 4, 0, 0));
  Post(g, kWholeGroup, kEvAI, record(9, 1, 0, 0));
  ProcessEvents();
  EXPECT_EQ(Queued(kEvAI), doctrine);
  EXPECT_EQ(doctrine->Time, GameTime + 30);
  doctrine->Data[5] = 0;  // the doctrine is done with it
  GameTime += 30;
  ProcessEvents();
  // This also shows that the order of unknown kind 9 was dropped. The earlier check could not, as
  // Queued would return the doctrine order even with the other one behind it.
  EXPECT_EQ(Queued(kEvAI), nullptr);

  // A waiting air strike is launched once and its order stays.
  SeavaneEvent* strike = Post(g, kWholeGroup, kEvAI, record(2, 1, 0, 0));
  ProcessEvents();
  EXPECT_EQ(Queued(kEvAI), strike);
  EXPECT_EQ(strike->Data[5], 2);
  EXPECT_EQ(strike->Time, GameTime + 30);
  // The strike order would stay queued and be found by the last check of this test, so it is taken
  // out by hand.
  RemoveSeavaneEvent(strike);

  // The end of an evasion restores course and speed, at least 5 kts.
  g->Speed = 30;
  Post(g, kWholeGroup, kEvAI, record(3, 3, 2, DegSliver(90)));
  ProcessEvents();
  // The order saved 2 knots, which is raised to the minimum of 5.
  EXPECT_EQ(g->Speed, 5);
  EXPECT_EQ(g->CourseSliver, DegSliver(90));
  EXPECT_EQ(u->Course, 90);
  EXPECT_EQ(Queued(kEvAI), nullptr);
}

TEST_F(TimedOrders, ATowedArrayStraightensAgain) {
  Group* g = test_records::MakeGroup('S', 1000000);
  Unit* u = test_records::MakeUnit(g, 'S');
  for (uint16_t& s : u->Sensors) s = kNoAnnex;
  u->Towed = 2 | 1;
  Post(g, u->Number, kEvUnbendTails, {});
  ProcessEvents();
  // Only the bit of value 2 is cleared; the bit of value 1 must survive.
  EXPECT_EQ(u->Towed, 1);
}

TEST_F(TimedOrders, MissileAvoidanceRunsAtFullSpeedThenRestoresAndAlwaysEnds) {
  const uint16_t plane = db.add(kPlaneAnnex);
  // The speeds are not in rising order, so the fastest must be searched for: 480 at setting 3
  // beats the later 450, 470 and 400. Settings 7 to 9 are faster still but must not be chosen.
  const uint16_t speeds[10] = {150, 300, 320, 480, 450, 470, 400, 600, 650, 700};
  for (int i = 0; i < 10; ++i) annex_put16(db.rec(plane), 12 + 2 * i, speeds[i]);
  Group* air = test_records::MakeGroup('A', 1000000, 1);
  Unit* u = test_records::MakeUnit(air, 'A');
  u->Class = plane;
  u->Air = alloc_AirRec();
  u->Air->Count = 2;
  u->Air->SpeedSetting = 2;
  u->Band = 200;  // a band out of the table: the manoeuvre must still end
  air->Course = 30;
  // Bytes 6 and 7 hold the course to turn to, low byte first. The first run swaps in the old
  // course there and stores the band and speed setting in bytes 8 and 9, from which the second run
  // restores them.
  auto payload = [](int16_t course) {
    return std::vector<uint8_t>{'M', 'A', 'M', 0, 0, 0, uint8_t(course), uint8_t(course >> 8), 0xFF, 0};
  };
  Post(air, u->Number, kEvMissileAvoid, payload(250));
  ProcessEvents();
  SeavaneEvent* e = Queued(kEvMissileAvoid);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Time, GameTime + 30);
  EXPECT_EQ(u->Air->SpeedSetting, 3) << "the fastest of settings 0..6";
  EXPECT_EQ(u->Speed, 480);
  EXPECT_EQ(air->Course, 250);
  EXPECT_EQ(annex_i16(e->Data, 6), 30);
  // Band 200 is stored as 16, not as it stands.
  EXPECT_EQ(e->Data[8], 16);
  EXPECT_EQ(e->Data[9], 2);
  GameTime += 30;
  ProcessEvents();
  EXPECT_EQ(Queued(kEvMissileAvoid), nullptr);
  EXPECT_EQ(u->Air->SpeedSetting, 2);
  EXPECT_EQ(u->Speed, 320);
  EXPECT_EQ(air->Course, 30);

  // A unit alone in a group that is not an air group turns and runs by itself.
  Group* ships = test_records::MakeGroup('S', 1000000, 1);
  Unit* helo = test_records::MakeUnit(ships, 'H');
  helo->Class = plane;
  helo->Air = alloc_AirRec();
  helo->Air->SpeedSetting = 1;
  helo->Band = 9;
  helo->Course = 10;
  Post(ships, helo->Number, kEvMissileAvoid, payload(100));
  ProcessEvents();
  EXPECT_EQ(helo->Course, 100);
  // Setting 3 is chosen again, and the second run returns to setting 1, which is 300.
  EXPECT_EQ(helo->Speed, 480);
  GameTime += 30;
  ProcessEvents();
  EXPECT_EQ(helo->Course, 10);
  EXPECT_EQ(helo->Band, 9);
  EXPECT_EQ(helo->Speed, 300);
  EXPECT_EQ(Queued(kEvMissileAvoid), nullptr);
}

}  // namespace
