// Storms: the weather a group gets from its nearest storm, the storm's strength and course
// changes, the weather event that ages and spawns storms, and the phase that runs only while
// there are storms.
#include "sim/Weather.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetParameters.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/RecordImages.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"

namespace {

// Drives storms from several sides and reads the results straight from the game records. The
// fixture empties the game and sets the clock and tables to known values, and its helpers place
// storms and groups at measured ranges. Tests then call eff201 for the weather alone,
// SimulationPass for its place in a pass, or post and process a weather event, which ages storms,
// may spawn new ones and posts its successor. Storms hang in the WeatherGroups list with the
// newest at the head, and some tests rely on that order. Tests of random behaviour seed the
// generator just before the call they examine.
constexpr int32_t kStormLat = 0x1000000;  // 45 degrees north
constexpr int32_t kStormLon = 0;

class Weather : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    GameTime = 100000;
    // With the clock at 100000 this makes the weather phase overdue, so even an unforced eff201(0)
    // runs the first time.
    WeatherTime = 0;
    // Entries are running totals and a draw takes the first one above it, so 40 picks point 1. The
    // zeros at the end keep points 6 and 7 from being picked.
    const int8_t points[8] = {25, 50, 63, 75, 88, 100, 0, 0};
    // The index times 45 is the course: here course 45 takes the draws from 10 up to 60, half of
    // them.
    const int8_t courses[8] = {10, 60, 90, 95, 100, 0, 0, 0};
    std::memcpy(WeatherPoints, points, 8);
    std::memcpy(WeatherDirection, courses, 8);
    for (int i = 0; i < 8; ++i) {
      // Each point gets its own position, so a storm's place proves which point it came from;
      // point 3 is at 0x300000, 0xD80000.
      WeatherStart[i][0] = 0x100000 * i;
      WeatherStart[i][1] = 0xC00000 + 0x80000 * i;
    }
  }
  void TearDown() override {
    // A simulation pass can set this flag, and left set it would carry over into the next test.
    StartOverAgain = 0;
    test_records::ClearGame();
  }

  // Writes the strength byte directly, past the limit ChangeStormStrength keeps, so tests can
  // build storms stronger than 12. Course and speed are left as NewStorm made them.
  static Group* Storm(int strength, const uint8_t (&drops)[4], int life = 6, int point = 0) {
    Group* s = NewStorm();
    s->Lon = kStormLon;
    s->Lat = kStormLat;
    StormStrength(*s) = static_cast<uint8_t>(strength);
    for (int i = 0; i < 4; ++i) StormDrop(*s, i) = drops[i];
    StormLife(*s) = static_cast<uint8_t>(life);
    StormStartPoint(*s) = static_cast<uint8_t>(point);
    return s;
  }
  // A group nm nautical miles north of the storms' centre.
  static Group* GroupAt(int nm) {
    Group* g = test_records::MakeGroup('S', kStormLat);
    g->Lon = kStormLon;
    NewPos(&g->Lon, &g->Lat, 0, NM_DU(static_cast<int16_t>(nm)));
    return g;
  }
  static int Storms() {
    int n = 0;
    for (const Group* s = WeatherGroups; s; s = s->Next) ++n;
    return n;
  }
  static bool Called(const std::string& call) {
    for (const std::string& c : fake_seam::calls)
      if (c == call) return true;
    return false;
  }
  // A weather event due now, run by the event phase.
  static void RunWeatherEvent() {
    // The handler posts the next weather event itself, so after this call the queue's head is that
    // successor.
    PostSeavaneEvent(nullptr, static_cast<int8_t>(kWholeGroup), kEvWeather, nullptr, kEventNow, 0);
    ProcessEvents();
  }
};

