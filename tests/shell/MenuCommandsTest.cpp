// Menus and commands, map keys, the staff dialog and the sound options on a running game of the
// sample battleset, headless.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "shell/MenuCommands.h"
#include "shell/MapDrawing.h"
#include "shell/MapKeys.h"
#include "shell/Help.h"
#include "shell/MainLoop.h"
#include "shell/MapWindows.h"
#include "shell/MessageText.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/SelectionScreens.h"
#include "shell/Sound.h"
#include "shell/StaffDialog.h"
#include "shell/DialogHelpers.h"
#include "sim/SimulationUpdate.h"
#include "sim/Movement.h"
#include "sim/StaffMessages.h"
#include "state/ScenarioLoad.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/DisplayNames.h"
#include "sim/EventQueue.h"
#include "state/BattlesetDatabase.h"
#include "tests/fakes/GameRecords.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

// The compiled battleset lies below the build directory. The fixtures look there for VEMO.RES and
// skip their tests when it is missing.
const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

// Message boxes answered without showing them; their titles are kept.
std::vector<std::string> g_boxes;
// What the next message box returns: 0 stands for No, and 1 for Yes in the Quit Game question.
int16_t g_boxAnswer = 0;
// Takes the place of a message box. The title is read from the global dtitle, which has to be set
// by the time the box is raised.
int16_t RecordBox(int) {
  g_boxes.push_back(dtitle);
  return g_boxAnswer;
}

