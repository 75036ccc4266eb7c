// Aircraft orders on a running game of the sample battleset ("Carrier Strike", side 0),
// headless: Ctrl+5 readies part of a batch with another loadout, Ctrl+6 sends aircraft on a
// patrol to a point clicked on the Group map, and the loadout sheet holds the clock. The Ready
// Aircraft and Launch Aircraft dialogs are saved as pictures in the test output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/AttackOrders.h"
#include "dialogs/LaunchAircraft.h"
#include "dialogs/LoadoutReport.h"
#include "dialogs/ReadyAircraft.h"
#include "platform/WinDialog.h"
#include "platform/WinModule.h"
#include "platform/WinSound.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/SelectionScreens.h"
#include "sim/AirOperations.h"
#include "sim/EventQueue.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

// Plays two order sequences and a report sheet through the real main loop and checks the events
// left in the queue. The fixture starts the game, finds the carrier group and stops the clock, so
// a posted event stays queued to be inspected. Since a dialog keeps control inside CommandStep,
// the tests act through two hooks: the init hook answers small dialogs as they open, and the idle
// hook works the larger ones a step at a time. A step counter shared by reference records how far
// the script got and is checked afterwards.
const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";
const std::string kOut = SEAVANE_TEST_OUTPUT;

// Gives the first group holding a unit of exactly this name, or null when there is none.
Group* GroupWithUnit(const char* name) {
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    for (Unit* u = g->Units; u; u = u->GroupNext)
      if (std::string(u->Name) == name) return g;
  return nullptr;
}

// Walks the whole queue and keeps the last match in list order; null when the group has no such
// event.
SeavaneEvent* LastOfType(Group* g, uint8_t type) {
  SeavaneEvent* found = nullptr;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == g && SeavaneEventType(e) == type) found = e;
  return found;
}

int CountOfType(Group* g, uint8_t type) {
  int n = 0;
  // The comparison adds 1 or 0 to the count for each event.
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) n += e->Group == g && SeavaneEventType(e) == type;
  return n;
}

std::string Cell(HWND lv, int row, int column) {
  // Zeroed first, so a missing cell reads as an empty string.
  char text[80] = {};
  ListView_GetItemText(lv, row, column, text, sizeof text);
  return text;
}

class AircraftOrdersGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test body is left out after a skip, but googletest still runs TearDown.
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
    carrier = GroupWithUnit("Sovereign");
    ASSERT_NE(carrier, nullptr);
    // The unit is kept as well as its group because the posted events name the ship by its Number.
    for (Unit* u = carrier->Units; u; u = u->GroupNext)
      if (std::string(u->Name) == "Sovereign") sovereign = u;
    ActGroupPtr = carrier;
    svSetActiveWindow(3);
    CenterGroupWindow(1);
    for (int i = 0; i < 5; ++i) CommandStep();
    // The clock stands still from here: no update runs between the orders and the checks.
    WinTestSetClockAutoAdvance(0);
    for (int i = 0; i < 3; ++i) CommandStep();
    // Selected again after the steps, so that FixTheMenu works with the carrier group as the
    // active one.
    ActGroupPtr = carrier;
    FixTheMenu();
  }
  void TearDown() override {
    // The hooks capture locals of a test body by reference. Clearing them here covers a test that
    // left early through a failed ASSERT.
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    WinTestSetClockAutoAdvance(1);
    scripted_selector::CloseGame();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) CommandStep();
  }
  Group* carrier = nullptr;
  Unit* sovereign = nullptr;
};

