// Fuzz target: the battleset compiler with one of the sample battleset's sources replaced by the
// input. The first input byte picks the source; the rest is its text. A compile must either
// succeed or fail with a message.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "tools/bscomp/Battleset.h"

namespace fs = std::filesystem;

namespace {

std::string g_sources;               // the copy of the sources the compiler reads
std::vector<fs::path> g_yaml;        // its text sources, in name order
std::vector<std::string> g_original;

std::string ReadText(const fs::path& p) {
  std::string s;
  if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* from = std::getenv("SEAVANE_VEMO_SOURCES");
  const fs::path source = from && *from ? from : SEAVANE_VEMO_SOURCE_DIR;
  g_sources = fuzz_input::ScratchPath("vemo");
  fs::remove_all(g_sources);
  fs::copy(source, g_sources, fs::copy_options::recursive);
  for (const auto& e : fs::recursive_directory_iterator(g_sources))
    if (e.path().extension() == ".yaml") g_yaml.push_back(e.path());
  std::sort(g_yaml.begin(), g_yaml.end());
  for (const auto& p : g_yaml) g_original.push_back(ReadText(p));
  if (g_yaml.empty()) {
    std::fprintf(stderr, "no battleset sources in %s\n", source.c_str());
    std::exit(1);
  }
  std::atexit([] { fs::remove_all(g_sources); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t which = data[0] % g_yaml.size();
  if (!fuzz_input::WriteFile(g_yaml[which].string(), data + 1, size - 1)) return 0;
  static const std::string res = fuzz_input::ScratchPath("out.res");
  static const std::string rsr = fuzz_input::ScratchPath("out.rsr");
  std::string error;
  bscomp::CompileOptions options;
  if (!bscomp::compileBattleset(g_sources, res, rsr, options, error) && error.empty())
    __builtin_trap();
  const std::string& original = g_original[which];
  fuzz_input::WriteFile(g_yaml[which].string(), reinterpret_cast<const uint8_t*>(original.data()),
                        original.size());
  return 0;
}
