/*
 * Sends log lines to an atomically swapped hook, or to stderr when none is set; null lines become
 * empty text.
 */
#include "platform/WinLog.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<PlatformLogHook> g_logHook{nullptr};
}

void PlatformLog(const char* line) {
  PlatformLogHook hook = g_logHook.load();
  if (hook) {
    hook(line ? line : "");
    return;
  }
  std::fprintf(stderr, "seavane: %s\n", line ? line : "");
}

PlatformLogHook SetPlatformLogHook(PlatformLogHook hook) { return g_logHook.exchange(hook); }
