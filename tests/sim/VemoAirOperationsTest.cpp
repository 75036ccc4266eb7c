// Air operations on the sample battleset's carrier battle, run through the simulation update
// with the recording fake: an escort's helicopter patrol through its whole cycle, and a strike
// from the carrier's deck forming up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sim/AirOperations.h"
#include "sim/AirPatrols.h"
#include "sim/EventQueue.h"
#include "sim/MapState.h"
#include "sim/SimulationUpdate.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ScenarioLoad.h"
#include "tests/fakes/FakeSeam.h"
#include "tests/fakes/VemoGame.h"

namespace {

// The tests load one scenario of the sample battleset, post an air order to the player's carrier
// group and step the whole simulation until its effects appear. Nothing is called by hand after
// the order: launch, flight, landing and readying all come from SimulationUpdate. Progress is
// followed through the event's data, the unit and plane records and the recorded message lines.
// Records can disappear between two updates, so the patrol test finds its event by serial and
// checks pointers before it relies on them.
constexpr int kCarrierStrike = 1;

class VemoAirOperations : public testing::Test {
 protected:
  void SetUp() override {
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset at " << vemo_game::kVemo;
    SetDefaultOptions();
    // This follows SetDefaultOptions so that no default in GameOptions stays switched on.
    std::memset(GameOptions, 0, sizeof GameOptions);
    FriendlySide = 0;
    EnemySide = 1;
    ScenarioNumber = kCarrierStrike;
    StartOverAgain = 0;
    SeedRandom(4321);
    delete_old_memory();
    assign_group_id(nullptr);
    init_global_variables();
    ASSERT_TRUE(LoadScenario(kLoadBattlesetScenario)) << szScenarioError;
    UpdateClockState();
    NewTimeFactor = 30;
    carrierGroup = FindGroup(0, 'C');
    ASSERT_NE(carrierGroup, nullptr);
    // Calls recorded while loading are thrown away, so Messages returns only lines from the run
    // itself.
    fake_seam::reset();
  }
  // This runs even when SetUp skipped the test or failed halfway, so Leave is also reached after
  // an unsuccessful Choose.
  void TearDown() override { battleset.Leave(); }

  static Group* FindGroup(uint8_t side, char type) {
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      if (g->Side == side && g->Type == type) return g;
    return nullptr;
  }
  static Unit* Named(Group* g, const char* name) {
    for (Unit* u = g->Units; u; u = u->GroupNext)
      if (std::strcmp(u->Name, name) == 0) return u;
    return nullptr;
  }
  // Status 8 marks a batch that is ready to fly. Batches of the same name in another state are
  // passed over, and null means that none is ready.
  static PlaneRec* Carried(Unit* u, const char* name) {
    for (PlaneRec* p = u->Planes; p; p = p->Next)
      if (std::strcmp(p->Name, name) == 0 && p->Status == 8) return p;
    return nullptr;
  }
  // With the time factor at 30, a step of 60 ticks is 30 game seconds. The loop limits and time
  // tolerances in the tests count on this.
  void Update() {
    tick_ += 60;
    SimulationUpdate(tick_);
  }
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    // Keeps calls that begin with the 12 characters of "MessageLine " and cuts that prefix off.
    for (const std::string& c : fake_seam::calls)
      if (c.rfind("MessageLine ", 0) == 0) out.push_back(c.substr(12));
    return out;
  }

  vemo_game::Battleset battleset;
  Group* carrierGroup = nullptr;
  uint32_t tick_ = 1000;
};

