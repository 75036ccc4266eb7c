// Attack orders: the attack code of an attacker and a target, the target type of a mixed group,
// the radio states of the attack-kind dialogs, and the bearing-only aim point's reach.
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/AttackOrders.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "sim/EventQueue.h"
#include "sim/PathEditorState.h"
#include "sim/StaffMessages.h"
#include "shell/MenuCommands.h"
#include "state/Geometry.h"
#include "state/TrigTables.h"
#include "sim/Seam.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "tests/combat/WeaponsFixture.h"
#include "tests/fakes/GameRecords.h"

namespace {

// Drives the attack-order code with small made-up groups and hooks that stand in for the player.
// The dialog hook reads a dialog's controls as it opens and posts the button that ends it; the
// idle hook does the same for the modeless group picker. Attacker and target reach several of the
// tested calls through the globals ActGroupPtr and TarGroupPtr, so a test sets these first and
// they are cleared afterwards. The pure classification and radio-state functions are checked from
// tables, without windows or game records.
class AttackOrderDialogs : public ::testing::Test {
 protected:
  // The game is cleared before the group is made, since clearing afterwards would take the new
  // group with it. The resource tables are registered here because the tests open dialogs by
  // template number.
  void SetUp() override {
    test_records::ClearGame();
    FriendlySide = 0;
    EnemySide = 1;
    ShowAllFlag = false;
    UseComputedTrigTables();
    hInst = GetModuleHandle(nullptr);
    RegisterProgramResourceTables();
    ours = test_records::MakeGroup('A', 1000000);
  }
  // The hooks go first: the tests install lambdas that hold references to their local variables,
  // which no longer exist once the test body has returned.
  void TearDown() override {
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    ShowAllFlag = false;
    test_records::ClearGame();
  }
  // Builds an enemy group whose own type is the first letter and which has one unit per letter,
  // each with Contact 2. "SU" gives a group of type 'S' holding an 'S' and a 'U' unit.
  Group* Mixed(const char* types) {
    Group* g = test_records::MakeGroup(types[0], 2000000, 1);
    for (const char* t = types; *t; ++t) test_records::MakeUnit(g, *t)->Contact = 2;
    return g;
  }
  Group* ours = nullptr;
};

// Covers the two ways past the question of which kind to attack: a target with a single kind of
// unit, and an attacker of the computer's side, even against a mixed group. No dialog hook is
// installed, as neither way should open a dialog.
TEST_F(AttackOrderDialogs, OneKindOrTheComputersAttackTakesTheGroupTypeAsSeen) {
  Group* g = Mixed("UU");
  EXPECT_EQ(GetTargetType(ours, g), 'U');
  ours->Side = EnemySide;
  Group* mixed = Mixed("SU");
  // Taken while ShowAllFlag is still false, so this is the type as the attacker sees it. It is
  // only required not to be -1, the value that a cancelled question gives.
  const int16_t seen = GetTargetType(ours, mixed);
  ShowAllFlag = true;
  // No unit of the group has the letter 'Q', so getting it back proves that the result comes from
  // the group's Type field and not from a look through its units.
  mixed->Type = 'Q';
  EXPECT_EQ(GetTargetType(ours, mixed), 'Q') << "all shown: the true type";
  EXPECT_NE(seen, -1);
}

// Code 0 goes with refusals, questions and air attacks, but also with a plain Code result such as
// 'S' against 'T'. The choice and the code are therefore compared separately; the code alone would
// not tell these cases apart.
TEST(AttackCodes, ByAttackerAndTargetType) {
  struct Case {
    char attacker, target;
    AttackChoice choice;
    int16_t code;
  } cases[] = {
      {'S', 'U', AttackChoice::Code, 28},          {'C', 'U', AttackChoice::Code, 28},
      {'b', 'U', AttackChoice::Code, 28},          {'S', 'S', AttackChoice::AskTargetType, 0},
      {'S', 'p', AttackChoice::AskTargetType, 0},  {'a', 'C', AttackChoice::AskTargetType, 0},
      {'S', 'A', AttackChoice::Refuse, 0},         {'S', 'H', AttackChoice::Refuse, 0},
      {'S', 'M', AttackChoice::Refuse, 0},         {'S', 'T', AttackChoice::Code, 0},
      {'U', 'S', AttackChoice::Code, 25},          {'U', 'C', AttackChoice::Code, 25},
      {'U', 'U', AttackChoice::Code, 25},          {'U', 'b', AttackChoice::Code, 29},
      {'U', 'c', AttackChoice::Code, 29},          {'U', 'A', AttackChoice::Refuse, 0},
      {'U', 'M', AttackChoice::Refuse, 0},         {'A', 'S', AttackChoice::AirAttack, 0},
      {'H', 'U', AttackChoice::AirAttack, 0},      {'M', 'S', AttackChoice::Code, 0},
  };
  for (const Case& c : cases) {
    const AttackClass k = ClassifyAttack(c.attacker, c.target);
    EXPECT_EQ(k.choice, c.choice) << c.attacker << " vs " << c.target;
    EXPECT_EQ(k.code, c.code) << c.attacker << " vs " << c.target;
  }
  // The second stage, once a kind has been picked. The -1 of a cancelled question passes through
  // as Code with 0 and is not treated as a refusal.
  struct Chosen {
    int16_t type;
    AttackChoice choice;
    int16_t code;
  } chosen[] = {{'U', AttackChoice::Code, 28}, {'S', AttackChoice::Code, 29}, {'b', AttackChoice::Code, 29},
                {'A', AttackChoice::Refuse, 0}, {'H', AttackChoice::Refuse, 0}, {-1, AttackChoice::Code, 0}};
  for (const Chosen& c : chosen) {
    EXPECT_EQ(ClassifyChosenType(c.type).choice, c.choice) << c.type;
    EXPECT_EQ(ClassifyChosenType(c.type).code, c.code) << c.type;
  }
}

TEST(AttackKindDialogs, RadioStatesFromTheWeaponRequest) {
  // The first number enables radio 6 and the second radio 7, and 6 is checked whenever it is
  // enabled. With 0 and 2 only radio 7 is left, so it becomes the checked one. The ship table adds
  // the case 0 and 0, where radio 6 is still offered.
  struct Two {
    uint8_t flag, cls;
    bool on6, on7;
    int checked;
  } sub[] = {{1, 0, true, false, 6}, {1, 3, true, true, 6}, {0, 3, false, true, 7}},
    ship[] = {{1, 0, true, false, 6}, {0, 0, true, false, 6}, {1, 2, true, true, 6}, {0, 2, false, true, 7}};
  for (const Two& c : sub) {
    const TwoRadios r = SubAttackRadios(c.flag, c.cls);
    EXPECT_EQ(r.enabled6, c.on6) << "142 " << int(c.flag) << "," << int(c.cls);
    EXPECT_EQ(r.enabled7, c.on7) << "142 " << int(c.flag) << "," << int(c.cls);
    EXPECT_EQ(r.checked, c.checked) << "142 " << int(c.flag) << "," << int(c.cls);
  }
  for (const Two& c : ship) {
    const TwoRadios r = ShipVsSubRadios(c.flag, c.cls);
    EXPECT_EQ(r.enabled6, c.on6) << "143 " << int(c.flag) << "," << int(c.cls);
    EXPECT_EQ(r.enabled7, c.on7) << "143 " << int(c.flag) << "," << int(c.cls);
    EXPECT_EQ(r.checked, c.checked) << "143 " << int(c.flag) << "," << int(c.cls);
  }
  // With both weapons available, as in 1 and 1, missiles (1145) are checked; the fuse radio 1147
  // is already preset, but the fuse choice stays disabled. It is enabled in the row where guns
  // (1146) are the starting weapon. Without guns the fuse is 0.
  struct Three {
    uint8_t flag, cls;
    bool missiles, guns, fuse;
    int weapon, impact;
  } surface[] = {{1, 0, true, false, false, 1145, 0}, {1, 1, true, true, false, 1145, 1147},
                 {0, 1, false, true, true, 1146, 1147}};
  for (const Three& c : surface) {
    const ShipVsShipRadios r = ShipVsShipStart(c.flag, c.cls);
    EXPECT_EQ(r.missilesEnabled, c.missiles) << int(c.flag) << "," << int(c.cls);
    EXPECT_EQ(r.gunsEnabled, c.guns) << int(c.flag) << "," << int(c.cls);
    EXPECT_EQ(r.fuseEnabled, c.fuse) << int(c.flag) << "," << int(c.cls);
    EXPECT_EQ(r.weapon, c.weapon) << int(c.flag) << "," << int(c.cls);
    EXPECT_EQ(r.fuse, c.impact) << int(c.flag) << "," << int(c.cls);
  }
  EXPECT_EQ(ShipVsShipMode(true, true), 16) << "guns with airburst";
  EXPECT_EQ(ShipVsShipMode(true, false), 32) << "guns with impact";
  // Missiles give 8 although the airburst argument is true, so a fuse setting left over from the
  // guns does not change the mode.
  EXPECT_EQ(ShipVsShipMode(false, true), 8);
}

// A mixed group asks which kind to attack: only the kinds present can be chosen, the first of
// surface and submarine is checked; aircraft give 'H' for a helicopter group; Cancel gives -1.
TEST_F(AttackOrderDialogs, AMixedGroupAsksForTheTargetType) {
  // The attacker must be on the player's side, because an attack by the computer's side takes the
  // group type without asking.
  ours->Side = FriendlySide;
  struct Case {
    const char* units;
    int choose;  // radio to press, 0 Cancel
    bool surface, submarine, air;
    int checked;
    int16_t result;
  } cases[] = {
      {"SA", 1162, true, false, true, 1160, 'A'}, {"US", 1161, true, true, false, 1160, 'U'},
      {"HU", 1162, false, true, true, 1161, 'H'}, {"CU", 1160, true, true, false, 1160, 'C'},
      {"SU", 0, true, true, false, 1160, -1},
  };
  // In "US" the group itself is of type 'U', yet 1160 is the radio checked at first, because a
  // surface unit is present. Pressing 1161 then gives 'U'.
  for (const Case& c : cases) {
    Group* g = Mixed(c.units);
    if (c.units[0] == 'H') g->Type = 'H';
    ShowAllFlag = true;  // the true type letter is what the player sees
    bool states[3] = {};
    int checked = 0;
    SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
      ASSERT_EQ(tpl->id, 134);
      // The states are read before the test presses a radio, since CheckRadioButton would replace
      // the initial check mark that is being tested.
      for (int i = 0; i < 3; ++i) {
        states[i] = IsWindowEnabled(GetDlgItem(dlg, 1160 + i));
        if (IsDlgButtonChecked(dlg, 1160 + i) == BST_CHECKED) checked = 1160 + i;
      }
      if (c.choose) CheckRadioButton(dlg, 1160, 1162, c.choose);
      // Posted and not sent, so that the dialog finishes opening and handles the button from its
      // own message loop.
      PostMessage(dlg, WM_COMMAND, c.choose ? IDOK : IDCANCEL, 0);
    });
    EXPECT_EQ(GetTargetType(ours, g), c.result) << c.units;
    EXPECT_EQ(states[0], c.surface) << c.units;
    EXPECT_EQ(states[1], c.submarine) << c.units;
    EXPECT_EQ(states[2], c.air) << c.units;
    EXPECT_EQ(checked, c.checked) << c.units;
  }
}

