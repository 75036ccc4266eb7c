/*
 * Splits record text into key and value strings, then converts single values when a caller asks
 * for them. ParseParams accepts any key and any value text, so a bad number shows up only in
 * ParamNumber or ParamInt.
 */
#include "tools/artbuild/ArtParams.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

bool ParseParams(const std::string& text, const std::string& fileName,
                 std::vector<ParamRecord>* into, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line.substr(0, line.find('#')));
    ParamRecord r;
    r.line = lineNo;
    if (!(ls >> r.kind)) continue;
    if (!(ls >> r.id)) {
      *error = fileName + ":" + std::to_string(lineNo) + ": record without an id";
      return false;
    }
    std::string kv;
    while (ls >> kv) {
      size_t eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) {
        *error = fileName + ":" + std::to_string(lineNo) + ": expected key=value, got " + kv;
        return false;
      }
      // A repeated key overwrites the earlier value. Only the first '=' splits, so a=b=c gives key
      // a and value b=c, and the value may be empty.
      r.values[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // Records are appended, and those read before a bad line stay in *into.
    into->push_back(r);
  }
  return true;
}

bool ParamNumber(const ParamRecord& r, const std::string& key, double fallback, double lo,
                 double hi, double* out, std::string* error) {
  auto it = r.values.find(key);
  // The fallback is returned without a check against lo and hi.
  if (it == r.values.end()) {
    *out = fallback;
    return true;
  }
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  // The empty test is needed because strtod leaves end at the terminator there too. Trailing text,
  // infinities and NaN are refused as well.
  if (it->second.empty() || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) {
    *error = r.kind + " " + r.id + ": " + key + "=" + it->second + " is not a number in " +
             std::to_string(lo) + ".." + std::to_string(hi);
    return false;
  }
  *out = v;
  return true;
}

bool ParamInt(const ParamRecord& r, const std::string& key, int fallback, int lo, int hi,
              int* out, std::string* error) {
  double v = 0;
  if (!ParamNumber(r, key, fallback, lo, hi, &v, error)) return false;
  // The value has already passed the int bounds lo and hi, so the cast below fits.
  if (v != std::floor(v)) {
    *error = r.kind + " " + r.id + ": " + key + " must be a whole number";
    return false;
  }
  *out = static_cast<int>(v);
  return true;
}

std::string ParamText(const ParamRecord& r, const std::string& key, const std::string& fallback) {
  auto it = r.values.find(key);
  return it == r.values.end() ? fallback : it->second;
}
