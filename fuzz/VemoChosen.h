// Fuzz target support: the compiled sample battleset chosen once per process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/MapState.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetParameters.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ScenarioLoad.h"
#include "tests/fakes/FakeSeam.h"
#include "tests/fakes/GameUnderWay.h"

namespace vemo_chosen {

// The game folder the build compiled the battleset into (SEAVANE_GAME_DIR overrides it).
inline std::string GameDir() {
  const char* dir = std::getenv("SEAVANE_GAME_DIR");
  return dir && *dir ? dir : SEAVANE_BUILT_GAME_DIR;
}

// Chooses VEMO; exits the process when it cannot (a target without its battleset finds nothing).
inline void Choose() {
  fake_seam::battleset_path = GameDir() + "/VEMO.RES";
  std::memcpy(BattleSetResFileName, "VEMO", 5);
  if (!SetupAfterBattleSetSelector()) {
    std::fprintf(stderr, "cannot choose %s: %s\n", fake_seam::battleset_path.c_str(),
                 szBattleSetError);
    std::exit(1);
  }
}

}  // namespace vemo_chosen
