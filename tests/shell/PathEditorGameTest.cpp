// The path editor and the speed orders on a running game of the sample battleset, headless:
// a new course for the carrier group clicked on the Group map with a staff note at its second
// point, the group then steering for the first point; a group speed order from Ctrl+2; and the
// altitude and speed dialog of an air group.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/GroupPicker.h"
#include "dialogs/PathEditor.h"
#include "dialogs/PathEditorMap.h"
#include "dialogs/SpeedOrders.h"
#include "dialogs/StaffNoteDialog.h"
#include "platform/WinTest.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/MenuCommands.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/Movement.h"
#include "sim/PathEditorState.h"
#include "sim/StaffMessages.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/shell/GameTestAids.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

// Answers 1 to any message dialog, whatever its id, so that none waits for a person.
int16_t Yes(int) { return 1; }

bool Grey(int id) { return (GetMenuState(GetMenu(hwndFullScreen), UINT(id), MF_BYCOMMAND) & MF_GRAYED) != 0; }
bool GreyMenu(int position) {
  return (GetMenuState(GetMenu(hwndFullScreen), UINT(position), MF_BYPOSITION) & MF_GRAYED) != 0;
}

// A point of the map at a bearing and distance from a position, and its Group window pixel.
struct MapPoint {
  int32_t lat = 0, lon = 0;
  int16_t x = 0, y = 0;
};
// The position is moved in place, turned into map coordinates and then into a pixel of the Group
// window. The pixel holds only for the zoom and centre in force at the call, so the view has to be
// settled first.
MapPoint PointFrom(int32_t lat, int32_t lon, int degrees, int nm) {
  MapPoint p{lat, lon};
  NewPos(&p.lon, &p.lat, DegSliver(int16_t(degrees)), NM_DU(int16_t(nm)));
  int32_t mx = 0, my = 0;
  LatToMap(p.lon, p.lat, &mx, &my);
  MapToOpScrn(mx, my, &p.x, &p.y);
  return p;
}

// Gives the range in nautical miles and drops the bearing.
int32_t RangeNm(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2) {
  int32_t du = 0, bearing = 0;
  FindRangeBearing(lat1, lon1, lat2, lon2, &du, &bearing);
  return DU_NM(du);
}

class PathEditorGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here does not stop TearDown from running, which is why TearDown first looks for the
    // main window.
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    ASSERT_EQ(FriendlySide, 0);
    carrier = GroupWithUnit("Sovereign");
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(carrier->Type == 'C' || carrier->Type == 'S');
    Select(carrier);
    // Set only once the game is up and the carrier group is found. TearDown takes it off again
    // before the game is closed.
    SetMessageDialogHook(Yes);
  }
  void TearDown() override {
    if (!IsWindow(hwndFullScreen)) return;
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    SetMessageDialogHook(nullptr);
    scripted_selector::CloseGame();
  }
  // Makes the group the active one and centres its window. The steps let the game work through the
  // change before the menu is refreshed for the new selection.
  static void Select(Group* g) {
    ActGroupPtr = g;
    svSetActiveWindow(3);
    CenterGroupWindow(1);
    for (int i = 0; i < 5; ++i) CommandStep();
    FixTheMenu();
  }
  static void Key(int vk) {
    // The key press names no window, so the Group window needs the focus to receive it.
    SetFocus(hwndGroup);
    WinTestKeyPress(vk, FCONTROL);
  }
  Group* carrier = nullptr;
};

