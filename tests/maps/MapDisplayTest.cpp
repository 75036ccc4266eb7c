// The map windows headless: composition in the off-screen bitmap, symbols, input.
#include <gtest/gtest.h>

#include "combat/WeaponMounts.h"
#include "tests/fakes/ResidentAnnexes.h"

#include <cstdio>
#include <cstring>

#include "shell/LandRender.h"
#include "sim/PathFollowing.h"
#include "sim/Weather.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "state/UnitsFromDatabase.h"
#include "state/LandWaterMap.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "tests/fakes/LandmapFixture.h"
#include "shell/MainWindows.h"
#include "tests/maps/MapHarness.h"

namespace {

using map_harness::MapWindows;
using map_harness::NearestIndex;
using map_harness::OffscreenColor;
using map_harness::PaletteColor;

const std::string kVemo = std::string(SEAVANE_BINARY_DIR) + "/game/VEMO.RES";

void ClearGame() {
  del_SeavaneEvent_list(SeavaneEventHead);
  SeavaneEventHead = nullptr;
  NoteSeavaneQueueChange();
  while (Bhead.FirstUnit) free_Unit(Bhead.FirstUnit);
  while (Bhead.FirstGroup) free_Group(Bhead.FirstGroup);
  Bhead = MasterListHeads{};
  ActGroupPtr = nullptr;
  ActUnitPtr = nullptr;
  assign_group_id(nullptr);
  ReleaseDeadRecords();
}

// The battleset's projection and tables, so positions can be placed on the maps.
class VemoMaps : public MapWindows {
 protected:
  void SetUp() override {
    MapWindows::SetUp();
    if (!std::ifstream(kVemo).good()) GTEST_SKIP() << "no compiled sample battleset";
    seavane_path = std::string(SEAVANE_BINARY_DIR) + "/game";
    std::memcpy(BattleSetResFileName, "VEMO", 5);
    ASSERT_TRUE(SetupAfterBattleSetSelector()) << szBattleSetError;
    ClearGame();
    FriendlySide = 0;
    EnemySide = 1;
  }
  void TearDown() override {
    ClearGame();
    LandmapFixture::Remove();
    free_all_annexes();
    CloseResFile();
    MapWindows::TearDown();
  }
  // A group of a side whose centre is at Group window pixel (x, y) of the current view.
  Group* GroupAt(char type, uint8_t side, int16_t x, int16_t y) {
    int32_t mx, my, lon, lat;
    OpScrnToMap(x, y, &mx, &my);
    MapToLat(mx + 32, my + 32, &lon, &lat);
    Group* g = alloc_Group();
    g->Type = type;
    g->Side = side;
    g->Lat = lat;
    g->Lon = lon;
    g->Font = get_font(type);
    g->ShownType = type;
    g->Known = side == FriendlySide ? 2 : 0;
    g->EstLon = lon;
    g->EstLat = lat;
    assign_group_id(g);
    add_group_to_list(g);
    Unit* u = alloc_Unit();
    u->Type = type;
    u->Lat = lat;
    u->Lon = lon;
    u->Font = get_font(type);
    add_unit_to_group(u, g);
    add_unit_to_list(u);
    return g;
  }
};

TEST_F(MapWindows, ResizeSetsExtentsAndScrollBarsWithoutDividingByZero) {
  SizeGroupClient(530, 480);
  EXPECT_EQ(GroupMapBits.bottom, 488);
  EXPECT_EQ(opxminus1, 132);
  EXPECT_EQ(opxminus4, 16);
  EXPECT_EQ(opx[3], 2112);
  EXPECT_EQ(opyminus3, 30);
  EXPECT_EQ(opy[3], 1920);

  max_y = 1573;
  OpScale = 1;
  op_map_midx = 100;
  op_map_midy = 1500;
  InitDisplayOp();
  EXPECT_EQ(op_map_minx, 0);
  EXPECT_EQ(op_map_midx, 264);
  EXPECT_EQ(op_map_maxy, 1573);
  EXPECT_EQ(op_map_miny, 1088);
  EXPECT_EQ(op_map_midy, 1330);
  op_map_midx = 2000;
  InitDisplayOp();
  EXPECT_EQ(op_map_maxx, 2048);
  EXPECT_EQ(op_map_minx, 1520);
  EXPECT_EQ(op_map_midx, 1784);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(hwndGroup, SB_HORZ, &si);
  EXPECT_EQ(si.nMax, 100);

  // A map exactly as wide as the client area: nothing to scroll, and no division by zero.
  max_x = 512;
  max_y = 480;
  SizeGroupClient(512, 480);
  OpScale = 1;
  InitDisplayOp();
  GetScrollInfo(hwndGroup, SB_HORZ, &si);
  EXPECT_EQ(si.nPos, 0);
  EXPECT_GE(int(si.nPage), 100);
}

TEST_F(MapWindows, GroupLandIsGreyAndTheUnitLandDarkGrey) {
  LandmapFixture map;
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 4; x++) map.Land(x, y);  // map pixels 0..31 of every row are land
  map.Coast(4, 0, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0});
  map.Install();
  SizeGroupClient(600, 400);
  LandColor = 1;
  WaterColor = 0;
  OpScale = 3;  // a quarter: the map is 512 wide, the rest of the window is light grey
  op_map_midx = 0;
  op_map_midy = 0;
  InitDisplayOp();
  DisplayOp(nullptr, 1);
  EXPECT_EQ(OffscreenColor(5, 20), PaletteColor(NearestIndex(RGB(0x80, 0x80, 0x80))));
  EXPECT_EQ(OffscreenColor(100, 2), PaletteColor(NearestIndex(RGB(0, 0xFF, 0xFF))));
  EXPECT_EQ(OffscreenColor(560, 2), PaletteColor(NearestIndex(RGB(0xC0, 0xC0, 0xC0))));
  EXPECT_EQ(OffscreenColor(560, 390), PaletteColor(NearestIndex(RGB(0xC0, 0xC0, 0xC0))));

  LandColor = 0;
  DisplayOp(nullptr, 1);
  EXPECT_EQ(OffscreenColor(5, 20), PaletteColor(NearestIndex(RGB(0, 0, 0))));

  // The Unit window at 4x: squares of 16 pixels, dark grey for land colour 1.
  LandColor = 1;
  OpScale = 0;
  TacScale = 1;
  tac_map_midx = 36 * 64;
  tac_map_midy = 6000;
  InitDisplayTac();
  DisplayTac(nullptr, 3);
  RECT uc;
  GetClientRect(hwndUnit, &uc);
  int16_t sx, sy;
  MapToTacScrn(30 * 64 + 32, 6000, &sx, &sy);  // map pixel 30: land
  EXPECT_EQ(OffscreenColor(sx, sy), PaletteColor(NearestIndex(RGB(0x40, 0x40, 0x40))));
  MapToTacScrn(38 * 64 + 32, 6000, &sx, &sy);  // map pixel 38: water
  if (sx < uc.right) {
    EXPECT_EQ(OffscreenColor(sx, sy), PaletteColor(NearestIndex(RGB(0, 0xFF, 0xFF))));
  }
}

