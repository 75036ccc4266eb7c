// Ship outlines of the battleset data file (resource 72): an index of (offset, length) entries by
// picture number, then the outlines, each a list of byte pairs: the hull up to (0, 0); deck
// polygons ended by a marker ((0, 0) dark, (2, 2) dark the first time and light after, (3, 3)
// light and the last one); then a list up to (4, 4) that is not drawn. Every read stays inside
// the resource: an index entry, offset or length beyond it, or an outline that runs past its
// length without its markers, gives no outline at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Unit;

inline constexpr int kOutlineResource = 72;
inline constexpr int kMaxOutlinePoints = 125;  // a polygon keeps at most this many points

struct OutlinePoint {
  uint8_t x = 0, y = 0;
};

struct ShipOutline {
  std::vector<OutlinePoint> hull;  // at most kMaxOutlinePoints
  int minY = 0, maxY = 0;          // smallest and largest y - 127 of the hull pairs read
  struct Deck {
    std::vector<OutlinePoint> points;  // at most kMaxOutlinePoints
    bool light = false;                // light grey brush, else dark grey
  };
  std::vector<Deck> decks;
};

// The outline picture number of a ship or submarine unit, with the battleset fix-ups; -1 for
// other units and classes beyond the resident records.
int ShipOutlineNumber(const Unit* unit);
// Where picture's outline lies in the resource image: false when its index entry, its offset
// (valid 1..2000000) or its length (low 16 bits) reaches outside the image.
bool FindShipOutline(const uint8_t* image, size_t size, int picture, size_t* offset, size_t* length);
// Parses one outline; false when it is malformed (no end pair within its length).
bool ParseShipOutline(const uint8_t* bytes, size_t length, ShipOutline* out);
// Reads and parses picture's outline from resource 72 of the open data file.
bool ReadShipOutline(int picture, ShipOutline* out);
