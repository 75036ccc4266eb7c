// The hull drawings of the weapon sheet on a recording device context: which variant a form
// number draws, where the mount dots fall, which elevators and frames the all-mounts mask
// brings, the clipped bow of form 1, and what a taller item moves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/WinTest.h"
#include "shell/HullDrawings.h"

namespace {

// Draws hull forms into a recording device context and checks the log, which holds one text line
// per drawing primitive. Draw empties the log, calls the form's function and returns what that
// call recorded; the small parsers here then cut the log into dots, coordinates and point counts.
// The device context lives for one test, so its pixels build up over several drawings while the
// log starts afresh with each. The bow test relies on this and reads pixels instead of the log.
std::vector<std::string> Lines(const std::string& log, const std::string& prefix = "") {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);)
    if (prefix.empty() || l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// The coordinates of a recorded primitive ("Ellipse 102,31,106,35 ...").
std::string Coords(const std::string& line) {
  // In the example above a is 8, just past the first space, and the text runs to the next space or
  // to the end of the line.
  const size_t a = line.find(' ') + 1;
  return line.substr(a, line.find(' ', a) - a);
}

// The hulls contain ellipses of their own, so the cyan brush is what tells a mount dot from the
// rest.
bool IsDot(const std::string& line) { return line.rfind("Ellipse", 0) == 0 && line.find("brush=#00ffff") != std::string::npos; }

std::vector<std::string> Dots(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& l : Lines(log, "Ellipse"))
    if (IsDot(l)) out.push_back(Coords(l));
  return out;
}

// Skips the primitive's name and counts words up to the first one with an equals sign, where the
// pen and brush attributes begin.
int PolylinePoints(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  int n = 0;
  in >> word;
  while (in >> word && word.find('=') == std::string::npos) ++n;
  return n;
}

class HullDrawings : public ::testing::Test {
 protected:
  void SetUp() override { dc = WinTestCreateRecordingDC(220, 300); }
  void TearDown() override { DeleteDC(dc); }
  std::string Draw(int form, const RECT& r, uint32_t selected, uint32_t all) {
    // Throws away what was recorded before, so that the returned log covers this drawing alone.
    WinTestTakeRecording(dc);
    switch (form) {
      case 1: draw_ship_form_1(dc, &r, selected, all); break;
      case 2: draw_ship_form_2(dc, &r, selected, all); break;
      case 3: draw_ship_form_3(dc, &r, selected, all); break;
      case 4: draw_ship_form_4(dc, &r, selected); break;
      case 5: draw_ship_form_5(dc, &r, selected, all); break;
      // Forms 0, 6, 7 and 12 all come here, and the function picks the variant from the form
      // number passed on.
      default: draw_ship_form_0(dc, &r, selected, form, all); break;
    }
    return WinTestTakeRecording(dc);
  }
  HDC dc = nullptr;
};

TEST_F(HullDrawings, TheFormNumberChoosesTheVariantItsPositionsAndItsSuperstructure) {
  struct Case {
    int form, dots, superstructure;
    bool variantB;
  } cases[] = {{6, 32, 17, false}, {7, 30, 14, false}, {12, 30, 14, false}, {0, 30, 14, true}};
  const RECT r = {0, 0, 200, 260};
  for (const Case& c : cases) {
    // With every bit selected, the number of dots equals the number of positions the form has.
    const std::string log = Draw(c.form, r, 0xFFFFFFFF, 0);
    EXPECT_EQ(int(Dots(log).size()), c.dots) << c.form;
    const auto lines = Lines(log, "Polyline");
    ASSERT_EQ(lines.size(), 2u) << c.form;  // the bow line, then the superstructure
    EXPECT_EQ(PolylinePoints(lines[1]), c.superstructure) << c.form;
    const bool deckFrame = log.find("Rectangle 89,186,111,210") != std::string::npos;
    EXPECT_EQ(deckFrame, c.variantB) << c.form;
  }
}

