// The sample battleset's "Carrier Strike": best weapon ranges of the loaded groups, and the
// player's carrier group set just beyond anti-ship reach of the computer's surface group:
// the closing question, the intercept it leaves, and the plan at the range it closes to; and
// weapons launched from loaded mounts flying through the whole game until they hit, and the
// computer's missile salvo meeting the carrier group's area and point defence on its way in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "combat/AttackPlanning.h"
#include "combat/HitDamage.h"
#include "combat/Losses.h"
#include "combat/Sinking.h"
#include "combat/ImpactList.h"
#include "combat/WeaponDelivery.h"
#include "combat/WeaponMounts.h"
#include "combat/WeaponReach.h"
#include "sim/EventQueue.h"
#include "sim/MovementOrders.h"
#include "sim/SimulationUpdate.h"
#include "sim/Victory.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/ScenarioLoad.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/VemoGame.h"
#include "tests/combat/WeaponsFixture.h"
#include "tests/combat/WeaponsInFlightFixture.h"

namespace {

constexpr int kCarrierStrike = 1;

Group* GroupWithUnit(const char* name) {
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    for (Unit* u = g->Units; u; u = u->GroupNext)
      if (std::strcmp(u->Name, name) == 0) return g;
  return nullptr;
}

// Puts every unit of the group on its centre.
void Collapse(Group* g) {
  for (Unit* u = g->Units; u; u = u->GroupNext) {
    u->Lat = g->Lat;
    u->Lon = g->Lon;
  }
}

// Moves the group (collapsed) due north of `from` to a planning range in tenths of nm.
void PlaceNorthOf(Group* g, const Group* from, int tenths) {
  weapons_fixture::PositionAt(from->Lat, from->Lon, tenths, 0, &g->Lat, &g->Lon);
  Collapse(g);
}

class CarrierStrike : public testing::Test {
 protected:
  void SetUp() override {
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset at " << vemo_game::kVemo;
    SetDefaultOptions();
    std::memset(GameOptions, 0, sizeof GameOptions);
    GameOptions[kOptFullOrdnance] = 1;
    FriendlySide = 0;
    EnemySide = 1;
    ScenarioNumber = kCarrierStrike;
    SeedRandom(99);
    delete_old_memory();
    assign_group_id(nullptr);
    init_global_variables();
    ASSERT_TRUE(LoadScenario(kLoadBattlesetScenario)) << szScenarioError;
    AutomaticAttack = 0;
    fake_seam::reset();
  }
  void TearDown() override { battleset.Leave(); }
  vemo_game::Battleset battleset;
};

TEST_F(CarrierStrike, LoadedGroupsCarryTheirBestWeaponRanges) {
  Group* carrier = GroupWithUnit("Sovereign");
  Group* surface = GroupWithUnit("Volkar");
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(surface, nullptr);
  // Tarn SSM 70 nm; Osprel-ER SAM 90 nm.
  EXPECT_EQ(carrier->SurfWpnRange, 70);
  EXPECT_EQ(carrier->AirWpnRange, 90);
  EXPECT_GT(surface->SurfWpnRange, 0);
  EXPECT_GT(surface->AirWpnRange, 0);
}

TEST_F(CarrierStrike, JustBeyondAntiShipReachThePlayerClosesAndThenPlansFromLoadedMounts) {
  Group* ours = GroupWithUnit("Sovereign");
  Group* theirs = GroupWithUnit("Volkar");
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(ours->Side, FriendlySide);
  ASSERT_EQ(theirs->Side, EnemySide);
  Collapse(ours);
  // The scenario's first order: 18 knots (queued orders have not run yet).
  SetGroupKts(ours, 18);
  for (Unit* u = theirs->Units; u; u = u->GroupNext) u->Contact = 2;
  theirs->Known = 2;
  // The Tarn SSM reaches 70 nm at 550 kt; against the Volkar's 32 kt its effective reach is
  // (700 - 32 x 700 / 550) tenths = 65.9 nm. At 68.0 nm the group must close
  // (680 - 659) / 10 + 1 = 3 nm and will then attack from 65 nm.
  ASSERT_EQ(theirs->Units->MaxSpeed, 32);
  PlaceNorthOf(theirs, ours, 680);

  fake_seam::staff_answer = 2;
  WR.Attacker = ours;
  WR.Target = theirs;
  WR.Kind = kReachAsuwMissiles;
  EXPECT_EQ(CheckGroupWeapons(), 0);
  ASSERT_EQ(fake_seam::calls.size(), 2u);
  EXPECT_EQ(fake_seam::calls[0],
            "Staff 0 2 0: Sir, we are out of range.  The group must close 3 NM before we are in range.  Should we "
            "close and attack?");
  EXPECT_EQ(fake_seam::calls[1], "CleanUpAfterStaff");
  EXPECT_EQ(WR.BestRange, 65);

  const SeavaneEvent* intercept = nullptr;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == ours && (e->Flags & kEventTypeMask) == kEvIntercept) intercept = e;
  ASSERT_NE(intercept, nullptr);
  ASSERT_EQ(intercept->DataLen, kClosingPayloadSize);
  EXPECT_EQ(std::memcmp(intercept->Data, theirs->Id, 4), 0);
  const int16_t attackRange = annex_i16(intercept->Data, 6);
  EXPECT_EQ(attackRange, 65);
  EXPECT_EQ(intercept->Data[9], kCloseMissile);
  ASSERT_NE(ours->Path, nullptr);
  ASSERT_NE(ours->Path->Next, nullptr);
  EXPECT_EQ(ours->Path->Next->Next, nullptr);

