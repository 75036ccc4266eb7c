// The ship picture and its animations without a screen: outline parsing and its bounds, the turn
// of outline points, hit positions and shell paths as functions; the drawing on a recording
// context over a small resource file made here, with the tick count stepped by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "platform/WinModule.h"
#include "platform/WinSound.h"
#include "platform/WinTest.h"
#include "shell/MainWindows.h"
#include "shell/ShipHitAnimation.h"
#include "shell/ShipOutline.h"
#include "shell/ShipPicture.h"
#include "shell/Sound.h"
#include "state/BattlesetDatabase.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/TrigTables.h"
#include "tests/fakes/ResidentAnnexes.h"
#include "tests/state/ResTestFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends each point as two bytes, x then y. The cast keeps only the low 8 bits, so coordinates
// have to lie in 0..255; the outline centre is 127.
void Pairs(Bytes* b, std::initializer_list<std::pair<int, int>> pts) {
  for (auto [x, y] : pts) b->insert(b->end(), {uint8_t(x), uint8_t(y)});
}

// A hull of four corners spanning y - 127 = -60..60, a dark deck (0, 0), a dark one and a light
// one (2, 2), the last light one (3, 3), and the final list.
Bytes SampleOutline() {
  Bytes b;
  Pairs(&b, {{117, 67}, {137, 67}, {137, 187}, {117, 187}, {0, 0}});
  Pairs(&b, {{120, 80}, {134, 80}, {134, 90}, {0, 0}});
  Pairs(&b, {{120, 100}, {134, 100}, {134, 110}, {2, 2}});
  Pairs(&b, {{120, 120}, {134, 120}, {134, 130}, {2, 2}});
  Pairs(&b, {{120, 140}, {134, 140}, {134, 150}, {3, 3}});
  // This (3, 3) comes after the deck list has already closed, so it must not start or end another
  // deck. The parser is expected to read on to (4, 4). The whole sample is 50 bytes: 10 for the
  // hull with its end, 8 for each deck, 8 for this list.
  Pairs(&b, {{1, 1}, {3, 3}, {5, 5}, {4, 4}});
  return b;
}

// Writes the value low byte first. The vector must already reach at + 4 bytes, since operator[]
// neither grows it nor checks the index.
void Put32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(v >> (8 * i));
}

// Resource 72 with pictures 0 and 1: picture 1 holds the outline at its offset.
Bytes OutlineResource(const Bytes& outline, uint32_t offset = 16, int64_t length = -1) {
  // The index has 8 bytes per picture, a 32-bit offset and then a 32-bit length, so picture 1 has
  // its entry at bytes 8 to 15. The 16 bytes for two entries are why the default offset is 16. The
  // entry of picture 0 stays zero.
  Bytes r(16, 0);
  Put32(&r, 8, offset);
  // A negative length stands for the true size of the outline. Other values are stored unchecked,
  // which lets the tests write entries that disagree with the data.
  Put32(&r, 12, uint32_t(length < 0 ? outline.size() : size_t(length)));
  r.insert(r.end(), outline.begin(), outline.end());
  return r;
}

TEST(ShipOutlineGeometry, PointsTurnWithTheCourseAboutTheCentre) {
  UseComputedTrigTables();
  struct Case {
    int16_t course, x, y, wantX, wantY;
  } cases[] = {
      {0, 137, 127, 110, 100}, {0, 127, 147, 100, 120}, {0, 100, 90, 73, 63},
      {90, 137, 127, 100, 110}, {90, 127, 137, 90, 100}, {180, 137, 127, 90, 100},
  };
  for (const Case& c : cases) {
    // ConvertPoint takes no course or centre of its own; it works from what this call set up, so
    // the turn has to be set before each conversion. Example at course 90: (137, 127) is 10 right
    // of the centre 127 and comes out 10 below it, at (100, 110).
    SetShipTurn(c.course, 100, 100);
    int16_t x = 0, y = 0;
    ConvertPoint(c.x, c.y, &x, &y);
    EXPECT_EQ(x, c.wantX) << c.course << ": " << c.x << "," << c.y;
    EXPECT_EQ(y, c.wantY) << c.course << ": " << c.x << "," << c.y;
  }
}

