// A land and water map built in memory for tests: cell codes and coast records set one by one,
// then installed as the game's MDTab and MapBuffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "state/LandWaterMap.h"
#include "state/Primitives.h"

struct LandmapFixture {
  std::vector<uint8_t> md = std::vector<uint8_t>(kMDTabSize, 0);
  std::map<std::pair<int, int>, std::vector<uint8_t>> records;  // (row, column) -> 8 rows
  uint8_t defaultRows[8] = {};

  void Code(int x, int y, int code) {
    uint8_t& b = md[y * 64 + x / 4];
    b = uint8_t((b & ~(3 << (2 * (x % 4)))) | (code << (2 * (x % 4))));
  }
  void Land(int x, int y) { Code(x, y, 2); }
  void Coast(int x, int y, std::vector<uint8_t> rows, int code = 1) {
    Code(x, y, code);
    records[{y, x}] = std::move(rows);
  }

  // The MapBuffer image: header, default rows, land-count table, row index and records.
  std::vector<uint8_t> Buffer() const {
    std::vector<uint8_t> mb(kMapBufferHeader + 9 * records.size(), 0);
    std::memcpy(mb.data() + 8, defaultRows, 8);
    for (int v = 0; v < 256; v++)
      mb[272 + v] = uint8_t(__builtin_popcount(v >> 4) << 4 | __builtin_popcount(v & 15));
    size_t off = kMapBufferHeader;
    for (int y = 0; y < 256; y++) {
      int n = 0;
      size_t first = off;
      for (const auto& [key, rows] : records) {
        if (key.first != y) continue;
        mb[off] = uint8_t(key.second);
        std::memcpy(mb.data() + off + 1, rows.data(), 8);
        off += 9;
        n++;
      }
      mb[528 + 3 * y] = uint8_t(n);
      mb[529 + 3 * y] = uint8_t(first);
      mb[530 + 3 * y] = uint8_t(first >> 8);
    }
    return mb;
  }

  // Installs the map as the game's buffers (from the memory layer, as the loader's are).
  void Install() {
    Remove();
    std::vector<uint8_t> mb = Buffer();
    MapBuffer = static_cast<uint8_t*>(NewPtr(uint32_t(mb.size())));
    std::memcpy(MapBuffer, mb.data(), mb.size());
    MDTab = static_cast<uint8_t*>(NewPtr(kMDTabSize));
    std::memcpy(MDTab, md.data(), kMDTabSize);
    DecompData = static_cast<uint8_t*>(NewPtr(kDecompDataSize));
  }
  static void Remove() {
    DisposHandle(&MapBuffer);
    DisposHandle(&MDTab);
    DisposHandle(&DecompData);
  }
};
