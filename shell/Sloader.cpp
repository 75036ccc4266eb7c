/*
 * Builds the list of battleset files, takes the player's choice of battleset, options and
 * scenario, and leaves the result in globals such as BattleSetResFileName, ScenarioNumber and
 * nLastScenario. BattleSetSelector drives the sequence through a table of three replaceable screen
 * functions, whose defaults repeat the last choices without asking. A screen fills its list with
 * an Open function and passes a row number back; the selector then confirms the battleset and
 * calls the Close functions. Titles, descriptions and orders come from two resources, a directory
 * and a text block, looked up by entry number. OpenBattlesetScreen has to run before a row is
 * selected, and OpenScenarioScreen before orders are fetched.
 */
#include "shell/Sloader.h"

#include <cctype>
#include <cstring>

#include "platform/WinFiles.h"
#include "shell/Settings.h"
#include "state/Resource.h"

int16_t nBattleset = -1;
int16_t nSelectedBattleset = -1;
std::vector<std::string> BattlesetFiles;

std::vector<std::string> ListBattlesetFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder;
  // An empty folder gets no separator, so the search then runs in the current directory instead of
  // the root.
  if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
  pattern += "*.RES";
  _finddata_t data;
  std::intptr_t handle = _findfirst(pattern.c_str(), &data);
  if (handle == -1) return names;
  do {
    // The length test matters later: SelectBattlesetRow takes the first four characters of a
    // listed name as the battleset's code.
    if ((data.attrib & _A_SUBDIR) == 0 && std::strlen(data.name) == 8) names.push_back(data.name);
  } while (names.size() < size_t(kMaxBattlesets) && _findnext(handle, &data) == 0);
  _findclose(handle);
  return names;
}

void SplitBattlesetTitle(const std::string& title, std::string& description, std::string& region) {
  description = title;
  region.clear();
  if (title.compare(0, 4, "TALV") == 0 || title.compare(0, 4, "KOSR") == 0) return;
  // The scan runs from the last character down to index 1, so title[i - 1] exists and an empty
  // title skips the loop. "North Cape - Norway" stops at i = 12, the space after the dash: the
  // region is "Norway", end is 10 and the description is "North Cape". With no such space the
  // whole title stays the description and the region is empty.
  for (size_t i = title.size(); i-- > 1;) {
    if (title[i] != ' ') continue;
    char before = title[i - 1];
    if (before != ' ' && before != '-') continue;
    region = title.substr(i + 1);
    size_t end = before == ' ' ? i - 1 : (i >= 2 ? i - 2 : 0);
    description = title.substr(0, end);
    while (!description.empty() && description.back() == ' ') description.pop_back();
    return;
  }
}

namespace {
bool ReadWhole(int id, std::vector<uint8_t>& out) {
  FileOffset = 0;
  FileLen = 0;
  uint8_t* block = nullptr;
  int32_t n = ReadDataToPtr(uint16_t(id), &block);
  if (n < 0 || !block) return false;
  // The bytes are copied out before the block is given back, so callers hold no resource memory.
  out.assign(block, block + n);
  DisposResBlock(&block);
  return true;
}
}  // namespace

bool LoadScenTexts(ScenTexts& texts) {
  // Both vectors are emptied first so that a failed read cannot leave texts of an earlier
  // battleset. The second resource is not tried when the first fails, and a failure of the second
  // leaves the directory filled.
  texts.directory.clear();
  texts.texts.clear();
  return ReadWhole(kTextDirectoryResource, texts.directory) && ReadWhole(kTextsResource, texts.texts);
}

int get_scen_index(int scenario, int part, int numScenarios) {
  // With 10 scenarios, part 2 of scenario 3 is entry 2 x 10 + 3 + 2 = 25.
  return part * numScenarios + scenario + 2;
}

