// Fuzz target: a scenario stream loaded over the sample battleset's database, as a user
// scenario file.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzInput.h"
#include "fuzz/VemoChosen.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vemo_chosen::Choose();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz_input::ScratchPath("scenario.scn");
  if (!fuzz_input::WriteFile(path, data, size)) return 0;
  std::snprintf(UserScenFileName, sizeof UserScenFileName, "%s", path.c_str());
  test_records::StartScenario(0, uint8_t(size & 1), 7, true, kLoadUserScenario);
  // What setting up the next game does: the game freed, its records given back.
  delete_old_memory();
  ReleaseDeadRecords();
  // The fake shell's record of calls would grow with every input: each execution gives back
  // all it took, so that the leak check after an input only runs when something was lost.
  fake_seam::calls.clear();
  return 0;
}