TEST_F(AircraftOrdersGame, ReadyTwoOfABatchThenLaunchTwoOnAPatrolToAClickedPoint) {
  // A ready batch of at least 4 whose type has another loadout listed.
  PlaneAlloc* list = CreatePlaneAllocList(carrier, 0);
  int readyRow = -1, row = 0;
  std::string batchName, oldRole;
  for (PlaneAlloc* e = list; e; e = e->next) {
    // Empty entries are passed over without counting a row, so that row matches the row index in
    // the dialog's list, where readyRow is used later.
    if (e->copy.Count == 0) continue;
    // Four aircraft leave some behind after two are taken, and two loadout rows make sure there is
    // another one to choose.
    if (readyRow < 0 && (e->copy.Status & 8) && e->copy.Count >= 4 && MakeLoadoutRows(nullptr, e->copy.Plane).rows.size() >= 2) {
      readyRow = row;
      batchName = e->copy.Name;
      oldRole = get_ac_mission(e->copy.Loadout);
    }
    ++row;
  }
  FreePlaneAllocList(list);
  ASSERT_GE(readyRow, 0) << "a ready batch to work on";

  // --- Ctrl+5 ---
  int step = 0;
  bool readyShot = false;
  std::string readiedRow;
  // Template 135 asks for the count and 111 lists the loadouts. OK is posted, not sent, so it is
  // handled after the dialog has finished opening.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 135) {
      SetDlgItemText(dlg, 5, "2");
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    } else if (tpl->id == 111) {
      HWND lv = GetDlgItem(dlg, 1044);
      // Takes the first loadout whose role differs from the batch's present one.
      for (int r = 0; r < ListView_GetItemCount(lv); ++r)
        if (Cell(lv, r, 0) != oldRole) {
          ListView_SetItemState(lv, r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
          break;
        }
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }
  });
  WinTestSetIdleHook([&] {
    HWND modal = GetActiveWindow();
    if (step != 0 || !modal || !GetDlgItem(modal, 1232)) return;
    // Set before the command below, because that command opens further dialogs, whose idle time
    // calls this hook again. With step at 1 those calls return at once.
    step = 1;
    HWND planes = GetDlgItem(modal, 1232);
    ListView_SetItemState(planes, readyRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Sent, so the nested dialogs are finished and the list is up to date when the next line reads
    // it.
    SendMessage(modal, WM_COMMAND, 1231, 0);
    // The split-off part stands one row below its batch; columns 0, 4 and 5 give " 2|Readying|30".
    readiedRow = Cell(planes, readyRow + 1, 0) + "|" + Cell(planes, readyRow + 1, 4) + "|" + Cell(planes, readyRow + 1, 5);
    readyShot = WinTestSaveWindowPng(modal, (kOut + "/ready-aircraft.png").c_str());
    PostMessage(modal, WM_COMMAND, IDOK, 0);
    step = 2;
  });
  // The game may already hold such events, so the check is for one more than before.
  const int readyBefore = CountOfType(carrier, kEvReadyAir);
  WinTestKeyPress('5', FCONTROL);
  Steps(5);
  EXPECT_EQ(step, 2);
  EXPECT_TRUE(readyShot);
  EXPECT_EQ(readiedRow, " 2|Readying|30") << "the readied part, right after the batch";
  ASSERT_EQ(CountOfType(carrier, kEvReadyAir), readyBefore + 1);
  SeavaneEvent* ready = LastOfType(carrier, kEvReadyAir);
  EXPECT_EQ(ready->Unit, sovereign->Number);
  const EventData rd = SeavaneEventData(ready);
  ASSERT_EQ(rd.len, 8u);
  EXPECT_EQ(rd.data[6], 2) << "two aircraft";

  // --- Ctrl+6, Patrol ---
  int32_t aimLat = carrier->Lat, aimLon = carrier->Lon;
  // Moves the aim 30 NM from the group's position. Longitude comes before latitude in this call.
  NewPos(&aimLon, &aimLat, 0, NM_DU(30));
  // Starts the second script from 0. The old idle hook is still set here, but no step runs before
  // it is replaced.
  step = 0;
  // The flags checked later start at the value that would fail, so a script that never reaches a
  // reading cannot pass by default.
  bool okBefore = true, okAfter = false, launchShot = false, circle = false;
  int32_t clickedLat = 0, clickedLon = 0;
  std::string mission, launching;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 135) {
      SetDlgItemText(dlg, 5, "2");
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    } else if (tpl->id == 145) {
      // Picks the last of the three radio buttons, which leads to the patrol mission checked
      // below.
      CheckRadioButton(dlg, 1189, 1191, 1191);
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }
  });
  // A point of the Group map outside the patrol circle, when the map shows one.
  const int32_t radius = FindBaseAirRange(carrier);
  auto outsidePoint = [&](int* x, int* y) {
    RECT rc;
    GetClientRect(hwndGroup, &rc);
    // Here px is counted from the map's left edge, not the window's, so the offset is taken off
    // the width and added back when clicking. With a width of 400 and an offset of 20, px runs
    // from 4 to below 376. Points are tried 16 pixels apart, and the first one refused is used.
    for (int px = 4; px < rc.right - xGroupOffset - 4; px += 16)
      for (int py = 4; py < rc.bottom - 4; py += 16) {
        int32_t mx = 0, my = 0, lat = 0, lon = 0;
        OpScrnToMap(int16_t(px), int16_t(py), &mx, &my);
        MapToLat(mx, my, &lon, &lat);
        if (!PatrolPointAccepted(carrier, lat, lon, radius)) {
          *x = px;
          *y = py;
          return true;
        }
      }
    return false;
  };
  bool outsideTried = false, okAfterOutside = true;
  std::vector<std::string> beeps;
  SetSoundOutput(SoundOutput::Recording);
  // Emptied so that the beeps counted come from this selection alone.
  ClearSoundEvents();
  // The steps run 0, 10, 1, 2, 3, 4. A click is made in one idle pass and its effect read in a
  // later one, which gives the message loop time to deliver it.
  WinTestSetIdleHook([&] {
    HWND modal = GetActiveWindow();
    if (step == 0 && IsWindow(hwndModeless)) {
      okBefore = IsWindowEnabled(GetDlgItem(hwndModeless, IDOK));
      circle = InPatrolSelect && SelectPatrolPoint;
      int ox = 0, oy = 0;
      if (outsidePoint(&ox, &oy)) {
        outsideTried = true;
        WinTestClick(hwndGroup, ox + xGroupOffset, oy);
      }
      step = 10;
    } else if (step == 10 && IsWindow(hwndModeless)) {
      // The refused click is judged before the good one is made, since that one enables OK.
      if (outsideTried) {
        okAfterOutside = IsWindowEnabled(GetDlgItem(hwndModeless, IDOK));
        for (const std::string& e : SoundEvents())
          if (e.rfind("beep", 0) == 0) beeps.push_back(e);
      }
      int32_t mx = 0, my = 0;
      LatToMap(aimLon, aimLat, &mx, &my);
      int16_t sx = 0, sy = 0;
      MapToOpScrn(mx, my, &sx, &sy);
      WinTestClick(hwndGroup, sx + xGroupOffset, sy);
      step = 1;
    } else if (step == 1 && IsWindow(hwndModeless)) {
      okAfter = IsWindowEnabled(GetDlgItem(hwndModeless, IDOK));
      // The position the game took from the click is kept, as a pixel seldom falls exactly on the
      // aim.
      clickedLat = DialMouseLat;
      clickedLon = DialMouseLon;
      PostMessage(hwndModeless, WM_COMMAND, IDOK, 0);
      step = 2;
    } else if (step == 2 && modal && GetDlgItem(modal, 1237)) {
      // Moved on first, for the same reason as in the first script: command 1240 opens the count
      // dialog.
      step = 3;
      char text[64] = {};
      GetDlgItemText(modal, 1234, text, sizeof text);
      mission = text;
      HWND source = GetDlgItem(modal, 1237);
      int pick = -1;
      // The count cells are padded, as in " 2"; atoi skips the leading space.
      for (int r = 0; r < ListView_GetItemCount(source) && pick < 0; ++r)
        if (std::atoi(Cell(source, r, 0).c_str()) >= 2) pick = r;
      ASSERT_GE(pick, 0);
      ListView_SetItemState(source, pick, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      SendMessage(modal, WM_COMMAND, 1240, 0);
      launching = Cell(GetDlgItem(modal, 1239), 0, 0);
      launchShot = WinTestSaveWindowPng(modal, (kOut + "/launch-aircraft.png").c_str());
      PostMessage(modal, WM_COMMAND, IDOK, 0);
      step = 4;
    }
  });
  // With the clock held, the launch due at postedAt + 1 is still in the queue when it is counted.
  const int32_t postedAt = GameTime;
  const int launchesBefore = CountOfType(carrier, kEvLaunchAir);
  WinTestKeyPress('6', FCONTROL);
  Steps(5);
  WinTestSetIdleHook(nullptr);
  SetDialogInitHook(nullptr);
  EXPECT_EQ(step, 4);
  SetSoundOutput(SoundOutput::Null);
  EXPECT_TRUE(circle) << "the patrol select mode is on while the point is chosen";
  if (outsideTried) {
    EXPECT_FALSE(okAfterOutside) << "a point outside the circle is refused";
    EXPECT_EQ(beeps, std::vector<std::string>{"beep 0"});
  } else {
    std::printf("the Group map shows no point outside the patrol circle\n");
  }
  EXPECT_FALSE(okBefore) << "OK waits for a point";
  EXPECT_TRUE(okAfter) << "a point inside the circle";
  EXPECT_EQ(mission, " MISSION: PATROL ");
  EXPECT_EQ(launching, " 2");
  EXPECT_TRUE(launchShot);
  EXPECT_EQ(hwndModeless, nullptr);
  EXPECT_EQ(InPatrolSelect, 0);
  ASSERT_EQ(CountOfType(carrier, kEvLaunchAir), launchesBefore + 1);
  SeavaneEvent* launch = LastOfType(carrier, kEvLaunchAir);
  EXPECT_EQ(launch->Time, postedAt + 1) << "due in one second";
  EXPECT_EQ(GameTime, postedAt);
  LaunchRecord r;
  ASSERT_TRUE(ReadLaunchRecord(SeavaneEventData(launch), 0, &r));
  EXPECT_EQ(r.target[0], 0) << "a patrol";
  // Has to equal the clicked position exactly; the distance from the intended aim is checked
  // separately below, with room for pixel rounding.
  EXPECT_EQ(r.lat, clickedLat);
  EXPECT_EQ(r.lon, clickedLon);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.carrier, sovereign->Number);
  int32_t du = 0, bearing = 0;
  FindRangeBearing(aimLat, aimLon, r.lat, r.lon, &du, &bearing);
  EXPECT_LT(DU_NM(du), 2) << "aimed at the clicked point";
}

TEST_F(AircraftOrdersGame, TheLoadoutSheetHoldsTheClockUntilClosed) {
  ASSERT_NE(sovereign->Planes, nullptr);
  ShowLoadoutReport(hwndFullScreen, nullptr, sovereign->Planes->Plane);
  ASSERT_TRUE(IsWindow(hwndModeless));
  const int32_t held = GameTime;
  // SetUp turned automatic advance off, so time passes through these calls. The same loop after
  // closing shows that such an advance does move GameTime, which gives the first result its
  // meaning.
  for (int i = 0; i < 5; ++i) {
    WinTestAdvanceClock(2000);
    CommandStep();
  }
  EXPECT_EQ(GameTime, held) << "no update while the sheet is open";
  // Sent, so the sheet is already gone at the next check.
  SendMessage(hwndModeless, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(hwndModeless, nullptr);
  for (int i = 0; i < 5; ++i) {
    WinTestAdvanceClock(2000);
    CommandStep();
  }
  EXPECT_GT(GameTime, held);
}

}  // namespace
