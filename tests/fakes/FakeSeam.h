// Recording fake of the shell for core tests: every seam call is logged as one line of text.
#pragma once

#include <string>
#include <vector>

namespace fake_seam {
// Lines of the calls made since the last reset, e.g. "FatalErrorBox NewPtr: Allocation Size Exceeded".
extern std::vector<std::string> calls;
// Answer of SeamFrameWindowExists (reset makes it true again).
extern bool frame_exists;
void reset();
// Answer of Staff (reset makes it 0): the button the player would press.
extern int16_t staff_answer;
// Path of the file OpenBattleSetResFile opens (empty: it fails).
extern std::string battleset_path;
// Answer of HandleIntercept (not reset): 1 when the player would send aircraft.
extern int16_t intercept_answer;
}  // namespace fake_seam
