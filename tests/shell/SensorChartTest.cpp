// The sensor range chart on a recording device context: radar segments and the stand-in range,
// sonar bars, zone boxes and their labels, the status captions, the scale and legend, the
// caption and toggle texts and the kind shown first.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "combat/Acoustic.h"
#include "dialogs/SensorChart.h"
#include "platform/WinTest.h"
#include "shell/GameSetup.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

// Draws the sensor chart into a recording device context and checks the log of drawing calls as
// text. The fixture fixes the character sizes and the convergence zone settings, which are
// globals, so that pixel positions can be worked out by hand, and puts them back afterwards. Tests
// add radar or sonar records, draw through the fixture's helpers, and reduce the log to bars and
// texts in drawing order. Other tests check the captions, the choice of kind and the reading of
// disk records without drawing.
std::vector<std::string> Lines(const std::string& log, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// "Rectangle 0,10,100,23 ... brush=#00ff00" as "0,10,100,23 #00ff00".
std::vector<std::string> Bars(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& l : Lines(log, "Rectangle ")) {
    // The coordinates lie between the first two spaces and the colour follows "brush=", which is
    // six characters long. If no space follows the colour, the substring runs to the end of the
    // line.
    const size_t a = l.find(' ') + 1, b = l.find(' ', a), br = l.find("brush=") + 6;
    out.push_back(l.substr(a, b - a) + " " + l.substr(br, l.find(' ', br) - br));
  }
  return out;
}

// The texts drawn, in order.
std::vector<std::string> Texts(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& l : Lines(log, "TextOut ")) {
    // The text is what stands between the first two quotation marks of the line.
    const size_t a = l.find('"') + 1;
    out.push_back(l.substr(a, l.find('"', a) - a));
  }
  return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

const char* const kGreen = "#00ff00";
// The colours are written blue byte first, as a COLORREF value reads in hexadecimal, so red is
// 0000ff and blue is ff0000.
const char* const kRed = "#0000ff";
const char* const kBlue = "#ff0000";

class SensorChart : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown reads these back by position, so the order here must match the order there.
    saved = {charWidth, charHeight, cw1, cwhalf};
    charWidth = 6;
    charHeight = 13;
    cw1 = 12;
    cwhalf = 3;
    savedCz = {CzRange, CzWidth};
    // Zones lie at multiples of 30 nm and reach 3 nm to either side: 27 to 33, then 57 to 63.
    CzRange = 30;
    CzWidth = 3;
    dc = WinTestCreateRecordingDC(700, 200);
  }
  void TearDown() override {
    DeleteDC(dc);
    charWidth = saved[0];
    charHeight = saved[1];
    cw1 = saved[2];
    cwhalf = saved[3];
    CzRange = int8_t(savedCz[0]);
    CzWidth = int8_t(savedCz[1]);
  }
  // Ranges are in tenths of a mile, so 200 is 20.0 nm. The record holds the active range at 2
  // before the passive one at 4, the reverse of the parameters.
  uint16_t Sonar(int passive, int active, int zones) {
    const uint16_t id = db.add(kSonarAnnex);
    annex_put16(db.rec(id), 2, uint16_t(active));
    annex_put16(db.rec(id), 4, uint16_t(passive));
    db.rec(id)[6] = uint8_t(zones);
    return id;
  }
  std::string Box(uint16_t id, int kind, int* result = nullptr) {
    // Taking the recording also empties it, so the log returned below holds this one drawing and
    // nothing from an earlier call.
    WinTestTakeRecording(dc);
    const int r = draw_sensor_box(dc, &chart, 0, 10, id, kind);
    if (result) *result = r;
    return WinTestTakeRecording(dc);
  }
  // The ids stand for a unit's six sensor slots; a null status draws them as for a class, without
  // captions.
  std::string Rows(const uint16_t ids[6], int kind, const uint8_t* status, int rows) {
    WinTestTakeRecording(dc);
    draw_sensors(dc, &chart, kind, ids, status, rows);
    return WinTestTakeRecording(dc);
  }
  // 600 pixels of bar width: the chart less one character width.
  const RECT chart = {0, 0, 606, 120};
  test_annexes::ResidentAnnexes db;
  HDC dc = nullptr;
  std::vector<int16_t> saved;
  std::vector<int> savedCz;
};

