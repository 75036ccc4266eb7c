/*
 * Reads typed, range-checked values out of YAML mappings and reports faults by throwing
 * SourceError through the free function fail. loadYaml supplies the tree, an Entry wraps one
 * mapping, and its getters look fields up by key. The getters and node() share used_, which
 * gathers the keys asked for, whether or not the mapping has them. finish() compares the mapping
 * with that set, so it has to come after the last read.
 */
#include "tools/bscomp/Source.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace bscomp {

void fail(const std::string& file, const std::string& entry, const std::string& what) {
  std::string m = file;
  if (!entry.empty()) m += ": " + entry;
  throw SourceError(m + ": " + what);
}

YAML::Node loadYaml(const std::string& dir, const std::string& name) {
  std::filesystem::path p = std::filesystem::path(dir) / name;
  if (!std::filesystem::exists(p)) fail(name, "", "file not found");
  try {
    return YAML::LoadFile(p.string());
  } catch (const YAML::Exception& e) {
    fail(name, "", "line " + std::to_string(e.mark.line + 1) + ": " + e.msg);
  }
}

Entry::Entry(YAML::Node node, std::string file, std::string entry)
    : node_(std::move(node)), file_(std::move(file)), entry_(std::move(entry)) {
  // Rejecting lists, scalars and empty entries here lets the getters look up keys without testing
  // the node again.
  if (!node_.IsMap()) fail("expected a mapping of fields");
}

void Entry::fail(const std::string& what) const { bscomp::fail(file_, entry_, what); }

// Does not mark the key as used. A key written with no value still counts as present, so an
// optional number left blank fails in the parser and does not take its default.
bool Entry::has(const char* key) const { return bool(node_[key]); }

YAML::Node Entry::node(const char* key) {
  used_.insert(key);
  YAML::Node n = node_[key];
  return n;
}

// Base 0 lets the prefix choose the notation: "0x1F" gives 31 and "010" gives 8, not 10.
int64_t parseInteger(const YAML::Node& n, const Entry& where, const std::string& key) {
  if (!n.IsScalar()) where.fail(key + ": expected a number");
  const std::string& s = n.Scalar();
  // strtoll sets errno on overflow but does not clear it on success, so an old value would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 0);
  // end must have reached the closing NUL, which refuses "12 km". An empty string needs its own
  // test, because there end already points at the NUL.
  if (s.empty() || *end != 0 || errno != 0) where.fail(key + ": '" + s + "' is not a whole number");
  return v;
}

double parseReal(const YAML::Node& n, const Entry& where, const std::string& key) {
  if (!n.IsScalar()) where.fail(key + ": expected a number");
  const std::string& s = n.Scalar();
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod also accepts "nan" and "inf", which pass here; Entry::real turns them away by its range
  // test.
  if (s.empty() || *end != 0) where.fail(key + ": '" + s + "' is not a number");
  return v;
}

std::string joinParagraphs(const std::string& text) {
  std::string out, para;
  bool pending = false;  // a paragraph has ended and another may follow
  auto flush = [&] {
    // Returning early on an empty paragraph means that leading blank lines, or several in a row,
    // add no extra separators.
    if (para.empty()) return;
    if (pending) out += "\n\n";
    out += para;
    para.clear();
    pending = true;
  };
  size_t i = 0;
  // Example: "a\n b\n\nc\n" gathers "a b", flushes it at the blank line, then gathers "c" and ends
  // as "a b\n\nc\n".
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(i, j - i);
    i = j + 1;
    // Counting the carriage return as blank makes files with CRLF line ends give the same result
    // as those with LF.
    const size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos) {
      flush();
      continue;
    }
    const size_t b = line.find_last_not_of(" \t\r");
    if (!para.empty()) para += ' ';
    para += line.substr(a, b - a + 1);
  }
  flush();
  // The test on out keeps a text made only of blank lines empty.
  if (!out.empty() && !text.empty() && text.back() == '\n') out += '\n';
  return out;
}

// Both bounds are inclusive.
static void checkRange(const Entry& e, const char* key, int64_t v, int64_t lo, int64_t hi) {
  if (v < lo || v > hi)
    e.fail(std::string(key) + ": value " + std::to_string(v) + " out of range " + std::to_string(lo) + ".." +
           std::to_string(hi));
}

int64_t Entry::integer(const char* key, int64_t lo, int64_t hi) {
  YAML::Node n = node(key);
  if (!n) fail(std::string("missing field '") + key + "'");
  int64_t v = parseInteger(n, *this, key);
  checkRange(*this, key, v, lo, hi);
  return v;
}

int64_t Entry::integer(const char* key, int64_t lo, int64_t hi, int64_t def) {
  // The default is returned without a range check, so a caller can pass a value outside lo..hi to
  // mean "absent".
  if (!has(key)) {
    used_.insert(key);
    return def;
  }
  return integer(key, lo, hi);
}

double Entry::real(const char* key, double lo, double hi) {
  YAML::Node n = node(key);
  if (!n) fail(std::string("missing field '") + key + "'");
  double v = parseReal(n, *this, key);
  // Written as a negated test because each comparison with NaN is false; v < lo || v > hi would
  // let NaN through.
  if (!(v >= lo && v <= hi))
    fail(std::string(key) + ": value " + n.Scalar() + " out of range " + std::to_string(lo) + ".." +
         std::to_string(hi));
  return v;
}