// A submarine ordered to attack an air group: the picker's choice is refused by the staff.
TEST_F(AttackOrderDialogs, ASubmarineAttackingAircraftIsToldTheyAreHandledAutomatically) {
  Group* boat = test_records::MakeGroup('U', 1000000, FriendlySide);
  test_records::MakeUnit(boat, 'U')->DamagePoints = 10;
  ActGroupPtr = boat;
  Group* air = test_records::MakeGroup('A', 1000500, EnemySide);
  air->Known = 2;
  test_records::MakeUnit(air, 'A')->DamagePoints = 10;
  // The picker is modeless, so it is answered from the idle hook with the row it offers by itself.
  // The IsWindow test covers idle calls made while no picker is open.
  WinTestSetIdleHook([] {
    if (IsWindow(hwndModeless)) PostMessage(hwndModeless, WM_COMMAND, IDOK, 0);
  });
  std::string staff;
  // Template number and message text are joined in one string, so a single comparison checks both
  // which box opened and what it said.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    char text[200] = {};
    GetDlgItemText(dlg, 1141, text, sizeof text);
    staff = std::to_string(tpl->id) + " " + text;
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  // The result is 0 although TarGroupPtr already points to the air group: the refusal comes after
  // the pick, and the pick is kept.
  EXPECT_EQ(SelectTarget(nullptr), 0);
  EXPECT_EQ(TarGroupPtr, air);
  EXPECT_EQ(staff, "128 Sir, surface-to-air attacks are handled automatically.");
  ActGroupPtr = nullptr;
}

