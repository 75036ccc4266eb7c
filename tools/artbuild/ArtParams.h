// Parameter records of the art sources: one record a line, "KIND ID key=value ...",
// '#' starting a comment. Sprites, textures, sounds and songs are described this way.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ParamRecord {
  std::string kind;
  std::string id;
  int line = 0;
  std::map<std::string, std::string> values;
};

bool ParseParams(const std::string& text, const std::string& fileName,
                 std::vector<ParamRecord>* into, std::string* error);

// Typed reads of a record's values; a missing key gives the fallback, a malformed or
// out-of-range value fails with a message naming the record.
bool ParamNumber(const ParamRecord& r, const std::string& key, double fallback, double lo,
                 double hi, double* out, std::string* error);
bool ParamInt(const ParamRecord& r, const std::string& key, int fallback, int lo, int hi,
              int* out, std::string* error);
std::string ParamText(const ParamRecord& r, const std::string& key, const std::string& fallback);
