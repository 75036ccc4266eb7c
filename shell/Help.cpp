/*
 * Turns the help text into topics, registers them with the platform's help window and opens that
 * window. The first ShowHelp call does the loading: it works out the program's folder,
 * LoadHelpFile reads the file there or in the current folder, and ParseHelpText splits it. Each
 * ShowHelp call ends in WinHelp, whether or not the load succeeded.
 */
#include "shell/Help.h"

#include <cstdio>

#include "platform/WinFiles.h"
#include "platform/WinModule.h"

namespace {

constexpr size_t kMaxHelpBytes = 1u << 20;  // a help file larger than this is not read

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::vector<HelpFileTopic> ParseHelpText(const std::string& text) {
  std::vector<HelpFileTopic> topics;
  bool inTopic = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Without a final newline, end is text.size(), so at passes the size and the loop stops after
    // the last line.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Applies inside a topic too, so no HTML line may start with this character.
    if (StartsWith(line, "#")) continue;
    if (StartsWith(line, "@topic")) {
      const std::string keyword = Trimmed(line.substr(6));
      inTopic = !keyword.empty();
      // The keyword doubles as the title until a non-empty @title replaces it.
      if (inTopic) topics.push_back({keyword, keyword, std::string()});
      continue;
    }
    if (!inTopic) continue;
    if (StartsWith(line, "@title")) {
      const std::string title = Trimmed(line.substr(6));
      if (!title.empty()) topics.back().title = title;
      continue;
    }
    topics.back().html += line;
    topics.back().html += '\n';
  }
  return topics;
}

bool LoadHelpFile(const std::string& path) {
  FILE* f = OpenFile(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= kMaxHelpBytes) text.append(buf, n);
  std::fclose(f);
  // The loop can stop just past the cap, so an oversized file is refused whole and not registered
  // cut short.
  if (text.size() > kMaxHelpBytes) return false;
  const std::vector<HelpFileTopic> topics = ParseHelpText(text);
  if (topics.empty()) return false;
  std::vector<HelpTopic> table;
  table.reserve(topics.size());
  // The table borrows pointers from the strings in topics, which must stay unchanged until
  // registration returns.
  for (const HelpFileTopic& t : topics) table.push_back({t.keyword.c_str(), t.title.c_str(), t.html.c_str()});
  RegisterHelpTopics(table.data(), table.size());  // the platform copies the table
  return true;
}

BOOL ShowHelp(HWND owner, UINT command, const char* key) {
  static bool loaded = false;
  if (!loaded) {
    // Set before the attempt, so a failed load is not retried at later calls.
    loaded = true;
    char program[MAX_PATH] = "";
    std::string folder;
    if (GetModuleFileName(nullptr, program, sizeof program) != 0) {
      folder = program;
      const size_t slash = folder.find_last_of('/');
      folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    }
    // Beside the program, else in the folder the game runs from; without either the help
    // window shows its own short text.
    if (!LoadHelpFile(folder + kHelpFile)) LoadHelpFile(kHelpFile);
  }
  return WinHelp(owner, kHelpFile, command, reinterpret_cast<std::uintptr_t>(key));
}