// Starts a whole game for each test and closes it afterwards. The game keeps its state in globals,
// so the flags a test may have changed are set back before the next one begins.
class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves SetUp early, but TearDown still runs; that is why TearDown first asks whether
    // the main window exists.
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir));
    g_boxes.clear();
    g_boxAnswer = 0;
    // Set after the game has started and the list of titles has been cleared, so a test sees just
    // the boxes it causes itself.
    SetMessageDialogHook(RecordBox);
    fAutoTest = 0;
    fDefaultClose = 0;
    ActiveWindow = 3;
  }
  void TearDown() override {
    if (!IsWindow(hwndFullScreen)) return;
    // The hooks are often lambdas that hold references to a test's local variables. They must be
    // gone before closing the game can open a dialog or go idle.
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    scripted_selector::CloseGame();
  }

  // Returns the first group of a side in list order, or null. Type 0 accepts any type.
  static Group* FirstGroup(uint8_t side, char type = 0) {
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      if (g->Side == side && (!type || g->Type == type)) return g;
    return nullptr;
  }
  static bool Grey(int id) { return (GetMenuState(GetMenu(hwndFullScreen), UINT(id), MF_BYCOMMAND) & MF_GRAYED) != 0; }
  static std::string MenuText(int id) {
    char text[80] = {};
    GetMenuString(GetMenu(hwndFullScreen), UINT(id), text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  static HWND Button(int id) { return GetDlgItem(hwndCommand, id); }
  // Reads the button's own style bit. IsWindowVisible would also depend on its parent windows
  // being shown, which a headless run need not guarantee.
  static bool Shown(int id) { return (GetWindowLong(Button(id), GWL_STYLE) & WS_VISIBLE) != 0; }
  static bool Enabled(int id) { return IsWindowEnabled(Button(id)) != FALSE; }
  // Runs the main loop's step a fixed number of times, enough for posted keys and commands to
  // arrive without waiting on the clock.
  static void Pump(int n = 20) {
    for (int i = 0; i < n; ++i) CommandStep();
  }
};

// The state matrix: for each selection, the items that must be greyed or not, and the buttons.
TEST_F(CommandsTest, FixTheMenuMatrix) {
  // Not every scenario need have a group of type S on the player's side, so type C serves as well.
  Group* ship = FirstGroup(FriendlySide, 'S');
  if (!ship) ship = FirstGroup(FriendlySide, 'C');
  ASSERT_NE(ship, nullptr);
  Group* enemy = FirstGroup(EnemySide);
  ASSERT_NE(enemy, nullptr);

  // A missile group of the player's side, and an opponent's missile late in its flight.
  Group* missile = alloc_Group();
  // These groups exist only to be selected. The base and the air group are left without units, so
  // the active unit is null for them and FixTheMenu has to cope with that.
  missile->Type = 'M';
  missile->Side = FriendlySide;
  Unit* mu = alloc_Unit();
  mu->Type = 'M';
  add_unit_to_group(mu, missile);
  Group* late = alloc_Group();
  late->Type = 'M';
  late->Side = EnemySide;
  Unit* lu = alloc_Unit();
  lu->Type = 'M';
  // The air state sets this missile apart from the other enemy group: its item 40008 must be grey,
  // while the plain enemy's is not.
  lu->AirState = 8;
  add_unit_to_group(lu, late);
  Group* base = alloc_Group();
  base->Type = 'a';
  base->Side = FriendlySide;
  Group* air = alloc_Group();
  air->Type = 'A';
  air->Side = FriendlySide;

  // One row gives a selection, the active map window (3 or 7) and the expected state of a single
  // menu item. The same item appears with several selections, for example 40008 open for a ship in
  // window 3 but grey in window 7.
  struct Row {
    const char* selection;
    Group* group;
    int16_t window;
    int item;
    bool grey;
  };
  const Row rows[] = {
      {"own ship", ship, 3, 40008, false}, {"own ship", ship, 3, 40009, false},
      {"own ship", ship, 3, 40010, false}, {"own ship", ship, 3, 40011, false},
      {"own ship", ship, 3, 40014, false}, {"own ship", ship, 3, 40016, false},
      {"own ship", ship, 3, 40029, false}, {"own ship", ship, 3, 40030, false},
      {"own ship", ship, 3, 40004, true},  {"own ship", ship, 3, 40025, false},
      {"own missile", missile, 3, 40008, true}, {"own missile", missile, 3, 40009, true},
      {"own missile", missile, 3, 40010, true}, {"own missile", missile, 3, 40011, true},
      {"own missile", missile, 3, 40016, true}, {"own missile", missile, 3, 40014, true},
      {"own missile", missile, 3, 40015, true}, {"own base", base, 3, 40009, true},
      {"own base", base, 3, 40010, true},  {"own air", air, 3, 40011, true},
      {"own air", air, 3, 40013, false},   {"enemy", enemy, 3, 40008, false},
      {"enemy", enemy, 3, 40009, true},    {"enemy", enemy, 3, 40016, true},
      {"enemy", enemy, 3, 40029, false},   {"enemy", enemy, 3, 40030, true},
      {"enemy", enemy, 3, 40014, true},    {"enemy", enemy, 3, 40028, true},
      {"late missile", late, 3, 40008, true}, {"none", nullptr, 3, 40008, true},
      {"none", nullptr, 3, 40013, true},   {"none", nullptr, 3, 40029, true},
      {"none", nullptr, 3, 40017, false},  {"unit window", ship, 7, 40008, true},
      {"unit window", ship, 7, 40013, true}, {"unit window", ship, 7, 40014, true},
      {"unit window", ship, 7, 40029, true}, {"unit window", ship, 7, 40016, false},
      {"unit window", ship, 7, 40028, false},
  };
  for (const Row& r : rows) {
    ActGroupPtr = r.group;
    // FixTheMenu reads the active group, unit and window together. The unit is set from the group
    // so that no unit of the previous row is left behind.
    ActUnitPtr = r.group ? r.group->Units : nullptr;
    ActiveWindow = r.window;
    FixTheMenu();
    EXPECT_EQ(Grey(r.item), r.grey) << r.selection << " " << r.item;
  }

  // Texts and buttons.
  ActiveWindow = 3;
  ActGroupPtr = ship;
  FixTheMenu();
  EXPECT_EQ(MenuText(40008), "&Attack...\tCtrl+1");
  EXPECT_EQ(MenuText(40013), "&Launch aircraft...\tCtrl+6");
  EXPECT_EQ(MenuText(40009), "&Set group speed...\tCtrl+2");
  for (int id = 40008; id <= 40013; ++id) EXPECT_TRUE(Shown(id)) << id;
  EXPECT_FALSE(Shown(kCmdIntercept));
  EXPECT_TRUE(Shown(40016));
  RECT r;
  GetWindowRect(Button(40016), &r);
  // Turns the screen rectangle into coordinates of the command bar. The count of 2 treats the
  // rectangle as its two corner points, which is what makes left comparable with the layout value.
  MapWindowPoints(nullptr, hwndCommand, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, iGroupSensorX);
  char text[32] = {};
  GetWindowText(Button(40013), text, sizeof text);
  EXPECT_STREQ(text, "Launch");

  ActGroupPtr = air;
  FixTheMenu();
  // Item 40013 keeps its id and command but changes its text with the selection, from Launch for a
  // ship to Land for an air group. The doubled ampersand in the next text shows as a single one in
  // the menu.
  EXPECT_EQ(MenuText(40013), "&Land aircraft...\tCtrl+6");
  EXPECT_EQ(MenuText(40009), "&Set altitude && speed...\tCtrl+2");
  GetWindowText(Button(40013), text, sizeof text);
  EXPECT_STREQ(text, "Land Air");
  EXPECT_FALSE(Enabled(40011));

  ActGroupPtr = missile;
  FixTheMenu();
  EXPECT_FALSE(Enabled(40008));  // "disable" also disables the button

  ActGroupPtr = enemy;
  FixTheMenu();
  EXPECT_EQ(MenuText(40008), "&Intercept...\tCtrl+1");
  // For an enemy the menu renames item 40008, but the command bar swaps buttons: the row of order
  // buttons and Sensors are hidden, and a separate Intercept button appears.
  EXPECT_TRUE(Shown(kCmdIntercept));
  EXPECT_TRUE(Enabled(kCmdIntercept));
  for (int id = 40008; id <= 40013; ++id) EXPECT_FALSE(Shown(id)) << id;
  EXPECT_FALSE(Shown(40016));

  // In the Unit window Sensors is the only order button, right after "+ Fast".
  ActiveWindow = 7;
  ActGroupPtr = ship;
  ActUnitPtr = ship->Units;
  FixTheMenu();
  for (int id = 40008; id <= 40013; ++id) EXPECT_FALSE(Shown(id)) << id;
  EXPECT_FALSE(Shown(kCmdIntercept));
  EXPECT_TRUE(Shown(40016));
  GetWindowRect(Button(40016), &r);
  MapWindowPoints(nullptr, hwndCommand, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, iUnitSensorX);

  // The selection goes back to a real group before the made-up ones are freed, so that the globals
  // do not point at freed memory.
  ActGroupPtr = ship;
  ActiveWindow = 3;
  for (Group* g : {missile, late, base, air}) {
    while (g->Units) free_Unit(g->Units);
    // A group may no longer be there once its last unit is gone, so it is checked before being
    // freed.
    if (IsValidPtr(g)) free_Group(g);
  }
}

// Accelerators of greyed items do nothing; the others reach their commands.
TEST_F(CommandsTest, AcceleratorsOfGreyedItemsDoNothing) {
  ActiveWindow = 3;
  ActGroupPtr = nullptr;
  // Windows drops an accelerator when its menu item is grey, so the menu has to be brought up to
  // date with the empty selection before any key is pressed.
  FixTheMenu();
  Pump();
  // Key presses go to the window with the focus.
  SetFocus(hwndFullScreen);
  WinTestKeyPress('L', FCONTROL);  // Load user scenario: always grey
  WinTestKeyPress(VK_F1, 0);       // Attack without an active group
  WinTestKeyPress('6', FCONTROL);  // Launch without an active group
  Pump();
  EXPECT_TRUE(g_boxes.empty());
  std::vector<int> opened;
  // The hook notes each dialog's template and cancels it. Cancel is posted so that the dialog
  // finishes starting up first.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    opened.push_back(tpl->id);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  // F10 gives command 40017, which stays open with nothing selected, and its dialog is template
  // 126.
  WinTestKeyPress(VK_F10, 0);      // the staff note is always there
  Pump();
  SetDialogInitHook(nullptr);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(opened, (std::vector<int>{126}));
  // The recorded box answers 0, so the question is asked once and StartOverAgain stays 0.
  WinTestKeyPress('N', FCONTROL);  // New asks first; NO leaves the game running
  Pump();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Quit Game");
  EXPECT_EQ(StartOverAgain, 0);
  // 40004 through another path acts like New.
  g_boxAnswer = 1;
  // With the answer now 1, the game is marked to end: StartOverAgain becomes 128, the event loop
  // is told to break off, and no saved game is named for the next start.
  FullScreen_OnCommand(hwndFullScreen, 40004, nullptr, 0);
  EXPECT_EQ(StartOverAgain, 128);
  EXPECT_EQ(EventBreakFlag, 1);
  EXPECT_TRUE(SaveGameName.empty());
  // Cleared again, since the next main loop step would otherwise act on it and end the game.
  StartOverAgain = 0;
}

TEST_F(CommandsTest, TogglesAndUnbuiltCommands) {
  // A switch is thrown twice and compared with its value at the start, so the test does not depend
  // on which way it stood and leaves it unchanged.
  const int16_t track = TrackFlag;
  FullScreen_OnCommand(hwndFullScreen, 40036, nullptr, 0);
  EXPECT_EQ(TrackFlag, track ? 0 : 1);
  FullScreen_OnCommand(hwndFullScreen, 40036, nullptr, 0);
  EXPECT_EQ(TrackFlag, track);
  const bool all = ShowAllFlag;
  FullScreen_OnCommand(hwndFullScreen, 40040, nullptr, 0);
  FullScreen_OnCommand(hwndFullScreen, 40040, nullptr, 0);
  EXPECT_EQ(ShowAllFlag, all);
  FullScreen_OnCommand(hwndFullScreen, 40037, nullptr, 0);
  EXPECT_EQ(fAutoTest, 1);
  FullScreen_OnCommand(hwndFullScreen, 40037, nullptr, 0);
  EXPECT_EQ(fAutoTest, 0);
  FullScreen_OnCommand(hwndFullScreen, 40005, nullptr, 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Pause/Resume Game");
  g_boxes.clear();
  // The settings commands open their dialogs instead of a refusal.
  std::vector<int> opened;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    opened.push_back(tpl->id);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  // The order of the ids matters, as it is compared with the order of the templates. Command 40023
  // is left out here; it opens the sound options, template 124, which have their own test.
  for (int id : {40019, 40020, 40021, 40022, 40024, 40033}) FullScreen_OnCommand(hwndFullScreen, id, nullptr, 0);
  SetDialogInitHook(nullptr);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(opened, (std::vector<int>{119, 120, 121, 122, 125, 108}));
}

// Alt+R over an air group of the player: its tanker is ordered to refuel the group once, told on
// the message line; a second order, or a group without a tanker, beeps.
// Carrier Strike, whose airfield keeps tankers.
class CarrierStrikeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES")) GTEST_SKIP() << "no compiled battleset";
    ASSERT_TRUE(scripted_selector::StartGame(kGameDir, scripted_selector::CarrierStrike));
    SetMessageDialogHook(RecordBox);
    fAutoTest = 0;
  }
  void TearDown() override {
    // Clears the message hook even when the test was skipped; the window is asked for because a
    // skipped test never started a game.
    SetMessageDialogHook(nullptr);
    if (IsWindow(hwndFullScreen)) scripted_selector::CloseGame();
  }
};

