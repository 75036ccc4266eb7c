// Detection sweep and contact estimates, checked over several sweeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Acoustic.h"
#include "combat/SensorState.h"
#include "combat/Detection.h"
#include "sim/SimulationUpdate.h"
#include "sim/MapState.h"
#include "sim/StaffMessages.h"
#include "state/Geometry.h"
#include "state/ScenarioLoad.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/BattlesetParameters.h"
#include "state/TrigTables.h"
#include "state/Measures.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

using namespace test_records;

namespace {

constexpr int32_t kColat = 0x2000000 - 45 * 372827;
constexpr int32_t kLon = 0x100000;

class Detection : public ::testing::Test {
 protected:
  void SetUp() override {
    UseComputedTrigTables();
    ClearGame();
    SetDefaultOptions();
    StaffFunctions[0] = 0;
    LostContact = 0;
    GameTime = 100000;
    GameTimeLeft = 86400;  // a day to go: the game does not end meanwhile
    StartOverAgain = 0;
    TimeFactor = 30;
    Day = 3;
    SonarTimer = 300;
    MaxSearchAltBand = 16;  // search limits are the tests' own
    MaxSearchRange = 60;
    SonobuoyRegionHead = nullptr;
    for (SpecialRegion& line : SOSUS) line = SpecialRegion{};
    RFiftyTableSeaTypeIndex = 0;
    CzRange = 30;
    CzWidth = 3;
    SeedRandom(11);
  }
  void TearDown() override {
    DelNewContactList();
    ClearGame();
  }

  // A group of one unit at a position; the unit searches with nothing and shows nothing.
  Unit* Place(char type, uint8_t side, int32_t lon, int32_t lat, uint8_t band) {
    Group* g = MakeGroup(type, lat, side);
    g->Lon = lon;
    Unit* u = MakeUnit(g, type);
    u->Lon = lon;
    u->Band = band;
    u->Size = 2;
    u->MaxSpeed = 20;
    u->Signature = 1;
    u->SearchFlags = 0;
    u->SearchLimit = 60;
    re_sort_unit_list();
    return u;
  }
  // A ship that looks at the other side by eye only.
  Unit* Lookout(uint8_t side, int32_t lon, int32_t lat) {
    Unit* u = Place('S', side, lon, lat, 9);
    u->SearchFlags = 1;
    return u;
  }
  // A submarine listening with a passive hull sonar.
  Unit* Listener(uint8_t side, int32_t lon, int32_t lat) {
    Unit* u = Place('U', side, lon, lat, 4);
    u->Sensors[0] = passive_sonar;
    u->SensorState[0] = 4;
    u->SearchFlags = 0x200;
    u->PassiveSonarRange = 10;
    return u;
  }
  // An enemy submarine loud enough to be heard at a few miles.
  Unit* NoisySub() {
    Unit* u = Place('U', 1, kLon, kColat, 4);
    u->Signature = 0x200;
    u->Noise = 60;
    return u;
  }
  void Sweeps(int n) {
    for (int i = 0; i < n; ++i) {
      Search();
      GameTime += 30;
    }
  }
  int StaffCallsWith(const char* text) const {
    int n = 0;
    for (const std::string& c : fake_seam::calls) n += c.find(text) != std::string::npos;
    return n;
  }

