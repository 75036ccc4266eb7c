// Every shell test process gets its own config folder (the settings store and the program's
// instance lock), so the tests can run in parallel.
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {
struct OwnConfig {
  OwnConfig() {
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/seavane-shell-XXXXXX";
    if (char* made = mkdtemp(folder.data())) {
      setenv("XDG_CONFIG_HOME", made, 1);
      setenv("HOME", made, 1);
      setenv("XDG_RUNTIME_DIR", made, 1);
      setenv("SEAVANE_REGISTRY", (std::string(made) + "/registry").c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
} ownConfig;
}  // namespace
