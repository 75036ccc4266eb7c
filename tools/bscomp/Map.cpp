/*
 * Turns a greyscale image of the theatre into the bytes of the land-and-water map. The reader
 * fills a mask with one byte a pixel; the builder takes it in blocks of 8 by 8 pixels, classes
 * each block as water, coast, land or reef, and keeps the bit pattern of coast and reef blocks
 * alone. The output is a count, a buffer of patterns reached through a row index, and a table of
 * two-bit codes.
 */
#include "tools/bscomp/Map.h"

#include <png.h>

#include <algorithm>
#include <map>
#include <set>

#include "tools/bscomp/Source.h"

namespace bscomp {

bool readLandMask(const std::string& path, LandMask& mask, std::string& error) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    error = path + ": cannot read the land mask: " + img.message;
    return false;
  }
  // Has libpng convert the file to one byte a pixel, so that width times height bytes hold it and
  // the stride equals the width.
  img.format = PNG_FORMAT_GRAY;
  mask.width = int(img.width);
  mask.height = int(img.height);
  mask.pixels.assign(size_t(img.width) * img.height, 0);
  if (!png_image_finish_read(&img, nullptr, mask.pixels.data(), int(img.width), nullptr)) {
    error = path + ": cannot read the land mask: " + img.message;
    png_image_free(&img);
    return false;
  }
  return true;
}

Bytes buildLandMap(const LandMask& mask, int maxY, const std::vector<std::pair<int, int>>& reefs,
                   const std::string& file, int* coastOut) {
  constexpr int kCells = 256;
  std::set<std::pair<int, int>> reefSet(reefs.begin(), reefs.end());
  std::vector<uint8_t> codes(kCells * kCells, 0);
  struct Rec {
    int x;
    uint8_t rows[8];
  };
  std::vector<std::vector<Rec>> recs(kCells);
  std::map<uint64_t, int> freq;
  int cellRows = (maxY + 7) / 8;
  for (int cy = 0; cy < kCells; cy++) {
    for (int cx = 0; cx < kCells; cx++) {
      Rec r{cx, {}};
      int land = 0;
      if (cy < cellRows) {
        for (int j = 0; j < 8; j++) {
          int y = cy * 8 + j;
          uint8_t bits = 0;
          for (int i = 0; i < 8; i++) {
            // Pixels below the map (rows maxY.. of the last cell row) are water.
            if (y < maxY && mask.land(cx * 8 + i, y)) {
              bits |= uint8_t(0x80 >> i);
              land++;
            }
          }
          r.rows[j] = bits;
        }
      }
      uint8_t code = land == 0 ? 0 : land == 64 ? 2 : 1;
      if (reefSet.count({cx, cy})) {
        if (cy >= cellRows) fail(file, "reefs", "reef cell " + std::to_string(cx) + ", " + std::to_string(cy) + " lies below the map");
        code = 3;
      }
      codes[cy * kCells + cx] = code;
      if (code == 1 || code == 3) {
        recs[cy].push_back(r);
        uint64_t key = 0;
        // Row 0 ends up in the top byte; the default rows are unpacked from the key in that order.
        for (int j = 0; j < 8; j++) key = key << 8 | r.rows[j];
        freq[key]++;
      }
    }
  }
  int coast = 0;
  for (int y = 0; y < kCells; y++) {
    if (recs[y].size() > 255)
      fail(file, "land map", "cell row " + std::to_string(y) + " has " + std::to_string(recs[y].size()) +
                                 " coast cells, at most 255");
    coast += int(recs[y].size());
  }
  if (coast > kMaxCoast)
    fail(file, "land map", std::to_string(coast) + " coast cells, too many for resource 4 (at most " +
                               std::to_string(kMaxCoast) + ")");
  if (coastOut) *coastOut = coast;

  Bytes out;
  put16(out, 0, coast);
  Bytes mb(1296 + 9 * size_t(coast), 0);
  // Default rows: the most frequent coast pattern (every coast cell still has its record).
  uint64_t best = 0;
  int bestN = 0;
  // On a tie the smallest pattern wins; without coast cells the default stays all water.
  for (auto& [k, n] : freq)
    if (n > bestN) best = k, bestN = n;
  for (int j = 0; j < 8; j++) mb[8 + j] = uint8_t(best >> (8 * (7 - j)));
  // Land pixels in each half of the byte: 0xF3 gives 4 and 2, stored as 0x42.
  for (int v = 0; v < 256; v++)
    mb[272 + v] = uint8_t(__builtin_popcount(v >> 4) << 4 | __builtin_popcount(v & 0xF));
  size_t off = 1296;
  for (int y = 0; y < kCells; y++) {
    mb[528 + 3 * y] = uint8_t(recs[y].size());
    // Offsets count from the start of this buffer and fit 16 bits: at most 1296 + 9 * 5315 =
    // 49131.
    put16(mb, 529 + 3 * y, off);
    for (const Rec& r : recs[y]) {
      mb[off] = uint8_t(r.x);
      std::copy(r.rows, r.rows + 8, mb.begin() + off + 1);
      off += 9;
    }
  }
  addBytes(out, mb);
  Bytes md(16384, 0);
  // Four cells a byte, the first in the lowest bits: column 5 goes to byte 1, shifted by 2.
  for (int y = 0; y < kCells; y++)
    for (int x = 0; x < kCells; x++) md[y * 64 + x / 4] |= uint8_t(codes[y * kCells + x] << (2 * (x % 4)));
  addBytes(out, md);
  return out;
}

}  // namespace bscomp
