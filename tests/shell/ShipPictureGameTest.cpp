// The settings dialogs, the small caption and the ship picture in a running game of the sample
// battleset, headless: dark water on the Group map, a range ring round the carrier group, the
// picker's small caption moved by a drag, the launch picture of the cruiser's bearing-only
// attack (and none with launch animations off), a hit with hit animations off, and the map
// explosion. Screenshots go to the test output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <functional>
#include <string>

#include "dialogs/SettingsDialogs.h"
#include "platform/WinModule.h"
#include "platform/WinSound.h"
#include "platform/WinTest.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapKeys.h"
#include "shell/MapSymbols.h"
#include "shell/MapWindows.h"
#include "shell/ShipHitAnimation.h"
#include "shell/Sound.h"
#include "shell/DialogHelpers.h"
#include "sim/EventQueue.h"
#include "sim/Seam.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ScenarioLoad.h"
#include "tests/shell/GameTestAids.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";
const std::string kOut = std::string(SEAVANE_TEST_OUTPUT);

// Walks every group in the Bhead list and the units of each; the first exact match wins, and null
// means no such unit.
Unit* UnitNamed(const char* name) {
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    for (Unit* u = g->Units; u; u = u->GroupNext)
      if (std::string(u->Name) == name) return u;
  return nullptr;
}


// Watches the animation from the tick count: every read goes to the platform's clock, and the
// watcher sees each one.
MillisecondClock gPlatformClock = nullptr;
// Runs inside each clock read. A watcher that needs the time must call gPlatformClock itself,
// because going through WatchedClock would call the watcher again without end.
std::function<void()> gWatch;
uint32_t WatchedClock() {
  if (gWatch) gWatch();
  return gPlatformClock();
}

// The pixels of a window's client rectangle as one string.
std::string Pixels(HWND w, int x, int y, int cw, int ch) {
  // WinTestPixel counts from the window's outer corner, not from its client area. The difference
  // between the client origin on the screen and the window's left and top gives the border: an
  // origin at 104 in a window at 100 adds 4.
  std::string s;
  POINT o{0, 0};
  ClientToScreen(w, &o);
  RECT wr;
  GetWindowRect(w, &wr);
  // Row by row, with a comma after each value, so that different pixel sequences cannot run
  // together into the same text.
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i) s += std::to_string(WinTestPixel(w, o.x - wr.left + x + i, o.y - wr.top + y + j)) + ",";
  return s;
}

// The same shift from client to window coordinates as in Pixels, for a single point.
COLORREF ClientPixel(HWND w, int x, int y) {
  POINT o{0, 0};
  ClientToScreen(w, &o);
  RECT wr;
  GetWindowRect(w, &wr);
  return WinTestPixel(w, o.x - wr.left + x, o.y - wr.top + y);
}

class ShipPictureGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping leaves the body out, but TearDown still runs, which is why it tests the clock
    // pointer and the main window before using them.
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
    resolute = UnitNamed("Resolute");
    ASSERT_NE(resolute, nullptr);
    carrier = resolute->Group;
    ActGroupPtr = carrier;
    svSetActiveWindow(3);
    CenterGroupWindow(1);
    // All animations are on by default here; a test clears just the flag it is about.
    for (uint8_t& a : AnimationFlags) a = 1;
    for (int i = 0; i < 5; ++i) CommandStep();
    // Installed last, so the start of the game runs on the plain clock. The returned previous
    // clock serves both as the source for WatchedClock and as the one to put back.
    gPlatformClock = SetMillisecondClock(WatchedClock);
  }
  void TearDown() override {
    // The clock goes back before the game is closed: gWatch may still refer to locals of the
    // finished test, and a clock read during shutdown would otherwise run it.
    if (gPlatformClock) SetMillisecondClock(gPlatformClock);
    gPlatformClock = nullptr;
    gWatch = nullptr;
    // Without a main window there is no game to end, as after a skipped start.
    if (!IsWindow(hwndFullScreen)) return;
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    // Rings, water and animation flags are globals that would carry over into the next test's
    // game.
    for (uint8_t& r : RangeCircles) r = 0;
    WaterColor = 0;
    ApplyWaterColor();
    for (uint8_t& a : AnimationFlags) a = 1;
    // Answers message dialogs at once, so that closing the window does not wait for a user.
    SetMessageDialogHook([](int) -> int16_t { return 1; });
    SendMessage(hwndFullScreen, WM_CLOSE, 0, 0);
    SetMessageDialogHook(nullptr);
    EndGame();
    delete_old_memory();
    ReleaseDeadRecords();
  }
  // Key B on the carrier group, a point 20 nm north, two bearing-only missiles of the cruiser,
  // Execute; then passes until the attack has gone out.
  void BearingOnlyAttack() {
    int32_t mx = 0, my = 0;
    // Subtracting from the latitude moves north here. The point is turned into screen coordinates
    // before the key is pressed, so the view must not move until the click.
    LatToMap(carrier->Lon, carrier->Lat - NM_DU(20), &mx, &my);
    int16_t sx = 0, sy = 0;
    MapToOpScrn(mx, my, &sx, &sy);
    int step = 0;
    // The dialogs run their own loops inside HandleChar, so the idle hook has to work them. step
    // lets each action happen once and in order, however often the hook is called: click the map,
    // confirm the point, then fill in the attack dialog.
    WinTestSetIdleHook([&] {
      HWND modal = GetActiveWindow();
      if (step == 0 && IsWindow(hwndModeless)) {
        // MapToOpScrn gives x without the Group window's offset, so it is added for the click; y
        // needs none.
        WinTestClick(hwndGroup, sx + xGroupOffset, sy);
        step = 1;
      } else if (step == 1 && IsWindow(hwndModeless)) {
        PostMessage(hwndModeless, WM_COMMAND, IDOK, 0);
        // The attack dialog is recognised by its control 1151, so other active windows are passed
        // over until it appears.
        step = 2;
      } else if (step == 2 && modal && GetDlgItem(modal, 1151)) {
        HWND attackers = GetDlgItem(modal, 1151);
        ListView_SetItemState(attackers, RowOf(attackers, "Resolute", 2), LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        HWND loaded = GetDlgItem(modal, 1152);
        ListView_SetItemState(loaded, RowOf(loaded, "Tarn", 0), LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        // Sent, so this command is finished before the posted OK is handled.
        SendMessage(modal, WM_COMMAND, 1149, 0);
        PostMessage(modal, WM_COMMAND, IDOK, 0);
        step = 3;
      }
    });
    SetFocus(hwndGroup);
    HandleChar('B', 0, 0);
    // Must be removed before the function returns, because the hook refers to step, sx and sy.
    WinTestSetIdleHook(nullptr);
    // A failed assertion leaves this helper only; the calling test goes on and fails at its own
    // checks.
    ASSERT_EQ(step, 3);
    for (int i = 0; i < 10; ++i) {
      WinTestAdvanceClock(1000);  // an update is due at each step
      CommandStep();
    }
  }
  Unit* resolute = nullptr;
  Group* carrier = nullptr;
};

TEST_F(ShipPictureGame, DarkWaterARangeRingAndThePickersSmallCaption) {
  // A water pixel of the Group map.
  RECT rc;
  GetClientRect(hwndGroup, &rc);
  POINT water{-1, -1};
  // Samples every seventh pixel from (5, 5) and stops at the first light-water one; water.x stays
  // -1 if there is none.
  for (int y = 5; y < rc.bottom && water.x < 0; y += 7)
    for (int x = 5; x < rc.right && water.x < 0; x += 7)
      if (ClientPixel(hwndGroup, x, y) == 0xFFFF00u) water = POINT{x, y};
  ASSERT_GE(water.x, 0) << "light water on the Group map";
  // The best surface missile ring for Blue round the carrier group (another group is selected,
  // so that nothing else on the map changes).
  for (uint8_t& ring : RangeCircles) ring = 0;
  // There is no early exit, so the last friendly group other than the carrier's ends up selected.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g != carrier && g->Side == FriendlySide) ActGroupPtr = g;
  DisplayOp(nullptr, 1);
  auto mapPixels = [&] {
    int n = 0;
    for (int y = 0; y < rc.bottom; ++y)
      for (int x = 0; x < rc.right; ++x) n += ClientPixel(hwndGroup, x, y) != 0xFFFF00u;
    return n;
  };
  // Counted after the redraw with no rings and the other group selected, so the later increase
  // comes from the ring.
  const int drawnBefore = mapPixels();
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    // The hook is called for whichever dialog opens; others are left alone.
    if (tpl->id != 119) return;
    SendDlgItemMessage(dlg, 1076, BM_CLICK, 0, 0);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  WinTestKeyPress('R', FCONTROL);
  // The key press is handled in these passes, so the hook has to stay in place until they are
  // done.
  for (int i = 0; i < 5; ++i) CommandStep();
  SetDialogInitHook(nullptr);
  EXPECT_EQ(RangeCircles[0], 1);
  // A range of zero would leave no ring to see, so this check tells a missing range from a drawing
  // error.
  EXPECT_GT(carrier->SurfWpnRange, 0);
  EXPECT_GT(mapPixels(), drawnBefore + 100) << "a ring round the carrier group";
  ActGroupPtr = carrier;
  EXPECT_TRUE(WinTestSaveWindowPng(hwndFullScreen, (kOut + "/range-circle.png").c_str()));

  bool savedOptions = false;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 122) return;
    SendDlgItemMessage(dlg, 1123, BM_CLICK, 0, 0);
    // Forces a repaint now, because the picture is taken before the dialog gets to its normal
    // painting.
    InvalidateRect(dlg, nullptr, TRUE);
    UpdateWindow(dlg);
    savedOptions = WinTestSaveWindowPng(dlg, (kOut + "/game-options.png").c_str());
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  WinTestKeyPress('K', FCONTROL);
  for (int i = 0; i < 5; ++i) CommandStep();
  EXPECT_TRUE(savedOptions);
  EXPECT_EQ(WaterColor, 1);
  EXPECT_EQ(ClientPixel(hwndGroup, water.x, water.y), 0xFF0000u) << "the Group window's water is dark";

  // The picker of Ctrl+1 has the small caption and is moved by it.
  int ibSize = 0;
  RECT was{}, now{};
  bool savedPicker = false;
  int step = 0;
  WinTestSetIdleHook([&] {
    if (!IsWindow(hwndModeless)) return;
    if (step == 0) {
      step = 1;
      // The property holds a plain number in the handle's place, not a pointer; it is compared
      // with 10 below.
      ibSize = int(reinterpret_cast<std::intptr_t>(GetProp(hwndModeless, "ibSize")));
      GetWindowRect(hwndModeless, &was);
      // The press at y = 5 lies inside the caption of height 10. Dragging from (60, 5) to (100,
      // 45) must move the window by 40 both ways.
      WinTestMouse(hwndModeless, WM_LBUTTONDOWN, 60, 5);
      WinTestMouse(hwndModeless, WM_MOUSEMOVE, 100, 45);
      WinTestMouse(hwndModeless, WM_LBUTTONUP, 100, 45);
    } else if (step < 50) {
      GetWindowRect(hwndModeless, &now);
      // Waits for the move over later idle calls, but step also counts them: a picker that never
      // moves is closed once step reaches 50, so the test fails instead of hanging.
      if (now.left == was.left && ++step < 50) return;
      savedPicker = SaveFrameWithPopup(hwndModeless, kOut + "/picker-small-caption.png");
      PostMessage(hwndModeless, WM_COMMAND, IDCANCEL, 0);
      step = 50;
    }
  });
  SetMessageDialogHook([](int) -> int16_t { return 0; });
  WinTestKeyPress('1', FCONTROL);
  for (int i = 0; i < 5; ++i) CommandStep();
  WinTestSetIdleHook(nullptr);
  SetMessageDialogHook(nullptr);
  EXPECT_EQ(ibSize, 10);
  EXPECT_EQ(now.left - was.left, 40);
  EXPECT_EQ(now.top - was.top, 40);
  EXPECT_TRUE(savedPicker);
}

