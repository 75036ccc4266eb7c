/*
 * Reads the art language and draws from it. ParseArtSource sorts the text into pictures, shapes
 * and glyphs but checks only the block structure; wrong command arguments are reported when the
 * block is drawn. RenderPicture makes a canvas and hands the picture to RunBlock, whose Runner
 * maps coordinates by offset, scale and flip before it draws. A "use" command calls RunBlock again
 * for a shape, and errors gain context at each level on the way out. The context's palette and
 * sources must be set before drawing.
 */
#include "tools/artbuild/ArtScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {
std::vector<std::string> SplitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The whole word must be a finite number, so "12px" fails. *out may be overwritten even then.
bool ParseNumber(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(*out);
}

// A point is one word such as 3,4 without spaces. In 1,2,3 the second half is "2,3", which is no
// number, so it fails.
bool ParsePoint(const std::string& s, ArtPoint* out) {
  size_t comma = s.find(',');
  if (comma == std::string::npos) return false;
  return ParseNumber(s.substr(0, comma), &out->x) && ParseNumber(s.substr(comma + 1), &out->y);
}
}  // namespace

// Adds to *into, so duplicate names are also caught against earlier calls on the same sources.
// Blocks read before an error stay there.
bool ParseArtSource(const std::string& text, const std::string& fileName, ArtSources* into,
                    std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // The block being filled, or null between blocks. No block is added while it is set, so the
  // pointer stays valid.
  ScriptBlock* open = nullptr;
  auto fail = [&](const std::string& why) {
    *error = fileName + ":" + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // '#' cuts the line wherever it stands, so it can be neither a glyph nor part of a text.
    std::vector<std::string> w = SplitWords(line.substr(0, line.find('#')));
    if (w.empty()) continue;
    // Inside a block any line but "end" is stored as a command. After a forgotten "end" the next
    // header is stored too and fails only when drawn.
    if (open) {
      if (w[0] == "end") {
        open = nullptr;
        continue;
      }
      ScriptCommand cmd;
      cmd.line = lineNo;
      // "s1 rect ..." is stored as side 1 with words beginning at rect, so Run finds the command
      // name at word 0 either way.
      if (w[0] == "s0" || w[0] == "s1") {
        cmd.side = w[0][1] - '0';
        w.erase(w.begin());
        if (w.empty()) return fail("side prefix without a command");
      }
      cmd.words = w;
      open->commands.push_back(cmd);
      continue;
    }
    if (w[0] == "picture") {
      double width = 0, height = 0;
      // Fractions pass this check and are cut off below: 10.5 becomes 10.
      if (w.size() != 4 || !ParseNumber(w[2], &width) || !ParseNumber(w[3], &height) ||
          width < 1 || height < 1 || width > 4096 || height > 4096)
        return fail("expected: picture NAME WIDTH HEIGHT");
      if (into->pictures.count(w[1])) return fail("duplicate picture " + w[1]);
      open = &into->pictures[w[1]];
      open->name = w[1];
      open->width = static_cast<int>(width);
      open->height = static_cast<int>(height);
    } else if (w[0] == "shape") {
      if (w.size() != 2) return fail("expected: shape NAME");
      if (into->shapes.count(w[1])) return fail("duplicate shape " + w[1]);
      open = &into->shapes[w[1]];
      open->name = w[1];
    } else if (w[0] == "glyph") {
      // A glyph is complete on its one line and takes no "end". A later definition of the same
      // character replaces the earlier one.
      if (w.size() < 3 || w[1].size() != 1) return fail("expected: glyph C points");
      std::vector<std::vector<ArtPoint>> strokes(1);
      for (size_t i = 2; i < w.size(); ++i) {
        // Lifts the pen: the points that follow start a new stroke.
        if (w[i] == "|") {
          strokes.emplace_back();
          continue;
        }
        ArtPoint p;
        if (!ParsePoint(w[i], &p)) return fail("bad point " + w[i]);
        strokes.back().push_back(p);
      }
      into->glyphs[w[1][0]] = strokes;
    } else {
      return fail("unknown block " + w[0]);
    }
  }
  if (open) return fail("block " + open->name + " has no end");
  return true;
}

