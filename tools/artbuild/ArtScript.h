// The drawing language of the art sources.
//
// A source file holds blocks and glyphs, '#' starting a comment:
//   picture NAME WIDTH HEIGHT ... end     a picture drawn on a canvas of that size (index 0)
//   shape NAME ... end                    commands placed by "use" in pictures and other shapes
//   glyph C x,y x,y | x,y x,y ...         a letter of the stroke font on a 4 x 6 grid
// Commands inside a block (coordinates may be fractional; C is a colour name of the palette or
// "side", "side.k" for the ramp of the side being drawn):
//   clear C | rect C x y w h | frame C x y w h | pixel C x,y ...
//   line C pen x,y x,y ... | poly C x,y x,y ... | ellipse C cx cy rx ry | ring C pen cx cy rx ry
//   vgrad RAMP y0 y1 [t0 t1]             dithered vertical ramp across the picture's width
//   noise RAMP x y w h cellx celly t0 t1 seed   dithered fractal noise mapped to the ramp
//   text C x y height pen WORDS...      stroke-font text, top-left at (x, y)
//   use SHAPE dx dy scale [flip]         the shape moved, scaled and optionally mirrored in x
// A command prefixed by "s0" or "s1" runs only when drawing for side 0 or side 1.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/artbuild/ArtCanvas.h"
#include "tools/artbuild/ArtPalette.h"

struct ScriptCommand {
  int line = 0;
  int side = -1;  // -1 every side
  std::vector<std::string> words;
};

struct ScriptBlock {
  std::string name;
  int width = 0;  // pictures only
  int height = 0;
  std::vector<ScriptCommand> commands;
};

struct ArtSources {
  std::map<std::string, ScriptBlock> pictures;
  std::map<std::string, ScriptBlock> shapes;
  std::map<char, std::vector<std::vector<ArtPoint>>> glyphs;
};

// Adds the blocks and glyphs of one source text; fails on a malformed block or a duplicate name.
bool ParseArtSource(const std::string& text, const std::string& fileName, ArtSources* into,
                    std::string* error);

struct DrawContext {
  const Palette* pal = nullptr;
  const ArtSources* src = nullptr;
  int side = 0;  // the side whose ramp "side" names
  std::vector<std::string> sideRamps = {"blue", "red"};
};

// Draws a picture of the sources onto a fresh canvas of its size.
bool RenderPicture(const DrawContext& ctx, const std::string& name, Canvas* out,
                   std::string* error);
// Runs a block's commands onto an existing canvas with a transform.
bool RunBlock(const DrawContext& ctx, const ScriptBlock& block, Canvas& c, double dx, double dy,
              double scale, bool flip, int depth, std::string* error);
// Stroke-font text; returns false when a character has no glyph (a space always has one).
bool DrawText(const DrawContext& ctx, Canvas& c, const std::string& text, double x, double y,
              double height, double pen, std::uint8_t colour, std::string* error);
