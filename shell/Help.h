// The program's help file: topics read from "svan6.hlp" beside the program and handed to the
// platform's help window, which shows the contents page, a topic by keyword and the index.
#pragma once

#include <string>
#include <vector>

#include "platform/WinHelp.h"
#include "platform/WinTypes.h"

inline constexpr const char* kHelpFile = "svan6.hlp";
inline constexpr const char* kHelpContentsKey = "Seavane Help Contents";

struct HelpFileTopic {
  std::string keyword, title, html;
};

// Topics of a help text: "@topic <keyword>" starts one, "@title <title>" names it, the other
// lines up to the next topic are its HTML; "#" lines are comments. Topics without a keyword
// and lines before the first topic are dropped.
std::vector<HelpFileTopic> ParseHelpText(const std::string& text);
// Reads a help file and registers its topics with the help window; false (and nothing
// registered) when it cannot be read or holds no topic.
bool LoadHelpFile(const std::string& path);
// Opens help for the owner window: the help file beside the program (else in the current
// folder) is read at the first call.
BOOL ShowHelp(HWND owner, UINT command, const char* key);
