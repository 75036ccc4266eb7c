// A sample scenario run for two game hours at time factor 30 with the calendar clock and the
// random generator pinned: the game it leaves (groups, positions, contacts, the queue) is the
// same on every run and matches its checked-in dump (tests/sim/expected/).
// (SEAVANE_REGENERATE_DUMPS=1 ctest -R VemoRun rewrites it after a deliberate change.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "combat/Detection.h"
#include "sim/SimulationUpdate.h"
#include "sim/MovementOrders.h"
#include "sim/EventQueue.h"
#include "sim/MapState.h"
#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/GameUnderWay.h"
#include "tests/fakes/VemoGame.h"

namespace {

constexpr int kScenario = 1;

std::string Id(const Group* g) { return g ? std::string(g->Id, 2) : std::string("--"); }

void DumpRegion(std::ostream& o, const URegion* r) {
  if (!r) return;
  o << " region";
  for (int i = 0; i < 4; ++i) o << " " << r->Lon[i] << "," << r->Lat[i];
}

// The state the run changes: clock, groups and their estimates, units with their contacts,
// and the queue.
std::string DumpRun() {
  std::ostringstream o;
  o << "clock " << GameTime << " left " << GameTimeLeft << " restart " << StartOverAgain << "\n";
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    o << "group " << Id(g) << " side " << int(g->Side) << " type " << g->Type << " at " << g->Lon
      << "," << g->Lat << " kts " << g->Speed << " course " << g->Course << " known "
      << int(g->Known) << " est " << g->EstLon << "," << g->EstLat << " fix " << g->ClosestFix
      << " alert " << int(g->Alert) << " legs ";
    int legs = 0;
    for (const PathRec* p = g->Path; p; p = p->Next) ++legs;
    o << legs;
    DumpRegion(o, g->Region);
    o << "\n";
    for (const Unit* u = g->Units; u; u = u->GroupNext) {
      o << "  unit " << int(u->Number) << " at " << u->Lon << "," << u->Lat << " kts " << u->Speed
        << " course " << u->Course << " station " << int(u->Station) << " contact "
        << int(u->Contact) << " known " << u->Known << " methods " << u->Methods << " seen "
        << u->Seen << " brg " << u->BrgLo << "/" << u->BrgHi << " rng " << u->RngMin << "/"
        << u->RngErr << "/" << u->RngMax << " est " << u->EstLon << "," << u->EstLat;
      if (u->Air) o << " fuel " << u->Air->RefuelFuel << "+" << u->Air->Fuel;
      DumpRegion(o, u->Region);
      o << "\n";
    }
  }
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    o << "queued type " << int(e->Flags & 0x3F) << " time " << e->Time << " owner " << Id(e->Group)
      << " unit " << int(e->Unit) << " len " << e->DataLen << "\n";
  return o.str();
}

class VemoRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset at " << vemo_game::kVemo;
  }
  void TearDown() override { battleset.Leave(); }

  // Loads the scenario afresh and runs it for two game hours at factor 30.
  std::string Run() {
    EXPECT_TRUE(test_records::StartScenario(kScenario, 0, 4321, true)) << szScenarioError;
    // The script's own speed orders are not carried out yet: give every group way.
    test_records::GiveEveryGroupWay();
    // What the first repaint of a new game sets.
    UpdateClockState();
    NewTimeFactor = 30;
    uint32_t tick = 1000;
    for (int update = 0; update < 7200 / 30 && !StartOverAgain; ++update) {
      tick += 60;
      SimulationUpdate(tick);
    }
    return DumpRun();
  }
  vemo_game::Battleset battleset;
};

TEST_F(VemoRun, TwoHoursAtFactorThirtyGiveTheSameGameEveryTime) {
  const std::string first = Run();
  const std::string second = Run();
  ASSERT_EQ(first, second);
  EXPECT_NE(first.find("clock 107200"), std::string::npos) << first.substr(0, 80);

  vemo_game::ExpectDump("tests/sim/expected/vemo-run-" + std::to_string(kScenario) + ".txt", first);
}

}  // namespace
