// Battleset and scenario selection: the battleset screen, the game options, the scenario screen,
// and the orders windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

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

// --- The selector ------------------------------------------------------------------------------------
extern int16_t nBattleset;                 // entry matching szLastBattleset when the screen opened
extern int16_t nSelectedBattleset;         // entry selected in the list, -1 none
extern std::vector<std::string> BattlesetFiles;   // the battleset table of the screen

// The three screens. Each runs its screen over the model below and returns the player's choice:
// battleset 0 Exit, 1 OK; options false Escape, true OK; scenario 0 Cancel, 1 New Game,
// 2 Saved Game. The default screens are the dialogs 103, 104 and 105.
struct SelectorScreens {
  int (*battleset)() = nullptr;
  bool (*options)() = nullptr;
  int (*scenario)() = nullptr;
};
// Replaces the screens (tests script them); returns the ones in force before.
SelectorScreens SetSelectorScreens(const SelectorScreens& screens);

// The battleset screen's model.
struct BattlesetRow {
  std::string name;          // the file name, as listed
  std::string description;
  std::string region;
};
extern std::vector<BattlesetRow> BattlesetRows;
extern std::string BattlesetDescription;  // text entry 1 of the selected battleset, line ends fixed
extern HBITMAP hbmMap;                      // theatre picture of the selected battleset, or null
// Lists the battleset folder and matches the last battleset; the number of rows.
int OpenBattlesetScreen();
// Selects a row: its code becomes BattleSetResFileName, its description and picture are read.
// True when the picture could be loaded (OK is then enabled).
bool SelectBattlesetRow(int row);
// OK on the selected row: the last choices are updated and the battleset's tables read. False
// (with a message box) when the battleset is refused.
bool BattlesetScreenOk();
void CloseBattlesetScreen();
// The options screen's OK: the side played and the six yes/no options.
void ApplyGameOptions(int side, const bool yes[6]);
// The scenario screen's model: opening clamps nLastScenario to the scenarios there are.
extern ScenTexts ScenarioScreenTexts;
std::vector<std::string> OpenScenarioScreen();
// The description and orders of the player's side for a row.
std::string ScenarioOrdersText(int row);
// New Game on a row: false when the row is not a scenario of the battleset.
bool ScenarioNewGame(int row);
void CloseScenarioScreen();

// 0 the player left, 1 a new scenario (ScenarioNumber), 2 a saved game is to be loaded.
int BattleSetSelector();
void SelectGameOptions();
void ShowOrders();
void ShowUserOrders(int flag);
// The orders file name of a user scenario: the two characters after the last "." replaced by
// "BL" (side 0) or "RD"; empty when the name has no extension of at least two characters.
std::string UserOrdersFileName(const std::string& scenarioFile, int side);
// The caption and text of the user orders window from the file's bytes (at most 20000 read).
void UserOrdersTexts(const std::string& bytes, bool opened, const std::string& fileName,
                     std::string& caption, std::string& text);
