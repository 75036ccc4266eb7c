/*
 * Turns the palette text into a 256-entry colour table with named ramps, and turns names and ramp
 * positions back into indexes. ParsePalette starts from the static colours and lays the ramps one
 * after another between them. ColourIndex and RampDither then work only from a ramp's first index
 * and count.
 */
#include "tools/artbuild/ArtPalette.h"

#include "tools/artbuild/ArtCanvas.h"

#include <algorithm>
#include <cmath>
#include <sstream>

Palette StaticPalette() {
  static const Rgb kLow[10] = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128},   {128, 0, 128},   {0, 128, 128}, {192, 192, 192},
                               {192, 220, 192}, {166, 202, 240}};
  static const Rgb kHigh[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                {0, 255, 255},   {255, 255, 255}};
  Palette pal;
  for (int i = 0; i < 10; ++i) {
    pal.entries[i] = kLow[i];
    pal.entries[246 + i] = kHigh[i];
  }
  return pal;
}

bool ParsePalette(const std::string& text, Palette* out, std::string* error) {
  // Built in a local copy, so *out keeps its old contents when a line fails.
  Palette pal = StaticPalette();
  int next = kFirstDesignEntry;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    *error = "palette line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    line = line.substr(0, line.find('#'));
    std::istringstream ls(line);
    std::string name;
    if (!(ls >> name)) continue;
    int count = 0;
    std::vector<int> v;
    int x = 0;
    if (!(ls >> count)) return fail("missing count");
    while (ls >> x) v.push_back(x);
    // The loop above stops at the end of the line or at a word that is no number; only the first
    // leaves the stream at its end.
    if (!ls.eof()) return fail("bad number");
    if (v.empty() || v.size() % 3 != 0) return fail("expected colours of three components");
    for (int c : v)
      if (c < 0 || c > 255) return fail("colour component out of 0..255");
    if (count < 1) return fail("count must be at least 1");
    // Black and white are refused because ColourIndex answers them before it looks at the ramps.
    if (FindRamp(pal, name) || name == "black" || name == "white")
      return fail("duplicate name " + name);
    // Checked before any entry is written, which protects the static colours from 246 up: 7
    // colours starting at 240 would end at 246 and fail.
    if (next + count - 1 > kLastDesignEntry) return fail("more than 236 design colours");
    const int stops = static_cast<int>(v.size() / 3);
    for (int k = 0; k < count; ++k) {
      // Position along the stops, spread evenly over the ramp.
      double pos = count > 1 && stops > 1 ? static_cast<double>(k) * (stops - 1) / (count - 1) : 0.0;
      // With 5 entries over two stops, k = 1 gives pos 0.25, so a component going from 0 to 200
      // becomes 50. At the last k both a and b are the final stop, which is reproduced exactly.
      int a = std::min(static_cast<int>(pos), stops - 1), b = std::min(a + 1, stops - 1);
      double t = pos - a;
      auto mix = [&](int comp) {
        return static_cast<std::uint8_t>(std::lround(v[3 * a + comp] + (v[3 * b + comp] - v[3 * a + comp]) * t));
      };
      Rgb c{mix(0), mix(1), mix(2)};
      if (c.r == 0 && c.g == 0 && c.b == 0) return fail("pure black is kept for index 0");
      pal.entries[next + k] = c;
    }
    pal.ramps.push_back({name, next, count});
    next += count;
  }
  if (next == kFirstDesignEntry) {
    *error = "palette has no colours";
    return false;
  }
  for (int i = next; i <= kLastDesignEntry; ++i) pal.entries[i] = pal.entries[next - 1];
  *out = pal;
  return true;
}

// The pointer refers into pal.ramps, so it must not be kept across a change to that vector.
const PaletteRamp* FindRamp(const Palette& pal, const std::string& name) {
  for (const PaletteRamp& r : pal.ramps)
    if (r.name == name) return &r;
  return nullptr;
}

int ColourIndex(const Palette& pal, const std::string& name) {
  if (name == "black") return kBlackIndex;
  if (name == "white") return kWhiteIndex;
  std::string base = name;
  int k = -1;
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    base = name.substr(0, dot);
    std::string num = name.substr(dot + 1);
    // At most three digits pass, so stoi can neither throw nor overflow.
    if (num.empty() || num.size() > 3 || num.find_first_not_of("0123456789") != std::string::npos)
      return -1;
    k = std::stoi(num);
  }
  const PaletteRamp* r = FindRamp(pal, base);
  if (!r) return -1;
  // Still -1 when the name had no number: a ramp of 5 then gives its entry 2.
  if (k < 0) k = r->count / 2;
  if (k >= r->count) return -1;
  return r->first + k;
}

std::uint8_t RampDither(const PaletteRamp& ramp, double t, int x, int y) {
  double pos = std::clamp(t, 0.0, 1.0) * (ramp.count - 1);
  int k = static_cast<int>(std::floor(pos));
  // The fraction in sixteenths is compared with the pixel's threshold: at 0.5 it is 8, so
  // thresholds 0..7 step up to the next entry and 8..15 stay.
  if ((pos - k) * 16 > DitherThreshold(x, y) + 0.5 && k + 1 < ramp.count) ++k;
  return static_cast<std::uint8_t>(ramp.first + k);
}
