#include "tests/fakes/FakeSeam.h"

#include "sim/Seam.h"
#include "state/Resource.h"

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

// The battleset data file is the file at fake_seam::battleset_path (none when empty).
namespace fake_seam {
std::string battleset_path;
}
int OpenBattleSetResFile() {
  fake_seam::calls.push_back("OpenBattleSetResFile");
  if (fake_seam::battleset_path.empty()) {
    CloseResFile();
    return -1;
  }
  return OpenResFile(fake_seam::battleset_path.c_str());
}
void InitTextureMap() { fake_seam::calls.push_back("InitTextureMap"); }
void InitMap() { fake_seam::calls.push_back("InitMap"); }
void InitDisplay() { fake_seam::calls.push_back("InitDisplay"); }
