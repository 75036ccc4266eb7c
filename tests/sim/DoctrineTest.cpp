// Computer doctrine of ships and submarines over several passes (seeded generator): closing,
// attacking, waiting, turning away, torpedo evasion, the submarine's rule of showing itself, the
// sensor advice and its cadence, and the AI order record itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "combat/SensorState.h"
#include "combat/WeaponReach.h"
#include "sim/AirDoctrine.h"
#include "sim/Doctrine.h"
#include "sim/EventQueue.h"
#include "tests/sim/DoctrineGroups.h"
#include "sim/EventHandlers.h"
#include "sim/MovementOrders.h"

namespace {


// Attack events as they are dispatched: owner and target id of the first entry.
struct PostedAttack {
  Group* owner;
  std::string target;
  int32_t time;
};
std::vector<PostedAttack> gAttacks;
int16_t RecordAttack(SeavaneEvent* e, EventData d) {
  gAttacks.push_back({e->Group, d.len >= 4 ? std::string(reinterpret_cast<char*>(d.data + 1), 2) : "", GameTime});
  return 0;
}

std::vector<const SeavaneEvent*> Queued(uint8_t type, const Group* owner) {
  std::vector<const SeavaneEvent*> out;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (SeavaneEventType(e) == type && e->Group == owner) out.push_back(e);
  return out;
}

AIOrder OrderOf(const SeavaneEvent* e) {
  AIOrder r;
  EXPECT_TRUE(DecodeAIOrder(SeavaneEventData(e), &r));
  return r;
}

class Doctrine : public doctrine_groups::DoctrineGroups {
 protected:
  void SetUp() override {
    DoctrineGroups::SetUp();
    gAttacks.clear();
    oldAttack_ = SetSeavaneEventHandler(kEvAttack, RecordAttack);
  }
  void TearDown() override {
    SetSeavaneEventHandler(kEvAttack, oldAttack_);
    DoctrineGroups::TearDown();
  }
  // One pass of the doctrine phases and the event phase, 30 s on.
  void Pass() {
    GameTime += 30;
    StartGroup = Bhead.FirstGroup;
    EndGroup = nullptr;
    eff114();
    eff113();
    ProcessEvents();
  }
  SeavaneEventHandler oldAttack_ = nullptr;
};

TEST(AIOrderRecord, TwentyFourBytesAtTheirOffsets) {
  AIOrder o;
  std::memcpy(o.TargetId, "AbS", 4);
  o.Kind = kAITorpedoEvasion;
  o.State = kAIEvade;
  o.Range = -7;
  o.Knots = 0x1234;
  o.Course = 0x0ABCDEF1;
  o.Lat = -2;
  o.Lon = 0x01020304;
  uint8_t* block = NewAIOrder(o);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GetPtrSize(block), kAIOrderSize);
  const uint8_t expected[24] = {'A', 'b', 'S', 0, 3, 3, 0, 0, 0xF9, 0xFF, 0x34, 0x12,
                                0xF1, 0xDE, 0xBC, 0x0A, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(block, expected, 24), 0);
  AIOrder back;
  ASSERT_TRUE(DecodeAIOrder(EventData{block, kAIOrderSize}, &back));
  EXPECT_EQ(std::string(back.TargetId), "AbS");
  EXPECT_EQ(back.Range, -7);
  EXPECT_EQ(back.Course, 0x0ABCDEF1);
  EXPECT_EQ(back.Lat, -2);
  EXPECT_FALSE(DecodeAIOrder(EventData{block, 23}, &back));
  DisposPtr(block);
}

TEST(TimeToDistanceTest, SecondsToRunADistance) {
  struct Case {
    int16_t nm, kts;
    int32_t seconds, divisor;
  } cases[] = {{30, 0, 108000, 22}, {30, 15, 7200, 0}, {-10, 20, -1800, 0}, {1, 7, 514, 0}};
  for (const Case& c : cases) {
    zero_divisor = 0;
    EXPECT_EQ(TimeToDistance(c.nm, c.kts), c.seconds) << c.nm << " " << c.kts;
    EXPECT_EQ(zero_divisor, c.divisor) << c.nm << " " << c.kts;
  }
}