TEST(ShipOutlineGeometry, HitPositionsStepAlongTheHull) {
  UseComputedTrigTables();
  SetShipTurn(0, 160, 100);
  int16_t hx[8], hy[8];
  // For a hull from -60 to 60 the eight positions start at -46 and go on by 14, so the last is -46
  // + 98 = 52. The row is not symmetrical, which is why the turned case below expects +46 at one
  // end and -52 at the other.
  HitPositions(-60, 60, hx, hy);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(hx[i], 160);
    EXPECT_EQ(hy[i], 100 - 46 + 14 * i) << i;
  }
  SetShipTurn(90, 160, 100);
  HitPositions(-60, 60, hx, hy);
  EXPECT_EQ(hx[0], 160 + 46);  // the bow points east
  EXPECT_EQ(hy[0], 100);
  EXPECT_EQ(hx[7], 160 - 52);
}

TEST(ShipOutlineFormat, DeckMarkersChooseTheBrushesAndPolygonsKeep125Points) {
  ShipOutline o;
  const Bytes b = SampleOutline();
  ASSERT_TRUE(ParseShipOutline(b.data(), b.size(), &o));
  EXPECT_EQ(o.hull.size(), 4u);
  EXPECT_EQ(o.minY, -60);
  EXPECT_EQ(o.maxY, 60);
  ASSERT_EQ(o.decks.size(), 4u);
  // A marker colours the polygon that follows it, not the one it ends. Deck 1 ends with (2, 2) but
  // is dark because (0, 0) stands before it, while decks 2 and 3 each follow a (2, 2) and are
  // light.
  const bool light[] = {false, false, true, true};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o.decks[i].light, light[i]) << i;
  // The marker pair is not stored as a point: four pairs in the data give three points.
  EXPECT_EQ(o.decks[0].points.size(), 3u);
  // A 130-point hull keeps its first 125 points; its extent counts every point.
  Bytes big;
  // The one low point, y = 250, is the last of the 130 and so is among those dropped from the
  // polygon. The expected maxY of 123 therefore shows that the extent is taken before the cut.
  for (int i = 0; i < 130; ++i) Pairs(&big, {{10 + i, i == 129 ? 250 : 100}});
  Pairs(&big, {{0, 0}, {120, 80}, {134, 80}, {3, 3}, {4, 4}});
  ASSERT_TRUE(ParseShipOutline(big.data(), big.size(), &o));
  EXPECT_EQ(o.hull.size(), 125u);
  EXPECT_EQ(o.maxY, 250 - 127);
}

TEST(ShipOutlineFormat, DamagedOutlinesAndIndexEntriesGiveNoOutline) {
  const Bytes good = SampleOutline();
  struct Case {
    const char* what;
    Bytes outline;
  } outlines[] = {
      {"empty", {}},
      {"odd byte", {117}},
      {"hull without its end", Bytes(good.begin(), good.begin() + 8)},
      {"decks without (3, 3)", Bytes(good.begin(), good.begin() + 30)},
      {"no final (4, 4)", Bytes(good.begin(), good.end() - 2)},
  };
  ShipOutline o;
  // The empty case may pass a null pointer with size 0, so the size must be looked at before any
  // byte is read. The cut at 30 bytes falls inside the third deck: 10 for the hull, 16 for two
  // decks, then two loose points.
  for (const Case& c : outlines) EXPECT_FALSE(ParseShipOutline(c.outline.data(), c.outline.size(), &o)) << c.what;
  struct Entry {
    const char* what;
    Bytes image;
    int picture;
  } entries[] = {
      {"offset 0", OutlineResource(good, 0), 1},
      {"offset beyond the block", OutlineResource(good, 5000), 1},
      {"offset above 2000000", OutlineResource(good, 2000001), 1},
      {"length beyond the block", OutlineResource(good, 16, int64_t(good.size()) + 1), 1},
      {"picture beyond the index", OutlineResource(good), 9},
      {"index cut short", Bytes(12, 0), 1},
      {"negative picture", OutlineResource(good), -1},
  };
  // The image is 16 + 50 = 66 bytes. Picture 9 would have its entry at byte 72, past the end, and
  // a length of 51 from offset 16 would reach one byte too far. In the 12-byte index the entry of
  // picture 1 lacks its length.
  for (const Entry& e : entries) {
    size_t off = 0, len = 0;
    EXPECT_FALSE(FindShipOutline(e.image.data(), e.image.size(), e.picture, &off, &len)) << e.what;
  }
  // The stored length is 0x10000 + 50 = 65586, far beyond the block, but its low 16 bits are 50,
  // so the entry is accepted.
  const Bytes image = OutlineResource(good, 16, 0x10000 + int64_t(good.size()));  // only the low 16 bits count
  size_t off = 0, len = 0;
  ASSERT_TRUE(FindShipOutline(image.data(), image.size(), 1, &off, &len));
  EXPECT_EQ(off, 16u);
  EXPECT_EQ(len, good.size());
}