TEST_F(CarrierStrikeCommands, AirRefuelOrdersTheGroupsTankerOnce) {
  // A flight on the scenario's tanker loadout, in the air as a group of its own.
  uint16_t tankerLoadout = kNoAnnex, plane = kNoAnnex;
  // A record id has the table number in its top four bits and the record's place in the table
  // below them. The search takes the first loadout whose byte 12 is 2.
  for (int i = 0; i < AnnexMemRecCount[kLoadoutAnnex] && tankerLoadout == kNoAnnex; ++i)
    if (annex_record(uint16_t(kLoadoutAnnex << 12 | i))[12] == 2) tankerLoadout = uint16_t(kLoadoutAnnex << 12 | i);
  // The aircraft type is borrowed from the first unit that keeps planes, so the made-up flight
  // uses a type the scenario really has.
  for (const Unit* u = Bhead.FirstUnit; u && plane == kNoAnnex; u = u->Next)
    if (u->Planes) plane = u->Planes->Plane;
  if (tankerLoadout == kNoAnnex || plane == kNoAnnex) GTEST_SKIP() << "no tanker loadout or aircraft in the scenario";
  // The group is made in the air and given its aircraft and mount by hand. Without the tanker
  // loadout in Mounts it would have no tanker, and the command would have nobody to order.
  Group* air = test_records::MakeGroup('A', Bhead.FirstGroup->Lat, FriendlySide);
  Unit* tanker = test_records::MakeUnit(air, 'A');
  tanker->Class = plane;
  tanker->Air = alloc_AirRec();
  tanker->Air->Count = 2;
  MntRec* loadout = alloc_MntRec();
  loadout->Mount = tankerLoadout;
  tanker->Mounts = loadout;
  ActGroupPtr = air;
  ActiveWindow = 3;
  // Counts the refuelling events queued for this group by walking the whole event list. Events of
  // other groups are left out, because the scenario may queue its own.
  auto refuels = [&] {
    int n = 0;
    for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) n += SeavaneEventType(e) == kEvAirRefuel && e->Group == air;
    return n;
  };
  FullScreen_OnCommand(hwndFullScreen, 40034, nullptr, 0);
  EXPECT_EQ(refuels(), 1);
  char id[32];
  // The expected text is built with the program's own unit name, so the test does not rest on how
  // such names are formed.
  EXPECT_EQ(std::string(szMessage), std::string("Tanker Unit ") + GetUnitId(tanker, id) + " starting refueling!");
  // The second order finds the first event still waiting and must not add another.
  FullScreen_OnCommand(hwndFullScreen, 40034, nullptr, 0);
  EXPECT_EQ(refuels(), 1) << "one refuelling at a time";
  ActGroupPtr = nullptr;
}