// The level is the strength less the drop for the distance band, and the sea state follows from
// it. At 75 nm strength 9 less the second drop, 2, gives level 7 and sea state 6; at 120 nm 12
// less the third drop, 5, gives level 7 too. Precipitation and visibility also depend on the
// distance itself: 10 and 30 nm share the first drop, yet differ in both.
TEST_F(Weather, AGroupGetsTheWeatherOfItsDistanceFromTheNearestStorm) {
  struct Case {
    int nm, strength;
    uint8_t drops[4];
    int seaState, precipitation, visibility;
  } cases[] = {
      {10, 9, {1, 2, 3, 4}, 6, 3, 10},
      {30, 9, {1, 2, 3, 4}, 6, 2, 20},
      {30, 11, {1, 2, 3, 4}, 7, 3, 5},      // level 10 and up: heavy
      {75, 9, {1, 2, 3, 4}, 6, 2, 40},      // level 7: moderate
      {75, 8, {1, 2, 3, 4}, 5, 1, 80},      // level 6: light
      {120, 12, {1, 3, 5, 7}, 6, 1, 80},
      {175, 12, {1, 3, 5, 7}, 4, 0, 100},
      {175, 4, {1, 2, 3, 6}, 2, 0, 100},    // a level below 0 counts as 3
      {250, 12, {1, 3, 5, 7}, 1, 0, 100},   // beyond the storm's reach
      {10, 40, {0, 0, 0, 0}, 9, 3, 0},      // a strength beyond the tables counts as 12
      {60, 40, {0, 0, 0, 0}, 9, 2, 0},
      {60, 12, {200, 200, 200, 200}, 2, 1, 100},
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    Group* g = GroupAt(c.nm);
    int32_t range = 0, bearing = 0;
    Storm(c.strength, c.drops);
    FindRangeBearing(g->Lat, g->Lon, kStormLat, kStormLon, &range, &bearing);
    // Stops here if the placement is off, so that a geometry error is not mistaken for a wrong
    // weather table.
    ASSERT_EQ(DU_NM(range), c.nm);
    // Forced, so that a case does not depend on when the previous one ran.
    eff201(1);
    EXPECT_EQ(g->SeaState, c.seaState) << c.nm << " nm, strength " << c.strength;
    EXPECT_EQ(g->Weather, c.precipitation) << c.nm << " nm, strength " << c.strength;
    EXPECT_EQ(g->Visibility, c.visibility) << c.nm << " nm, strength " << c.strength;
  }
}

TEST_F(Weather, TheNearestOfSeveralStormsCountsAndThePhaseKeepsItsPeriod) {
  Group* g = GroupAt(0);
  Storm(12, {0, 0, 0, 0});
  Group* near = Storm(5, {0, 0, 0, 0});
  NewPos(&near->Lon, &near->Lat, 0, NM_DU(10));  // 10 nm from the group, the strong one 20
  // The newest storm is the head, so Next is the strong one; 0x4000000 is half a turn, which puts
  // it south of the group.
  NewPos(&WeatherGroups->Next->Lon, &WeatherGroups->Next->Lat, 0x4000000, NM_DU(20));
  eff201(0);
  EXPECT_EQ(g->SeaState, SeaStates[5]);
  EXPECT_EQ(WeatherTime, GameTime);
  g->SeaState = 0;
  GameTime += 299;
  eff201(0);
  EXPECT_EQ(g->SeaState, 0) << "within 300 s of the last run";
  eff201(1);
  EXPECT_EQ(g->SeaState, SeaStates[5]) << "forced";
  g->SeaState = 0;
  // Now exactly 300 s after the first run, which is enough. The forced run one second earlier must
  // not have restarted the period, or this call would do nothing.
  GameTime += 1;
  eff201(0);
  EXPECT_EQ(g->SeaState, SeaStates[5]);
}

TEST_F(Weather, WithoutStormsTheWeatherPhaseDoesNotRun) {
  Group* g = GroupAt(0);
  // None of these three values is what calm weather would write (1, 0 and 100), so a phase that
  // ran would show.
  g->SeaState = 5;
  g->Weather = 2;
  g->Visibility = 40;
  SimulationPass();
  EXPECT_EQ(g->SeaState, 5);
  EXPECT_EQ(g->Weather, 2);
  EXPECT_EQ(g->Visibility, 40);
  // A storm far away: the pass gives the group calm weather.
  Group* s = Storm(9, {1, 2, 3, 4});
  NewPos(&s->Lon, &s->Lat, 0x4000000, NM_DU(300));
  GameTime += 300;
  StartOverAgain = 0;  // a game of one side may have ended in the pass; the next runs whole
  SimulationPass();
  EXPECT_EQ(g->SeaState, 1);
  EXPECT_EQ(g->Weather, 0);
  EXPECT_EQ(g->Visibility, 100);
}

