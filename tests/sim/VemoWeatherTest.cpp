// The first sample scenario set up with the weather option, its weather played for ten weather
// events from one seed: the storms are the same on every run, match the checked-in dump
// (tests/sim/expected/vemo-storms.txt; SEAVANE_REGENERATE_DUMPS=1 ctest -R VemoWeather rewrites
// it after a deliberate change), and every group has the weather of its nearest storm.
#include <gtest/gtest.h>

#include <string>

#include "sim/Weather.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "tests/fakes/StormRun.h"
#include "tests/fakes/VemoGame.h"

namespace {

constexpr uint32_t kSeed = 1957;

class VemoWeather : public testing::Test {
 protected:
  void SetUp() override {
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset at " << vemo_game::kVemo;
  }
  void TearDown() override { battleset.Leave(); }
  std::string Run() {
    vemo_game::LoadNewGame(0, 0, 4321);
    std::string dump = storm_run::PlayWeatherEvents(10, kSeed);
    for (const Group* g = Bhead.FirstGroup; g; g = g->Next)
      dump += std::string("group ") + g->Id + " sea " + std::to_string(g->SeaState) + " rain " +
              std::to_string(g->Weather) + " visibility " + std::to_string(g->Visibility) + "\n";
    return dump;
  }
  vemo_game::Battleset battleset;
};

TEST_F(VemoWeather, TenWeatherEventsGiveTheSameStormsEveryTime) {
  const std::string first = Run();
  const std::string second = Run();
  ASSERT_EQ(first, second);
  ASSERT_NE(first.find("weather event 10 "), std::string::npos) << first;
  ASSERT_NE(WeatherGroups, nullptr);
  // Every group has the weather of its nearest storm, as the last weather phase gave it.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    const uint8_t sea = g->SeaState, rain = g->Weather, vis = g->Visibility;
    eff201(1);
    EXPECT_EQ(g->SeaState, sea) << g->Id;
    EXPECT_EQ(g->Weather, rain) << g->Id;
    EXPECT_EQ(g->Visibility, vis) << g->Id;
  }
  vemo_game::ExpectDump("tests/sim/expected/vemo-storms.txt", first);
}

}  // namespace
