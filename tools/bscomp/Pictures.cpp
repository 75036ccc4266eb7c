/*
 * Holds the palette shared by the picture code and finds the entry nearest to a colour. It starts
 * as the static palette, so loading has to come before lookups meant for the design colours.
 */
#include "tools/bscomp/Pictures.h"

#include <fstream>
#include <sstream>

#include "tools/bscomp/Source.h"

namespace bscomp {

namespace {
Palette gPalette = StaticPalette();
}

void loadDesignPalette(const std::string& path, const std::string& shownName) {
  std::ifstream f(path);
  if (!f) fail(shownName, "", "palette source not found");
  std::stringstream ss;
  ss << f.rdbuf();
  std::string error;
  Palette p;
  if (!ParsePalette(ss.str(), &p, &error)) fail(shownName, "", error);
  gPalette = p;
}

const Palette& designPalette() { return gPalette; }

std::uint8_t nearestColour(Rgb c) {
  const auto& p = gPalette.entries;
  int best = kFirstDesignEntry;
  long bestD = -1;
  for (int i = kFirstDesignEntry; i <= kLastDesignEntry; i++) {
    long dr = long(p[i].r) - c.r, dg = long(p[i].g) - c.g, db = long(p[i].b) - c.b;
    // Green differences weigh most and blue least; on a tie the lowest entry stays.
    long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (bestD < 0 || d < bestD) bestD = d, best = i;
  }
  return std::uint8_t(best);
}

}  // namespace bscomp
