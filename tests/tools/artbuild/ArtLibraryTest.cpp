// The art library folder and the program's own pictures as the build writes them.
#include <gtest/gtest.h>

#include <QImage>
#include <fluidsynth.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/WinModule.h"
#include "resources/ProgramArt.h"
#include "tests/tools/artbuild/ArtFiles.h"

namespace {
// Ends in a slash, so callers append the type folder directly.
const std::string kArt = std::string(SEAVANE_GAME_DIR) + "/art/";

// Failures are recorded with EXPECT because a function that returns a value cannot use ASSERT. A
// missing or bad file therefore comes back as an empty picture, and callers must check its size
// before calling At, which does no bounds check.
Picture LoadArtBitmap(int id) {
  FileBytes f;
  Picture p;
  std::string why;
  std::string path = kArt + "BITMAP/" + std::to_string(id) + ".bmp";
  EXPECT_TRUE(ReadWholeFile(path, &f)) << path;
  EXPECT_TRUE(ParseBmpFile(f, &p, &why)) << path << ": " << why;
  return p;
}

// A null name matches only entries without a name, so a named entry is not found by its id alone.
// Names are compared case-sensitively here.
const ProgramResource* FindProgramArt(const char* type, int id, const char* name) {
  for (size_t i = 0; i < kProgramArtCount; ++i) {
    const ProgramResource& r = kProgramArt[i];
    bool sameName = name ? (r.name && std::strcmp(r.name, name) == 0) : r.name == nullptr;
    if (std::strcmp(r.type, type) == 0 && r.id == id && sameName) return &r;
  }
  return nullptr;
}

// Program pictures are stored packed, without the file header that the art folder's BMP files
// carry. A null resource fails the test but still returns an empty picture, so the caller can go
// on.
Picture ProgramPicture(const ProgramResource* r) {
  Picture p;
  std::string why;
  EXPECT_NE(r, nullptr);
  if (!r) return p;
  FileBytes d(r->data, r->data + r->size);
  EXPECT_TRUE(ParsePackedPicture(d, &p, &why)) << why;
  return p;
}

// Compares blue with red only and ignores green, so cyan (0, 255, 255) counts as blue too.
bool BlueDominant(const Colour& c) { return c.b > c.r + 20; }

// Writes a picture scaled up to PNG for a person to look at.
void Render(const Picture& p, const std::string& name, int scale) {
  // Dividing the target position by the scale repeats each source pixel as a scale by scale block,
  // so single pixels stay sharp.
  QImage img(p.width * scale, p.height * scale, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      Colour c = p.table[p.At(x / scale, y / scale)];
      img.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  // QImage::save does not create folders, so the output folder has to exist first. Tests that save
  // their own images rely on having called Render before.
  std::filesystem::create_directories(std::string(SEAVANE_TEST_OUTPUT) + "/artbuild");
  EXPECT_TRUE(img.save(QString::fromStdString(std::string(SEAVANE_TEST_OUTPUT) + "/artbuild/" +
                                              name + ".png")));
}
}  // namespace

TEST(ArtLibrary, EveryBitmapHasItsSizeAndDepth) {
  struct Case {
    int id, width, height;
  };
  // 0 means any size; 321..324 are 1024 x ceil(max_y / 2) for battlesets 1 to 4.
  const Case cases[] = {{105, 0, 0},     {109, 240, 192},   {110, 48, 144},   {111, 80, 155},
                        {113, 640, 480}, {114, 640, 480},   {115, 68, 184},   {320, 0, 0},
                        {321, 1024, 787}, {322, 1024, 739}, {323, 1024, 630}, {324, 1024, 870}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Picture p = LoadArtBitmap(c.id);
    EXPECT_EQ(p.bits, 8);
    EXPECT_EQ(p.table.size(), 256u);
    // A width of 0 marks a picture whose size is free; its depth and table are still checked.
    if (c.width) {
      EXPECT_EQ(p.width, c.width);
      EXPECT_EQ(p.height, c.height);
    }
  }
}

TEST(ArtLibrary, PalettesKeepStaticSlotsAndShareTheDesignColours) {
  Picture maps = LoadArtBitmap(320), splash = LoadArtBitmap(113), box = LoadArtBitmap(114);
  ASSERT_EQ(maps.table.size(), 256u);
  // Visits 0..9, then jumps from 9 to 246, so the loop covers just the twenty static slots.
  for (int i = 0; i < 256; i = i == 9 ? 246 : i + 1) {
    EXPECT_EQ(maps.table[i], StaticColour(i)) << i;
    EXPECT_EQ(splash.table[i], StaticColour(i)) << i;
  }
  bool hasFrameBrown = false;
  for (int i = 10; i <= 245; ++i) {
    EXPECT_NE(maps.table[i], (Colour{0, 0, 0})) << "design entry " << i << " is black";
    // As a Windows colour value 0x004080 holds blue 00, green 40 and red 80 in hex, which is (128,
    // 64, 0) here.
    hasFrameBrown |= maps.table[i] == Colour{128, 64, 0};
  }
  EXPECT_TRUE(hasFrameBrown) << "the Unit window's brown 0x004080 is missing";
  EXPECT_EQ(splash.table, box.table) << "box art must use the splash picture's table";
  // Every art picture and program picture is drawn in the one design palette.
  for (int id : {105, 109, 110, 111, 115, 321, 322, 323, 324})
    EXPECT_EQ(LoadArtBitmap(id).table, maps.table) << id;
  for (int id : {172, 173})
    EXPECT_EQ(ProgramPicture(FindProgramArt("BITMAP", id, nullptr)).table, maps.table) << id;
}

TEST(ArtLibrary, IconSheetFollowsTheColumnLayout) {
  Picture s = LoadArtBitmap(109);
  ASSERT_EQ(s.width, 240);
  ASSERT_EQ(s.height, 192);
  // Column 127 is shared: it is the last mask column of the icon at 96 and the first image column
  // of the alternate set, which starts at 0 + 127. Index 0 serves both, as black in the mask and
  // transparent in the image.
  for (int y = 0; y < s.height; ++y) ASSERT_EQ(s.At(127, y), 0) << "column 127 row " << y;
  std::set<std::vector<int>> distinct;
  for (int row = 0; row < 12; ++row)
    for (int col : {0, 32, 64, 96}) {
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
      int drawn = 0, blueish = 0;
      std::vector<int> shape;
      for (int y = row * 16; y < row * 16 + 16; ++y)
        for (int x = col; x < col + 16; ++x) {
          // Images stand at columns 0, 32, 64 and 96, each with its mask 16 columns to the right.
          int v = s.At(x, y), m = s.At(x + 16, y);
          // The whole 16 x 16 block of palette indices is the icon's key in the set below, so two
          // icons that differ only in colour still count as distinct.
          shape.push_back(v);
          if (v) {
            ++drawn;
            blueish += BlueDominant(s.table[v]) ? 1 : 0;
          }
          // Mask: white where the image is transparent, black under it; the shared column 127
          // is black.
          if (x + 16 == 127)
            EXPECT_EQ(v, 0);
          else
            ASSERT_EQ(m, v ? 0 : 255) << "mask at " << x + 16 << "," << y;
        }
      EXPECT_GE(drawn, 20) << "icon nearly empty";
      // Columns 0 and 64 belong to side 0, 32 and 96 to side 1. Blue must make up more than half
      // of a side 0 icon and less than a quarter of a side 1 icon, which leaves room for outlines
      // and details in other colours.
      bool side0 = col % 64 == 0;
      if (row != 10) {  // the nuclear symbols are fire-coloured
        if (side0)
          EXPECT_GT(blueish * 2, drawn) << "side 0 icons are blue";
        else
          EXPECT_LT(blueish * 4, drawn) << "side 1 icons are red";
      }
      distinct.insert(shape);
      // The alternate group symbol 127 to the right exists and is transparent on its first column.
      int alt = 0;
      // The alternate symbol may differ in shape but must have at least three quarters as many
      // drawn pixels: an icon of 100 pixels needs 75. The last one ends at column 238, inside the
      // 240 wide sheet.
      for (int y = row * 16; y < row * 16 + 16; ++y)
        for (int x = col + 127; x < col + 143; ++x) alt += s.At(x, y) ? 1 : 0;
      EXPECT_GE(alt * 4, drawn * 3) << "alternate symbol missing";
    }
  // 12 rows of 4 icons make 48.
  EXPECT_EQ(distinct.size(), 48u) << "every icon should be its own picture";
  Render(s, "icon-sheet-109", 4);
  // The icons as the map shows them: index 0 transparent over the light and the dark water.
  QImage onWater(2 * 240 * 3, 192 * 3, QImage::Format_RGB32);
  for (int half = 0; half < 2; ++half)
    for (int y = 0; y < onWater.height(); ++y)
      for (int x = 0; x < 240 * 3; ++x) {
        int v = s.At(x / 3, y / 3);
        // The left half is over cyan, the right half over blue. Index 0 shows the water, which
        // stands in for the masked drawing.
        Colour c = v ? s.table[v] : half ? Colour{0, 0, 255} : Colour{0, 255, 255};
        onWater.setPixel(half * 720 + x, y, qRgb(c.r, c.g, c.b));
      }
  onWater.save(QString(SEAVANE_TEST_OUTPUT) + "/artbuild/icons-on-water.png");
}

TEST(ArtLibrary, SpriteSheetsStackFramesWithMasksBeside) {
  struct Case {
    int id, frameW, frameH, frames;
    const char* name;
  };
  const Case cases[] = {{110, 24, 18, 8, "explosion-110"},
                        {111, 40, 31, 5, "splash-111"},
                        {115, 33, 23, 8, "fire-115"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Picture p = LoadArtBitmap(c.id);
    // Rounds twice the frame width up to a multiple of 4: 2 * 33 = 66 becomes 68, while 48 and 80
    // stay as they are. The two spare columns of sheet 115 are not checked.
    ASSERT_EQ(p.width, (2 * c.frameW + 3) / 4 * 4) << "image and mask, a multiple of 4 wide";
    ASSERT_EQ(p.height, c.frames * c.frameH);
    for (int f = 0; f < c.frames; ++f) {
      int drawn = 0;
      for (int y = f * c.frameH; y < (f + 1) * c.frameH; ++y)
        for (int x = 0; x < c.frameW; ++x) {
          int v = p.At(x, y);
          drawn += v ? 1 : 0;
          ASSERT_EQ(p.At(x + c.frameW, y), v ? 0 : 255) << "frame " << f << " at " << x << "," << y;
        }
      // A twentieth of the frame area must be drawn: 21 pixels for a 24 x 18 frame, 62 for 40 x
      // 31.
      EXPECT_GE(drawn, c.frameW * c.frameH / 20) << "frame " << f << " nearly empty";
    }
    Render(p, c.name, 6);
  }
}

TEST(ArtLibrary, SampleTextureFollowsTheLandMask) {
  Picture t = LoadArtBitmap(322);
  ASSERT_EQ(t.width, 1024);
  ASSERT_EQ(t.height, 739);
  Render(t, "texture-322", 1);
  // The texture is at half the mask's scale, so one texture pixel covers a 2 x 2 block of mask
  // pixels. Without a mask the test is skipped, but only after the texture's size has been checked
  // and its image written.
  QImage mask(QString(SEAVANE_SOURCE_DIR) + "/data/battlesets/VEMO/landmask.png");
  if (mask.isNull()) GTEST_SKIP() << "no land mask in this tree";
  ASSERT_EQ(mask.width(), 2048);
  ASSERT_EQ(mask.height(), 1478);
  // One byte a pixel afterwards, so a scan line can be indexed by x directly.
  mask = mask.convertToFormat(QImage::Format_Grayscale8);
  long agree = 0, land = 0;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      int count = 0;
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
          if (2 * y + j < 1478) count += mask.constScanLine(2 * y + j)[2 * x + i] >= 128;
      // Three or four land pixels make land, none or one make water. An even split of two could be
      // drawn either way and counts as agreement below.
      bool isLand = count >= 3, isWater = count <= 1;
      bool drawnAsWater = BlueDominant(t.table[t.At(x, y)]);
      if (isLand) ++land;
      if ((isLand && !drawnAsWater) || (isWater && drawnAsWater) || (!isLand && !isWater)) ++agree;
    }
  // Without enough land in the mask, a texture of plain water could pass the comparison.
  EXPECT_GT(land, 1000) << "the sample mask should hold land";
  // Of 1024 * 739 = 756736 pixels at least 752952 must agree, which leaves 3784 for shorelines and
  // details. The product with 995 still fits a 32-bit long.
  EXPECT_GE(agree, static_cast<long>(t.width) * t.height * 995 / 1000)
      << "texture land does not match the mask (flipped or shifted?)";
}

// Only loading is checked here; the look of these two pictures is left to a person viewing the
// PNGs.
TEST(ArtLibrary, SplashAndBoxArtRender) {
  Render(LoadArtBitmap(113), "splash-113", 1);
  Render(LoadArtBitmap(114), "boxart-114", 1);
}

TEST(ArtLibrary, SoundEffectsArePcmAndLoopsJoin) {
  const int played[] = {201, 204, 205, 206, 207, 208, 210, 211, 212, 213, 215, 216, 217, 218, 219};
  // Looping sounds are judged by their join, the others by their last sample.
  const std::set<int> loops = {213, 215, 216, 217, 218, 219};
  for (int id : played) {
    SCOPED_TRACE(id);
    FileBytes f;
    Wave w;
    std::string why;
    ASSERT_TRUE(ReadWholeFile(kArt + "WAVE/" + std::to_string(id) + ".wav", &f));
    ASSERT_TRUE(ParseWave(f, &w, &why)) << why;
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    // More than a quarter of a second of sound. This also guarantees that front() and back() below
    // have a sample to read.
    ASSERT_GT(w.samples.size(), static_cast<size_t>(w.rate / 4));
    int peak = 0, maxStep = 0;
    for (size_t i = 0; i < w.samples.size(); ++i) {
      peak = std::max(peak, std::abs(w.samples[i]));
      // The largest step between neighbouring samples is what the ear already meets inside this
      // sound. It sets the limit for the jump from the last sample back to the first, with 200 as
      // the floor so that a very smooth loop is not held to a tiny limit.
      if (i) maxStep = std::max(maxStep, std::abs(w.samples[i] - w.samples[i - 1]));
    }
    EXPECT_GT(peak, 8000) << "too quiet";
    // Wrapping round must not jump further than the sound ever moves in one sample.
    int join = std::abs(w.samples.back() - w.samples.front());
    if (loops.count(id))
      EXPECT_LE(join, std::max(maxStep, 200)) << "the loop clicks where it wraps";
    else
      EXPECT_LE(std::abs(w.samples.back()), 200) << "a one-shot should end in silence";
  }
}

TEST(ArtLibrary, SongsAreSmallStandardMidiFiles) {
  for (int id = 300; id <= 318; ++id) {
    SCOPED_TRACE(id);
    FileBytes f;
    MidiSummary m;
    std::string why;
    ASSERT_TRUE(ReadWholeFile(kArt + "MIDI/" + std::to_string(id) + ".mid", &f));
    // 32767 is the largest size that a signed 16-bit length can hold.
    EXPECT_LE(f.size(), 32767u);
    ASSERT_TRUE(ParseMidi(f, &m, &why)) << why;
    EXPECT_EQ(m.format, 1);
    EXPECT_GT(m.division, 0);
    EXPECT_TRUE(m.everyTrackEnds);
    EXPECT_GE(m.noteOns, 50);
    // A second opinion from FluidSynth, independent of the tests' own parser.
    EXPECT_TRUE(fluid_is_midifile((kArt + "MIDI/" + std::to_string(id) + ".mid").c_str()));
  }
}

TEST(ProgramArt, TableHoldsTheProgramsOwnPictures) {
  struct Named {
    int id;
    const char* name;
  };
  for (Named n : {Named{172, nullptr}, Named{173, nullptr}, Named{0, "REDSUB"}, Named{0, "f22"},
                  Named{0, "combat"}}) {
    SCOPED_TRACE(n.name ? n.name : std::to_string(n.id));
    // Entries are found either by id with no name or by name with id 0, as the list above pairs
    // them.
    Picture p = ProgramPicture(FindProgramArt("BITMAP", n.id, n.name));
    EXPECT_EQ(p.bits, 8);
    EXPECT_EQ(p.table.size(), 256u);
    EXPECT_EQ(p.width, 240);
    EXPECT_EQ(p.height, 180);
    Render(p, std::string("program-") + (n.name ? n.name : std::to_string(n.id)), 2);
  }
  // The stipple of faded icons: set where row + column (from the top left) is even.
  Picture st = ProgramPicture(FindProgramArt("BITMAP", 116, nullptr));
  ASSERT_EQ(st.bits, 1);
  ASSERT_EQ(st.width, 16);
  ASSERT_EQ(st.height, 16);
  EXPECT_EQ(st.table[1], (Colour{255, 255, 255}));
  // The pattern also proves the row order: with 16 rows, turning the picture upside down moves row
  // y to 15 - y, which flips the parity and swaps every set and clear pixel.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(st.At(x, y), (x + y) % 2 == 0 ? 1 : 0) << x << "," << y;
  // The window icon: an icon file whose images lie inside it.
  const ProgramResource* icon = FindProgramArt("ICON", 102, nullptr);
  ASSERT_NE(icon, nullptr);
  FileBytes d(icon->data, icon->data + icon->size);
  // An icon file begins with a zero word, the type 1 and the image count, followed by one 16-byte
  // entry for each image.
  ASSERT_EQ(Le16(d, 0), 0u);
  ASSERT_EQ(Le16(d, 2), 1u);
  ASSERT_GE(Le16(d, 4), 1u);
  for (std::uint32_t i = 0; i < Le16(d, 4); ++i) {
    // In each entry the image's byte size is at 8 and its file offset at 12. The sum is taken in
    // size_t so that on a 64-bit build two large 32-bit values cannot wrap round and pass.
    std::uint32_t size = Le32(d, 6 + 16 * i + 8), at = Le32(d, 6 + 16 * i + 12);
    ASSERT_LE(static_cast<size_t>(at) + size, d.size());
    EXPECT_EQ(Le32(d, at), 40u);
    // The stored height counts colour rows and mask rows together, so a 32 pixel high image says
    // 64.
    EXPECT_EQ(Le32(d, at + 8), 2 * Le32(d, at + 4)) << "icon images hold their mask below";
  }
  QImage shown;
  ASSERT_TRUE(shown.loadFromData(icon->data, static_cast<int>(icon->size), "ICO"));
  EXPECT_EQ(shown.width(), 32);
  shown.scaled(128, 128).save(QString(SEAVANE_TEST_OUTPUT) + "/artbuild/program-icon-102.png");
}

// The program finds every item through the platform's resource functions, by type and id.
TEST(ArtLibrary, ThePlatformFindsEveryItemByTypeAndId) {
  // The folder is set before the library is loaded and cleared again after it is freed, so that
  // later tests do not inherit it.
  SetArtLibraryFolder((std::string(SEAVANE_GAME_DIR) + "/art").c_str());
  HMODULE art = LoadLibrary("SEAVANE32.DLL");
  ASSERT_NE(art, nullptr);
  struct Case {
    LPCSTR type;
    int id;
  };
  std::vector<Case> cases;
  for (int id : {105, 109, 110, 111, 113, 114, 115, 320, 321, 322, 323, 324})
    cases.push_back({RT_BITMAP, id});
  for (int n : {1, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18, 19}) cases.push_back({"WAVE", 200 + n});
  for (int id = 300; id <= 318; ++id) cases.push_back({"MIDI", id});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The type is either a small integer packed in a pointer, as RT_BITMAP is, or a real string
    // such as "WAVE". That is why the check below compares pointers and does not read the type as
    // text.
    HRSRC r = FindResource(art, MAKEINTRESOURCE(c.id), c.type);
    ASSERT_NE(r, nullptr);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(art, r)));
    ASSERT_NE(data, nullptr);
    // The bytes are copied out while the library is still loaded.
    FileBytes bytes(data, data + SizeofResource(art, r));
    if (c.type == RT_BITMAP) {
      Picture p;
      std::string why;
      EXPECT_TRUE(ParsePackedPicture(bytes, &p, &why)) << why;  // served without the file header
    }
  }
  FreeLibrary(art);
  SetArtLibraryFolder(nullptr);

  // The program's own pictures must be registered before they can be found; a null module means
  // the program itself.
  RegisterProgramArt();
  EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(116), RT_BITMAP), nullptr);
  EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(172), RT_BITMAP), nullptr);
  // Lower case on purpose: the table spells this name REDSUB, and the platform lookup ignores case
  // where FindProgramArt does not.
  EXPECT_NE(FindResource(nullptr, "redsub", RT_BITMAP), nullptr);
  EXPECT_NE(FindResource(nullptr, "f22", RT_BITMAP), nullptr);
  EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(102), RT_ICON), nullptr);
}
