/*
 * Opens and saves games through the file chooser, and restores one named on the command line at
 * start. The chooser works within the current battleset and forces its character onto the chosen
 * name, while the command line goes the other way, deriving the battleset from the extension and
 * setting it up before restoring. Both routes test the path with RestorablePath before
 * RestoreGame. They share SaveGameName, the current game's file, which the next Save As proposes.
 */
#include "shell/SavedGameFiles.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Win.h"
#include "platform/WinCommDlg.h"
#include "platform/WinLog.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MessageText.h"
#include "shell/Settings.h"
#include "state/BattlesetParameters.h"
#include "state/SavedGame.h"
#include "state/ScenarioLoad.h"

namespace {
// Room for any path the system can give; the chooser fails rather than cut a longer one.
constexpr size_t kNameBufferSize = 4096;
}  // namespace

std::string SavedGameFilter(char c) {
  std::string pattern = "*.svx";
  pattern.back() = c;
  std::string filter = "Seavane Games (" + pattern + ")";
  // The zeros are appended as single characters because one inside a string literal would end the
  // text there.
  filter += '\0';
  filter += pattern;
  filter += '\0';
  filter += '\0';
  return filter;
}

std::string SavedGameFileName(const std::string& chosen, char c) {
  std::string name = chosen;
  if (!name.empty()) name.back() = c;
  return name;
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return {};
  // A file directly under the root keeps its slash: "/raid.sv2" gives "/", not an empty folder.
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

bool RestorablePath(const std::string& path) {
  // A length equal to the buffer's size is refused too, since the closing zero needs a place.
  if (path.empty() || path.size() >= sizeof UserScenFileName) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int16_t HandleSavedGameScroll(uint8_t mode) {
  const bool save = mode == kChooserSaveAs;
  const char c = SlotCharacter(BattleSetNumber);
  const std::string filter = SavedGameFilter(c);
  const std::string extension = std::string("sv") + c;
  const std::string start = szSavedGamePath;
  std::vector<char> file(kNameBufferSize, 0);
  // The buffer starts zeroed and the name must be shorter than it, so the proposed name stays
  // terminated. Opening proposes no name.
  if (save && SaveGameName.size() < file.size())
    std::memcpy(file.data(), SaveGameName.c_str(), SaveGameName.size());

  OPENFILENAME ofn;
  ofn.hwndOwner = hwndFullScreen;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = DWORD(file.size());
  ofn.lpstrInitialDir = start.c_str();
  ofn.lpstrDefExt = extension.c_str();
  if (save) {
    ofn.lpstrTitle = "Save Game As";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  } else {
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  }
  // Cancel leaves here, before the current name or the remembered folder has changed.
  if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn))) return 0;

  // With character 3, choosing "raid.sv2" yields "raid.sv3", so the file used can differ from the
  // one the chooser showed.
  const std::string name = SavedGameFileName(file.data(), c);
  // The chooser asked before replacing the file it was given; a different file that the game
  // would be filed over is asked about here.
  if (save && name != file.data() && std::filesystem::exists(name)) {
    ClearDtext();
    if (!HandleMessageDialog("Save Game As", "YES", "NO", 0,
                             "A saved game of that name already exists. Replace it?"))
      return 0;
  }
  int16_t result = 0;
  if (save) {
    SaveGameName = name;
    if (SaveGame(name.c_str())) {
      result = 1;
    } else {
      ClearDtext();
      HandleMessageDialog("No Saved Game", "  OK  ", nullptr, 0, "Unable to save game!");
    }
  } else {
    const std::string before = SaveGameName;
    SaveGameName = name;
    if (RestorablePath(name) && RestoreGame(name.c_str())) {
      result = 1;
    } else {
      if (*SavedGameError) PlatformLog(("Saved game " + name + ": " + SavedGameError).c_str());
      // Puts the earlier name back, so that a failed restore does not make Save As propose the
      // file that could not be opened.
      SaveGameName = before;
      ClearDtext();
      HandleMessageDialog("No Restored Game", "OK", nullptr, 0, "Unable to open game!");
    }
  }
  szSavedGamePath = FolderOfPath(name);
  return result;
}

int SavedGameSlot(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // The dot is sought in the file name alone; otherwise the folder in "old.sv2/raid" would pass
  // for an extension.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return -1;
  return SlotOfExtension(name.c_str() + dot);
}

bool SavedGameWaiting() {
  const std::string line = pszCmdLine;
  pszCmdLine.clear();  // a file that failed is not tried again at the next set-up
  if (line.empty()) return false;
  const int slot = SavedGameSlot(line);
  // The command line is taken as a file name and nothing else; it must name a regular file.
  if (slot < 0 || !RestorablePath(line)) return false;
  std::error_code error;
  std::string path = std::filesystem::absolute(line, error).lexically_normal().string();
  // Falls back to the name as given when the absolute form cannot be made, names no regular file
  // or is too long to keep.
  if (error || !RestorablePath(path)) path = line;
  std::memset(BattleSetResFileName, 0, sizeof BattleSetResFileName);
  std::memcpy(BattleSetResFileName, aszBattlesets[slot], 4);
  // The battleset must be open and set up before the game is restored into it; set-up is not tried
  // when opening fails.
  if (OpenBattleSetResFile() < 0 || !SetupAfterBattleSetSelector()) return false;
  if (!RestoreGame(path.c_str())) {
    PlatformLog(("Saved game " + path + ": " + SavedGameError).c_str());
    return false;
  }
  // Recorded only after the restore succeeded, so a failed attempt leaves the current name alone.
  SaveGameName = path;
  MakeWindowTitle();
  return true;
}