TEST_F(HullDrawings, MountDotsStandAtThePositionsOfTheirForm) {
  struct Case {
    int form;
    RECT item;
    int position;
    // A dot is a box 4 wide and 4 high around its position: 102,31,106,35 is centred on 104,33,
    // which is 4 right of the centre line of an item 200 wide.
    const char* dot;
  } cases[] = {
      {2, {0, 0, 200, 220}, 0, "102,31,106,35"},   // counted from the top, x from the centre
      {0, {0, 0, 200, 260}, 0, "92,71,96,75"},     // variant B, from the centre
      {6, {0, 0, 200, 260}, 31, "105,191,109,195"},
      {5, {0, 0, 200, 260}, 15, "115,91,119,95"},
      {3, {0, 0, 200, 260}, 20, "73,150,77,154"},
      {1, {0, 0, 200, 260}, 7, "91,165,95,169"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> dots = Dots(Draw(c.form, c.item, HullPositionBit(c.position), 0));
    ASSERT_EQ(dots.size(), 1u) << c.form;
    EXPECT_EQ(dots[0], c.dot) << c.form;
  }
}

TEST_F(HullDrawings, PositionsBeyondTheFormAndAnEmptyMaskDrawNoDots) {
  const RECT r = {0, 0, 200, 260};
  // Form 7 has 30 positions, numbered 0 to 29, so these two bits are the first beyond it.
  EXPECT_TRUE(Dots(Draw(7, r, HullPositionBit(30) | HullPositionBit(31), 0)).empty());
  EXPECT_TRUE(Dots(Draw(1, r, 0x00FFFFFF, 0)).empty()) << "form 1 has positions 0 to 7 only";
  // Position 15 exists on form 5, as the test above shows, yet the low half of the mask draws
  // nothing: low position numbers sit in the high bits.
  EXPECT_TRUE(Dots(Draw(5, r, 0x0000FFFF, 0)).empty());
  EXPECT_TRUE(Dots(Draw(4, r, 0, 0)).empty());
  EXPECT_FALSE(Lines(Draw(4, r, 0, 0), "Ellipse").empty()) << "the hull is still drawn";
}

TEST_F(HullDrawings, ElevatorsAndFramesAnswerToTheirBitsOfTheAllMountsMask) {
  const RECT r = {0, 0, 200, 260};
  // No position is selected here, so the white fills counted come from the all-mounts mask.
  auto whiteFills = [&](int form, uint32_t all) {
    int n = 0;
    for (const std::string& l : Lines(Draw(form, r, 0, all), "FillRect"))
      if (l.find("brush=#ffffff") != std::string::npos) ++n;
    return n;
  };
  EXPECT_EQ(whiteFills(1, 0), 0);
  EXPECT_EQ(whiteFills(1, HullPositionBit(6)), 1);
  EXPECT_EQ(whiteFills(1, HullPositionBit(6) | HullPositionBit(7)), 2);
  EXPECT_EQ(whiteFills(2, HullPositionBit(16) | HullPositionBit(17)), 0) << "not the positions they surround";
  EXPECT_EQ(whiteFills(2, HullPositionBit(15)), 1);
  EXPECT_EQ(whiteFills(3, 0xFFFFFFFF), 8);
  EXPECT_EQ(whiteFills(3, HullPositionBit(9) | HullPositionBit(16)), 2);
  // Elevator 0 of form 1 without an outline: its outer rectangle filled white.
  EXPECT_NE(Draw(1, r, 0, HullPositionBit(6)).find("FillRect 90,82,108,98 brush=#ffffff"), std::string::npos);

  // Counts rectangles, including those a form draws with an empty mask. Form 5 has 2 of these, and
  // the two lowest bits add one each to make 4.
  auto frames = [&](int form, uint32_t all) { return Lines(Draw(form, r, 0, all), "Rectangle").size(); };
  EXPECT_EQ(frames(6, 0), 0u);
  EXPECT_EQ(frames(6, 0xF), 4u);
  EXPECT_EQ(frames(6, 1), 1u);
  EXPECT_EQ(frames(5, 0), 2u);
  EXPECT_EQ(frames(5, 3), 4u);
  EXPECT_EQ(frames(2, 0), 3u) << "the bridge's three rectangles";
}

TEST_F(HullDrawings, TheBowOfFormOneStaysInsideItsClipBand) {
  RECT all = {0, 0, 220, 300};
  // Starts from a white surface, so that a pixel of another colour must come from the hull.
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  const RECT r = {0, 0, 200, 260};
  Draw(1, r, 0, 0);
  const int cx = 100;
  int bowPixels = 0;
  // Scans past the band on all sides, rows 0 to 65 against 24 to 58 and columns 53 to 147 against
  // 75 to 124, so that spilled pixels are found.
  for (int y = 0; y < 66; ++y)
    for (int x = cx - 47; x <= cx + 47; ++x) {
      if (x == cx - 4) continue;  // the deck line
      const COLORREF c = GetPixel(dc, x, y);
      if (c == RGB(255, 255, 255)) continue;
      EXPECT_TRUE(y >= 24 && y < 59) << x << "," << y;
      EXPECT_TRUE(x >= cx - 25 && x < cx + 25) << x << "," << y;
      ++bowPixels;
    }
  // At most 35 rows by 49 columns, 1715 pixels, can count here. The lower bound keeps the test
  // from passing when no bow is drawn at all.
  EXPECT_GT(bowPixels, 500);
}

TEST_F(HullDrawings, ATallerItemMovesTheCentredHullsButNotTheDotsCountedFromTheTop) {
  // The extra 40 of height moves the centre from 130 to 150, so a centred shape shifts down by 20:
  // the top of form 4's ellipse goes from 52 to 72.
  const RECT low = {0, 0, 200, 260}, tall = {0, 0, 200, 300};
  auto firstEllipse = [&](int form, const RECT& r) { return Coords(Lines(Draw(form, r, 0, 0), "Ellipse")[0]); };
  EXPECT_EQ(firstEllipse(4, low), "84,52,116,208");
  EXPECT_EQ(firstEllipse(4, tall), "84,72,116,228");
  EXPECT_NE(firstEllipse(0, low), firstEllipse(0, tall));
  EXPECT_NE(firstEllipse(5, low), firstEllipse(5, tall));
  // Form 4 is a mixed case: its hull follows the centre while its dots keep their distance from
  // the top.
  EXPECT_EQ(Dots(Draw(4, low, HullPositionBit(0), 0)), Dots(Draw(4, tall, HullPositionBit(0), 0)));
  EXPECT_NE(Dots(Draw(5, low, HullPositionBit(0), 0)), Dots(Draw(5, tall, HullPositionBit(0), 0)));
}

}  // namespace
