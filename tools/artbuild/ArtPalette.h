// The design palette shared by the map palette (bitmap 320), the splash and box art, the icon
// sheet, the sprites, the textured land and the program's own pictures.
//
// Entries 0..9 and 246..255 hold the platform's twenty static colours (the loader replaces them
// anyway); the design colours fill 10..245 in the order of the palette source, a named ramp at a
// time. Pictures name colours as "ramp" (its middle), "ramp.k" (entry k of the ramp) or by the
// static names "black" and "white".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

struct PaletteRamp {
  std::string name;
  int first = 0;  // palette index of its first entry
  int count = 0;
};

struct Palette {
  std::array<Rgb, 256> entries{};
  std::vector<PaletteRamp> ramps;
};

constexpr int kFirstDesignEntry = 10;
constexpr int kLastDesignEntry = 245;
constexpr std::uint8_t kBlackIndex = 0;
constexpr std::uint8_t kWhiteIndex = 255;

// The twenty static colours at 0..9 and 246..255; the entries between are black.
Palette StaticPalette();

// Parses the palette source: one ramp a line, "name count r g b [r g b ...]" (further colours
// make a ramp through them, spread evenly), '#' starts a comment. Fails (false, message in *error)
// on a bad line, a duplicate name, more than 236 design colours or a pure black design colour.
// Design entries left over repeat the last colour given.
bool ParsePalette(const std::string& text, Palette* out, std::string* error);

// The ramp of that name, or nullptr.
const PaletteRamp* FindRamp(const Palette& pal, const std::string& name);
// Colour name to palette index: "black", "white", "ramp", "ramp.k"; -1 when unknown.
int ColourIndex(const Palette& pal, const std::string& name);
// The ramp entry at t in 0..1 with the 4 x 4 ordered dither of pixel (x, y) between neighbours.
std::uint8_t RampDither(const PaletteRamp& ramp, double t, int x, int y);
