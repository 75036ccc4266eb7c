// The sonar test of one searcher-target pair (run for every pair that reaches the sonar stage of
// each detection pass) and the id conversion of a full list.
#include <benchmark/benchmark.h>

#include <vector>

#include "combat/Acoustic.h"
#include "combat/Detection.h"
#include "state/BattlesetDatabase.h"
#include "state/Records.h"
#include "state/TrigTables.h"

namespace {

// A database of one ship class and three sonars, or of 2048 guns.
void ListAnnexes(int kind, int count) {
  // The list begins with sixteen two-byte counts, low byte first, one for each kind. With every
  // count but one left at zero, the ids appended below all belong to the single kind asked for.
  std::vector<uint8_t> s(32, 0);
  s[2 * kind] = static_cast<uint8_t>(count);
  s[2 * kind + 1] = static_cast<uint8_t>(count >> 8);
  for (int i = 0; i < count; ++i) {
    // The kind fills the top four bits, 0x800 is set, and the low eleven bits hold the index, so i
    // must stay below 2048. Sonar 1 is listed as 0xB801 but is fetched later as 0xB001.
    uint16_t id = static_cast<uint16_t>(kind << 12 | 0x800 | i);
    s.push_back(id & 0xFF);
    s.push_back(id >> 8);
  }
  const uint8_t* p = s.data();
  read_annex_lists(0, &p, s.data() + s.size());
}

void BM_SonarPair(benchmark::State& state) {
  UseComputedTrigTables();
  ListAnnexes(kSonarAnnex, 3);
  const char letters[3] = {'H', 'T', '2'};
  for (int i = 0; i < 3; ++i) {
    uint8_t* r = annex_record_mut(static_cast<uint16_t>(0xB000 | i));
    r[7] = r[8] = 50;
    r[9] = static_cast<uint8_t>(letters[i]);
    r[11] = static_cast<uint8_t>(-4);
  }
  CzRange = 33;
  CzWidth = 5;
  Group sg, tg;
  Unit searcher, target;
  searcher.Group = &sg;
  target.Group = &tg;
  searcher.Type = 'S';
  // Band 9 puts the searcher above the layer and Band 2 puts the target below it. The 'H' sonar
  // must therefore hear across the layer, while Towed bit 4 gives the 'T' and '2' sonars the
  // target's side.
  searcher.Band = 9;
  searcher.Towed = 4;
  searcher.Lat = 0x1000000;
  for (int i = 0; i < 6; ++i) {
    searcher.Sensors[i] = i < 3 ? static_cast<uint16_t>(0xB000 | i) : kNoAnnex;
    // State 5 makes Sonar try the active test and then the passive one, where the sonar can do
    // both.
    searcher.SensorState[i] = 5;
  }
  target.Type = 'U';
  target.Band = 2;
  target.Noise = 50;
  target.Lon = 0;
  target.Lat = searcher.Lat - 20 * 6211;
  int range = 0, zmin = 0, zmax = 0;
  for (auto _ : state) {
    // A miss in Detection writes PassiveLevel, which would change the path taken by the next
    // iteration.
    target.PassiveLevel = target.PassiveLevelOld = 0;
    Sonar(&searcher, &target, &range, &zmin, &zmax);
    benchmark::DoNotOptimize(Method);
    // The odd step under a 20-bit mask visits all 1048576 longitudes before repeating, so range
    // and bearing keep changing.
    target.Lon = (target.Lon + 977) & 0xFFFFF;
  }
  free_all_annexes();
}
BENCHMARK(BM_SonarPair);

void BM_DiskIdToAnnexIdFullList(benchmark::State& state) {
  ListAnnexes(kGunAnnex, kMaxAnnexRecords);
  // ListAnnexes writes the ids in ascending order, so this is the last entry of the list.
  uint16_t last = static_cast<uint16_t>(kGunAnnex << 12 | 0x800 | (kMaxAnnexRecords - 1));
  for (auto _ : state) benchmark::DoNotOptimize(disk_id_to_annex_id(last));
  free_all_annexes();
}
BENCHMARK(BM_DiskIdToAnnexIdFullList);

}  // namespace
