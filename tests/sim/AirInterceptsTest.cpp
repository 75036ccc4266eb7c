// Air intercepts: the pace of the runs, the attack range falling while nothing can be fired,
// the speed search with its fuel test and questions, the next attack with what is left, the
// computer's strike aircraft going low, and the way home.
#include <gtest/gtest.h>

#include <string>

#include "combat/AttackPlanning.h"
#include "combat/SensorState.h"
#include "combat/WeaponReach.h"
#include "sim/InterceptPath.h"
#include "sim/MovementOrders.h"
#include "tests/fakes/RecordedCalls.h"
#include "tests/sim/ClosingGroups.h"

namespace {

using closing_groups::Queued;

// Checks the intercept order one run at a time. The fixture supplies a detected enemy group of two
// ships; a test places its own group, queues an order with Intercept and calls Run, which returns
// the seconds until the order comes up again, or -1 once it has ended. Attack range, chosen unit
// and state travel in the order's payload from run to run. Range and Byte read them there, so they
// work only while the order is still queued.
class AirIntercepts : public closing_groups::ClosingGroups {
 protected:
  void SetUp() override {
    ClosingGroups::SetUp();
    ships = Make('S', 1, 30, 2);
    Detected(ships);
    for (Unit* u = ships->Units; u; u = u->GroupNext) u->Band = 8;
  }
  // The intercept order of the group against the target group.
  SeavaneEvent* Intercept(Group* g, Group* target, int16_t range, uint8_t state = 0, uint8_t unit = kWholeGroup,
                          uint8_t kind = kAttackStrike) {
    // The payload names its target by four-byte Id rather than by pointer, so a run has to look
    // the group up again and can find it gone.
    uint8_t* p = NewPayload(kClosingPayloadSize).data;
    std::memcpy(p, target->Id, 4);
    p[kInterceptUnit] = unit;
    annex_put16(p, kInterceptRange, static_cast<uint16_t>(range));
    p[kInterceptState] = state;
    p[kInterceptKind] = kind;
    return PostSeavaneEvent(g, static_cast<int8_t>(kWholeGroup), kEvIntercept, p, kEventNow, 0);
  }
  static int32_t Run(const Group* g) { return RunEvent(kEvIntercept, g); }
  static int16_t Range(const Group* g) { return annex_i16(Queued(kEvIntercept, g)->Data, kInterceptRange); }
  static uint8_t Byte(const Group* g, uint32_t off) { return Queued(kEvIntercept, g)->Data[off]; }
  // The target group runs away from g at a speed.
  static void RunsAway(Group* target, const Group* g, int16_t kts) {
    int32_t range = 0, bearing = 0;
    FindRangeBearing(g->Lat, g->Lon, target->Lat, target->Lon, &range, &bearing);
    // With the bearing from g as its course, the target opens the range at its full speed.
    target->CourseSliver = bearing;
    target->Speed = static_cast<uint16_t>(kts);
    target->SpeedDU = NM_DU(kts);
  }
  Group* ships = nullptr;
};

TEST_F(AirIntercepts, ClosingRunsComeAtMostEveryThirtySecondsInTheAirAndEveryThreeMinutesAfloat) {
  // A next of 0 expects the computed time to the attack range. With an ordered range of 1 nm, 10
  // nm at 360 kts leaves 9 nm, or 90 s, cut to 30; 3 nm at 3600 kts leaves 2 s, used as it is; 2
  // nm at 30000 kts leaves a fraction of a second and gives 2.
  struct Case {
    char type;
    int16_t kts;
    int tenths;
    int32_t next;
  } cases[] = {
      {'A', 360, 100, 30},    // 90 s to go
      {'S', 20, 100, 180},    // 27 minutes to go
      {'S', 3600, 30, 0},     // 2 s to go: the time itself
      {'S', 30000, 20, 2},    // due now
  };
  for (const Case& c : cases) {
    Group* g = c.type == 'A' ? Flight(0, ships, c.tenths, false) : Make('S', 0, c.kts);
    if (c.type == 'S') PlaceFrom(g, ships, c.tenths, 0);
    g->Speed = static_cast<uint16_t>(c.kts);
    g->SpeedDU = NM_DU(c.kts);
    Intercept(g, ships, 1);
    int32_t secs = -1;
    PathRec* check = MakeInterceptPath(g, ships, nullptr, nullptr, &secs, 1);
    del_PathRec_list(check);
    const int32_t next = Run(g);
    EXPECT_EQ(next, c.next ? c.next : secs) << c.type << " " << c.kts << " secs " << secs;
    ASSERT_NE(g->Path, nullptr);
    EXPECT_NE(g->Path->Next, nullptr) << "an intercept path of two points";
    del_Group_effects(g, 255);
  }
}

TEST_F(AirIntercepts, InRangeWithNothingToFireTheAttackRangeFallsToZero) {
  Group* g = Flight(0, ships, 0, false);
  Intercept(g, ships, 6);
  // Pairs of the range left after a run and the delay returned. The group sits on top of its
  // target, so it stays in range even at 0. The first run takes 6 to 5 and waits 15 s, later ones
  // take off one after 5 s, and at 0 the range stops falling.
  const int expected[][2] = {{5, 15}, {4, 5}, {3, 5}, {2, 5}, {1, 5}, {0, 5}, {0, 5}};
  for (const auto& e : expected) {
    EXPECT_EQ(Run(g), e[1]);
    EXPECT_EQ(Range(g), e[0]);
  }
  EXPECT_EQ(recorded_calls::Count("WeaponAllocation"), 0);
}

TEST_F(AirIntercepts, ASurfaceGroupTriesFiveKnotsMoreAtATimeUpToItsMaximum) {
  // From 20 kts with a maximum of 27, the search tries 25 and then 27, the step to 30 being cut to
  // the maximum. A target fleeing at 24 kts can be caught at 25, one at 26 needs 27, and one at 28
  // is out of reach.
  struct Case {
    int16_t enemyKts;
    const char* asked;  // null: too fast
    int32_t next;
  } cases[] = {{24, "25", 1}, {26, "27", 1}, {28, nullptr, 30}};
  for (const Case& c : cases) {
    Group* g = Make('S', 0, 27);
    g->Speed = 20;
    g->SpeedDU = NM_DU(20);
    PlaceFrom(g, ships, 200, 0);
    RunsAway(ships, g, c.enemyKts);
    Intercept(g, ships, 1);
    fake_seam::reset();
    fake_seam::staff_answer = c.asked ? 0x602 : 0;
    EXPECT_EQ(Run(g), c.next) << c.enemyKts;
    if (c.asked) {
      EXPECT_EQ(recorded_calls::Count("Staff 0 1538 0: Sir, request permission to increase speed of Group " +
                                      std::string(g->Id) + " to " + c.asked + " kts, to intercept enemy Group " +
                                      ships->Id + "."),
                1)
          << recorded_calls::Text();
      EXPECT_EQ(g->Speed, std::stoi(c.asked));
    } else {
      EXPECT_EQ(recorded_calls::Count("Staff 0 1540 0: Sir, it is impossible for Group " + std::string(g->Id) +
                                      " to intercept Group " + ships->Id + ".  The enemy is going too fast!"),
                1)
          << recorded_calls::Text();
      EXPECT_EQ(g->Timers[kInterceptTimer], 120);
    }
    del_Group_effects(g, 255);
  }
}

TEST_F(AirIntercepts, TheFasterSettingMustBeCoveredByTheMainFuel) {
  // Orbiting at the speed of setting 4: settings 5 to 9 are faster; setting 5 meets the target.
  Group* g = Flight(0, ships, 0, false);
  SetAirGroupThrottle(g, 4);
  g->SpeedDU = 0;
  PlaceFrom(ships, g, 600, 0);
  int32_t secs = 0;
  // Gives the time to cover 60 nm at the 410 kts of setting 5, about 527 s.
  ASSERT_GE(InterceptAngle(g->Lat, g->Lon, ships->Lat, ships->Lon, NM_DU(410), 0, 0, &secs), 0);
  // Setting 5 needs ten units of fuel for a second of flight, here about 5270. Exactly that much
  // lets the question be asked; one unit less does not. A refusal ends the order, and a grant
  // (0x602) runs it again after 1 s.
  struct Case {
    int32_t fuel;
    bool asked;
    int16_t answer;
    int32_t next;
  } cases[] = {{10 * secs, true, 0, -1}, {10 * secs - 1, false, 0, 30}, {10 * secs, true, 0x602, 1}};
  for (const Case& c : cases) {
    SetAirGroupThrottle(g, 4);
    g->SpeedDU = 0;
    g->Units->Air->RefuelFuel = c.fuel;
    g->Timers[kInterceptTimer] = 300;
    Intercept(g, ships, 1);
    fake_seam::reset();
    fake_seam::staff_answer = c.answer;
    EXPECT_EQ(Run(g), c.next) << c.fuel << " answer " << c.answer;
    if (c.answer) {
      EXPECT_EQ(g->Units->Air->SpeedSetting, 5);
      EXPECT_EQ(g->Units->Band, 13) << "setting 5 flies at medium altitude";
    }
    EXPECT_EQ(recorded_calls::Count("Staff 0 1538 0: Sir, request permission to increase speed of Group " +
                                    std::string(g->Id) + " to 410 kts"),
              c.asked ? 1 : 0)
        << recorded_calls::Text();
    if (!c.asked) {
      EXPECT_EQ(g->Timers[kInterceptTimer], 270) << "short of fuel: tries again quietly";
    }
    del_Group_effects(g, 255);
  }
}

TEST_F(AirIntercepts, ShortOfFuelThePlayerIsToldEveryTwelveTries) {
  Group* g = Flight(0, ships, 0, false);
  SetAirGroupThrottle(g, 4);
  g->SpeedDU = 0;
  g->Units->Air->RefuelFuel = 0;
  PlaceFrom(ships, g, 600, 0);
  Intercept(g, ships, 1);
  // A try takes 30 off the timer. The first goes from 60 to 30 in silence; the second reaches 0,
  // tells the player and loads 360, which is twelve tries of 30.
  g->Timers[kInterceptTimer] = 60;
  EXPECT_EQ(Run(g), 30);
  EXPECT_EQ(recorded_calls::Count("Staff"), 0);
  fake_seam::staff_answer = 0;  // Continue
  EXPECT_EQ(Run(g), 30);
  EXPECT_EQ(recorded_calls::Count("Staff 0 1540 0: Sir, Air Group " + std::string(g->Id) +
                                  " does not have enough fuel to intercept enemy Group " + ships->Id + "."),
            1)
      << recorded_calls::Text();
  EXPECT_EQ(g->Timers[kInterceptTimer], 360);
  fake_seam::staff_answer = 0x604;  // 1:1 Time: the group goes home
  g->Timers[kInterceptTimer] = 30;
  EXPECT_EQ(Run(g), -1);
}

TEST_F(AirIntercepts, WithNoFasterSettingSettingNineIsProposed) {
  // Setting 9 flies at 490 kts. From 500 it is proposed although it is slower, while a group
  // already at 490 gets no question. The refusal in the first case and the missing question in the
  // second both end the order.
  struct Case {
    int16_t present;
    bool asked;
  } cases[] = {{500, true}, {490, false}};
  for (const Case& c : cases) {
    Group* g = Flight(0, ships, 0, false);
    g->Speed = static_cast<uint16_t>(c.present);
    g->SpeedDU = 0;
    g->Units->Air->RefuelFuel = 1000000;
    PlaceFrom(ships, g, 100, 0);
    Intercept(g, ships, 1);
    fake_seam::reset();
    fake_seam::staff_answer = 0;
    EXPECT_EQ(Run(g), -1) << c.present;
    EXPECT_EQ(recorded_calls::Count("Staff 0 1538 0: Sir, request permission to increase speed of Group " +
                                    std::string(g->Id) + " to 490 kts"),
              c.asked ? 1 : 0)
        << recorded_calls::Text();
  }
}

TEST_F(AirIntercepts, InRangeThePlayersAttackGoesToTheAllocationTheComputersIsPosted) {
  for (uint8_t side : {0, 1}) {
    Group* g = Flight(side, ships, 0, false);
    MissileSpec asm_;
    asm_.surf = 120;
    asm_.shipHit = 60;
    AddMount(g->Units, Missile(asm_), {2});
    // At 8 nm the target is inside the ordered 10 nm, so the run attacks instead of closing and
    // sets state 1.
    PlaceFrom(ships, g, 80, 0);
    ships->Side = side == 0 ? 1 : 0;
    Intercept(g, ships, 10);
    fake_seam::reset();
    EXPECT_EQ(Run(g), 15) << int(side);
    EXPECT_EQ(Byte(g, kInterceptState), 1);
    EXPECT_EQ(recorded_calls::Count("WeaponAllocation " + std::string(g->Id) + " " + ships->Id), side == 0 ? 1 : 0)
        << recorded_calls::Text();
    EXPECT_EQ(Queued(kEvAttack, g) != nullptr, side == 1);
    del_Group_effects(g, 255);
  }
}

TEST_F(AirIntercepts, AfterTheAttackWeaponsLeftSetUpTheNextOneAtTheNearestHeldUnit) {
  Group* g = Flight(0, ships, 0, false);
  MissileSpec asm_;
  asm_.surf = 120;
  asm_.shipHit = 60;
  AddMount(g->Units, Missile(asm_), {1});
  Unit* far = ships->Units;
  Unit* near = far->GroupNext;
  // Added after SetUp marked the ships as detected, so it must be passed over although it is
  // closest at 1 nm. The choice is between 8 and 4 nm.
  Unit* unseen = test_records::MakeUnit(ships, 'S');
  PlaceFrom(ships, g, 50, 0);
  PlaceAt(far, g->Units, 80, 0);
  PlaceAt(near, g->Units, 40, 0);
  PlaceAt(unseen, g->Units, 10, 0);
  Intercept(g, ships, 10, 1, far->Number);
  EXPECT_EQ(Run(g), 5);
  EXPECT_EQ(Byte(g, kInterceptState), 0);
  // The new range comes from the missile left on the mount: 120 tenths of a mile give 12 nm in
  // place of the ordered 10.
  EXPECT_EQ(Range(g), 12);
  EXPECT_EQ(Byte(g, kInterceptUnit), near->Number);

  // Nothing left: the group goes home.
  g->Units->Mounts->Loads[0] = 0;
  // The previous run put the state back to 0; it must be 1 again for the run to look at what is
  // left after an attack.
  Queued(kEvIntercept, g)->Data[kInterceptState] = 1;
  EXPECT_EQ(Run(g), -1);
}

TEST_F(AirIntercepts, TheComputersStrikeAircraftGoLowInsideTheTargetsHorizon) {
  // The drop to band 11 starts a little over 5 nm outside this sight range. Were it 20 nm, the
  // cases would stand at 25.5 and 26.5 nm, the half mile keeping them off a whole-mile boundary.
  const int32_t los = LosRange(12, 8);
  struct Case {
    int nm;
    uint8_t band;
  } cases[] = {{los + 5, 11}, {los + 6, 12}};
  for (const Case& c : cases) {
    Group* g = Flight(1, ships, c.nm * 10 + 5, false);
    ships->Side = 0;
    for (Unit* u = g->Units; u; u = u->GroupNext) u->Band = 12;
    SetAirGroupThrottle(g, 1);
    Intercept(g, ships, 1);
    EXPECT_EQ(Run(g), 30);
    EXPECT_EQ(g->Units->Band, c.band) << c.nm;
    del_Group_effects(g, 255);
  }
}

TEST_F(AirIntercepts, OrdersThatCannotRunEndOrWait) {
  Group* g = Flight(0, ships, 100, false);
  SetAirGroupThrottle(g, 1);
  // Still launching: the run waits.
  uint8_t* progress = NewPayload(10).data;
  // One pending launch step on a unit holds the intercept back. The order stays queued and serves
  // again for the lost-contact check below.
  PostSeavaneEvent(g, 0, kEvLaunchLand, progress, kEventCountdown, 1000);
  Intercept(g, ships, 1);
  EXPECT_EQ(Run(g), 31);
  del_Group_effects(g, kEvLaunchLand);
  // No longer known: the order ends and the path stays.
  ships->Known = 0;
  EXPECT_EQ(Run(g), -1);
  EXPECT_EQ(g->Path, nullptr);
  EXPECT_EQ(g->Units->Air->SpeedSetting, 1);
  // The target group is gone: the aircraft orbit.
  ships->Known = 2;
  // The earlier order has ended, so a new one is posted while the group still has ships, which are
  // removed before it runs.
  Intercept(g, ships, 1);
  while (ships->Units) free_Unit(ships->Units);
  EXPECT_EQ(Run(g), -1);
  EXPECT_EQ(g->SpeedDU, 0);
}

TEST_F(AirIntercepts, FlightsPlacedInTheAirWithoutDamageCapacityDoNotCountAsSinking) {
  Group* ours = Flight(0, ships, 100, false);
  Group* theirs = Flight(1, ships, 200, false);
  // Damage equal to capacity counts as sinking, so a plain comparison of 0 with 0 would take an
  // undamaged flight for lost.
  for (Group* g : {ours, theirs}) g->Units->DamagePoints = 0;  // as a scenario places them
  theirs->Known = 2;
  theirs->Units->Contact = 2;
  SetAirGroupThrottle(ours, 1);
  Intercept(ours, theirs, 1, 0, kWholeGroup, kAttackAntiAir);
  EXPECT_GT(Run(ours), 0) << "still closing on the enemy flight";
  EXPECT_EQ(ours->Units->AirState, 0) << "not sent home";
}

TEST_F(AirIntercepts, GoingHomeTheGroupKeepsTheNearestBaseWhenItsHomeIsGone) {
  Group* g = Flight(0, ships, 100, false);
  Group* carrier = Make('C', 0);
  g->Units->Air->Home = carrier->Units;
  // Home still points at the freed unit, so the way home has to notice that and pick another base.
  free_Unit(carrier->Units);
  Group* base = Base(0, g, 300, 2);
  Intercept(g, ships, 1);
  // Sinking the first of the two ships is enough to end the order.
  ships->Units->Damage = ships->Units->DamagePoints;  // sinking: the target counts as gone
  ASSERT_TRUE(is_sinking(ships->Units));
  EXPECT_EQ(Run(g), -1);
  EXPECT_EQ(g->Units->Air->Home, base->Units);
  EXPECT_EQ(g->Units->AirState, 6);
}

}  // namespace