// Inside the path editor an air group's attack order becomes an order of the marked point: a
// new order-attack event there, or the edited order's payload rewritten in place.
TEST_F(AttackOrderDialogs, InsideThePathEditorTheAttackBecomesAPathPointOrder) {
  ours->Side = FriendlySide;
  test_records::MakeUnit(ours, 'A')->DamagePoints = 10;
  ActGroupPtr = ours;
  Group* target = test_records::MakeGroup('S', 1000500, EnemySide);
  target->Known = 2;
  test_records::MakeUnit(target, 'S')->DamagePoints = 10;
  std::string title;
  WinTestSetIdleHook([&] {
    if (!IsWindow(hwndModeless)) return;
    char text[64] = {};
    GetDlgItemText(hwndModeless, 100, text, sizeof text);
    title = text;
    PostMessage(hwndModeless, WM_COMMAND, IDOK, 0);
  });
  // The marked point is a local record that CurrentLegPtr refers to. The pointer and InPathEditor
  // must be reset before the test returns, or later code would follow a pointer to a dead stack
  // variable.
  PathEditRec point;
  CurrentLegPtr = &point;
  InPathEditor = 1;
  MenuOrders(40008, nullptr);
  ASSERT_NE(point.events, nullptr);
  EXPECT_EQ(point.count, 1);
  EXPECT_EQ(title, "Select Group") << "a fixed-wing attacker's filter also takes missiles";
  SeavaneEvent* order = point.events;
  EXPECT_EQ(SeavaneEventType(order), kEvOrderAttack);
  EXPECT_EQ(order->Group, ours);
  EventData d = SeavaneEventData(order);
  // Five bytes: the target's Id as text with its closing zero, where std::string stops reading,
  // and then the byte 22 at offset 4.
  ASSERT_EQ(d.len, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data)), std::string(target->Id));
  EXPECT_EQ(d.data[4], 22);
  // Both parts of the payload are spoiled first, so the edit has to write them again to pass.
  // Reading through d afterwards also relies on the event staying where it is and not being
  // replaced by a new one.
  d.data[4] = 0;
  d.data[0] = 'Q';
  MenuOrders(40008, order);  // "Edit Order": the same event, rewritten
  EXPECT_EQ(point.count, 1);
  EXPECT_EQ(d.data[0], target->Id[0]);
  EXPECT_EQ(d.data[4], 22);
  InPathEditor = 0;
  CurrentLegPtr = nullptr;
  // The order hangs on the local point and not on the game's event queue, so the test frees the
  // list itself.
  del_SeavaneEvent_list(point.events);
  ActGroupPtr = nullptr;
}

