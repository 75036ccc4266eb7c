/*
 * Produces the plan-view outlines of ships and submarines and packs them into one indexed block.
 * For each class with a picture number below 768 the points come from its explicit source or from
 * its length, beam and type; they are then checked, written as byte pairs with marker pairs
 * between the polygons, and entered in the index by picture number. A polygon that breaks the
 * rules ends the build with an error.
 */
#include "tools/bscomp/Outline.h"

#include <algorithm>
#include <cmath>

namespace bscomp {

namespace {

Polygon readPolygon(const YAML::Node& n, const Record& r, const char* what) {
  Polygon p;
  if (!n.IsSequence()) fail(r.file, r.name, std::string("outline ") + what + ": expected a list of [x, y] points");
  for (auto pt : n) {
    if (!pt.IsSequence() || pt.size() != 2)
      fail(r.file, r.name, std::string("outline ") + what + ": expected [x, y] points");
    p.push_back({pt[0].as<int>(), pt[1].as<int>()});
  }
  return p;
}

// The encoding separates polygons with the pairs 0,0 and 3,3 and 4,4, so a point with those values
// would end its polygon early. The pair 2,2 is refused as well, while 1,1 is allowed.
void checkPolygon(const Polygon& p, const Record& r, size_t minPoints) {
  if (p.size() < minPoints) fail(r.file, r.name, "outline polygon needs at least " + std::to_string(minPoints) + " points");
  if (p.size() > 125) fail(r.file, r.name, "outline polygon has more than 125 points");
  for (auto [x, y] : p) {
    if (x < 0 || x > 254 || y < 0 || y > 254)
      fail(r.file, r.name, "outline point " + std::to_string(x) + ", " + std::to_string(y) + " out of range 0..254");
    if (x == y && x <= 4 && x != 1)
      fail(r.file, r.name, "outline point " + std::to_string(x) + ", " + std::to_string(y) + " equals a marker");
  }
}

}  // namespace

Outline classOutline(const Record& r) {
  Outline o;
  if (r.outline && r.outline.IsMap()) {
    o.hull = readPolygon(r.outline["hull"], r, "hull");
    if (r.outline["decks"])
      for (auto d : r.outline["decks"]) o.decks.push_back(readPolygon(d, r, "deck"));
  } else {
    // Scale: half a pixel a metre, the longest hull 200 pixels.
    double L = std::clamp(r.lengthM * 0.5, 30.0, 200.0);
    double B = std::clamp(r.beamM * 0.5, 3.0, 40.0);
    double y0 = 127 - L / 2, y1 = 127 + L / 2;
    auto P = [](double x, double y) { return std::pair<int, int>(int(std::lround(x)), int(std::lround(y))); };
    if (r.kind == kSub) {
      o.hull = {P(127, y0), P(127 + B * 0.8, y0 + L * 0.08), P(127 + B, y0 + L * 0.2), P(127 + B, y1 - L * 0.25),
                P(127 + B * 0.4, y1 - 2), P(127, y1), P(127 - B * 0.4, y1 - 2), P(127 - B, y1 - L * 0.25),
                P(127 - B, y0 + L * 0.2), P(127 - B * 0.8, y0 + L * 0.08)};
      o.decks.push_back({P(127 - B * 0.35, y0 + L * 0.25), P(127 + B * 0.35, y0 + L * 0.25),
                         P(127 + B * 0.35, y0 + L * 0.38), P(127 - B * 0.35, y0 + L * 0.38)});
    } else {
      o.hull = {P(127, y0), P(127 + B * 0.6, y0 + L * 0.12), P(127 + B, y0 + L * 0.3), P(127 + B, y1 - 3),
                P(127 + B * 0.8, y1), P(127 - B * 0.8, y1), P(127 - B, y1 - 3), P(127 - B, y0 + L * 0.3),
                P(127 - B * 0.6, y0 + L * 0.12)};
      // The order of the decks matters, as the last one is drawn in the lighter grey: here the
      // small block on the right edge of the wide deck.
      if (r.type == 'C') {
        double W = B * 1.4;
        o.decks.push_back({P(127 - W * 0.7, y0 + L * 0.05), P(127 + W, y0 + L * 0.1), P(127 + W, y1 - L * 0.02),
                           P(127 - W * 0.9, y1 - L * 0.02), P(127 - W * 0.9, y0 + L * 0.35)});
        o.decks.push_back({P(127 + W * 0.75, y0 + L * 0.4), P(127 + W * 0.95, y0 + L * 0.4),
                           P(127 + W * 0.95, y0 + L * 0.55), P(127 + W * 0.75, y0 + L * 0.55)});
      } else {
        o.decks.push_back({P(127 - B * 0.55, y0 + L * 0.32), P(127 + B * 0.55, y0 + L * 0.32),
                           P(127 + B * 0.55, y0 + L * 0.55), P(127 - B * 0.55, y0 + L * 0.55)});
        o.decks.push_back({P(127 - B * 0.3, y0 + L * 0.58), P(127 + B * 0.3, y0 + L * 0.58),
                           P(127 + B * 0.3, y0 + L * 0.68), P(127 - B * 0.3, y0 + L * 0.68)});
      }
    }
  }
  return o;
}

// The hull ends with 0,0, each deck but the last with 0,0 and the last with 3,3. With no decks 3,3
// follows the hull's marker directly, so a reader still finds the end of the deck list.
Bytes encodeOutline(const Outline& o, const Record& r) {
  checkPolygon(o.hull, r, 3);
  Bytes b;
  for (auto [x, y] : o.hull) add8(b, x), add8(b, y);
  add8(b, 0), add8(b, 0);
  for (size_t i = 0; i < o.decks.size(); i++) {
    checkPolygon(o.decks[i], r, 2);
    for (auto [x, y] : o.decks[i]) add8(b, x), add8(b, y);
    bool last = i + 1 == o.decks.size();
    add8(b, last ? 3 : 0), add8(b, last ? 3 : 0);
  }
  if (o.decks.empty()) add8(b, 3), add8(b, 3);
  add8(b, 4), add8(b, 4);  // empty tail list
  return b;
}

Bytes buildOutlines(const Database& db) {
  int maxP = -1;
  for (int k : {kShip, kSub})
    for (const Record& r : db.recs[k])
      if (r.picture < 768) maxP = std::max(maxP, r.picture);
  Bytes out(size_t(maxP + 1) * 8, 0);
  for (int k : {kShip, kSub})
    for (const Record& r : db.recs[k]) {
      if (r.picture >= 768) continue;
      Bytes o = encodeOutline(classOutline(r), r);
      // The offset is taken before the outline is appended and counts from the start of the
      // resource. Picture numbers without a class keep a zero entry; when two classes share a
      // number, the later one's entry replaces the earlier.
      put32(out, size_t(r.picture) * 8, out.size());
      put32(out, size_t(r.picture) * 8 + 4, o.size());
      addBytes(out, o);
    }
  if (out.size() > 65535) fail("ships.yaml", "outlines", "outlines too large for resource 72");
  return out;
}

}  // namespace bscomp
