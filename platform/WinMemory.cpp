// GlobalMemoryStatus from the kernel's memory figures (/proc/meminfo).
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/WinModule.h"

namespace {

// While set, GlobalMemoryStatus returns this and does not read the system.
std::optional<MEMORYSTATUS> g_fixed;

// Kilobyte figures of /proc/meminfo by name; 0 when missing.
std::uint64_t MemInfo(const char* text, const char* name) {
  const char* at = std::strstr(text, name);
  if (!at) return 0;
  unsigned long long kb = 0;
  // `name` includes its colon, and sscanf skips the padding: "MemTotal:   2048 kB" gives 2048 *
  // 1024 = 2097152 bytes.
  if (std::sscanf(at + std::strlen(name), " %llu", &kb) != 1) return 0;
  return std::uint64_t(kb) * 1024u;
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  if (g_fixed) {
    *status = *g_fixed;
    return;
  }
  *status = MEMORYSTATUS{};
  // Zero-filled, so if the file cannot be opened each lookup misses and the figures stay 0.
  char text[8192] = {};
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    text[n] = 0;
    std::fclose(f);
  }
  status->dwTotalPhys = MemInfo(text, "MemTotal:");
  status->dwAvailPhys = MemInfo(text, "MemAvailable:");
  status->dwTotalPageFile = MemInfo(text, "SwapTotal:");
  status->dwAvailPageFile = MemInfo(text, "SwapFree:");
  status->dwTotalVirtual = status->dwTotalPhys + status->dwTotalPageFile;
  status->dwAvailVirtual = status->dwAvailPhys + status->dwAvailPageFile;
  // Guards the division when the total is unknown. With 8000 in total and 2000 available, the load
  // is 100 - 25 = 75 percent.
  if (status->dwTotalPhys)
    status->dwMemoryLoad = DWORD(100 - status->dwAvailPhys * 100 / status->dwTotalPhys);
}

void WinTestSetMemoryStatus(const MEMORYSTATUS* fixed) {
  if (fixed) g_fixed = *fixed;
  else g_fixed.reset();
}
