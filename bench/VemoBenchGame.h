// Benchmark support: the compiled sample battleset chosen once per program with the calendar
// clock pinned, and the time of each simulation phase taken from the phase observer.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "sim/SimulationUpdate.h"
#include "state/BattlesetParameters.h"
#include "state/Primitives.h"
#include "tests/fakes/FakeSeam.h"

namespace vemo_bench {

inline int64_t PinnedCalendar() { return 1700000000; }

// False when the battleset is not built or cannot be chosen.
inline bool ChooseBattleset() {
  static int chosen = -1;
  if (chosen >= 0) return chosen == 1;
  chosen = 0;
  const std::string path = std::string(SEAVANE_GAME_DIR) + "/VEMO.RES";
  if (!std::ifstream(path).good()) return false;
  fake_seam::battleset_path = path;
  std::memcpy(BattleSetResFileName, "VEMO", 5);
  if (!SetupAfterBattleSetSelector()) return false;
  SetCalendarClock(PinnedCalendar);
  chosen = 1;
  return true;
}

// Time spent in each phase of the passes: the time since the last phase ended (for phase 0 it
// holds the master lists' re-sort before it). Start sets the clock before an update.
struct PhaseTimes {
  static inline std::chrono::steady_clock::time_point clock;
  static inline double seconds[21];
  static void Observe(int16_t phase) {
    const auto now = std::chrono::steady_clock::now();
    if (phase >= 0 && phase <= 20) seconds[phase] += std::chrono::duration<double>(now - clock).count();
    clock = now;
  }
  static void Clear() {
    for (double& s : seconds) s = 0;
  }
  static void Start() { clock = std::chrono::steady_clock::now(); }
};

}  // namespace vemo_bench