TEST(ShotPaths, HitBoxesSoundsAndTheWaysOfShells) {
  UseComputedTrigTables();
  // Each expected box equals k & 7, which stays in 0..7 for negative numbers too: -3 gives 5 and
  // -32768 gives 0. The remainder operator would give -3 for the first.
  const std::pair<int16_t, int16_t> boxes[] = {{0, 0}, {7, 7}, {8, 0}, {-3, 5}, {-8, 0}, {-1, 7}, {-32768, 0}};
  for (auto [k, want] : boxes) EXPECT_EQ(HitBox(k), want) << k;
  EXPECT_EQ(HitSound(kShotHit), 1);
  EXPECT_EQ(HitSound(18), 5);
  EXPECT_EQ(HitSound(50), 4);
  // With both flags set the nuclear sound wins over the plain hit sound, 1.
  EXPECT_EQ(HitSound(kShotHit | kShotNuclear), 4);

  const RECT R{0, 0, 320, 200};
  const POINT T{160, 100};
  // A shell heading north (bearing 0) comes up from the bottom edge zone.
  ShotPath in = PlanShot(R, T, kShotHit, 90, 0);
  EXPECT_EQ(in.end.x, T.x);
  EXPECT_EQ(in.end.y, T.y);
  EXPECT_EQ(in.start.y, R.bottom + 16);
  EXPECT_EQ(in.length, 116);
  // Steps are counted back from the end of the path: step 0 is the target and step 116 the start.
  // The result is the largest step still inside, so the next one out must miss the rectangle.
  // PtInRect leaves out the bottom edge, so y = 199 is inside and y = 200 is not.
  const int32_t m = FirstStepInside(in, R);
  EXPECT_TRUE(PtInRect(&R, ShotPoint(in, m)));
  EXPECT_FALSE(PtInRect(&R, ShotPoint(in, std::min(in.length, m + std::max(m / 128, 1)))));
  // Outgoing to the north leaves the picture at the top.
  ShotPath out = PlanShot(R, T, kShotOutgoing, 90, 0);
  EXPECT_EQ(out.start.x, T.x);
  EXPECT_EQ(out.start.y, T.y);
  // The end lies more than 8 above the top edge, so the 8 x 8 shell is fully out of view before
  // its flight is over.
  EXPECT_LT(out.end.y, -8);
  // A short miss splashes between the ship and the side it came from, a long miss beyond it;
  // both inside the picture.
  ShotPath shortMiss = PlanShot(R, T, kShotShort, 90, 0);
  EXPECT_GT(shortMiss.end.y, T.y);
  EXPECT_LE(shortMiss.end.y, R.bottom);
  ShotPath longMiss = PlanShot(R, T, kShotLong, 90, 0);
  EXPECT_LT(longMiss.end.y, T.y);
  EXPECT_GE(longMiss.end.y, 0);
  // A path whose start is its end has no flight: its one point is the end.
  ShotPath none;
  none.start = none.end = T;
  EXPECT_EQ(ShotPoint(none, 0).x, T.x);
  EXPECT_EQ(FirstStepInside(none, R), 0);
}