TEST_F(VemoAirOperations, AnEscortsHelicopterPatrolRunsItsWholeCycle) {
  Unit* escort = Named(carrierGroup, "Resolute");
  ASSERT_NE(escort, nullptr);
  PlaneRec* helos = Carried(escort, "Quillon H6 Helo");
  ASSERT_NE(helos, nullptr);
  SeavaneEvent* patrol = PostSeavaneEvent(
      carrierGroup, -1, kEvAirPatrol,
      NewAirPatrolOrder(helos->Plane, LoadoutRole(helos->Loadout), 2, 1, kPatrolLaunch, 2, 1), kEventNow, 0);
  // The event ends during the run, so the serial is kept and the pointer is not used again.
  const uint32_t serial = patrol->Serial;

  std::vector<int> states;
  Unit* helo = nullptr;
  Unit* host = nullptr;  // the escort it flies from
  PlaneRec* landed = nullptr;  // the batch it lands into
  int32_t landedAt = 0;
  int32_t readyAt = 0;
  // The limit of 720 updates is six game hours; the loop stops earlier once the helicopter is
  // ready again.
  for (int update = 0; update < 6 * 120 && !readyAt; ++update) {
    Update();
    if (SeavaneEvent* e = FindSeavaneEventBySerial(serial)) {
      // A state is noted only when it differs from the last one, so the list holds the order of
      // phases and not their length.
      if (states.empty() || states.back() != e->Data[5]) states.push_back(e->Data[5]);
      // The event starts out addressed to the whole group. Once it names a unit, that unit is the
      // helicopter, and its Home tells which ship launched it, which need not be the escort looked
      // up above.
      if (!helo && e->Unit != kWholeGroup && (helo = IdtoUnitPtr(carrierGroup, e->Unit))) {
        host = helo->Air->Home;
      }
    } else if (states.empty() || states.back() != -1) {
      states.push_back(-1);  // the patrol event has ended
    }
    // Landing removes the flying unit, so its pointer turning invalid marks the moment. From then
    // on helo serves only as a sign that it once flew.
    if (helo && !landedAt && !IsValidPtr(helo)) {
      landedAt = GameTime;
      for (PlaneRec* p = host->Planes; p && !landed; p = p->Next)
        if (p->Plane == helos->Plane && p->Status == 1) landed = p;
      ASSERT_NE(landed, nullptr);
    }
    // A batch record that no longer exists counts as ready too, as well as one that reached status
    // 8.
    if (landed && (!IsValidPtr(landed) || landed->Status == 8)) readyAt = GameTime;
  }
  ASSERT_NE(helo, nullptr);
  // The launch state is missing because the first look comes after an update, when the patrol is
  // already airborne.
  EXPECT_EQ(states, (std::vector<int>{kPatrolAirborne, kPatrolOnStation, kPatrolGoingHome, -1}));
  ASSERT_NE(landedAt, 0);
  ASSERT_NE(readyAt, 0);
  // Ready an hour after the last aircraft came aboard (the readying phase runs each 30 s).
  EXPECT_GE(readyAt - landedAt, 3600);
  EXPECT_LE(readyAt - landedAt, 3600 + 30);

  const auto messages = Messages();
  auto has = [&](const std::string& prefix) {
    for (const std::string& m : messages)
      if (m.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("Patrolling Air Unit ")) << messages.size();
  bool formedUp = false;
  for (const std::string& m : messages)
    formedUp |= m.find(" is completely launched and formed up.") != std::string::npos;
  EXPECT_TRUE(formedUp);
  EXPECT_TRUE(has(std::string("1 Quillon H6 Helo ready on the ") + host->Name));
}

TEST_F(VemoAirOperations, ACarrierStrikeFormsUpOneAircraftEachThirtySeconds) {
  Unit* carrier = Named(carrierGroup, "Sovereign");
  ASSERT_NE(carrier, nullptr);
  PlaneRec* strikers = Carried(carrier, "Marrow A4 Striker");
  ASSERT_NE(strikers, nullptr);
  LaunchRecord r;
  r.lat = carrier->Lat - 100000;
  r.lon = carrier->Lon + 100000;
  r.carrier = carrier->Number;
  r.plane = strikers->Plane;
  r.role = LoadoutRole(strikers->Loadout);
  r.count = 4;
  PostSeavaneEvent(carrierGroup, -1, kEvLaunchAir, NewLaunchList(&r, 1), kEventNow, 0);
  // The groups present before the launch are listed so that the strike can be told from air groups
  // the scenario already had.
  std::vector<Group*> before;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) before.push_back(g);
  Update();
  Group* strike = nullptr;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g->Type == 'A' && g->Side == 0 && std::find(before.begin(), before.end(), g) == before.end()) strike = g;
  ASSERT_NE(strike, nullptr);
  Unit* unit = strike->Units;
  ASSERT_TRUE(unit && unit->Air);
  // CountStart holds the full size of the strike from the beginning, while Count grows as aircraft
  // join.
  EXPECT_EQ(unit->Air->CountStart, 4);
  std::vector<int> counts;
  for (int update = 0; update < 6; ++update) {
    Update();
    counts.push_back(unit->Air->Count);
  }
  // The first update only created the group. Each later one adds one aircraft until all four are
  // up, and the last two show that the count stops there.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 4, 4}));
  EXPECT_EQ(unit->AirState, 0);
  const std::string formed = std::string("Air Group ") + strike->Id + " is completely launched and formed up.";
  int said = 0;
  for (const std::string& m : Messages()) said += m == formed;
  // Two updates ran after the fourth aircraft joined, so a message repeated on each update would
  // be caught here.
  EXPECT_EQ(said, 1);
}

}  // namespace