TEST_F(Doctrine, DestroyerClosesOnAFrigateAtFullSpeedAndAttacksAtTenMiles) {
  Group* dd = Make('S', 1, 30);
  AddMount(dd->Units, Gun(100, 0, 50, 0), {20});
  dd->Speed = 12;
  Group* ff = Make('S', 0, 20);
  PlaceFrom(ff, dd, 300);
  ff->SpeedDU = NM_DU(10);
  ff->CourseSliver = kSliver90;
  Detected(ff);

  const int32_t course = InterceptAngle(dd->Lat, dd->Lon, ff->Lat, ff->Lon, NM_DU(30), ff->SpeedDU,
                                        ff->CourseSliver, nullptr);
  ASSERT_GE(course, 0);
  Pass();
  std::vector<const SeavaneEvent*> orders = Queued(kEvAI, dd);
  ASSERT_EQ(orders.size(), 1u);
  AIOrder r = OrderOf(orders[0]);
  EXPECT_EQ(r.Kind, kAIDoctrine);
  EXPECT_EQ(r.State, kAIClose);
  EXPECT_EQ(r.Range, 0);
  EXPECT_EQ(r.Knots, 12);
  EXPECT_EQ(dd->CourseSliver, course);
  EXPECT_EQ(dd->Speed, 30);
  EXPECT_TRUE(gAttacks.empty());

  // Still beyond 10 nm: it keeps closing; at 10 nm the order turns to attack, and the attack
  // is posted at the next visit.
  PlaceFrom(ff, dd, 115);
  Pass();
  EXPECT_EQ(OrderOf(Queued(kEvAI, dd)[0]).State, kAIClose);
  PlaceFrom(ff, dd, 99);
  Pass();
  EXPECT_EQ(OrderOf(Queued(kEvAI, dd)[0]).State, kAIAttack);
  EXPECT_TRUE(gAttacks.empty());
  Pass();
  ASSERT_FALSE(gAttacks.empty());
  EXPECT_EQ(gAttacks[0].owner, dd);
  EXPECT_EQ(gAttacks[0].target, std::string(ff->Id, 2));
  EXPECT_TRUE(Queued(kEvAI, dd).empty());  // finished and freed
}

TEST_F(Doctrine, WithoutWeaponsItWaitsWhileUnseenAndTurnsAwayWhenSeen) {
  struct Case {
    uint8_t known;
    uint8_t state;
  } cases[] = {{0, kAIPauseLong}, {2, kAIEvade}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.known));
    test_records::ClearGame();
    Group* dd = Make('S', 1, 30);
    dd->Speed = 12;
    dd->CourseSliver = 0;
    dd->Known = c.known;
    Group* ff = Make('S', 0, 20);
    PlaceFrom(ff, dd, 300, kSliver90);  // due east
    Detected(ff);
    const int32_t start = GameTime + 30;
    Pass();
    std::vector<const SeavaneEvent*> orders = Queued(kEvAI, dd);
    ASSERT_EQ(orders.size(), 1u);
    if (c.state == kAIPauseLong) {
      // Finished at once, but kept for 180 s: no new order and no move meanwhile.
      EXPECT_EQ(orders[0]->Time, start + 180);
      EXPECT_EQ(OrderOf(orders[0]).State, kAIDone);
      for (int i = 0; i < 5; ++i) Pass();
      EXPECT_EQ(Queued(kEvAI, dd).size(), 1u);
      EXPECT_EQ(dd->Speed, 12);
      EXPECT_EQ(dd->CourseSliver, 0);
      Pass();  // due at +180: freed, and a new order is made in the next pass
      Pass();
      ASSERT_EQ(Queued(kEvAI, dd).size(), 1u);
      EXPECT_GT(Queued(kEvAI, dd)[0]->Time, start + 180);
    } else {
      EXPECT_GE(orders[0]->Time, start + 100);
      EXPECT_LT(orders[0]->Time, start + 200);
      AIOrder r = OrderOf(orders[0]);
      EXPECT_EQ(r.State, kAIEvade);
      EXPECT_EQ(r.Knots, 12);
      EXPECT_EQ(dd->Speed, 30);
      EXPECT_NEAR(dd->Course, 270, 1);  // away from the frigate in the east
    }
  }
}

