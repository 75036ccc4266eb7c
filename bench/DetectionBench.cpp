// The detection sweep and whole updates on the large sample scenario "Escalation" with its
// groups under way: updates at time factors 30 (one pass) and 1800 (sixty passes), on the
// scenario itself and on a copy with every group cloned to four times the units. The counters
// give the sweep's work per sweep: pairs of units looked at, pairs whose range and bearing were
// computed, and sensor tests made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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
#include "tests/fakes/GameUnderWay.h"
#include "bench/VemoBenchGame.h"

namespace {

constexpr int kLargeScenario = 2;
constexpr int32_t kSliversPerDegree = 372827;

int CountUnits() {
  int n = 0;
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) ++n;
  return n;
}

// Copies of a record chain (mounts, magazines, carried aircraft).
template <typename T, typename Alloc>
T* CopyChain(const T* from, Alloc alloc) {
  T* head = nullptr;
  T** link = &head;
  for (; from; from = from->Next) {
    T* c = alloc();
    *c = *from;
    c->Next = nullptr;
    *link = c;
    link = &c->Next;
  }
  return head;
}

// Every group gets copies-1 clones with its units, each clone shifted south by the scenario's
// whole span in latitude (and a degree more), so that the copies lie side by side and none
// overlaps another: four times the units in four times the sea. The clones sail on their
// group's course and speed without a path.
void CloneGroups(int copies) {
  int32_t north = INT32_MAX, south = INT32_MIN;
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    north = u->Lat < north ? u->Lat : north;
    south = u->Lat > south ? u->Lat : south;
  }
  const int32_t shift = south - north + kSliversPerDegree;
  std::vector<Group*> originals;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) originals.push_back(g);
  for (int k = 1; k < copies; ++k) {
    const int32_t dLat = shift * k;
    for (const Group* g : originals) {
      Group* c = alloc_Group();
      *c = *g;
      c->Prev = c->Next = nullptr;
      c->Units = nullptr;
      c->Path = nullptr;
      c->Region = nullptr;
      c->Known = 0;
      c->UnitCount = c->UnitCountStart = 0;
      c->Lat += dLat;
      assign_group_id(c);
      add_group_to_list(c);
      for (const Unit* u = g->Units; u; u = u->GroupNext) {
        Unit* v = alloc_Unit();
        *v = *u;
        v->Prev = v->Next = v->GroupPrev = v->GroupNext = nullptr;
        v->Group = nullptr;
        v->Region = nullptr;
        v->Missile = nullptr;
        v->Mounts = CopyChain(u->Mounts, alloc_MntRec);
        v->Mags = CopyChain(u->Mags, alloc_MagRec);
        v->Planes = CopyChain(u->Planes, alloc_PlaneRec);
        if (u->Air) {
          v->Air = alloc_AirRec();
          *v->Air = *u->Air;
          v->Air->Home = nullptr;
        }
        v->Lat += dLat;
        v->EstLat += dLat;
        if (!add_unit_to_group(v, c)) {
          free_Unit(v);
          continue;
        }
        add_unit_to_list(v);
      }
    }
  }
  ResetAllUnitSearchRanges();
}

// Loads the large scenario afresh with its groups under way; false when the battleset is not built.
bool LoadLargeScenario(int copies, bool listener) {
  if (!vemo_bench::ChooseBattleset()) return false;
  if (!test_records::StartScenario(kLargeScenario, 0, 99, false)) return false;
  test_records::GiveEveryGroupWay();
  if (copies > 1) CloneGroups(copies);
  if (listener) test_records::AddListeningAircraft();
  UpdateClockState();
  return true;
}

void WorkCounters(benchmark::State& state, const SearchWork& before) {
  const SearchWork& now = SearchWorkDone;
  const double sweeps = static_cast<double>(now.sweeps - before.sweeps);
  state.counters["units"] = CountUnits();
  state.counters["window_nm"] = MaxSearchRange;
  int fields = 0;
  for (const SpecialRegion* f = SonobuoyRegionHead; f; f = f->Next) ++fields;
  state.counters["sonobuoy_fields"] = fields;
  if (sweeps > 0) {
    state.counters["visited/sweep"] = static_cast<double>(now.visited - before.visited) / sweeps;
    state.counters["ranged/sweep"] = static_cast<double>(now.ranged - before.ranged) / sweeps;
    state.counters["tested/sweep"] = static_cast<double>(now.tested - before.tested) / sweeps;
  }
}

// Updates at one time factor (captured) for copies of every group (the argument). Each run
// plays the same three game hours from the freshly loaded scenario.
void BM_Update(benchmark::State& state, int32_t factor) {
  const int copies = static_cast<int>(state.range(0));
  if (!LoadLargeScenario(copies, false)) {
    state.SkipWithError("no compiled sample battleset");
    return;
  }
  NewTimeFactor = factor;
  uint32_t tick = 1000;
  const SearchWork before = SearchWorkDone;
  vemo_bench::PhaseTimes::Clear();
  const PhaseObserver old = SetPhaseObserver(vemo_bench::PhaseTimes::Observe);
  for (auto _ : state) {
    tick += 60;
    vemo_bench::PhaseTimes::Start();
    SimulationUpdate(tick);
    fake_seam::calls.clear();
  }
  SetPhaseObserver(old);
  WorkCounters(state, before);
  const double n = static_cast<double>(state.iterations());
  state.counters["sweep_ms"] = vemo_bench::PhaseTimes::seconds[4] * 1000 / n;
  state.counters["movement_ms"] = vemo_bench::PhaseTimes::seconds[0] * 1000 / n;
}
BENCHMARK_CAPTURE(BM_Update, factor30, 30)
    ->ArgName("copies")->Arg(1)->Arg(4)->Iterations(3 * 3600 / 30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Update, factor1800, 1800)
    ->ArgName("copies")->Arg(1)->Arg(4)->Iterations(3 * 3600 / 1800)->Unit(benchmark::kMillisecond);

// One sweep alone (the game clock moving on by its 30 seconds), with a high listening aircraft
// widening the window, on the scenario and on the four-times copy.
void BM_DetectionSweep(benchmark::State& state) {
  if (!LoadLargeScenario(static_cast<int>(state.range(0)), true)) {
    state.SkipWithError("no compiled sample battleset");
    return;
  }
  const SearchWork before = SearchWorkDone;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Search());
    GameTime += 30;
  }
  WorkCounters(state, before);
}
BENCHMARK(BM_DetectionSweep)->ArgName("copies")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
