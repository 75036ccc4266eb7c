// The core's calls into the shell, for a command-line tool: messages go to the standard error.
#include <cstdio>

#include "sim/Seam.h"
#include "state/Resource.h"

void SeamFatalErrorBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
}

void SeamWaitCursor(bool) {}

// A tool opens its battleset file itself (OpenResFile); the data file is the one it holds.
int OpenBattleSetResFile() { return ResFile == kNoResFile ? -1 : ResFile; }
void InitTextureMap() {}
void InitMap() {}
void InitDisplay() {}
