// The land mask of the theatre and the land-and-water map built from it (resource 4).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/bscomp/Bytes.h"

namespace bscomp {

class LandMask {
 public:
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 0 water, anything else land
  bool land(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && pixels[size_t(y) * width + x] != 0;
  }
};

// Reads an 8-bit greyscale PNG (0 water, 255 land). False with a message on failure.
bool readLandMask(const std::string& path, LandMask& mask, std::string& error);

// Resource 4: coast count, MapBuffer (default rows, land-count table, row index, coast records)
// and MDTab. Cells listed in reefs (cell column, cell row) become code 3. Throws SourceError
// (naming file) when the map does not fit its resource.
constexpr int kMaxCoast = 5315;
Bytes buildLandMap(const LandMask& mask, int maxY, const std::vector<std::pair<int, int>>& reefs,
                   const std::string& file, int* coastOut = nullptr);

}  // namespace bscomp
