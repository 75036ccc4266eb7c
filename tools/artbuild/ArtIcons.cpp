// The icon sheet and the sprite sheets of the hit animations.
#include <algorithm>
#include <cmath>

#include "tools/artbuild/ArtBuild.h"

const ParamRecord* FindParams(const ArtInputs& in, const std::string& kind, const std::string& id) {
  for (const ParamRecord& r : in.params)
    if (r.kind == kind && r.id == id) return &r;
  return nullptr;
}

int IconColumn(int style, int side, bool alternate) {
  return (style ? 64 : 0) + (side ? 32 : 0) + (alternate ? kAlternateOffset : 0);
}

namespace {
// Mask of one 16 x 16 image: white where it is transparent, black under it.
void PutMask(Canvas& sheet, int col, int row) {
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) {
      bool clear = GetPixel(sheet, col + x, row + y) == 0;
      PutPixel(sheet, col + kIconSize + x, row + y, clear ? kWhiteIndex : kBlackIndex);
    }
}

// A dark rim round the drawn pixels, inside the 16 x 16 cell, so that the symbols stand out
// on light and dark water alike.
void Outline(Canvas& icon, std::uint8_t rim) {
  Canvas src = icon;
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x)
      if (GetPixel(src, x, y) == 0 &&
          (GetPixel(src, x - 1, y) || GetPixel(src, x + 1, y) || GetPixel(src, x, y - 1) ||
           GetPixel(src, x, y + 1)))
        PutPixel(icon, x, y, rim);
}

// The group symbol used while the Group window is zoomed in: the icon inside corner brackets,
// kept off its first column, which the sheet shares with a mask column.
Canvas AlternateIcon(const Canvas& icon, std::uint8_t bracket) {
  Canvas alt = icon;
  for (int y = 0; y < kIconSize; ++y) PutPixel(alt, 0, y, 0);
  const int lo = 1, hi = kIconSize - 1;
  for (int k = 0; k < 4; ++k) {
    PutPixel(alt, lo + k, 0, bracket);
    PutPixel(alt, hi - k, 0, bracket);
    PutPixel(alt, lo + k, hi, bracket);
    PutPixel(alt, hi - k, hi, bracket);
    PutPixel(alt, lo, k, bracket);
    PutPixel(alt, hi, k, bracket);
    PutPixel(alt, lo, hi - k, bracket);
    PutPixel(alt, hi, hi - k, bracket);
  }
  return alt;
}
}  // namespace

bool BuildIconSheet(const ArtInputs& in, Canvas* sheet, std::string* error) {
  *sheet = MakeCanvas(kIconSheetWidth, kIconSheetHeight, 0);
  static const char* const kStyles[2] = {"stylized", "vud"};
  DrawContext ctx;
  ctx.pal = &in.pal;
  ctx.src = &in.src;
  int rimIndex = ColourIndex(in.pal, "grey.1");
  if (rimIndex < 0) {
    *error = "the palette has no grey.1 for the icon rims";
    return false;
  }
  const auto rim = static_cast<std::uint8_t>(rimIndex);
  for (int row = 0; row < kIconRows; ++row)
    for (int style = 0; style < 2; ++style)
      for (int side = 0; side < 2; ++side) {
        ctx.side = side;
        Canvas icon;
        std::string name = std::string(kStyles[style]) + "." + std::to_string(row);
        if (!RenderPicture(ctx, name, &icon, error)) return false;
        if (icon.width != kIconSize || icon.height != kIconSize) {
          *error = name + " is not 16 x 16";
          return false;
        }
        Outline(icon, rim);
        int col = IconColumn(style, side, false);
        // The last VUD icon's mask ends on the column where the alternate symbols begin;
        // that column stays black, so this icon is drawn 15 pixels wide.
        if (style == 1 && side == 1)
          for (int y = 0; y < kIconSize; ++y) PutPixel(icon, kIconSize - 1, y, 0);
        Blit(*sheet, icon, col, row * kIconSize, -1);
        PutMask(*sheet, col, row * kIconSize);
        std::uint8_t bracket = static_cast<std::uint8_t>(
            ColourIndex(in.pal, (side ? std::string("red") : std::string("blue")) + ".2"));
        Canvas alt = AlternateIcon(icon, bracket);
        Blit(*sheet, alt, IconColumn(style, side, true), row * kIconSize, 0);
      }
  for (int y = 0; y < kIconSheetHeight; ++y) PutPixel(*sheet, kAlternateOffset, y, 0);
  return true;
}

