// Loading a large user scenario (scen::LargeScenario) against the sample battleset: the time
// should grow about linearly with the number of groups.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/BattlesetParameters.h"
#include "tests/fakes/FakeSeam.h"
#include "tests/scenario/StreamWriter.h"

namespace {

// The resource file is looked for first, so a missing battleset ends in false, and in a skipped
// benchmark, before any global is changed.
bool ChooseBattleset() {
  const std::string path = std::string(SEAVANE_GAME_DIR) + "/VEMO.RES";
  if (!std::ifstream(path).good()) return false;
  fake_seam::battleset_path = path;
  // Five bytes are the four letters and the terminating null.
  std::memcpy(BattleSetResFileName, "VEMO", 5);
  return SetupAfterBattleSetSelector();
}

void BM_LoadLargeUserScenario(benchmark::State& state) {
  if (!ChooseBattleset()) {
    state.SkipWithError("no compiled sample battleset");
    return;
  }
  const std::vector<uint8_t> stream = scen::LargeScenario(static_cast<int>(state.range(0)), state.range(1) != 0).b;
  const std::string file = std::string(SEAVANE_GAME_DIR) + "/bench-large.scx";
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before the first load opens it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  std::snprintf(UserScenFileName, sizeof UserScenFileName, "%s", file.c_str());
  std::memset(GameOptions, 0, sizeof GameOptions);
  FriendlySide = 0;
  for (auto _ : state) {
    // Clearing the previous game is kept out of the measured time. It must come before every load,
    // so that each one starts from empty lists and the same random seed.
    state.PauseTiming();
    delete_old_memory();
    ReleaseDeadRecords();
    assign_group_id(nullptr);
    init_global_variables();
    SeedRandom(5);
    state.ResumeTiming();
    if (!LoadScenario(kLoadUserScenario)) {
      state.SkipWithError(szScenarioError);
      // Leaving the loop rather than the function lets the cleanup below still free the records
      // and remove the file.
      break;
    }
  }
  // With bytes counted, a load time that grows linearly shows as about the same byte rate at every
  // size.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
  delete_old_memory();
  ReleaseDeadRecords();
  std::remove(file.c_str());
}
// The second argument selects the one-sided form of the stream, run at the smallest and largest
// group counts for comparison.
BENCHMARK(BM_LoadLargeUserScenario)
    ->ArgNames({"groups", "one_sided"})
    ->Args({4096, 0})
    ->Args({16384, 0})
    ->Args({65535, 0})
    ->Args({4096, 1})
    ->Args({65535, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
