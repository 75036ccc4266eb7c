// artbuild: draws and synthesises the art library and the program's own pictures.
//
//   artbuild --sources DIR --out ART_DIR --program-art FILE.cpp [--landmask PNG] [--stamp FILE]
//
// DIR holds palette.txt, the drawing sources (*.art) and the parameter sources (*.params).
// ART_DIR receives BITMAP/<id>.bmp, WAVE/<id>.wav and MIDI/<id>.mid. FILE.cpp receives the
// table of the program's own pictures. The land mask (8-bit greyscale PNG, 0 water, 255 land)
// gives the textured land of the records that name it; without it a made-up coastline is used.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/artbuild/ArtBuild.h"

namespace fs = std::filesystem;

namespace {
// Runs the whole build from the command line. main reads the options, LoadSources fills the
// ArtInputs, and Builder::All empties the output folders, then writes the fixed pictures,
// textures, sounds and songs, and last the C++ table of the program's own pictures. A step that
// fails returns false with its message in the shared error string; the first failure ends the run,
// leaving files already written in place. Exit code 2 means bad options, 1 a failed build.
bool ReadText(const fs::path& p, std::string* out, std::string* error) {
  std::ifstream f(p, std::ios::binary);
  if (!f) {
    *error = "cannot read " + p.string();
    return false;
  }
  std::ostringstream s;
  s << f.rdbuf();
  *out = s.str();
  return true;
}

// Every source file adds to the same ArtInputs, so blocks and records from different files end up
// together. The palette has a fixed name and must exist.
bool LoadSources(const fs::path& dir, ArtInputs* in, std::string* error) {
  std::string text;
  if (!ReadText(dir / "palette.txt", &text, error) || !ParsePalette(text, &in->pal, error))
    return false;
  std::vector<fs::path> files;
  std::error_code ec;
  // With ec passed, a folder that cannot be opened gives an empty range instead of an exception,
  // and the test after the loop reports it. Subfolders are not searched.
  for (const auto& e : fs::directory_iterator(dir, ec)) files.push_back(e.path());
  if (ec) {
    *error = "cannot list " + dir.string();
    return false;
  }
  // Directory order is unspecified; sorting makes the parse order, and with it the record order
  // and the first error reported, the same on each run.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    if (p.extension() == ".art") {
      if (!ReadText(p, &text, error) ||
          !ParseArtSource(text, p.filename().string(), &in->src, error))
        return false;
    } else if (p.extension() == ".params") {
      if (!ReadText(p, &text, error) ||
          !ParseParams(text, p.filename().string(), &in->params, error))
        return false;
    }
  }
  return true;
}

bool LoadLandMask(const std::string& path, int width, int height, LandMask* mask,
                  std::string* error) {
  QImage img;
  if (!img.load(QString::fromStdString(path))) {
    *error = "cannot read the land mask " + path;
    return false;
  }
  // The mask is not scaled: each pixel stands for one map pixel, so a different size is refused.
  if (img.width() != width || img.height() != height) {
    *error = "the land mask " + path + " is " + std::to_string(img.width()) + " x " +
             std::to_string(img.height()) + ", expected " + std::to_string(width) + " x " +
             std::to_string(height);
    return false;
  }
  // After this each pixel is one byte, whatever format the image was stored in, which the row
  // access below depends on.
  img = img.convertToFormat(QImage::Format_Grayscale8);
  mask->width = width;
  mask->height = height;
  mask->cells.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Rows are fetched one by one because QImage pads them to a multiple of four bytes.
    const uchar* row = img.constScanLine(y);
    for (int x = 0; x < width; ++x)
      mask->cells[static_cast<size_t>(y) * width + x] = row[x] >= 128 ? 255 : 0;
  }
  return true;
}

// A record's id as a number in lo..hi; ids name output files, so nothing else is let through.
bool RecordId(const ParamRecord& r, int lo, int hi, int* id, std::string* error) {
  // At most four digits, so std::stoi cannot throw. Other ids become -1, which fails the range
  // test because callers pass a lo above it. Leading zeros pass: "0321" is 321, and file names are
  // built from the number.
  bool digits = !r.id.empty() && r.id.size() <= 4 &&
                r.id.find_first_not_of("0123456789") == std::string::npos;
  *id = digits ? std::stoi(r.id) : -1;
  if (*id < lo || *id > hi) {
    *error = r.kind + " " + r.id + ": the id must be a number in " + std::to_string(lo) + ".." +
             std::to_string(hi);
    return false;
  }
  return true;
}

