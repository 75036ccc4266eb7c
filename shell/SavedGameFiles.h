// Saved-game files in the shell: the file chooser that opens and saves games, the saved game
// named on the command line, and the rules for their names.
//
// A battleset's saved games carry its character as the last letter of their extension (".sv2"
// for battleset 2, ".svc" for battleset 12); names match it without regard to case.
#pragma once

#include <cstdint>
#include <string>

// The chooser's filter: one pair, "Seavane Games (*.svc)" and "*.svc", c the battleset's
// character, ended by the empty pair.
std::string SavedGameFilter(char c);
// The name a chosen file is filed under: its last character made c ("raid.txt" -> "raid.tx3").
std::string SavedGameFileName(const std::string& chosen, char c);
// The folder of a file's path, without the last separator ("" for a bare name).
std::string FolderOfPath(const std::string& path);
// True when path names an existing regular file that a game can be restored from: not a
// folder, a pipe or a device, and short enough to be kept as the game's file name.
bool RestorablePath(const std::string& path);

// The file chooser: mode 0 opens a saved game (the game is replaced by it), mode 1 saves the
// game under a new name. 1 when a game was restored or saved, 0 after Cancel or a failure (which
// the player is told of). Either way, after a choice the chooser starts in the chosen file's
// folder next time.
inline constexpr uint8_t kChooserOpen = 0;
inline constexpr uint8_t kChooserSaveAs = 1;
int16_t HandleSavedGameScroll(uint8_t mode);

// The battleset slot that a file name's extension names (".sv" and a slot character, any case),
// or -1 when it names none that has a battleset.
int SavedGameSlot(const std::string& path);
// The saved game named on the command line (pszCmdLine), tried once: its battleset is read and
// the game restored from it. True when it was; the command line is emptied either way.
bool SavedGameWaiting();
