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
#include "tests/sim/ClosingGroups.h"

namespace {

using closing_groups::Queued;

// The tests step a strike by hand: Strike posts the order in a chosen phase, RunStrike runs it
// once and returns the seconds to its next run, or -1 when the strike ends. Payload reads the
// queued order, so it may be used only while the strike is still queued.
class AirStrikes : public closing_groups::ClosingGroups {
 protected:
  // The strike order of the air group against the submarine group, in a phase.
  SeavaneEvent* Strike(Group* air, uint8_t phase, int8_t kind = kAttackAsw) {
    uint8_t* p = NewPayload(kClosingPayloadSize).data;
    std::memcpy(p, sub->Id, 4);
    p[4] = 2;
    p[kStrikeKind] = static_cast<uint8_t>(kind);
    p[kStrikePhase] = phase;
    return PostSeavaneEvent(air, static_cast<int8_t>(kWholeGroup), kEvAirAttack, p, kEventNow, 0);
  }
  static int32_t RunStrike(const Group* air) { return RunEvent(kEvAirAttack, air); }
  static uint8_t Payload(const Group* air, uint32_t off) { return Queued(kEvAirAttack, air)->Data[off]; }
};

// Each step covers half the range less a mile: 40 nm gives 19 and 12 nm gives 5. At 330 kts 19 nm
// take 207 s, which is cut to 120, and 5 nm take 54 s; one second is added to both.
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
    // The group stands north of the target, so a course of 0 points away from it and a turn toward
    // it must show as 180.
    air->Course = 0;
    EXPECT_EQ(RunStrike(air), c.next) << c.tenths;
    EXPECT_EQ(Payload(air, kStrikePhase), c.phase) << c.tenths;
    EXPECT_EQ(air->Speed, 330);
    ASSERT_NE(air->Path, nullptr);
    EXPECT_EQ(air->Path->Next, nullptr);
    EXPECT_EQ(air->Path->Lat, sub->Units->Lat);
    if (c.phase == kStrikeApproach) {
      EXPECT_EQ(air->Course, 180) << "turned toward the target";
    }
    // Puts the order back to the approach, since the case just run may have moved it on to the
    // attack.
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
    // The latitude is already that of the corner, so moving half a side due east or west gives the
    // longitude.
    NewPos(&lon, &lat, east ? kSliver90 : 3 * kSliver90, side / 2);
    target->Region->Lat[c] = lat;
    target->Region->Lon[c] = lon;
  }
  Group* air = Flight(0, sub, 200);
  Strike(air, kStrikeApproach);

  // Each dip is written down as the corner it is made at, or '-' between corners.
  std::string dips;
  // Stops at the 17 dips of one full round. The limit of 400 runs keeps a search that never dips
  // from looping forever.
  for (int runs = 0; runs < 400 && dips.size() < 17; ++runs) {
    const int32_t next = RunStrike(air);
    ASSERT_GT(next, 0) << dips;
    // A run of 90 s is taken as a dip. The others are legs, which Fly has to carry out, as running
    // the strike alone does not move the group.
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
  // This torpedo has no target set, so it must not be counted among those running at the
  // submarine.
  Group* elsewhere = Make('T', 1);
  elsewhere->Units->Missile = alloc_MissileRec();
  EXPECT_EQ(TorpInWater(sub), 3);
  EXPECT_EQ(RunStrike(air), 25);
  EXPECT_EQ(Payload(air, kStrikePhase), kStrikeWatch);
  // With two torpedo groups left the watch goes on; when the second is freed and one remains, the
  // strike turns to the search, starting at step 0.
  free_Unit(torpedoes[0]->Units);
  EXPECT_EQ(RunStrike(air), 25);
  EXPECT_EQ(Payload(air, kStrikePhase), kStrikeWatch);
  free_Unit(torpedoes[1]->Units);
  EXPECT_EQ(TorpInWater(sub), 1);
  EXPECT_EQ(RunStrike(air), 25);
  EXPECT_EQ(Payload(air, kStrikePhase), kStrikeSearch);
  EXPECT_EQ(Payload(air, kStrikeStep), 0);
}