TEST_F(MapWindows, GridWithAnIntervalOfZeroEnds) {
  SizeGroupClient(400, 300);
  GridFlag = 1;
  LonIntvl = 0;
  LatIntvl = -3;
  DisplayOp(nullptr, 1);  // returns: the intervals count as 1
  GridFlag = 0;
  GridLimits g = RoundGridLimits({-7, 10, 40, 33}, 5, 2);
  EXPECT_EQ(g.west, -10);
  EXPECT_EQ(g.south, 32);
}

TEST_F(MapWindows, ClockTexts) {
  char text[40];
  GameTimeFlag = 0;
  GameTimeLeft = 90061;
  ClockText(text, sizeof text);
  EXPECT_STREQ(text, " To Go 1:01:01:01 ");
  GameTimeLeft = -5;
  ClockText(text, sizeof text);
  EXPECT_STREQ(text, " To Go 0:00:00:00 ");
  GameTimeFlag = 1;
  GameTime = 0;
  ExtraTime = 0;
  ClockText(text, sizeof text);
  EXPECT_STREQ(text, " 01 Jan 00:00:00 ");
  GameTimeLeft = -5;
  DisplayTime(nullptr);
  EXPECT_STREQ(gLastTimeString, " 01 Jan 00:00:00 ");
  EXPECT_EQ(GameTimeLeft, -5);  // painting the clock leaves the time left to the game
}