// ---- Drawing on a recording context ----

uint32_t gMs = 0;
// While this is null the clock only counts. The fixture sets it for the life of its context and
// clears it before that context is deleted.
HDC gDc = nullptr;
std::vector<std::pair<uint32_t, std::string>> gLog;  // (tick, drawing line)

// Each read of the clock moves it on by 1 ms and files what was drawn since the last read under
// the tick it was drawn in.
uint32_t SteppingClock() {
  // The recording is filed before gMs moves on, so lines get the tick in which they were drawn. A
  // tick is 16 ms, that is 16 reads of the clock, and loops that wait on the clock end without
  // real time passing.
  if (gDc) {
    std::istringstream lines(WinTestTakeRecording(gDc));
    for (std::string l; std::getline(lines, l);) gLog.emplace_back(gMs >> 4, l);
  }
  return ++gMs;
}

class ShipPictureOnDc : public ::testing::Test {
 protected:
  void SetUp() override {
    UseComputedTrigTables();
    picture = annexes.add(kShipAnnex);
    // The 1 matches the index entry that OutlineResource fills.
    annex_put16(annexes.rec(picture), 2, 1);
    group.Side = FriendlySide;
    std::memcpy(group.Id, "AB", 2);
    unit.Group = &group;
    unit.Type = 'S';
    unit.Class = picture;
    std::strcpy(unit.Name, "Resolute");
    dc = gDc = WinTestCreateRecordingDC(320, 200);
    RECT all{0, 0, 320, 200};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Drops the record of the white background, so that the log holds only what ShowShip draws.
    WinTestTakeRecording(dc);
    HDC screen = GetDC(nullptr);
    // The sheets fit the frame sizes the tests look for, two columns wide: 144 / 18 = 8 explosion
    // frames of 24 x 18, 155 / 31 = 5 splash frames of 40 x 31 and 184 / 23 = 8 fire frames of 33
    // x 23.
    hbmMapExp = CreateCompatibleBitmap(screen, 48, 144);
    hbmSplash = CreateCompatibleBitmap(screen, 80, 155);
    hbmFire = CreateCompatibleBitmap(screen, 66, 184);
    ReleaseDC(nullptr, screen);
    gLog.clear();
    oldClock = SetMillisecondClock(SteppingClock);
    for (uint8_t& a : AnimationFlags) a = 1;
  }
  void TearDown() override {
    // The clock goes back first, since SteppingClock reads from gDc, which is about to be deleted.
    // The bitmaps and AnimationFlags are globals and would otherwise carry over into the next
    // test.
    SetMillisecondClock(oldClock);
    gDc = nullptr;
    DeleteDC(dc);
    for (HBITMAP* b : {&hbmMapExp, &hbmSplash, &hbmFire}) {
      DeleteObject(*b);
      *b = nullptr;
    }
    for (uint8_t& a : AnimationFlags) a = 1;
    file.reset();
  }
  void UseResource(const Bytes& r72) {
    // There are 73 entries so that index 72 exists; the ones before it stay empty. The size is
    // held in 16 bits, so a block must be smaller than 65536 bytes.
    std::vector<HandResource> res(73, HandResource{0, 0, {}});
    res[72] = HandResource{1, uint16_t(r72.size()), r72};
    // The assignment destroys any earlier file before Open runs on the new one, so a test can call
    // this again for each of its cases.
    file = std::make_unique<TempResFile>(BuildHandContainer(res));
    ASSERT_TRUE(file->Open());
  }
  // Draws and returns every line drawn, with the ticks.
  std::vector<std::pair<uint32_t, std::string>> Show(std::vector<int16_t> hits, std::vector<int16_t> flags,
                                                     int16_t count, int16_t bearing = 0) {
    gLog.clear();
    ShowShip(dc, &unit, hits.data(), bearing, flags.data(), count, 160, 100);
    // One more read of the clock files the lines drawn after the last read inside ShowShip.
    // Without it the end of the drawing would be missing from the log.
    SteppingClock();
    return gLog;
  }
  // rfind with position 0 can match only at the beginning of a line, so this counts lines that
  // start with the text.
  static int Count(const std::vector<std::pair<uint32_t, std::string>>& log, const std::string& start) {
    int n = 0;
    for (auto& [t, l] : log) n += l.rfind(start, 0) == 0;
    return n;
  }
  test_annexes::ResidentAnnexes annexes;
  uint16_t picture = 0;
  Group group;
  Unit unit;
  HDC dc = nullptr;
  std::unique_ptr<TempResFile> file;
  MillisecondClock oldClock = nullptr;
};

