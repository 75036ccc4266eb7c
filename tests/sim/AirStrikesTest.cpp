// Air strikes on submarines: the approach in steps, the corner search with its dips, the attack
// and the torpedo watch, the lost-contact countdown the strikes share, and the way home.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/AttackPlanning.h"
#include "combat/WeaponReach.h"
#include "sim/AirStrikes.h"
#include "sim/Doctrine.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "tests/fakes/RecordedCalls.h"
#include "tests/sim/DoctrineGroups.h"

namespace {

SeavaneEvent* Queued(uint8_t type, const Group* owner) {
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (SeavaneEventType(e) == type && e->Group == owner) return e;
  return nullptr;
}

class AirStrikes : public doctrine_groups::DoctrineGroups {
 protected:
  void SetUp() override {
    DoctrineGroups::SetUp();
    TimeFactor = 1;
    ContinueSearch = 0;
    ShowAllFlag = false;
    plane = db.add(kPlaneAnnex);
    for (int i = 0; i < 10; ++i) annex_put16(db.rec(plane), 12 + 2 * i, uint16_t(310 + 20 * i));
    annex_put16(db.rec(plane), 36, 0x8000);
    db.rec(plane)[46] = 1;  // needs a runway of class 1
    sub = Make('U', 1, 20);
    Detected(sub);
    sub->Units->Band = 2;
  }
  void TearDown() override {
    TimeFactor = 1;
    ContinueSearch = 0;
    DoctrineGroups::TearDown();
  }
  // An air group of one flight armed with torpedoes reaching 5 nm, tenths of nm from the group.
  Group* Flight(uint8_t side, const Group* from, int tenths) {
    Group* air = test_records::MakeGroup('A', from->Lat, side);
    Unit* u = test_records::MakeUnit(air, 'A');
    u->Class = plane;
    u->DamagePoints = 10;
    u->Air = alloc_AirRec();
    u->Air->Count = 2;
    u->Air->RefuelFuel = 100000;
    AddMount(u, Torpedo(150, 0, 100, 0), {2});
    PlaceFrom(air, from, tenths, 0);
    return air;
  }
  // The strike order of the air group against the submarine group, in a phase.
  SeavaneEvent* Strike(Group* air, uint8_t phase, int8_t kind = kAttackAsw) {
    uint8_t* p = NewPayload(kClosingPayloadSize).data;
    std::memcpy(p, sub->Id, 4);
    p[4] = 2;
    p[kStrikeKind] = static_cast<uint8_t>(kind);
    p[kStrikePhase] = phase;
    return PostSeavaneEvent(air, static_cast<int8_t>(kWholeGroup), kEvAirAttack, p, kEventNow, 0);
  }
  // Runs the group's strike at its time as the dispatcher does (other due events wait); the
  // seconds to its next run, or -1 when it ended.
  static int32_t RunStrike(const Group* air) {
    SeavaneEvent* e = Queued(kEvAirAttack, air);
    if (!e) return -1;
    GameTime = e->Time;
    RunningSeavaneEvent = e;
    const int16_t again = ProcessAirAttackEvent(e, SeavaneEventData(e));
    RemoveSeavaneEvent(e);  // only unlinked while it runs
    RunningSeavaneEvent = nullptr;
    RunningSeavaneEventRemoved = false;
    if (!again) {
      e->Next = nullptr;
      del_SeavaneEvent_list(e);
      return -1;
    }
    QueSeavaneEvent(e);
    return e->Time - GameTime;
  }
  static uint8_t Payload(const Group* air, uint32_t off) { return Queued(kEvAirAttack, air)->Data[off]; }
  // Flies the group toward its single path point for the seconds at its speed.
  static void Fly(Group* air, int32_t seconds) {
    if (!air->Path) return;
    int32_t range = 0, bearing = 0;
    FindRangeBearing(air->Lat, air->Lon, air->Path->Lat, air->Path->Lon, &range, &bearing);
    const int32_t step = static_cast<int32_t>(int64_t{air->SpeedDU} * seconds / 3600);
    if (step >= range) {
      air->Lat = air->Path->Lat;
      air->Lon = air->Path->Lon;
    } else {
      NewPos(&air->Lon, &air->Lat, bearing, step);
    }
    for (Unit* u = air->Units; u; u = u->GroupNext) u->Lat = air->Lat, u->Lon = air->Lon;
  }
  // A base of the side with a runway of the class, tenths of nm from the group.
  Group* Base(uint8_t side, const Group* from, int tenths, uint8_t runway) {
    Group* g = Make('a', side);
    const uint16_t cls = db.add(kBaseAnnex);
    db.rec(cls)[3] = runway;
    db.rec(cls)[4] = 1;
    g->Units->Class = cls;
    g->Units->Runway = runway;
    PlaceFrom(g, from, tenths, kSliver90);
    return g;
  }
  uint16_t plane = 0;
  Group* sub = nullptr;
};

TEST_F(AirStrikes, AnExactTargetIsClosedInStepsTurningTowardItEachTime) {
  Group* air = Flight(0, sub, 400);
  Strike(air, kStrikeApproach);
  // The speed is that of setting 1: 330 kts.
  struct Case {
    int tenths;
    int32_t next;
    uint8_t phase;
  } cases[] = {
      {400, TimeToDistance(19, 330) > 120 ? 121 : TimeToDistance(19, 330) + 1, kStrikeApproach},
      {120, TimeToDistance(5, 330) + 1, kStrikeApproach},
      {55, 1, kStrikeAttack},  // 5.5 nm, truncated to 5: within the reach
  };
  for (const Case& c : cases) {
    PlaceFrom(air, sub, c.tenths, 0);
    air->Course = 0;
    EXPECT_EQ(RunStrike(air), c.next) << c.tenths;
    EXPECT_EQ(Payload(air, kStrikePhase), c.phase) << c.tenths;
    EXPECT_EQ(air->Speed, 330);
    ASSERT_NE(air->Path, nullptr);
    EXPECT_EQ(air->Path->Next, nullptr);
    EXPECT_EQ(air->Path->Lat, sub->Units->Lat);
    if (c.phase == kStrikeApproach) EXPECT_EQ(air->Course, 180) << "turned toward the target";
    Queued(kEvAirAttack, air)->Data[kStrikePhase] = kStrikeApproach;
  }
}

TEST_F(AirStrikes, AnUncertainContactIsSearchedCornerByCornerWithDips) {
  Unit* target = sub->Units;
  target->Contact = 4;
  sub->Known = 4;
  // A square region of 10 nm: corners 0 north-west, 1 north-east, 2 south-east, 3 south-west.
  target->Region = alloc_URegion();
  const int32_t side = NM_DU(10);
  const int32_t lats[4] = {target->Lat - side / 2, target->Lat - side / 2, target->Lat + side / 2, target->Lat + side / 2};
  for (int c = 0; c < 4; ++c) {
    const bool east = c == 1 || c == 2;
    int32_t lon = target->Lon, lat = lats[c];
    NewPos(&lon, &lat, east ? kSliver90 : 3 * kSliver90, side / 2);
    target->Region->Lat[c] = lat;
    target->Region->Lon[c] = lon;
  }
  Group* air = Flight(0, sub, 200);
  Strike(air, kStrikeApproach);

  // Each dip is written down as the corner it is made at, or '-' between corners.
  std::string dips;
  for (int runs = 0; runs < 400 && dips.size() < 17; ++runs) {
    const int32_t next = RunStrike(air);
    ASSERT_GT(next, 0) << dips;
    if (next == 90) {
      EXPECT_EQ(air->SpeedDU, 0) << "orbits while it dips";
      char at = '-';
      for (int c = 0; c < 4; ++c) {
        int32_t range = 0, bearing = 0;
        FindRangeBearing(air->Lat, air->Lon, target->Region->Lat[c], target->Region->Lon[c], &range, &bearing);
        if (range < NM_DU(2)) at = static_cast<char>('0' + c);
      }
      dips += at;
    } else {
      EXPECT_LE(next, 71);
      Fly(air, next);
    }
  }
  // Toward corners 2 and 3 the last 2-nm leg ends inside 2 nm of the corner: that dip is
  // followed by the dip of the arrival.
  EXPECT_EQ(dips, "0-----221-----330");
}

TEST_F(AirStrikes, AfterTheAttackTheGroupWatchesWhileTwoTorpedoGroupsRun) {
  Group* air = Flight(1, sub, 30);
  Strike(air, kStrikeWatch);
  std::vector<Group*> torpedoes;
  for (int i = 0; i < 3; ++i) {
    Group* t = Make('T', 1);
    t->Units->Missile = alloc_MissileRec();
    t->Units->Missile->Target = sub->Units;
    torpedoes.push_back(t);
  }
  Group* elsewhere = Make('T', 1);
  elsewhere->Units->Missile = alloc_MissileRec();
  EXPECT_EQ(TorpInWater(sub), 3);
  EXPECT_EQ(RunStrike(air), 25);
  EXPECT_EQ(Payload(air, kStrikePhase), kStrikeWatch);
  free_Unit(torpedoes[0]->Units);
  EXPECT_EQ(RunStrike(air), 25);
  EXPECT_EQ(Payload(air, kStrikePhase), kStrikeWatch);
  free_Unit(torpedoes[1]->Units);
  EXPECT_EQ(TorpInWater(sub), 1);
  EXPECT_EQ(RunStrike(air), 25);
  EXPECT_EQ(Payload(air, kStrikePhase), kStrikeSearch);
  EXPECT_EQ(Payload(air, kStrikeStep), 0);
}

TEST_F(AirStrikes, InReachThePlayersAttackGoesToTheAllocationTheComputersIsPosted) {
  for (uint8_t side : {0, 1}) {
    Group* air = Flight(side, sub, 30);
    Strike(air, kStrikeAttack);
    fake_seam::reset();
    EXPECT_EQ(RunStrike(air), 35) << int(side);
    EXPECT_EQ(Payload(air, kStrikePhase), kStrikeWatch);
    EXPECT_EQ(air->SpeedDU, 0) << "orbits over the target";
    EXPECT_EQ(recorded_calls::Count("WeaponAllocation " + std::string(air->Id)), side == 0 ? 1 : 0);
    EXPECT_EQ(Queued(kEvAttack, air) != nullptr, side == 1);
    del_Group_effects(air, 255);
  }
}

TEST_F(AirStrikes, WithNothingToFireYetTheGroupClosesInSteps) {
  Group* air = Flight(0, sub, 30);
  // Stand-off weapons only are planned: the torpedoes give no plan.
  Strike(air, kStrikeAttack, kAttackStandOffAsw);
  EXPECT_EQ(RunStrike(air), TimeToDistance(3, 330));
  EXPECT_EQ(air->Speed, 330);
  PlaceFrom(air, sub, 200, 0);
  EXPECT_EQ(RunStrike(air), 90) << "at most 90 s";
  EXPECT_EQ(Payload(air, kStrikePhase), kStrikeAttack);
  EXPECT_EQ(recorded_calls::Count("WeaponAllocation"), 0);
}

TEST_F(AirStrikes, TheLostContactCountdownIsSharedByEveryStrike) {
  sub->Units->Contact = 0;
  sub->Known = 0;
  TimeFactor = 30;
  ContinueSearch = 31;
  Group* first = Flight(0, sub, 100);
  Group* second = Flight(0, sub, 150);
  Strike(first, kStrikeApproach);
  Strike(second, kStrikeApproach);
  fake_seam::staff_answer = 0x602;
  EXPECT_EQ(RunStrike(first), 1) << "31 - 30 is not below 1: on to the search";
  EXPECT_EQ(recorded_calls::Count("Staff"), 0);
  EXPECT_EQ(RunStrike(second), 31) << "1 - 30 is: the player is asked";
  EXPECT_EQ(recorded_calls::Count("Staff 0 1538 0: Sir, Air group " + std::string(second->Id) +
                                  " has lost the contact, should they continue with their search?"),
            1)
      << recorded_calls::Text();
  EXPECT_EQ(ContinueSearch, 240);
  EXPECT_EQ(Payload(second, kStrikePhase), kStrikeSearch);
}

TEST_F(AirStrikes, ALostContactIsDroppedByTheComputerAndOnThePlayersNoTheGroupGoesHome) {
  sub->Units->Contact = 0;
  sub->Known = 0;
  Base(0, sub, 500, 2);
  Group* theirs = Flight(1, sub, 100);
  Group* ours = Flight(0, sub, 100);
  Strike(theirs, kStrikeApproach);
  Strike(ours, kStrikeApproach);
  fake_seam::staff_answer = 0;
  EXPECT_EQ(RunStrike(theirs), -1);
  EXPECT_EQ(recorded_calls::Count("Staff"), 0);
  EXPECT_EQ(RunStrike(ours), -1);
  EXPECT_EQ(recorded_calls::Count("Staff 0 1538"), 1);
  EXPECT_EQ(ours->Units->AirState, 6) << "on its way home";
  EXPECT_EQ(theirs->Units->AirState, 0) << "the computer's group only drops the strike";
}

TEST_F(AirStrikes, APhaseNoStepSetsEndsTheStrike) {
  Group* air = Flight(0, sub, 300);
  Strike(air, 9);
  EXPECT_EQ(RunStrike(air), -1);
  EXPECT_EQ(Queued(kEvAirAttack, air), nullptr);
}

TEST_F(AirStrikes, AGroupWhoseHomeWasFreedIsSentToTheNearestBase) {
  // The home carrier sails with an escort that takes no aircraft; the carrier is lost.
  Group* fleet = Make('C', 0);
  fleet->Units->Class = db.add(kShipAnnex);
  db.rec(fleet->Units->Class)[17] = 2;
  Unit* escort = test_records::MakeUnit(fleet, 'S');
  escort->Class = db.add(kShipAnnex);
  escort->DamagePoints = 100;
  Group* air = Flight(0, sub, 100);
  PlaceFrom(fleet, air, 50, 0);
  Group* base = Base(0, air, 400, 2);
  air->Units->Air->Home = fleet->Units;
  free_Unit(fleet->Units);
  ASSERT_TRUE(IsValidGroup(fleet));
  Strike(air, kStrikeApproach);
  free_Unit(sub->Units);  // the target is gone: the strike ends and the group goes home
  EXPECT_EQ(RunStrike(air), -1);
  ASSERT_NE(air->Path, nullptr);
  const PathRec* last = air->Path;
  while (last->Next) last = last->Next;
  int32_t range = 0, bearing = 0;
  FindRangeBearing(last->Lat, last->Lon, base->Lat, base->Lon, &range, &bearing);
  EXPECT_LT(range, NM_DU(1)) << "to the base, not to the escort of the lost carrier";
}

}  // namespace