double Entry::real(const char* key, double lo, double hi, double def) {
  if (!has(key)) {
    used_.insert(key);
    return def;
  }
  return real(key, lo, hi);
}

std::string Entry::text(const char* key, size_t maxLen) {
  YAML::Node n = node(key);
  if (!n) fail(std::string("missing field '") + key + "'");
  if (!n.IsScalar()) fail(std::string(key) + ": expected a text");
  std::string s = n.Scalar();
  // The limit counts bytes, so a UTF-8 letter outside ASCII uses up more than one.
  if (s.size() > maxLen)
    fail(std::string(key) + ": '" + s + "' is " + std::to_string(s.size()) + " characters, longer than its field (" +
         std::to_string(maxLen) + ")");
  return s;
}

std::string Entry::text(const char* key, size_t maxLen, const std::string& def) {
  if (!has(key)) {
    used_.insert(key);
    return def;
  }
  return text(key, maxLen);
}

char Entry::letter(const char* key, const std::string& allowed, char def) {
  if (!has(key)) {
    used_.insert(key);
    return def;
  }
  std::string s = text(key, 1);
  // text() has already refused anything longer than one byte, so the size test catches the empty
  // string. The default above is not checked against allowed.
  if (s.size() != 1 || allowed.find(s[0]) == std::string::npos)
    fail(std::string(key) + ": '" + s + "' is not one of \"" + allowed + "\"");
  return s[0];
}

int64_t Entry::seconds(const char* key, int64_t def) {
  if (!has(key)) {
    used_.insert(key);
    return def;
  }
  YAML::Node n = node(key);
  if (!n.IsScalar()) fail(std::string(key) + ": expected a time");
  std::string s = n.Scalar();
  int64_t total = 0;
  bool ok = !s.empty();
  // A colon selects the clock form, read from hours down: "1:30" is 3600 + 1800 = 5400, the same
  // as "1h30m".
  if (s.find(':') != std::string::npos) {
    int64_t parts[3] = {0, 0, 0};
    int np = 0;
    size_t i = 0;
    // The <= gives a trailing colon one more pass, where the empty part makes "1:" fail. np < 3
    // keeps the writes inside parts.
    while (ok && i <= s.size() && np < 3) {
      size_t j = s.find(':', i);
      if (j == std::string::npos) j = s.size();
      std::string p = s.substr(i, j - i);
      // The digit test shuts out signs and spaces before stoll sees them, and six digits a part
      // keep the sum far from overflow.
      if (p.empty() || p.find_first_not_of("0123456789") != std::string::npos || p.size() > 6) ok = false;
      else parts[np++] = std::stoll(p);
      i = j + 1;
      if (j == s.size()) break;
    }
    if (np < 2) ok = false;
    total = parts[0] * 3600 + parts[1] * 60 + (np == 3 ? parts[2] : 0);
  } else {
    size_t i = 0;
    while (ok && i < s.size()) {
      size_t j = i;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) j++;
      // A unit needs digits before it, which also refuses a minus sign. Nine digits at most keep
      // stoll and the multiplication within 64 bits.
      if (j == i || j - i > 9) {
        ok = false;
        break;
      }
      int64_t v = std::stoll(s.substr(i, j - i));
      // Digits at the end of the text count as seconds, so "1m30" is 90.
      char u = j < s.size() ? s[j] : 's';
      if (u == 'h') v *= 3600;
      else if (u == 'm') v *= 60;
      else if (u != 's') ok = false;
      total += v;
      i = j + (j < s.size() ? 1 : 0);
    }
  }
  if (!ok) fail(std::string(key) + ": '" + s + "' is not a time (use seconds, 30m, 2h, 1h30m or hh:mm)");
  checkRange(*this, key, total, 0, 0x7FFFFFFF);
  return total;
}

std::vector<int64_t> Entry::integers(const char* key, int64_t lo, int64_t hi) {
  std::vector<int64_t> out;
  YAML::Node n = node(key);
  // An absent key and an empty list give the same empty result; has() tells them apart.
  if (!n) return out;
  if (n.IsScalar()) n = YAML::Node(std::vector<YAML::Node>{n});
  if (!n.IsSequence()) fail(std::string(key) + ": expected a list of numbers");
  for (auto x : n) {
    int64_t v = parseInteger(x, *this, key);
    checkRange(*this, key, v, lo, hi);
    out.push_back(v);
  }
  return out;
}

std::vector<std::string> Entry::names(const char* key) {
  std::vector<std::string> out;
  YAML::Node n = node(key);
  if (!n) return out;
  // A single scalar is one name and is not split at commas or spaces.
  if (n.IsScalar()) return {n.Scalar()};
  if (!n.IsSequence()) fail(std::string(key) + ": expected a list of names");
  for (auto x : n) {
    if (!x.IsScalar()) fail(std::string(key) + ": expected a list of names");
    out.push_back(x.Scalar());
  }
  return out;
}

// Throws at the first unread key, so several misspelt fields show up one run at a time.
void Entry::finish() {
  for (auto it = node_.begin(); it != node_.end(); ++it) {
    std::string k = it->first.as<std::string>();
    if (!used_.count(k)) fail("unknown field '" + k + "'");
  }
}

}  // namespace bscomp