TEST_F(MapWindows, SymbolsAreDrawnWithTheirMasks) {
  ASSERT_TRUE(pdibObjects) << "no icon sheet";
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, hbmOffscreen);
  RECT all = {0, 0, kOffW, kOffH};
  HBRUSH fill = CreateSolidBrush(RGB(0, 0xFF, 0xFF));
  FillRect(mem, &all, fill);
  DeleteObject(fill);
  font_flag = 0;
  DrawObjectDib(0, 100, 100, 1, 0, 0);  // a ship of side 1
  int drawn = 0, kept = 0;
  const uint8_t* sheet = DibPixels(pdibObjects);
  int32_t sw = DibWidth(pdibObjects), sh = DibHeight(pdibObjects);
  int32_t stride = (sw + 3) & ~3;
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) {
      uint8_t icon = sheet[size_t(sh - 1 - y) * stride + 32 + x];  // column 32: side 1
      COLORREF got = OffscreenColor(92 + x, 92 + y);
      if (icon == 0) {
        EXPECT_EQ(got, PaletteColor(NearestIndex(RGB(0, 0xFF, 0xFF)))) << x << "," << y;
        kept++;
      } else {
        EXPECT_EQ(got, PaletteColor(icon)) << x << "," << y;
        drawn++;
      }
    }
  }
  EXPECT_GT(drawn, 10);
  EXPECT_GT(kept, 10);
  EXPECT_EQ(IconColumn(1, true), 32 + 127);
  font_flag = 1;
  EXPECT_EQ(IconColumn(1, true), 223);
  font_flag = 0;

  // The frame of the active symbol: an 18 x 18 outline in colour 5.
  ActiveWindow = 3;
  FrameActive(mem, 3, 50, 50);
  COLORREF frame = PaletteColor(NearestIndex(0x800080));
  EXPECT_EQ(OffscreenColor(41, 41), frame);
  EXPECT_EQ(OffscreenColor(58, 58), frame);
  EXPECT_NE(OffscreenColor(50, 50), frame);
  // Course arrow, octant 0: shaft and head straight above the symbol, blue for side 0.
  DrawArrow(mem, 0, 200, 200, 0);
  COLORREF blue = PaletteColor(NearestIndex(RGB(0, 0, 0xFF)));
  EXPECT_EQ(OffscreenColor(200, 190), blue);
  EXPECT_EQ(OffscreenColor(200, 188), blue);
  EXPECT_EQ(OffscreenColor(200, 186), blue);
  EXPECT_EQ(OffscreenColor(98 + 100, 188), blue);
  // Towed array behind a ship heading north: 8 pixels straight down.
  DrawTail(mem, 0, 300, 300, 8);
  EXPECT_EQ(OffscreenColor(300, 307), PaletteColor(NearestIndex(RGB(0x80, 0x80, 0x80))));
  SelectObject(mem, old);
  DeleteDC(mem);
}