std::string get_scen_text(const ScenTexts& texts, int entry) {
  // The entry has to fit whole: an 18-byte directory holds entries 0 to 2, and entry 3 would need
  // 24 bytes.
  if (entry < 0 || (size_t(entry) + 1) * 6 > texts.directory.size()) return {};
  const uint8_t* e = texts.directory.data() + size_t(entry) * 6;
  // Little-endian fields put together byte by byte, which needs no alignment of the entry.
  uint32_t offset = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
  uint32_t length = uint32_t(e[4] | e[5] << 8);
  // The sum is made in 64 bits, since an offset near 2^32 plus the length would wrap in 32 bits
  // and pass the test.
  if (uint64_t(offset) + length > texts.texts.size()) return {};
  const char* p = reinterpret_cast<const char*>(texts.texts.data()) + offset;
  // The length is the upper limit, so a text without a NUL ends there.
  size_t n = 0;
  while (n < length && p[n]) ++n;
  return std::string(p, n);
}

std::string get_scenario_orders(const ScenTexts& texts, int scenario, int side, int numScenarios) {
  return get_scen_text(texts, get_scen_index(scenario, 1, numScenarios)) + "\n" +
         get_scen_text(texts, get_scen_index(scenario, side == 0 ? 2 : 3, numScenarios));
}

std::vector<std::string> get_short_desc_list(const ScenTexts& texts, int numScenarios) {
  std::vector<std::string> list;
  for (int s = 0; s < numScenarios; ++s)
    list.push_back(get_scen_text(texts, get_scen_index(s, 0, numScenarios)));
  return list;
}

bool ReadBattlesetText(const std::string& path, int entry, std::string& text) {
  if (OpenResFile(path.c_str()) < 0) return false;
  ScenTexts texts;
  bool ok = LoadScenTexts(texts);
  // Closed before the result is looked at, so the file is released on the failing path too. On
  // failure the caller's text is left as it was.
  CloseResFile();
  if (!ok) return false;
  text = get_scen_text(texts, entry);
  return true;
}

int SavedGameSlot(const std::string& path) {
  // The folder part is cut off first; otherwise a dot in a folder name could pass for the start of
  // the extension.
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return -1;
  return SlotOfExtension(name.c_str() + dot);
}

std::string UserOrdersFileName(const std::string& scenarioFile, int side) {
  size_t slash = scenarioFile.find_last_of("/\\");
  size_t dot = scenarioFile.rfind('.');
  // A last dot that lies before the last slash belongs to a folder, so the file has no extension
  // to change.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  if (scenarioFile.size() < dot + 3) return {};
  std::string name = scenarioFile;
  // Just two characters change: "CAMP.SCN" becomes "CAMP.BLN" for side 0 and "CAMP.RDN" for side
  // 1.
  name[dot + 1] = side == 0 ? 'B' : 'R';
  name[dot + 2] = side == 0 ? 'L' : 'D';
  return name;
}

void UserOrdersTexts(const std::string& bytes, bool opened, const std::string& fileName,
                     std::string& caption, std::string& text) {
  if (!opened) {
    caption = "No orders found for this User Scenario.";
    text = "USER SCENARIO ORDERS\nCould not find the orders text file: " + fileName;
    return;
  }
  std::string content = bytes.substr(0, 20000);
  // Bytes 10 to 126 are accepted, which lets line feed and carriage return through but refuses a
  // tab (9). The unsigned type makes bytes of 128 and more compare as large values, not negative
  // ones.
  for (unsigned char c : content) {
    if (c < 10 || c > 126) {
      caption = text = "Bad characters found in this text file!";
      return;
    }
  }
  // The first line becomes the caption. A text of a single line without a line feed goes to the
  // body and leaves the caption empty.
  size_t lf = content.find('\n');
  if (lf == std::string::npos) {
    caption.clear();
    text = content;
  } else {
    caption = content.substr(0, lf);
    text = content.substr(lf + 1);
  }
}

// --- The selector ------------------------------------------------------------------------------------

#include "platform/Win.h"
#include "shell/Bitmap.h"
#include "shell/Setup.h"
#include "shell/Util.h"
#include "state/Options.h"
#include "state/Setup.h"

// Filled in step with BattlesetFiles, so one row number serves both.
std::vector<BattlesetRow> BattlesetRows;
std::string BattlesetDescription;
// Owned here: FreePreview deletes the bitmap, so other code must not keep the handle past a
// screen's closing.
HBITMAP hbmMap;
ScenTexts ScenarioScreenTexts;

