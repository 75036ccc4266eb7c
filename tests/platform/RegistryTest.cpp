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

std::vector<std::string> g_log;
void Capture(const char* line) { g_log.push_back(line); }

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
  void TearDown() override {
    SetPlatformLogHook(nullptr);
    RegSetStoreFile(nullptr);
  }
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
  EXPECT_EQ(RegSetValue(k, "GameOptions\\3", REG_SZ, "1", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(k, "columns\\BattleOrder\\2", REG_SZ, "30", 2), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(k, "BattlesetPath", REG_SZ, "/a \"b\"\\c\td", 0), ERROR_SUCCESS);
  BYTE ring[48];
  for (int i = 0; i < 48; ++i) ring[i] = BYTE(i * 5);
  EXPECT_EQ(RegSetValueEx(k, "RingColors", 0, REG_BINARY, ring, 48), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // Written on the last close; nothing left behind from the atomic replace.
  EXPECT_TRUE(std::filesystem::exists(file_));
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
  std::memset(buf, 'Z', sizeof buf);
  LONG cb = sizeof buf;
  EXPECT_EQ(RegQueryValue(k, "LastBattleset", buf, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(cb, 21);
  for (char c : buf) EXPECT_EQ(c, 'Z');
  BYTE bin[4] = {1, 2, 3, 4};
  RegSetValueEx(k, "CustomColors", 0, REG_BINARY, bin, 4);
  BYTE small[3] = {9, 9, 9};
  DWORD n = 3;
  EXPECT_EQ(RegQueryValueEx(k, "CustomColors", nullptr, nullptr, small, &n), ERROR_MORE_DATA);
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
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&k)), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, DamagedFileIsReadAsFarAsSoundAndNotedOnce) {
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
  EXPECT_EQ(GetText("SoundOn"), "0");
  EXPECT_EQ(GetText("BeepOn"), "1");
  EXPECT_EQ(GetText("SongsOn"), "<fail>");  // its key line was broken: keeps the default
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_NE(g_log[0].find("damaged"), std::string::npos);

  // A file of random bytes, or a folder where the file should be, is no crash.
  dir_.write("cfg/registry", std::string("\0\x89PNG\r\n[\x00]\n\"", 12));
  Restart();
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
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Seavane97\\Options", &k), ERROR_SUCCESS);
  RegSetValue(k, "AutoSave", REG_SZ, "9", 1);
  RegCloseKey(k);
  EXPECT_FALSE(RegFlushStore());
  EXPECT_EQ(ReadAll(file_), before);
  std::filesystem::remove_all(file_ + ".tmp");
  EXPECT_TRUE(RegFlushStore());
  Restart();
  EXPECT_EQ(GetText("AutoSave"), "9");

  // A stale temporary file left by a crash is ignored on reading.
  dir_.write("cfg/registry.tmp", "SEAVANE-SETTINGS 1\n[HKEY_CLASSES_ROOT\\Seavane97\\Options\\AutoSave]\n@=sz:\"3\"\n");
  Restart();
  EXPECT_EQ(GetText("AutoSave"), "9");
}

TEST(RegistryPath, FollowsTheConfigFolder) {
  TestFolder dir;
  unsetenv("SEAVANE_REGISTRY");
  setenv("XDG_CONFIG_HOME", dir.str().c_str(), 1);
  RegSetStoreFile(nullptr);
  EXPECT_EQ(std::string(RegStoreFile()), (dir.path() / "seavane97" / "registry").string());
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir.str().c_str(), 1);
  RegSetStoreFile(nullptr);
  EXPECT_EQ(std::string(RegStoreFile()), (dir.path() / ".config" / "seavane97" / "registry").string());
  HKEY k;
  RegSetValue(HKEY_CLASSES_ROOT, ".sv2", REG_SZ, "SeavaneGame.VEMO", 0);  // written at once
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, ".SV2", &k), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / ".config" / "seavane97" / "registry"));
}

}  // namespace