namespace {
// The state of one RunBlock call. Run sets cmd before anything else, because Fail takes its line
// number, and Numbers and Points their words, from it.
struct Runner {
  const DrawContext& ctx;
  Canvas& c;
  double dx, dy, scale;
  bool flip;
  int depth;
  std::string* error;
  const ScriptCommand* cmd = nullptr;

  bool Fail(const std::string& why) {
    *error = "line " + std::to_string(cmd ? cmd->line : 0) + ": " + why;
    return false;
  }
  // Flip mirrors about the block's own x = 0, before scale and offset: x = 3 at scale 2 and dx 10
  // lands on 4 when flipped, on 16 when not.
  ArtPoint Map(ArtPoint p) const {
    return {dx + (flip ? -p.x : p.x) * scale, dy + p.y * scale};
  }
  bool Colour(const std::string& name, std::uint8_t* out) {
    std::string n = name;
    if (n == "side" || n.rfind("side.", 0) == 0) {
      if (ctx.side < 0 || ctx.side >= static_cast<int>(ctx.sideRamps.size()))
        return Fail("no side ramp for side " + std::to_string(ctx.side));
      // Keeps what follows "side": if the side's ramp is red, "side.2" becomes "red.2" and "side"
      // becomes "red".
      n = ctx.sideRamps[ctx.side] + n.substr(4);
    }
    int i = ColourIndex(*ctx.pal, n);
    if (i < 0) return Fail("unknown colour " + name);
    *out = static_cast<std::uint8_t>(i);
    return true;
  }
  bool Numbers(size_t from, size_t count, double* out) {
    const auto& w = cmd->words;
    if (w.size() < from + count) return Fail("too few arguments to " + w[0]);
    for (size_t i = 0; i < count; ++i)
      if (!ParseNumber(w[from + i], &out[i])) return Fail("bad number " + w[from + i]);
    return true;
  }
  // The points come out already mapped to the canvas, so callers must not map them again.
  bool Points(size_t from, std::vector<ArtPoint>* out) {
    const auto& w = cmd->words;
    for (size_t i = from; i < w.size(); ++i) {
      ArtPoint p;
      if (!ParsePoint(w[i], &p)) return Fail("bad point " + w[i]);
      out->push_back(Map(p));
    }
    return true;
  }
  const PaletteRamp* Ramp(const std::string& name) {
    const PaletteRamp* r = FindRamp(*ctx.pal, name);
    if (!r) Fail("unknown ramp " + name);
    return r;
  }
  bool Run(const ScriptCommand& command);
};

bool Runner::Run(const ScriptCommand& command) {
  cmd = &command;
  // A command for the other side counts as done, and its arguments are not checked. A negative
  // side draws for both.
  if (command.side >= 0 && command.side != ctx.side) return true;
  const auto& w = command.words;
  const std::string& op = w[0];
  std::uint8_t col = 0;
  // Must hold the longest list Numbers is asked for, the nine values of noise.
  double n[10];
  if (op == "clear") {
    if (w.size() != 2) return Fail("expected: clear C");
    if (!Colour(w[1], &col)) return false;
    std::fill(c.pixels.begin(), c.pixels.end(), col);
  } else if (op == "rect" || op == "frame") {
    if (w.size() != 6) return Fail("expected: " + op + " C x y w h");
    if (!Colour(w[1], &col) || !Numbers(2, 4, n)) return false;
    // Mapped corners are sorted because flip swaps left and right. Rounding corners instead of
    // sizes keeps neighbours gapless: at scale 1.5, cells 0..1 and 1..2 cover 0..2 and 2..3.
    ArtPoint a = Map({n[0], n[1]}), b = Map({n[0] + n[2], n[1] + n[3]});
    int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
    int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
    int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
    int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
    if (op == "rect")
      FillRect(c, x0, y0, x1 - x0, y1 - y0, col);
    else
      FrameRect(c, x0, y0, x1 - x0, y1 - y0, col);
  } else if (op == "pixel" || op == "poly") {
    std::vector<ArtPoint> pts;
    if (w.size() < 3) return Fail("expected: " + op + " C points");
    if (!Colour(w[1], &col) || !Points(2, &pts)) return false;
    if (op == "poly") {
      if (pts.size() < 3) return Fail("a polygon needs 3 points");
      FillPolygon(c, pts, col);
    } else {
      // Floor picks the pixel containing the point. A plain cast would pull -0.5 to 0 and draw it
      // on the edge instead of outside.
      for (ArtPoint p : pts)
        PutPixel(c, static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), col);
    }
  } else if (op == "line") {
    std::vector<ArtPoint> pts;
    if (w.size() < 5) return Fail("expected: line C pen points");
    if (!Colour(w[1], &col) || !Numbers(2, 1, n) || !Points(3, &pts)) return false;
    // The pen is kept at 1 or more so that lines survive a small scale.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      DrawLine(c, pts[i], pts[i + 1], col, std::max(1.0, n[0] * scale));
  } else if (op == "ellipse") {
    if (w.size() != 6) return Fail("expected: ellipse C cx cy rx ry");
    if (!Colour(w[1], &col) || !Numbers(2, 4, n)) return false;
    ArtPoint p = Map({n[0], n[1]});
    FillEllipse(c, p.x, p.y, n[2] * scale, n[3] * scale, col);
  } else if (op == "ring") {
    if (w.size() != 7) return Fail("expected: ring C pen cx cy rx ry");
    if (!Colour(w[1], &col) || !Numbers(2, 5, n)) return false;
    ArtPoint p = Map({n[1], n[2]});
    FrameEllipse(c, p.x, p.y, n[3] * scale, n[4] * scale, col, std::max(1.0, n[0] * scale));
  } else if (op == "vgrad") {
    if (w.size() != 4 && w.size() != 6) return Fail("expected: vgrad RAMP y0 y1 [t0 t1]");
    const PaletteRamp* r = Ramp(w[1]);
    if (!r || !Numbers(2, w.size() - 2, n)) return false;
    double t0 = w.size() == 6 ? n[2] : 0, t1 = w.size() == 6 ? n[3] : 1;
    // Only y is mapped; the gradient fills the full canvas width, wherever the shape is placed.
    int y0 = static_cast<int>(std::lround(Map({0, n[0]}).y));
    int y1 = static_cast<int>(std::lround(Map({0, n[1]}).y));
    for (int y = y0; y < y1; ++y) {
      // Dividing by the row count less one makes the last row reach t1: of 5 rows, row 4 gives 4 /
      // 4. The max covers a single row.
      double t = t0 + (t1 - t0) * (y - y0) / std::max(1, y1 - y0 - 1);
      for (int x = 0; x < c.width; ++x) PutPixel(c, x, y, RampDither(*r, t, x, y));
    }
  } else if (op == "noise") {
    if (w.size() != 11) return Fail("expected: noise RAMP x y w h cellx celly t0 t1 seed");
    const PaletteRamp* r = Ramp(w[1]);
    if (!r || !Numbers(2, 9, n)) return false;
    ArtPoint a = Map({n[0], n[1]}), b = Map({n[0] + n[2], n[1] + n[3]});
    auto seed = static_cast<std::uint32_t>(n[8]);
    // Only the x ends are sorted, since flip leaves the order of y alone.
    for (int y = static_cast<int>(std::lround(a.y)); y < std::lround(b.y); ++y)
      for (int x = static_cast<int>(std::lround(std::min(a.x, b.x)));
           x < std::lround(std::max(a.x, b.x)); ++x) {
        // Dividing by separate cell sizes allows stretched noise, so the cell passed is 1. The
        // samples use canvas coordinates, so the pattern does not move or scale with the shape.
        double v = FractalNoise(x / std::max(n[4], 0.01), y / std::max(n[5], 0.01), 1.0, 4, seed);
        PutPixel(c, x, y, RampDither(*r, n[6] + (n[7] - n[6]) * v, x, y));
      }
  } else if (op == "text") {
    if (w.size() < 7) return Fail("expected: text C x y height pen WORDS");
    if (!Colour(w[1], &col) || !Numbers(2, 4, n)) return false;
    std::string s;
    // The words are rejoined with single spaces, so wider gaps in the source are lost.
    for (size_t i = 6; i < w.size(); ++i) s += (i > 6 ? " " : "") + w[i];
    // Only the start is mapped; under flip the text moves, but its letters still run left to
    // right.
    ArtPoint p = Map({n[0], n[1]});
    std::string why;
    if (!DrawText(ctx, c, s, p.x, p.y, n[2] * scale, n[3] * scale, col, &why)) return Fail(why);
  } else if (op == "use") {
    if (w.size() != 5 && !(w.size() == 6 && w[5] == "flip"))
      return Fail("expected: use SHAPE dx dy scale [flip]");
    auto it = ctx.src->shapes.find(w[1]);
    if (it == ctx.src->shapes.end()) return Fail("unknown shape " + w[1]);
    if (!Numbers(2, 3, n)) return false;
    // Ends a shape that uses itself, directly or through others. The picture is at depth 0, so
    // shapes run at depths 1 to 9.
    if (depth > 8) return Fail("shapes nested too deeply");
    ArtPoint p = Map({n[0], n[1]});
    // The inner message needs its own string, because Fail writes the prefixed one to *error.
    std::string why;
    // A flip inside a flipped shape cancels out, and scales multiply.
    if (!RunBlock(ctx, it->second, c, p.x, p.y, n[2] * scale, flip != (w.size() == 6), depth + 1,
                  &why))
      return Fail("in shape " + w[1] + ": " + why);
  } else {
    return Fail("unknown command " + op);
  }
  return true;
}
}  // namespace

