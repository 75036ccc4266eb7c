// The art builder's pieces: palette and drawing sources, and its file writers read back by the
// tests' own readers.
#include <gtest/gtest.h>

#include "tests/tools/artbuild/ArtFiles.h"
#include "tools/artbuild/ArtBuild.h"

// Each source is refused for one reason, and the error only has to contain the expected words, so
// the rest of a message may change freely. "white" counts as a duplicate because the static
// colours already own that name.
TEST(ArtPalette, RefusesBadSources) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // Thirty ramps of 8 ask for 240 colours, four more than the 236 entries between the static
  // slots. Every ramp has its own name, so the duplicate check cannot refuse the source first. The
  // case table keeps only a pointer into this string, which must therefore outlive it.
  std::string lots;
  for (int i = 0; i < 30; ++i) lots += "r" + std::to_string(i) + " 8 10 10 10\n";
  const Case cases[] = {
      {"sea 4 0 0 0 40 40 40\n", "pure black"},
      {"sea 4 10 20\n", "three components"},
      {"sea 4 10 20 300\n", "0..255"},
      {"sea 4 10 20 30\nsea 2 1 1 1\n", "duplicate"},
      {"white 1 9 9 9\n", "duplicate"},
      {lots.c_str(), "more than 236"},
      {"# nothing\n", "no colours"},
  };
  for (const Case& c : cases) {
    Palette p;
    std::string error;
    EXPECT_FALSE(ParsePalette(c.text, &p, &error)) << c.text;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}

TEST(ArtPalette, RampsRunThroughTheirStopsAfterTheStaticColours) {
  Palette p;
  std::string error;
  // grey takes entries 10..12 and fire 13..17. With three stops over five entries, the second stop
  // (200 100 0) falls on the third entry, 15.
  ASSERT_TRUE(ParsePalette("grey 3 10 10 10 250 250 250\nfire 5 100 0 0 200 100 0 250 250 50\n",
                           &p, &error))
      << error;
  EXPECT_EQ(ColourIndex(p, "grey.0"), 10);
  EXPECT_EQ(ColourIndex(p, "fire"), 15);  // the middle of a 5-entry ramp at 13
  EXPECT_EQ(p.entries[15].r, 200);
  EXPECT_EQ(p.entries[15].g, 100);
  // Steps count from 0, so fire.4 is the last one; a step past the end gives -1, not a
  // neighbouring entry.
  EXPECT_EQ(ColourIndex(p, "fire.5"), -1);
  EXPECT_EQ(ColourIndex(p, "black"), 0);
  EXPECT_EQ(p.entries[245].r, 250);  // left-over entries repeat the last colour
  EXPECT_EQ(p.entries[255].g, 255);
}

