// The text layout of the program's message box: a title, seven centred lines of at most 28
// characters and two short button labels. HandleMessageDialog (shell/DialogHelpers.h) shows it.
#pragma once

#include <string>

inline constexpr int kMessageLines = 7;
inline constexpr int kMessageLineChars = 28;

extern char dtitle[32];
extern char dbtn[2][16];
extern char dtext[kMessageLines][30];

// Empties the seven text lines.
void ClearDtext();
// A button label padded with spaces to 6 characters, (6 - n) / 2 of them in front; labels of 6
// or more characters stay as they are (cut to 15).
std::string PadButtonLabel(const char* label);
// Wraps text at spaces into lines of at most 28 characters (a longer word is broken at 28), at
// most seven of them, and centres them vertically in dtext. Returns the number of lines.
int LayoutMessageText(const char* text);
// Copies the title (cut to 31 characters; empty for none) and the padded labels into dtitle and
// dbtn, and lays out the text.
void PrepareMessageDialog(const char* title, const char* first, const char* second,
                          const char* text);
