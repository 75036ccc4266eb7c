#include "tests/fakes/FakeSeam.h"

#include "sim/Seam.h"

namespace fake_seam {
std::vector<std::string> calls;
void reset() { calls.clear(); }
}  // namespace fake_seam

void SeamFatalErrorBox(const char* text, const char* caption) {
  fake_seam::calls.push_back(std::string("FatalErrorBox ") + caption + ": " + text);
}

void SeamWaitCursor(bool on) { fake_seam::calls.push_back(on ? "WaitCursor on" : "WaitCursor off"); }
void SeamNewMiniReport() { fake_seam::calls.push_back("NewMiniReport"); }
void SeamFixTheMenu() { fake_seam::calls.push_back("FixTheMenu"); }