TEST_F(ShipPictureOnDc, TheStillPictureDrawsTheOutlineAndTheNameLines) {
  UseResource(OutlineResource(SampleOutline()));
  unit.Course = 0;
  const auto log = Show({0}, {0}, -1);
  std::vector<std::string> polys;
  for (auto& [t, l] : log)
    if (l.rfind("Polygon", 0) == 0) polys.push_back(l);
  ASSERT_EQ(polys.size(), 5u);
  // The hull corner (117, 67) is 10 left of the centre and 60 above it, which puts it at (150, 40)
  // in a picture centred on (160, 100).
  EXPECT_EQ(polys[0].rfind("Polygon 150,40 170,40 170,160 150,160 ", 0), 0u) << polys[0];
  const char* brushes[] = {"#c0c0c0", "#404040", "#404040", "#c0c0c0", "#c0c0c0"};
  for (int i = 0; i < 5; ++i) EXPECT_NE(polys[i].find(std::string("brush=") + brushes[i]), std::string::npos) << polys[i];
  std::string texts;
  for (auto& [t, l] : log)
    if (l.rfind("TextOut", 0) == 0) texts += l + "\n";
  EXPECT_NE(texts.find("\"Name : Resolute\""), std::string::npos) << texts;
  EXPECT_NE(texts.find("\"Group: AB\""), std::string::npos) << texts;
  EXPECT_NE(texts.find("\"Class: "), std::string::npos) << texts;
  EXPECT_EQ(Count(log, "BitBlt 0,0,8,8"), 0) << "the still phase draws no shell";
}

TEST_F(ShipPictureOnDc, NothingIsDrawnForABadOutlineOrASwitchedOffLaunch) {
  const Bytes good = SampleOutline();
  struct Case {
    const char* what;
    Bytes r72;
  } cases[] = {
      {"offset 0", OutlineResource(good, 0)},
      {"length beyond", OutlineResource(good, 16, 400)},
      {"cut hull", OutlineResource(Bytes(good.begin(), good.begin() + 7))},
      {"cut decks", OutlineResource(Bytes(good.begin(), good.begin() + 31))},
  };
  // A cursor set here beforehand shows whether one of the early ways out leaves a changed cursor
  // behind.
  SetCursor(LoadCursor(nullptr, IDC_CROSS));
  const HCURSOR before = GetCursor();
  for (const Case& c : cases) {
    UseResource(c.r72);
    EXPECT_TRUE(Show({0}, {kShotHit}, 1).empty()) << c.what;
    EXPECT_EQ(GetCursor(), before) << c.what;
  }
  UseResource(OutlineResource(good));
  AnimationFlags[0] = 0;
  EXPECT_TRUE(Show({0}, {kShotOutgoing}, 1).empty()) << "launch animations off";
  AnimationFlags[2] = 0;
  EXPECT_TRUE(Show({0}, {kShotHit}, 1).empty()) << "hit animations off: no picture";
  group.Side = EnemySide;
  // Hit animations are switched on again so that the enemy side is the only reason left for
  // drawing nothing.
  AnimationFlags[2] = 1;
  EXPECT_TRUE(Show({0}, {kShotHit}, 1).empty()) << "an enemy the player knows nothing of";
}