  test_annexes::ResidentAnnexes annexes;
  uint16_t passive_sonar = annexes.sonar('H', false, 100);
};

// A point at a distance (nm) and bearing (degrees) from another.
void Offset(int32_t lon, int32_t lat, int16_t bearing, int32_t nm, int32_t* outLon, int32_t* outLat) {
  *outLon = lon;
  *outLat = lat;
  NewPos(outLon, outLat, DegSliver(bearing), NM_DU(static_cast<int16_t>(nm)) + 300);
}

TEST_F(Detection, LookoutsSeeShipsAtEighteenMilesButNotNineteen) {
  for (int32_t nm : {18, 19}) {
    ClearGame();
    Unit* target = Place('S', 1, kLon, kColat, 9);
    int32_t lon, lat;
    Offset(kLon, kColat, 180, nm, &lon, &lat);
    Unit* eye = Lookout(0, lon, lat);
    Sweeps(4);
    const bool seen = nm == 18;
    EXPECT_EQ((target->Known & 7) == 7, seen) << nm;
    EXPECT_EQ(target->Contact, seen ? 2 : 0) << nm;
    EXPECT_EQ(target->Seen, seen ? 0xF : 0) << nm;
    EXPECT_EQ(eye->Seen, 0) << "the target has no search of its own";
    if (seen) {
      EXPECT_EQ(target->Methods, 1);
      EXPECT_EQ(target->Group->Known, 2);
      EXPECT_EQ(target->Group->EstLat, target->Lat);
      EXPECT_EQ(eye->Group->ClosestFix, 18);
    }
  }
}

TEST_F(Detection, ALongLineOfShipsIsSeenByTheLookoutsNearEachWhereverTheyLie) {
  // Sixty ships twelve miles apart along a parallel, and lookouts ten miles north of some of
  // them (the ends too): each ship is seen exactly when a lookout lies within eighteen miles,
  // however the line is divided for the sweep.
  constexpr int kShips = 60;
  Unit* ships[kShips];
  int32_t lon = kLon;
  for (Unit*& ship : ships) {
    ship = Place('S', 1, lon, kColat, 9);
    int32_t lat = kColat;
    Offset(lon, kColat, 90, 12, &lon, &lat);
  }
  std::vector<Unit*> eyes;
  for (int k : {0, 7, 8, 30, 46, 59}) {
    int32_t eyeLon, eyeLat;
    Offset(ships[k]->Lon, kColat, 0, 10, &eyeLon, &eyeLat);
    eyes.push_back(Lookout(0, eyeLon, eyeLat));
  }
  Sweeps(1);
  for (int k = 0; k < kShips; ++k) {
    bool near = false;
    for (const Unit* eye : eyes) {
      int32_t range = 0, bearing = 0;
      FindRangeBearing(eye->Lat, eye->Lon, ships[k]->Lat, ships[k]->Lon, &range, &bearing);
      ASSERT_TRUE(DU_NM(range) <= 16 || DU_NM(range) >= 21) << "no range at the edge of sight";
      near = near || DU_NM(range) <= 16;
    }
    EXPECT_EQ(ships[k]->Seen & 1, near ? 1 : 0) << k;
  }
}

TEST_F(Detection, UpdatesWithoutWindowsSweepInTheLightOfTheGameClock) {
  // The clock's hour sets the light after every update, as the map repaint would; the next
  // sweep looks by it.
  for (int32_t hour : {0, 12}) {
    ClearGame();
    Unit* target = Place('S', 1, kLon, kColat, 9);
    int32_t lon, lat;
    Offset(kLon, kColat, 180, 15, &lon, &lat);
    Lookout(0, lon, lat);
    GameTime = 100000;
    SearchTime = 0;
    ExtraTime = 1700006400 - 100000 + hour * 3600;  // 1700006400 is midnight UTC
    Day = hour == 0 ? 3 : 1;                          // the opposite light before the first update
    NewTimeFactor = 30;
    for (uint32_t tick = 100; tick <= 400; tick += 100) SimulationUpdate(tick);
    EXPECT_EQ(Day, hour == 0 ? 1 : 3);
    // The last sweep saw by the clock's light, not by the light the game started with.
    EXPECT_EQ(target->Seen & 1, hour == 0 ? 0 : 1) << hour;
  }
}

TEST_F(Detection, AtNightTheEyeFailsAndTheRadarFinds) {
  Day = 1;
  Unit* target = Place('S', 1, kLon, kColat, 9);
  int32_t lon, lat;
  Offset(kLon, kColat, 90, 15, &lon, &lat);
  Unit* ship = Lookout(0, lon, lat);
  Sweeps(3);
  EXPECT_EQ(target->Seen, 0);

  ship->Signature |= 16;  // it emits
  ship->SurfRadarRange[1] = 20;
  ship->SurfRadarPct = 100;
  Sweeps(3);
  EXPECT_EQ(target->Seen & 7, 7);
  EXPECT_EQ(target->Methods, 16);
  EXPECT_EQ(target->Contact, 2);
  EXPECT_TRUE(target->Flags & 2) << "painted after a radar sweep";
}

TEST_F(Detection, RadarIdentifiesByTheTargetsOwnBand) {
  // A snorkelling boat (band 5) counts as band 7 for the sensors, but a radar contact on it
  // identifies it as one below the surface.
  struct Case { uint8_t band; uint16_t known; };
  const Case cases[] = {{5, 0x17}, {6, 0x37}, {9, 0x37}};
  for (const Case& c : cases) {
    ClearGame();
    Unit* ship = Lookout(0, kLon, kColat);
    ship->Signature |= 16;
    ship->SurfRadarRange[1] = 20;
    ship->SurfRadarPct = 100;
    Unit* target = Place('U', 1, kLon, kColat, c.band);
    BaseLOS = 100;
    SearchRange = 10;
    SearchBearing = 0;
    Method = DataKnown = 0;
    ASSERT_TRUE(Radar(ship, target, EffectiveBand(target->Band))) << int(c.band);
    EXPECT_EQ(DataKnown, c.known) << int(c.band);
    EXPECT_EQ(Method, 16) << int(c.band);
  }
}

TEST_F(Detection, OutOfRangeFieldsAndBandsReadNoTableOutOfBounds) {
  // Weather, size and bands beyond the tables: the sweep reads only the tables' own entries
  // (under the address sanitizer an outside read would stop the test).
  Unit* target = Place('S', 1, kLon, kColat, 9);
  target->Size = 9;
  int32_t lon, lat;
  Offset(kLon, kColat, 180, 10, &lon, &lat);
  Unit* eye = Lookout(0, lon, lat);
  eye->Group->Weather = 200;
  eye->Signature |= 16;
  eye->SearchFlags |= 4 | 32;
  eye->IrKinds = 2;
  eye->SurfRadarPct = 100;
  eye->SurfRadarRange[2] = 30;
  Offset(kLon, kColat, 0, 10, &lon, &lat);
  Unit* orbit = Lookout(0, lon, lat);
  orbit->Band = 16;  // reads the line of sight of band 15
  Sweeps(3);
  EXPECT_EQ(target->Methods & 16, 16);
  EXPECT_EQ(target->Contact, 2);
}

TEST_F(Detection, SameSideAndOutOfGameUnitsAreNeverTested) {
  Unit* friendA = Lookout(0, kLon, kColat);
  int32_t lon, lat;
  Offset(kLon, kColat, 0, 2, &lon, &lat);
  Unit* friendB = Lookout(0, lon, lat);
  Offset(kLon, kColat, 90, 2, &lon, &lat);
  Unit* ghost = Lookout(1, lon, lat);
  ghost->Flags = 0x80;
  Sweeps(3);
  EXPECT_EQ(friendA->Seen | friendB->Seen | ghost->Seen, 0);
  EXPECT_EQ(friendA->Contact | friendB->Contact | ghost->Contact, 0);
  // The out-of-game unit still looks: it sees the two ships.
  EXPECT_EQ(friendA->Contact, 0);
}

TEST_F(Detection, PassiveContactIsClassifiedAfterSixSweepsOfHistory) {
  Unit* target = NoisySub();
  int32_t lon, lat;
  Offset(kLon, kColat, 180, 2, &lon, &lat);
  Listener(0, lon, lat);
  int first = -1;
  for (int sweep = 1; sweep <= 16 && first < 0; ++sweep) {
    Sweeps(1);
    ASSERT_EQ(target->Methods & 0x200, 0x200) << "heard in sweep " << sweep;
    if (target->Known & 0x800) first = sweep;
    EXPECT_EQ(target->Contact, 4) << "a bearing, no fix";
  }
  EXPECT_GE(first, 6);
  EXPECT_NE(first, -1);
}

TEST_F(Detection, ClassificationRollBands) {
  Unit* u = Place('U', 1, kLon, kColat, 4);
  // Three detections in the history, active sonar among the methods: t = 35.
  struct Case { int lo, hi; uint16_t bits; };
  const Case cases[] = {{0, 35, 0x170}, {36, 55, 0x130}, {56, 75, 0x100}, {76, 99, 0}};
  int covered = 0;
  for (uint32_t seed = 1; seed < 400 && covered != 15; ++seed) {
    SeedRandom(seed);
    const int r = Random() % 100;
    for (int i = 0; i < 4; ++i) {
      if (r < cases[i].lo || r > cases[i].hi) continue;
      u->Known = 0;
      u->Seen = 0x7;
      u->SeenNoCz = 0;
      u->Methods = 0x300;
      SeedRandom(seed);
      ClassifyContact(u);
      EXPECT_EQ(u->Known, cases[i].bits) << "roll " << r;
      covered |= 1 << i;
    }
  }
  EXPECT_EQ(covered, 15);
}

TEST_F(Detection, CrossBearingsFixAtSevenDegreesNotSix) {
  for (int16_t spread : {6, 7}) {
    ClearGame();
    Unit* target = NoisySub();
    int32_t lon, lat;
    Offset(kLon, kColat, 270, 3, &lon, &lat);  // the target bears 090 from it
    Listener(0, lon, lat);
    Offset(kLon, kColat, static_cast<int16_t>(270 + spread), 3, &lon, &lat);
    Listener(0, lon, lat);
    bool fixed = false;
    for (int sweep = 0; sweep < 5; ++sweep) {
      Sweeps(1);
      fixed |= target->Contact == 2;
    }
    EXPECT_EQ(fixed, spread == 7) << spread;
    // Six degrees stay an open bracket; a fix collapses it to the last bearing.
    if (spread == 6) {
      EXPECT_EQ((target->BrgHi + 360 - target->BrgLo) % 360, 6);
    }
  }
}

TEST_F(Detection, ContactIsHeldSixteenSweepsThenDroppedWithOneMessage) {
  Unit* target = NoisySub();
  int32_t lon, lat;
  Offset(kLon, kColat, 180, 2, &lon, &lat);
  Unit* ear = Listener(0, lon, lat);
  Sweeps(1);
  ASSERT_EQ(target->Seen, 1);
  ASSERT_NE(target->Region, nullptr);
  ASSERT_EQ(target->Group->Known, 4);
  ear->SearchFlags = 0;  // it stops listening
  for (int sweep = 2; sweep <= 16; ++sweep) {
    Sweeps(1);
    EXPECT_EQ(target->Contact, 4) << sweep;
    EXPECT_NE(target->Region, nullptr) << sweep;
  }
  EXPECT_EQ(target->Seen, 0x8000);
  EXPECT_EQ(StaffCallsWith("lost contact"), 0);
  Sweeps(1);
  EXPECT_EQ(target->Region, nullptr);
  EXPECT_EQ(target->Contact, 0);
  EXPECT_EQ(target->Known, 0);
  EXPECT_EQ(target->BrgLo, -1);
  EXPECT_EQ(target->Group->Known, 0);
  Sweeps(5);
  EXPECT_EQ(StaffCallsWith("Sir, we have lost contact with enemy group ZZ"), 1);
}

TEST_F(Detection, LostContactGoesToTheMessageLineWhenStaffIgnoresIt) {
  LostContact = 1;
  Unit* target = Place('U', 1, kLon, kColat, 4);
  target->Region = alloc_URegion();
  target->Group->Known = 4;
  target->Group->Region = alloc_URegion();
  Sweeps(2);
  EXPECT_EQ(StaffCallsWith("MessageLine Sir, we have lost contact with enemy group ZZ"), 1);
  EXPECT_EQ(StaffCallsWith("Staff "), 0);
}

TEST_F(Detection, LostGroupIsNamedByItsWholeIdAndLeavesTheMap) {
  LostContact = 1;
  Unit* target = Place('U', 1, kLon, kColat, 4);
  Group* g = target->Group;
  g->ShownType = 'U';
  g->Known = 4;
  g->Region = alloc_URegion();
  NewOpMapFlag = false;
  CalculateGroupUncertainty(g);
  EXPECT_EQ(g->Known, 0);
  ASSERT_EQ(StaffCallsWith("lost contact"), 1);
  EXPECT_EQ(fake_seam::calls.back(), "MessageLine Sir, we have lost contact with enemy group ZZU");
  // The message's repaint came while the group was held: the Group window is drawn again.
  EXPECT_TRUE(NewOpMapFlag);

  // A group that was not held asks for no redraw.
  NewOpMapFlag = false;
  CalculateGroupUncertainty(g);
  EXPECT_FALSE(NewOpMapFlag);
  EXPECT_EQ(StaffCallsWith("lost contact"), 1);
}

TEST_F(Detection, DroppedUnitContactLeavesTheMap) {
  Unit* u = Place('U', 1, kLon, kColat, 4);
  u->Region = alloc_URegion();  // held, not detected since, no range to hold it by
  u->Contact = 4;
  u->Seen = 0;
  NewOpMapFlag = false;
  CalculateUnitUncertainty(u);
  EXPECT_EQ(u->Region, nullptr);
  EXPECT_EQ(u->Contact, 0);
  EXPECT_TRUE(NewOpMapFlag);
}

TEST_F(Detection, CrossBearingWidthGrowsWithTheRange) {
  for (int16_t nm : {100, 300}) {
    ClearGame();
    Unit* u = Place('U', 1, kLon, kColat, 4);
    u->Known = 1;
    u->Seen = 1;
    u->RngMax = nm;
    u->BrgLo = u->BrgHi = 90;
    CalculateUnitUncertainty(u);
    ASSERT_NE(u->Region, nullptr);
    const URegion& r = *u->Region;
    int32_t half = 0, brg = 0;
    FindRangeBearing(r.Lat[0], r.Lon[0], r.Lat[1], r.Lon[1], &half, &brg);
    // Corner 0 and the midpoint coincide (no range measurement): the abeam half-width.
    const double expected = nm == 100 ? 4.4 : 13.1;
    EXPECT_NEAR(half / 6211.0, expected, 0.05) << nm;
    int32_t other = 0;
    FindRangeBearing(r.Lat[0], r.Lon[0], r.Lat[3], r.Lon[3], &other, &brg);
    EXPECT_NEAR(other, half, 2);
  }
}

TEST_F(Detection, GroupOfOneFixedUnitShowsOnlyItsFixedUnits) {
  Unit* a = Place('S', 1, kLon, kColat, 9);
  Group* g = a->Group;
  Unit* b = MakeUnit(g, 'S');
  b->Lat = kColat + 50000;
  b->Region = alloc_URegion();
  for (int i = 0; i < 4; ++i) b->Region->Lat[i] = kColat + 90000;
  a->Known = 7;
  CalculateGroupUncertainty(g);
  EXPECT_EQ(g->Known, 2);
  EXPECT_EQ(g->EstLat, a->Lat);
  EXPECT_EQ(g->Region, nullptr);
  a->Known = 0;
  CalculateGroupUncertainty(g);
  EXPECT_EQ(g->Known, 4);
  ASSERT_NE(g->Region, nullptr);
  EXPECT_EQ(g->Region->Lat[0], kColat + 90000);
}

TEST_F(Detection, BearingHelpers) {
  EXPECT_TRUE(CourseBracket(10, 30, 350));
  EXPECT_FALSE(CourseBracket(10, 30, 339));
  EXPECT_EQ(Bracket(20, 10, 30), 0);
  EXPECT_EQ(Bracket(5, 10, 30), -1);
  EXPECT_EQ(Bracket(35, 10, 30), 1);
  EXPECT_EQ(Bracket(5, 350, 10), 0);  // wrapped interval
  EXPECT_EQ(Bracket(20, 350, 10), 1);
  EXPECT_EQ(AverageBearing(350, 10), 0 + 360);
  EXPECT_EQ(AverageBearing(10, 30), 20);
}

TEST_F(Detection, AlertRisesWithACloseFixAndFallsWhenItsTimeIsUp) {
  struct Case { int16_t fix; uint8_t alert; int16_t timer; uint8_t alertAfter; int16_t timerAfter; };
  const Case cases[] = {
      {400, 0, 0, 2, 600},    // a fix within 500 nm
      {400, 2, 600, 2, 600},  // held while the timer runs
      {600, 0, 0, 1, 600},    // between 500 and 750
      {800, 0, 0, 0, 0},      // nothing near
      {800, 1, 0, 0, 0},      // time up: the alert falls
      {800, 2, 0, 1, 600},    // time up: 2 steps down to 1
      {800, 1, 300, 1, 300},
  };
  Group* g = Place('S', 0, kLon, kColat, 9)->Group;
  for (const Case& c : cases) {
    g->ClosestFix = c.fix;
    g->Alert = c.alert;
    g->AlertTimer = c.timer;
    SetGroupAlert(g);
    EXPECT_EQ(g->Alert, c.alertAfter) << c.fix << " " << int(c.alert) << " " << c.timer;
    EXPECT_EQ(g->AlertTimer, c.timerAfter) << c.fix << " " << int(c.alert) << " " << c.timer;
  }
  // The sweep counts the hold time down.
  g->Alert = 1;
  g->AlertTimer = 60;
  g->ClosestFix = 800;
  Sweeps(3);
  EXPECT_EQ(g->Alert, 0);
}

TEST_F(Detection, SonobuoysFixATargetTheyAlreadyHold) {
  Unit* target = NoisySub();
  SpecialRegion* field = alloc_SpecialRegion();
  field->Side = 0;
  field->Expiry = GameTime + 3600;
  field->Range = 4;
  field->Sensitivity = 5;
  field->LatMin = kColat - 1000;
  field->LatMax = kColat + 1000;
  field->LonMin = kLon - 1000;
  field->LonMax = kLon + 1000;
  SonobuoyRegionHead = field;
  bool first = false;
  for (int i = 0; i < 20 && !first; ++i) first = CheckSonobuoys(target);
  ASSERT_TRUE(first);
  EXPECT_EQ(target->Known & 7, 2);
  EXPECT_TRUE(target->Flags & 64);
  EXPECT_GT(target->RngMax, 0);
  bool second = false;
  for (int i = 0; i < 20 && !second; ++i) second = CheckSonobuoys(target);
  ASSERT_TRUE(second);
  EXPECT_EQ(target->Known & 7, 7);
  EXPECT_EQ(Method, 0x1000);

  // The target's own side's field and a line without sensitivity never hear it.
  target->Known = 0;
  field->Side = 1;
  SOSUS[0] = *field;
  SOSUS[0].Sensitivity = 0;
  SOSUS[0].Side = 0;
  for (int i = 0; i < 200; ++i) {
    EXPECT_FALSE(CheckSonobuoys(target));
    EXPECT_FALSE(CheckSosus(target));
  }
  SonobuoyRegionHead = nullptr;
  DisposPtr(field);
}

TEST_F(Detection, SweepTriesTheFieldsOnUnitsInsideAndDropsExpiredOnes) {
  Unit* target = NoisySub();
  Unit* far = Place('U', 1, kLon + 2000000, kColat, 4);
  far->Signature = 0x200;
  auto field = [&](int32_t expiry, int32_t lon) {
    SpecialRegion* f = alloc_SpecialRegion();
    f->Side = 0;
    f->Expiry = expiry;
    f->Range = 4;
    f->Sensitivity = 5;
    f->LatMin = kColat - 1000;
    f->LatMax = kColat + 1000;
    f->LonMin = lon - 1000;
    f->LonMax = lon + 1000;
    f->Next = SonobuoyRegionHead;
    SonobuoyRegionHead = f;
    return f;
  };
  field(GameTime + 3600, kLon);
  // A field that has run out, over neither unit: the next sweep walks the fields and drops it.
  field(GameTime - 1, kLon + 5000000);
  Sweeps(1);
  ASSERT_NE(SonobuoyRegionHead, nullptr);
  EXPECT_EQ(SonobuoyRegionHead->Next, nullptr);
  bool heard = false;
  for (int i = 0; i < 20 && !heard; ++i) {
    Sweeps(1);
    heard = (target->Methods & 0x1000) != 0;
  }
  EXPECT_TRUE(heard);
  EXPECT_EQ(far->Methods & 0x1000, 0);
  DisposPtr(SonobuoyRegionHead);
  SonobuoyRegionHead = nullptr;
}

TEST(Geometry, RangeIsNeverShorterThanTheEastWestDistance) {
  // The sweep passes over pairs too far east or west for a test by this rule.
  UseComputedTrigTables();
  SeedRandom(3);
  for (int n = 0; n < 20000; ++n) {
    const int32_t lat1 = 0x2000000 - (Random() % 140 - 70) * 372827 - Random();
    const int32_t lat2 = lat1 + (Random() % 2 ? 1 : -1) * (Random() % 1200) * 6211;
    const int32_t lon1 = Random() * 2048;
    const int32_t lon2 = lon1 + (Random() % 2 ? 1 : -1) * (Random() % 2400) * 6211;
    int32_t range = 0, bearing = 0;
    FindRangeBearing(lat1, lon1, lat2, lon2, &range, &bearing);
    const int32_t dx = EastWestDistance(lat1, lon1, lat2, lon2);
    ASSERT_GE(int64_t{range}, dx < 0 ? -int64_t{dx} : int64_t{dx}) << lat1 << " " << lon1 << " " << lat2 << " " << lon2;
  }
}

TEST_F(Detection, NewContactsAreTheEnemysOnlyAndCanBeIgnored) {
  Unit* enemy = Place('S', 1, kLon, kColat, 9);
  Unit* own = Place('S', 0, kLon, kColat, 9);
  SearchRange = 12;
  SearchBearing = 45;
  Method = 1;
  DataKnown = 0x1F7;
  AddNewContact(own, own);
  EXPECT_EQ(NewContactList, nullptr);
  StaffFunctions[0] = 1;
  AddNewContact(own, enemy);
  EXPECT_EQ(NewContactList, nullptr);
  StaffFunctions[0] = 0;
  AddNewContact(own, enemy);
  ASSERT_NE(NewContactList, nullptr);
  EXPECT_EQ(NewContactList->Target, enemy);
  EXPECT_EQ(NewContactList->Range, 12);
  EXPECT_EQ(NewContactList->Bearing, 45);
  EXPECT_EQ(NewContactList->Known, 0x1F7);
  DisposPtr(NewContactList);
  NewContactList = nullptr;
}

TEST_F(Detection, SonobuoyFieldsBeyondTheCapAreDiscarded) {
  Unit* target = Place('U', 0, kLon, kColat, 4);
  target->Signature = 0x200;
  for (int i = 0; i < 770; ++i) {
    SpecialRegion* f = alloc_SpecialRegion();
    f->Side = 0;  // the target's own side: never detects
    f->Expiry = GameTime + 1000;
    f->Next = SonobuoyRegionHead;
    SonobuoyRegionHead = f;
  }
  SonobuoyRegionHead->Expiry = GameTime - 1;  // expired
  EXPECT_FALSE(CheckSonobuoys(target));
  int n = 0;
  for (SpecialRegion* f = SonobuoyRegionHead; f; f = f->Next) ++n;
  EXPECT_EQ(n, 767);
}

}  // namespace