namespace {
// The largest NumScenarios that BattlesetScreenOk accepts.
constexpr int kMaxScenarios = 33;

bool SameNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Expects bare line feeds; a CR LF already in the text would gain a second CR.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void FreePreview() {
  if (hbmMap) DeleteObject(hbmMap);
  // Cleared so that a second call, as when a screen closes without a new preview, deletes nothing
  // twice.
  hbmMap = nullptr;
}

// Reads picture 3 of the battleset's graphics file for the preview, then reopens the data file.
bool LoadPreview() {
  FreePreview();
  if (OpenGraphicsResFile() >= 0) {
    DibImage picture;
    if (ReadBitMapImage(3, &picture)) hbmMap = MakeDeviceBitmap(picture, nullptr);
  }
  // Done even when the graphics file failed to open, because OpenScenarioScreen reads the scenario
  // texts from the data file straight after this.
  OpenBattleSetResFile();
  return hbmMap != nullptr;
}

// The default screens take the last choices.
int AutoBattleset() {
  if (OpenBattlesetScreen() == 0) return 0;
  bool ok = SelectBattlesetRow(nBattleset);
  return ok ? 1 : 0;
}
bool AutoOptions() { return true; }
// OpenScenarioScreen has to come first: it brings nLastScenario into range before ScenarioNewGame
// tests it.
int AutoScenario() { return OpenScenarioScreen().empty() ? 0 : (ScenarioNewGame(nLastScenario) ? 1 : 0); }

SelectorScreens g_screens = {AutoBattleset, AutoOptions, AutoScenario};
}  // namespace

SelectorScreens SetSelectorScreens(const SelectorScreens& screens) {
  SelectorScreens old = g_screens;
  g_screens = screens;
  // Missing entries fall back to the defaults, so BattleSetSelector can call the table without
  // null tests. The table returned can be passed back to restore the earlier screens.
  if (!g_screens.battleset) g_screens.battleset = AutoBattleset;
  if (!g_screens.options) g_screens.options = AutoOptions;
  if (!g_screens.scenario) g_screens.scenario = AutoScenario;
  return old;
}

int OpenBattlesetScreen() {
  BattlesetRows.clear();
  BattlesetFiles.clear();
  nBattleset = -1;
  nSelectedBattleset = -1;
  for (const std::string& name : ListBattlesetFiles(seavane_path)) {
    std::string title;
    // A file that is not a readable battleset file is left out.
    if (!ReadBattlesetText(BattlesetFilePath(seavane_path, name), 0, title)) continue;
    BattlesetRow row;
    row.name = name;
    SplitBattlesetTitle(title, row.description, row.region);
    BattlesetRows.push_back(row);
    BattlesetFiles.push_back(name);
  }
  for (size_t i = 0; i < BattlesetRows.size(); ++i)
    if (SameNoCase(BattlesetRows[i].name, szLastBattleset)) {
      nBattleset = int16_t(i);
      break;
    }
  // The remembered battleset is not in the list, so the first row takes its place. The remembered
  // scenario number belonged to the other battleset and is dropped; OpenScenarioScreen turns -1
  // into 0.
  if (nBattleset < 0 && !BattlesetRows.empty()) {
    nLastScenario = -1;
    nBattleset = 0;
    std::snprintf(szLastBattleset, sizeof szLastBattleset, "%s", BattlesetRows[0].name.c_str());
  }
  return int(BattlesetRows.size());
}

bool SelectBattlesetRow(int row) {
  if (row < 0 || size_t(row) >= BattlesetRows.size()) return false;
  nSelectedBattleset = int16_t(row);
  // The array is cleared first so that nothing of a longer earlier name follows the four-character
  // code.
  std::memset(BattleSetResFileName, 0, sizeof BattleSetResFileName);
  std::memcpy(BattleSetResFileName, BattlesetRows[size_t(row)].name.c_str(), 4);
  OpenBattleSetResFile();
  ScenTexts texts;
  BattlesetDescription = LoadScenTexts(texts) ? WithCrLf(get_scen_text(texts, 1)) : std::string();
  return LoadPreview();
}