bool RunBlock(const DrawContext& ctx, const ScriptBlock& block, Canvas& c, double dx, double dy,
              double scale, bool flip, int depth, std::string* error) {
  error->clear();
  Runner r{ctx, c, dx, dy, scale, flip, depth, error};
  // Stops at the first failing command; what was drawn before it stays on the canvas.
  for (const ScriptCommand& cmd : block.commands)
    if (!r.Run(cmd)) return false;
  return true;
}

bool RenderPicture(const DrawContext& ctx, const std::string& name, Canvas* out,
                   std::string* error) {
  auto it = ctx.src->pictures.find(name);
  if (it == ctx.src->pictures.end()) {
    *error = "no picture " + name + " in the art sources";
    return false;
  }
  *out = MakeCanvas(it->second.width, it->second.height, 0);
  // A picture starts unshifted and at scale 1. On failure *out holds the part drawn so far.
  if (!RunBlock(ctx, it->second, *out, 0, 0, 1, false, 0, error)) {
    *error = "picture " + name + ": " + *error;
    return false;
  }
  return true;
}

bool DrawText(const DrawContext& ctx, Canvas& c, const std::string& text, double x, double y,
              double height, double pen, std::uint8_t colour, std::string* error) {
  // Glyph points are in sixths of the height, and each character, a space included, advances 6
  // units: at height 12 a unit is 2 and the step 12.
  double unit = height / 6.0;
  for (char ch : text) {
    if (ch != ' ') {
      auto it = ctx.src->glyphs.find(ch);
      if (it == ctx.src->glyphs.end()) {
        *error = std::string("no glyph for '") + ch + "'";
        return false;
      }
      for (const auto& stroke : it->second) {
        // A stroke of one point becomes a line of no length, which leaves a dot; the loop below
        // draws nothing for it.
        if (stroke.size() == 1)
          DrawLine(c, {x + stroke[0].x * unit, y + stroke[0].y * unit},
                   {x + stroke[0].x * unit, y + stroke[0].y * unit}, colour, pen);
        // Written as i + 1 < size because size() - 1 would wrap round for an empty stroke.
        for (size_t i = 0; i + 1 < stroke.size(); ++i)
          DrawLine(c, {x + stroke[i].x * unit, y + stroke[i].y * unit},
                   {x + stroke[i + 1].x * unit, y + stroke[i + 1].y * unit}, colour, pen);
      }
    }
    x += 6 * unit;
  }
  return true;
}