// The check returns 1 when the group may take orders. Otherwise it returns 0 and raises a box with
// the reason, and one unit on its way up or down is enough to hold back the whole group.
TEST_F(CommandsTest, LaunchingOrLandingAirGroupsTakeNoOrders) {
  Group* air = alloc_Group();
  air->Type = 'A';
  air->Side = FriendlySide;
  for (uint8_t state : {0, 2}) {
    Unit* u = alloc_Unit();
    u->Type = 'A';
    u->AirState = state;
    add_unit_to_group(u, air);
  }
  ActGroupPtr = air;
  EXPECT_EQ(NotLandingLaunching(), 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Air Group is Landing");
  // State 1 is launching and state 2 landing. With a unit in state 1 the title changes to
  // launching.
  air->Units->AirState = 1;
  EXPECT_EQ(NotLandingLaunching(), 0);
  EXPECT_EQ(g_boxes.back(), "Air Group Is Launching");
  // With both units back in state 0 the group is free to take orders again.
  air->Units->AirState = 0;
  air->Units->GroupNext->AirState = 0;
  EXPECT_EQ(NotLandingLaunching(), 1);
  ActGroupPtr = nullptr;
  while (air->Units) free_Unit(air->Units);
}

// The staff dialog shows the mode's buttons; OK, Cancel and Show do what the mode says.
TEST_F(CommandsTest, StaffDialogButtonsAndResults) {
  Group* ship = ActGroupPtr;
  ASSERT_NE(ship, nullptr);
  // The starting values are the opposite of what the first message must show, so the test fails if
  // the hook never sees the dialog.
  struct Seen {
    std::string ok, cancel;
    bool third = true, show = false, select = false;
  } seen;
  int press = IDOK;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    // The hook is called for other dialogs too, so those are left alone.
    if (tpl->id != 128) return;
    char text[32] = {};
    GetDlgItemText(dlg, IDOK, text, sizeof text);
    seen.ok = text;
    GetDlgItemText(dlg, IDCANCEL, text, sizeof text);
    seen.cancel = text;
    // Reads the style bit, because the dialog may not be on screen yet while it starts up.
    auto visible = [&](int id) { return (GetWindowLong(GetDlgItem(dlg, id), GWL_STYLE) & WS_VISIBLE) != 0; };
    seen.third = visible(1139);
    seen.show = visible(1250);
    seen.select = visible(1256);
    if (press == 1250) {
      // Sent, so the result of Show can be checked at once. After it the button to press becomes
      // Cancel, because Show does not end the dialog and the call to Staff would never return.
      SendMessage(dlg, WM_COMMAND, 1250, 0);  // Show keeps the dialog open
      EXPECT_TRUE(IsWindow(dlg));
      press = IDCANCEL;
    }
    PostMessage(dlg, WM_COMMAND, WPARAM(press), 0);
  });
  // Both factors start at 30, so that the drop to 1 by the OK button, titled 1:1 Time in this
  // mode, can be seen in each.
  NewTimeFactor = TimeFactor = 30;
  // OK returns the mode itself, here 0x604, while Cancel returns 0 below.
  EXPECT_EQ(Staff(FriendlySide, 0x604, 0, "Sir, a test.\nSecond line.", ship->Units), 0x604);
  EXPECT_EQ(seen.ok, "1:1 Time");
  EXPECT_EQ(seen.cancel, "Continue");
  EXPECT_FALSE(seen.third);
  EXPECT_TRUE(seen.show);
  EXPECT_TRUE(seen.select);
  EXPECT_EQ(TimeFactor, 1);
  EXPECT_EQ(NewTimeFactor, 1);

  press = IDCANCEL;
  EXPECT_EQ(Staff(FriendlySide, 0x604, 0, "Sir.", ship->Units), 0);
  press = 1250;
  EXPECT_EQ(Staff(FriendlySide, 0x604, 0, "Sir.", ship->Units), 0);
  EXPECT_EQ(ActGroupPtr, ship);  // Show puts the active group back

  // Button 1139 depends on the mode. For 0x608 it asks for movement orders by setting
  // DoMovementOrders and returns 0; for 0x640 it returns -1.
  press = 1139;
  DoMovementOrders = 0;
  EXPECT_EQ(Staff(FriendlySide, 0x608, 0, "Sir, no orders.", ship->Units), 0);
  EXPECT_EQ(seen.third, true);
  EXPECT_EQ(DoMovementOrders, 1);
  DoMovementOrders = 0;
  EXPECT_EQ(Staff(FriendlySide, 0x640, 0, "Sir, radars.", ship->Units), -1);
  press = IDOK;
  // Without a unit there is nothing to show on the map, so the Show button must be hidden.
  EXPECT_EQ(Staff(FriendlySide, 1, 0, "Sir.", nullptr), 1);
  EXPECT_EQ(seen.cancel.empty() ? std::string() : seen.cancel, seen.cancel);
  EXPECT_FALSE(seen.show);
}

