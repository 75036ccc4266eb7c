// The shell's tests link the shell's own seam; the shared game-record helpers reset the fake
// seam's bookkeeping, which here records nothing.
#include "tests/fakes/FakeSeam.h"

namespace fake_seam {
std::vector<std::string> calls;
bool frame_exists = true;
int16_t staff_answer = 0;
std::string battleset_path;
int16_t intercept_answer = 0;
void reset() {
  calls.clear();
  frame_exists = true;
  staff_answer = 0;
}
}  // namespace fake_seam
