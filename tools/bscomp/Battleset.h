// The battleset as a whole: identity, names block (resource 22), parameter block (63),
// projection, texts, and the compile entry point.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bscomp/Bytes.h"

namespace bscomp {

struct NamesBlock {
  std::array<std::string, 4> sides;
  std::array<std::string, 24> countries;
  std::vector<std::string> shipTypes;     // up to 40
  std::vector<std::string> acTypes;       // up to 16, by aircraft subtype
  std::vector<std::string> acShortTypes;  // up to 16
  std::array<std::string, 8> acStatus;
  std::array<std::string, 21> loadoutNames;
};

Bytes encodeNames(const NamesBlock& n);  // exactly 1340 bytes

// Projection of the theatre: equidistant conic with one standard parallel.
struct Projection {
  double phi1Deg = 49.0;
  double nmPerPixel = 0.8;
  double originLonDeg = 0.0;
  int32_t originX17 = 65536;
  int32_t originY17 = 48180;
  // Derived.
  int32_t coneConstant24 = 0, coneConstant = 0, p0 = 0, originLat = 0, originLon = 0;
  std::array<int32_t, 90> pTable{};
};
void deriveProjection(Projection& p);
// Float model of the same projection, for the compiler's own placement checks and pictures.
void geoToMap(const Projection& p, double latDeg, double lonDeg, double& x, double& y);  // map pixels
// True when the position falls on the map.
bool onMap(const Projection& p, double latDeg, double lonDeg);
void mapToGeo(const Projection& p, double x, double y, double& latDeg, double& lonDeg);

constexpr int kMapWidth = 2048;
constexpr int kMapHeight = 1478;  // battleset number 2

struct CompileOptions {
  bool compressAll = false;  // store every resource LZHUF-compressed (types 8 and 9), to test the codec
  bool verbose = false;
};

// Compiles the sources in srcDir into resPath and rsrPath. On failure returns false with the
// message in error, and leaves neither output file behind.
bool compileBattleset(const std::string& srcDir, const std::string& resPath, const std::string& rsrPath,
                      const CompileOptions& opt, std::string& error, std::string* report = nullptr);

}  // namespace bscomp
