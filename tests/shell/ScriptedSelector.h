// The selector screens answered by script for headless games: VEMO, every option on, side 0,
// the first scenario as a new game.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "shell/SelectionScreens.h"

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

}  // namespace scripted_selector
