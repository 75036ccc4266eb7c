// Battleset and scenario selection: the battleset screen, the game options, the scenario screen,
// the saved game named on the command line, and the orders windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// --- The battleset list ---------------------------------------------------------------------------
inline constexpr int kMaxBattlesets = 36;
// The battleset files of a folder: names matching "*.RES" in any letter case that are exactly
// 8 characters long (a 4-character code and the extension), in listing order, at most 36.
std::vector<std::string> ListBattlesetFiles(const std::string& folder);
// Splits a battleset title into its description and region: from the end, the first space that
// follows another space or a "-" splits it. Titles beginning with TALV or KOSR are not split.
void SplitBattlesetTitle(const std::string& title, std::string& description, std::string& region);

// --- Scenario texts (battleset resources 26 and 27) ------------------------------------------------
inline constexpr int kTextDirectoryResource = 26;
inline constexpr int kTextsResource = 27;
// The text directory (6-byte entries: u32 offset, u16 length into the texts) and the texts.
struct ScenTexts {
  std::vector<uint8_t> directory;
  std::vector<uint8_t> texts;
};
// Reads both resources from the open battleset file; false when either is missing.
bool LoadScenTexts(ScenTexts& texts);
// Text-directory entry of part p of scenario s: p x NumScenarios + s + 2 (entry 0 is the
// battleset's title, 1 its description; parts: 0 short description, 1 description, 2 and 3 the
// orders of sides 0 and 1).
int get_scen_index(int scenario, int part, int numScenarios);
// The text of a directory entry, up to its NUL; empty when the entry, its offset or its length
// lies outside the resources.
std::string get_scen_text(const ScenTexts& texts, int entry);
// The scenario's description, a line feed, and the orders of the side.
std::string get_scenario_orders(const ScenTexts& texts, int scenario, int side, int numScenarios);
// The short descriptions of all scenarios, in scenario order.
std::vector<std::string> get_short_desc_list(const ScenTexts& texts, int numScenarios);
// Reads text entry `entry` of the battleset data file at path (title 0, description 1); false
// when the file is not a readable battleset file.
bool ReadBattlesetText(const std::string& path, int entry, std::string& text);

// --- The saved game named on the command line ------------------------------------------------------
// The battleset slot that the file name's extension names (".sv" and a slot character), or -1.
int SavedGameSlot(const std::string& path);

// --- The selector ------------------------------------------------------------------------------------
extern int16_t nBattleset;                 // entry matching szLastBattleset when the screen opened
extern int16_t nSelectedBattleset;         // entry selected in the list, -1 none
extern std::vector<std::string> BattlesetFiles;   // the battleset table of the screen
extern std::string UserScenFileName;      // path of a user scenario, from a saved game

// 0 the player left, 1 a new scenario (ScenarioNumber), 2 a saved game is to be loaded.
int BattleSetSelector();
void SelectGameOptions();
bool SavedGameWaiting();
void ShowOrders();
void ShowUserOrders(int flag);
// The orders file name of a user scenario: the two characters after the last "." replaced by
// "BL" (side 0) or "RD"; empty when the name has no extension of at least two characters.
std::string UserOrdersFileName(const std::string& scenarioFile, int side);
// The caption and text of the user orders window from the file's bytes (at most 20000 read).
void UserOrdersTexts(const std::string& bytes, bool opened, const std::string& fileName,
                     std::string& caption, std::string& text);
