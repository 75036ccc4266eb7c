// Whole frames of the Group window at every zoom and of the Unit window at each of its zooms,
// composed from the large sample scenario, compared pixel for pixel with the frames recorded in
// frame-digests.txt beside this file: the off-screen bitmap's colour indexes and the window's
// colours, each as a 64-bit digest.
//
// When a deliberate change to the drawing (a symbol, a font's metrics) changes the frames, run
// this test once with SEAVANE_RECORD_FRAME_DIGESTS=1 in the environment: it writes the file anew
// from what is drawn now (and saves each frame as PNG in the test output folder to look at).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "tests/maps/MapScene.h"

namespace {

constexpr int kEscalation = 2;
constexpr int kGroupW = 1000, kGroupH = 700;

std::string DigestFile() { return std::string(SEAVANE_SOURCE_DIR) + "/tests/maps/frame-digests.txt"; }

struct Frame {
  std::string name;  // "group -4", "unit 2"
  uint64_t offscreen, window;
};

std::map<std::string, Frame> ReadDigests() {
  std::map<std::string, Frame> out;
  std::ifstream f(DigestFile());
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string view, zoom, a, b;
    if (!(in >> view >> zoom >> a >> b)) continue;
    Frame fr{view + " " + zoom, std::strtoull(a.c_str(), nullptr, 16), std::strtoull(b.c_str(), nullptr, 16)};
    out[fr.name] = fr;
  }
  return out;
}

void WriteDigests(const std::vector<Frame>& frames) {
  std::ofstream f(DigestFile());
  f << "# Frames of the map windows (tests/maps/FrameDigestTest.cpp): view, zoom, digest of the\n"
       "# off-screen bitmap's colour indexes, digest of the window's colours.\n";
  for (const Frame& fr : frames) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %016" PRIx64 " %016" PRIx64 "\n", fr.name.c_str(), fr.offscreen, fr.window);
    f << line;
  }
}

class MapFrames : public map_harness::MapWindows {
 protected:
  void SetUp() override {
    MapWindows::SetUp();
    if (!std::ifstream(map_scene::VemoPath()).good()) GTEST_SKIP() << "no compiled sample battleset";
    ASSERT_TRUE(map_scene::LoadVemoScenario(kEscalation)) << szBattleSetError << szScenarioError;
  }
  void TearDown() override {
    map_scene::UnloadVemoScenario();
    MapWindows::TearDown();
  }
};

TEST_F(MapFrames, BothMapsAtEveryZoomAreTheRecordedFrames) {
  const bool record = std::getenv("SEAVANE_RECORD_FRAME_DIGESTS") != nullptr;
  LandColor = 1;
  GridFlag = 1;  // lines and their labels over the land
  SizeGroupClient(kGroupW, kGroupH);
  std::vector<Frame> frames;
  auto take = [&](const std::string& name, HWND hwnd) {
    RECT c;
    GetClientRect(hwnd, &c);
    frames.push_back({name, map_scene::OffscreenDigest(c.right, c.bottom), map_scene::WindowDigest(hwnd)});
    if (record) {
      std::string file = "frame-" + name + ".png";
      file[file.find(' ')] = '-';
      WinTestSaveWindowPng(hwnd, (std::string(SEAVANE_TEST_OUTPUT) + "/" + file).c_str());
    }
  };
  for (int16_t z = -4; z <= 3; z++) {
    map_scene::ComposeGroup(z);
    take("group " + std::to_string(z), hwndGroup);
  }
  for (int16_t t = 0; t <= 3; t++) {
    map_scene::ComposeUnit(t);
    take("unit " + std::to_string(t), hwndUnit);
  }

  std::set<uint64_t> distinct;
  for (const Frame& fr : frames) distinct.insert(fr.window);
  EXPECT_EQ(distinct.size(), frames.size()) << "every zoom shows a frame of its own";

  if (record) {
    WriteDigests(frames);
    GTEST_SKIP() << "recorded " << frames.size() << " frames in " << DigestFile();
  }
  std::map<std::string, Frame> want = ReadDigests();
  ASSERT_EQ(want.size(), frames.size()) << "no recorded frames in " << DigestFile();
  for (const Frame& fr : frames) {
    auto it = want.find(fr.name);
    ASSERT_NE(it, want.end()) << fr.name;
    EXPECT_EQ(fr.offscreen, it->second.offscreen) << fr.name << ": the off-screen bitmap differs";
    EXPECT_EQ(fr.window, it->second.window) << fr.name << ": the window's pixels differ";
  }
}

}  // namespace