TEST_F(SensorChart, ARadarDrawsThreeEqualSegmentsAndItsRange) {
  // The radar scale is 500 nm over 600 pixels, so 2500 tenths reach pixel 300, in three parts of
  // 100.
  const uint16_t radar = db.radar(2500, 2, 100);
  const std::string log = Box(radar, kChartRadars);
  EXPECT_EQ(Bars(log), (std::vector<std::string>{std::string("0,10,100,23 ") + kGreen, std::string("100,10,200,23 ") + kRed,
                                                  std::string("200,10,300,23 ") + kBlue}))
      << "each a sixth of the width: half the chart for 250 nm";
  EXPECT_EQ(Texts(log), std::vector<std::string>{"250.0"});
  // The range text begins six pixels after the bar's end at 300.
  EXPECT_NE(log.find("TextOut 306,10"), std::string::npos);
}

TEST_F(SensorChart, ARadarWithoutARangeStandsInWithTwentyFiveMilesAndItsRecordStaysAsItWas) {
  const uint16_t radar = db.radar(0, 32 | 2, 0);
  const std::string log = Box(radar, kChartRadars);
  EXPECT_EQ(Bars(log)[0], std::string("0,10,10,23 ") + kGreen);
  EXPECT_EQ(Texts(log), std::vector<std::string>{"25.0"});
  EXPECT_EQ(annex_u16(db.rec(radar), 2), 0);
  EXPECT_EQ(db.rec(radar)[5], 0);
  EXPECT_EQ(ReadSensorBars(db.radar(0, 2, 0), kChartRadars).radar, 0) << "only the stand-in bit gets the range";
}

TEST_F(SensorChart, APassiveSonarWithOneZoneDrawsItsBarAndALabelledBlueBox) {
  int result = -1;
  const std::string log = Box(Sonar(200, 0, 1), kChartSonars, &result);
  EXPECT_EQ(result, 0) << "no active range";
  // 20 nm of 125 across 600 pixels; the zone from 27 to 33 nm.
  EXPECT_EQ(Bars(log), (std::vector<std::string>{std::string("0,10,96,23 ") + kGreen, std::string("129,10,158,23 ") + kBlue}));
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"20.0", "30"}));

  const std::string two = Box(Sonar(200, 0, 2), kChartSonars);
  EXPECT_EQ(Bars(two).size(), 3u);
  // The second zone, 57 to 63 nm, runs from 273.6 to 302.4.
  EXPECT_EQ(Bars(two)[2], std::string("273,10,302,23 ") + kBlue);
  EXPECT_TRUE(Has(Texts(two), "60"));

  // 30 nm reach pixel 144, past the first zone's start at 129, so that box is left out while the
  // second is still drawn.
  const std::string beyond = Box(Sonar(300, 0, 2), kChartSonars);
  EXPECT_EQ(Bars(beyond), (std::vector<std::string>{std::string("0,10,144,23 ") + kGreen, std::string("273,10,302,23 ") + kBlue}))
      << "the first zone begins inside the bar";
}

TEST_F(SensorChart, ASonarBarsRangeTextGivesWayToAZoneBoxTooClose) {
  const RECT narrow = {0, 0, 306, 120};  // 300 pixels: 48 for the bar, the box at 64
  WinTestTakeRecording(dc);
  draw_sensor_box(dc, &narrow, 0, 10, Sonar(200, 0, 1), kChartSonars);
  // Only 16 pixels lie between the bar and the box, and "20.0" needs four characters of 6, so the
  // zone label alone is drawn.
  EXPECT_EQ(Texts(WinTestTakeRecording(dc)), std::vector<std::string>{"30"});
  draw_sensor_box(dc, &narrow, 0, 10, Sonar(200, 0, 0), kChartSonars);
  EXPECT_EQ(Texts(WinTestTakeRecording(dc)), std::vector<std::string>{"20.0"}) << "without zones the text stays";
}

