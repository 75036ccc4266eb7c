// Damage control, sinking and losses: speed lost to damage and the cripple left behind, a base
// destroyed among ships, aircraft lost on board, repair tries, fires, the sinking event and the
// records of losses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "combat/DamageControl.h"
#include "combat/HitDamage.h"
#include "combat/Losses.h"
#include "combat/Sinking.h"
#include "sim/SplitJoin.h"
#include "sim/StaffMessages.h"
#include "sim/Victory.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "tests/combat/WeaponsInFlightFixture.h"

namespace {

using flight_fixture::Called;
using flight_fixture::CountQueued;

// Drives the damage code on small made-up groups and checks the global tallies, the event queue
// and the recorded calls it leaves behind. The usual path is a hit through CheckDamage or ApplDmg,
// which lowers speed or marks the unit as sinking, and then queued events that split the group or
// sink the ship. Those delayed steps happen only when a test moves GameTime on and runs
// ProcessEvents. Kill counts, loss records and effect timers are globals shared by the tests, so
// the fixture resets them before a test builds its units.
class Damage : public weapons_fixture::Weapons {
 protected:
  void SetUp() override {
    Weapons::SetUp();
    // The tally is indexed by type index * 2 + side, so [5 * 2 + 1] in a test below is type index
    // 5 on side 1.
    std::fill(std::begin(UnitKillCounts), std::end(UnitKillCounts), 0);
    FreeDeadUnits();
    KilledShipFlag = 1;
    EffectTime103 = EffectTime104 = 0;
    // With a table of zeros the repair tries in these tests fail until a test raises an entry,
    // which makes the retry schedule predictable.
    std::memset(BreakDownRepairTable, 0, sizeof BreakDownRepairTable);
    // A 30-knot class (3/4, 1/2, 1/4: 23, 15, 8) and a submarine class.
    shipClass = db.add(kShipAnnex);
    uint8_t* s = db.rec(shipClass);
    s[5] = 30, s[6] = 23, s[7] = 15, s[8] = 8;
    subClass = db.add(kSubAnnex);
    uint8_t* b = db.rec(subClass);
    b[6] = 20, b[7] = 15, b[8] = 10, b[9] = 5, b[10] = 25, b[11] = 19, b[12] = 13, b[13] = 6;
  }
  void TearDown() override {
    FreeDeadUnits();
    Weapons::TearDown();
  }
  static void FreeDeadUnits() {
    while (AllDeadUnitsPtr) {
      // The link is read before the record is disposed of, since it can't be read afterwards.
      DeadUnitRec* next = AllDeadUnitsPtr->Next;
      DisposPtr(AllDeadUnitsPtr);
      AllDeadUnitsPtr = next;
    }
  }
  // A ship of the 30-knot class at full speed in a group (made when null) of a side.
  Unit* Ship(Group*& g, uint8_t side, const char* name, int capacity = 1000) {
    // The pointer is taken by reference: the first call with null makes the group, and later calls
    // with the same variable add ships to it.
    if (!g) {
      g = test_records::MakeGroup('S', kSliver90 / 2, side);
      g->Speed = 30;
      g->MaxSpeed = 30;
    }
    Unit* u = test_records::MakeUnit(g, 'S');
    u->Class = shipClass;
    // Capacity is stored in 16 signed bits, so a test must not ask for more than 32767.
    u->DamagePoints = static_cast<int16_t>(capacity);
    u->MaxSpeed = u->Speed = 30;
    std::snprintf(u->Name, sizeof u->Name, "%s", name);
    return u;
  }
  // Runs the event phase at a game time.
  static void RunEventsAt(int32_t time) {
    // The clock stays at this time after the call, so later checks against GameTime count from
    // here.
    GameTime = time;
    ProcessEvents();
  }
  uint16_t shipClass = 0, subClass = 0;
};

// Speed steps down at exact quarters of the capacity: 249 of 1000 leaves 30 knots, 250 gives 23.
// The submarine rows expect 15 and 10, the values in record bytes 7 and 8, but 6 at three
// quarters, which is the value in byte 13; byte 9 holds 5.
TEST_F(Damage, SpeedFallsByQuartersOfDamage) {
  struct Case {
    char type;
    int damage, top;
  } cases[] = {
      {'S', 0, 30}, {'S', 249, 30}, {'S', 250, 23}, {'S', 500, 15}, {'S', 750, 8}, {'S', 1000, 0},
      {'U', 250, 15}, {'U', 500, 10}, {'U', 750, 6}, {'U', 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + std::to_string(c.damage));
    Group* g = test_records::MakeGroup(c.type, kSliver90 / 2, 1);
    Unit* u = test_records::MakeUnit(g, c.type);
    u->Class = c.type == 'U' ? subClass : shipClass;
    u->DamagePoints = 1000;
    u->MaxSpeed = u->Speed = 30;
    // CheckDamage answers true only when the total reaches the capacity, here 1000.
    EXPECT_EQ(CheckDamage(u, c.damage), c.damage >= 1000);
    EXPECT_EQ(u->Speed, c.top);
    EXPECT_EQ(u->MaxSpeed, c.top);
    free_Unit(u);
  }
}

TEST_F(Damage, DamageSumsDoNotWrap) {
  Group* g = nullptr;
  Unit* u = Ship(g, 1, "Bulk", 32000);
  u->Damage = 3000;
  // 3000 + 30000 is 33000, past the 32767 a signed 16-bit sum can hold. A wrapped sum would turn
  // negative and the ship would survive; instead the damage stops at the capacity of 32000.
  EXPECT_TRUE(CheckDamage(u, 30000));
  EXPECT_EQ(u->Damage, 32000);
  Unit* v = Ship(g, 1, "Keel", 32000);
  // Negative damage on an undamaged ship must stop at zero and not leave it with more than its
  // full strength.
  EXPECT_FALSE(CheckDamage(v, -500));
  EXPECT_EQ(v->Damage, 0);
}

TEST_F(Damage, ASlowedShipSlowsItsGroupOrIsLeftBehind) {
  struct Case {
    uint8_t side;
    uint8_t ring;
    int16_t answer;
    bool leftBehind;
    bool asked;
  } cases[] = {
      {1, 1, 0, false, false},  // computer, main body: the group slows to it
      {1, 2, 0, true, false},   // computer, outside the main body: left behind at once
      {0, 1, 1, true, true},    // the player is asked; yes leaves it
      {0, 1, 0, false, true},   // no keeps it, at the group's speed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side * 100 + c.ring * 10 + c.answer);
    // A split queued by the case before would otherwise still be in the queue and be counted again
    // below.
    test_records::ClearGame();
    Group* g = nullptr;
    Unit* hit = Ship(g, c.side, "Valiant");
    Ship(g, c.side, "Vigil");
    hit->RingMask = c.ring;
    fake_seam::staff_answer = c.answer;
    // Half the capacity of 1000 brings the ship to 15 knots, below the group's 30, which is what
    // raises the choice between slowing down and splitting.
    CheckDamage(hit, 500);
    EXPECT_EQ(hit->Speed, 15);
    const std::string question = std::string("Staff 0 1538 0: Sir! The Valiant's speed has been reduced to 15 knots.  "
                                             "Should group ") + g->Id + " proceed without it?";
    EXPECT_EQ(Called(question), c.asked);
    EXPECT_EQ(CountQueued(kEvSplitGroup), c.leftBehind ? 1 : 0);
    if (!c.leftBehind && !c.asked) {
      EXPECT_EQ(g->Speed, 15);
      EXPECT_EQ(g->MaxSpeed, 15);
    } else {
      // The split is only queued at this point, so the group has not changed yet; a player who
      // answers no also leaves the group's own speed at 30.
      EXPECT_EQ(g->Speed, 30);
    }
  }
}

TEST_F(Damage, ACrippleLeftBehindSailsAloneWithItsSinkingEvent) {
  Group* g = nullptr;
  Ship(g, 1, "Ardent");
  Unit* hit = Ship(g, 1, "Bold");
  Ship(g, 1, "Cavalier");
  CheckDamage(hit, 1000);
  SinkShip(hit);
  EXPECT_EQ(CountQueued(kEvSinkingShip), 0);  // the split posts it
  // Running the events at the current time carries out the queued split, which moves the cripple
  // to a new group and only then posts its sinking event there.
  RunEventsAt(GameTime);
  ASSERT_NE(hit->Group, g);
  Group* alone = hit->Group;
  EXPECT_EQ(alone->Units, hit);
  EXPECT_EQ(hit->GroupNext, nullptr);
  EXPECT_EQ(alone->UnitCount, 1);
  EXPECT_EQ(g->UnitCount, 2);
  EXPECT_EQ(alone->Speed, 0);
  EXPECT_NE(std::string(alone->Id), std::string(g->Id));
  SeavaneEvent* sinking = FindOrder(alone, nullptr, kEvSinkingShip);
  ASSERT_NE(sinking, nullptr);
  EXPECT_EQ(sinking->Time, GameTime + 5);
  EXPECT_EQ(sinking->Unit, kWholeGroup);
  uint32_t delay = 0;
  // The first four bytes of the event's data hold the wait between its first and second run, a
  // random 120 to 5119 seconds.
  ASSERT_TRUE(data_u32(SeavaneEventData(sinking), 0, &delay));
  EXPECT_GE(delay, 120u);
  EXPECT_LT(delay, 120u + 5 * 1000);
  EXPECT_EQ(FindOrder(g, nullptr, kEvSinkingShip), nullptr);
}

TEST_F(Damage, ABaseDestroyedAmongShipsStaysAndTheShipsSailOn) {
  const uint16_t baseClass = db.add(kBaseAnnex);
  Group* g = test_records::MakeGroup('a', kSliver90 / 2, 1);
  g->Speed = 12;
  Unit* base = test_records::MakeUnit(g, 'a');
  base->Class = baseClass;
  base->DamagePoints = 2000;
  base->Runway = 6;
  std::strcpy(base->Name, "Port Ester");
  // Ship gets a copy of the pointer, and the assertion below proves that both ships joined the
  // base's group and that no new one was made.
  Group* same = g;
  Unit* a = Ship(same, 1, "Dauntless");
  Unit* b = Ship(same, 1, "Eager");
  ASSERT_EQ(same, g);
  base->Damage = 1800;
  // 1800 + 500 passes the capacity of 2000. For a base this one call does everything: it marks the
  // loss, closes the runway, counts the kill and moves the ships out.
  CheckDamage(base, 500);
  EXPECT_TRUE(is_sinking(base));
  EXPECT_EQ(base->Group, g);
  EXPECT_EQ(g->Units, base);
  EXPECT_EQ(base->GroupNext, nullptr);
  EXPECT_EQ(base->Runway, 0);
  EXPECT_EQ(UnitKillCounts[5 * 2 + 1], 1);
  EXPECT_TRUE(Called("PlaySound 1"));
  ASSERT_EQ(a->Group, b->Group);
  // The base keeps the old group and the ships leave together for a new one, the reverse of a
  // crippled ship, which is itself moved out.
  ASSERT_NE(a->Group, g);
  EXPECT_EQ(a->Group->Speed, 0);
  EXPECT_EQ(a->Group->Lat, base->Lat);
  EXPECT_EQ(CountQueued(kEvSinkingShip), 0);

  // A lone base is destroyed in place too, without a sinking event.
  Group* lone = test_records::MakeGroup('a', kSliver90 / 2, 0);
  Unit* port = test_records::MakeUnit(lone, 'a');
  port->DamagePoints = 100;
  CheckDamage(port, 1000);
  EXPECT_TRUE(Called("PlaySound 4"));
  EXPECT_EQ(port->Group, lone);
  EXPECT_EQ(CountQueued(kEvSinkingShip), 0);
}

TEST_F(Damage, AircraftLostOnBoardAreCounted) {
  const uint16_t fighter = db.add(kPlaneAnnex);
  db.rec(fighter)[47] = 'A';
  // Bytes 43 and 42 come back as Subtype and Category in the loss record checked at the end of
  // this test.
  db.rec(fighter)[43] = 3;
  db.rec(fighter)[42] = 7;
  const uint16_t helo = db.add(kPlaneAnnex);
  db.rec(helo)[47] = 'H';
  struct Case {
    int counts[2];
    int16_t percent;
    int lost;
  } cases[] = {{{3, 0}, 50, 2}, {{2, 2}, 50, 3}, {{1, 0}, 100, 1}, {{0, 0}, 50, 0}, {{4, 1}, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts[0] * 10 + c.counts[1]);
    std::fill(std::begin(UnitKillCounts), std::end(UnitKillCounts), 0);
    FreeDeadUnits();
    Group* g = nullptr;
    Unit* carrier = Ship(g, 1, "Sovereign");
    const uint16_t types[2] = {fighter, helo};
    for (int i = 0; i < 2; ++i) {
      // An empty batch is not added, because the loop below takes any batch with a zero count as
      // one that should have been freed.
      if (!c.counts[i]) continue;
      PlaneRec* p = alloc_PlaneRec();
      p->Plane = types[i];
      p->Count = static_cast<uint8_t>(c.counts[i]);
      add_plane_to_unit(p, carrier);
    }
    KillAc(carrier, c.percent);
    int left = 0;
    for (const PlaneRec* p = carrier->Planes; p; p = p->Next) {
      EXPECT_GT(p->Count, 0);  // an emptied batch is freed
      left += p->Count;
    }
    EXPECT_EQ(left, c.counts[0] + c.counts[1] - c.lost);
    // Only the sum over both types is checked, so the test does not depend on which batch the
    // losses come from.
    EXPECT_EQ(UnitKillCounts[3 * 2 + 1] + UnitKillCounts[4 * 2 + 1], c.lost);
    int recorded = 0;
    for (const DeadUnitRec* r = AllDeadUnitsPtr; r; r = r->Next) recorded += r->Count;
    EXPECT_EQ(recorded, c.lost);
    free_Unit(carrier);
  }

  // Two of one type in one call raise its count and its record by two.
  std::fill(std::begin(UnitKillCounts), std::end(UnitKillCounts), 0);
  FreeDeadUnits();
  KilledOffPlane(fighter, 2, 0);
  EXPECT_EQ(UnitKillCounts[3 * 2 + 0], 2);
  const DeadUnitRec* r = FindDeadUnitRec(fighter, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Count, 2);
  EXPECT_EQ(r->TypeIndex, 3);
  EXPECT_EQ(r->Subtype, 3);
  EXPECT_EQ(r->Category, 7);
  // 2 + 250 + 10 makes 262: the kill count stops at 255, while the record's wider Count keeps the
  // true number.
  KilledOffPlane(fighter, 250, 0);
  KilledOffPlane(fighter, 10, 0);
  KilledOffPlane(fighter, 250, 3);  // not a side: nothing
  EXPECT_EQ(UnitKillCounts[3 * 2 + 0], 255);  // counts stop at 255
  EXPECT_EQ(FindDeadUnitRec(fighter, 0)->Count, 262);
  EXPECT_EQ(FindDeadUnitRec(fighter, 3), nullptr);
}

TEST_F(Damage, DeadUnitRecordImageIsTwelveBytes) {
  DeadUnitRec rec;
  rec.Platform = 0x1234;
  rec.Count = 513;
  rec.Side = 1;
  rec.TypeIndex = 2;
  rec.Subtype = 9;
  rec.Category = 4;
  uint8_t image[kDeadUnitRecSize];
  // The filler would show up in the comparison if the encoder left a byte unwritten, including the
  // four leading zeros.
  std::memset(image, 0xEE, sizeof image);
  EncodeDeadUnitRec(rec, image);
  // Both 16-bit fields are stored low byte first: 0x1234 as 34 12, and 513, which is 0x0201, as 01
  // 02.
  const uint8_t expected[kDeadUnitRecSize] = {0, 0, 0, 0, 0x34, 0x12, 0x01, 0x02, 1, 2, 9, 4};
  EXPECT_EQ(std::memcmp(image, expected, sizeof image), 0);
  DeadUnitRec back;
  DecodeDeadUnitRec(image, &back);
  EXPECT_EQ(back.Platform, 0x1234);
  EXPECT_EQ(back.Count, 513);
  EXPECT_EQ(back.Category, 4);
}

TEST_F(Damage, FailedRepairsRetryLaterUntilTheAreaIsBeyondRepair) {
  Group* g = nullptr;
  Unit* u = Ship(g, 0, "Tenacious");
  u->Areas[4] = 1;  // weapons mount, first try in an hour
  MntRec* m = alloc_MntRec();
  m->Status = 4;
  u->Mounts = m;
  // Hours to each next try, then the byte's value right after each failure.
  const struct {
    int hours;
    uint8_t after;
  } steps[] = {{1, 64 | 11}, {11, 128 | 12}, {12, 192 | 24}, {24, 192}, {48, 192}};
  int32_t t = 100000;
  for (const auto& s : steps) {
    for (int h = 0; h < s.hours; ++h) {
      // One call counts down one hour, however far the clock has moved, so the loop steps the
      // clock hour by hour.
      t += 3600;
      GameTime = t;
      eff103();
    }
    EXPECT_EQ(u->Areas[4], s.after) << s.hours;
  }
  EXPECT_EQ(m->Status, 4);

  // A sure repair: the mount is back and the player is told.
  BreakDownRepairTable[0 * 4 + 1] = 100;
  u->Areas[4] = 64 | 1;
  GameTime = t + 3600;
  eff103();
  EXPECT_EQ(u->Areas[4], 0);
  EXPECT_EQ(m->Status, 0);
  EXPECT_EQ(flight_fixture::CountCalls("MessageLine The "), 1);
  EXPECT_TRUE(fake_seam::calls.back().find("Tenacious, has its Weapons Mount repaired!") != std::string::npos);

  // Less than an hour since the last run: nothing.
  u->Areas[1] = 1;
  GameTime += 3599;
  eff103();
  EXPECT_EQ(u->Areas[1], 1);
}

TEST_F(Damage, FiresFallHalfTheTimeAndRiseOneTimeInFive) {
  int fell = 0, rose = 0;
  constexpr int kTries = 10000;
  SeedRandom(5);
  for (int i = 0; i < kTries; ++i) {
    uint8_t level = 2;
    const bool down = ReduceFire(&level);
    fell += down;
    EXPECT_EQ(down, level == 1);
    rose += level == 3;
  }
  // The margin is 200 either way: 4800 to 5200 falls and 1800 to 2200 rises in 10000 tries.
  EXPECT_NEAR(fell, kTries / 2, kTries / 50);
  EXPECT_NEAR(rose, kTries / 5, kTries / 50);
  for (int i = 0; i < 100; ++i) {
    // Three is the highest level, since a ship's fires are packed two bits to a position and a
    // four would spill out of its field.
    uint8_t level = 3;
    ReduceFire(&level);
    EXPECT_LE(level, 3);
  }
}

TEST_F(Damage, FiresCostDamageEveryTenMinutesAndMayDestroyTheShip) {
  int destroyed = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    test_records::ClearGame();
    SeedRandom(seed);
    // Without this reset the timer would still stand at the previous seed's run, and time 600
    // would not be ten minutes later.
    EffectTime104 = 0;
    Group* g = nullptr;
    Unit* u = Ship(g, 1, "Blaze");
    u->Fires = 3 << 6;  // position 3 at level 3
    GameTime = 600;
    eff104();
    const int level = (u->Fires >> 6) & 3;
    if (is_sinking(u)) {
      ++destroyed;
      EXPECT_EQ(level, 3);
      EXPECT_NE(CountQueued(kEvSinkingShip), 0);
    } else {
      // A ship survives this run only if its fire fell from 3 to 2, and it still takes 20 points;
      // where the fire stayed at 3 the ship was lost.
      EXPECT_EQ(level, 2);
      EXPECT_EQ(u->Damage, 20);
    }
  }
  EXPECT_GT(destroyed, 5);
  EXPECT_LT(destroyed, 35);
}

