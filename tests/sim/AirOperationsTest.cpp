// Aircraft readying, launch and landing: batches split and ready, launches take the right
// batch, decks move aircraft at their rates, landings ready the batch again, fuel at launch,
// low-level crashes, and sending air groups home.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/AirOperations.h"
#include "sim/EventQueue.h"
#include "sim/PathEditorState.h"
#include "sim/ReturnToBase.h"
#include "state/Records.h"
#include "tests/sim/AirFixture.h"

namespace {

using air_fixture::AirWorld;
using air_fixture::PlaneFigures;

// Drives the event queue and the periodic passes eff107 and eff108 to check how aircraft move
// between a host's batches and its air units. Launch posts a launch list and runs it at once,
// leaving an air unit in AirState 1 with no aircraft up yet; RunDeck then advances game time in 30
// s steps until the deck work is done. Landing goes the other way, from the unit into a batch that
// has to ready again. Launch builds its record from the plane member, so a test with its own type
// must set plane first.
class AirOperations : public AirWorld {
 protected:
  void SetUp() override {
    AirWorld::SetUp();
    plane = Plane(PlaneFigures{});
    strike = Loadout(plane, 5, 600);
    bombs = Loadout(plane, 6, 500);
    carrier = Host('C', ShipClass(7), 0x1000000, 0, "Sovereign");
  }
  // Posts a one-record launch list for the carrier and runs the launch.
  Group* Launch(Unit* host, uint8_t role, uint8_t count, const char* target = nullptr, uint32_t patrol = 0) {
    LaunchRecord r;
    if (target) std::memcpy(r.target, target, 4);
    r.lat = host->Lat - 200000;
    r.lon = host->Lon;
    r.carrier = host->Number;
    r.plane = plane;
    r.role = role;
    r.count = count;
    r.patrol = patrol;
    SeavaneEvent* e = PostSeavaneEvent(host->Group, -1, kEvLaunchAir, NewLaunchList(&r, 1), kEventNow, 0);
    ProcessEvents();
    (void)e;
    // Takes the first air group in the list, so the game must hold none before the launch. Tests
    // that launch in a loop clear the game for each case.
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      if (g->Type == 'A') return g;
    return nullptr;
  }
  // Runs the queued launch/land progress steps of 30 s until none is left; the number of steps.
  int RunDeck(int limit = 50) {
    int steps = 0;
    while (Queued(kEvLaunchLand) && steps < limit) {
      // eff108 sets the deck counters back to 0 after the step, so a base starts the next one at
      // its full rate.
      GameTime += 30;
      ProcessEvents();
      eff108();
      ++steps;
    }
    return steps;
  }
  uint16_t plane = 0, strike = 0, bombs = 0;
  Unit* carrier = nullptr;
};

TEST_F(AirOperations, PayloadImagesHaveTheirSizesAndOffsets) {
  const char id[4] = {'A', 'B', 'S', 0};
  uint8_t* land = NewLandAirOrder(id, 3, 0, 7);
  ASSERT_EQ(GetPtrSize(land), kLandAirOrderSize);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(land), 2), "AB");
  EXPECT_EQ(land[4], 3);
  EXPECT_EQ(land[5], 0);
  EXPECT_EQ(land[6], 7);
  // These images are not posted as events, so the test has to free them itself.
  DisposPtr(land);

  LaunchRecord r;
  std::memcpy(r.target, "XY", 2);
  r.lat = 0x01020304;
  r.carrier = 5;
  r.plane = 0x2003;
  r.role = 9;
  r.count = 4;
  r.patrol = 0xA0B0C0D0;
  uint8_t* list = NewLaunchList(&r, 1);
  ASSERT_EQ(GetPtrSize(list), 1 + kLaunchRecordSize);
  EXPECT_EQ(list[0], 1);
  // Numbers are stored low byte first, so 0x01020304 shows 0x04 at its first offset. The 1 added
  // to the offsets skips the record count at the head of the list.
  EXPECT_EQ(list[1 + 4], 0x04);
  EXPECT_EQ(list[1 + 12], 5);
  EXPECT_EQ(list[1 + 14], 0x03);
  EXPECT_EQ(list[1 + 15], 0x20);
  EXPECT_EQ(list[1 + 16], 9);
  EXPECT_EQ(list[1 + 17], 4);
  EXPECT_EQ(list[1 + 18], 0xD0);
  DisposPtr(list);

  uint8_t* ready = NewReadyAirOrder(5, 0x2001, 0xD005, 2, 6);
  ASSERT_EQ(GetPtrSize(ready), kReadyAirOrderSize);
  EXPECT_EQ(ready[1], 5);
  EXPECT_EQ(ready[2] | ready[3] << 8, 0x2001);
  EXPECT_EQ(ready[4] | ready[5] << 8, 0xD005);
  EXPECT_EQ(ready[6], 2);
  EXPECT_EQ(ready[7], 6);
  DisposPtr(ready);
}