TEST_F(Doctrine, HomingTorpedoGivesOneFullSpeedOrderAnEvasionAndTheOldSpeedAndCourseAfter) {
  Group* dd = Make('S', 1, 30);
  dd->Speed = 12;
  dd->SpeedDU = NM_DU(12);
  dd->Units->Speed = 12;
  SetGroupSlivers(dd, DegSliver(40));
  Group* torp = Make('T', 0, 45);
  PlaceFrom(torp, dd, 40, kSliver90);
  Detected(torp);
  torp->Units->Missile = alloc_MissileRec();
  torp->Units->Missile->Target = dd->Units;
  const int32_t arrival = GameTime + 30 + 400;
  torp->Units->Missile->Expiry = arrival;

  Pass();
  std::vector<const SeavaneEvent*> speed = Queued(kEvAltSpeed, dd);
  ASSERT_EQ(speed.size(), 1u);
  EXPECT_EQ(speed[0]->Time, GameTime + 5);
  const EventData s = SeavaneEventData(speed[0]);
  uint16_t kts = 0;
  uint8_t band = 0, throttle = 0;
  ASSERT_TRUE(data_u16(s, 0, &kts) && data_u8(s, 2, &band) && data_u8(s, 3, &throttle));
  EXPECT_EQ(kts, 30);
  EXPECT_EQ(band, 0xFF);
  EXPECT_EQ(throttle, 0xFF);
  std::vector<const SeavaneEvent*> orders = Queued(kEvAI, dd);
  ASSERT_EQ(orders.size(), 1u);
  const AIOrder r = OrderOf(orders[0]);
  EXPECT_EQ(r.Kind, kAITorpedoEvasion);
  EXPECT_EQ(r.State, kAIEvade);
  EXPECT_EQ(r.Knots, 12);
  EXPECT_EQ(r.Course, DegSliver(40));
  EXPECT_GE(orders[0]->Time, arrival - 30);
  EXPECT_LT(orders[0]->Time, arrival + 30);
  const int32_t due = orders[0]->Time;
  EXPECT_NEAR(dd->Course, 270, 1);  // away from the torpedo

  // While it runs: full speed, no second speed order; after it, the old speed and course.
  while (GameTime + 30 < due) {
    Pass();
    EXPECT_EQ(dd->Speed, 30);
    EXPECT_TRUE(Queued(kEvAltSpeed, dd).empty());
  }
  Pass();
  EXPECT_EQ(dd->Speed, 12);
  EXPECT_EQ(dd->CourseSliver, DegSliver(40));
}

TEST_F(Doctrine, SubmarineWithinSevenEighthsAttacksOnlyWhileHeldExactly) {
  struct Case {
    uint8_t known;
    int tenths;
    uint8_t state;
    bool attacks;
  } cases[] = {
      {2, 100, kAIAttack, true}, {3, 100, kAIAttack, true}, {4, 100, kAIAttack, false},
      {0, 100, kAIAttack, false}, {2, 150, kAIClose, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.known) + " at " + std::to_string(c.tenths));
    test_records::ClearGame();
    gAttacks.clear();
    Group* sub = Make('U', 1, 20);
    sub->Units->Band = 3;
    AddMount(sub->Units, Torpedo(0, 100, 160, 160), {6});
    sub->SurfWpnRange = 16;
    sub->Known = c.known;
    Group* ff = Make('S', 0, 20);
    PlaceFrom(ff, sub, c.tenths);
    Detected(ff);
    Pass();
    if (c.state == kAIAttack) {
      // Made with a 5 s delay, and carried out by the orders step at once.
      EXPECT_EQ(gAttacks.size(), c.attacks ? 1u : 0u);
      ASSERT_EQ(Queued(kEvAI, sub).size(), 1u);
      EXPECT_EQ(OrderOf(Queued(kEvAI, sub)[0]).State, kAIDone);
    } else {
      ASSERT_EQ(Queued(kEvAI, sub).size(), 1u);
      // Made to close to 16 nm centre to centre (1 nm beyond reach at 15 nm), which it already
      // is within 10 nm of: the orders step makes it an attack for the next visit.
      const AIOrder r = OrderOf(Queued(kEvAI, sub)[0]);
      EXPECT_EQ(r.State, kAIAttack);
      EXPECT_EQ(r.Range, 16);
      EXPECT_TRUE(gAttacks.empty());
      Pass();
      EXPECT_EQ(gAttacks.size(), 1u);
    }
  }
}

