// The core's calls into the shell, for a command-line tool: messages go to the standard error.
#include <cstdio>

#include "sim/Seam.h"

void SeamFatalErrorBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
}

void SeamWaitCursor(bool) {}
