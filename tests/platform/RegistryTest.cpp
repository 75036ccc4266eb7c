/*
 * Drives the registry functions against a store kept in a text file, and checks both what they
 * return and what reaches the disk. The fixture gives each test a store file in its own folder and
 * collects log lines. A typical test sets values, closes the key so the file is written, and calls
 * Restart to read it back. The store file and the log hook are process-wide, so TearDown resets
 * both. The last test works without the fixture, to see which path the store picks for itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/WinLog.h"
#include "platform/WinRegistry.h"
#include "tests/platform/TestFolder.h"

namespace {

// Lines the platform layer logged during the test; an empty list means the store file was read
// without complaint.
std::vector<std::string> g_log;
void Capture(const char* line) { g_log.push_back(line); }

// Binary mode keeps the bytes exact for comparing two versions of the file. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = (dir_.path() / "cfg" / "registry").string();
    RegSetStoreFile(file_.c_str());
    g_log.clear();
    SetPlatformLogHook(Capture);
  }
  // The hook goes first, so that nothing logged while the store is switched back lands in g_log.
  void TearDown() override {
    SetPlatformLogHook(nullptr);
    RegSetStoreFile(nullptr);
  }
  // Naming the store file again drops what is in memory and reads the file afresh, as a new run of
  // the program would.
  void Restart() { RegSetStoreFile(file_.c_str()); }
  // The integer-as-text form the program uses: the default value of a subkey.
  std::string GetText(const char* sub) {
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, "Seavane97\\Options", 0, KEY_READ, &k)) return "<nokey>";
    char buf[64] = "<none>";
    LONG cb = sizeof buf;
    if (RegQueryValue(k, sub, buf, &cb) != ERROR_SUCCESS) std::strcpy(buf, "<fail>");
    RegCloseKey(k);
    return buf;
  }
  TestFolder dir_;
  std::string file_;
};

TEST_F(Registry, ValuesSurviveARestartOfTheStore) {
  HKEY k = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "Seavane97\\Options", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
  // The name is a path below k, and the missing keys on the way are made by this one call.
  EXPECT_EQ(RegSetValue(k, "GameOptions\\3", REG_SZ, "1", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(k, "columns\\BattleOrder\\2", REG_SZ, "30", 2), ERROR_SUCCESS);
  // Quotes, a backslash and a tab all have to survive the text format. The length is given as 0
  // although the text is longer; it is still stored in full.
  EXPECT_EQ(RegSetValue(k, "BattlesetPath", REG_SZ, "/a \"b\"\\c\td", 0), ERROR_SUCCESS);
  BYTE ring[48];
  for (int i = 0; i < 48; ++i) ring[i] = BYTE(i * 5);
  EXPECT_EQ(RegSetValueEx(k, "RingColors", 0, REG_BINARY, ring, 48), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // Written on the last close; nothing left behind from the atomic replace.
  EXPECT_TRUE(std::filesystem::exists(file_));
  // The file is written under this name first and then moved over the old one.
  EXPECT_FALSE(std::filesystem::exists(file_ + ".tmp"));

  Restart();
  EXPECT_EQ(GetText("GameOptions\\3"), "1");
  EXPECT_EQ(GetText("gameoptions\\3"), "1");  // key names without regard to case
  EXPECT_EQ(GetText("COLUMNS\\battleorder\\2"), "30");
  EXPECT_EQ(GetText("BattlesetPath"), "/a \"b\"\\c\td");
  EXPECT_EQ(GetText("GameOptions\\4"), "<fail>");  // a missing subkey fails
  ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "SEAVANE97\\OPTIONS", 0, KEY_READ, &k), ERROR_SUCCESS);
  BYTE back[64] = {};
  DWORD cb = sizeof back, type = 0;
  EXPECT_EQ(RegQueryValueEx(k, "ringcolors", nullptr, &type, back, &cb), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(cb, 48u);
  EXPECT_EQ(std::memcmp(back, ring, 48), 0);
  RegCloseKey(k);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(Registry, SmallBufferGivesMoreDataAndLeavesItUntouched) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Seavane97\\Options", &k), ERROR_SUCCESS);
  RegSetValue(k, "LastBattleset", REG_SZ, "abcdefghijklmnopqrst", 20);  // 20 characters
  char buf[16];
  // A filler that is not in the stored text, so even a partial copy would show.
  std::memset(buf, 'Z', sizeof buf);
  LONG cb = sizeof buf;
  EXPECT_EQ(RegQueryValue(k, "LastBattleset", buf, &cb), ERROR_MORE_DATA);
  // The size reported back is what the caller needs: 20 characters and the NUL.
  EXPECT_EQ(cb, 21);
  for (char c : buf) EXPECT_EQ(c, 'Z');
  BYTE bin[4] = {1, 2, 3, 4};
  RegSetValueEx(k, "CustomColors", 0, REG_BINARY, bin, 4);
  BYTE small[3] = {9, 9, 9};
  DWORD n = 3;
  EXPECT_EQ(RegQueryValueEx(k, "CustomColors", nullptr, nullptr, small, &n), ERROR_MORE_DATA);
  // Binary data has no NUL added, so the need is 4 bytes, one more than offered.
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(small[0], 9);
  // An exact fit is NUL-terminated.
  char fit[21];
  cb = sizeof fit;
  EXPECT_EQ(RegQueryValue(k, "LastBattleset", fit, &cb), ERROR_SUCCESS);
  EXPECT_STREQ(fit, "abcdefghijklmnopqrst");
  RegCloseKey(k);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "Seavane97\\Missing", 0, KEY_READ, &k),
            ERROR_FILE_NOT_FOUND);
  // An address the store never gave out as a handle must be refused, not followed.
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&k)), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, DamagedFileIsReadAsFarAsSoundAndNotedOnce) {
  // Sound entries stand before, between and after the broken ones: a garbage line, a key without
  // its closing bracket, an unknown root, bad hex digits and an unterminated text.
  dir_.write("cfg/registry",
             "SEAVANE-SETTINGS 1\n"
             "[HKEY_CLASSES_ROOT\\Seavane97\\Options\\SoundOn]\n"
             "@=sz:\"0\"\n"
             "garbage line \x01\xff\n"
             "[HKEY_CLASSES_ROOT\\Seavane97\\Options\\SongsOn\n"
             "@=sz:\"7\"\n"
             "[NOWHERE\\x]\n"
             "\"RingColors\"=hex:0,zz\n"
             "[HKEY_CLASSES_ROOT\\Seavane97\\Options\\BeepOn]\n"
             "@=sz:\"1\"\n"
             "@=sz:\"unterminated\n");
  Restart();
  // Reading goes on past a bad line. BeepOn also keeps its "1", although a broken value for the
  // same key follows.
  EXPECT_EQ(GetText("SoundOn"), "0");
  EXPECT_EQ(GetText("BeepOn"), "1");
  EXPECT_EQ(GetText("SongsOn"), "<fail>");  // its key line was broken: keeps the default
  // Several lines are bad, but the log gets one note for the whole file.
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_NE(g_log[0].find("damaged"), std::string::npos);

  // A file of random bytes, or a folder where the file should be, is no crash.
  dir_.write("cfg/registry", std::string("\0\x89PNG\r\n[\x00]\n\"", 12));
  Restart();
  // Nothing in these bytes forms a key, so the store is empty and even Options is missing.
  EXPECT_EQ(GetText("SoundOn"), "<nokey>");
}

TEST_F(Registry, ReplaceIsAtomicWhenTheNewFileCannotBeWritten) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Seavane97\\Options", &k), ERROR_SUCCESS);
  RegSetValue(k, "AutoSave", REG_SZ, "5", 1);
  RegCloseKey(k);
  const std::string before = ReadAll(file_);
  ASSERT_NE(before.find("AutoSave"), std::string::npos);

  // The temporary file cannot be made (a folder is in its place): the old file stays whole.
  std::filesystem::create_directories(file_ + ".tmp/x");
  // The blocking folder holds another folder, so simply removing it to make room would fail as
  // well.
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Seavane97\\Options", &k), ERROR_SUCCESS);
  RegSetValue(k, "AutoSave", REG_SZ, "9", 1);
  RegCloseKey(k);
  // Closing the key could not write the change. The store still holds it as unwritten, and the
  // flush reports the failure.
  EXPECT_FALSE(RegFlushStore());
  EXPECT_EQ(ReadAll(file_), before);
  std::filesystem::remove_all(file_ + ".tmp");
  // With the obstacle gone, the same flush writes the pending 9 without the value being set again.
  EXPECT_TRUE(RegFlushStore());
  Restart();
  EXPECT_EQ(GetText("AutoSave"), "9");

  // A stale temporary file left by a crash is ignored on reading.
  dir_.write("cfg/registry.tmp", "SEAVANE-SETTINGS 1\n[HKEY_CLASSES_ROOT\\Seavane97\\Options\\AutoSave]\n@=sz:\"3\"\n");
  // Only the real file counts: its 9 wins over the 3 in the leftover.
  Restart();
  EXPECT_EQ(GetText("AutoSave"), "9");
}

// Every value a store file holds, wherever it stands, is read back after the store has been
// written: values directly under a root key (default and named, of each type), values of a
// key that also has subkeys, and an empty key.
TEST_F(Registry, AWriteKeepsEverythingThatWasRead) {
  // Options stands after the other roots and apart from the first HKEY_CLASSES_ROOT keys, so the
  // reader cannot rely on the order. The dword 2a is 42, which the table below expects as the
  // bytes 42, 0, 0, 0.
  dir_.write("cfg/registry",
             "SEAVANE-SETTINGS 1\n"
             "[HKEY_CLASSES_ROOT]\n"
             "@=sz:\"root default\"\n"
             "\"RootText\"=sz:\"a \\\"b\\\"\"\n"
             "\"RootBinary\"=hex:01,02,ff\n"
             "\"RootNumber\"=dword:0000002a\n"
             "[HKEY_CLASSES_ROOT\\.sv2]\n"
             "@=sz:\"SeavaneGame.VEMO\"\n"
             "[HKEY_CURRENT_USER]\n"
             "\"UserValue\"=sz:\"u\"\n"
             "[HKEY_LOCAL_MACHINE]\n"
             "@=hex:\n"
             "[HKEY_LOCAL_MACHINE\\Empty]\n"
             "[HKEY_CLASSES_ROOT\\Seavane97\\Options]\n"
             "\"RingColors\"=hex:80,00,00,00\n"
             "[HKEY_CLASSES_ROOT\\Seavane97\\Options\\SoundOn]\n"
             "@=sz:\"0\"\n");
  struct Expect {
    HKEY root;
    const char* key;   // nullptr: the root itself
    const char* name;  // nullptr: the default value
    DWORD type;
    std::vector<BYTE> bytes;  // text with its NUL
  };
  // The extra 1 takes in the NUL, which RegQueryValueEx counts as part of a text.
  auto text = [](const char* s) { return std::vector<BYTE>(s, s + std::strlen(s) + 1); };
  const Expect table[] = {
      {HKEY_CLASSES_ROOT, nullptr, nullptr, REG_SZ, text("root default")},
      {HKEY_CLASSES_ROOT, nullptr, "RootText", REG_SZ, text("a \"b\"")},
      {HKEY_CLASSES_ROOT, nullptr, "RootBinary", REG_BINARY, {1, 2, 0xFF}},
      {HKEY_CLASSES_ROOT, nullptr, "RootNumber", REG_DWORD, {42, 0, 0, 0}},
      {HKEY_CLASSES_ROOT, ".sv2", nullptr, REG_SZ, text("SeavaneGame.VEMO")},
      {HKEY_CURRENT_USER, nullptr, "UserValue", REG_SZ, text("u")},
      {HKEY_LOCAL_MACHINE, nullptr, nullptr, REG_BINARY, {}},
      {HKEY_CLASSES_ROOT, "Seavane97\\Options", "RingColors", REG_BINARY, {0x80, 0, 0, 0}},
      {HKEY_CLASSES_ROOT, "Seavane97\\Options\\SoundOn", nullptr, REG_SZ, text("0")},
      {HKEY_CLASSES_ROOT, "Seavane97\\Options\\BeepOn", nullptr, REG_SZ, text("1")},  // the change
  };
  // Used on the store in memory and again after a reload, so the trace names which one failed. An
  // ASSERT in here leaves only this lambda; the test itself goes on.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const Expect& e : table) {
      SCOPED_TRACE(std::string(e.key ? e.key : "<root>") + " " + (e.name ? e.name : "@"));
      // A root is a handle that is always open, so it is used directly, and only keys opened here
      // are closed.
      HKEY k = e.root;
      if (e.key) {
        ASSERT_EQ(RegOpenKeyEx(e.root, e.key, 0, KEY_READ, &k), ERROR_SUCCESS);
      }
      BYTE buf[64];
      DWORD cb = sizeof buf, type = 0;
      ASSERT_EQ(RegQueryValueEx(k, e.name, nullptr, &type, buf, &cb), ERROR_SUCCESS);
      EXPECT_EQ(type, e.type);
      // For the empty binary value cb is 0, which gives an empty vector and matches the table.
      EXPECT_EQ(std::vector<BYTE>(buf, buf + cb), e.bytes);
      if (e.key) RegCloseKey(k);
    }
    // A key without values or subkeys has no value to compare, so opening it is the check.
    HKEY empty = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Empty", 0, KEY_READ, &empty), ERROR_SUCCESS);
    RegCloseKey(empty);
  };
  Restart();
  // One setting changed, as at the end of a game: the whole store is written.
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Seavane97\\Options", &k), ERROR_SUCCESS);
  // BeepOn is not in the file above. Adding it marks the store as changed, so closing the key
  // writes everything.
  ASSERT_EQ(RegSetValue(k, "BeepOn", REG_SZ, "1", 1), ERROR_SUCCESS);
  RegCloseKey(k);
  check("in the store that was written");
  const std::string written = ReadAll(file_);
  Restart();
  check("read back from the written file");
  EXPECT_TRUE(g_log.empty()) << "the written file reads without damage";
  // Written again unchanged, the file is the same.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".sv2", REG_SZ, "SeavaneGame.VEMO", 0), ERROR_SUCCESS);
  // The same value was set once more. The output must not depend on anything but the content, so
  // the file stays the same byte for byte.
  EXPECT_TRUE(RegFlushStore());
  EXPECT_EQ(ReadAll(file_), written);
}

TEST(RegistryPath, FollowsTheConfigFolder) {
  TestFolder dir;
  // Cleared so that only the two variables set below decide the path.
  unsetenv("SEAVANE_REGISTRY");
  setenv("XDG_CONFIG_HOME", dir.str().c_str(), 1);
  // A null name makes the store work out its path again, so this call has to follow each change to
  // the environment.
  RegSetStoreFile(nullptr);
  EXPECT_EQ(std::string(RegStoreFile()), (dir.path() / "seavane97" / "registry").string());
  // XDG_CONFIG_HOME comes before HOME, so it has to go before the fallback to .config under HOME
  // can be seen.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir.str().c_str(), 1);
  RegSetStoreFile(nullptr);
  EXPECT_EQ(std::string(RegStoreFile()), (dir.path() / ".config" / "seavane97" / "registry").string());
  HKEY k;
  RegSetValue(HKEY_CLASSES_ROOT, ".sv2", REG_SZ, "SeavaneGame.VEMO", 0);  // written at once
  // The key was made as ".sv2" and is found as ".SV2".
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, ".SV2", &k), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / ".config" / "seavane97" / "registry"));
}

}  // namespace