  // Closed to the recorded range: the anti-ship plan names loaded mounts that can fire.
  PlaceNorthOf(theirs, ours, attackRange * 10);
  uint8_t* plan = AttackDoctrine(ours, theirs, kAttackAntiShip);
  ASSERT_NE(plan, nullptr);
  const int n = AttackListEntries(plan);
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; ++i) {
    const AttackEntry e = DecodeAttackEntry(plan + 1 + i * kAttackEntrySize);
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(std::string(e.TargetId), std::string(theirs->Id));
    EXPECT_GT(e.Rounds, 0);
    Unit* shooter = IdtoUnitPtr(ours, e.Attacker);
    ASSERT_NE(shooter, nullptr);
    const MntRec* m = shooter->Mounts;
    for (int k = 0; m && k < e.Mount; ++k) m = m->Next;
    ASSERT_NE(m, nullptr);
    ASSERT_LT(e.Slot, 4);
    EXPECT_GT(m->Loads[e.Slot], 0);
    uint8_t slot = e.Slot;
    EXPECT_TRUE(CheckMount(m, kMissileClass, nullptr, nullptr, 2, &slot, true, attackRange * 10, 0));
    EXPECT_NE(IdtoUnitPtr(theirs, e.TargetUnit), nullptr);
  }
  DisposPtr(plan);
}

// A loaded mount of a unit of the group that can fire a weapon of the class: the unit, the
// mount and the weapon's id.
struct Shooter {
  Unit* unit = nullptr;
  MntRec* mount = nullptr;
  uint16_t weapon = kNoAnnex;
};
Shooter FindShooter(Group* g, uint16_t cls, int mode, int32_t tenths) {
  for (Unit* u = g->Units; u; u = u->GroupNext)
    for (MntRec* m = u->Mounts; m; m = m->Next) {
      uint8_t slot = 0;
      uint16_t id = kNoAnnex;
      if (CheckMount(m, cls, nullptr, &id, mode, &slot, false, tenths, 0) && m->Loads[slot] > 0 && (id & 0xF000) == cls)
        return {u, m, id};
    }
  return {};
}

// What the flight phase did to the two weapons, pass by pass.
struct Watched {
  Unit* weapon = nullptr;
  std::vector<int> states;  // seeker states, each change once
};
Watched gWatched[2];
void WatchFlight(int16_t phase) {
  if (phase != 6) return;
  for (Watched& w : gWatched) {
    if (!w.weapon || !IsValidPtr(w.weapon) || !w.weapon->Missile) continue;
    const int s = w.weapon->Missile->Seeker;
    if (w.states.empty() || w.states.back() != s) w.states.push_back(s);
  }
}

std::string States(const std::vector<int>& states) {
  std::string text;
  for (int s : states) text += std::to_string(s) + " ";
  return text;
}