TEST_F(AirOperations, AReadyOrderSplitsTheBatchReadiesPartAndMergesItWhenReady) {
  PlaneRec* six = Batch(carrier, plane, strike, 6);
  PlaneRec* three = Batch(carrier, plane, bombs, 3);
  // Takes two aircraft from the strike batch and arms them for role 6. The loadout in the order
  // picks the batch to draw from; the new loadout is found from the role.
  PostSeavaneEvent(carrier->Group, static_cast<int8_t>(carrier->Number), kEvReadyAir,
                   NewReadyAirOrder(strike & 0xFF, plane, strike, 2, 6), kEventNow, 0);
  ProcessEvents();
  ASSERT_EQ(Batches(carrier), 3);
  // The split-off batch goes in directly after its source, ahead of the batch of three.
  PlaneRec* two = six->Next;
  EXPECT_EQ(six->Count, 4);
  EXPECT_EQ(six->Status, 8);
  EXPECT_EQ(six->Loadout, strike);
  EXPECT_EQ(two->Count, 2);
  EXPECT_EQ(two->Status, 1);
  EXPECT_EQ(two->Loadout, bombs);
  EXPECT_GE(two->ReadyTime, GameTime + 1800);

  // Makes the pass cover the whole group list, a null EndGroup meaning no early stop.
  StartGroup = Bhead.FirstGroup;
  EndGroup = nullptr;
  // One second early nothing may change; the batch turns ready at ReadyTime itself.
  GameTime = two->ReadyTime - 1;
  eff107();
  EXPECT_EQ(two->Status, 1);
  GameTime = two->ReadyTime;
  eff107();
  // Ready now, and the like ready batch of three after it merged into it.
  ASSERT_EQ(Batches(carrier), 2);
  EXPECT_FALSE(IsValidPtr(three));
  EXPECT_EQ(two->Count, 5);
  EXPECT_EQ(two->Status, 8);
  ASSERT_EQ(Lines("MessageLine").size(), 1u);
  // The message counts the two aircraft that became ready, not the five in the batch after the
  // merge.
  EXPECT_EQ(Lines("MessageLine")[0], "MessageLine 2 Wing ready on the Sovereign");
  EXPECT_EQ(Lines("FixTheMenu").size(), 1u);
}

