// Reading the battleset sources: YAML entries with the file and entry named in every message.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

namespace bscomp {

// A fault in the sources. Thrown inside the compiler only; Compile() turns it into its result.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& file, const std::string& entry, const std::string& what);

// Loads a YAML file; a missing or malformed file is a SourceError naming it.
YAML::Node loadYaml(const std::string& dir, const std::string& name);

// One mapping of the sources (a record, a group, an event). Every key read is remembered, and
// finish() reports keys that nothing read, so that a misspelt field is an error, not a zero.
class Entry {
 public:
  Entry(YAML::Node node, std::string file, std::string entry);

  const std::string& file() const { return file_; }
  const std::string& entry() const { return entry_; }
  [[noreturn]] void fail(const std::string& what) const;

  bool has(const char* key) const;
  YAML::Node node(const char* key);  // null node when absent

  int64_t integer(const char* key, int64_t lo, int64_t hi);            // required
  int64_t integer(const char* key, int64_t lo, int64_t hi, int64_t def);
  double real(const char* key, double lo, double hi);
  double real(const char* key, double lo, double hi, double def);
  std::string text(const char* key, size_t maxLen);                    // required
  std::string text(const char* key, size_t maxLen, const std::string& def);
  // One character, or the given default when absent.
  char letter(const char* key, const std::string& allowed, char def);
  // Seconds from an integer, "90s", "30m", "2h", "1h30m" or "hh:mm[:ss]".
  int64_t seconds(const char* key, int64_t def);
  // A list of integers or a single one; each in range.
  std::vector<int64_t> integers(const char* key, int64_t lo, int64_t hi);
  std::vector<std::string> names(const char* key);

  void finish();

 private:
  YAML::Node node_;
  std::string file_, entry_;
  std::set<std::string> used_;
};

// A text as its reader sees it: the lines of each paragraph joined by single spaces (the text
// box wraps them to its own width), paragraphs parted by one empty line, and the final line end
// kept when the source has one. A paragraph ends at a blank line of the source.
std::string joinParagraphs(const std::string& text);

int64_t parseInteger(const YAML::Node& n, const Entry& where, const std::string& key);
double parseReal(const YAML::Node& n, const Entry& where, const std::string& key);

}  // namespace bscomp