TEST_F(VemoMaps, ContactRegionShowsItsOutlineAndABareSymbol) {
  SizeGroupClient(600, 480);
  OpScale = 1;
  op_map_midx = 1000;
  op_map_midy = 700;
  InitDisplayOp();
  Group* enemy = GroupAt('S', 1, 200, 200);
  enemy->Known = 4;
  enemy->Region = alloc_URegion();
  int16_t cx[4] = {150, 150, 250, 250}, cy[4] = {150, 250, 250, 150};
  for (int i = 0; i < 4; i++) {
    int32_t mx, my;
    OpScrnToMap(cx[i], cy[i], &mx, &my);
    MapToLat(mx + 32, my + 32, &enemy->Region->Lon[i], &enemy->Region->Lat[i]);
  }
  Group* hidden = GroupAt('S', 1, 400, 400);
  hidden->Known = 0;
  Group* base = GroupAt('a', 1, 300, 100);
  base->Known = 0;
  DisplayOp(nullptr, 1);
  // The quadrilateral in side 1's colour (colour 12), the symbol at its centre.
  COLORREF red = PaletteColor(NearestIndex(rgbColorMap[12]));
  int onEdge = 0;
  for (int y = 140; y < 260; y++)
    if (OffscreenColor(150, y) == red || OffscreenColor(151, y) == red) onEdge++;
  EXPECT_GT(onEdge, 80);
  EXPECT_EQ(enemy->OpShown, 1);
  EXPECT_NEAR(enemy->OpX, 200, 2);
  EXPECT_NEAR(enemy->OpY, 200, 2);
  EXPECT_EQ(hidden->OpShown, 0);
  EXPECT_TRUE(base->Known & 2);  // a base is always known exactly
  EXPECT_EQ(base->OpShown, 1);
  WinTestSaveWindowPng(hwndGroup, (std::string(SEAVANE_TEST_OUTPUT) + "/maps-contact-region.png").c_str());
}

TEST_F(VemoMaps, ClickSelectsAGroupAndTwoClicksMeasureRangeAndBearing) {
  SizeGroupClient(600, 480);
  OpScale = 1;
  op_map_midx = 1000;
  op_map_midy = 700;
  InitDisplayOp();
  Group* a = GroupAt('S', 0, 100, 100);
  Group* b = GroupAt('C', 0, 106, 104);  // close: the nearer by |dx| + |dy| wins
  GroupAt('S', 1, 300, 300)->Known = 2;
  DisplayOp(nullptr, 1);
  ASSERT_EQ(a->OpShown, 1);

  WinTestClick(hwndGroup, a->OpX + 1, a->OpY);
  Pump();
  EXPECT_EQ(ActGroupPtr, a);
  EXPECT_EQ(ActiveWindow, 3);
  WinTestClick(hwndGroup, b->OpX, b->OpY + 1);
  Pump();
  EXPECT_EQ(ActGroupPtr, b);
  EXPECT_EQ(MessageText().rfind("Range is ", 0), 0u) << MessageText();
  ClearMsgLine();
  WinTestClick(hwndGroup, b->OpX, b->OpY);  // the same group again: no range
  Pump();
  EXPECT_EQ(MessageText(), "");
  EXPECT_EQ(FindGroup(int16_t(a->OpX - 9), a->OpY), nullptr);  // beyond the tolerance
  EXPECT_EQ(FindGroup(int16_t(a->OpX - 8), int16_t(a->OpY - 6)), a);

  // Empty map twice at different points: a range; the text names the distance in nm.
  WinTestClick(hwndGroup, 400, 100);
  Pump();
  EXPECT_EQ(ActGroupPtr, nullptr);
  WinTestClick(hwndGroup, 400, 300);
  Pump();
  char expect[64];
  int32_t lon1, lat1, lon2, lat2, mx, my;
  OpScrnToMap(400, 100, &mx, &my);
  MapToLat(mx, my, &lon1, &lat1);
  OpScrnToMap(400, 300, &mx, &my);
  MapToLat(mx, my, &lon2, &lat2);
  RangeBearingText(lat1, lon1, lat2, lon2, expect, sizeof expect);
  EXPECT_EQ(MessageText(), expect);
  int nm = -1, degrees = -1;
  ASSERT_EQ(std::sscanf(expect, "Range is %d nm, Bearing is %d degrees", &nm, &degrees), 2) << expect;
  EXPECT_GT(nm, 0);
  EXPECT_NEAR(degrees, 180, 10);  // straight down the map is about south

  // A double click only asks for the full report of the active group: it selects nothing.
  WinTestClick(hwndGroup, b->OpX, b->OpY);
  Pump();
  SendMessage(hwndGroup, WM_LBUTTONDBLCLK, 0, MAKELPARAM(WORD(a->OpX), WORD(a->OpY)));
  EXPECT_EQ(ActGroupPtr, b);
  SendMessage(hwndGroup, WM_LBUTTONDBLCLK, 0, MAKELPARAM(WORD(b->OpX), WORD(b->OpY)));
  EXPECT_EQ(ActGroupPtr, b);

  // With the group picker open the click goes to it and changes nothing here.
  InGroupSelect = 1;
  SendMessage(hwndGroup, WM_LBUTTONDOWN, 0, MAKELPARAM(WORD(a->OpX), WORD(a->OpY)));
  EXPECT_EQ(ActGroupPtr, b);
  InGroupSelect = 0;
}