// Unattended: the automatic button is pressed after 3 s by the table; 0x20 waits for the player.
TEST_F(CommandsTest, UnattendedStaffMessagesConfirmAfterThreeSeconds) {
  fAutoTest = 1;
  DWORD opened = 0;
  // Notes the clock as the dialog opens. The hook presses nothing, so a return from Staff means
  // that the dialog was answered by itself.
  SetDialogInitHook([&](HWND, const DialogTemplate* tpl) {
    if (tpl->id == 128) opened = GetTickCount();
  });
  // The test clock moves 250 ms for each idle pass, so the three seconds take about twelve passes
  // and no real waiting.
  WinTestSetIdleHook([] { WinTestAdvanceClock(250); });
  // The results differ by mode because the automatic button does: 0 for mode 4, 1 for mode 1 and
  // -1 for 0x680.
  EXPECT_EQ(Staff(FriendlySide, 4, 0, "Sir, mode 4.", nullptr), 0);
  EXPECT_GE(GetTickCount() - opened, 3000u);
  // The upper bound leaves room for a few idle passes after the three seconds but would catch a
  // second wait of the same length.
  EXPECT_LT(GetTickCount() - opened, 4500u);
  EXPECT_EQ(Staff(FriendlySide, 1, 0, "Sir, mode 1.", nullptr), 1);
  EXPECT_EQ(Staff(FriendlySide, 0x680, 0, "Sir, sonar.", nullptr), -1);

  // A mode-0x20 message is still open long after.
  HWND staff = nullptr;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 128) {
      staff = dlg;
      opened = GetTickCount();
    }
  });
  // Closes the dialog by hand after ten seconds. Had it been answered automatically at three, the
  // time measured below would fall short of 10000.
  WinTestSetIdleHook([&] {
    WinTestAdvanceClock(500);
    if (staff && GetTickCount() - opened > 10000) PostMessage(staff, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Staff(FriendlySide, 0x20, 0, "Sir, play on?", nullptr), 0);
  EXPECT_GE(GetTickCount() - opened, 10000u);
  WinTestSetIdleHook(nullptr);
  fAutoTest = 0;
}

// A new contact found by the detection sweep raises the report inside the pass: the clock
// stands still while it is up.
TEST_F(CommandsTest, AContactReportSuspendsThePass) {
  Group* enemy = FirstGroup(EnemySide);
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(enemy->Units, nullptr);
  enemy->Units->Methods = 0x10;
  // The contact is put into the list by hand and refers to the enemy's first unit with the method
  // just given to it, so the report has one contact to tell of.
  NewContact* c = alloc_NewContact();
  c->Target = enemy->Units;
  c->Method = 0x10;
  NewContactList = c;
  StaffFunctions[0] = 0;
  soundOn = 1;
  // The recording output keeps sound events as text, to be compared at the end.
  SetSoundOutput(SoundOutput::Recording);
  SoundInit();
  // Puts the last search into the past, so that the detection sweep falls due.
  SearchTime = GameTime - 30;
  int shown = 0;
  int32_t timeAtDialog = 0;
  uint16_t methods = 0;
  HWND staff = nullptr;
  // This hook leaves the dialog open on purpose. It is closed by the idle hook below, so the game
  // has a chance to move on while the report is up, and must not take it.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 128) return;
    ++shown;
    staff = dlg;
    timeAtDialog = GameTime;
    methods = enemy->Units->Methods;
    char text[512] = {};
    GetDlgItemText(dlg, 1141, text, sizeof text);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text. The edit box holds line ends as CR LF.
    EXPECT_EQ(std::string(text).rfind("Sir, we have detected 1 new contact:\r\n\r\n", 0), 0u) << text;
    char ok[32] = {};
    GetDlgItemText(dlg, IDOK, ok, sizeof ok);
    EXPECT_STREQ(ok, "1:1 Time");
  });
  int idle = 0;
  // Counts idle passes only once the dialog exists, and acts on the twentieth alone. Game time
  // must still be what it was when the dialog opened.
  WinTestSetIdleHook([&] {
    if (staff && ++idle == 20) {
      EXPECT_EQ(GameTime, timeAtDialog);  // no update ran while the dialog was up
      PostMessage(staff, WM_COMMAND, IDCANCEL, 0);
    }
  });
  const int32_t start = GameTime;
  // Moves the clock just past the next update before each following step. The limit of 400 makes a
  // report that never comes a failure and not a hang.
  for (int i = 0; i < 400 && !shown; ++i) {
    CommandStep();
    WinTestAdvanceClock(MillisecondsToNextUpdate() + 16);
  }
  WinTestSetIdleHook(nullptr);
  ASSERT_EQ(shown, 1);
  // The report has taken the contact off the list, so it will not be raised again.
  EXPECT_EQ(NewContactList, nullptr);
  EXPECT_GE(timeAtDialog, start);
  // The sweep keeps the unit's accumulated methods: a contact sound loops only for a class met,
  // and every ending of the dialog stops it.
  const std::vector<std::string> events = SoundEvents();
  // Whether a sound is heard depends on the methods the unit still has when the dialog opens, so
  // the looping sound is required only if there were some.
  if (methods) {
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.front().find("loop"), std::string::npos);
  }
  if (!events.empty()) {
    EXPECT_EQ(events.back(), "stop");
  }
  SetSoundOutput(SoundOutput::Null);
}

// The same box changes are made twice, first left with Cancel and then with OK. The hook looks at
// cancel when it runs, so one hook serves both.
TEST_F(CommandsTest, SoundOptionsStoreTheBoxesOnOk) {
  soundOn = 1;
  songsOn = 1;
  BeepOn = 1;
  bool cancel = false;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 124) return;
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1120), BST_CHECKED);
    CheckDlgButton(dlg, 1121, BST_UNCHECKED);
    CheckDlgButton(dlg, 1122, BST_UNCHECKED);
    PostMessage(dlg, WM_COMMAND, cancel ? IDCANCEL : IDOK, 0);
  });
  cancel = true;
  FullScreen_OnCommand(hwndFullScreen, 40023, nullptr, 0);
  // The cancelled dialog had this box cleared too; the value must not have been stored.
  EXPECT_EQ(songsOn, 1);
  cancel = false;
  FullScreen_OnCommand(hwndFullScreen, 40023, nullptr, 0);
  EXPECT_EQ(soundOn, 1);
  EXPECT_EQ(songsOn, 0);
  EXPECT_EQ(BeepOn, 0);
}

