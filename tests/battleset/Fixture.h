// A small battleset data file made by the container writer: trigonometry tables, names and
// parameter blocks, a land map and a few disk tables, each of which a test may break.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/BattlesetDatabase.h"
#include "state/TrigTables.h"
#include "tests/fakes/FakeSeam.h"
#include "tools/rescodec/ResWriter.h"

namespace fixture {

// The running test's suite and name, fit for a file name ("" outside a test).
inline std::string RunningTestName() {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!t) return "";
  std::string name = std::string(t->test_suite_name()) + "." + t->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}


using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, size_t off, uint16_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(Bytes& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put_text(Bytes& b, size_t off, const char* text) {
  std::memcpy(b.data() + off, text, std::strlen(text));
}

// Disk ids of the fixture's records: kind << 12 | 0x800 | index.
constexpr uint16_t disk_id(int kind, int index) {
  return static_cast<uint16_t>(kind << 12 | 0x800 | index);
}

struct Battleset {
  std::map<int, Bytes> res;       // resource number -> delivered bytes
  std::map<int, uint8_t> type;    // storage type when not 0

  Battleset() {
    for (int r = 1; r <= 3; ++r) res[r] = MakeTrigTableResource(r);
    Bytes land(2 + 17680, 0);  // coast 0 and the fixed tables after it
    res[4] = land;
    type[4] = 1;

    Bytes names(1340, 0);
    put_text(names, 0, "Blue");
    put_text(names, 8, "Red");
    put_text(names, 32 + 16 * 4, "Eastland");
    put_text(names, 416 + 8 * 2, "DDG");
    put_text(names, 416 + 8 * 39, "FULLWIDE");  // fills its 8 bytes: no NUL in the file
    put_text(names, 736 + 12 * 1, "Fighter");
    put_text(names, 928 + 5 * 1, "F-18");
    put_text(names, 1008 + 10 * 2, "Ready");
    put_text(names, 1008 + 10 * 4, "Damaged");
    put_text(names, 1088 + 12 * 3, "Strike");
    res[22] = names;

    Bytes p(752, 0);
    p[1] = 2;
    put_text(p, 86, "North");
    put_text(p, 94, "South");
    put_text(p, 102, "Tube");
    put32(p, 186 + 28 + 4, 1000);   // SOSUS[1].LatMin
    p[186 + 28 + 25] = 7;           // SOSUS[1].Sensitivity
    put16(p, 242, 3);               // NumScenarios
    put32(p, 248, 0x800000);
    put32(p, 292, 123456);          // p_table[0]
    put32(p, 292 + 4 * 89, 1234);   // p_table[89]
    p[652 + 7] = 100;               // WeatherPoints[7]
    const uint8_t courses[] = {10, 60, 90, 95, 100};
    std::memcpy(p.data() + 660, courses, sizeof courses);  // WeatherDirection
    put32(p, 668 + 8 * 7 + 4, 0x1234567);  // WeatherStart[7] colatitude
    p[746] = 0xFB;                  // BearingOnlyLaunchModifiers[0] = -5
    p[748] = 0x5A;                  // EndBSVar
    res[63] = p;
  }

  // A disk table of kind with n zeroed records.
  Bytes& table(int kind, int n) {
    Bytes& t = res[kind + kFirstAnnexResource];
    t.assign(static_cast<size_t>(n) * kAnnexDiskSize[kind], 0);
    return t;
  }
  uint8_t* record(int kind, int index) {
    return res[kind + kFirstAnnexResource].data() + static_cast<size_t>(index) * kAnnexDiskSize[kind];
  }

  // Writes the file and makes it the data file the seam opens.
  std::string save(const std::string& name) const {
    ResWriter w;
    w.Kind = ResFileKind::Data;
    ResWriterSetCount(w, 75);
    std::string error;
    for (const auto& [id, bytes] : res) {
      auto t = type.find(id);
      ResWriterAdd(w, static_cast<uint16_t>(id), t == type.end() ? 0 : t->second, bytes.data(),
                   bytes.size(), &error);
    }
    // Tests run side by side in separate processes: each writes its own file.
    std::string path = std::string(SEAVANE_TEST_OUTPUT) + "/" + name + "-" + RunningTestName() + ".res";
    ResWriterSave(w, path, &error);
    fake_seam::battleset_path = path;
    return path;
  }
};

// A scenario's annex lists: per kind the disk ids, in list order.
inline Bytes annex_lists(const std::map<int, std::vector<uint16_t>>& lists) {
  Bytes s(32, 0);
  for (const auto& [kind, ids] : lists) put16(s, 2 * kind, static_cast<uint16_t>(ids.size()));
  for (const auto& [kind, ids] : lists)
    for (uint16_t id : ids) {
      s.push_back(id & 0xFF);
      s.push_back(id >> 8);
    }
  return s;
}

}  // namespace fixture