// Holds what the build steps share. `in`, `out` and `landmask` must be set before All runs;
// `program` gathers the program's own pictures until ProgramArt writes them out.
struct Builder {
  ArtInputs in;
  fs::path out;
  std::string landmask;
  std::string error;
  std::vector<ProgramItem> program;

  bool Bitmap(int id, const Bytes& dib) {
    return WriteFileBytes((out / "BITMAP" / (std::to_string(id) + ".bmp")).string(), BmpFile(dib),
                          &error);
  }
  // Leaves the context's side at 0, so "side" in a picture drawn here names the first side ramp
  // and "s1" commands are skipped.
  bool Picture(const std::string& name, Canvas* c) {
    DrawContext ctx;
    ctx.pal = &in.pal;
    ctx.src = &in.src;
    return RenderPicture(ctx, name, c, &error);
  }
  // The && order matters here and in Sprite: the file is written just when drawing succeeded.
  bool PictureBitmap(int id, const std::string& name) {
    Canvas c;
    return Picture(name, &c) && Bitmap(id, PackedDib8(c, in.pal));
  }
  bool Sprite(int id, const std::string& kind) {
    Canvas c;
    return BuildSpriteSheet(in, kind, &c, &error) && Bitmap(id, PackedDib8(c, in.pal));
  }
  bool Textures();
  bool Waves();
  bool Songs();
  bool ProgramArt(const std::string& cppPath);
  bool All(const std::string& cppPath);
};

bool Builder::Textures() {
  for (const ParamRecord& r : in.params) {
    if (r.kind != "texture") continue;
    int id = 0, maxY = 0, seed = 0;
    // The seed read here shapes the made-up coast; BuildTexture reads the same parameter again for
    // the surface noise.
    if (!RecordId(r, 321, 324, &id, &error) || !ParamInt(r, "maxy", 0, 2, 4096, &maxY, &error) ||
        !ParamInt(r, "seed", 1, 0, 1 << 30, &seed, &error))
      return false;
    LandMask mask;
    std::string source = ParamText(r, "mask", "synthetic");
    // A record asking for the real coast still builds without a mask file: it gets a made-up coast
    // and a note on stderr. A mask that was given but cannot be used stops the build.
    if (source == "battleset" && !landmask.empty()) {
      if (!LoadLandMask(landmask, 2048, maxY, &mask, &error)) return false;
    } else {
      if (source == "battleset")
        std::fprintf(stderr, "artbuild: no land mask given; texture %d uses a made-up coast\n", id);
      // The offset separates the coast's noise from the surface noise, which uses seed and seed +
      // 1.
      mask = SyntheticLandMask(2048, maxY, static_cast<std::uint32_t>(seed) + 101);
    }
    Canvas c;
    if (!BuildTexture(in, r, mask, &c, &error) || !Bitmap(id, PackedDib8(c, in.pal)))
      return false;
  }
  return true;
}

bool Builder::Waves() {
  for (const ParamRecord& r : in.params) {
    if (r.kind != "wave") continue;
    std::vector<double> samples;
    int rate = 0, id = 0;
    // Checked, synthesised, then written, so a rejected record leaves no file of its own.
    if (!RecordId(r, 200, 219, &id, &error) || !BuildWave(r, &samples, &rate, &error) ||
        !WriteFileBytes((out / "WAVE" / (std::to_string(id) + ".wav")).string(), WaveFile(samples, rate),
                        &error))
      return false;
  }
  return true;
}

bool Builder::Songs() {
  for (const ParamRecord& r : in.params) {
    if (r.kind != "song") continue;
    Bytes midi;
    int id = 0;
    // The id is checked first because it becomes the file name; an oversized song fails in
    // BuildSong before anything is written.
    if (!RecordId(r, 300, 318, &id, &error) || !BuildSong(r, &midi, &error) ||
        !WriteFileBytes((out / "MIDI" / (std::to_string(id) + ".mid")).string(), midi, &error))
      return false;
  }
  return true;
}

