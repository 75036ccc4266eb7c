// Fuzz target: a saved game restored over a running game of the sample battleset. A restore
// that succeeds replaces the game; the next input is restored over that one.
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "fuzz/VemoChosen.h"
#include "state/SavedGame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vemo_chosen::Choose();
  if (!test_records::StartScenario(0, 0, 7, true)) std::exit(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz_input::ScratchPath("game.sav");
  if (!fuzz_input::WriteFile(path, data, size)) return 0;
  if (RestoreGame(path.c_str())) {
    // A restored game is whole: it saves again.
    std::vector<uint8_t> bytes;
    if (!EncodeSavedGame(&bytes)) __builtin_trap();
  }
  // The replaced game's records, kept dead until the next game is set up.
  ReleaseDeadRecords();
  return 0;
}