TEST_F(VemoMaps, ZoomAndScrollChangeTheView) {
  SizeGroupClient(528, 480);
  OpScale = 1;
  op_map_midx = 1000;
  op_map_midy = 700;
  InitDisplayOp();
  ActiveWindow = 3;
  // Scrolling left by a quarter of the view: 528 >> 2 = 132, plus one.
  DoAnyScroll(0, 8);
  EXPECT_EQ(op_map_midx, 1000 - 133);
  SendMessage(hwndGroup, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), 0);
  EXPECT_EQ(op_map_minx, (1024 - 264) & ~7);

  // The "128x" box at "1x" zooms in seven steps and closes the Unit window below 0.
  OpScale = 3;
  RECT wr;
  GetWindowRect(hwndGroup, &wr);
  RECT box = ZoomBoxRect(hwndGroup, 7, true);
  HandleTitleBar(hwndGroup, box.left + 2, box.top + 2, OpScale);
  EXPECT_EQ(OpScale, -4);
  EXPECT_EQ(UnitWindowWasOpen, 1);
  EXPECT_FALSE(IsWindowVisible(hwndUnit));
  box = ZoomBoxRect(hwndGroup, 3, true);  // "8x"
  HandleTitleBar(hwndGroup, box.left + 2, box.top + 2, OpScale);
  EXPECT_EQ(OpScale, 0);
  EXPECT_EQ(UnitWindowWasOpen, 0);
  EXPECT_TRUE(IsWindowVisible(hwndUnit));
  ZoomActiveWindow(+1);
  ZoomActiveWindow(+1);
  ZoomActiveWindow(+1);
  ZoomActiveWindow(+1);  // beyond "1x": nothing
  EXPECT_EQ(OpScale, 3);

  // The Unit window's zoom stops at 0 and 3; a Shift-click on the Group map moves its view.
  ActiveWindow = 7;
  TacScale = 0;
  ZoomActiveWindow(-1);
  EXPECT_EQ(TacScale, 0);
  ActiveWindow = 3;
  OpScale = 1;
  InitDisplayOp();
  int32_t mx, my;
  OpScrnToMap(250, 200, &mx, &my);
  SendMessage(hwndGroup, WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(250, 200));
  EXPECT_EQ(tac_map_midx, std::min(mx, tac_map_midx + 0));
  EXPECT_EQ(ActGroupPtr, nullptr);
}

}  // namespace

namespace {

// A packed 8-bit picture w x h whose pixel at (column, row from the top) is f(column, row).
std::vector<uint8_t> Texture(int w, int h, uint8_t (*f)(int, int)) {
  int stride = (w + 3) & ~3;
  std::vector<uint8_t> dib(40 + 1024 + size_t(stride) * h, 0);
  auto put32 = [&dib](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) dib[at + i] = uint8_t(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, uint32_t(w));
  put32(8, uint32_t(h));
  dib[12] = 1;
  dib[14] = 8;
  put32(32, 256);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) dib[40 + 1024 + size_t(h - 1 - y) * stride + x] = f(x, y);
  return dib;
}