// The editor is driven from the idle hook while CommandStep runs. Each call performs one step and
// returns, so that the game handles the click or key before the next step checks its result.
// Assertions on the collected values follow once the editor has closed.
TEST_F(PathEditorGame, ANewCourseClickedOnTheGroupMapWithAStaffNoteAtItsSecondPoint) {
  const std::string shot = std::string(SEAVANE_TEST_OUTPUT) + "/path-editor.png";
  std::filesystem::remove(shot);
  SetDialogInitHook([](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 126) SetDlgItemText(dlg, kStaffNoteField, "Second point reached");
    // OK is posted and not sent, so the dialog finishes opening before it is told to close. The
    // text for the note is set beforehand.
    if (tpl->id == 126 || tpl->id == 140) PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  // Filled in at step 0 when the view is settled, then used for the clicks and again for checking
  // the saved path.
  MapPoint a, b;
  int step = 0;
  bool menusGrey = false, commandsGrey = false, keptGrey = false, saved = false;
  std::vector<std::string> rows;
  int pointsAfterClicks = -1;
  WinTestSetIdleHook([&] {
    HWND dlg = hwndOrdersDlg;
    // The editor is disabled while another dialog is in front of it, so the script waits here
    // until the staff note dialog has closed.
    if (!IsWindow(dlg) || !IsWindowEnabled(dlg)) return;
    switch (step) {
      case 0: {
        // The menu at position 1 must stay usable while the others are grey.
        menusGrey = GreyMenu(0) && GreyMenu(2) && GreyMenu(3) && GreyMenu(4) && !GreyMenu(1);
        commandsGrey = Grey(40010) && Grey(40011) && Grey(40012) && Grey(40015);
        FixTheMenu();  // a selection refresh while the editor is open keeps its commands off
        keptGrey = Grey(40010) && Grey(40015);
        // Walk, delete, revert and clear with the marks on the map, then new legs.
        for (int id : {kPathPrev, kPathDeletePoint, kPathRevert, kPathPrev, kPathClear})
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        EXPECT_EQ(CurrentLegNum, 0);
        EXPECT_EQ(PathEditHead->next, nullptr);
        CenterWindow();  // the marks moved the view; back to the group
        HWND box = GetDlgItem(dlg, kPathNewLegs);
        RECT r;
        GetClientRect(box, &r);
        // A click inside the box, and not a command message, switches new legs on. Step 1 sees the
        // result in NewLegFlag.
        WinTestClick(box, 4, r.bottom / 2);
        // The first point lies 25 nm due east of the carrier group, the second 20 nm further on at
        // bearing 30. They are computed after CenterWindow, since their pixels depend on the view.
        a = PointFrom(carrier->Lat, carrier->Lon, 90, 25);
        b = PointFrom(a.lat, a.lon, 30, 20);
        GetClientRect(hwndGroup, &r);
        for (const MapPoint& p : {a, b}) {
          // A pixel outside the window could not be clicked, so a wrong zoom or centre fails here
          // with its coordinates.
          EXPECT_TRUE(p.x > 0 && p.x < r.right && p.y > 0 && p.y < r.bottom) << p.x << "," << p.y;
        }
        step = 1;
        break;
      }
      case 1:
        EXPECT_EQ(NewLegFlag, 1);
        // The pixel from PointFrom does not include xGroupOffset, so the click adds it.
        WinTestClick(hwndGroup, a.x + xGroupOffset, a.y);
        step = 2;
        break;
      case 2:
        // Each click adds one leg and marks its end: the number is 1 here and 2 at the next step.
        EXPECT_EQ(CurrentLegNum, 1);
        WinTestClick(hwndGroup, b.x + xGroupOffset, b.y);
        step = 3;
        break;
      case 3:
        pointsAfterClicks = CurrentLegNum;
        // Ctrl+0 gives the marked second point a staff note. The init hook fills in the dialog and
        // closes it, and step 4 then finds the new row in the list.
        Key('0');
        step = 4;
        break;
      case 4: {
        HWND list = GetDlgItem(dlg, kPathOrderList);
        for (int i = 0; i < int(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
          char row[32] = {};
          SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(row));
          rows.emplace_back(row);
        }
        DisplayOp(nullptr, 1);
        saved = SaveFrameWithPopup(dlg, shot);
        // Posted, so that this hook returns before the editor closes.
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        step = 5;
        break;
      }
    }
  });
  ZoomActiveWindow(-3);  // 8x: the legs show on the map
  for (int i = 0; i < 3; ++i) CommandStep();
  // Ctrl+3 opens the path editor, and from here the idle hook does the work. The loop below is
  // limited to ten steps, so a script that gets stuck ends in a failed check on step and not in a
  // hang.
  Key('3');
  for (int i = 0; i < 10 && step < 5; ++i) CommandStep();
  // Both hooks come off before the first ASSERT. The idle hook refers to local variables, and a
  // failed ASSERT would leave the function with it still installed.
  WinTestSetIdleHook(nullptr);
  SetDialogInitHook(nullptr);
  ASSERT_EQ(step, 5);
  EXPECT_TRUE(menusGrey);
  EXPECT_TRUE(commandsGrey);
  EXPECT_TRUE(keptGrey);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_EQ(pointsAfterClicks, 2);
  EXPECT_EQ(rows, (std::vector<std::string>{"Staff Note"}));
  EXPECT_EQ(hwndOrdersDlg, nullptr);
  EXPECT_EQ(InPathEditor, 0);
  EXPECT_FALSE(GreyMenu(0));
  EXPECT_FALSE(Grey(40010));

  // The head was the first point and was reached at once: the two clicked points remain.
  PathRec* p1 = carrier->Path;
  ASSERT_NE(p1, nullptr);
  PathRec* p2 = p1->Next;
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->Next, nullptr);
  // A click lands on a whole pixel, so the saved point may lie a little off the computed one. Two
  // nautical miles are allowed for this.
  EXPECT_LE(RangeNm(p1->Lat, p1->Lon, a.lat, a.lon), 2);
  EXPECT_LE(RangeNm(p2->Lat, p2->Lon, b.lat, b.lon), 2);
  EXPECT_EQ(p1->Events, nullptr);
  ASSERT_NE(p2->Events, nullptr);
  EXPECT_EQ(SeavaneEventType(p2->Events), kEvStaffNote);
  EXPECT_EQ(p2->Events->Next, nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(p2->Events->Data), "Second point reached");

  // A few updates later the group is on its way to the first point.
  int32_t before = 0, bearing = 0;
  FindRangeBearing(carrier->Lat, carrier->Lon, p1->Lat, p1->Lon, &before, &bearing);
  const int32_t start = GameTime;
  fAutoTest = 1;  // staff questions meanwhile are answered unattended
  // Moving the clock just past the next update makes one due on each pass. The loop ends after 60
  // units of game time or 2000 passes, and the ASSERT below tells which limit was met.
  for (int i = 0; i < 2000 && GameTime - start < 60; ++i) {
    CommandStep();
    WinTestAdvanceClock(MillisecondsToNextUpdate() + 16);
  }
  fAutoTest = 0;
  ASSERT_GE(GameTime - start, 60);
  int32_t du = 0;
  FindRangeBearing(carrier->Lat, carrier->Lon, p1->Lat, p1->Lon, &du, &bearing);
  const int heading = SliverDegLon(bearing);
  // The difference is folded into -180 to 179 so that courses on both sides of north compare
  // correctly. Course 359 against heading 2 gives 357, then 897 % 360 = 177, and 177 - 180 = -3,
  // which is within the limit. Adding 540 keeps the sum positive when the course is the smaller
  // number.
  EXPECT_LE(std::abs(((carrier->Course - heading) % 360 + 540) % 360 - 180), 3)
      << "course " << carrier->Course << ", bearing " << heading;
  EXPECT_LT(du, before);

  // Ctrl+2: the group's speed.
  int opened = 0;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 133) return;
    ++opened;
    SetDlgItemText(dlg, kShipSpeedField, "12");
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  WinTestSetClockAutoAdvance(0);  // no update runs the order before it is looked at
  fAutoTest = 1;
  CommandStep();                   // the update that is due already
  fAutoTest = 0;
  Key('2');
  for (int i = 0; i < 5 && !opened; ++i) CommandStep();
  WinTestSetClockAutoAdvance(1);
  SetDialogInitHook(nullptr);
  EXPECT_EQ(opened, 1);
  SeavaneEvent* order = nullptr;
  // The queue holds orders of other groups and types too, so both are compared. If several match,
  // the last one is kept.
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == carrier && SeavaneEventType(e) == kEvAltSpeed) order = e;
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->Unit, kWholeGroup);
  AltSpeed o;
  ASSERT_TRUE(ReadAltSpeed(order, &o));
  // Only the speed was typed in, so the altitude band and the throttle read back as 0xFF.
  EXPECT_EQ(o.knots, 12);
  EXPECT_EQ(o.band, 0xFF);
  EXPECT_EQ(o.throttle, 0xFF);
}