TEST_F(CarrierStrike, PlayersMissileSalvoAndTorpedoFlyUntilTheyHit) {
  Group* carrier = GroupWithUnit("Sovereign");
  Group* surface = GroupWithUnit("Volkar");
  Group* ohmara = GroupWithUnit("Ohmara");
  Group* spurn = GroupWithUnit("Spurn");
  ASSERT_TRUE(carrier && surface && ohmara && spurn);
  Collapse(carrier);
  PlaceNorthOf(surface, carrier, 300);
  for (Unit* u = surface->Units; u; u = u->GroupNext) u->Contact = 2;
  surface->Known = 2;
  // The surface group's mounts are out of action, so that its air defence lets the salvo through.
  for (Unit* u = surface->Units; u; u = u->GroupNext)
    for (MntRec* m = u->Mounts; m; m = m->Next) m->Status = 2;
  Collapse(ohmara);
  PlaceNorthOf(spurn, ohmara, 30);
  for (Group* g : {ohmara, spurn})
    for (Unit* u = g->Units; u; u = u->GroupNext) u->Band = 4;
  spurn->Units->Contact = 2;
  spurn->Known = 2;

  const Shooter ssm = FindShooter(carrier, kMissileClass, 2, 300);
  const Shooter torp = FindShooter(ohmara, kTorpClass, 'U', 30);
  ASSERT_NE(ssm.unit, nullptr);
  ASSERT_NE(torp.unit, nullptr);
  Unit* volkar = surface->Units;
  Unit* sub = spurn->Units;

  BOsLat = BOsLon = 0;
  Group* salvo = LaunchMissile(nullptr, ssm.unit, volkar, ssm.mount, ssm.weapon, 2);
  Group* fish = LaunchMissile(nullptr, torp.unit, sub, torp.mount, torp.weapon, 1);
  ASSERT_NE(salvo, nullptr);
  ASSERT_NE(fish, nullptr);
  EXPECT_EQ(salvo->Type, 'M');
  EXPECT_EQ(fish->Type, 'T');
  const char salvoId[3] = {salvo->Id[0], salvo->Id[1], 0};
  const char fishId[3] = {fish->Id[0], fish->Id[1], 0};
  gWatched[0] = {salvo->Units, {salvo->Units->Missile->Seeker}};
  gWatched[1] = {fish->Units, {fish->Units->Missile->Seeker}};
  fake_seam::calls.clear();

  PhaseObserver old = SetPhaseObserver(WatchFlight);
  NewTimeFactor = 10;
  const int32_t start = GameTime;
  for (int update = 0; update < 400 && (IdtoGroupPtr(salvoId) || IdtoGroupPtr(fishId)); ++update)
    SimulationUpdate(static_cast<uint32_t>(update) * 60);
  SetPhaseObserver(old);
  NewTimeFactor = TimeFactor = 1;

  SCOPED_TRACE("salvo states " + States(gWatched[0].states) + "torpedo states " + States(gWatched[1].states));
  EXPECT_LT(GameTime - start, 4000);
  // Both weapon groups are gone, each after its hit was resolved: the ship picture of its target
  // with one impact entry per weapon.
  EXPECT_EQ(IdtoGroupPtr(salvoId), nullptr);
  EXPECT_EQ(IdtoGroupPtr(fishId), nullptr);
  EXPECT_FALSE(IsValidPtr(gWatched[0].weapon));
  EXPECT_FALSE(IsValidPtr(gWatched[1].weapon));
  // Other fighting goes on around them (the groups' own attacks fire too), so the salvo's and
  // the torpedo's pictures are picked out by their impact entries: two for the salvo on the
  // Volkar, one for the torpedo on the Spurn.
  int volkarPictures = 0, spurnPictures = 0;
  for (const std::string& c : fake_seam::calls) {
    const auto entries = std::count(c.begin(), c.end(), '/');
    if (c.rfind("ShowShipAnim Volkar ", 0) == 0 && entries == 2) ++volkarPictures;
    if (c.rfind("ShowShipAnim Spurn ", 0) == 0 && entries == 1) ++spurnPictures;
  }
  EXPECT_GE(volkarPictures, 1);
  EXPECT_GE(spurnPictures, 1);
  // The salvo: mid-course from launch, its seeker on, homing; the torpedo: along the wire,
  // then homing.
  ASSERT_GE(gWatched[0].states.size(), 2u);
  EXPECT_EQ(gWatched[0].states.front(), 1);
  EXPECT_EQ(gWatched[0].states.back(), 16);
  ASSERT_GE(gWatched[1].states.size(), 2u);
  EXPECT_EQ(gWatched[1].states.front(), 1);
  EXPECT_EQ(gWatched[1].states.back(), 2);
}

Unit* UnitNamed(const char* name) {
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (std::strcmp(u->Name, name) == 0) return u;
  return nullptr;
}

