// The weather report's items for a group: time and light, visibility, wind, sea state, waves,
// precipitation and water depth.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "combat/Detection.h"
#include "dialogs/WeatherReport.h"
#include "sim/MapState.h"
#include "sim/SimulationUpdate.h"
#include "sim/Weather.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/ScenarioLoad.h"
#include "tests/fakes/LandmapFixture.h"
#include "tests/shell/MiniReportFixture.h"

namespace {

constexpr int32_t kDay = 86400;

class WeatherReport : public MiniReportFixture {
 protected:
  void SetUp() override {
    MiniReportFixture::SetUp();
    saved = {GameTime, GameTimeLeft, ExtraTime, GameTimeFlag, BaseLOS};
    GameTime = 100000;
    SetHour(14 * 3600 + 1800);
  }
  void TearDown() override {
    if (storm) free_Group(storm);
    WeatherGroups = nullptr;
    LandmapFixture::Remove();
    GameTime = saved.time;
    GameTimeLeft = saved.left;
    ExtraTime = saved.extra;
    GameTimeFlag = saved.flag;
    BaseLOS = saved.los;
    MiniReportFixture::TearDown();
  }
  // The clock at a second of the day, some 20000 days after the calendar's start.
  static void SetHour(int32_t seconds) { ExtraTime = 20000 * kDay + seconds - GameTime; }
  // A ship group in daylight, clear weather, full visibility, its first unit at a band.
  Group* Ships(uint8_t band = 10) {
    Group* g = MakeGroup(1, 'S', "S");
    g->Units->Band = band;
    g->Visibility = 100;
    return g;
  }
  struct Saved {
    int32_t time, left, extra;
    uint8_t flag;
    int32_t los;
  } saved{};
  Group* storm = nullptr;
};

TEST_F(WeatherReport, TheLightFollowsTheHourOfTheDayInBothClockModes) {
  struct Case {
    uint8_t dateClock;
    int32_t second;
    const char* light;
    uint8_t day;
  } cases[] = {{1, 14 * 3600 + 1800, "Daylight", 3}, {0, 14 * 3600 + 1800, "Daylight", 3},
               {1, 3 * 3600, "Nightfall", 1},      {0, 22 * 3600, "Nightfall", 1},
               {1, 7 * 3600, "Twilight", 2},       {1, 17 * 3600, "Twilight", 2}};
  GameTimeLeft = 2 * kDay + 4 * 3600 + 600;  // the countdown's hours (4) are not the hour of the day
  for (const Case& c : cases) {
    GameTimeFlag = c.dateClock;
    SetHour(c.second);
    Day = 0;
    const std::string time = *WeatherContent(Ships()).text(17);
    EXPECT_NE(time.find(std::string("(") + c.light + ")"), std::string::npos) << time;
    EXPECT_EQ(Day, c.day) << time;
    if (c.dateClock && c.second == 14 * 3600 + 1800) {
      EXPECT_NE(time.find(" 14:30:00 "), std::string::npos) << time;
    }
    if (!c.dateClock) {
      EXPECT_EQ(time.rfind(" To Go 2:04:10:00 ", 0), 0u) << time;
    }
  }
}

TEST_F(WeatherReport, VisibilityByBandWeatherAndLight) {
  struct Case {
    uint8_t band, weather, visibility;
    const char* expected;
    int32_t los;
  } cases[] = {
      {15, 0, 100, "273 nm", 364}, {16, 0, 100, "273 nm", 364},  // orbit reads as the highest band
      {10, 1, 50, "6 nm", 28},     {11, 2, 100, "3 nm", 26},    {15, 9, 100, "13 nm", 364},  // read as heavy rain
      {5, 0, 100, "0 nm", -7},  // below the surface: no line of sight, BaseLOS left alone
  };
  GameTimeFlag = 1;
  for (const Case& c : cases) {
    BaseLOS = -7;
    Group* g = Ships(c.band);
    g->Weather = c.weather;
    g->Visibility = c.visibility;
    EXPECT_EQ(*WeatherContent(g).text(18), c.expected) << int(c.band) << " " << int(c.weather);
    EXPECT_EQ(BaseLOS, c.los) << int(c.band);
  }
}

TEST_F(WeatherReport, WindFromTheNearestStormOrLightAndVariable) {
  Group* g = Ships();
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SeedRandom(seed);
    const int first = std::abs(Random()) % 21, second = std::abs(Random()) % 10;
    SeedRandom(seed);
    int direction = -1, speed = -1;
    ASSERT_EQ(std::sscanf(WeatherContent(g).text(19)->c_str(), "%d deg @ %d kts", &direction, &speed), 2);
    EXPECT_EQ(direction, (10 - first + 360) % 360) << seed;
    EXPECT_EQ(speed, 3 + second) << seed;
    EXPECT_TRUE(direction >= 350 || direction <= 10) << direction;
  }
  // A storm due east of a group in sea state 5: the wind blows from its bearing at 25 knots give
  // or take 5. Far away storms lose to near ones.
  storm = alloc_Group();
  storm->Type = 'W';
  storm->Lat = g->Lat;
  storm->Lon = g->Lon + 100000;
  Group* far = alloc_Group();
  far->Lat = g->Lat - 5000000;
  far->Lon = g->Lon;
  storm->Next = far;
  WeatherGroups = storm;
  g->SeaState = 5;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    SeedRandom(seed);
    int direction = -1, speed = -1;
    ASSERT_EQ(std::sscanf(WeatherContent(g).text(19)->c_str(), "%d deg @ %d kts", &direction, &speed), 2);
    EXPECT_NEAR(direction, 90, 1);
    EXPECT_GE(speed, 20);
    EXPECT_LE(speed, 29);
  }
  storm->Next = nullptr;
  free_Group(far);
}

