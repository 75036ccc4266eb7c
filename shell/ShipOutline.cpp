/*
 * Finds a unit's picture number, locates that picture in the outline resource and turns its byte
 * pairs into a hull and deck polygons. ReadShipOutline chains the lookup and the parser, and
 * FindShipOutline's bounds check must pass before the parser is given a pointer into the image. A
 * false result can leave a partly filled outline, so use it only on true.
 */
#include "shell/ShipOutline.h"

#include <algorithm>

#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/Records.h"

namespace {

// Byte pairs read in order, never past the end.
struct PairReader {
  const uint8_t* p;
  size_t n, pos = 0;
  bool Next(OutlinePoint* pt) {
    // A lone last byte is not returned: 5 bytes give two pairs, then false with pt unchanged.
    if (pos + 2 > n) return false;
    pt->x = p[pos];
    pt->y = p[pos + 1];
    pos += 2;
    return true;
  }
};

bool Is(const OutlinePoint& p, int v) { return p.x == v && p.y == v; }

void Keep(std::vector<OutlinePoint>* poly, const OutlinePoint& p) {
  // Points past the limit are dropped while the caller reads on, so the end marker is still found.
  if (poly->size() < size_t(kMaxOutlinePoints)) poly->push_back(p);
}

}  // namespace

int ShipOutlineNumber(const Unit* unit) {
  if (!unit) return -1;
  const int kind = annex_kind(unit->Class);
  if (kind != kShipAnnex && kind != kSubAnnex) return -1;
  const uint8_t* rec = annex_record(unit->Class);
  if (!rec) return -1;
  int picture = annex_u16(rec, 2);
  const int bs = BattleSetNumber;
  if (kind == kShipAnnex && (bs == 8 || bs == 12 || bs == 16) && picture == 238) picture = 23;
  if (kind == kSubAnnex && bs == 4 && (picture == 143 || picture == 145 || picture == 146)) picture = 148;
  return picture;
}

bool FindShipOutline(const uint8_t* image, size_t size, int picture, size_t* offset, size_t* length) {
  if (!image || picture < 0) return false;
  const size_t entry = size_t(picture) * 8;
  if (entry + 8 > size) return false;
  const uint32_t off = annex_u32(image, int(entry));
  const uint32_t len = annex_u32(image, int(entry) + 4) & 0xFFFF;
  // The sum is formed in 64 bits so that it cannot wrap and slip under size.
  if (off < 1 || off > 2000000 || uint64_t(off) + len > size) return false;
  *offset = off;
  *length = len;
  return true;
}

bool ParseShipOutline(const uint8_t* bytes, size_t length, ShipOutline* out) {
  *out = ShipOutline{};
  PairReader r{bytes, bytes ? length : 0};
  OutlinePoint pt;
  // Hull: the first pair always, then pairs up to (0, 0).
  if (!r.Next(&pt)) return false;
  // The first pair counts as a point even when it is (0, 0). The extremes also take in points that
  // Keep drops.
  out->minY = out->maxY = pt.y - 127;
  Keep(&out->hull, pt);
  for (;;) {
    if (!r.Next(&pt)) return false;
    if (Is(pt, 0)) break;
    out->minY = std::min(out->minY, pt.y - 127);
    out->maxY = std::max(out->maxY, pt.y - 127);
    Keep(&out->hull, pt);
  }
  // Deck shapes: two pairs, then pairs up to a marker.
  bool secondSeen = false;
  // Markers (2, 2), (0, 0), (2, 2), (3, 3) give dark, dark, light, light. Each shape's first two
  // pairs are not tested, so marker values there are plain points.
  for (bool last = false; !last;) {
    ShipOutline::Deck deck;
    for (int i = 0; i < 2; ++i) {
      if (!r.Next(&pt)) return false;
      Keep(&deck.points, pt);
    }
    for (;;) {
      if (!r.Next(&pt)) return false;
      if (Is(pt, 0) || Is(pt, 2) || Is(pt, 3)) break;
      Keep(&deck.points, pt);
    }
    if (Is(pt, 2)) {
      deck.light = secondSeen;
      secondSeen = true;
    }
    last = Is(pt, 3);
    deck.light = deck.light || last;
    out->decks.push_back(std::move(deck));
  }
  // The final list, read up to (4, 4) and not drawn.
  do {
    if (!r.Next(&pt)) return false;
  } while (!Is(pt, 4));
  return true;
}

bool ReadShipOutline(int picture, ShipOutline* out) {
  std::vector<uint8_t> image;
  size_t offset = 0, length = 0;
  if (!ReadWholeResource(kOutlineResource, image)) return false;
  if (!FindShipOutline(image.data(), image.size(), picture, &offset, &length)) return false;
  return ParseShipOutline(image.data() + offset, length, out);
}
