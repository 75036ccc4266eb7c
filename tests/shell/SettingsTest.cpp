// The settings store's readers and writers, the option table with its defaults and legal sets,
// and the saved-game file types.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/WinRegistry.h"
#include "shell/Settings.h"
#include "state/Options.h"

namespace {

// Each test works on a settings store in a file of its own, so nothing is read from or written to
// a real one.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running side by side from sharing a file.
    path_ = std::filesystem::temp_directory_path() /
            ("seavane-settings-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove(path_);
    RegSetStoreFile(path_.c_str());
    SetDefaultOptions();
    // With nothing stored, loading must leave these paths alone, which is why the defaults test
    // expects "/start" again.
    seavane_path = "/start";
    szSavedGamePath = "/start";
    szLastBattleset[0] = 0;
  }
  void TearDown() override {
    // The store is detached from the file before the file is deleted.
    RegSetStoreFile(nullptr);
    std::filesystem::remove(path_);
  }
  // Opens the options key, creating it if needed. The caller owns the handle and must close it
  // with RegCloseKey.
  HKEY Options() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, kOptionsKey, &key), ERROR_SUCCESS);
    return key;
  }
  std::filesystem::path path_;
};

// Leading blanks and a sign are accepted, digits are read up to the first other character, and
// text without a leading number gives 0. Values beyond 32 bits stop at the limits instead of
// wrapping.
TEST(RegTextToInt, FollowsTheLibraryRule) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"2x", 2},    {"x2", 0},        {"", 0},         {"  -17", -17}, {"+5", 5},
               {"12 34", 12}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(RegTextToInt(c.text), c.value) << c.text;
}

TEST_F(SettingsTest, IntegersReadTheirTextAndFallBackToTheDefault) {
  HKEY key = Options();
  SetRegSz(key, "LandColor", "2b");
  SetRegSz(key, "Long", "1234567890123456");  // 16 characters do not fit the 16-byte buffer
  // The backslash leads to a value in a nested key; reading takes the same combined name.
  SetRegSz(key, "Nested\\3", "7");
  EXPECT_EQ(GetRegInt(key, "LandColor", 5), 2);
  EXPECT_EQ(GetRegInt(key, "Long", 42), 42);
  EXPECT_EQ(GetRegInt(key, "Missing", -1), -1);
  EXPECT_EQ(GetRegInt(key, "Nested\\3", 0), 7);
  SetRegInt(key, "Written", -300);
  EXPECT_EQ(GetRegInt(key, "Written", 0), -300);
  RegCloseKey(key);
}