// A yes keeps the player's strike going and a no ends it and sends the group home. The computer's
// side searches on without a question, even though the prepared answer is no.
TEST_F(AirStrikes, WhenTheSubmarineGoesDownThePlayerIsAskedTheComputerSearchesOn) {
  // A submarine that sails with an escort: the group lives on while the submarine sinks.
  Unit* boat = sub->Units;
  Unit* escort = test_records::MakeUnit(sub, 'S');
  escort->DamagePoints = 100;
  free_Unit(boat);
  boat = test_records::MakeUnit(sub, 'U');
  boat->Contact = 2;
  boat->DamagePoints = 100;
  boat->Damage = 100;
  Base(0, sub, 500, 2);
  struct Case {
    uint8_t side;
    int16_t answer;
    int32_t next;
    bool asked;
  } cases[] = {{0, 0x602, 15, true}, {0, 0, -1, true}, {1, 0, 15, false}};
  for (const Case& c : cases) {
    Group* air = Flight(c.side, sub, 30);
    Strike(air, kStrikeWatch);
    // The reset comes before the answer is set, so that it cannot wipe it, and the calls recorded
    // for the last case are not counted again.
    fake_seam::reset();
    fake_seam::staff_answer = c.answer;
    EXPECT_EQ(RunStrike(air), c.next) << int(c.side) << " " << c.answer;
    EXPECT_EQ(recorded_calls::Count("Staff 0 1538 0: Sir, Air group " + std::string(air->Id) +
                                    " has sunk the contact, should they continue with their search?"),
              c.asked ? 1 : 0)
        << recorded_calls::Text();
    if (c.next > 0) {
      EXPECT_EQ(Payload(air, kStrikePhase), kStrikeSearch);
    } else {
      EXPECT_EQ(air->Units->AirState, 6) << "sent home";
    }
    del_Group_effects(air, 255);
  }
}

// Both sides go on to the watch after 35 s and orbit. They differ in how the attack is made: side
// 0 opens the weapon allocation, side 1 gets an attack event in the queue.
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

// From 3 nm the step covers the whole distance, 3 * 3600 / 330 = 32 s. From 20 nm it would take
// 218 s and is cut to 90. The strike stays in the attack phase both times.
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

// ContinueSearch is one counter for all strikes, and each run of a strike without contact takes
// TimeFactor off it. So the second group is asked on its first run, because the first has already
// used up 30 of the 31; a yes sets the counter to 240.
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

// Both strikes end with -1, but only the player's group turns for home. The base gives it
// somewhere to go.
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

// An unknown phase must end the strike and take its order out of the queue, not leave it to be run
// again.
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
  // The fleet is 5 nm away and the base 40 nm, so if the escort were taken for a home just because
  // it is closer, the path would end in the wrong place.
  PlaceFrom(fleet, air, 50, 0);
  Group* base = Base(0, air, 400, 2);
  // Home is set before the carrier is freed, so it points to a unit that no longer exists, while
  // the carrier's group lives on through the escort.
  air->Units->Air->Home = fleet->Units;
  free_Unit(fleet->Units);
  ASSERT_TRUE(IsValidGroup(fleet));
  Strike(air, kStrikeApproach);
  free_Unit(sub->Units);  // the target is gone: the strike ends and the group goes home
  EXPECT_EQ(RunStrike(air), -1);
  ASSERT_NE(air->Path, nullptr);
  // The destination is the last point of the path, so the list is followed to its end before the
  // distance to the base is measured.
  const PathRec* last = air->Path;
  while (last->Next) last = last->Next;
  int32_t range = 0, bearing = 0;
  FindRangeBearing(last->Lat, last->Lon, base->Lat, base->Lon, &range, &bearing);
  EXPECT_LT(range, NM_DU(1)) << "to the base, not to the escort of the lost carrier";
}

}  // namespace