TEST(ArtScript, ErrorsNameTheFileAndLine) {
  Palette pal;
  std::string error;
  ASSERT_TRUE(ParsePalette("blue 4 10 10 200 100 100 255\n", &pal, &error));
  struct Case {
    const char* text;
    const char* expect;
  };
  const Case cases[] = {
      {"picture a 4 4\n  rect nope 0 0 1 1\nend\n", "line 2: unknown colour nope"},
      {"picture a 4 4\n\n  spray blue 1\nend\n", "line 3: unknown command spray"},
      {"picture a 4 4\n  poly blue 0,0 1,1\nend\n", "needs 3 points"},
      {"picture a 4 4\n  use loop 0 0 1\nend\nshape loop\n  use loop 0 0 1\nend\n",
       "nested too deeply"},
      {"picture a 4 4\n  text blue 0 0 6 1 Q\nend\n", "no glyph"},
  };
  for (const Case& c : cases) {
    ArtSources src;
    ASSERT_TRUE(ParseArtSource(c.text, "t.art", &src, &error)) << error;
    DrawContext ctx;
    ctx.pal = &pal;
    ctx.src = &src;
    Canvas canvas;
    EXPECT_FALSE(RenderPicture(ctx, "a", &canvas, &error)) << c.text;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
  // Faults in the block itself, a missing end or a zero width, are refused by the parser before
  // anything is drawn.
  ArtSources src;
  EXPECT_FALSE(ParseArtSource("picture a 4 4\n  clear blue\n", "t.art", &src, &error));
  EXPECT_NE(error.find("has no end"), std::string::npos) << error;
  EXPECT_FALSE(ParseArtSource("picture a 0 4\nend\n", "t.art", &src, &error));
  EXPECT_NE(error.find("t.art:1"), std::string::npos) << error;
}

TEST(ArtScript, SidePrefixesAndSideColours) {
  Palette pal;
  std::string error;
  // blue takes entries 10 and 11, red 12 and 13, so side.1 must come out as 11 for side 0 and 13
  // for side 1.
  ASSERT_TRUE(ParsePalette("blue 2 10 10 200 20 20 250\nred 2 200 10 10 250 20 20\n", &pal, &error));
  ArtSources src;
  ASSERT_TRUE(ParseArtSource("picture a 2 1\n  pixel side.1 0,0\n  s1 pixel blue.0 1,0\nend\n",
                             "t.art", &src, &error));
  DrawContext ctx;
  ctx.pal = &pal;
  ctx.src = &src;
  Canvas c;
  ASSERT_TRUE(RenderPicture(ctx, "a", &c, &error)) << error;
  EXPECT_EQ(GetPixel(c, 0, 0), ColourIndex(pal, "blue.1"));
  // The s1 prefix keeps this command for side 1, so side 0 leaves the background.
  EXPECT_EQ(GetPixel(c, 1, 0), 0);
  ctx.side = 1;
  ASSERT_TRUE(RenderPicture(ctx, "a", &c, &error)) << error;
  EXPECT_EQ(GetPixel(c, 0, 0), ColourIndex(pal, "red.1"));
  EXPECT_EQ(GetPixel(c, 1, 0), ColourIndex(pal, "blue.0"));
}

TEST(ArtFormats, BitmapRowsArePaddedAndBottomUp) {
  Palette pal = StaticPalette();
  Canvas c = MakeCanvas(5, 3, 0);  // 5 bytes a row pad to 8
  PutPixel(c, 0, 0, 7);
  PutPixel(c, 4, 2, 249);
  FileBytes file = BmpFile(PackedDib8(c, pal));
  Picture p;
  std::string why;
  ASSERT_TRUE(ParseBmpFile(file, &p, &why)) << why;
  // 14 + 40 + 1024 + 24 = 1102 bytes; without row padding the pixels would take 15 bytes, not 24.
  EXPECT_EQ(file.size(), 14u + 40 + 1024 + 8 * 3);
  EXPECT_EQ(p.At(0, 0), 7);
  EXPECT_EQ(p.At(4, 2), 249);
  EXPECT_EQ(file[14 + 40 + 1024], 0) << "the first stored row is the bottom one";
  EXPECT_EQ(p.table[249], (Colour{255, 0, 0}));

  // Ten one-bit pixels spill into a second byte. Checking pixel 8 beside pixel 9 shows up a
  // reversed or shifted bit order.
  Canvas m = MakeCanvas(10, 2, 0);
  PutPixel(m, 9, 0, 1);
  ASSERT_TRUE(ParsePackedPicture(PackedDib1(m), &p, &why)) << why;
  EXPECT_EQ(p.At(9, 0), 1);
  EXPECT_EQ(p.At(8, 0), 0);
}

TEST(ArtFormats, MidiDeltasAndTracksReadBack) {
  // The deltas cover several lengths of MIDI's seven-bits-a-byte numbers: 0 takes one byte, 300
  // two, 100000 and 200000 three. The first track is empty and must still get its end event.
  std::vector<MidiEvent> t1 = {{100000, {0x90, 60, 100}}, {0, {0x90, 62, 90}},
                               {200000, {0x80, 60, 64}}, {300, {0x80, 62, 64}}};
  Bytes midi = MidiFile({{}, t1}, 480);
  MidiSummary m;
  std::string why;
  ASSERT_TRUE(ParseMidi(midi, &m, &why)) << why;
  EXPECT_EQ(m.tracks, 2);
  EXPECT_EQ(m.division, 480);
  EXPECT_EQ(m.noteOns, 2);
  EXPECT_TRUE(m.everyTrackEnds);
}

TEST(ArtFormats, WaveClipsAndKeepsItsHeader) {
  Bytes w = WaveFile({0.0, 2.0, -2.0, 0.5}, 11025);
  Wave parsed;
  std::string why;
  ASSERT_TRUE(ParseWave(w, &parsed, &why)) << why;
  EXPECT_EQ(parsed.rate, 11025);
  ASSERT_EQ(parsed.samples.size(), 4u);
  // Clipping is symmetric: -2.0 becomes -32767, not -32768.
  EXPECT_EQ(parsed.samples[1], 32767);
  EXPECT_EQ(parsed.samples[2], -32767);
}

TEST(ArtParams, ValuesAreCheckedAgainstTheirRange) {
  std::vector<ParamRecord> recs;
  std::string error;
  ASSERT_TRUE(ParseParams("wave 201 seconds=99 pitch=x\n", "s.params", &recs, &error));
  double v = 0;
  // 99 is above the limit of 10 and "x" is no number. A key that is absent, like decay below, is
  // no error and gives the default.
  EXPECT_FALSE(ParamNumber(recs[0], "seconds", 1, 0.05, 10, &v, &error));
  EXPECT_FALSE(ParamNumber(recs[0], "pitch", 1, 0, 10, &v, &error));
  EXPECT_TRUE(ParamNumber(recs[0], "decay", 3, 0, 10, &v, &error));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(ParseParams("wave 201 seconds\n", "s.params", &recs, &error));
  EXPECT_NE(error.find("s.params:1"), std::string::npos);
  std::vector<double> samples;
  int rate = 0;
  ParamRecord unknown{"wave", "299", 1, {{"kind", "boom"}, {"loop", "yes"}}};
  EXPECT_FALSE(BuildWave(unknown, &samples, &rate, &error)) << "boom is not a loop";
}
