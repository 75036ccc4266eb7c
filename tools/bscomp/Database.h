// The battleset database: the sixteen annex tables (resources 5..20), the magazines (21),
// the class texts (0 and 23), resolved from the named records of the sources.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/bscomp/Bytes.h"
#include "tools/bscomp/Source.h"

namespace bscomp {

enum Kind : int {
  kShip = 0, kSub, kAircraft, kGun, kMissile, kAsw, kTorpedo, kAirToGround,
  kEcm, kWarhead, kRadar, kSonar, kBase, kLoadout, kMount, kMulti, kKindCount
};

extern const int kDiskSize[kKindCount];
const char* kindName(int kind);

inline uint16_t diskId(int kind, int index) { return uint16_t(kind << 12 | 0x800 | index); }
inline int idKind(uint16_t id) { return id >> 12; }
inline int idIndex(uint16_t id) { return id & 0x7FF; }
constexpr uint16_t kNone = 0xFFFF;

// Degrees to slivers (2^27 per turn), and latitude to colatitude.
int32_t degToSlivers(double deg);
int32_t latToColat(double latDeg);

struct Record {
  int kind = 0;
  int index = 0;
  std::string name;
  std::string file;
  Bytes disk;
  std::vector<uint16_t> deps;  // disk ids this record needs in a scenario's lists
  // Class facts the pictures, outlines and scenarios need.
  int nation = 0;
  int picture = 255;
  int lengthM = 0;
  int form = 0;
  char type = 0;          // 'S', 'C', 'U', 'A', 'H', or the base letter
  int subtype = 0;
  std::vector<uint16_t> mounts;  // in class order (mount ordinals)
  std::array<uint16_t, 21> loadouts{};  // aircraft: loadout disk id by slot, kNone when empty
  YAML::Node outline;     // explicit outline, or null for a generated one
  int beamM = 0;
  double lat = 0, lon = 0;  // bases
};

struct Database {
  std::vector<Record> recs[kKindCount];
  std::map<std::string, uint16_t> byName;
  Bytes magazines;                        // resource 21
  std::vector<std::string> classTexts;    // by class text number
  std::vector<std::string> warnings;

  const Record& rec(uint16_t id) const { return recs[idKind(id)][idIndex(id)]; }
  // Resolves a name to a disk id of one of the allowed kinds; a SourceError naming the entry otherwise.
  uint16_t resolve(const Entry& where, const std::string& name, std::initializer_list<int> kinds) const;
  Bytes table(int kind) const;  // resource 5 + kind
};

struct NamesBlock;
// Reads every database file of the source folder. Nations are checked against the names block.
void loadDatabase(const std::string& dir, const NamesBlock& names, Database& db);

}  // namespace bscomp
