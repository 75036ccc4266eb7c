/*
 * Gathers what a dialog should show as plain data and copies it into the controls in one pass; put
 * and empty each withdraw the other's entry, so the later call for an id decides.
 */
#include "dialogs/DialogContent.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string vformat(const char* fmt, va_list args) {
  // vsnprintf stops at the buffer's end, so a longer result is cut to 255 characters.
  char buf[256];
  std::vsnprintf(buf, sizeof buf, fmt, args);
  return buf;
}

}  // namespace

void DialogContent::put(int id, const std::string& text) {
  texts[id] = text;
  emptied.erase(id);
}

void DialogContent::putf(int id, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  put(id, vformat(fmt, args));
  va_end(args);
}

void DialogContent::empty(int id) {
  texts.erase(id);
  emptied.insert(id);
}

// Null also covers emptied ids; isEmptied tells the two cases apart.
const std::string* DialogContent::text(int id) const {
  auto it = texts.find(id);
  return it == texts.end() ? nullptr : &it->second;
}

std::string FormatText(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  return s;
}

void ApplyDialogContent(HWND dialog, const DialogContent& content) {
  if (!content.caption.empty()) SetWindowText(dialog, content.caption.c_str());
  for (const auto& [id, text] : content.texts) SetDlgItemText(dialog, id, text.c_str());
  for (int id : content.emptied) SetDlgItemText(dialog, id, "");
}
