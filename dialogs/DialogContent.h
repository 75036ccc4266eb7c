// What a report dialog shows, built from the game records apart from any window: its caption,
// the text of each control by id, and the ids whose text is emptied. A dialog procedure only
// copies a content into its controls.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/Win.h"

struct DialogContent {
  std::string caption;            // empty: the template's caption stays
  std::map<int, std::string> texts;
  std::set<int> emptied;

  // Sets the text of a control (it is no longer among the emptied).
  void put(int id, const std::string& text);
  void putf(int id, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  // Empties a control's text.
  void empty(int id);
  // The text of a control, or null when the content leaves it alone or empties it.
  const std::string* text(int id) const;
  bool isEmptied(int id) const { return emptied.count(id) != 0; }
};

// Bounded printf into a string.
std::string FormatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Copies a content into a dialog: the caption when set, every text, then empties the emptied.
void ApplyDialogContent(HWND dialog, const DialogContent& content);