// Gathers all items in memory and writes the C++ file once at the end, so a picture that fails to
// draw leaves an existing file untouched.
bool Builder::ProgramArt(const std::string& cppPath) {
  Canvas big, small;
  if (!Picture("icon102.32", &big) || !Picture("icon102.16", &small)) return false;
  // One icon resource holding both sizes.
  program.push_back({"ICON", 102, "", IconFile({big, small}, in.pal)});
  // The stipple of faded icons: set (white) where row + column is even, from the top left.
  Canvas stipple = MakeCanvas(16, 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x + y) % 2 == 0) PutPixel(stipple, x, y, 1);
  program.push_back({"BITMAP", 116, "", PackedDib1(stipple)});
  // These are looked up by number and carry an empty name; the group after them carries a name and
  // number 0.
  const std::pair<int, const char*> numbered[] = {{172, "staff172"}, {173, "staff173"}};
  for (const auto& [id, name] : numbered) {
    Canvas c;
    if (!Picture(name, &c)) return false;
    program.push_back({"BITMAP", id, "", PackedDib8(c, in.pal)});
  }
  for (const char* name : {"REDSUB", "f22", "combat"}) {
    Canvas c;
    if (!Picture(name, &c)) return false;
    program.push_back({"BITMAP", 0, name, PackedDib8(c, in.pal)});
  }
  std::string text = ProgramArtSource(program);
  return WriteFileBytes(cppPath, Bytes(text.begin(), text.end()), &error);
}

bool Builder::All(const std::string& cppPath) {
  // Every regular file in these three folders is deleted before drawing starts, so the output
  // folder must not hold anything kept by hand. Folders inside them stay.
  for (const char* sub : {"BITMAP", "WAVE", "MIDI"}) {
    std::error_code ec;
    fs::create_directories(out / sub, ec);
    // Items dropped from the sources must not linger from an earlier build.
    for (const auto& e : fs::directory_iterator(out / sub, ec))
      if (e.is_regular_file()) fs::remove(e.path(), ec);
    if (ec) {
      error = "cannot prepare " + (out / sub).string();
      return false;
    }
  }
  Canvas icons;
  // The chain stops at the first failure. Ids are fixed here rather than read from records, unlike
  // those of textures, sounds and songs.
  if (!PictureBitmap(105, "strategic105") || !BuildIconSheet(in, &icons, &error) ||
      !Bitmap(109, PackedDib8(icons, in.pal)) || !Sprite(110, "explosion") ||
      !Sprite(111, "splash") || !Sprite(115, "fire") || !PictureBitmap(113, "splash113") ||
      !PictureBitmap(114, "boxart114"))
    return false;
  // The maps' palette: a 16 x 16 swatch of its own entries.
  Canvas swatch = MakeCanvas(16, 16, 0);
  // Entry i goes to column i % 16, row i / 16, so entry 37 lands at column 5, row 2, and all 256
  // entries appear once.
  for (int i = 0; i < 256; ++i) PutPixel(swatch, i % 16, i / 16, static_cast<std::uint8_t>(i));
  if (!Bitmap(320, PackedDib8(swatch, in.pal))) return false;
  return Textures() && Waves() && Songs() && ProgramArt(cppPath);
}
}  // namespace

int main(int argc, char** argv) {
  std::string sources, out, cpp, landmask, stamp;
  // Options are read as name and value pairs; a repeated option takes its last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--sources") sources = argv[i + 1];
    else if (a == "--out") out = argv[i + 1];
    else if (a == "--program-art") cpp = argv[i + 1];
    else if (a == "--landmask") landmask = argv[i + 1];
    else if (a == "--stamp") stamp = argv[i + 1];
    else {
      std::fprintf(stderr, "artbuild: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  // The land mask and the stamp are optional; these three are not.
  if (sources.empty() || out.empty() || cpp.empty()) {
    std::fprintf(stderr,
                 "usage: artbuild --sources DIR --out ART_DIR --program-art FILE.cpp "
                 "[--landmask PNG] [--stamp FILE]\n");
    return 2;
  }
  Builder b;
  b.out = out;
  b.landmask = landmask;
  if (!LoadSources(sources, &b.in, &b.error) || !b.All(cpp)) {
    std::fprintf(stderr, "artbuild: %s\n", b.error.c_str());
    return 1;
  }
  // Written after everything else has succeeded, so a failed run does not renew an earlier stamp.
  if (!stamp.empty() && !WriteFileBytes(stamp, Bytes{'o', 'k', '\n'}, &b.error)) {
    std::fprintf(stderr, "artbuild: %s\n", b.error.c_str());
    return 1;
  }
  return 0;
}