TEST_F(SensorChart, ADatabaseSonarKeepsWholeMilesAndOnlyTheRangesItCanUse) {
  // Disk sonar records: active then passive range in whole miles at 0 and 2, zones at 4, the
  // active and passive percentages at 5 and 6.
  std::vector<uint8_t> disk(2 * 26, 0);
  // Two records of 26 bytes follow one another; the second starts at offset 26.
  annex_put16(disk.data(), 0, 12);
  annex_put16(disk.data(), 2, 25);
  disk[4] = 1;
  disk[5] = 50;
  disk[6] = 55;
  annex_put16(disk.data() + 26, 0, 30);
  annex_put16(disk.data() + 26, 2, 20);
  // The active percentage at 26 + 5 stays 0, so the active range of 30 miles must be read as none.
  disk[26 + 6] = 60;  // passive only
  AnnexDisk[kSonarAnnex] = disk.data();
  AnnexDiskRecCount[kSonarAnnex] = 2;
  ResidentDiskAnnex = kSonarAnnex;
  // A disk id carries the annex number in its top four bits, then the disk flag, with the record
  // number in the low bits.
  const SensorBars both = ReadSensorBars(uint16_t(kSonarAnnex << 12 | kAnnexDiskFlag), kChartSonars);
  // Whole miles become the tenths used by the other records: 12 gives 120.
  EXPECT_EQ(both.active, 120);
  EXPECT_EQ(both.passive, 250);
  EXPECT_EQ(both.zones, 1);
  const SensorBars passive = ReadSensorBars(uint16_t(kSonarAnnex << 12 | kAnnexDiskFlag | 1), kChartSonars);
  EXPECT_EQ(passive.active, 0);
  EXPECT_EQ(passive.passive, 200);
  // The global points into a local vector, so it must be cleared before the test returns. The
  // checks above are EXPECTs, which do not leave early.
  AnnexDisk[kSonarAnnex] = nullptr;
  AnnexDiskRecCount[kSonarAnnex] = 0;
  ResidentDiskAnnex = -1;
}

TEST_F(SensorChart, AnActiveSonarHasItsSecondBarOneLineLower) {
  int result = 0;
  const std::string log = Box(Sonar(250, 125, 0), kChartSonars, &result);
  EXPECT_EQ(result, 1);
  // The second bar starts at 23, where the first one ends, one character height of 13 lower. 25
  // and 12.5 nm give 120 and 60 pixels.
  EXPECT_EQ(Bars(log), (std::vector<std::string>{std::string("0,10,120,23 ") + kGreen, std::string("0,23,60,36 ") + kRed}));
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"25.0", "12.5"}));
}

TEST_F(SensorChart, StatusCaptionsFollowTheSensorsState) {
  const uint16_t radar = db.radar(1000, 2, 100), sonar = Sonar(200, 100, 0), passive = Sonar(200, 0, 0);
  struct Case {
    uint16_t id;
    int kind;
    uint8_t status;
    const char* caption;
    bool bars;
  } cases[] = {
      {radar, kChartRadars, 5, "*** ACTIVE ***", true},      {radar, kChartRadars, 4, "*** TURNED OFF ***", true},
      {radar, kChartRadars, 3, "*** TURNED OFF ***", true},  {sonar, kChartSonars, 3, "*** ACTIVE OFF ***", true},
      {sonar, kChartSonars, 5, "*** ACTIVE ***", true},      {passive, kChartSonars, 5, "*** PASSIVE ONLY ***", true},
      {radar, kChartRadars, 1, "*** DESTROYED ***", false},  {sonar, kChartSonars, 2, "*** DAMAGED ***", false},
      {radar, kChartRadars, 0, nullptr, false},
  };
  // The same status reads differently by kind: 3 is off for a radar but "active off" for a sonar,
  // and 5 on a sonar without an active range is "passive only". Status 0, 1 and 2 draw no bars,
  // and 0 has no caption either.
  for (const Case& c : cases) {
    const uint16_t ids[6] = {c.id, kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex};
    const uint8_t status[6] = {c.status, 0, 0, 0, 0, 0};
    const std::string log = Rows(ids, c.kind, status, 1);
    const std::vector<std::string> texts = Texts(log);
    int captions = 0;
    // Captions are counted as well as matched, so a second one on the row would fail.
    for (const std::string& t : texts) captions += t.rfind("***", 0) == 0;
    EXPECT_EQ(captions, c.caption ? 1 : 0) << int(c.status);
    if (c.caption) EXPECT_TRUE(Has(texts, c.caption)) << int(c.status);
    EXPECT_EQ(!Bars(log).empty(), c.bars) << int(c.status);
  }
  const uint16_t ids[6] = {radar, sonar, kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex};
  const std::string plain = Rows(ids, kChartRadars, nullptr, 1);
  for (const std::string& t : Texts(plain)) EXPECT_NE(t.rfind("***", 0), 0u) << "a class has no captions";
  // The sonar in slot 1 is skipped because the radar chart is being drawn; one radar makes three
  // bars.
  EXPECT_EQ(Bars(plain).size(), 3u) << "only the radar row";
}

