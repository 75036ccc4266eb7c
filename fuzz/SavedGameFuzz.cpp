// Fuzz target: a saved game restored over a running game of the sample battleset. Every input is
// restored over the same game (a save of scenario 0, itself restored at start-up): a restore that
// succeeds replaces it, and the game is then restored from that save again, so each execution
// starts alike and gives back all the memory it took.
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "fuzz/VemoChosen.h"
#include "state/SavedGame.h"

namespace {
std::string g_base;  // the save of the game every input is restored over
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vemo_chosen::Choose();
  std::vector<uint8_t> bytes;
  g_base = fuzz_input::ScratchPath("base.sav");
  if (!test_records::StartScenario(0, 0, 7, true) || !EncodeSavedGame(&bytes) ||
      !fuzz_input::WriteFile(g_base, bytes.data(), bytes.size()) || !RestoreGame(g_base.c_str())) {
    std::fprintf(stderr, "cannot set up the game to restore over: %s\n", SavedGameError);
    std::exit(1);
  }
  ReleaseDeadRecords();
  std::atexit([] { std::remove(g_base.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz_input::ScratchPath("game.sav");
  if (!fuzz_input::WriteFile(path, data, size)) return 0;
  if (RestoreGame(path.c_str())) {
    // A restored game is whole: it saves again.
    std::vector<uint8_t> bytes;
    if (!EncodeSavedGame(&bytes)) __builtin_trap();
    if (!RestoreGame(g_base.c_str())) __builtin_trap();
  }
  // The replaced game's records, kept dead until the next game is set up.
  ReleaseDeadRecords();
  // The fake shell's record of calls would grow with every input.
  fake_seam::calls.clear();
  return 0;
}