TEST_F(AirOperations, ALaunchTakesTheFirstBatchHoldingTheCountElseTheFullest) {
  struct Case {
    std::vector<int> batches;
    int asked;
    int launched;
    int fromBatch;  // index of the batch the aircraft come from
    int left;       // what that batch keeps
  };
  // With 6 asked of batches of 2, 5 and 3, none is large enough and the fullest gives its 5. With
  // 3 asked, the batch of 5 comes first and keeps 2, although the last batch would fit exactly.
  const Case cases[] = {
      {{4}, 6, 4, 0, 0},
      {{2, 5, 3}, 6, 5, 1, 0},
      {{2, 5, 3}, 3, 3, 1, 2},
      {{6}, 2, 2, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    test_records::ClearGame();
    // ClearGame removed the carrier made in SetUp, so the member must be set again before use.
    carrier = Host('C', ShipClass(7), 0x1000000, 0, "Sovereign");
    std::vector<PlaneRec*> batches;
    for (int n : c.batches) batches.push_back(Batch(carrier, plane, strike, n));
    Batch(carrier, plane, bombs, 9);  // another role never launches
    Group* air = Launch(carrier, 5, static_cast<uint8_t>(c.asked));
    ASSERT_NE(air, nullptr);
    ASSERT_NE(air->Units, nullptr);
    // CountStart holds the aircraft assigned to the launch and Count those already up; they agree
    // once RunDeck has finished.
    EXPECT_EQ(air->Units->Air->CountStart, c.launched);
    EXPECT_EQ(air->Units->AirState, 1);
    // An emptied batch is freed, so its pointer must not be read when nothing is left.
    if (c.left) {
      EXPECT_EQ(batches[c.fromBatch]->Count, c.left);
    }
    RunDeck();
    EXPECT_EQ(air->Units->Air->Count, c.launched);
    EXPECT_EQ(air->Units->AirState, 0);
  }
}

TEST_F(AirOperations, FuelAtLaunchComesFromTheLoadoutRangeAndCruiseSpeed) {
  struct Case {
    int cruise;
    int role;
    int32_t refuel;
    int32_t reserve;
  };
  // Fuel is range x 14400 / cruise, nine tenths as main supply and one tenth as reserve, so 19200
  // gives 17280 and 1920. The tanker's doubling leaves the reserve alone. At cruise 200 the total
  // is 43200, giving 38880 and 4320.
  const Case cases[] = {
      {450, 5, 17280, 1920},  // 600 x 14400 / 450 = 19200
      {450, 2, 34560, 1920},  // a tanker's main supply doubled
      {0, 5, 38880, 4320},    // cruise 0 counts as 200
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cruise);
    test_records::ClearGame();
    PlaneFigures figures;
    figures.cruise = c.cruise;
    plane = Plane(figures);
    const uint16_t lo = Loadout(plane, c.role, 600);
    carrier = Host('C', ShipClass(7));
    Batch(carrier, plane, lo, 1);
    Group* air = Launch(carrier, static_cast<uint8_t>(c.role), 1);
    ASSERT_TRUE(air && air->Units);
    EXPECT_EQ(air->Units->Air->RefuelFuel, c.refuel);
    EXPECT_EQ(air->Units->Air->Fuel, c.reserve);
  }
}

TEST_F(AirOperations, ABatchWithoutAResidentLoadoutLaunchesAsRoleOneOnTheTypesRange) {
  Batch(carrier, plane, kNoAnnex, 2);
  Group* air = Launch(carrier, 1, 2);
  ASSERT_TRUE(air && air->Units);
  // Main supply and reserve together make 19200. With no loadout to give a range, the 600 is the
  // type's own.
  EXPECT_EQ(air->Units->Air->RefuelFuel + air->Units->Air->Fuel, 600 * 14400 / 450);
}

