#include "tests/fakes/FakeSeam.h"

#include "sim/Seam.h"

#include <cstdio>

namespace fake_seam {
std::vector<std::string> calls;
bool frame_exists = true;
void reset() {
  calls.clear();
  frame_exists = true;
}
}  // namespace fake_seam

void SeamFatalErrorBox(const char* text, const char* caption) {
  fake_seam::calls.push_back(std::string("FatalErrorBox ") + caption + ": " + text);
  // The program ends right after the box: say so on stderr, where death tests can see it.
  std::fprintf(stderr, "FatalErrorBox %s: %s\n", caption, text);
}

void SeamWaitCursor(bool on) { fake_seam::calls.push_back(on ? "WaitCursor on" : "WaitCursor off"); }
void new_mini_report(HDC__*) { fake_seam::calls.push_back("NewMiniReport"); }
void FixTheMenu() { fake_seam::calls.push_back("FixTheMenu"); }
void SeamInvalidateTimeReadout() { fake_seam::calls.push_back("InvalidateTimeReadout"); }
void SeamRepaintGroupFrame() { fake_seam::calls.push_back("RepaintGroupFrame"); }
void NewScreen() { fake_seam::calls.push_back("NewScreen"); }
bool SeamFrameWindowExists() { return fake_seam::frame_exists; }
void SeamInvalidateMiniReport() { fake_seam::calls.push_back("InvalidateMiniReport"); }
