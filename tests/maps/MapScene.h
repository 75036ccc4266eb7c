// A sample scenario loaded into the map harness' windows, composed at a chosen zoom exactly as
// the program composes its maps, and digests of what was drawn: for the frame comparisons of the
// map tests and for the redraw benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "sim/MapState.h"
#include "sim/SimulationUpdate.h"
#include "state/Records.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/LandWaterMap.h"
#include "state/Primitives.h"
#include "state/ResourceFile.h"
#include "state/ScenarioLoad.h"
#include "tests/maps/MapHarness.h"

namespace map_scene {

inline int64_t PinnedCalendar() { return 1700000000; }

// The calendar clock in use before a scenario was loaded here.
inline CalendarClock& ClockBeforeLoad() {
  static CalendarClock clock = nullptr;
  return clock;
}

// The compiled sample battleset of the build tree.
inline std::string VemoPath() { return std::string(SEAVANE_BINARY_DIR) + "/game/VEMO.RES"; }

// Loads the battleset and one of its scenarios (numbered from 0) with the land map, both sides'
// symbols shown and the first group of the player's side active. False when the battleset is
// not built or does not load.
inline bool LoadVemoScenario(int scenario) {
  if (!std::ifstream(VemoPath()).good()) return false;
  seavane_path = std::string(SEAVANE_BINARY_DIR) + "/game";
  std::memcpy(BattleSetResFileName, "VEMO", 5);
  if (!SetupAfterBattleSetSelector()) return false;
  CalendarClock before = SetCalendarClock(PinnedCalendar);
  if (!ClockBeforeLoad()) ClockBeforeLoad() = before;
  std::memset(GameOptions, 0, sizeof GameOptions);
  FriendlySide = 0;
  EnemySide = 1;
  ScenarioNumber = int16_t(scenario);
  SeedRandom(1234);
  delete_old_memory();
  assign_group_id(nullptr);
  init_global_variables();
  ReadTheMap();
  if (!CheckMapBuffer(MapBuffer, uint32_t(coast) * 9 + kMapBufferHeader)) return false;
  if (!LoadScenario(kLoadBattlesetScenario)) return false;
  ShowAllFlag = true;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g->Side == FriendlySide) {
      ActGroupPtr = g;
      ActUnitPtr = g->Units;
      break;
    }
  return ActGroupPtr != nullptr;
}

// Frees what a loaded scenario and battleset hold and puts back the calendar clock.
inline void UnloadVemoScenario() {
  if (ClockBeforeLoad()) SetCalendarClock(ClockBeforeLoad());
  ClockBeforeLoad() = nullptr;
  delete_old_memory();
  ActGroupPtr = nullptr;
  ActUnitPtr = nullptr;
  ShowAllFlag = false;
  ReleaseDeadRecords();
  free_all_annexes();
  CloseResFile();
  DisposHandle(&MapBuffer);
  DisposHandle(&MDTab);
  DisposHandle(&DecompData);
}

// Room for a Group window client area of w x h: a frame and MDI area that hold it and an
// off-screen bitmap at least that large (its colours kept).
inline void MakeRoom(int w, int h) {
  SetWindowPos(hwndFullScreen, nullptr, 0, 0, w + 300, h + 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(hwndMDIClient, nullptr, 0, 0, w + 280, h + 140, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  BITMAPINFOHEADER& bh = pbmiOffscreen->bmiHeader;
  if (bh.biWidth >= w && bh.biHeight >= h) return;
  DeleteObject(hbmOffscreen);
  bh.biWidth = std::max<LONG>(bh.biWidth, w);
  bh.biHeight = std::max<LONG>(bh.biHeight, h);
  hbmOffscreen = CreateDIBSection(nullptr, pbmiOffscreen, DIB_RGB_COLORS, &pbitsOffscreen, nullptr, 0);
}

// The Group window composed in full at a zoom, centred on the active group. The flashing and
// pulsing states start from the same phase every time so that a frame depends only on the view.
inline void ComposeGroup(int16_t opScale) {
  OpScale = opScale;
  ActiveWindow = 3;
  CenterWindow();
  PulseRing = 0;
  FlashingGroup = 0;
  DisplayOp(nullptr, 1);
}

// The Unit window composed at a zoom (the Group window at 2x, where the Unit window draws),
// centred on the active unit.
inline void ComposeUnit(int16_t tacScale) {
  OpScale = 0;
  TacScale = tacScale;
  ActiveWindow = 7;
  CenterWindow();
  DisplayTac(nullptr, 3);
  ActiveWindow = 3;
}

// 64-bit FNV-1a.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
};

// The colours of a window's client area as it holds them.
inline uint64_t WindowDigest(HWND hwnd) {
  RECT c, w;
  GetClientRect(hwnd, &c);
  GetWindowRect(hwnd, &w);
  POINT o = {0, 0};
  ClientToScreen(hwnd, &o);
  int ox = o.x - w.left, oy = o.y - w.top;
  Digest d;
  d.Add(uint32_t(c.right), 4);
  d.Add(uint32_t(c.bottom), 4);
  for (int y = 0; y < c.bottom; y++)
    for (int x = 0; x < c.right; x++) d.Add(WinTestPixel(hwnd, ox + x, oy + y), 3);
  return d.h;
}

// The colour indexes of the top-left w x h pixels of the off-screen bitmap.
inline uint64_t OffscreenDigest(int w, int h) {
  const BITMAPINFOHEADER& bh = pbmiOffscreen->bmiHeader;
  w = std::min<int>(w, bh.biWidth);
  h = std::min<int>(h, bh.biHeight);
  int stride = (bh.biWidth + 3) & ~3;
  const uint8_t* p = static_cast<const uint8_t*>(pbitsOffscreen);
  Digest d;
  d.Add(uint32_t(w), 4);
  d.Add(uint32_t(h), 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) d.Add(p[size_t(bh.biHeight - 1 - y) * stride + x], 1);
  return d.h;
}

}  // namespace map_scene