TEST_F(SettingsTest, TextAndBinaryKeepTheBufferOnError) {
  HKEY key = Options();
  char buffer[8] = "keep";
  EXPECT_EQ(GetRegSz(key, "Missing", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "keep");
  // Ten characters plus the terminator do not fit into eight bytes. The call reports 0 and leaves
  // "keep" whole rather than storing a cut text.
  SetRegSz(key, "TooLong", "0123456789");
  EXPECT_EQ(GetRegSz(key, "TooLong", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "keep");
  SetRegSz(key, "Fits", "VEMO.RES");
  // Eight characters plus the terminator fill this buffer exactly, the longest text that still
  // fits.
  char fits[9];
  EXPECT_EQ(GetRegSz(key, "Fits", fits, sizeof fits), 1);
  EXPECT_STREQ(fits, "VEMO.RES");

  uint32_t colors[2] = {1, 2};
  uint8_t big[16] = {};
  SetRegBinary(key, "Big", big, sizeof big);
  GetRegBinary(key, "Big", colors, sizeof colors);  // too large: unchanged
  EXPECT_EQ(colors[0], 1u);
  uint32_t stored[2] = {7, 9};
  SetRegBinary(key, "Small", stored, sizeof stored);
  // A value of exactly the buffer's size is accepted, in contrast to the 16 bytes offered to the
  // 8-byte buffer above.
  GetRegBinary(key, "Small", colors, sizeof colors);
  EXPECT_EQ(colors[1], 9u);
  RegCloseKey(key);
}

TEST_F(SettingsTest, AnEmptyStoreGivesTheDefaultsAndTheEndWritesThemAll) {
  ASSERT_TRUE(LoadAllSettings());
  EXPECT_EQ(soundOn, 1);
  EXPECT_EQ(GameOptions[0], 0);
  EXPECT_EQ(GameOptions[4], 1);
  EXPECT_EQ(RangeCircles[6 * 2 + 1], 1);
  EXPECT_EQ(RangeCircles[2 * 2], 0);
  EXPECT_EQ(StaffFunctions[3], 0);
  EXPECT_EQ(LandColor, 5);
  EXPECT_EQ(AAW_AAM_Range, 3);
  EXPECT_EQ(nLastScenario, -1);
  EXPECT_EQ(rgbRingColors[7], 0xFF0000u);
  EXPECT_EQ(seavane_path, "/start");
  ASSERT_TRUE(SaveAllSettings());

  HKEY key = Options();
  // The fallbacks differ from the expected values, so a setting that SaveAllSettings failed to
  // write shows up as a mismatch instead of passing by way of its default.
  EXPECT_EQ(GetRegInt(key, "RangeCircles\\7\\1", -9), 1);
  EXPECT_EQ(GetRegInt(key, "StaffFunctions\\7", -9), 0);
  EXPECT_EQ(GetRegInt(key, "XOffset", 0), -1);
  EXPECT_EQ(GetRegInt(key, "ShowSonobouys", 0), 1);
  EXPECT_EQ(GetRegInt(key, "StaffFormation", 0), 1);
  std::string path;
  EXPECT_TRUE(GetRegString(key, "BattlesetPath", path));
  EXPECT_EQ(path, "/start");
  uint32_t rings[12] = {};
  // The stored value must not exceed these 48 bytes, or the array would stay zero and the check
  // below would fail.
  GetRegBinary(key, "RingColors", rings, sizeof rings);
  EXPECT_EQ(rings[0], 0x80u);
  RegCloseKey(key);
}

TEST_F(SettingsTest, StoredValuesAreCutToTheirWidthAndBroughtIntoTheirLegalSets) {
  // Text is first read as a number, then cut to the variable's width, then repaired. So "none"
  // becomes 0, a legal land colour, while 3 is not legal and gives the default 5. Ranges are
  // clamped instead: an auto-save of 500 becomes 100 and -5 becomes 0. For SoundOn, 257 is 0x101,
  // whose low 8 bits are 1.
  struct Case {
    const char* name;
    const char* stored;
    int32_t (*read)();
    int32_t expected;
  } cases[] = {
      {"LonIntvl", "0", [] { return int32_t(LonIntvl); }, 1},
      {"LatIntvl", "-3", [] { return int32_t(LatIntvl); }, 1},
      {"LatIntvl", "5", [] { return int32_t(LatIntvl); }, 5},
      {"FontFlag", "2", [] { return int32_t(font_flag); }, 0},
      {"FontFlag", "1", [] { return int32_t(font_flag); }, 1},
      {"GameOptions\\0", "3", [] { return int32_t(GameOptions[0]); }, 0},
      {"GameOptions\\0", "1", [] { return int32_t(FriendlySide); }, 1},
      {"LandColor", "3", [] { return int32_t(LandColor); }, 5},
      {"LandColor", "2b", [] { return int32_t(LandColor); }, 2},
      {"LandColor", "none", [] { return int32_t(LandColor); }, 0},
      {"WaterColor", "7", [] { return int32_t(WaterColor); }, 1},
      {"AawAamRange", "9", [] { return int32_t(AAW_AAM_Range); }, 3},
      {"AawAamRange", "-1", [] { return int32_t(AAW_AAM_Range); }, 0},
      {"AutoSave", "-5", [] { return int32_t(nAutoSaveMinutes); }, 0},
      {"AutoSave", "500", [] { return int32_t(nAutoSaveMinutes); }, 100},
      {"SoundOn", "257", [] { return int32_t(soundOn); }, 1},  // cut to 8 bits
      {"LastScenario", "-7", [] { return int32_t(nLastScenario); }, -1},
  };
  for (const Case& c : cases) {
    // Rows share the globals, so without this reset a value left by the row before could satisfy
    // the next one.
    SetDefaultOptions();
    HKEY key = Options();
    SetRegSz(key, c.name, c.stored);
    ReadSettings(key);
    EXPECT_EQ(c.read(), c.expected) << c.name << " = " << c.stored;
    SetRegSz(key, c.name, "");
    RegCloseKey(key);
  }
}

TEST_F(SettingsTest, FileTypesAreRegisteredForTheSlotsWithACode) {
  RegisterGameFileClasses();
  HKEY root = HKEY_CLASSES_ROOT;
  std::string value;
  // The last character of the extension is the slot, and the extension leads to a class name that
  // carries the slot's code.
  ASSERT_TRUE(GetRegString(root, ".sv2", value));
  EXPECT_EQ(value, "SeavaneGame.VEMO");
  ASSERT_TRUE(GetRegString(root, "SeavaneGame.VEMO", value));
  EXPECT_EQ(value, "Seavane Game - VEMO");
  ASSERT_TRUE(GetRegString(root, "SeavaneGame.VEMO\\shell\\open\\command", value));
  // The program path is quoted, so blanks in it do not split the command; the closing quote is
  // followed by the %1 for the file.
  EXPECT_EQ(value.front(), '"');
  EXPECT_NE(value.find("\" %1"), std::string::npos);
  EXPECT_TRUE(GetRegString(root, ".svi", value));   // slot 18, KVRD
  EXPECT_EQ(value, "SeavaneGame.KVRD");
  EXPECT_FALSE(GetRegString(root, ".sv0", value));  // slot 0 has no code
  EXPECT_FALSE(GetRegString(root, ".sv5", value));
  EXPECT_FALSE(GetRegString(root, ".svj", value));  // slot 19 is not registered
}

TEST(SavedGameExtension, NamesTheSlotInAnyCase) {
  // Slots count 0 to 9 and then a onwards, so i is 10 + 8 = 18. The result is -1 for a slot
  // without a code, a slot past 18, a wrong prefix, or anything but one character after ".sv".
  struct Case {
    const char* ext;
    int slot;
  } cases[] = {{".sv2", 2},  {".SV3", 3},  {".sVa", 10}, {".svi", 18}, {".svj", -1},
               {".sv0", -1}, {".sv5", -1}, {".sx2", -1}, {".sv", -1},  {".sv22", -1}};
  for (const Case& c : cases) EXPECT_EQ(SlotOfExtension(c.ext), c.slot) << c.ext;
  EXPECT_EQ(SavedGameExtension(2), ".sv2");
  // The way back uses lower case: 15 is 10 + 5, hence f.
  EXPECT_EQ(SavedGameExtension(15), ".svf");
}

}  // namespace