TEST_F(ShipPictureOnDc, AHitFliesInInOneTickStepsAndExplodesInSixTickFrames) {
  UseResource(OutlineResource(SampleOutline()));
  unit.Course = 90;
  const auto log = Show({-3}, {kShotHit}, 1, 0);
  // Position -3 is box 5: 40 x 32 centred on hit position 5, (160 - 24, 100) at course 90.
  std::vector<uint32_t> shells, frames;
  for (auto& [t, l] : log) {
    // Only the SRCAND copies are taken, so other copies made for the same shell position are not
    // counted.
    if (l.find(",8,8,0,0 rop=8800c6") != std::string::npos) shells.push_back(t);
    if (l.find(",24,18,0,") != std::string::npos) {
      frames.push_back(t);
      // Position 5 lies -46 + 5 * 14 = 24 along the hull, so at course 90 its centre is x = 136. A
      // 24 x 18 frame centred there has its corner at (136 - 12, 100 - 9) = (124, 91).
      EXPECT_EQ(l.rfind("BitBlt 124,91,24,18,", 0), 0u) << l;
    }
  }
  ASSERT_GE(shells.size(), 3u);
  for (size_t i = 1; i < shells.size(); ++i) EXPECT_GE(shells[i] - shells[i - 1], 1u) << i;
  ASSERT_EQ(frames.size(), 8u);
  // Six ticks are 96 ms, so at least 80 ms pass even between the edges of two such ticks.
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i] - frames[i - 1], 6u) << i;
  EXPECT_GT(frames[0], shells.back());
  // The last frame is cleared: box 5 is put back after it.
  EXPECT_EQ(log.back().second.rfind("BitBlt 116,84,40,32,200,0 rop=cc0020", 0), 0u) << log.back().second;
}

TEST_F(ShipPictureOnDc, ANuclearHitFlashesFourTimesAndEndsAsItBegan) {
  UseResource(OutlineResource(SampleOutline()));
  unit.Course = 0;
  Show({0}, {0}, -1);
  // x = 152 is on the hull, which begins at 150, but left of the decks, which begin at 153. The
  // other point is far outside the outline. Both are read from a still picture drawn beforehand.
  const COLORREF hull = GetPixel(dc, 152, 150), water = GetPixel(dc, 10, 190);
  const auto log = Show({2}, {kShotHit | kShotNuclear}, 1, 90);
  // An inversion undoes the one before it, so only an even number of flashes leaves the pixels as
  // they were.
  EXPECT_EQ(Count(log, "InvertRect 0,0,320,200"), 4);
  EXPECT_EQ(GetPixel(dc, 152, 150), hull);
  EXPECT_EQ(GetPixel(dc, 10, 190), water);
}

TEST_F(ShipPictureOnDc, FiresFlickerThroughTheirFramesWhileAMissSplashes) {
  UseResource(OutlineResource(SampleOutline()));
  unit.Course = 0;
  // Each area has two bits: bits 0 and 1 for area 0, bits 12 and 13 for area 6.
  unit.Fires = 0x0003 | 0x3000;  // areas 0 and 6 burn
  const auto log = Show({3}, {kShotShort}, 1, 90);
  std::map<std::string, int> fireFrames;  // source rows seen at each burning box
  int splashes = 0;
  for (auto& [t, l] : log) {
    // The key is the line up to the frame size, which holds the target position, so draws are
    // counted for each place. Asking for source x = 0 counts one column of the sheet only.
    if (l.find(",33,23,0,") != std::string::npos) ++fireFrames[l.substr(0, l.find(",33,23"))];
    if (l.find(",40,31,0,") != std::string::npos) ++splashes;
  }
  EXPECT_EQ(fireFrames.size(), 2u) << "two burning boxes";
  for (auto& [where, n] : fireFrames) EXPECT_GE(n, 8) << where;
  EXPECT_EQ(splashes, 5);
  EXPECT_EQ(Count(log, "BitBlt 124"), 0) << "a miss draws no explosion";
}

}  // namespace
