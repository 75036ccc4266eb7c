// The detection sweep and one whole update on the large sample scenario, with a high-flying
// electronic-support aircraft added: its line of sight widens the latitude window of the sweep
// to hundreds of miles, the worst case of the pair loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "combat/SensorState.h"
#include "combat/Detection.h"
#include "sim/SimulationUpdate.h"
#include "sim/MovementOrders.h"
#include "sim/MapState.h"
#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/BattlesetParameters.h"
#include "tests/fakes/FakeSeam.h"

namespace {

constexpr int kLargeScenario = 2;

int64_t PinnedCalendar() { return 1700000000; }

int CountUnits() {
  int n = 0;
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) ++n;
  return n;
}

// An electronic-support aircraft of the computer's side orbiting high over the middle of the
// player's forces.
void AddListeningAircraft() {
  int64_t lat = 0, lon = 0, n = 0;
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (u->Group && u->Group->Side == FriendlySide) {
      lat += u->Lat;
      lon += u->Lon;
      ++n;
    }
  Group* g = alloc_Group();
  g->Type = 'A';
  g->Side = EnemySide;
  g->Lat = static_cast<int32_t>(n ? lat / n : 0);
  g->Lon = static_cast<int32_t>(n ? lon / n : 0);
  assign_group_id(g);
  add_group_to_list(g);
  Unit* u = alloc_Unit();
  u->Type = 'A';
  u->Band = 15;
  u->Lat = g->Lat;
  u->Lon = g->Lon;
  u->Size = 2;
  u->Signature = 1;
  u->SearchFlags = 1 | 32;
  std::snprintf(u->Name, sizeof u->Name, "Listener");
  add_unit_to_group(u, g);
  add_unit_to_list(u);
  SetUnitSearchRange(u);
}

// Loads the large scenario once for all benchmarks; false when the battleset is not built.
bool LoadLargeScenario() {
  static int loaded = -1;
  if (loaded >= 0) return loaded == 1;
  loaded = 0;
  const std::string path = std::string(SEAVANE_GAME_DIR) + "/VEMO.RES";
  if (!std::ifstream(path).good()) return false;
  fake_seam::battleset_path = path;
  std::memcpy(BattleSetResFileName, "VEMO", 5);
  if (!SetupAfterBattleSetSelector()) return false;
  SetCalendarClock(PinnedCalendar);
  SetDefaultOptions();
  std::memset(GameOptions, 0, sizeof GameOptions);
  ScenarioNumber = kLargeScenario;
  SeedRandom(99);
  delete_old_memory();
  assign_group_id(nullptr);
  init_global_variables();
  if (!LoadScenario(kLoadBattlesetScenario)) return false;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Type == 'A' || g->Type == 'H') SetAirGroupThrottle(g, 1);
    else if (g->Type && std::strchr("SCUR", g->Type)) SetGroupKts(g, 15);
  }
  AddListeningAircraft();
  UpdateClockState();
  loaded = 1;
  return true;
}

void BM_DetectionSweep(benchmark::State& state) {
  if (!LoadLargeScenario()) {
    state.SkipWithError("no compiled sample battleset");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(Search());
    GameTime += 30;
  }
  state.counters["units"] = CountUnits();
  state.counters["window_nm"] = MaxSearchRange;
}
BENCHMARK(BM_DetectionSweep)->Unit(benchmark::kMicrosecond);

void BM_UpdateAtFactor30(benchmark::State& state) {
  if (!LoadLargeScenario()) {
    state.SkipWithError("no compiled sample battleset");
    return;
  }
  NewTimeFactor = 30;
  uint32_t tick = 1000;
  for (auto _ : state) {
    tick += 60;
    SimulationUpdate(tick);
    fake_seam::calls.clear();
  }
  state.counters["units"] = CountUnits();
}
BENCHMARK(BM_UpdateAtFactor30)->Unit(benchmark::kMicrosecond);

}  // namespace
