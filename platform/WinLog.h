// The program's log: one line per note, to stderr unless a hook takes it (tests, the shell).
#pragma once

void PlatformLog(const char* line);

using PlatformLogHook = void (*)(const char* line);
// Replaces where log lines go; nullptr restores stderr. Returns the previous hook.
PlatformLogHook SetPlatformLogHook(PlatformLogHook hook);