TEST_F(Damage, SinkingEventReportsTheLossThenFreesTheUnit) {
  Group* g = nullptr;
  Unit* u = Ship(g, 1, "Resolve", 200);
  Group* ours = test_records::MakeGroup('S', kSliver90 / 2 + 100, 0);
  Unit* mine = Ship(ours, 0, "Archer");
  // A missile of ours on its way to the ship.
  Group* wg = test_records::MakeGroup('M', kSliver90 / 2, 0);
  Unit* w = test_records::MakeUnit(wg, 'M');
  w->Missile = alloc_MissileRec();
  w->Missile->Target = u;
  w->AirState = 16;
  (void)mine;

  ApplDmg(u, 5000, 5, 5, 1);
  ASSERT_TRUE(is_sinking(u));
  SeavaneEvent* e = FindOrder(g, nullptr, kEvSinkingShip);
  ASSERT_NE(e, nullptr);
  uint32_t delay = 0;
  // The wait is saved now because the first run of the event clears its data.
  data_u32(SeavaneEventData(e), 0, &delay);
  EXPECT_EQ(UnitKillCounts[1 * 2 + 1], 0);

  // First run, five seconds on: the report, the loss recorded, then the wait.
  RunEventsAt(GameTime + 5);
  EXPECT_EQ(UnitKillCounts[1 * 2 + 1], 1);
  const DeadUnitRec* rec = FindDeadUnitRec(shipClass, 1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Count, 1);
  EXPECT_EQ(rec->TypeIndex, 1);
  char id[32];
  GetUnitId(u, id);
  int reports = 0;
  for (const std::string& c : fake_seam::calls)
    if (c.rfind("Staff 1 528 ", 0) == 0) {
      ++reports;
      EXPECT_NE(c.find(std::string("The Resolve unit ") + id + ", a "), std::string::npos) << c;
      EXPECT_NE(c.find(" class, is sinking!"), std::string::npos) << c;
    }
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(Called("LoadAndPlay 59"));
  ASSERT_TRUE(IsValidPtr(u));
  e = FindOrder(g, nullptr, kEvSinkingShip);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Time, GameTime + static_cast<int32_t>(delay));
  // Empty data is what marks the event as being on its second run, the one that frees the unit.
  EXPECT_EQ(e->Data, nullptr);

  // Second run: the unit goes, with the missile aimed at it.
  RunEventsAt(e->Time);
  EXPECT_FALSE(IsValidPtr(u));
  EXPECT_FALSE(IsValidPtr(w));
  EXPECT_EQ(CountQueued(kEvSinkingShip), 0);
  // The loss was counted on the first run, and the second must not count it again.
  EXPECT_EQ(UnitKillCounts[1 * 2 + 1], 1);
}