TEST_F(AirOperations, DecksMoveAircraftAtTheirRates) {
  // A carrier launches one aircraft a step whatever its deck counter.
  Batch(carrier, plane, strike, 4);
  Group* air = Launch(carrier, 5, 4);
  ASSERT_TRUE(air && air->Units);
  carrier->DeckCount = 9;
  GameTime += 30;
  ProcessEvents();
  EXPECT_EQ(air->Units->Air->Count, 1);

  // A base of three runways: three a step, fewer after other launches of the pass, never none.
  struct Case {
    int deckCount;
    int moved;
  };
  // The rate is the runways less the launches already counted, but at least one: 3 - 1 = 2, while
  // 3 - 5 is raised to 1. The batch of eight is large enough not to limit the step.
  for (const Case& c : {Case{0, 3}, Case{1, 2}, Case{2, 1}, Case{5, 1}}) {
    SCOPED_TRACE(c.deckCount);
    test_records::ClearGame();
    Unit* base = Host('b', BaseClass(7, 3), 0x1000000, 0, "Field");
    Batch(base, plane, strike, 8);
    Group* g = Launch(base, 5, 8);
    ASSERT_TRUE(g && g->Units);
    base->DeckCount = static_cast<uint8_t>(c.deckCount);
    GameTime += 30;
    ProcessEvents();
    EXPECT_EQ(g->Units->Air->Count, c.moved);
  }
}

TEST_F(AirOperations, ACarrierStrikeFormsUpOneAircraftEachThirtySecondsAndReportsIt) {
  Batch(carrier, plane, strike, 3);
  Group* air = Launch(carrier, 5, 3);
  ASSERT_TRUE(air && air->Units);
  EXPECT_EQ(RunDeck(), 3);
  // Sound 12 goes with the type's default sound figure of 0 and is played once for each aircraft.
  EXPECT_EQ(Lines("PlaySound 12").size(), 3u);
  const auto lines = Lines("MessageLine");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string("MessageLine Air Group ") + air->Id + " is completely launched and formed up.");
  // The launched batch is emptied and freed; the group flies to its patrol point.
  EXPECT_EQ(Batches(carrier), 0);
  ASSERT_NE(air->Path, nullptr);
  EXPECT_EQ(air->Units->Air->SpeedSetting, 1);
}

TEST_F(AirOperations, ATooShortRunwayTurnsTheLaunchIntoALanding) {
  PlaneFigures figures;
  // The type needs runway class 6 and the strip offers 4. The launch still creates the air unit;
  // it is the deck steps that turn it back.
  figures.runway = 6;
  plane = Plane(figures);
  strike = Loadout(plane, 5, 600);
  Unit* base = Host('b', BaseClass(4, 2), 0x1000000, 0, "Strip");
  PlaneRec* b = Batch(base, plane, strike, 2);
  Group* air = Launch(base, 5, 2);
  ASSERT_TRUE(air && air->Units);
  RunDeck();
  // Nothing left the ground: the air unit is gone and its batch readies again.
  EXPECT_FALSE(IsValidGroup(air));
  ASSERT_TRUE(IsValidPtr(b));
  EXPECT_EQ(b->Status, 1);
  EXPECT_EQ(b->Count, 2);
}

TEST_F(AirOperations, LandingTakesAStepAnAircraftAndReadiesTheBatchAfterAnHourAndDamage) {
  struct Case {
    int damage;
    int damagePoints;
    int32_t delay;
  };
  // An undamaged deck takes 3600 s and half damage doubles that to 7200. With a capacity of 0 the
  // damage adds nothing and the plain hour stands.
  for (const Case& c : {Case{0, 100, 3600}, Case{50, 100, 7200}, Case{5, 0, 3600}}) {
    SCOPED_TRACE(c.damage);
    test_records::ClearGame();
    carrier = Host('C', ShipClass(7), 0x1000000, 0, "Sovereign");
    Batch(carrier, plane, strike, 4);
    Group* air = Launch(carrier, 5, 4);
    ASSERT_TRUE(air && air->Units);
    RunDeck();
    ASSERT_EQ(air->Units->Air->Count, 4);
    // Drops the calls recorded during the launch, so the single message counted below belongs to
    // the landing.
    fake_seam::reset();
    PostSeavaneEvent(air, -1, kEvLandAir, NewLandAirOrder(carrier->Group->Id, carrier->Number, 1, 0), kEventNow, 0);
    const int32_t start = GameTime;
    ProcessEvents();
    // Set after the first landing step, which shows that the delay depends on the damage at a
    // later step and not on that at the time of the order.
    carrier->Damage = static_cast<int16_t>(c.damage);
    carrier->DamagePoints = static_cast<int16_t>(c.damagePoints);
    const int steps = RunDeck() + 1;  // the first step ran with the landing order
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(IsValidGroup(air));
    ASSERT_NE(carrier->Planes, nullptr);
    EXPECT_EQ(carrier->Planes->Count, 4);
    EXPECT_EQ(carrier->Planes->Status, 1);
    // The four aircraft come down 0, 30, 60 and 90 s after the order, and the delay counts from
    // the last.
    EXPECT_EQ(carrier->Planes->ReadyTime, start + 90 + c.delay);
    EXPECT_EQ(Lines("MessageLine").size(), 1u);
  }
}

