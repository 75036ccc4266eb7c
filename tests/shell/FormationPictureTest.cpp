// The formation picture's geometry: rings and sectors of station offsets, the sector masks kept
// whole round the circle, corrected zone radii, rescaled stations, moving a station by mouse,
// and what the picture, the patrol frame and the arcs draw.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/FormationPicture.h"
#include "platform/WinTest.h"
#include "shell/MapDrawing.h"
#include "state/Measures.h"
#include "state/Records.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"

namespace {

const uint8_t kZones[4] = {4, 8, 12, 16};

class FormationPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    UseComputedTrigTables();
    test_records::ClearGame();
    InFormationEditor = 0;
    FormUnits = theForm = nullptr;
    x_center = y_center = 100;
    x_radius = y_radius = 80;
    for (int i = 0; i < 4; ++i) zones[i] = kZones[i];
    CreateFormationRects(zones);
  }
  void TearDown() override {
    FormUnits = theForm = nullptr;
    InFormationEditor = 0;
    test_records::ClearGame();
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> Starting(const std::string& text, const char* word) {
  std::vector<std::string> out;
  for (const std::string& l : Lines(text))
    if (l.rfind(word, 0) == 0) out.push_back(l.substr(0, l.find(' ', std::string(word).size() + 1)));
  return out;
}

TEST_F(FormationPicture, RingAndSectorOfAnOffset) {
  const int32_t onZone1 = 40 * 621;  // 4 nm in tenths, as the ring test counts them
  struct Case {
    int32_t x, y;
    uint8_t ring, sector;
  } cases[] = {
      {0, 0, 1, 0},                    // the centre: main body, no sector
      {onZone1 - 621, 0, 1, 0},        // inside zone 1
      {onZone1, 0, 2, 4},              // exactly on zone 1's radius: the next ring; right: sector 2
      {0, -30000, 2, 1},               // above the centre: sector 0
      {0, 30000, 2, 16},               // below: sector 4
      {-30000, 0, 2, 64},              // left: sector 6
      {40000, -40000, 4, 2},           // up and right: sector 1
      {-40000, -40000, 4, 128},        // up and left: sector 7
      {16 * kDuPerNm + 621, 0, 16, 4}, // beyond the outer zone
  };
  for (const Case& c : cases) {
    uint8_t ring = 0, sector = 0;
    FindShipRingSector(c.x, c.y, &ring, &sector, kZones);
    EXPECT_EQ(ring, c.ring) << c.x << "," << c.y;
    EXPECT_EQ(sector, c.sector) << c.x << "," << c.y;
  }
}

TEST_F(FormationPicture, AddedSectorsStayOneRunRoundTheCircle) {
  struct Case {
    uint8_t sectors, bits, result;
  } cases[] = {
      {0x03, 0x10, 0x1F},  // {0, 1} + {4}: gaps of 2 and 3, the smaller filled
      {0x01, 0x10, 0x1F},  // {0} + {4}: a tie fills the gap after the first run
      {0x81, 0x08, 0x8F},  // {7, 0} + {3}: the run across sector 0 counts as one
      {0x08, 0x01, 0x0F},  // {3} + {0}
      {0x04, 0x40, 0x7C},  // {2} + {6}: tie, the gap after {2}
      {0x02, 0x08, 0x0E},  // {1} + {3}
      {0x01, 0x02, 0x03},  // already one run
      {0x15, 0x00, 0x15},  // three runs: left alone
      {0x00, 0x00, 0x00},
      {0x7F, 0x80, 0xFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdjustedSectors(c.sectors, c.bits), c.result) << int(c.sectors) << " + " << int(c.bits);
  theSector = 0x81;
  AdjustSector(0x08);
  EXPECT_EQ(theSector, 0x8F);
}

TEST_F(FormationPicture, ZonesOfZeroAreCorrectedOnACopy) {
  Group* g = test_records::MakeGroup('S', 0x1000000);
  for (uint8_t& z : g->Zones) z = 0;
  struct Case {
    uint8_t in[4];
    int32_t out[4];
  } cases[] = {
      {{0, 0, 0, 0}, {1, 2, 3, 4}},
      {{4, 8, 12, 0}, {4, 8, 12, 16}},
      {{0, 8, 12, 16}, {1, 8, 12, 16}},
      {{5, 5, 5, 5}, {5, 6, 7, 8}},
      {{250, 252, 254, 255}, {250, 252, 254, 255}},
  };
  for (const Case& c : cases) {
    int32_t out[4];
    CorrectedZones(c.in, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.out[i]) << i;
  }

  for (int i = 0; i < 4; ++i) zones[i] = g->Zones[i];
  CreateFormationRects(g->Zones);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(zone_rect[i].right - x_center, 20 * (i + 1)) << i;
    EXPECT_EQ(g->Zones[i], 0) << "the group's radii are left as they were";
  }
  HDC dc = WinTestCreateRecordingDC(220, 220);
  DrawFormationCircle2(dc, 0);
  const std::string rec = WinTestTakeRecording(dc);
  DeleteDC(dc);
  for (int i = 0; i < 4; ++i) {
    char label[48];
    std::snprintf(label, sizeof label, "TextOut %d,102 \"%d\"", 100 + 20 * (i + 1) + 2, i + 1);
    EXPECT_NE(rec.find(label), std::string::npos) << label << "\n" << rec;
  }
  // Four circles, four axes and four diagonals from the main body to the outer circle.
  EXPECT_EQ(Starting(rec, "Ellipse").size(), 4u) << rec;
  EXPECT_EQ(Starting(rec, "LineTo").size(), 8u) << rec;
  EXPECT_NE(rec.find("LineTo 100,80,100,20 "), std::string::npos) << rec;
}

TEST_F(FormationPicture, StationsRescaleWithTheirRing) {
  const uint8_t doubled[4] = {8, 16, 24, 32};
  const uint8_t picketsOut[4] = {4, 8, 12, 20};
  struct Case {
    uint8_t ring;
    const uint8_t* to;
    int32_t du, scaled;
  } cases[] = {
      {1, doubled, 1000, 2000},    {2, doubled, -1000, -2000}, {4, doubled, 1000, 2000},
      {8, doubled, 1000, 2000},    {16, doubled, 1000, 2000},  {8, picketsOut, 2800, 3200},
      {2, picketsOut, 2800, 2800}, {1, picketsOut, 7, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaledStationOffset(c.du, c.ring, kZones, c.to), c.scaled) << int(c.ring);

  // Pixels stand for twice the distance after doubling; every entry keeps its place in the
  // picture, so its offset in distance units doubles.
  FormRec e[4];
  const int16_t pos[4][2] = {{5, 0}, {0, -30}, {-45, 10}, {60, 40}};
  for (int i = 0; i < 4; ++i) {
    e[i].x = pos[i][0];
    e[i].y = pos[i][1];
    e[i].next = i < 3 ? &e[i + 1] : nullptr;
  }
  int32_t before[4][2];
  for (int i = 0; i < 4; ++i) {
    before[i][0] = PixelToStation(e[i].x, x_radius, kZones);
    before[i][1] = PixelToStation(e[i].y, y_radius, kZones);
  }
  ResetFormationPositions(e, kZones, doubled);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(PixelToStation(e[i].x, x_radius, doubled), 2 * before[i][0], 2 * 32 * kDuPerNm / 80) << i;
    EXPECT_NEAR(PixelToStation(e[i].y, y_radius, doubled), 2 * before[i][1], 2 * 32 * kDuPerNm / 80) << i;
  }
}

TEST_F(FormationPicture, InsideTheOuterCircle) {
  struct Case {
    int16_t x, y;
    bool in;
  } cases[] = {{100, 100, true}, {180, 100, true}, {181, 100, false}, {100, 20, true},
               {156, 156, true}, {157, 157, false}, {0, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(IsInFormation(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST_F(FormationPicture, AClickMovesTheStationAndShiftWidensTheRegion) {
  Group* g = test_records::MakeGroup('S', 0x1000000);
  Unit* ship = test_records::MakeUnit(g, 'C');
  Unit* base = test_records::MakeUnit(g, 'a');
  FormRec unitEntry, batchEntry, baseEntry;
  unitEntry.unit = batchEntry.unit = ship;
  static PlaneRec plane;
  batchEntry.batch = &plane;
  batchEntry.kind = kFormBatch;
  unitEntry.kind = baseEntry.kind = kFormUnit;
  baseEntry.unit = base;
  unitEntry.ring = 4;
  unitEntry.sector = 1;
  unitEntry.next = &batchEntry;
  batchEntry.next = &baseEntry;
  FormUnits = &unitEntry;

  // Sector 0 of the ASW ring (radii at 20, 40, 60, 80 pixels).
  theRing = 4;
  theSector = 1;
  struct Step {
    int16_t x, y;
    bool shift;
    uint8_t ring, sector;
  } steps[] = {
      {105, 50, false, 4, 1},     // inside the region: it stays
      {140, 65, true, 4, 3},      // sector 1 with Shift: added
      {170, 110, true, 12, 7},    // the pickets' ring, sector 2 with Shift: both widened
      {100, 100, true, 1, 0},     // the main body replaces even with Shift
      {100, 50, false, 4, 1},     // without Shift the new ring and sector replace
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(MoveFormEntry(&unitEntry, s.x, s.y, s.shift));
    EXPECT_EQ(unitEntry.x, s.x - 100);
    EXPECT_EQ(unitEntry.y, s.y - 100);
    EXPECT_EQ(theRing, s.ring) << s.x << "," << s.y;
    EXPECT_EQ(theSector, s.sector) << s.x << "," << s.y;
    EXPECT_EQ(unitEntry.ring, s.ring);
    EXPECT_EQ(unitEntry.sector, s.sector);
    EXPECT_EQ(batchEntry.x, unitEntry.x) << "the carrier's batches move with it";
    EXPECT_EQ(batchEntry.y, unitEntry.y);
  }
  // A shore unit stays where it is unless the entry flies a patrol.
  baseEntry.x = 3;
  EXPECT_FALSE(MoveFormEntry(&baseEntry, 150, 150, false));
  EXPECT_EQ(baseEntry.x, 3);
  baseEntry.mission = 3;
  EXPECT_TRUE(MoveFormEntry(&baseEntry, 150, 150, false));
  EXPECT_EQ(baseEntry.x, 50);
}

TEST_F(FormationPicture, PatrolRegionFrames) {
  FormRec entry;
  entry.kind = kFormNewPatrol;
  theForm = &entry;
  HDC dc = WinTestCreateRecordingDC(220, 220);

  // Sectors 7 and 0 of the ASW ring: from 315 degrees over 90 on the zone-3 and zone-2 circles.
  FramePatrolRegion(dc, 4, 0x81, 1);
  std::string rec = WinTestTakeRecording(dc);
  // Each arc runs from its end radial at 45 degrees to its start radial at 315 (the points need
  // only lie on those lines).
  struct ArcLine {
    int l, t, r, b, xe, ye, xs, ys;
  };
  std::vector<ArcLine> arcs;
  for (const std::string& l : Lines(rec)) {
    ArcLine a;
    if (std::sscanf(l.c_str(), "Arc %d,%d,%d,%d,%d,%d,%d,%d", &a.l, &a.t, &a.r, &a.b, &a.xe, &a.ye, &a.xs, &a.ys) == 8)
      arcs.push_back(a);
  }
  ASSERT_EQ(arcs.size(), 2u) << rec;
  const int half[2] = {60, 40};
  for (int i = 0; i < 2; ++i) {
    const ArcLine& a = arcs[i];
    EXPECT_EQ(a.l, 100 - half[i]);
    EXPECT_EQ(a.r, 100 + half[i]);
    EXPECT_EQ(a.t, 100 - half[i]);
    EXPECT_EQ(a.b, 100 + half[i]);
    EXPECT_NEAR(a.xe - 100, 100 - a.ye, 1) << "end radial at 45 degrees";
    EXPECT_GT(a.xe, 100);
    EXPECT_NEAR(100 - a.xs, 100 - a.ys, 1) << "start radial at 315 degrees";
    EXPECT_LT(a.xs, 100);
  }
  EXPECT_NE(rec.find("#00ffff"), std::string::npos) << "yellow pen\n" << rec;
  // The radials at 315 and 45 degrees run from the inner circle to the outer one.
  int radials = 0;
  for (const std::string& l : Lines(rec)) {
    int x0, y0, x1, y1;
    if (std::sscanf(l.c_str(), "LineTo %d,%d,%d,%d", &x0, &y0, &x1, &y1) != 4) continue;
    ++radials;
    const int side = x1 < 100 ? -1 : 1;
    EXPECT_NEAR(x0, 100 + side * 28, 1) << l;
    EXPECT_NEAR(y0, 100 - 28, 1) << l;
    EXPECT_NEAR(x1, 100 + side * 42, 1) << l;
    EXPECT_NEAR(y1, 100 - 42, 1) << l;
  }
  EXPECT_EQ(radials, 2) << rec;

  // All eight sectors: two whole circles.
  FramePatrolRegion(dc, 2, 0xFF, 0);
  rec = WinTestTakeRecording(dc);
  EXPECT_EQ(Starting(rec, "Ellipse"), (std::vector<std::string>{"Ellipse 80,80,120,120", "Ellipse 60,60,140,140"}))
      << rec;
  EXPECT_EQ(Starting(rec, "Arc").size() + Starting(rec, "LineTo").size(), 0u) << rec;

  // The main body alone, and an entry that is a batch: nothing.
  FramePatrolRegion(dc, 1, 0, 1);
  entry.kind = kFormBatch;
  FramePatrolRegion(dc, 4, 1, 1);
  EXPECT_EQ(WinTestTakeRecording(dc), "");
  DeleteDC(dc);

  // The ring beyond the outer zone reads no circle past the fourth.
  struct Case {
    uint8_t rings;
    int inner, outer;
  } cases[] = {{16, 3, 3}, {8 | 16, 2, 3}, {2 | 4, 0, 2}, {1 | 2, 0, 1}, {1 | 2 | 4 | 8, 2, 3}, {4, 1, 2}};
  for (const Case& c : cases) {
    int inner = -1, outer = -1;
    int32_t start = 0, sweep = 0;
    ASSERT_TRUE(PatrolRegionFrame(c.rings, 1, &inner, &outer, &start, &sweep)) << int(c.rings);
    EXPECT_EQ(inner, c.inner) << int(c.rings);
    EXPECT_EQ(outer, c.outer) << int(c.rings);
  }
}

TEST_F(FormationPicture, ArcsSweepClockwiseFromTheirStart) {
  HDC dc = WinTestCreateRecordingDC(120, 120);
  PatBlt(dc, 0, 0, 120, 120, WHITENESS);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  const RECT r{20, 20, 100, 100};
  PaintArc(dc, r, 0, 90);  // the upper right quarter
  EXPECT_EQ(Starting(WinTestTakeRecording(dc), "Pie"), std::vector<std::string>{"Pie 20,20,100,100,100,60,60,20"});
  EXPECT_EQ(GetPixel(dc, 75, 45), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 45, 45), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 75, 75), RGB(255, 255, 255));
  PaintArc(dc, r, 200, 250);  // over 360: ends at 90, covering the lower left and the upper left
  EXPECT_EQ(GetPixel(dc, 45, 75), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 45, 45), RGB(0, 0, 0));
  FrameArc(dc, r, 90, 180);  // the outline only, the right half
  EXPECT_EQ(Starting(WinTestTakeRecording(dc), "Arc"), std::vector<std::string>{"Arc 20,20,100,100,20,60,100,60"});
  SelectObject(dc, oldBrush);
  DeleteDC(dc);
}

}  // namespace