TEST_F(Doctrine, AWaitingAirStrikeOfACarrierIsLeftAloneAndALaunchedOneKeepsAtRangeZero) {
  Group* cv = Make('C', 1, 30);
  cv->Speed = 10;
  Group* ff = Make('S', 0, 20);
  PlaceFrom(ff, cv, 800);
  AIOrder o;
  std::memcpy(o.TargetId, ff->Id, 4);
  o.Kind = kAIAirStrike;
  o.State = kAIClose;
  SeavaneEvent* e = PostAIOrder(cv, o, 1866);
  const int32_t course = cv->CourseSliver;
  StartGroup = Bhead.FirstGroup;
  EndGroup = nullptr;
  eff113();
  EXPECT_EQ(OrderOf(e).State, kAIClose);  // not steered at the target, not turned into an attack
  EXPECT_EQ(cv->Speed, 10);
  EXPECT_EQ(cv->CourseSliver, course);
  put_u8(SeavaneEventData(e), kAIOrderState, kAIKeepRange);
  eff113();
  EXPECT_EQ(OrderOf(e).State, kAIKeepRange);
  EXPECT_EQ(cv->Speed, 30);
  EXPECT_EQ(cv->CourseSliver, course);
}

TEST_F(Doctrine, AnOrderWhoseTargetIsGoneMeasuresFromItsStoredPosition) {
  Group* dd = Make('S', 1, 30);
  dd->Speed = 12;
  AIOrder o;
  std::memcpy(o.TargetId, "Zz", 2);  // no such group
  o.Kind = kAIDoctrine;
  o.State = kAIWaitInRange;
  o.Range = 20;
  weapons_fixture::PositionAt(dd->Lat, dd->Lon, 150, 0, &o.Lat, &o.Lon);
  SeavaneEvent* e = PostAIOrder(dd, o, 30);
  StartGroup = Bhead.FirstGroup;
  EndGroup = nullptr;
  eff113();
  EXPECT_EQ(OrderOf(e).State, kAIAttack);  // 15 nm from the stored point, within 20
  eff113();
  EXPECT_EQ(OrderOf(e).State, kAIDone);  // nothing to attack: finished
  EXPECT_TRUE(gAttacks.empty());
}

// A group weighs its contacts nearest first, each next one among the groups after the last in
// the group list: nearer groups before it in the list are passed over, and of equal ranges the
// first in the list is taken. Unseen and sinking groups are no contacts.
TEST_F(Doctrine, ContactsAreTakenNearestFirstAmongTheGroupsAfterTheLastOne) {
  enum Kind { kSeen, kUnseen, kSinking };
  struct Case {
    const char* name;
    int tenths[3];  // range of the player's groups, in list order
    Kind kind[3];
    std::vector<int> taken;  // list places of the contacts given an order
  } cases[] = {
      {"farthest first", {300, 200, 100}, {kSeen, kSeen, kSeen}, {2}},
      {"nearest first", {100, 200, 300}, {kSeen, kSeen, kSeen}, {0, 1, 2}},
      {"equal, then nearer", {200, 200, 100}, {kSeen, kSeen, kSeen}, {2}},
      {"nearest, then equal", {100, 200, 200}, {kSeen, kSeen, kSeen}, {0, 1, 2}},
      {"equal nearest", {200, 100, 100}, {kSeen, kSeen, kSeen}, {1, 2}},
      {"nearest unseen", {300, 100, 200}, {kSeen, kUnseen, kSeen}, {2}},
      {"nearest sinking", {200, 100, 300}, {kSeen, kSinking, kSeen}, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_records::ClearGame();
    Group* dd = Make('S', 1, 30);  // no weapons and unseen: it waits on each contact it weighs
    dd->Known = 0;
    for (int i = 0; i < 3; ++i) Make('S', 0, 20);
    std::vector<Group*> listed;
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      if (g != dd) listed.push_back(g);
    ASSERT_EQ(listed.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      PlaceFrom(listed[i], dd, c.tenths[i], kSliver90);
      if (c.kind[i] != kUnseen) Detected(listed[i]);
      if (c.kind[i] == kSinking) listed[i]->Units->Damage = listed[i]->Units->DamagePoints;
    }
    StartGroup = Bhead.FirstGroup;
    EndGroup = nullptr;
    eff113();
    std::vector<int> taken;
    for (const SeavaneEvent* e : Queued(kEvAI, dd))
      for (int i = 0; i < 3; ++i)
        if (std::string(OrderOf(e).TargetId) == listed[i]->Id) taken.push_back(i);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, c.taken);
  }
}