// A storm dies when the change leaves it below 4: 5 - 2 = 3 dies, 6 - 2 = 4 lives. The limit of 12
// applies after the change: 40 - 2 = 38 is held at 12, while limiting first would give 10.
TEST_F(Weather, StrengthChangesAreHeldAtTwelveAndWeakStormsDie) {
  struct Case {
    int strength, change;
    bool lives;
    int after;
  } cases[] = {
      {5, -2, false, 0}, {4, -1, false, 0}, {6, -2, true, 4}, {12, 2, true, 12},
      {11, 2, true, 12}, {7, 1, true, 8},   {40, -2, true, 12},  // a saved strength beyond 12
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    Group* other = Storm(9, {0, 0, 0, 0});
    // Created second of three, so it sits in the middle of the list and its removal has to mend
    // links on both sides.
    Group* s = Storm(c.strength, {0, 0, 0, 0});
    Group* last = Storm(9, {0, 0, 0, 0});
    EXPECT_EQ(ChangeStormStrength(s, c.change), c.lives) << c.strength << " " << c.change;
    if (c.lives) {
      EXPECT_EQ(StormStrength(*s), c.after) << c.strength << " " << c.change;
      EXPECT_EQ(Storms(), 3);
    } else {
      ASSERT_EQ(Storms(), 2);
      EXPECT_EQ(WeatherGroups, last);
      EXPECT_EQ(last->Next, other);
      EXPECT_EQ(other->Prev, last);
      // A false result means the storm is gone, and callers must not use the pointer again.
      EXPECT_FALSE(IsValidPtr(s));
    }
  }
}

TEST_F(Weather, StormsTravelOnTheCoursesOfTheDirectionTable) {
  struct Case {
    const char* what;
    int8_t table[8];
    std::set<int> courses;
  } cases[] = {
      {"battleset table", {10, 60, 90, 95, 100, 0, 0, 0}, {0, 45, 90, 135, 180}},
      {"always east", {0, 0, 100, 0, 0, 0, 0, 0}, {90}},
      {"no entry reached: course 0", {0, 0, 0, 0, 0, 0, 0, 0}, {0}},
      {"half the draws find none", {0, 0, 0, 0, 0, 0, 0, 50}, {0, 315}},
  };
  for (const Case& c : cases) {
    std::memcpy(WeatherDirection, c.table, 8);
    Group* s = Storm(8, {0, 0, 0, 0});
    std::set<int> courses, speeds;
    SeedRandom(7);
    // The sets are compared exactly, so even rare courses must turn up. The narrowest entries
    // cover 5 draws in 100, about 20 of these 400.
    for (int i = 0; i < 400; ++i) {
      StormTravel(s);
      courses.insert(s->Course);
      speeds.insert(s->Speed);
      // The course and speed are each stored twice, in plain units and in the units used for
      // movement, and both forms must change together.
      EXPECT_EQ(s->CourseSliver, DegSliverLon(static_cast<int16_t>(s->Course)));
      EXPECT_EQ(s->SpeedDU, NM_DU(static_cast<int16_t>(s->Speed)));
    }
    EXPECT_EQ(courses, c.courses) << c.what;
    EXPECT_EQ(speeds, (std::set<int>{17, 18, 19, 20, 21, 22})) << c.what;
  }
}

// The seed whose first draw below 16 is k: the event's count of new storms (k 0..1 none, 2..3
// two, else one), when there are no storms to age first.
uint32_t SeedForSpawnDraw(bool wantNone) {
  for (uint32_t s = 1;; ++s) {
    SeedRandom(s);
    const bool none = AbsL(Random()) % 16 < 2;
    // The search has already used up the first draw, so the caller must seed again with the
    // returned value to get it back.
    if (none == wantNone) return s;
  }
}

TEST_F(Weather, AnEventThatMakesNoStormStillComesBackTenToFourteenHoursLater) {
  Group* g = GroupAt(0);
  g->SeaState = 7;
  SeedRandom(SeedForSpawnDraw(true));
  RunWeatherEvent();
  EXPECT_EQ(Storms(), 0);
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvWeather);
  EXPECT_GE(SeavaneEventHead->Time, GameTime + 36000);
  // The delay is 36000 s plus at most 14399, one second short of 14 hours.
  EXPECT_LE(SeavaneEventHead->Time, GameTime + 50399);
  EXPECT_FALSE(Called("DisplayOp 0"));
  EXPECT_EQ(g->SeaState, 7) << "no storm: the weather is not applied";
}