bool BattlesetScreenOk() {
  if (nSelectedBattleset < 0) return false;
  // A scenario number means nothing in another battleset, so it is forgotten when the choice
  // differs from the one the screen opened with.
  if (nSelectedBattleset != nBattleset) {
    std::snprintf(szLastBattleset, sizeof szLastBattleset, "%s",
                  BattlesetRows[size_t(nSelectedBattleset)].name.c_str());
    nLastScenario = -1;
  }
  HCURSOR previous = SetCursor(hcurWait);
  OpenBattleSetResFile();
  bool ok = SetupAfterBattleSetSelector();
  SetCursor(previous);
  // Tested only after a successful setup, so this message does not replace the text of an earlier
  // failure.
  if (ok && NumScenarios > kMaxScenarios) {
    std::snprintf(szBattleSetError, sizeof szBattleSetError, "The battleset lists more scenarios than it can hold.");
    ok = false;
  }
  if (!ok) HandleMessageDialog("Battleset", "  OK  ", nullptr, 0, szBattleSetError);
  return ok;
}

void CloseBattlesetScreen() { FreePreview(); }

void ApplyGameOptions(int side, const bool yes[6]) {
  GameOptions[kOptSide] = uint8_t(side == 1 ? 1 : 0);
  for (int i = 0; i < 6; ++i) GameOptions[i + 1] = yes[i] ? 1 : 0;
  // The two sides are complements: side 1 gives friendly 1 and enemy 0, and other values give 0
  // and 1.
  FriendlySide = GameOptions[kOptSide];
  EnemySide = uint8_t(1 - FriendlySide);
}

std::vector<std::string> OpenScenarioScreen() {
  if (nLastScenario < 0 || nLastScenario >= int(NumScenarios)) nLastScenario = 0;
  LoadPreview();
  // A failed load can leave the directory filled without its texts, so both parts are reset
  // together.
  if (!LoadScenTexts(ScenarioScreenTexts)) ScenarioScreenTexts = ScenTexts{};
  if (NumScenarios == 0) return {};
  return get_short_desc_list(ScenarioScreenTexts, NumScenarios);
}

std::string ScenarioOrdersText(int row) {
  if (row < 0 || row >= int(NumScenarios)) return {};
  return WithCrLf(get_scenario_orders(ScenarioScreenTexts, row, FriendlySide, NumScenarios));
}

bool ScenarioNewGame(int row) {
  if (row < 0 || row >= int(NumScenarios)) return false;
  ScenarioNumber = int16_t(row);
  nLastScenario = int16_t(row);
  return true;
}

void CloseScenarioScreen() {
  ScenarioScreenTexts = ScenTexts{};
  FreePreview();
}

// A battleset choice of 0 leaves, 1 has to pass BattlesetScreenOk, and a negative one or a refusal
// shows the screen again if the screens ask. A scenario result of 1 or 2 ends the selection;
// another value leads back to the battleset screen.
int BattleSetSelector() {
  // The default screens ask nothing, so going back to a screen would ask the same again: a
  // refusal or a cancel there ends the selection.
  bool asking = g_screens.battleset != AutoBattleset || g_screens.scenario != AutoScenario;
  for (;;) {
    int choice = g_screens.battleset();
    if (choice == 1 && !BattlesetScreenOk()) choice = -1;
    // Comes before the tests of choice, so the preview is freed on each way out of this step.
    CloseBattlesetScreen();
    if (choice == 0 || (choice < 0 && !asking)) return 0;
    if (choice < 0) continue;
    g_screens.options();
    int scenario = g_screens.scenario();
    CloseScenarioScreen();
    if (scenario == 1 || scenario == 2) return scenario;
    if (!asking) return 0;
  }
}

bool SavedGameWaiting() {
  if (pszCmdLine.empty()) return false;
  int slot = SavedGameSlot(pszCmdLine);
  if (slot < 0) return false;
  std::memset(BattleSetResFileName, 0, sizeof BattleSetResFileName);
  std::memcpy(BattleSetResFileName, aszBattlesets[slot], 4);
  if (OpenBattleSetResFile() < 0 || !SetupAfterBattleSetSelector()) return false;
  // Restoring saved games comes with their own module.
  HandleMessageDialog("No Saved Game", "  OK  ", nullptr, 0, "Saved games cannot be opened yet.");
  return false;
}

void ShowOrders() {}
void ShowUserOrders(int) {}