TEST_F(AirOperations, AProgressEventWhoseBatchWasFreedEnds) {
  PlaneRec* b = Batch(carrier, plane, strike, 4);
  Group* air = Launch(carrier, 5, 4);
  ASSERT_TRUE(air && air->Units);
  // The progress event still refers to this batch. Its next step has to find the batch gone before
  // it moves an aircraft, so the air unit stays at 0.
  free_PlaneRec(&carrier->Planes, b);
  GameTime += 30;
  ProcessEvents();
  EXPECT_EQ(Queued(kEvLaunchLand), 0);
  EXPECT_EQ(air->Units->Air->Count, 0);
}

TEST_F(AirOperations, ALaunchForAPatrolEventThatIsGoneLaunchesWithoutWritingToIt) {
  Batch(carrier, plane, strike, 1);
  SeavaneEvent* patrol = PostSeavaneEvent(carrier->Group, -1, kEvAirPatrol, nullptr, kEventCountdown, 5000);
  const uint32_t serial = patrol->Serial;
  RemoveSeavaneEvent(patrol);
  // The record names the patrol by serial, so the launch can look for the event and find it gone.
  // The Launch helper does not fit here, since it searches for a group of type A and the aircraft
  // joins the carrier's group.
  LaunchRecord r;
  r.carrier = carrier->Number;
  r.plane = plane;
  r.role = 5;
  r.count = 1;
  r.patrol = serial;
  PostSeavaneEvent(carrier->Group, -1, kEvLaunchAir, NewLaunchList(&r, 1), kEventNow, 0);
  ProcessEvents();
  // The aircraft joins its host's own group.
  ASSERT_NE(carrier->GroupNext, nullptr);
  EXPECT_EQ(carrier->GroupNext->AirState, 1);
}

TEST_F(AirOperations, ALaunchListCountBeyondItsBlockIsBoundedByTheBlock) {
  // One aircraft more than the record asks for, so a record wrongly read past the block would
  // still have something to launch.
  Batch(carrier, plane, strike, 2);
  LaunchRecord r;
  r.carrier = carrier->Number;
  r.plane = plane;
  r.role = 5;
  r.count = 1;
  uint8_t* list = NewLaunchList(&r, 1);
  list[0] = 40;  // claims forty records in a block of one
  PostSeavaneEvent(carrier->Group, -1, kEvLaunchAir, list, kEventNow, 0);
  ProcessEvents();
  int groups = 0;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) groups += g->Type == 'A';
  EXPECT_EQ(groups, 1);
}

TEST_F(AirOperations, AStrikeWhoseTargetGroupIsGoneGoesHome) {
  Batch(carrier, plane, strike, 2);
  const char gone[4] = {'Z', 'Q', 'S', 0};
  Group* air = Launch(carrier, 5, 2, gone);
  ASSERT_TRUE(air && air->Units);
  ASSERT_NE(air->Path, nullptr);
  PathRec* last = air->Path;
  while (last->Next) last = last->Next;
  ASSERT_NE(last->Events, nullptr);
  // The landing order hangs on the last path point, so it takes effect when the group has flown
  // back, and it names the carrier's group.
  EXPECT_EQ(SeavaneEventType(last->Events), kEvLandAir);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(last->Events->Data), 2), std::string(carrier->Group->Id, 2));
}

