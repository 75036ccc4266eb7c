// What an unattended run answers each staff question with, mode by mode: the button the staff
// dialog presses by itself, or, where it presses nothing and waits for the player, the written
// answer a headless run gives (Yes to "play on?"; Close, the default, on the sinking report).
// The fake seam's answers and the real dialog's are both checked against it. Also the texts
// that tell a game's end, by which a run sees that its game ended by the rules.
#pragma once

#include <cstdint>
#include <string>

namespace unattended_table {

struct Case {
  uint16_t mode;
  bool defaultClose;  // the caller makes Cancel the default (the sinking report)
  int16_t answer;     // the result of the question
  bool waits;         // the real dialog presses nothing: the player (or the test) answers
  const char* button;
};

inline constexpr Case kCases[] = {
    {0x001, false, 0x001, false, "OK (Close)"},
    {0x010, false, 0, false, "Cancel (Close)"},
    {0x210, false, 0, false, "Cancel (Close), the Show button beside it"},
    {0x210, true, 0, true, "the sinking report waits; Close, its default"},
    {0x002, false, 0x002, false, "OK (Yes)"},
    {0x004, false, 0, false, "Cancel (Continue)"},
    {0x008, false, 0, false, "Cancel (Continue)"},
    {0x040, false, -1, false, "third (Radar On)"},
    {0x080, false, -1, false, "third (Sonar On)"},
    {0x100, false, -1, false, "third (Intercept)"},
    {0x020, false, 0x020, true, "waits; Yes: play on"},
    {0x601, false, 0x601, false, "OK (Close), Show and Select beside it"},
    {0x602, false, 0x602, false, "OK (Yes), Show and Select beside it"},
    {0x604, false, 0, false, "Cancel (Continue), Show and Select beside it"},
    {0x608, false, 0, false, "Cancel (Continue), Show and Select beside it"},
    {0x640, false, -1, false, "third (Radar On), Show and Select beside it"},
    {0x680, false, -1, false, "third (Sonar On), Show and Select beside it"},
    {0x700, false, -1, false, "third (Intercept), Show and Select beside it"},
    {0x201, false, 0x201, false, "OK, the Show button beside it"},
    {0x404, false, 0, false, "Cancel, the Select button beside it"},
    {0x011, false, 0x011, false, "the first bit of the order wins: OK"},
    {0x000, false, 0x000, false, "no set: Close"},
};

// The ends a game can have: the text of its last staff message decides.
inline bool IsGameEndText(const std::string& text) {
  for (const char* end : {"Game Time Limit exceeded.", "There are no more enemy units remaining.",
                          "You have no more units!", "Would you like to play on?",
                          "We have been totally defeated!"})
    if (text.find(end) != std::string::npos) return true;
  return false;
}

}  // namespace unattended_table