TEST_F(MapWindows, TexturedLandTakesItsPixelsAndStaysInsideTheBitmap) {
  LandmapFixture map;
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++)
      if (x != 12) map.Land(x, y);  // cell column 12 (map pixels 96..103) is water
  map.Install();
  std::vector<uint8_t> tex = Texture(1024, 40, [](int x, int y) { return uint8_t(20 + (x + 3 * y) % 200); });
  pdibMap = tex.data();
  LandColor = 5;
  OpScale = 1;
  SizeGroupClient(600, 780);  // more rows than the off-screen bitmap holds
  ASSERT_GT(GroupMapBits.bottom, kOffH);
  op_map_midx = int16_t(64 + opx[1] / 2);
  op_map_midy = 0;
  InitDisplayOp();
  ASSERT_EQ(op_map_minx, 64);
  DisplayOp(nullptr, 1);
  auto index = [](int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(pbitsOffscreen);
    return p[size_t(kOffH - 1 - y) * ((kOffW + 3) & ~3) + x];
  };
  EXPECT_EQ(index(10, 0), 20 + 37);          // column (10 + 64) / 2
  EXPECT_EQ(index(11, 5), 20 + 37 + 3 * 2);  // row 5 / 2
  EXPECT_EQ(index(35, 0), NearestIndex(WaterRGB()));  // map pixel 99, in the water column
  // Past the texture's rows: its first stored row, the bottom one of a bottom-up picture.
  EXPECT_EQ(index(10, 100), 20 + (37 + 3 * 39) % 200);
  pdibMap = nullptr;
  LandColor = 1;
}

TEST_F(VemoMaps, ZoomedInTheGroupMapDrawsUnitsAndFramesTheActiveGroupsFirst) {
  SizeGroupClient(600, 480);
  OpScale = -1;
  op_map_midx = 1000;
  op_map_midy = 700;
  InitDisplayOp();
  Group* g = GroupAt('S', 0, 200, 200);
  ActGroupPtr = g;
  DisplayOp(nullptr, 1);
  Unit* u = g->Units;
  EXPECT_EQ(u->TacShown, 1);
  EXPECT_NEAR(u->TacX, 200, 4);
  // The frame of the first unit of the active group, 9 pixels out.
  COLORREF frame = PaletteColor(NearestIndex(rgbColorMap[5]));
  EXPECT_EQ(OffscreenColor(u->TacX - 9, u->TacY), frame);
  // The Unit window draws nothing while the Group window is zoomed in.
  u->TacShown = 7;
  DisplayTac(nullptr, 3);
  EXPECT_EQ(u->TacShown, 7);

  // Back at 2x: no unit on the Group map; the Unit window shows it, and follows it when locked.
  OpScale = 0;
  u->TacShown = 0;
  LockedOn = 1;
  ActUnitPtr = u;
  LatToMap(u->Lon, u->Lat, &u->MapX, &u->MapY);
  tac_map_midx = 0;
  tac_map_midy = 0;
  DisplayTac(nullptr, 3);
  EXPECT_EQ(tac_map_midx, u->MapX);
  EXPECT_EQ(u->TacShown, 1);
  LockedOn = 0;
  ActUnitPtr = nullptr;
}

