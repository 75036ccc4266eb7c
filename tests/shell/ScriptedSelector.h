// The selector screens answered by script for headless games: VEMO, every option on, side 0,
// the first scenario as a new game.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/SelectionScreens.h"
#include "state/Primitives.h"
#include "state/ScenarioLoad.h"

namespace scripted_selector {

inline int Battleset() {
  int rows = OpenBattlesetScreen();
  for (int i = 0; i < rows; ++i) {
    std::string name = BattlesetRows[size_t(i)].name;
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (name == "VEMO.RES") return SelectBattlesetRow(i) ? 1 : 0;
  }
  return 0;
}

inline bool Options() {
  const bool yes[6] = {true, true, true, true, true, true};
  ApplyGameOptions(0, yes);
  return true;
}

inline int Scenario() {
  std::vector<std::string> list = OpenScenarioScreen();
  if (list.empty() || !ScenarioNewGame(0)) return 0;
  return 1;
}

// The scenario screen answered with "Carrier Strike" as a new game.
inline int CarrierStrike() {
  std::vector<std::string> list = OpenScenarioScreen();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].find("Carrier Strike") != std::string::npos) return ScenarioNewGame(int(i)) ? 1 : 0;
  return 0;
}

// Makes the game folder the program's folder, with its art library, on a fake clock that moves
// a millisecond a reading. False when the folder cannot be entered.
inline bool EnterGameFolder(const std::string& gameDir) {
  if (chdir(gameDir.c_str()) != 0) return false;
  SetArtLibraryFolder((gameDir + "/art").c_str());
  WinTestUseFakeClock(5000);
  WinTestSetClockAutoAdvance(1);
  return true;
}

// Starts the program headless in the game folder on a fake clock and sets up its first game
// through the scripted screens (scenario: the scenario screen's script). False when the start or
// the set-up fails.
inline bool StartGame(const std::string& gameDir, int (*scenario)() = Scenario) {
  if (!EnterGameFolder(gameDir)) return false;
  SetSelectorScreens({Battleset, Options, scenario});
  hInst = GetModuleHandle(nullptr);
  if (!InitSystem()) return false;
  // The first event phase of a scenario may ask the player (a repeated air patrol): answered
  // unattended.
  fAutoTest = 1;
  const bool started = ::SetUp(0) == 1;
  fAutoTest = 0;
  return started;
}

// Closes the frame (YES to the question), ends the game and frees its records.
inline void CloseGame() {
  if (!IsWindow(hwndFullScreen)) return;
  SetMessageDialogHook([](int) -> int16_t { return 1; });
  SendMessage(hwndFullScreen, WM_CLOSE, 0, 0);
  SetMessageDialogHook(nullptr);
  EndGame();
  delete_old_memory();
  ReleaseDeadRecords();
}

}  // namespace scripted_selector
