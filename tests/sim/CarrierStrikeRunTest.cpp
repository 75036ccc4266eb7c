// "Carrier Strike" played from each side for six game hours at time factor 30 with the random
// generator seeded: the computer's side turns the groups it detects into AI orders and plans
// attacks of its own, and the game it leaves (groups, AI orders, the queue) is the same on
// every run and matches its checked-in dump (tests/sim/expected/).
// (SEAVANE_REGENERATE_DUMPS=1 ctest -R CarrierStrike rewrites it after a deliberate change.)
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "sim/Doctrine.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/fakes/VemoGame.h"
#include "sim/EventHandlers.h"

namespace {

constexpr int kCarrierStrike = 1;
constexpr int kUpdates = 6 * 3600 / 30;

std::string Id(const Group* g) { return g ? std::string(g->Id, 2) : std::string("--"); }

// What the computer's doctrine did during the run.
struct Seen {
  std::set<std::string> orderTargets;  // player groups named by computer AI orders
  int attacks = 0;                     // attack events posted by the doctrine phases
  std::set<uint32_t> before;           // attack events queued before them, by serial
};
Seen* gSeen = nullptr;

bool ComputersAttack(const SeavaneEvent* e) {
  return SeavaneEventType(e) == kEvAttack && e->Group && e->Group->Side == EnemySide;
}

// Phase 11 ends just before the doctrine phases (12..16) begin; after phase 16 they are done.
void WatchDoctrine(int16_t phase) {
  if (!gSeen) return;
  if (phase == 11) {
    gSeen->before.clear();
    for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
      if (ComputersAttack(e)) gSeen->before.insert(e->Serial);
  } else if (phase == 16) {
    for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
      if (ComputersAttack(e) && !gSeen->before.count(e->Serial)) ++gSeen->attacks;
      if (SeavaneEventType(e) != kEvAI || !e->Group || e->Group->Side != EnemySide) continue;
      AIOrder r;
      if (!DecodeAIOrder(SeavaneEventData(e), &r)) continue;
      const Group* t = IdtoGroupPtr(r.TargetId);
      if (t && t->Side == FriendlySide) gSeen->orderTargets.insert(Id(t));
    }
  }
}

std::string Dump() {
  std::ostringstream o;
  o << "clock " << GameTime << " player " << int(FriendlySide) << "\n";
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next)
    o << "group " << Id(g) << " side " << int(g->Side) << " type " << g->Type << " at " << g->Lon << ","
      << g->Lat << " kts " << g->Speed << " course " << g->Course << " known " << int(g->Known) << " units "
      << g->UnitCount << " advice " << g->Advice << "\n";
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    o << "queued type " << int(SeavaneEventType(e)) << " time " << e->Time << " owner " << Id(e->Group)
      << " unit " << int(e->Unit) << " len " << e->DataLen;
    AIOrder r;
    if (SeavaneEventType(e) == kEvAI && DecodeAIOrder(SeavaneEventData(e), &r))
      o << " order " << std::string(r.TargetId, 2) << " kind " << int(r.Kind) << " state " << int(r.State)
        << " range " << r.Range << " knots " << r.Knots;
    o << "\n";
  }
  return o.str();
}

class CarrierStrikeRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset at " << vemo_game::kVemo;
    oldObserver_ = SetPhaseObserver(WatchDoctrine);
  }
  void TearDown() override {
    SetPhaseObserver(oldObserver_);
    gSeen = nullptr;
    battleset.Leave();
  }
  std::string Run(uint8_t player, Seen* seen) {
    vemo_game::LoadNewGame(kCarrierStrike, player, 2468);
    gSeen = seen;
    uint32_t tick = 1000;
    for (int update = 0; update < kUpdates && !StartOverAgain; ++update) {
      tick += 60;
      NewTimeFactor = 30;  // the game may drop to 1:1 when an attacker is seen
      SimulationUpdate(tick);
    }
    gSeen = nullptr;
    return Dump();
  }
  vemo_game::Battleset battleset;
  PhaseObserver oldObserver_ = nullptr;
};

TEST_F(CarrierStrikeRun, ComputerFightsFromEitherSideTheSameWayEveryTime) {
  for (uint8_t player : {0, 1}) {
    SCOPED_TRACE("player on side " + std::to_string(player));
    Seen first, second;
    const std::string a = Run(player, &first);
    const std::string b = Run(player, &second);
    ASSERT_EQ(a, b);
    EXPECT_FALSE(first.orderTargets.empty()) << "no AI order against a detected player group";
    EXPECT_GE(first.attacks, 1) << "no attack of the computer's own planning";
    std::ostringstream seen;
    seen << "orders against";
    for (const std::string& t : first.orderTargets) seen << " " << t;
    seen << "\nattacks planned " << first.attacks << "\n";
    vemo_game::ExpectDump("tests/sim/expected/carrier-strike-side-" + std::to_string(player) + ".txt",
                          seen.str() + a);
  }
}

}  // namespace