TEST_F(VemoMaps, ZoomingOutGreysTheUnitItemAndAStormPastTheFixedBoundIsNotDrawn) {
  HMENU bar = CreateMenu();
  HMENU windows = CreatePopupMenu();
  AppendMenu(windows, MF_STRING, kUnitMenuItem, "&Unit");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windows), "&Windows");
  SetMenu(hwndFullScreen, bar);
  OpScale = 0;
  ActiveWindow = 3;
  ZoomActiveWindow(-1);
  EXPECT_EQ(OpScale, -1);
  EXPECT_EQ(GetMenuState(bar, kUnitMenuItem, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
  ZoomActiveWindow(+1);
  EXPECT_EQ(GetMenuState(bar, kUnitMenuItem, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // Closing the Unit window at 2x leaves the item enabled.
  SendMessage(hwndUnit, WM_CLOSE, 0, 0);
  EXPECT_EQ(GetMenuState(bar, kUnitMenuItem, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(UnitWindowOpen, 0);

  SizeGroupClient(1000, 400);
  OpScale = 1;
  op_map_midx = 1000;
  op_map_midy = 700;
  InitDisplayOp();
  Group storm;
  storm.Type = 'W';
  storm.Alert = 4;
  int32_t mx, my;
  OpScrnToMap(520, 200, &mx, &my);
  MapToLat(mx + 32, my + 32, &storm.Lon, &storm.Lat);
  Group* saved = WeatherGroups;
  WeatherGroups = &storm;
  DisplayOp(nullptr, 1);
  WeatherGroups = saved;
  EXPECT_EQ(storm.OpX, 520);
  COLORREF red = PaletteColor(NearestIndex(RGB(0xFF, 0, 0)));
  EXPECT_NE(OffscreenColor(518, 198), red);  // the centre box is not drawn
}

}  // namespace

namespace {

TEST_F(VemoMaps, ClicksOnUnitsSelectTheUnitAndItsGroup) {
  SizeGroupClient(600, 480);
  OpScale = -1;  // zoomed in: units are drawn, and picked, on the Group map
  op_map_midx = 1000;
  op_map_midy = 700;
  InitDisplayOp();
  Group* g = GroupAt('S', 0, 150, 150);
  Group* h = GroupAt('S', 0, 400, 300);
  DisplayOp(nullptr, 1);
  g->OpShown = 0;  // only its unit symbol is under the click
  Unit* u = g->Units;
  ASSERT_EQ(u->TacShown, 1);
  WinTestClick(hwndGroup, u->TacX, u->TacY);
  Pump();
  EXPECT_EQ(ActGroupPtr, g);
  EXPECT_EQ(ActUnitPtr, u);
  EXPECT_EQ(LastClickUnit, 1);

  // The Unit window: a click picks a unit, two clicks on empty water measure.
  OpScale = 0;
  TacScale = 1;
  LatToMap(h->Units->Lon, h->Units->Lat, &tac_map_midx, &tac_map_midy);
  InitDisplayTac();
  DisplayTac(nullptr, 3);
  Unit* v = h->Units;
  ASSERT_EQ(v->TacShown, 1);
  WinTestClick(hwndUnit, v->TacX, v->TacY);
  Pump();
  EXPECT_EQ(ActUnitPtr, v);
  EXPECT_EQ(ActiveWindow, 7);
  WinTestClick(hwndUnit, 10, 10);
  Pump();
  EXPECT_EQ(ActUnitPtr, nullptr);
  EXPECT_EQ(MessageText().rfind("Range is ", 0), 0u) << MessageText();
  // A double click ends there: no selection.
  SendMessage(hwndUnit, WM_LBUTTONDBLCLK, 0, MAKELPARAM(WORD(v->TacX), WORD(v->TacY)));
  EXPECT_EQ(ActUnitPtr, nullptr);
  // A right click centres the Unit window on the point.
  int32_t mx, my;
  TacScrnToMap(30, 40, &mx, &my);
  SendMessage(hwndUnit, WM_RBUTTONDOWN, 0, MAKELPARAM(30, 40));
  EXPECT_EQ(tac_map_midx, mx);
  // Moving the view redraws the scroll bars and keeps the caption's zoom boxes.
  RECT box = ZoomBoxRect(hwndUnit, 0, false);
  EXPECT_EQ(WinTestPixel(hwndUnit, box.left + 2, box.top + 2), RGB(0xFF, 0xFF, 0xFF));
}

}  // namespace

namespace {

TEST_F(VemoMaps, ACaptionClickOnAZoomBoxZooms) {
  SizeGroupClient(600, 480);
  OpScale = 3;
  ActiveWindow = 7;
  RECT box = ZoomBoxRect(hwndGroup, 2, true);  // "4x"
  int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
  bool released = false;
  WinTestSetIdleHook([&]() {
    if (released) return;
    released = true;
    WinTestMouse(hwndGroup, WM_LBUTTONUP, x, y);
  });
  WinTestMouse(hwndGroup, WM_LBUTTONDOWN, x, y);
  Pump();
  WinTestSetIdleHook(nullptr);
  EXPECT_EQ(ActiveWindow, 3);
  EXPECT_EQ(OpScale, 1);
}

}  // namespace

namespace {

// Pixels of a colour in the Group window's client area of the off-screen bitmap.
int CountColor(COLORREF c, const RECT& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; y++)
    for (int x = area.left; x < area.right; x++) n += OffscreenColor(x, y) == c;
  return n;
}

TEST_F(VemoMaps, RangeRingsAndTheirLimits) {
  SizeGroupClient(600, 480);
  OpScale = 1;
  op_map_midx = 1000;
  op_map_midy = 700;
  InitDisplayOp();
  Group* g = GroupAt('S', 0, 300, 240);
  g->SurfWpnRange = 20;  // ring 0, "Best Surface Missile", colour 0 (dark red)
  COLORREF ring = PaletteColor(NearestIndex(rgbRingColors[0]));
  RECT client;
  GetClientRect(hwndGroup, &client);
  DisplayOp(nullptr, 1);
  int drawn = CountColor(ring, client);
  EXPECT_GT(drawn, 40);
  // Right of the symbol along its row, the ring is met once.
  int at = -1;
  for (int x = g->OpX + 12; x < client.right && at < 0; x++)
    if (OffscreenColor(x, g->OpY) == ring) at = x;
  EXPECT_GT(at, g->OpX + 12);
  // Switched off for side 0: no ring.
  RangeCircles[0] = 0;
  DisplayOp(nullptr, 1);
  EXPECT_EQ(CountColor(ring, client), 0);
  RangeCircles[0] = 1;
  // A ring thousands of pixels wide at 32x is not drawn at all.
  g->SurfWpnRange = 2000;
  OpScale = -4;
  ActiveWindow = 3;
  ActGroupPtr = g;
  CenterWindow();
  DisplayOp(nullptr, 1);
  EXPECT_EQ(CountColor(ring, client), 0);
  // Missiles and torpedoes have no rings.
  OpScale = 1;
  CenterWindow();
  g->SurfWpnRange = 20;
  g->Type = 'M';
  DisplayOp(nullptr, 1);
  EXPECT_EQ(CountColor(ring, client), 0);
  ActGroupPtr = nullptr;
}

// The weapon rings are the group's best ranges as its mounts give them: a 20-nm anti-ship
// missile draws the surface ring where a surface range of 20 nm does; a surface-only gun draws
// no air ring.
TEST_F(VemoMaps, WeaponRingsFromTheMounts) {
  test_annexes::ResidentAnnexes db;
  const uint16_t ssm = db.add(kMissileAnnex);
  annex_put16(db.rec(ssm), 4, 200);
  db.rec(ssm)[13] = 70;
  db.rec(ssm)[18] = 2;
  const uint16_t gun = db.add(kGunAnnex);
  annex_put16(db.rec(gun), 2, 120);
  annex_put16(db.rec(gun), 4, 60);
  db.rec(gun)[7] = 50;
  SizeGroupClient(600, 480);
  OpScale = 1;
  op_map_midx = 1000;
  op_map_midy = 700;
  InitDisplayOp();
  Group* g = GroupAt('S', 0, 300, 240);
  for (uint16_t weapon : {ssm, gun}) {
    MntRec* m = alloc_MntRec();
    m->Weapon = weapon;
    m->Loads[0] = 4;
    m->Next = g->Units->Mounts;
    g->Units->Mounts = m;
  }
  GetBestWeaponRanges(g);
  EXPECT_EQ(g->SurfWpnRange, 20);
  EXPECT_EQ(g->AirWpnRange, 0);
  const COLORREF surface = PaletteColor(NearestIndex(rgbRingColors[0]));
  const COLORREF air = PaletteColor(NearestIndex(rgbRingColors[1]));
  RECT client;
  GetClientRect(hwndGroup, &client);
  RangeCircles[0] = RangeCircles[2] = 1;
  DisplayOp(nullptr, 1);
  const int drawn = CountColor(surface, client);
  EXPECT_GT(drawn, 40);
  EXPECT_EQ(CountColor(air, client), 0);
  g->SurfWpnRange = 20;
  DisplayOp(nullptr, 1);
  EXPECT_EQ(CountColor(surface, client), drawn);
  ClearGame();
}

}  // namespace
