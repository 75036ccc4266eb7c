// Scenario streams (resources 30 + n) and the unit names they share (resource 29).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/bscomp/Battleset.h"
#include "tools/bscomp/Bytes.h"
#include "tools/bscomp/Database.h"

namespace bscomp {

class LandMask;

// Unit names, stored once each with their NUL.
struct UnitNames {
  Bytes data;
  std::map<std::string, uint32_t> offsets;
  uint32_t add(const std::string& name);
};

struct ScenarioTexts {
  std::string title;        // the list line
  std::string description;
  std::string orders[2];
};

struct CompiledScenario {
  Bytes stream;
  ScenarioTexts texts;
  std::vector<std::string> groupLetters;  // "AA Strike Force", for the listing
  int groups = 0, units = 0, planes = 0, looseEvents = 0, paths = 0;
};

constexpr size_t kMaxStream = 65520;

// Compiles one scenario source file (a path relative to dir).
CompiledScenario compileScenario(const std::string& dir, const std::string& file, const Database& db,
                                 const NamesBlock& names, const Projection& proj, const LandMask& land,
                                 UnitNames& unitNames);

}  // namespace bscomp