namespace {
struct SpriteGeometry {
  int width = 0, height = 0, frames = 0;
  std::uint32_t seed = 1;
};

bool SpriteParams(const ArtInputs& in, const std::string& kind, SpriteGeometry* g,
                  std::string* error) {
  const ParamRecord* r = FindParams(in, "sprite", kind);
  if (!r) {
    *error = "no sprite record " + kind;
    return false;
  }
  int seed = 1;
  if (!ParamInt(*r, "width", 0, 4, 256, &g->width, error) ||
      !ParamInt(*r, "height", 0, 4, 256, &g->height, error) ||
      !ParamInt(*r, "frames", 0, 1, 64, &g->frames, error) ||
      !ParamInt(*r, "seed", 1, 0, 1 << 30, &seed, error))
    return false;
  g->seed = static_cast<std::uint32_t>(seed);
  return true;
}

const PaletteRamp* NeedRamp(const ArtInputs& in, const char* name, std::string* error) {
  const PaletteRamp* r = FindRamp(in.pal, name);
  if (!r) *error = std::string("the palette has no ramp ") + name;
  return r;
}

// A fireball growing and turning to smoke: t runs 0..1 over the frames.
void ExplosionFrame(Canvas& f, double t, std::uint32_t seed, const PaletteRamp& fire,
                    const PaletteRamp& smoke) {
  double cx = f.width / 2.0, cy = f.height / 2.0;
  double r = (0.45 + 0.55 * std::sqrt(t)) * std::min(cx, cy) * 1.15;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      double dx = (x + 0.5 - cx) / (r * f.width / f.height * 0.85), dy = (y + 0.5 - cy) / r;
      double d = std::sqrt(dx * dx + dy * dy);
      double n = FractalNoise(x + 31 * t, y - 17 * t, 4.0, 3, seed);
      double edge = d + (n - 0.5) * 0.7;
      if (edge >= 1.0) continue;
      double heat = (1.0 - edge) * (1.25 - 1.1 * t) + (n - 0.5) * 0.3;
      if (heat > 0.18)
        PutPixel(f, x, y, RampDither(fire, heat, x, y));
      else if (t > 0.3)
        PutPixel(f, x, y, RampDither(smoke, 0.3 + n * 0.6, x, y));
      else
        PutPixel(f, x, y, RampDither(fire, 0.1, x, y));
    }
}

// A plume of water thrown up and falling back: a peaked column over a ring of foam, thinning
// into spray in the later frames.
void SplashFrame(Canvas& f, double t, std::uint32_t seed, const PaletteRamp& foam) {
  const double kPi = 3.14159265358979;
  double cx = f.width / 2.0, base = f.height - 1.0;
  double rise = 0.45 + 0.55 * std::sin(kPi * t);
  double sigma = 2.5 + 5.0 * t;
  double ringW = 6 + 12 * t;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      double dx = x + 0.5 - cx, hb = base - y;
      double n = FractalNoise(x * 1.3, y + 11 * t, 3.0, 3, seed);
      double n2 = FractalNoise(x * 2.1 + 40 * t, y * 2.1, 2.0, 2, seed + 3);
      double profile = (base - 1) * rise * (0.85 * std::exp(-(dx * dx) / (sigma * sigma)) + 0.12) *
                       (0.75 + 0.5 * n);
      bool column = hb < profile && std::fabs(dx) < sigma * 2.4;
      double ring = std::fabs(dx) / ringW + hb / 3.0;
      bool foamRing = ring < 1.0 && hb < 3;
      if (!column && !foamRing) continue;
      if (column && !foamRing && t > 0.45 && n2 < (t - 0.45) * 1.1) continue;
      double light = column ? 0.35 + 0.65 * std::min(1.0, hb / std::max(profile, 1.0) + 0.2) *
                                         (1.0 - std::min(std::fabs(dx) / (sigma * 2.4), 1.0) * 0.6)
                            : 0.8;
      PutPixel(f, x, y, RampDither(foam, light + (n2 - 0.5) * 0.3, x, y));
    }
}

// Flames licking upward; the frames go round a circle in noise space, so they loop.
void FireFrame(Canvas& f, double t, std::uint32_t seed, const PaletteRamp& fire,
               const PaletteRamp& smoke) {
  double ox = 7 * std::cos(6.2831853 * t), oy = 7 * std::sin(6.2831853 * t);
  double cx = f.width / 2.0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      double h = 1.0 - (y + 0.5) / f.height;  // 0 at the bottom
      double n = FractalNoise(x * 1.0 + ox, y * 0.7 + oy, 4.0, 3, seed);
      double across = std::fabs(x + 0.5 - cx) / (cx * (1.0 - 0.55 * h));
      double body = 1.0 - across - h * 0.9 + (n - 0.5) * 1.1;
      if (body > 0.05)
        PutPixel(f, x, y, RampDither(fire, body * 1.4 + 0.1, x, y));
      else if (body > -0.25 && h > 0.45 && n > 0.5)
        PutPixel(f, x, y, RampDither(smoke, 0.2 + n * 0.5, x, y));
    }
}
}  // namespace

bool BuildSpriteSheet(const ArtInputs& in, const std::string& kind, Canvas* sheet,
                      std::string* error) {
  SpriteGeometry g;
  if (!SpriteParams(in, kind, &g, error)) return false;
  const PaletteRamp* fire = NeedRamp(in, "fire", error);
  const PaletteRamp* smoke = NeedRamp(in, "smoke", error);
  const PaletteRamp* foam = NeedRamp(in, "foam", error);
  if (!fire || !smoke || !foam) return false;
  // Rows of a sheet are kept a multiple of 4 pixels wide, so that its stored rows are exactly its
  // width apart; the columns past the masks are not part of any frame.
  *sheet = MakeCanvas((2 * g.width + 3) / 4 * 4, g.frames * g.height, 0);
  for (int k = 0; k < g.frames; ++k) {
    Canvas f = MakeCanvas(g.width, g.height, 0);
    double t = g.frames > 1 ? static_cast<double>(k) / (g.frames - 1) : 0.0;
    if (kind == "explosion") {
      ExplosionFrame(f, t, g.seed, *fire, *smoke);
    } else if (kind == "splash") {
      SplashFrame(f, t, g.seed, *foam);
    } else if (kind == "fire") {
      FireFrame(f, static_cast<double>(k) / g.frames, g.seed, *fire, *smoke);
    } else {
      *error = "unknown sprite " + kind;
      return false;
    }
    int y0 = k * g.height;
    Blit(*sheet, f, 0, y0, -1);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        PutPixel(*sheet, g.width + x, y0 + y, GetPixel(f, x, y) ? kBlackIndex : kWhiteIndex);
  }
  return true;
}