TEST_F(ShipPictureGame, TheLaunchShowsTheCruiserInThePaneAndNothingWithLaunchAnimationsOff) {
  int reads = 0, greyAtShot = 0, shownReads = 0;
  bool saved = false;
  gWatch = [&] {
    if (!IsWindowVisible(hwndUpperReport)) return;
    // Counted before the early return, so reads after the picture was saved are included; the
    // second half of the test relies on this staying 0.
    ++shownReads;
    // The hundredth read with the pane visible is the one captured, which leaves the picture time
    // to be drawn.
    if (saved || ++reads < 100) return;
    saved = WinTestSaveWindowPng(hwndMiniReport, (kOut + "/launch-frame.png").c_str());
    RECT rc;
    GetClientRect(hwndUpperReport, &rc);
    // Looks at every second pixel in both directions, so the count is about a quarter of the grey
    // area.
    for (int y = 0; y < rc.bottom; y += 2)
      for (int x = 0; x < rc.right; x += 2) greyAtShot += ClientPixel(hwndUpperReport, x, y) == RGB(0xC0, 0xC0, 0xC0);
  };
  int missilesBefore = 0, missilesAfter = 0;
  // Each missile group adds 1; the rise proves that the attack really went out and was not just
  // shown.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) missilesBefore += g->Type == 'M';
  BearingOnlyAttack();
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) missilesAfter += g->Type == 'M';
  EXPECT_GT(missilesAfter, missilesBefore);
  EXPECT_TRUE(saved) << "the pane was shown for the launch; reads while shown: " << shownReads;
  EXPECT_GT(greyAtShot, 20) << "with the cruiser's hull in it";
  EXPECT_FALSE(IsWindowVisible(hwndUpperReport)) << "and hidden after it";

  AnimationFlags[0] = 0;
  shownReads = 0;
  BearingOnlyAttack();
  EXPECT_EQ(shownReads, 0) << "launch animations off: no pane";
}