TEST_F(AttackOrderDialogs, AnAimPointExactlyAtTheRangeIsRefused) {
  Group* g = test_records::MakeGroup('S', 1000000);
  int32_t du = 0, bearing = 0;
  // The limit is the measured distance itself, so the test does not depend on rounding: a range of
  // du is refused and du + 1 is accepted. A null group is out of range whatever the range given.
  FindRangeBearing(g->Lat, g->Lon, 1000000 + 31000, 200, &du, &bearing);
  ASSERT_GT(du, 0);
  EXPECT_FALSE(AimPointInRange(g, 1000000 + 31000, 200, du));
  EXPECT_TRUE(AimPointInRange(g, 1000000 + 31000, 200, du + 1));
  EXPECT_FALSE(AimPointInRange(nullptr, 0, 0, 1000));
}

// The attack-kind dialogs over a ship group and a submarine in reach of its depth charges: the
// header, the radios as the weapon request leaves them, and OK opening the Weapons Allocation in
// the chosen mode; Cancel of the surface dialog gives 0.
class AttackKinds : public weapons_fixture::Weapons {
 protected:
  // HandleDialog28 and HandleDialog25 take no arguments, so the two groups are handed over in
  // ActGroupPtr and TarGroupPtr. PlaceAt needs both units to exist, as it places the submarine
  // relative to the ship.
  void SetUp() override {
    Weapons::SetUp();
    hInst = GetModuleHandle(nullptr);
    RegisterProgramResourceTables();
    ours = test_records::MakeGroup('S', kSliver90 / 2);
    ship = test_records::MakeUnit(ours, 'S');
    ship->Band = 8;
    ship->DamagePoints = 100;
    theirs = test_records::MakeGroup('U', kSliver90 / 2 + 2000, 1);
    theirs->Known = 2;
    sub = test_records::MakeUnit(theirs, 'U');
    sub->Contact = 2;
    sub->Band = 3;
    sub->DamagePoints = 100;
    PlaceAt(sub, ship, 5);
    ActGroupPtr = ours;
    TarGroupPtr = theirs;
  }
  void TearDown() override {
    SetDialogInitHook(nullptr);
    ActGroupPtr = nullptr;
    TarGroupPtr = nullptr;
    Weapons::TearDown();
  }
  Group* ours = nullptr;
  Group* theirs = nullptr;
  Unit* ship = nullptr;
  Unit* sub = nullptr;
};

