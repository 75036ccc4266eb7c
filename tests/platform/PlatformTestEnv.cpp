// Every platform test process gets its own config folder (settings and instance locks), so
// tests can run in parallel.
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {
struct OwnConfigFolder {
  OwnConfigFolder() {
    if (std::getenv("SEAVANE_KEEP_CONFIG")) return;
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/seavane-test-XXXXXX";
    if (char* dir = mkdtemp(tmpl.data())) {
      setenv("XDG_CONFIG_HOME", dir, 1);
      setenv("HOME", dir, 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
} g_ownConfigFolder;
}  // namespace
