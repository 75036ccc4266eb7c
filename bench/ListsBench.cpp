// Master list upkeep: sorted insertion of many units and the per-period re-sort after movement.
#include <benchmark/benchmark.h>

#include <vector>

#include "state/Primitives.h"
#include "state/Records.h"

namespace {

void ClearLists() {
  while (Bhead.FirstUnit) free_Unit(Bhead.FirstUnit);
  while (Bhead.FirstGroup) free_Group(Bhead.FirstGroup);
  assign_group_id(nullptr);
  ReleaseDeadRecords();
}

// Builds n groups of four units each at pseudo-random colatitudes.
void BuildGame(int groups) {
  SeedRandom(1);
  for (int i = 0; i < groups; ++i) {
    Group* g = alloc_Group();
    g->Side = static_cast<uint8_t>(i & 1);
    g->Lat = Random() * 1024;
    assign_group_id(g);
    add_group_to_list(g);
    for (int k = 0; k < 4; ++k) {
      Unit* u = alloc_Unit();
      u->Lat = g->Lat + short_rand(2000);
      add_unit_to_group(u, g);
      add_unit_to_list(u);
    }
  }
}

void BM_SortedInsertion(benchmark::State& state) {
  for (auto _ : state) {
    BuildGame(static_cast<int>(state.range(0)));
    state.PauseTiming();
    ClearLists();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 5);
}
BENCHMARK(BM_SortedInsertion)->Arg(100)->Arg(400);

// Every unit and group drifts a little, as 30 seconds of movement do, then both lists are re-sorted.
void BM_ReSortAfterMovement(benchmark::State& state) {
  BuildGame(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (Unit* u = Bhead.FirstUnit; u; u = u->Next) u->Lat += short_rand(3000);
    for (Group* g = Bhead.FirstGroup; g; g = g->Next) g->Lat += short_rand(3000);
    re_sort_unit_list();
    re_sort_group_list();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 5);
  ClearLists();
}
BENCHMARK(BM_ReSortAfterMovement)->Arg(100)->Arg(400)->Arg(1600);

}  // namespace
