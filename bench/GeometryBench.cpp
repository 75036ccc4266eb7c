// Inner-loop geometry: table sine, range and bearing, dead reckoning and the projection, and
// an event phase with nothing due.
#include <benchmark/benchmark.h>

#include "sim/SimulationUpdate.h"
#include "sim/EventQueue.h"
#include "state/Geometry.h"
#include "state/BattlesetParameters.h"
#include "state/Trig.h"
#include "state/TrigTables.h"

namespace {

void BM_isinl(benchmark::State& state) {
  UseComputedTrigTables();
  // The angle is unsigned so that adding the step may wrap freely; a signed overflow would be
  // undefined. The cast hands the same bits to isinl.
  uint32_t a = 12345;
  for (auto _ : state) {
    benchmark::DoNotOptimize(isinl(int32_t(a)));
    a += 0x123457;
  }
}
BENCHMARK(BM_isinl);

void BM_FindRangeBearing(benchmark::State& state) {
  UseComputedTrigTables();
  int32_t lon = 0, range = 0, bearing = 0;
  for (auto _ : state) {
    FindRangeBearing(0x1000000, 0, 0x1000000 + 5000, lon, &range, &bearing);
    benchmark::DoNotOptimize(range);
    // The mask keeps the longitude within 20 bits, and the odd step avoids a short cycle of
    // repeated positions.
    lon = (lon + 777) & 0xFFFFF;
  }
}
BENCHMARK(BM_FindRangeBearing);

void BM_NewPos(benchmark::State& state) {
  UseComputedTrigTables();
  int32_t lon = 0, lat = 0x1000000, course = 0;
  for (auto _ : state) {
    // NewPos moves lon and lat in place, so every step starts from the result of the one before
    // and the calls cannot overlap freely.
    NewPos(&lon, &lat, course, 500);
    course = (course + 0x10001) & 0x7FFFFFF;
  }
  benchmark::DoNotOptimize(lon);
}
BENCHMARK(BM_NewPos);

void BM_LatToMapAndBack(benchmark::State& state) {
  UseComputedTrigTables();
  // The projection's globals are set by hand here, so LatToMap and MapToLat run without a
  // battleset; all of them must be set before the loop.
  cone_constant24 = 12661926;
  cone_constant = 24730;
  p0 = 239071;
  origin_x17 = 65536;
  origin_y17 = 48180;
  for (int k = 0; k < kPTableCount; ++k) p_table[k] = 474271 - 4800 * k;
  // Latitudes count from the pole at 372827 to the degree, and 0x2000000 is 90 degrees, so this is
  // 49 degrees north, stored as 41 degrees from the pole.
  int32_t lon = -5000000, x = 0, y = 0, lat = 0x2000000 - 49 * 372827;
  for (auto _ : state) {
    LatToMap(lon, lat, &x, &y);
    // The inverse writes back into lon and lat, so each round trip feeds the next one.
    MapToLat(x, y, &lon, &lat);
    benchmark::DoNotOptimize(lat);
  }
}
BENCHMARK(BM_LatToMapAndBack);

void BM_EventPhaseNothingDue(benchmark::State& state) {
  GameTime = 100000;
  // The events fall at 200000 to 200299 while GameTime stays at 100000, so none becomes due and
  // the queue keeps its length through the run.
  for (int k = 0; k < 300; ++k) PostSeavaneEvent(nullptr, -1, kEvFormationEdit, nullptr, kEventAbsolute, 200000 + k);
  for (auto _ : state) ProcessEvents();
  while (SeavaneEventHead) RemoveSeavaneEvent(SeavaneEventHead);
}
BENCHMARK(BM_EventPhaseNothingDue);

}  // namespace