TEST_F(AirOperations, LowFlyingFixedWingAircraftCrashByTheirCount) {
  struct Case {
    char letter;
    int count;
    int draw;
    uint16_t flags;
    int left;
  };
  // With ten aircraft a draw of 90 costs one and 89 does not. A lone aircraft survives even a 99,
  // as do a type with flag 0x10 and one of letter H.
  const Case cases[] = {
      {'A', 10, 90, 0, 9}, {'A', 10, 89, 0, 10}, {'A', 1, 99, 0, 1}, {'A', 10, 99, 0x10, 10}, {'H', 10, 99, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    test_records::ClearGame();
    PlaneFigures figures;
    figures.letter = c.letter;
    figures.flags = c.flags;
    const uint16_t type = Plane(figures);
    Group* g = test_records::MakeGroup(c.letter, 0x1000000, 0);
    Unit* u = test_records::MakeUnit(g, c.letter);
    u->Class = type;
    u->Band = 11;
    u->Air = alloc_AirRec();
    u->Air->Count = static_cast<uint8_t>(c.count);
    u->Air->SpeedSetting = 1;
    u->Air->Spare14 = 40;
    // SeedForDraw uses up the draw it tests, so the seed is set again for eff108 to get the same
    // value.
    SeedRandom(SeedForDraw(100, c.draw));
    StartGroup = Bhead.FirstGroup;
    EndGroup = nullptr;
    eff108();
    EXPECT_EQ(u->Air->Count, c.left);
    if (c.left < c.count) {
      // Spare14 shrinks with the aircraft: 40 x 9 / 10 = 36.
      EXPECT_EQ(u->Air->Spare14, 36);
      EXPECT_EQ(Lines("Staff 0 1540").size(), 1u);
    }
  }
}

TEST_F(AirOperations, OrbitingAircraftTurnAndDecksAreFreedEachPass) {
  Group* g = test_records::MakeGroup('A', 0x1000000, 0);
  Unit* u = test_records::MakeUnit(g, 'A');
  u->Air = alloc_AirRec();
  u->Course = 340;
  carrier->DeckCount = 3;
  StartGroup = Bhead.FirstGroup;
  EndGroup = nullptr;
  eff108();
  // A pass turns the unit by 30 degrees and wraps at 360: 340 + 30 = 370 becomes 10.
  EXPECT_EQ(u->Course, 10);
  EXPECT_EQ(carrier->DeckCount, 0);
}

// Starts from groups already in the air, made by its own Flight, so no launch or deck step is
// involved. Flight uses the plane member, which a test must set before calling it.
class ReturnToBase : public AirOperations {
 protected:
  // An air group of one aircraft unit at colatitude lat whose home is home.
  Group* Flight(int32_t lat, Unit* home) {
    Group* g = test_records::MakeGroup('A', lat, 0);
    g->Lon = 0x100000 + 150000;
    Unit* u = test_records::MakeUnit(g, 'A');
    u->Class = plane;
    u->Air = alloc_AirRec();
    u->Air->Home = home;
    u->Air->Count = 2;
    g->Speed = 400;
    g->SpeedDU = 400 * 6211;
    return g;
  }
};

TEST_F(ReturnToBase, AGroupWhoseCarrierSankFliesToTheNearestDeckLongEnough) {
  PlaneFigures figures;
  figures.runway = 5;
  plane = Plane(figures);
  // Measured in latitude from the group, Short lies at 200000, Enemy at 300000, Long at 500000 and
  // Far at 800000. Short has class 4 where 5 is needed and Enemy is on the other side, so Long is
  // the nearest that will do.
  Unit* near = Host('b', BaseClass(4, 1), 0x1000000 + 300000, 0, "Short");  // too short
  Unit* mid = Host('b', BaseClass(6, 1), 0x1000000 + 600000, 0, "Long");
  Host('b', BaseClass(7, 1), 0x1000000 + 900000, 0, "Far");
  Host('b', BaseClass(7, 1), 0x1000000 + 400000, 1, "Enemy");
  (void)near;
  Group* g = Flight(0x1000000 + 100000, carrier);
  carrier->Damage = carrier->DamagePoints;  // sinking
  EXPECT_EQ(FindClosestBase(g), mid);
  HandleLanding(g, nullptr, 1);
  ASSERT_NE(g->Path, nullptr);
  ASSERT_NE(g->Path->Next, nullptr);
  SeavaneEvent* land = g->Path->Next->Events;
  ASSERT_NE(land, nullptr);
  EXPECT_EQ(SeavaneEventType(land), kEvLandAir);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(land->Data), 2), std::string(mid->Group->Id, 2));
  EXPECT_EQ(g->Units->Air->Home, mid);
  EXPECT_EQ(g->Units->AirState, 6);
  EXPECT_EQ(g->Units->Band, 12);
}