TEST_F(ShipPictureGame, AHitWithHitAnimationsOffPlaysItsSoundAndFlashesTheMapsOnly) {
  Unit* target = nullptr;
  RECT rc;
  GetClientRect(hwndGroup, &rc);
  // Takes a group at least 20 pixels from the edges, so that the 24 by 18 box compared below lies
  // wholly inside the map.
  for (Group* g = Bhead.FirstGroup; g && !target; g = g->Next)
    if (g->OpShown && g->Units && std::strchr("SC", g->Type) && g->OpX + xGroupOffset > 20 &&
        g->OpX + xGroupOffset < rc.right - 20 && g->OpY > 20 && g->OpY < rc.bottom - 20)
      target = g->Units;
  ASSERT_NE(target, nullptr);
  soundOn = 1;
  SetSoundOutput(SoundOutput::Recording);
  // Plays sound 1 once to learn how it is recorded, then clears the record, so the later
  // comparison does not depend on the wording of the entry.
  myPlaySound(1);
  const std::vector<std::string> hitSound = SoundEvents();
  ClearSoundEvents();
  // The box is centred on the group's symbol: half of 24 to the left and half of 18 up.
  const int x = target->Group->OpX + xGroupOffset - 12, y = target->Group->OpY - 9;
  const std::string before = Pixels(hwndGroup, x, y, 24, 18);
  int changedReads = 0, shown = 0;
  uint32_t firstChange = 0, lastChange = 0;
  gWatch = [&] {
    shown += IsWindowVisible(hwndUpperReport) ? 1 : 0;
    if (Pixels(hwndGroup, x, y, 24, 18) != before) {
      // Shifting by 4 turns milliseconds into ticks of 16 ms. The platform clock is read directly,
      // since this code is itself running inside WatchedClock.
      const uint32_t t = gPlatformClock() >> 4;
      // The old count is tested, so only the first change sets firstChange while lastChange moves
      // on with each one.
      if (!changedReads++) firstChange = t;
      lastChange = t;
    }
  };
  AnimationFlags[2] = 0;
  const int16_t hits[1] = {3}, kinds[1] = {kShotHit};
  // Comes back when the explosion is over, so the watcher can be removed and the map compared
  // straight away.
  ShowShipAnim(target, hits, 90, kinds, 1);
  gWatch = nullptr;
  EXPECT_EQ(shown, 0) << "no pane";
  EXPECT_GT(changedReads, 0) << "the map explosion";
  // Six frames have five steps between them: if the first change is seen at tick 100 and the last
  // frame at 105, the difference is 5.
  EXPECT_GE(lastChange - firstChange, 5u) << "six frames of a tick or more";
  EXPECT_EQ(Pixels(hwndGroup, x, y, 24, 18), before) << "the map as it was";
  const std::vector<std::string> played = SoundEvents();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back(), hitSound.back()) << "sound 1";
  SetSoundOutput(SoundOutput::Null);
}

}  // namespace
