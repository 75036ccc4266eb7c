// Help: the program's help calls open its own help text in a help window (a text browser with
// a contents page and a keyword index). The window is non-modal and runs no program code.
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_KEY = 0x0101;
constexpr UINT HELP_PARTIALKEY = 0x0105;
constexpr UINT HELP_FINDER = 0x000B;

// One topic of the help text: the keyword it is found by, its title and its body (HTML).
// Links between topics use the href "topic:<keyword>".
struct HelpTopic {
  const char* keyword;
  const char* title;
  const char* html;
};
// Sets the help text (the table is copied). Without one a short built-in text is shown.
void RegisterHelpTopics(const HelpTopic* topics, std::size_t count);

// HELP_KEY with a keyword (data = const char*): shows that topic, or the index searched for
// the keyword when no topic has it. HELP_PARTIALKEY: the index with the text as the search
// ("" = all topics). HELP_CONTENTS/HELP_FINDER: the contents. HELP_QUIT: closes the window.
// The help file name is accepted and not used.
BOOL WinHelp(HWND owner, LPCSTR file, UINT command, std::uintptr_t data);

// What the window shows: the keyword of the topic, "index" or "" when closed. For tests.
const char* HelpShowing();