TEST_F(ReturnToBase, WithNowhereToLandThePathAndOrdersStay) {
  Group* g = Flight(0x1000000 + 100000, carrier);
  carrier->Damage = carrier->DamagePoints;
  // The path and the unrelated order are markers: they show that neither is thrown away when the
  // search for a base fails.
  PathRec* path = alloc_PathRec(&g->Path);
  path->Lat = 5;
  PostSeavaneEvent(g, -1, kEvAltSpeed, nullptr, kEventCountdown, 600);
  EXPECT_EQ(FindClosestBase(g), nullptr);
  HandleLanding(g, nullptr, 1);
  EXPECT_EQ(g->Path, path);
  EXPECT_EQ(Queued(kEvAltSpeed), 1);
  EXPECT_EQ(g->Units->AirState, 0);
}

TEST_F(ReturnToBase, CarriersCountOnlyForCarrierAircraft) {
  PlaneFigures figures;
  // Without flag 0x8000 the carrier is passed over, although it is nearer and its deck class 7
  // covers the needed 1. The field is accepted with class 3.
  figures.flags = 0;
  figures.runway = 1;
  plane = Plane(figures);
  Group* g = Flight(0x1000000 + 100000, nullptr);
  EXPECT_EQ(FindClosestBase(g), nullptr);
  Unit* field = Host('b', BaseClass(3, 1), 0x1000000 + 900000, 0, "Field");
  EXPECT_EQ(FindClosestBase(g), field);
}

TEST_F(ReturnToBase, InThePathEditorTheLandingBecomesANewPointAfterTheMarkedOne) {
  Group* g = Flight(0x1000000 + 100000, carrier);
  PathEditRec* head = AddPathEditRec(nullptr, g->Lat, g->Lon);
  AddPathEditRec(head, g->Lat + 50, g->Lon);  // dropped: it lies after the marked point
  ActGroupPtr = g;
  InPathEditor = 1;
  // Marks the point after which the landing goes; with InPathEditor set, the edit list is changed
  // in place of the group's path.
  CurrentLegPtr = head;
  HandleLanding(g, nullptr, 0);
  // Put back ahead of the ASSERT lines, since a failing one leaves the test at once and would skip
  // this.
  InPathEditor = 0;
  CurrentLegPtr = nullptr;
  ActGroupPtr = nullptr;
  ASSERT_NE(head->next, nullptr);
  EXPECT_EQ(head->next->next, nullptr);
  ASSERT_NE(head->next->events, nullptr);
  EXPECT_EQ(SeavaneEventType(head->next->events), kEvLandAir);
  EXPECT_EQ(head->next->count, 1);
  EXPECT_EQ(g->Path, nullptr);
  // This removes the points after head but not head itself, hence the delete.
  DelPathEditList(head);
  delete head;
}

}  // namespace
