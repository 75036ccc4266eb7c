// One update of the large sample scenario in a fought state: the game played unattended at the
// largest factor until aircraft are aloft, weapons in flight and contacts held, saved once, and
// restored before each measured update (at factors 30 and 1800). The counters give each phase's
// time per update and, where the processor's counters can be read, the instructions of one update.
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/SimulationUpdate.h"
#include "state/BattlesetParameters.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/SavedGame.h"
#include "tests/fakes/FakeSeam.h"
#include "tests/fakes/GameUnderWay.h"
#include "bench/VemoBenchGame.h"

namespace {

constexpr int kLargeScenario = 2;
// The player takes side 1: the computer's side 0 sends its aircraft, and the game is fought.
constexpr uint8_t kPlayerSide = 1;
const std::string kSave = std::string(SEAVANE_TEST_OUTPUT) + "/fought-update-bench.sav";

struct Fought {
  int aloft = 0, weapons = 0, contacts = 0, units = 0, groups = 0;
  bool Enough() const { return aloft > 0 && weapons > 0 && contacts > 0; }
};

Fought Count() {
  Fought f;
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) ++f.groups;
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    ++f.units;
    if (u->Type == 'A' || u->Type == 'H') ++f.aloft;
    if (u->Type == 'M' || u->Type == 'T') ++f.weapons;
    if (u->Contact) ++f.contacts;
  }
  return f;
}

// Plays the large scenario from its start, the player on kPlayerSide, at factor 30 (the same game every time) for a number of
// updates, or to its end when updates is negative; calls seen after each update.
template <typename Seen>
void PlayLarge(int updates, Seen seen) {
  test_records::StartScenario(kLargeScenario, kPlayerSide, 20261219, true);
  fake_seam::reset();
  fake_seam::PlayUnattended();
  uint32_t tick = 1000;
  for (int update = 1; (updates < 0 || update <= updates) && !StartOverAgain; ++update) {
    NewTimeFactor = 30;
    SimulationUpdate(tick += 60);
    fake_seam::calls.clear();
    seen(update);
  }
}

// Saves the large scenario at its most fought moment: of the updates that end with aircraft
// aloft and contacts held, the first with the most weapons in flight. False when the battleset
// is not built or the game never gets there.
bool SaveFoughtState(Fought* seen) {
  static int made = -1;
  static Fought fought;
  if (made >= 0) {
    *seen = fought;
    return made == 1;
  }
  made = 0;
  if (!vemo_bench::ChooseBattleset()) return false;
  int best = 0;
  PlayLarge(-1, [&](int update) {
    const Fought f = Count();
    if (f.aloft > 0 && f.contacts > 0 && f.weapons > fought.weapons) {
      fought = f;
      best = update;
    }
  });
  *seen = fought;
  if (!fought.Enough()) return false;
  PlayLarge(best, [](int) {});
  std::error_code made_dir;
  std::filesystem::create_directories(SEAVANE_TEST_OUTPUT, made_dir);
  if (!SaveGame(kSave.c_str())) return false;
  made = 1;
  return true;
}

// The processor's instruction counter of this thread, user code only; -1 where it cannot be
// opened (no perf events in the container, or a paranoid setting).
int OpenInstructionCounter() {
  perf_event_attr attr{};
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_HARDWARE;
  attr.config = PERF_COUNT_HW_INSTRUCTIONS;
  attr.disabled = 1;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  return int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

void BM_FoughtUpdate(benchmark::State& state, int32_t factor) {
  Fought fought;
  if (!SaveFoughtState(&fought)) {
    state.SkipWithError("no fought state of the large sample scenario");
    return;
  }
  vemo_bench::PhaseTimes::Clear();
  const int counter = OpenInstructionCounter();
  std::vector<long long> instructions;
  const PhaseObserver old = SetPhaseObserver(vemo_bench::PhaseTimes::Observe);
  for (auto _ : state) {
    state.PauseTiming();
    if (!RestoreGame(kSave.c_str())) {
      state.SkipWithError(SavedGameError);
      break;
    }
    NewTimeFactor = factor;
    fake_seam::calls.clear();
    if (counter >= 0) {
      ioctl(counter, PERF_EVENT_IOC_RESET, 0);
      ioctl(counter, PERF_EVENT_IOC_ENABLE, 0);
    }
    state.ResumeTiming();
    vemo_bench::PhaseTimes::Start();
    SimulationUpdate(OldGameTime + 60);
    if (counter >= 0) {
      ioctl(counter, PERF_EVENT_IOC_DISABLE, 0);
      long long n = 0;
      if (read(counter, &n, sizeof n) == sizeof n) instructions.push_back(n);
    }
  }
  SetPhaseObserver(old);
  const double n = static_cast<double>(state.iterations());
  static const char* const kPhaseNames[21] = {
      "p00_move", "p01_eff200", "p02_eff111", "p03", "p04_sweep", "p05_eff102", "p06_eff100",
      "p07", "p08_eff103", "p09_eff104", "p10_eff107", "p11_eff108", "p12_eff115", "p13_eff114",
      "p14_eff113", "p15_eff112", "p16_eff116", "p17_weather", "p18_events", "p19_victory",
      "p20_staff"};
  for (int p = 0; p < 21; ++p)
    if (p != 3 && p != 7) state.counters[std::string(kPhaseNames[p]) + "_ms"] = vemo_bench::PhaseTimes::seconds[p] * 1000 / n;
  state.counters["aloft"] = fought.aloft;
  state.counters["weapons"] = fought.weapons;
  state.counters["contacts"] = fought.contacts;
  state.counters["units"] = fought.units;
  state.counters["groups"] = fought.groups;
  if (!instructions.empty()) {
    state.counters["instructions"] = double(instructions.front());
    bool same = true;
    for (long long i : instructions) same = same && i == instructions.front();
    state.counters["instructions_repeat"] = same ? 1 : 0;
  } else {
    state.SetLabel("no instruction counter (perf events not available)");
  }
  if (counter >= 0) close(counter);
}
BENCHMARK_CAPTURE(BM_FoughtUpdate, factor30, 30)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FoughtUpdate, factor1800, 1800)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