// Runs the event phase every 5 game seconds for a span of seconds, or until done() holds.
template <typename Done>
void RunEventsFor(int32_t seconds, Done done) {
  for (int32_t t = 0; t <= seconds && !done(); t += 5) {
    ProcessEvents();
    GameTime += 5;
  }
}

int SinkingEventsOf(const Group* g) {
  int n = 0;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == g && (e->Flags & kEventTypeMask) == kEvSinkingShip) ++n;
  return n;
}

// A ship of the oiler group of three brought to its capacity: it is split off alone with its
// sinking event, reported (mode 0x210, the picture of its class's nation) and counted, then
// freed when it goes down.
TEST_F(CarrierStrike, AShipSunkInAGroupOfThreeGoesDownAloneAndIsRecorded) {
  Unit* ravel = UnitNamed("Ravel");
  ASSERT_NE(ravel, nullptr);
  Group* oilers = ravel->Group;
  ASSERT_EQ(oilers->UnitCount, 3);
  ASSERT_EQ(ravel->Type, 'S');
  SeavaneEvent* queued = SeavaneEventHead;
  while (queued) {  // the scenario's own orders do not run here
    SeavaneEvent* next = queued->Next;
    if (queued->Group == oilers) RemoveSeavaneEvent(queued);
    queued = next;
  }
  std::fill(std::begin(UnitKillCounts), std::end(UnitKillCounts), 0);
  const uint16_t cls = ravel->Class;
  GameTime = 100000;
  ApplDmg(ravel, int32_t{ravel->DamagePoints} - ravel->Damage, 5, 5, 1);
  ASSERT_TRUE(is_sinking(ravel));
  EXPECT_EQ(ravel->Speed, 0);

  RunEventsFor(0, [] { return false; });
  Group* alone = ravel->Group;
  ASSERT_NE(alone, oilers);
  EXPECT_EQ(alone->Units, ravel);
  EXPECT_EQ(ravel->GroupNext, nullptr);
  EXPECT_EQ(oilers->UnitCount, 2);
  EXPECT_EQ(SinkingEventsOf(alone), 1);
  EXPECT_EQ(SinkingEventsOf(oilers), 0);
  EXPECT_NE(UnitNamed("Brisk")->Group, alone);

  char id[32], className[64];
  GetUnitId(ravel, id);
  GetUnitClass(className, ravel);
  const std::string report = std::string("Staff 1 528 97: The Ravel unit ") + id + ", a " + className +
                             " class, is sinking!";  // nation 5: picture 92 + 5
  RunEventsFor(10, [&] { return flight_fixture::Called(report); });
  EXPECT_TRUE(flight_fixture::Called(report));
  EXPECT_EQ(UnitKillCounts[1 * 2 + 1], 1);
  const DeadUnitRec* rec = FindDeadUnitRec(cls, 1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Count, 1);
  EXPECT_EQ(rec->TypeIndex, 1);
  EXPECT_TRUE(IsValidPtr(ravel));

  RunEventsFor(120 + 5 * 32767 / 5, [&] { return !IsValidPtr(ravel); });
  EXPECT_FALSE(IsValidPtr(ravel));
  EXPECT_FALSE(IsValidPtr(alone));
  EXPECT_EQ(UnitNamed("Ravel"), nullptr);
  EXPECT_EQ(oilers->UnitCount, 2);
  EXPECT_EQ(UnitKillCounts[1 * 2 + 1], 1);
}

// The battleset's own picture rule: a nation-4 submarine's sinking picture is 98 + 4.
TEST_F(CarrierStrike, ASubmarineOfNationFourIsReportedWithTheBattlesetsPicture) {
  Unit* yarrow = UnitNamed("Yarrow");
  ASSERT_NE(yarrow, nullptr);
  ASSERT_EQ(yarrow->Type, 'U');
  ASSERT_EQ(BattleSetNumber, 2);
  GameTime = 100000;
  ApplDmg(yarrow, int32_t{yarrow->DamagePoints} - yarrow->Damage, 1, 5, 1);
  ASSERT_TRUE(is_sinking(yarrow));
  RunEventsFor(10, [] { return flight_fixture::CountCalls("Staff 1 528 ") > 0; });
  EXPECT_EQ(flight_fixture::CountCalls("Staff 1 528 102: The Yarrow unit "), 1);
  EXPECT_EQ(UnitKillCounts[2 * 2 + 1], 1);
}