TEST_F(Weather, ANewStormIsBornAtItsStartPointWithEveryOtherByteZero) {
  Group* g = GroupAt(0);
  SeedRandom(SeedForSpawnDraw(false));
  RunWeatherEvent();
  ASSERT_GE(Storms(), 1);
  EXPECT_TRUE(Called("DisplayOp 0"));
  // Even point 5, the nearest in latitude, is 0x180000 units or about 253 nm north of the group,
  // beyond a storm's reach. What shows here is therefore calm weather, with visibility 100.
  EXPECT_NE(g->Visibility, 0) << "the weather is applied at once";
  for (Group* s = WeatherGroups; s; s = s->Next) {
    const int p = StormStartPoint(*s);
    ASSERT_LT(p, 6);
    EXPECT_EQ(s->Lon, WeatherStart[p][0]);
    EXPECT_EQ(s->Lat, WeatherStart[p][1]);
    // The event that makes a storm does not age it; later events take one off.
    EXPECT_EQ(StormLife(*s), 6);
    EXPECT_GE(StormStrength(*s), 4);
    EXPECT_LE(StormStrength(*s), 12);
    // Drops may not shrink outward, so the weather never gets worse with distance from the centre
    // through the drops.
    EXPECT_LE(StormDrop(*s, 0), StormDrop(*s, 1));
    EXPECT_LE(StormDrop(*s, 1), StormDrop(*s, 2));
    EXPECT_LE(StormDrop(*s, 2), StormDrop(*s, 3));
    EXPECT_EQ(s->Type, 'W');
    EXPECT_EQ(s->Course % 45, 0);
    EXPECT_GE(s->Speed, 17);
    EXPECT_LE(s->Speed, 22);

    // The encoded image also exposes fields the test does not name, so a stray value in any of
    // them is caught.
    uint8_t image[kGroupImageSize];
    encode_Group(*s, image);
    // Fields a storm uses: links, centre, course and speed, map and window positions, start
    // point, life, drops, strength and type.
    const std::set<size_t> used = {0,  1,  2,  3,  4,  5,  6,  7,  28, 29, 30, 31, 32, 33,
                                   34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                                   48, 49, 50, 51, 80, 81, 82, 83, 86, 87, 88, 89, 104, 107,
                                   108, 109, 110, 111, 112, 116};
    for (size_t i = 0; i < kGroupImageSize; ++i) EXPECT_TRUE(used.count(i) || image[i] == 0) << "byte " << i;
    EXPECT_EQ(image[116], 'W');
    EXPECT_EQ(image[104], p);
    EXPECT_EQ(image[112], StormStrength(*s));
  }
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_GE(SeavaneEventHead->Time, GameTime + 36000);
}

// Life holds the start point, not the storm: at life 0 the storm stays in the list but its point
// is free. A life of 2 falls to 1 in the event and still blocks, while 1 falls to 0 and lets a new
// storm in during that same event.
TEST_F(Weather, AStartPointSpawnsAgainOnlyWhenItsLastStormHasRunItsLife) {
  // Every draw lands on point 0, so a new storm can only come from the point the old one holds.
  const int8_t onlyFirst[8] = {100, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(WeatherPoints, onlyFirst, 8);
  struct Case {
    int life;  // before the event, which takes one off
    bool mayMakeOne;
  } cases[] = {{2, false}, {6, false}, {1, true}, {0, true}};
  for (const Case& c : cases) {
    bool madeOne = false;
    // One seed proves little, because the event may decide on no new storm at all. A blocked point
    // must hold for all 40 seeds, a free one needs to spawn for just one.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      test_records::ClearGame();
      Storm(12, {0, 0, 0, 0}, c.life, 0);  // strong enough to live through any change
      SeedRandom(seed);
      RunWeatherEvent();
      ASSERT_GE(Storms(), 1);
      madeOne = madeOne || Storms() > 1;
      if (!c.mayMakeOne) {
        ASSERT_EQ(Storms(), 1) << "life " << c.life << " seed " << seed;
      }
    }
    EXPECT_EQ(madeOne, c.mayMakeOne) << "life " << c.life;
  }
}

// Unlike the direction table, which falls back to course 0, a start table without a match gives no
// storm. The negative row also needs signed entries: read as an unsigned byte, -5 would be 251 and
// lie above the draw.
TEST_F(Weather, StartPointsThatNoDrawReachesMakeNoStorm) {
  // Tables no battleset passes at load: no entry lies above the draw.
  const int8_t tables[][8] = {{0, 0, 0, 0, 0, 0, 0, 0}, {-5, -5, -5, -5, -5, -5, -5, -5}};
  for (const auto& t : tables) {
    std::memcpy(WeatherPoints, t, 8);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      test_records::ClearGame();
      SeedRandom(seed);
      RunWeatherEvent();
      EXPECT_EQ(Storms(), 0) << "seed " << seed;
    }
  }
}

}  // namespace