TEST_F(Damage, SinkingEventWithoutPicturesStillCountsTheLoss) {
  // With the flag off the sinking brings no staff report and no picture, but the kill count must
  // still rise.
  KilledShipFlag = 0;
  // A ship on each side stays afloat and time is left, so the loss does not end the game.
  GameTimeLeft = 3600;
  Group* ours = nullptr;
  Group* theirs = nullptr;
  Ship(ours, 0, "Steady");
  Ship(theirs, 1, "Distant");
  Group* g = nullptr;
  Unit* u = Ship(g, 0, "Quiet", 100);
  ApplDmg(u, 5000, 5, 5, 1);
  RunEventsAt(GameTime + 5);
  EXPECT_EQ(UnitKillCounts[1 * 2 + 0], 1);
  EXPECT_EQ(flight_fixture::CountCalls("Staff "), 0);
  EXPECT_EQ(flight_fixture::CountCalls("LoadAndPlay"), 0);
}

TEST_F(Damage, SinkingEventsSecondRunFreesOnlyASinkingUnit) {
  Group* g = nullptr;
  Unit* u = Ship(g, 1, "Sound");
  SeavaneEvent* e = test_records::QueueEvent(g, 0, kEvSinkingShip, GameTime);  // no payload: second run
  // The ship was never damaged, so the event is used up and freed while the ship stays in its
  // group.
  RunEventsAt(GameTime);
  EXPECT_TRUE(IsValidPtr(u));
  EXPECT_EQ(u->Group, g);
  EXPECT_FALSE(IsValidPtr(e));
}

