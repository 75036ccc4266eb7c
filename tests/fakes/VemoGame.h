// Test support: the compiled sample battleset VEMO chosen with the calendar clock pinned, and
// the comparison of a text dump of the game with its checked-in expectation.
//
// A change that alters a dump on purpose regenerates it: SEAVANE_REGENERATE_DUMPS=1 ctest -R ...
// rewrites the expectation in the source tree, to be reviewed and committed with the change.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "state/Options.h"
#include "sim/MapState.h"
#include "sim/SimulationUpdate.h"
#include "tests/fakes/GameRecords.h"

namespace vemo_game {

inline const std::string kVemo = std::string(SEAVANE_BINARY_DIR) + "/game/VEMO.RES";

inline int64_t PinnedCalendar() { return 1700000000; }

// Chooses the sample battleset with the calendar clock pinned (skips when it is not built);
// Leave frees the game and restores the clock.
class Battleset {
 public:
  // False when the battleset is missing (the caller skips).
  bool Choose() {
    if (!std::ifstream(kVemo).good()) return false;
    test_records::ClearGame();
    fake_seam::battleset_path = kVemo;
    std::memcpy(BattleSetResFileName, "VEMO", 5);
    EXPECT_TRUE(SetupAfterBattleSetSelector()) << szBattleSetError;
    old_ = SetCalendarClock(PinnedCalendar);
    chosen_ = true;
    return true;
  }
  void Leave() {
    if (!chosen_) return;
    SetCalendarClock(old_);
    delete_old_memory();
    free_all_annexes();
    CloseResFile();
    test_records::ClearGame();
    chosen_ = false;
  }

 private:
  CalendarClock old_ = nullptr;
  bool chosen_ = false;
};

// Loads a scenario of the chosen battleset afresh, as a new game does, with the player on
// friendlySide, weather on, the generator seeded and the time factor 30 requested.
inline void LoadNewGame(int scenario, uint8_t friendlySide, uint32_t seed) {
  SetDefaultOptions();
  std::memset(GameOptions, 0, sizeof GameOptions);
  GameOptions[kOptWeather] = 1;
  FriendlySide = friendlySide;
  EnemySide = friendlySide == 0 ? 1 : 0;
  ScenarioNumber = static_cast<int16_t>(scenario);
  StartOverAgain = 0;
  SeedRandom(seed);
  delete_old_memory();
  assign_group_id(nullptr);
  init_global_variables();
  EXPECT_TRUE(LoadScenario(kLoadBattlesetScenario)) << szScenarioError;
  // What the first repaint of a new game sets.
  UpdateClockState();
  NewTimeFactor = 30;
}

// Compares dump with the file at path (relative to the source tree), line by line so that a
// difference names its place; with SEAVANE_REGENERATE_DUMPS set it rewrites the file instead
// and skips.
inline void ExpectDump(const std::string& relativePath, const std::string& dump) {
  const std::string path = std::string(SEAVANE_SOURCE_DIR) + "/" + relativePath;
  if (const char* r = std::getenv("SEAVANE_REGENERATE_DUMPS"); r && *r && *r != '0') {
    std::ofstream(path, std::ios::binary) << dump;
    GTEST_SKIP() << "rewrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no expectation " << path << " (set SEAVANE_REGENERATE_DUMPS=1)";
  std::stringstream expected;
  expected << in.rdbuf();
  std::istringstream a(expected.str()), b(dump);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) break;
    ASSERT_EQ(la, lb) << path << " line " << line;
  }
}

}  // namespace vemo_game