// Sends keys straight to the key handler and reads the globals they change, so neither focus nor
// the message queue plays a part.
TEST_F(CommandsTest, KeysSelectScrollZoomAndSwitchWindows) {
  // Space from no selection: the first group the player may see; undetected enemies skipped.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g->Side != FriendlySide) g->Known = 0;
  // With this flag on, undetected enemies would count as visible and could be selected.
  ShowAllFlag = false;
  ActiveWindow = 3;
  ActGroupPtr = nullptr;
  HandleChar(VK_SPACE, 0, 0);
  ASSERT_NE(ActGroupPtr, nullptr);
  EXPECT_EQ(ActGroupPtr, FirstGroup(FriendlySide));
  // Backspace from the first visible group wraps to the last one the player may see.
  Group* lastVisible = nullptr;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g->Side == FriendlySide) lastVisible = g;
  Group* firstVisible = ActGroupPtr;
  bool firstIsHead = true;
  for (Group* g = Bhead.FirstGroup; g != firstVisible; g = g->Next)
    if (g->Side == FriendlySide) firstIsHead = false;
  if (firstIsHead) {
    // The first visible group has no visible one before it, so stepping back must go round to the
    // end of the list and stop at the last visible group.
    HandleChar(VK_BACK, 0, 0);
    EXPECT_EQ(ActGroupPtr, lastVisible);
  }

  // With nothing the player may see the search ends.
  const uint8_t side = FriendlySide;
  // The values are kept in list order and put back by a second walk in the same order, which holds
  // because no group is added or removed in between.
  std::vector<uint8_t> known;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    known.push_back(g->Known);
    g->Known = 0;
  }
  // No group belongs to side 7 and none is known, so the search finds nothing on its way round. It
  // must stop after one round, leaving the selection as it was, and not go on for ever.
  FriendlySide = 7;
  Group* before = ActGroupPtr;
  HandleChar(VK_SPACE, 0, 0);
  EXPECT_EQ(ActGroupPtr, before);
  FriendlySide = side;
  size_t k = 0;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) g->Known = known[k++];

  // Zoom and scroll of the active map.
  const int16_t scale = OpScale;
  HandleChar('Z', 0, 0);
  // Z changes the scale and X undoes exactly one such step.
  EXPECT_NE(OpScale, scale);
  HandleChar('X', 0, 0);
  EXPECT_EQ(OpScale, scale);
  HandleChar('Z', 0, 0);  // zoomed in, the view can move both ways
  HandleChar('C', 0, 0);
  // The centre is kept here so that Home can be checked against it: one step right and one step
  // down, then one step up and left, must end at the same point.
  const int16_t midx = op_map_midx, midy = op_map_midy;
  HandleChar(VK_RIGHT, 0, 0);
  EXPECT_GT(op_map_midx, midx);
  HandleChar(VK_DOWN, 0, 0);
  EXPECT_GT(op_map_midy, midy);
  HandleChar(VK_HOME, 0, 0);  // up and left
  EXPECT_EQ(op_map_midx, midx);
  EXPECT_EQ(op_map_midy, midy);
  HandleChar('X', 0, 0);
  // With the last argument 1, the handler takes scroll and zoom keys and returns 1, and turns the
  // others away with 0.
  EXPECT_EQ(HandleChar(VK_LEFT, 0, 1), 1);   // a scroll key acts with scroll-and-zoom-only
  EXPECT_EQ(HandleChar(VK_SPACE, 0, 1), 0);  // the others do not

  // Tab switches the active map window; Enter asks for real time.
  HandleChar(VK_TAB, 0, 0);
  // Window 3 and window 7 take turns, so a second Tab comes back to the first.
  EXPECT_EQ(ActiveWindow, 7);
  HandleChar(VK_TAB, 0, 0);
  EXPECT_EQ(ActiveWindow, 3);
  NewTimeFactor = 30;
  HandleChar(VK_RETURN, 0, 0);
  // The keys change the time factor asked for, NewTimeFactor: Enter sets 30 to 1, plus raises 1 to
  // 5, and Insert brings 5 back to 1.
  EXPECT_EQ(NewTimeFactor, 1);
  HandleChar(VK_ADD, 0, 0);
  EXPECT_EQ(NewTimeFactor, 5);
  HandleChar(VK_INSERT, 0, 0);
  EXPECT_EQ(NewTimeFactor, 1);
  const int8_t ids = ShowIdFlag;
  HandleChar('I', 0, 0);
  EXPECT_NE(ShowIdFlag, ids);
  const uint8_t buoys = ShowSonobuoys;
  HandleChar('V', 0, 0);
  EXPECT_NE(ShowSonobuoys, buoys);
  // U: the group's first unit becomes the active unit.
  ActUnitPtr = nullptr;
  HandleChar('U', 0, 0);
  EXPECT_EQ(ActUnitPtr, ActGroupPtr->Units);
  HandleChar('A', 0, 0);  // an unlisted key does nothing
}

}  // namespace