TEST_F(Damage, SinkingPicturesByTypeAndNation) {
  const uint8_t battleset = BattleSetNumber;
  Group* g = nullptr;
  Unit* u = Ship(g, 1, "Picture");
  struct Case {
    char type;
    int battleset;
    uint16_t picture;
  } cases[] = {{'S', 2, 92}, {'C', 2, 84}, {'U', 2, 100}, {'a', 2, 0}};
  for (const Case& c : cases) {
    u->Type = c.type;
    BattleSetNumber = static_cast<uint8_t>(c.battleset);
    EXPECT_EQ(SinkingPicture(u), c.picture) << c.type;
  }
  // The battle set is a global that other code reads. The checks above don't stop the test when
  // they fail, so this line is still reached.
  BattleSetNumber = battleset;
}

TEST_F(Damage, ClosestEnemyGroupIgnoresWeapons) {
  Group* mid = test_records::MakeGroup('S', 1000, 1);
  mid->MapX = 100, mid->MapY = 100;
  Group* before = test_records::MakeGroup('S', 500, 0);
  before->MapX = 160, before->MapY = 100;
  Group* weapon = test_records::MakeGroup('M', 1100, 0);
  // The weapon lies on the very spot of the group asking, at distance zero, so it would win if
  // weapons were considered.
  weapon->MapX = weapon->MapY = 100;
  Group* after = test_records::MakeGroup('S', 1200, 0);
  after->MapX = 140, after->MapY = 100;
  // On the map one group is 40 away and the other 60. Moving the nearer one to 160 makes both 60,
  // which sets up the tie.
  EXPECT_EQ(FindClosestEnemyGroup(mid), after);
  after->MapX = 160;
  EXPECT_EQ(FindClosestEnemyGroup(mid), before);  // a tie keeps the earlier one
  free_Group(after);
  EXPECT_EQ(FindClosestEnemyGroup(mid), before);
  (void)weapon;
}