// An order a group makes while its orders are weighed is weighed in the same visit when it is due
// after the one being weighed, and not when due before it; another group weighed first changes
// nothing of that.
TEST_F(Doctrine, AnAttackOrderMadeWhileTurningAwayIsWeighedInTheSameVisitWhenDueAfter) {
  struct Case {
    uint32_t evadeDue;  // s from now; the attack order is due in 30 s
    uint8_t attackState;
  } cases[] = {{5, kAIDone}, {60, kAIAttack}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.evadeDue);
    test_records::ClearGame();
    Group* first = Make('S', 1, 30, 1, kSliver90 / 2 - 100);  // listed first, without weapons
    first->Known = 0;
    Group* dd = Make('S', 1, 30);
    AddMount(dd->Units, Gun(100, 0, 50, 0), {20});
    Group* ff = Make('S', 0, 20, 1, kSliver90 / 2 + 100);
    PlaceFrom(ff, dd, 50, kSliver90);
    PlaceFrom(first, dd, 200, kSliver90 + kSliver180);  // due west
    Detected(ff);
    AIOrder evade;
    std::memcpy(evade.TargetId, ff->Id, 4);
    evade.Kind = kAIDoctrine;
    evade.State = kAIEvade;
    ASSERT_NE(PostAIOrder(dd, evade, c.evadeDue), nullptr);
    StartGroup = Bhead.FirstGroup;
    EndGroup = nullptr;
    ASSERT_EQ(StartGroup, first);
    eff113();
    std::vector<const SeavaneEvent*> orders = Queued(kEvAI, dd);
    ASSERT_EQ(orders.size(), 2u);
    const SeavaneEvent* attack = OrderOf(orders[0]).State == kAIEvade ? orders[1] : orders[0];
    EXPECT_EQ(attack->Time, GameTime + 30);
    EXPECT_EQ(OrderOf(attack).State, c.attackState);
    EXPECT_EQ(Queued(kEvAttack, dd).empty(), c.attackState == kAIAttack);
  }
}

// --- Sensor advice ------------------------------------------------------------------------------

class Advice : public Doctrine {
 protected:
  int StaffCalls(const char* mode) {
    int n = 0;
    for (const std::string& c : fake_seam::calls)
      if (c.rfind(std::string("Staff 0 ") + mode, 0) == 0) ++n;
    return n;
  }
  void Visit() {
    StartGroup = Bhead.FirstGroup;
    EndGroup = nullptr;
    eff115();
  }
};

TEST_F(Advice, PaintedByActiveRadarThePlayerIsToldOncePerHundredTwentyVisits) {
  Group* ff = Make('S', 0, 20);
  ff->Units->AirRadar = kSensorOff;
  ff->Units->SurfRadar = kSensorOff;
  ff->Units->Methods = 0x10;
  ff->Units->SearchFlags = 0x10;
  fake_seam::staff_answer = 0;
  std::vector<int> told;
  for (int visit = 1; visit <= 250; ++visit) {
    const int before = StaffCalls("1600");
    Visit();
    if (StaffCalls("1600") != before) told.push_back(visit);
  }
  EXPECT_EQ(told, (std::vector<int>{1, 121, 241}));
  const std::string first = "Staff 0 1600 0: Sir, we are being detected by ACTIVE RADAR, Group " +
                            std::string(ff->Id) + " should turn their radars on!";
  EXPECT_EQ(fake_seam::calls[0], first);
  EXPECT_TRUE(Queued(kEvSensorSet, ff).empty());  // the player did not switch them on
}