TEST_F(PathEditorGame, TheAltitudeAndSpeedDialogOfAnAirGroup) {
  Group* strike = GroupWithUnit("Hammer");
  ASSERT_NE(strike, nullptr);
  ASSERT_EQ(strike->Type, 'A');
  Select(strike);
  const std::string shot = std::string(SEAVANE_TEST_OUTPUT) + "/set-altitude-and-speed.png";
  std::filesystem::remove(shot);
  bool saved = false;
  std::string caption;
  WinTestSetIdleHook([&] {
    HWND dlg = GetActiveWindow();
    // The dialog is recognised by its kAirVHigh control, and other active windows are passed over.
    // Once the picture is saved the hook does nothing more.
    if (saved || !dlg || !GetDlgItem(dlg, kAirVHigh)) return;
    char text[64] = {};
    GetWindowText(dlg, text, sizeof text);
    caption = text;
    saved = SaveFrameWithPopup(dlg, shot);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  // Counted before the key press as the mark that Cancel must not exceed. The later check allows
  // fewer, since the steps in between may use up orders that fall due.
  const int events = [] {
    int n = 0;
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) ++n;
    return n;
  }();
  Key('2');
  for (int i = 0; i < 5 && !saved; ++i) CommandStep();
  WinTestSetIdleHook(nullptr);
  EXPECT_TRUE(saved);
  EXPECT_EQ(caption, "Set Altitude and Speed");
  int n = 0;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) ++n;
  EXPECT_LE(n, events) << "Cancel gives no order";
}

