// Full redraws of the map windows on the large sample scenario, headless: the Group window at
// 1920 x 1080 at each of its zooms and the Unit window at each of its zooms, composed as the
// program composes them (land, symbols, off-screen bitmap to the window).
#include <benchmark/benchmark.h>

#include "tests/maps/MapScene.h"

namespace {

constexpr int kEscalation = 2;
constexpr int kGroupW = 1920, kGroupH = 1080;

// The map harness' frame and windows, made once for all benchmarks and kept.
struct Scene : map_harness::MapWindows {
  void TestBody() override {}
  bool loaded = false;
  Scene() {
    SetUp();
    map_scene::MakeRoom(kGroupW, kGroupH);
    SizeGroupClient(kGroupW, kGroupH);
    loaded = map_scene::LoadVemoScenario(kEscalation);
    LandColor = 1;
  }
};

Scene* TheScene() {
  static Scene* scene = new Scene;
  return scene->loaded ? scene : nullptr;
}

void BM_GroupRedraw(benchmark::State& state) {
  if (!TheScene()) {
    state.SkipWithError("the sample battleset is not built");
    return;
  }
  int16_t zoom = int16_t(state.range(0));
  map_scene::ComposeGroup(zoom);
  for (auto _ : state) {
    DisplayOp(nullptr, 1);
  }
  RECT c;
  GetClientRect(hwndGroup, &c);
  state.counters["pixels"] = double(c.right) * c.bottom;
}
BENCHMARK(BM_GroupRedraw)->DenseRange(-4, 3)->Unit(benchmark::kMillisecond);

void BM_UnitRedraw(benchmark::State& state) {
  if (!TheScene()) {
    state.SkipWithError("the sample battleset is not built");
    return;
  }
  map_scene::ComposeUnit(int16_t(state.range(0)));
  OpScale = 0;
  for (auto _ : state) {
    DisplayTac(nullptr, 3);
  }
}
BENCHMARK(BM_UnitRedraw)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