TEST_F(Advice, RadarOnPostsTheSensorOrderAndTheComputerActsAtOnce) {
  struct Case {
    uint8_t side;
    int16_t answer;
    bool order;
  } cases[] = {{0, -1, true}, {0, 0x640, false}, {1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.side));
    test_records::ClearGame();
    fake_seam::staff_answer = c.answer;
    Group* g = Make('S', c.side, 20);
    g->Units->AirRadar = kSensorOff;
    g->Units->Methods = 0x10;
    g->Units->SearchFlags = 0x10;
    Visit();
    EXPECT_EQ(StaffCalls("1600"), c.side == 0 ? 1 : 0);
    std::vector<const SeavaneEvent*> orders = Queued(kEvSensorSet, g);
    ASSERT_EQ(orders.size(), c.order ? 1u : 0u);
    if (!c.order) continue;
    EXPECT_EQ(orders[0]->Unit, 0xFF);
    EXPECT_EQ(orders[0]->Time, GameTime);
    ASSERT_EQ(orders[0]->DataLen, 4u);
    EXPECT_EQ(std::vector<uint8_t>(orders[0]->Data, orders[0]->Data + 4), (std::vector<uint8_t>{0, 5, 5, 6}));
  }
}

TEST_F(Advice, SonarAdviceForAnIncomingTorpedoFromAnUnseenLauncher) {
  Group* ff = Make('S', 0, 20);
  ff->Units->ActiveSonar = kSensorPassive;
  Group* sub = Make('U', 1, 20);
  Group* torp = Make('T', 1, 45);
  torp->Units->Contact = 2;
  torp->Units->Missile = alloc_MissileRec();
  torp->Units->Missile->Target = ff->Units;
  torp->Units->Missile->Launcher = sub->Units;
  fake_seam::staff_answer = -1;
  Visit();
  ASSERT_EQ(StaffCalls("1664"), 1);
  EXPECT_NE(fake_seam::calls[0].find("Sir, torpedo incoming, Group " + std::string(ff->Id) +
                                     " should turn their sonars on!"),
            std::string::npos);
  std::vector<const SeavaneEvent*> orders = Queued(kEvSensorSet, ff);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(orders[0]->Data, orders[0]->Data + 4), (std::vector<uint8_t>{0, 6, 6, 5}));
}

// Weapons in flight count for the group of the unit they are aimed at, weighed in list order until
// both radars and sonars are called for: their reason is told over the group's own, a weapon after
// that point is not told, and one group's weapons say nothing to another group.
TEST_F(Advice, IncomingWeaponsAreToldToTheGroupTheyAimAt) {
  Group* ff = Make('S', 0, 20);
  Group* dd = Make('S', 0, 20);
  for (Group* g : {ff, dd}) {
    g->Units->AirRadar = kSensorOff;
    g->Units->ActiveSonar = kSensorPassive;
    g->Units->Methods = 0x10;  // painted by radar
    g->Units->SearchFlags = 0x10;
  }
  Group* sub = Make('U', 1, 20);
  Group* cruiser = Make('S', 1, 20);
  cruiser->Units->Contact = 2;  // a seen launcher does not make a torpedo a sonar threat
  struct Weapon {
    char type;
    Group* target;
    Group* launcher;
  } weapons[] = {{'M', ff, cruiser}, {'T', dd, sub}, {'M', dd, cruiser}, {'T', ff, cruiser}};
  int32_t lat = kSliver90 / 2;
  for (const Weapon& w : weapons) {
    Group* g = Make(w.type, 1, 45, 1, lat += 10);  // listed in this order
    g->Units->Contact = 2;
    g->Units->Missile = alloc_MissileRec();
    g->Units->Missile->Target = w.target->Units;
    g->Units->Missile->Launcher = w.launcher->Units;
  }
  fake_seam::staff_answer = 0;
  Visit();
  auto told = [&](const char* mode, const std::string& reason, const Group* g) {
    const std::string text = "Sir, " + reason + ", Group " + g->Id;
    return std::count_if(fake_seam::calls.begin(), fake_seam::calls.end(), [&](const std::string& call) {
      return call.rfind(std::string("Staff 0 ") + mode, 0) == 0 && call.find(text) != std::string::npos;
    });
  };
  EXPECT_EQ(told("1600", "missiles are incoming", ff), 1);
  EXPECT_EQ(told("1664", "torpedo incoming", ff), 0);
  EXPECT_EQ(told("1600", "we are being detected by ACTIVE RADAR", dd), 1);  // its missile comes too late
  EXPECT_EQ(told("1664", "torpedo incoming", dd), 1);
  EXPECT_EQ(StaffCalls("1600"), 2);
  EXPECT_EQ(StaffCalls("1664"), 1);
}

}  // namespace
