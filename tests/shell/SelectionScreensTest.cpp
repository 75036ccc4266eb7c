// The battleset list, the title split, the scenario text index and the user orders texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/SelectionScreens.h"

namespace {

// Checks the battleset list, the title split, the scenario texts and the user orders by comparing
// what the shell functions return with literal answers. The list tests work on a real scratch
// directory that lives as long as the test's local object. The scenario tests build a text
// directory and its texts in memory, then damage single bytes to reach the range checks.
struct Folder {
  Folder() {
    // The process id and the test's name keep parallel runs out of one another's files.
    path = std::filesystem::temp_directory_path() /
           ("seavane-sloader-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that had the same process id is emptied first, so old files
    // cannot join the list.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the folder is listed.
  void touch(const std::string& name) { std::ofstream(path / name) << "x"; }
  std::filesystem::path path;
};

TEST(BattlesetList, TakesEightCharacterNamesUpToThirtySix) {
  Folder f;
  for (int i = 0; i < 40; ++i) {
    char name[16];
    // Four characters, a dot and three more make eight; the extension's case alternates, so both
    // spellings must be accepted.
    std::snprintf(name, sizeof name, "B%03d.%s", i, i % 2 ? "res" : "RES");
    f.touch(name);
  }
  f.touch("LONGX.RES");  // a 5-character code
  f.touch("VEMO.RSR");
  std::vector<std::string> names = ListBattlesetFiles(f.path.string());
  ASSERT_EQ(names.size(), 36u);
  EXPECT_EQ(names.front(), "B000.RES");
  EXPECT_EQ(names.back(), "B035.res");
  for (const std::string& n : names) EXPECT_EQ(n.size(), 8u);
}

TEST(BattlesetList, AnEmptyFolderListsNothing) {
  Folder f;
  EXPECT_TRUE(ListBattlesetFiles(f.path.string()).empty());
  EXPECT_TRUE(ListBattlesetFiles((f.path / "missing").string()).empty());
}

TEST(BattlesetTitle, SplitsIntoDescriptionAndRegion) {
  struct Case {
    const char* title;
    const char* description;
    const char* region;
  } cases[] = {
      {"Vemork Sea  North Atlantic", "Vemork Sea", "North Atlantic"},
      {"Vemork Sea   Far North", "Vemork Sea", "Far North"},
      {"Vemork Sea - Norway", "Vemork Sea", "Norway"},
      {"Sea-Land - Coast  Region", "Sea-Land - Coast", "Region"},
      {"TALV Sea  Baltic", "TALV Sea  Baltic", ""},
      {"KOSR - Straits", "KOSR - Straits", ""},
      {"Plain Title", "Plain Title", ""},
      {"", "", ""},
  };
  // Two or more spaces split a title, and so does a spaced hyphen. When both occur the spaces win,
  // and the hyphen in "Sea-Land" does not split.
  for (const Case& c : cases) {
    std::string d, r;
    SplitBattlesetTitle(c.title, d, r);
    EXPECT_EQ(d, c.description) << c.title;
    EXPECT_EQ(r, c.region) << c.title;
  }
}

// A text directory and texts with the given strings (each stored with its NUL).
ScenTexts MakeTexts(const std::vector<std::string>& strings) {
  ScenTexts t;
  for (const std::string& s : strings) {
    // The offset is taken before the text is appended. "Title" and "About" get offsets 0 and 6,
    // each with length 6 because the NUL counts, in directory entries of six bytes, low byte
    // first.
    uint32_t off = uint32_t(t.texts.size());
    uint16_t len = uint16_t(s.size() + 1);
    t.texts.insert(t.texts.end(), s.begin(), s.end());
    t.texts.push_back(0);
    for (int i = 0; i < 4; ++i) t.directory.push_back(uint8_t(off >> (8 * i)));
    t.directory.push_back(uint8_t(len));
    t.directory.push_back(uint8_t(len >> 8));
  }
  return t;
}

TEST(ScenarioTexts, EntryOfPartAndScenario) {
  // Two scenarios: title, description, then short descriptions, descriptions, orders 0, orders 1.
  ScenTexts t = MakeTexts({"Title", "About", "S0", "S1", "D0", "D1", "B0", "B1", "R0", "R1"});
  // An index is 2 + part * scenarios + scenario, so scenario 1 of part 3 is 2 + 3 * 2 + 1 = 9.
  EXPECT_EQ(get_scen_index(0, 0, 2), 2);
  EXPECT_EQ(get_scen_index(1, 3, 2), 9);
  EXPECT_EQ(get_scen_text(t, get_scen_index(1, 1, 2)), "D1");
  // Side 1 takes its orders from part 3, entry 8, joined to the description by a newline.
  EXPECT_EQ(get_scenario_orders(t, 0, 1, 2), "D0\nR0");
  EXPECT_EQ(get_scenario_orders(t, 1, 0, 2), "D1\nB1");
  std::vector<std::string> shorts = get_short_desc_list(t, 2);
  ASSERT_EQ(shorts.size(), 2u);
  EXPECT_EQ(shorts[1], "S1");
}

TEST(ScenarioTexts, EntriesOutsideTheResourcesAreEmpty) {
  ScenTexts t = MakeTexts({"Title", "About"});
  EXPECT_EQ(get_scen_text(t, 2), "");
  EXPECT_EQ(get_scen_text(t, -1), "");
  t.directory[6 + 0] = 200;  // entry 1 offset beyond the texts
  EXPECT_EQ(get_scen_text(t, 1), "");
  t = MakeTexts({"Title"});
  t.directory[4] = 0xFF;  // length beyond the texts
  EXPECT_EQ(get_scen_text(t, 0), "");
  t = MakeTexts({"Title"});
  t.texts.back() = 'X';  // no NUL within the length: the text ends with the length
  EXPECT_EQ(get_scen_text(t, 0), "TitleX");
}

TEST(UserOrders, FileNameAndTexts) {
  EXPECT_EQ(UserOrdersFileName("/games/raid.scx", 0), "/games/raid.BLx");
  EXPECT_EQ(UserOrdersFileName("/games/raid.scx", 1), "/games/raid.RDx");
  // The dot belongs to the folder, so there is no extension to rewrite.
  EXPECT_EQ(UserOrdersFileName("/games.d/raid", 0), "");
  EXPECT_EQ(UserOrdersFileName("raid.s", 0), "");

  std::string caption, text;
  UserOrdersTexts("Orders of the day\nSail north.\r\n", true, "f", caption, text);
  EXPECT_EQ(caption, "Orders of the day");
  EXPECT_EQ(text, "Sail north.\r\n");
  UserOrdersTexts("Tab\there", true, "f", caption, text);
  EXPECT_EQ(caption, "Bad characters found in this text file!");
  EXPECT_EQ(text, caption);
  UserOrdersTexts("", false, "raid.BLx", caption, text);
  EXPECT_EQ(caption, "No orders found for this User Scenario.");
  EXPECT_EQ(text, "USER SCENARIO ORDERS\nCould not find the orders text file: raid.BLx");
  // Only the first 20000 bytes are read: a bad byte after them does not matter.
  std::string big = "Caption\n" + std::string(25000, 'a');
  big[21000] = '\t';
  UserOrdersTexts(big, true, "f", caption, text);
  EXPECT_EQ(caption, "Caption");
  // The caption line and its newline take 8 of the 20000 bytes.
  EXPECT_EQ(text.size(), 20000u - 8u);
}

}  // namespace
