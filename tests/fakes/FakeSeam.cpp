#include "tests/fakes/FakeSeam.h"

#include "sim/Seam.h"

#include <cstdio>

namespace fake_seam {
std::vector<std::string> calls;
int active_window = 0;
void reset() {
  calls.clear();
  active_window = 0;
}
}  // namespace fake_seam

void SeamFatalErrorBox(const char* text, const char* caption) {
  fake_seam::calls.push_back(std::string("FatalErrorBox ") + caption + ": " + text);
  // The program ends right after the box: say so on stderr, where death tests can see it.
  std::fprintf(stderr, "FatalErrorBox %s: %s\n", caption, text);
}

void SeamWaitCursor(bool on) { fake_seam::calls.push_back(on ? "WaitCursor on" : "WaitCursor off"); }
void SeamNewMiniReport() { fake_seam::calls.push_back("NewMiniReport"); }
void SeamFixTheMenu() { fake_seam::calls.push_back("FixTheMenu"); }
int SeamActiveWindow() { return fake_seam::active_window; }
void SeamInvalidateTimeReadout() { fake_seam::calls.push_back("InvalidateTimeReadout"); }
void SeamRepaintGroupFrame() { fake_seam::calls.push_back("RepaintGroupFrame"); }
void SeamNewScreen() { fake_seam::calls.push_back("NewScreen"); }
