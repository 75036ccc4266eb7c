// The builders of the art library's items, each from the art sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/artbuild/ArtCanvas.h"
#include "tools/artbuild/ArtFormats.h"
#include "tools/artbuild/ArtPalette.h"
#include "tools/artbuild/ArtParams.h"
#include "tools/artbuild/ArtScript.h"

struct ArtInputs {
  Palette pal;
  ArtSources src;
  std::vector<ParamRecord> params;
};

// The record of that kind and id in the parameter sources, or nullptr.
const ParamRecord* FindParams(const ArtInputs& in, const std::string& kind, const std::string& id);

// Icon sheet geometry: 16 x 16 icons, one row per icon index, image columns of the two styles
// and sides, masks 16 to the right, the alternate group symbols 127 to the right.
constexpr int kIconSize = 16;
constexpr int kIconRows = 12;
constexpr int kIconSheetWidth = 240;
constexpr int kIconSheetHeight = kIconRows * kIconSize;
constexpr int kAlternateOffset = 127;
int IconColumn(int style, int side, bool alternate);

// The icon sheet from the pictures "stylized.N" and "vud.N" (N = icon row), drawn once per side.
bool BuildIconSheet(const ArtInputs& in, Canvas* sheet, std::string* error);

// A sprite sheet: frames stacked vertically, each frame's image at the left and its mask
// (white where transparent, black under the sprite) right beside it; the sheet's width is
// rounded up to a multiple of 4. Kind is "explosion",
// "splash" or "fire"; sizes and frame counts come from the "sprite" records.
bool BuildSpriteSheet(const ArtInputs& in, const std::string& kind, Canvas* sheet,
                      std::string* error);

// A land mask of map pixels: nonzero is land.
struct LandMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> cells;
};
// A made-up coastline of the given size for maps that have no mask of their own.
LandMask SyntheticLandMask(int width, int height, std::uint32_t seed);
// A textured land picture: one texel per 2 x 2 map pixels, coloured by the distance from the
// coast, for the mask given.
bool BuildTexture(const ArtInputs& in, const ParamRecord& rec, const LandMask& mask, Canvas* out,
                  std::string* error);

// A sound effect from its "wave" record: samples in -1..1 at *rate.
bool BuildWave(const ParamRecord& rec, std::vector<double>* samples, int* rate,
               std::string* error);
// A song from its "song" record as a standard MIDI file.
bool BuildSong(const ParamRecord& rec, Bytes* midi, std::string* error);

// The C++ source of the program's own pictures: a table of ProgramResource entries.
struct ProgramItem {
  std::string type;  // "BITMAP" or "ICON"
  int id = 0;        // 0 when named
  std::string name;  // empty when numbered
  Bytes data;
};
std::string ProgramArtSource(const std::vector<ProgramItem>& items);