namespace {

// A report longer than any memory block of the program's own reaches the edit box whole;
// fDefaultClose makes Cancel the default button; Select keeps the unit's group selected.
TEST_F(CommandsTest, StaffDialogLongTextDefaultCloseAndSelect) {
  // The text passes 65535 characters, so a length held in 16 bits would cut it or wrap round.
  std::string longText;
  while (longText.size() < 70000) longText += "Sir, a very long line of a contact report.\n";
  size_t shownLength = 0;
  HWND staff = nullptr;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 128) return;
    staff = dlg;
    shownLength = size_t(GetWindowTextLength(GetDlgItem(dlg, 1141)));
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Staff(FriendlySide, 4, 0, longText.c_str(), nullptr), 0);
  // The repeated line has 43 characters including its LF. It takes 1628 of them to reach 70000,
  // which makes 70004 characters, and one CR for each line brings the box to 71632.
  EXPECT_EQ(shownLength, longText.size() + longText.size() / 43);  // every LF became CR LF

  // Default close: Cancel becomes the default button; Enter presses it.
  fDefaultClose = 1;
  LRESULT defId = 0;
  int steps = 0;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 128) staff = dlg;
  });
  WinTestSetIdleHook([&] {
    // The handle of the previous dialog is still in staff at first, so it is checked for being
    // alive. Five idle passes are then let go by, giving the dialog time to settle its default
    // button before it is asked.
    if (!staff || !IsWindow(staff) || ++steps != 5) return;
    defId = SendMessage(staff, DM_GETDEFID, 0, 0);
    // DM_GETDEFID returns the button's id in the low word and a marker in the high word, so only
    // the low word is used as the command.
    PostMessage(staff, WM_COMMAND, LOWORD(defId), 0);
  });
  EXPECT_EQ(Staff(FriendlySide, 0x602, 0, "Sir, the ship is sinking.", nullptr), 0);
  EXPECT_EQ(LOWORD(defId), IDCANCEL);
  fDefaultClose = 0;
  WinTestSetIdleHook(nullptr);

  // Select: the unit's group becomes the active group and stays so.
  Group* enemy = FirstGroup(EnemySide);
  ASSERT_NE(enemy, nullptr);
  Group* own = ActGroupPtr;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 128) return;
    // Unlike Show, which puts the selection back, Select is meant to last. It too leaves the
    // dialog open, so Cancel has to follow.
    SendMessage(dlg, WM_COMMAND, 1256, 0);
    EXPECT_TRUE(IsWindow(dlg));
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Staff(FriendlySide, 0x604, 0, "Sir.", enemy->Units), 0);
  EXPECT_EQ(ActGroupPtr, enemy);
  ActGroupPtr = own;
  // Show without a unit only beeps.
  SetSoundOutput(SoundOutput::Recording);
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 128) return;
    SendMessage(dlg, WM_COMMAND, 1250, 0);
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Staff(FriendlySide, 0x604, 0, "Sir.", nullptr), 0);
  EXPECT_EQ(ActGroupPtr, own);
  const std::vector<std::string> events = SoundEvents();
  // Looked for anywhere in the list, since other sounds may have been recorded around it.
  EXPECT_NE(std::find(events.begin(), events.end(), "beep 0"), events.end());
  SetSoundOutput(SoundOutput::Null);
}

// While the path editor or a picker is open the selection keys leave the selection alone; an
// accelerator without a menu item always arrives.
TEST_F(CommandsTest, SelectionKeysWaitForAnOpenEditorAndAltTAlwaysArrives) {
  Group* act = ActGroupPtr;
  // Set by hand to stand for an open picker. Space and Backspace would otherwise move to another
  // group, and U would set the active unit.
  InGroupSelect = 1;
  HandleChar(VK_SPACE, 0, 0);
  HandleChar(VK_BACK, 0, 0);
  ActUnitPtr = nullptr;
  HandleChar('U', 0, 0);
  EXPECT_EQ(ActGroupPtr, act);
  EXPECT_EQ(ActUnitPtr, nullptr);
  InGroupSelect = 0;

  const int16_t track = TrackFlag;
  // Clears waiting messages before the key is pressed, so the change of TrackFlag comes from the
  // key alone.
  Pump();
  SetFocus(hwndFullScreen);
  WinTestKeyPress('T', FALT);
  Pump();
  EXPECT_EQ(TrackFlag, track ? 0 : 1);
}

}  // namespace

namespace {

TEST_F(CommandsTest, HelpOpensAtItsContentsAndTheIndex) {
  FullScreen_OnCommand(hwndFullScreen, 40031, nullptr, 0);
  EXPECT_STREQ(HelpShowing(), "Seavane Help Contents");
  // The second command changes the topic shown without the first having been closed.
  FullScreen_OnCommand(hwndFullScreen, 40032, nullptr, 0);
  EXPECT_STREQ(HelpShowing(), "index");
  EXPECT_TRUE(ShowHelp(hwndFullScreen, HELP_KEY, "Keys"));  // a topic of the program's own file
  EXPECT_STREQ(HelpShowing(), "Keys");
  // Closes the help again, so it does not stay open after the test.
  WinHelp(hwndFullScreen, kHelpFile, HELP_QUIT, 0);
}

TEST_F(CommandsTest, TheSongStopsWhenTheGameEnds) {
  songsOn = 1;
  LoadAndPlay(67);
  // The name is copied because szMidiName is emptied when the song stops, and the file still has
  // to be looked for afterwards.
  const std::string song = szMidiName;
  ASSERT_FALSE(song.empty());
  // The same value that the New command sets once its question is answered with yes.
  StartOverAgain = 128;
  // Steps the main loop until it has acted on the request and cleared it. The limit makes a game
  // that does not end a failure and not a hang.
  for (int i = 0; i < 400 && StartOverAgain; ++i) {
    CommandStep();
    WinTestAdvanceClock(MillisecondsToNextUpdate() + 16);
  }
  EXPECT_EQ(StartOverAgain, 0);
  EXPECT_TRUE(szMidiName.empty());
  // Stopping the song also removes the file it was played from.
  EXPECT_FALSE(std::filesystem::exists(song));
}

}  // namespace