TEST_F(AttackKinds, ShipVsSubOpensTheAllocationInTheChosenMode) {
  AddMount(ship, Asw(100, 20, 0, 'D'), {10});
  AddMount(ship, Asw(100, 80, 0, 'S'), {2});
  std::vector<std::string> seen;
  // One hook serves two dialogs in turn: 143 is read, switched from radio 6 to 7 and accepted,
  // which opens the allocation, 132. Every other dialog is cancelled, so an unexpected one cannot
  // leave the test waiting.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    char text[64] = {};
    if (tpl->id == 143) {
      GetDlgItemText(dlg, 3, text, sizeof text);
      seen.push_back(text);
      seen.push_back(std::string(IsWindowEnabled(GetDlgItem(dlg, 6)) ? "6 on" : "6 off") +
                     (IsWindowEnabled(GetDlgItem(dlg, 7)) ? ", 7 on" : ", 7 off") +
                     (IsDlgButtonChecked(dlg, 6) == BST_CHECKED ? ", 6 checked" : ", 7 checked"));
      CheckRadioButton(dlg, 6, 7, 7);
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    } else if (tpl->id == 132) {
      ListView_GetItemText(GetDlgItem(dlg, 1152), 0, 1, text, sizeof text);
      seen.push_back(std::string("loaded ") + text);
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    } else {
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }
  });
  EXPECT_EQ(HandleDialog28(), -1);
  // Two entries come from dialog 143 and one from 132, so a count of three also shows that each
  // opened exactly once.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::string("Group ") + ours->Id + " vs. " + theirs->Id);
  EXPECT_EQ(seen[1], "6 on, 7 on, 6 checked");
  // The depth charge mount was given 10 rounds; one is planned on opening, which leaves 09.
  EXPECT_EQ(seen[2], "loaded 09") << "short-range ASW lists the depth charges, one round planned";
  EXPECT_EQ(SeavaneEventHead, nullptr);
}

TEST_F(AttackKinds, SubVsSubNamesItselfAndCancelGives33) {
  // The ship of the fixture is turned into a submarine, group and unit alike, and put in the same
  // band as the target.
  ours->Type = 'U';
  ship->Type = 'U';
  ship->Band = 3;
  AddMount(ship, Torpedo(200, 0, 60, 90), {4});
  std::string caption;
  std::vector<int> states;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    ASSERT_EQ(tpl->id, 142);
    char text[64] = {};
    GetWindowText(dlg, text, sizeof text);
    caption = text;
    // The vector holds enabled 6, enabled 7 and checked 7. The expected 0, 1, 1 means that radio 6
    // is off and the check has moved to 7.
    states = {IsWindowEnabled(GetDlgItem(dlg, 6)), IsWindowEnabled(GetDlgItem(dlg, 7)),
              int(IsDlgButtonChecked(dlg, 7))};
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(HandleDialog25(), 33);
  EXPECT_EQ(caption, "Sub .vs. Sub Attack ");
  EXPECT_EQ(states, (std::vector<int>{0, 1, 1})) << "only the torpedo in range: Torpedo Attack";
}

}  // namespace