TEST_F(WeatherReport, SeaStatePrecipitationAndCaption) {
  struct Case {
    uint8_t sea, weather;
    const char *state, *waves, *rain;
  } cases[] = {{0, 0, "Glassy (0)", "0 ft", "None"},          {3, 1, "Slight (3)", "4 ft", "Light Rain"},
               {7, 2, "High (7)", "29 ft", "Moderate Rain"},  {9, 3, "Phenomenal (9)", "45 ft", "Heavy Rain"},
               {12, 4, "Phenomenal (9)", "45 ft", "None"}};  // beyond the tables: the last sea state
  Group* g = Ships();
  for (const Case& c : cases) {
    g->SeaState = c.sea;
    g->Weather = c.weather;
    const DialogContent content = WeatherContent(g);
    EXPECT_EQ(*content.text(20), c.state);
    EXPECT_EQ(*content.text(21), c.waves);
    EXPECT_EQ(*content.text(22), c.rain);
  }
  EXPECT_EQ(WeatherContent(g).caption, "Weather Report for Red Surface Group: " + std::string(g->Id));
}

TEST_F(WeatherReport, WaterDepthOrLandByGroupType) {
  Group* g = Ships();
  EXPECT_EQ(*WeatherContent(g).text(23), "VDeep") << "deep water reads as the band below the deepest";
  LandmapFixture map;
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) map.Land(x, y);
  map.Install();
  struct Case {
    char type;
    const char* expected;
  } cases[] = {{'A', "Over Land"}, {'H', "Over Land"}, {'a', "Land Base"}, {'c', "Land Base"},
               {'S', "Aground"},   {'U', "Aground"}};
  for (const Case& c : cases) {
    Group* on = MakeGroup(0, c.type, "S");
    on->MapX = 15 * 512 + 256;
    on->MapY = 15 * 512 + 256;
    EXPECT_EQ(*WeatherContent(on).text(23), c.expected) << c.type;
  }
}

}  // namespace