// Ctrl+F: a group picked from either side, then the range and bearing to it.
TEST_F(PathEditorGame, RangeAndBearingToAPickedGroup) {
  Group* target = nullptr;
  WinTestSetIdleHook([&] {
    if (!IsWindow(hwndModeless) || target) return;
    // The group behind row 0 is noted while the picker is still open. Having a target also keeps
    // the hook from choosing twice.
    target = FindScrollGroup(0);
    SendDlgItemMessage(hwndModeless, 1143, LB_SETCURSEL, 0, 0);
    // Setting the selection by message sends no LBN_SELCHANGE, so the picker has to be told of it
    // separately.
    SendMessage(hwndModeless, WM_COMMAND, MAKEWPARAM(1143, LBN_SELCHANGE), 0);
    PostMessage(hwndModeless, WM_COMMAND, IDOK, 0);
  });
  std::string from, range;
  // Dialog 139 is read as it opens and then cancelled, so its text has to be complete by the time
  // the init hook runs.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 139) return;
    char text[64] = {};
    GetDlgItemText(dlg, 3, text, sizeof text);
    from = text;
    GetDlgItemText(dlg, 15, text, sizeof text);
    range = text;
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  // With the clock held, the groups stay where they were when the dialog worked out its range. The
  // expected text is computed only afterwards, from their positions at that time.
  WinTestSetClockAutoAdvance(0);
  Key('F');
  for (int i = 0; i < 5 && from.empty(); ++i) CommandStep();
  WinTestSetClockAutoAdvance(1);
  WinTestSetIdleHook(nullptr);
  SetDialogInitHook(nullptr);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(TarGroupPtr, target);
  EXPECT_EQ(from, std::string("From Group ") + carrier->Id + " to Group " + target->Id);
  EXPECT_EQ(range, std::to_string(RangeNm(carrier->Lat, carrier->Lon, target->Lat, target->Lon)) + " nm");
  EXPECT_EQ(hwndModeless, nullptr);
}

}  // namespace