TEST_F(Damage, GroupTotalDpLeavesOutBases) {
  Group* g = nullptr;
  Unit* a = Ship(g, 1, "One", 500);
  a->Damage = 100;
  Ship(g, 1, "Two", 300);
  Unit* base = test_records::MakeUnit(g, 'b');
  base->DamagePoints = 9000;
  // Strength is capacity less damage, 500 - 100 plus 300; the base's 9000 is left out although it
  // belongs to the same group.
  EXPECT_EQ(GroupTotalDp(g), 400 + 300);
}

TEST_F(Damage, AircraftOfALostCarrierFindAnotherHome) {
  const uint16_t fighter = db.add(kPlaneAnnex);
  db.rec(fighter)[46] = 2;  // runway class needed
  const uint16_t field = db.add(kBaseAnnex);
  Group* g = nullptr;
  Unit* carrier = Ship(g, 0, "Sovereign");
  carrier->Type = 'C';
  // An airfield of the same side further off, and one of the other side right here.
  Group* home = test_records::MakeGroup('a', kSliver90 / 2 + 20000, 0);
  Unit* base = test_records::MakeUnit(home, 'a');
  base->Class = field;
  base->Runway = 5;
  base->DamagePoints = 100;
  // The enemy field is nearer and just as suitable, so only its side can rule it out.
  Group* theirs = test_records::MakeGroup('a', kSliver90 / 2, 1);
  Unit* enemyBase = test_records::MakeUnit(theirs, 'a');
  enemyBase->Class = field;
  enemyBase->Runway = 5;
  enemyBase->DamagePoints = 100;
  // An air group in flight and an aircraft flying with the ships, both from the carrier.
  Group* flight = test_records::MakeGroup('A', kSliver90 / 2 + 5000, 0);
  Unit* strike = test_records::MakeUnit(flight, 'A');
  strike->Class = fighter;
  strike->Air = alloc_AirRec();
  strike->Air->Home = carrier;
  // A state other than zero, so that the reset expected after the loss can be seen.
  strike->AirState = 6;
  Unit* escort = test_records::MakeUnit(g, 'A');
  escort->Class = fighter;
  escort->Air = alloc_AirRec();
  escort->Air->Home = carrier;
  // This landing belongs to the lost carrier and must be gone once the aircraft has a new home.
  test_records::QueueEvent(flight, kWholeGroup, kEvLandAir, GameTime + 100);

  CheckDamage(carrier, 1000);
  SinkShip(carrier);
  EXPECT_EQ(strike->Air->Home, base);
  EXPECT_EQ(strike->AirState, 0);
  EXPECT_EQ(strike->Air->Count, 1);
  EXPECT_EQ(FindOrder(flight, nullptr, kEvLandAir), nullptr);
  // An aircraft flying with the ships can't stay in their group: it gets an air group of its own
  // and the same new home as the strike.
  ASSERT_NE(escort->Group, g);
  EXPECT_EQ(escort->Group->Type, 'A');
  EXPECT_EQ(escort->Group->Units, escort);
  EXPECT_EQ(escort->Air->Home, base);
}

}  // namespace