TEST_F(SensorChart, RowsShareTheChartHeightInSlotOrder) {
  // The sonar between the two radars takes up no row, so the radar of slot 2 lands in the second
  // row.
  const uint16_t ids[6] = {db.radar(600, 2, 100), Sonar(100, 0, 0), db.radar(1200, 2, 100), kNoAnnex, kNoAnnex, kNoAnnex};
  const std::string log = Rows(ids, kChartRadars, nullptr, 2);
  const std::vector<std::string> bars = Bars(log);
  ASSERT_EQ(bars.size(), 6u);
  // Rows of 60 pixels; the first line at 30 - 6.
  EXPECT_EQ(bars[0].substr(0, bars[0].find(' ')), "0,24,24,37");
  // The second row's middle is 90, less 6 for half a line, which gives 84. 120 nm are 144 pixels,
  // a third of which is 48.
  EXPECT_EQ(bars[3].substr(0, bars[3].find(' ')), "0,84,48,97");
}

TEST_F(SensorChart, TheScaleAndLegendNameTheKind) {
  WinTestTakeRecording(dc);
  draw_sensor_labels(dc, &chart, kChartRadars);
  const std::vector<std::string> radar = Texts(WinTestTakeRecording(dc));
  // The scale ends at 500 nm for radars and at 125 nm for sonars, with five marks each.
  for (const char* t : {"100", "200", "300", "400", "500", "NM", "Target:", "V SMALL", "SMALL", "LARGE"})
    EXPECT_TRUE(Has(radar, t)) << t;
  draw_sensor_labels(dc, &chart, kChartSonars);
  const std::string log = WinTestTakeRecording(dc);
  const std::vector<std::string> sonar = Texts(log);
  for (const char* t : {"25", "50", "75", "100", "125", "PASSIVE", "ACTIVE", "CZ"}) EXPECT_TRUE(Has(sonar, t)) << t;
  EXPECT_FALSE(Has(sonar, "Target:"));
  const std::vector<std::string> boxes = Bars(log);
  // The sonar legend has one box for each bar colour, with passive green first and zone blue last.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].find(kGreen), std::string::npos);
  EXPECT_NE(boxes[2].find(kBlue), std::string::npos);
}

TEST_F(SensorChart, CaptionAndToggleNameTheKindShownAndTheOther) {
  Group g;
  g.Side = FriendlySide;
  Unit u;
  u.Group = &g;
  u.Type = 'S';
  u.Subtype = 3;
  // The caption joins the class text, looked up by the unit's subtype, and the unit's name.
  std::strcpy(ShipType[3], "CG");
  std::strcpy(u.Name, "Resolute");
  char button[16], caption[96];
  get_sensor_button_and_title(button, sizeof button, caption, sizeof caption, kChartRadars, 0, &u);
  EXPECT_STREQ(caption, " Radar Report for CG Resolute ");
  EXPECT_STREQ(button, "&Sonar");
  get_sensor_button_and_title(button, sizeof button, caption, sizeof caption, kChartSonars, 0, &u);
  EXPECT_STREQ(caption, " Sonar Report for CG Resolute ");
  EXPECT_STREQ(button, "&Radar");

  struct Case {
    int radars, sonars, kind;
  } cases[] = {{2, 1, kChartRadars}, {1, 1, kChartRadars}, {0, 2, kChartSonars}, {1, 2, kChartSonars}, {0, 0, kChartRadars}};
  // Sonars are shown first only when they outnumber the radars; a tie, or no sensor at all, opens
  // on radars.
  for (const Case& c : cases) {
    uint16_t ids[6] = {kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex};
    int n = 0;
    for (int i = 0; i < c.radars; ++i) ids[n++] = db.radar(100, 2, 100);
    for (int i = 0; i < c.sonars; ++i) ids[n++] = Sonar(100, 0, 0);
    // No case fills more than three slots, so the last slot is free for a sensor of another annex.
    ids[5] = uint16_t(kEcmAnnex << 12);  // counts for neither
    // Starting from -1 shows that a count of zero is really written.
    int radars = -1, sonars = -1;
    EXPECT_EQ(ChooseSensorKind(ids, &radars, &sonars), c.kind);
    EXPECT_EQ(radars, c.radars);
    EXPECT_EQ(sonars, c.sonars);
  }
}

}  // namespace
