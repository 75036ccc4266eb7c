/*
 * Fits a message into fixed global buffers, cutting or dropping whatever exceeds them.
 * PrepareMessageDialog fills title, labels and text in one pass; padding and wrapping work on
 * strings, and CopyCut then ends each copy with a zero. The buffers are shared, so each call
 * replaces the previous message.
 */
#include "shell/MessageText.h"

#include <cstring>
#include <vector>

char dtitle[32];
char dbtn[2][16];
char dtext[kMessageLines][30];

namespace {
void CopyCut(char* to, size_t size, const std::string& from) {
  size_t n = from.size() < size - 1 ? from.size() : size - 1;
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}
}  // namespace

void ClearDtext() { std::memset(dtext, 0, sizeof dtext); }

std::string PadButtonLabel(const char* label) {
  std::string s = label ? label : "";
  if (s.size() >= 6) return s.substr(0, 15);
  // An odd space goes behind: "YES" gets one in front and two after, "OK" gets two on each side.
  size_t before = (6 - s.size()) / 2;
  size_t after = 6 - s.size() - before;
  return std::string(before, ' ') + s + std::string(after, ' ');
}

int LayoutMessageText(const char* text) {
  ClearDtext();
  std::vector<std::string> lines;
  std::string rest = text ? text : "";
  while (rest.size() > size_t(kMessageLineChars) && lines.size() < size_t(kMessageLines)) {
    // The line ends at the last space among the first 29 characters.
    size_t cut = rest.rfind(' ', kMessageLineChars);
    if (cut == std::string::npos) {
      // No space to break at: break the word after 28 characters.
      lines.push_back(rest.substr(0, kMessageLineChars));
      rest = rest.substr(kMessageLineChars);
    } else {
      lines.push_back(rest.substr(0, cut));
      rest = rest.substr(cut + 1);
    }
  }
  // Text still left once seven lines are full is dropped without notice.
  if (!rest.empty() && lines.size() < size_t(kMessageLines)) lines.push_back(rest);
  int k = int(lines.size());
  // Two lines give a shift of 2 and fill rows 2 and 3; the other rows stay empty from ClearDtext.
  int shift = (kMessageLines - k) / 2;
  for (int i = 0; i < k; ++i) CopyCut(dtext[i + shift], sizeof dtext[0], lines[size_t(i)]);
  return k;
}

void PrepareMessageDialog(const char* title, const char* first, const char* second,
                          const char* text) {
  CopyCut(dtitle, sizeof dtitle, title ? title : "");
  CopyCut(dbtn[0], sizeof dbtn[0], PadButtonLabel(first));
  CopyCut(dbtn[1], sizeof dbtn[1], second ? PadButtonLabel(second) : std::string());
  LayoutMessageText(text);
}
