/*
 * Prepares private folders for the compiler tests, fills them with copied sources or compiled
 * containers, and reads the results back. A test takes a folder from freshDir first and passes it
 * as the root to the other helpers. Reading a resource goes through the game reader's global
 * state, so deliveries must run one after another.
 */
#include "BscompFixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "state/ResourceFile.h"

namespace bscomp_test {

namespace fs = std::filesystem;

std::string freshDir(const std::string& tag) {
  static std::atomic<int> n{0};
  const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = t ? std::string(t->test_suite_name()) + "." + t->name() : "none";
  // Parameterised test names contain slashes, which would otherwise become nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  fs::path p = fs::path(SEAVANE_TEST_OUTPUT) / "bscomp" /
               (name + "." + tag + "." + std::to_string(getpid()) + "." + std::to_string(n++));
  // A process id can come round again in a later run, so a folder left under the same name is
  // emptied first.
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

std::string copySampleSources(const std::string& root) {
  fs::path src = fs::path(SEAVANE_SOURCE_DIR) / "data";
  fs::path dst = fs::path(root) / "data";
  fs::create_directories(dst / "battlesets");
  // copy_file does not create parent folders.
  fs::create_directories(dst / "art");
  fs::copy(src / "battlesets" / "VEMO", dst / "battlesets" / "VEMO", fs::copy_options::recursive);
  fs::copy_file(src / "art" / "palette.txt", dst / "art" / "palette.txt");
  return (dst / "battlesets" / "VEMO").string();
}

void compileSample(const std::string& root, const bscomp::CompileOptions& opt) {
  std::string error;
  std::string src = std::string(SEAVANE_SOURCE_DIR) + "/data/battlesets/VEMO";
  // A failed ASSERT returns from this helper only; the calling test carries on.
  ASSERT_TRUE(bscomp::compileBattleset(src, root + "/VEMO.RES", root + "/VEMO.RSR", opt, error)) << error;
}

Bytes readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool deliver(const std::string& file, uint16_t id, Bytes& out, uint8_t* type) {
  if (OpenResFile(file.c_str()) < 0) return false;
  bool ok = ReadResourceHeader(id);
  uint8_t t = SysResType();
  uint16_t len = SysResLength();
  if (type) *type = t;
  out.assign(len, 0);
  FileOffset = 0;
  // Set from the header just read, so this must follow ReadResourceHeader; only plain storage gets
  // a length here.
  FileLen = t == kResStoredPlain ? len : 0;
  int32_t n = ok ? ReadResource(out.data(), uint32_t(out.size())) : kResMissing;
  CloseResFile();
  // A short read counts as failure, just like a negative result.
  if (n < 0 || uint32_t(n) != len) return false;
  return true;
}

}  // namespace bscomp_test