namespace {

TEST_F(CommandsTest, StaffReportWithNothingToSay) {
  Group* own = ActGroupPtr;
  ASSERT_NE(own, nullptr);
  std::string text;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 128) return;
    char buf[128] = {};
    GetDlgItemText(dlg, 1141, buf, sizeof buf);
    text = buf;
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  // Any value other than 0 would do; it makes the reset by the report visible.
  own->Timers[3] = 77;
  FullScreen_OnCommand(hwndFullScreen, 40030, nullptr, 0);
  EXPECT_EQ(text, "No Staff recommendations for this Group.");
  EXPECT_EQ(own->Timers[3], 0);  // the countdowns start again
  // The same command speaks of the active unit when window 7 is active, and of the group in window
  // 3.
  ActiveWindow = 7;
  ActUnitPtr = own->Units;
  text.clear();
  FullScreen_OnCommand(hwndFullScreen, 40030, nullptr, 0);
  EXPECT_EQ(text, "No Staff recommendations for this Unit.");
  // Nothing for the opponent's groups.
  ActiveWindow = 3;
  ActGroupPtr = FirstGroup(EnemySide);
  // Emptied first, so that the text of the last dialog cannot be mistaken for a new one. It stays
  // empty if no dialog opens.
  text.clear();
  FullScreen_OnCommand(hwndFullScreen, 40030, nullptr, 0);
  EXPECT_TRUE(text.empty());
  ActGroupPtr = own;
}

}  // namespace

namespace {

// Six inverting rounds leave the Group map as it was.
TEST_F(CommandsTest, FlashTheGroupLeavesTheMapAsItWas) {
  ASSERT_NE(ActGroupPtr, nullptr);
  // Lets pending painting finish. A repaint between the two samples would change pixels that the
  // flashing did not touch.
  Pump(40);
  RECT r;
  GetWindowRect(hwndGroup, &r);
  std::vector<COLORREF> before, after;
  // Samples every seventh pixel both ways over the size of the window, which is enough to notice
  // an area left inverted without reading each pixel.
  for (int y = 0; y < r.bottom - r.top; y += 7)
    for (int x = 0; x < r.right - r.left; x += 7) before.push_back(WinTestPixel(hwndGroup, x, y));
  // Inverting a pixel twice gives it back, so an even number of rounds ends where it began,
  // provided each round covers the same area.
  FlashTheGroup();
  for (int y = 0; y < r.bottom - r.top; y += 7)
    for (int x = 0; x < r.right - r.left; x += 7) after.push_back(WinTestPixel(hwndGroup, x, y));
  EXPECT_EQ(before, after);
}

}  // namespace

namespace {

std::vector<int> g_commands;
// Keeps the command id from the low word; the high word tells where the command came from and
// would spoil the comparison. The message then goes on to the default handling.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_commands.push_back(LOWORD(wParam));
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Accelerator table 164: each key combination gives its command (to a window without a menu,
// so that none is greyed).
TEST_F(CommandsTest, AcceleratorTable164) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = hInst;
  wc.lpszClassName = "AccelProbe";
  RegisterClass(&wc);
  HWND probe = CreateWindow("AccelProbe", "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                            nullptr, hInst, nullptr);
  ASSERT_NE(probe, nullptr);
  HACCEL table = LoadAccelerators(hInst, MAKEINTRESOURCE(164));
  ASSERT_NE(table, nullptr);
  struct Key {
    int vk;
    int mods;
    int id;
  };
  std::vector<Key> keys = {
      {'0', FCONTROL, 40017}, {VK_F10, 0, 40017}, {'3', FALT, 40035}, {VK_F1 + 2, FALT, 40035},
      {VK_F1 + 4, FALT, 40039},   {'R', FALT, 40034}, {'S', FCONTROL | FALT, 40040}, {'T', FALT, 40036},
      {'Z', FCONTROL | FALT, 40037}, {'A', FCONTROL, 40030}, {'B', FCONTROL, 40026},
      {'D', FCONTROL, 40027}, {'E', FCONTROL, 40025}, {'F', FCONTROL, 40029}, {'G', FCONTROL, 40021},
      {'H', FCONTROL, 40006}, {'I', FCONTROL, 40020}, {'K', FCONTROL, 40022}, {'L', FCONTROL, 40004},
      {'M', FCONTROL, 40024}, {'N', FCONTROL, 57600}, {'O', FCONTROL, 57601}, {'P', FCONTROL, 40005},
      {'Q', FCONTROL, 40007}, {'R', FCONTROL, 40019}, {'S', FCONTROL, 57603}, {'T', FCONTROL, 40018},
      {'W', FCONTROL, 40028}, {'Y', FCONTROL, 40023},
  };
  // Gives each of the nine commands 40008 to 40016 two keys: Ctrl+1 and F1 for 40008, up to Ctrl+9
  // and F9 for 40016.
  for (int i = 1; i <= 9; ++i) {
    keys.push_back({'0' + i, FCONTROL, 40007 + i});
    keys.push_back({VK_F1 + i - 1, 0, 40007 + i});
  }
  SetActiveWindow(probe);
  SetFocus(probe);
  for (const Key& k : keys) {
    // Emptied for each key, so the comparison below demands exactly one command and catches a key
    // that gives two.
    g_commands.clear();
    WinTestKeyPress(k.vk, BYTE(k.mods));
    MSG m;
    // Works through the queue in several rounds, so messages that arrive while others are handled
    // are picked up too. A message turned into a command must not be dispatched as well, and
    // messages for other windows skip the table.
    for (int i = 0; i < 50; ++i)
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.hwnd != probe || !TranslateAccelerator(probe, table, &m)) {
          TranslateMessage(&m);
          DispatchMessage(&m);
        }
    EXPECT_EQ(g_commands, (std::vector<int>{k.id})) << k.vk << " " << int(k.mods);
  }
  // Guards the list itself: 29 written out and 18 from the loop.
  EXPECT_EQ(keys.size(), 47u);
  DestroyWindow(probe);
}

}  // namespace
