#include "shell/Sloader.h"

#include <cctype>
#include <cstring>

#include "platform/WinFiles.h"
#include "shell/Settings.h"
#include "state/Resource.h"

int16_t nBattleset = -1;
int16_t nSelectedBattleset = -1;
std::vector<std::string> BattlesetFiles;
std::string UserScenFileName;

std::vector<std::string> ListBattlesetFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
  pattern += "*.RES";
  _finddata_t data;
  std::intptr_t handle = _findfirst(pattern.c_str(), &data);
  if (handle == -1) return names;
  do {
    if ((data.attrib & _A_SUBDIR) == 0 && std::strlen(data.name) == 8) names.push_back(data.name);
  } while (names.size() < size_t(kMaxBattlesets) && _findnext(handle, &data) == 0);
  _findclose(handle);
  return names;
}

void SplitBattlesetTitle(const std::string& title, std::string& description, std::string& region) {
  description = title;
  region.clear();
  if (title.compare(0, 4, "TALV") == 0 || title.compare(0, 4, "KOSR") == 0) return;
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
  out.assign(block, block + n);
  DisposResBlock(&block);
  return true;
}
}  // namespace

bool LoadScenTexts(ScenTexts& texts) {
  texts.directory.clear();
  texts.texts.clear();
  return ReadWhole(kTextDirectoryResource, texts.directory) && ReadWhole(kTextsResource, texts.texts);
}

int get_scen_index(int scenario, int part, int numScenarios) {
  return part * numScenarios + scenario + 2;
}

std::string get_scen_text(const ScenTexts& texts, int entry) {
  if (entry < 0 || (size_t(entry) + 1) * 6 > texts.directory.size()) return {};
  const uint8_t* e = texts.directory.data() + size_t(entry) * 6;
  uint32_t offset = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
  uint32_t length = uint32_t(e[4] | e[5] << 8);
  if (uint64_t(offset) + length > texts.texts.size()) return {};
  const char* p = reinterpret_cast<const char*>(texts.texts.data()) + offset;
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
  CloseResFile();
  if (!ok) return false;
  text = get_scen_text(texts, entry);
  return true;
}

int SavedGameSlot(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return -1;
  return SlotOfExtension(name.c_str() + dot);
}

std::string UserOrdersFileName(const std::string& scenarioFile, int side) {
  size_t slash = scenarioFile.find_last_of("/\\");
  size_t dot = scenarioFile.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  if (scenarioFile.size() < dot + 3) return {};
  std::string name = scenarioFile;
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
  for (unsigned char c : content) {
    if (c < 10 || c > 126) {
      caption = text = "Bad characters found in this text file!";
      return;
    }
  }
  size_t lf = content.find('\n');
  if (lf == std::string::npos) {
    caption.clear();
    text = content;
  } else {
    caption = content.substr(0, lf);
    text = content.substr(lf + 1);
  }
}