// What the defence of the carrier group did, pass by pass.
struct DefenceWatch {
  Unit* salvo = nullptr;
  std::vector<Unit*> ships;          // the carrier group's
  std::vector<std::string> samsBy;   // launchers of missiles seen flying at the salvo
  std::vector<std::string> pointBy;  // ships whose point defence fired
};
DefenceWatch gDefence;

void Note(std::vector<std::string>& list, const char* name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

void WatchDefence(int16_t phase) {
  DefenceWatch& d = gDefence;
  if (phase == 5 && IsValidPtr(d.salvo)) {
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      for (Unit* w = g->Units; w; w = w->GroupNext)
        if (g->Type == 'M' && w->Missile && w->Missile->Target == d.salvo && IsValidPtr(w->Missile->Launcher))
          Note(d.samsBy, w->Missile->Launcher->Name);
  }
  // Only point defence books gun rounds in the period; the counters rest in phase 5.
  if (phase == 6)
    for (Unit* u : d.ships)
      if (IsValidPtr(u))
        for (const MntRec* m = u->Mounts; m; m = m->Next)
          if (m->Fired > 0 && (m->Weapon & 0xF000) == kGunClass) Note(d.pointBy, u->Name);
}

bool Called(const std::string& text) {
  return std::find(fake_seam::calls.begin(), fake_seam::calls.end(), text) != fake_seam::calls.end();
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + " ";
  return text;
}

TEST_F(CarrierStrike, ComputersMissileSalvoMeetsAreaAndPointDefence) {
  Group* carrier = GroupWithUnit("Sovereign");
  Group* surface = GroupWithUnit("Volkar");
  ASSERT_TRUE(carrier && surface);
  PlaceNorthOf(surface, carrier, 300);
  // Each side holds the other exactly; the launcher is seen firing.
  for (Unit* u = carrier->Units; u; u = u->GroupNext) {
    u->Contact = 2;
    u->Known = 0x77;
    gDefence.ships.push_back(u);
  }
  carrier->Known = 2;
  for (Unit* u = surface->Units; u; u = u->GroupNext) {
    u->Contact = 2;
    u->Methods = 0x01;
  }
  surface->Known = 2;
  const Shooter ssm = FindShooter(surface, kMissileClass, 2, 300);
  ASSERT_NE(ssm.unit, nullptr);
  Unit* sovereign = carrier->Units;

  BOsLat = BOsLon = 0;
  Group* salvo = LaunchMissile(nullptr, ssm.unit, sovereign, ssm.mount, ssm.weapon, 8);
  ASSERT_NE(salvo, nullptr);
  const char salvoId[3] = {salvo->Id[0], salvo->Id[1], 0};
  gDefence.salvo = salvo->Units;
  ASSERT_EQ(gDefence.salvo->Contact, 2);
  fake_seam::calls.clear();

  PhaseObserver old = SetPhaseObserver(WatchDefence);
  NewTimeFactor = 10;
  for (int update = 0; update < 100 && IdtoGroupPtr(salvoId); ++update)
    SimulationUpdate(static_cast<uint32_t>(update) * 60);
  SetPhaseObserver(old);
  NewTimeFactor = TimeFactor = 1;

  SCOPED_TRACE("SAMs by " + Names(gDefence.samsBy) + "point defence by " + Names(gDefence.pointBy));
  // The cruisers' area defence fired at the salvo on its way in ...
  for (const char* cruiser : {"Resolute", "Redoubt"}) {
    EXPECT_NE(std::find(gDefence.samsBy.begin(), gDefence.samsBy.end(), cruiser), gDefence.samsBy.end()) << cruiser;
    EXPECT_TRUE(Called("MessageLine Sir, the " + std::string(cruiser) + " is firing SAMs at incoming missiles!"));
  }
  // ... and what came through met the point defence of the ship it reached, whose hit picture
  // shows how it fared.
  ASSERT_FALSE(gDefence.pointBy.empty());
  const std::string picture = "ShowShipAnim " + gDefence.pointBy.front() + " ";
  int pictures = 0;
  for (const std::string& c : fake_seam::calls)
    if (c.rfind(picture, 0) == 0 && c.find("/1") == std::string::npos) ++pictures;
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(IdtoGroupPtr(salvoId), nullptr);
  EXPECT_FALSE(IsValidPtr(gDefence.salvo));
}

}  // namespace
