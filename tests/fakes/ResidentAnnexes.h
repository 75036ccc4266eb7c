// Test support: resident annex records made in memory, without a battleset file. Each kind's
// records, temporary records and disk-id list live in this object; the annex tables point at
// them until it is destroyed.
#pragma once

#include <cstdint>
#include <vector>

#include "state/BattlesetDatabase.h"

namespace test_annexes {

class ResidentAnnexes {
 public:
  ResidentAnnexes() { free_all_annexes(); }
  ~ResidentAnnexes() {
    for (int k = 0; k < kAnnexKinds; ++k) {
      AnnexMem[k] = nullptr;
      AnnexMemRecCount[k] = 0;
      annex_disk_id_list[k] = nullptr;
    }
    for (auto*& t : AnnexTemp) t = nullptr;
    free_all_annexes();
  }
  ResidentAnnexes(const ResidentAnnexes&) = delete;
  ResidentAnnexes& operator=(const ResidentAnnexes&) = delete;

  // Adds a zeroed record of kind; returns its resident annex id.
  uint16_t add(int kind) {
    const int index = count_[kind]++;
    mem_[kind].resize(static_cast<size_t>(count_[kind]) * kAnnexResidentSize[kind], 0);
    list_[kind].push_back(static_cast<uint16_t>(kind << 12 | 0x800 | index));
    if (kAnnexTempSize[kind]) temp_[kind].resize(static_cast<size_t>(count_[kind]) * kAnnexTempSize[kind], 0);
    point();
    return static_cast<uint16_t>(kind << 12 | index);
  }
  uint8_t* rec(uint16_t id) {
    return mem_[annex_kind(id)].data() + static_cast<size_t>(annex_index(id)) * kAnnexResidentSize[annex_kind(id)];
  }
  uint8_t* temp(uint16_t id) {
    return temp_[annex_kind(id)].data() + static_cast<size_t>(annex_index(id)) * kAnnexTempSize[annex_kind(id)];
  }

  // A radar with a range in tenths of a mile, its kind bits and emission percent.
  uint16_t radar(int tenths, uint8_t bits, uint8_t pct) {
    uint16_t id = add(kRadarAnnex);
    annex_put16(rec(id), 2, static_cast<uint16_t>(tenths));
    rec(id)[4] = bits;
    rec(id)[5] = pct;
    return id;
  }
  // A sonar of a kind letter that listens (and, when active, emits).
  uint16_t sonar(char letter, bool active = true, int passiveTenths = 100) {
    uint16_t id = add(kSonarAnnex);
    uint8_t* r = rec(id);
    annex_put16(r, 2, active ? 80 : 0);
    annex_put16(r, 4, static_cast<uint16_t>(passiveTenths));
    r[7] = active ? 50 : 0;
    r[8] = 50;
    r[9] = static_cast<uint8_t>(letter);
    r[10] = static_cast<uint8_t>(-20);
    r[11] = static_cast<uint8_t>(-20);
    r[12] = 1;
    return id;
  }

 private:
  void point() {
    static const int kTempSlot[kAnnexKinds] = {0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1};
    for (int k = 0; k < kAnnexKinds; ++k) {
      AnnexMem[k] = count_[k] ? mem_[k].data() : nullptr;
      AnnexMemRecCount[k] = static_cast<uint16_t>(count_[k]);
      annex_disk_id_list[k] = count_[k] ? list_[k].data() : nullptr;
      if (kTempSlot[k] >= 0) AnnexTemp[kTempSlot[k]] = count_[k] ? temp_[k].data() : nullptr;
    }
  }
  std::vector<uint8_t> mem_[kAnnexKinds];
  std::vector<uint8_t> temp_[kAnnexKinds];
  std::vector<uint16_t> list_[kAnnexKinds];
  int count_[kAnnexKinds] = {};
};

}  // namespace test_annexes
