// The split and join orders: which joins are refused and why, the distances, the marking of
// the units that may move, the two lists and their rows, and the dialog run headless on small
// games of records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/SplitJoinDialog.h"
#include "platform/WinDialog.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/BattlesetParameters.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"

namespace {

// Common starting latitude for the groups built here. Because they begin at the same place, the
// distance between two of them comes only from the nm argument of Group_.
constexpr int32_t kLat = 0x1000000;

// LB_GETTEXT takes no buffer size, so a row has to fit in 63 characters. The buffer starts zeroed,
// so a row that isn't there reads as an empty string.
std::string ListRow(HWND dlg, int id, int row) {
  char text[64] = {};
  SendDlgItemMessage(dlg, id, LB_GETTEXT, WPARAM(row), LPARAM(text));
  return text;
}
int ListCount(HWND dlg, int id) { return int(SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0)); }
std::string ItemText(HWND dlg, int id) {
  char text[64] = {};
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}

// Copies the event's data bytes into a vector, so that a test can compare length and content in
// one EXPECT_EQ.
std::vector<uint8_t> Payload(const SeavaneEvent* e) {
  const EventData d = SeavaneEventData(e);
  return std::vector<uint8_t>(d.data, d.data + d.len);
}

// Fixture for tests that work on the global game records and pointers. Both SetUp and TearDown
// clear the records, so no test sees units or events from another.
class Mover : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    FriendlySide = 0;
    EnemySide = 1;
    // Event times are checked relative to this value.
    GameTime = 100000;
    TarGroupPtr = nullptr;
    EventBreakFlag = 0;
    // The tests that open real dialogs need the module handle and the registered resource tables,
    // since the dialogs are found there by number.
    hInst = GetModuleHandle(nullptr);
    RegisterProgramResourceTables();
  }
  void TearDown() override {
    // The hooks hold references to locals of the test body that has just ended, so they have to go
    // before another dialog could call them.
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    TarGroupPtr = nullptr;
    test_records::ClearGame();
  }
  // A group of type t whose picket ring is ring nm, with one unit of type u (t when 0) at its
  // centre; the group lies nm north of the reference point.
  static Group* Group_(char t, int ring = 16, int nm = 0, char u = 0) {
    Group* g = test_records::MakeGroup(t, kLat);
    // Bearing 0 is north, so the target of a test lies exactly nm from a group built with nm 0.
    // Zero leaves the group at the common starting point.
    if (nm) NewPos(&g->Lon, &g->Lat, 0, NM_DU(static_cast<int16_t>(nm)));
    // Zones[3] is the picket ring that the join distance is worked out from. It is one byte, so a
    // ring must stay below 256.
    g->Zones[3] = static_cast<uint8_t>(ring);
    Unit* unit = test_records::MakeUnit(g, u ? u : t);
    unit->DamagePoints = 40;
    // Flights need an air record because their size is counted in aircraft. Two is enough for a
    // lone flight to be split.
    if (unit->Type == 'A' || unit->Type == 'H') {
      unit->Air = alloc_AirRec();
      unit->Air->Count = unit->Air->CountStart = 2;
    }
    std::snprintf(unit->Name, sizeof unit->Name, "%c-%d", t, nm);
    return g;
  }
  // Adds a further unit to a group. The name is cut to 18 characters, and an air record is made
  // only when aircraft is not zero, so ships and bases are added without one.
  static Unit* Add(Group* g, char type, const char* name, int aircraft = 0) {
    Unit* u = test_records::MakeUnit(g, type);
    u->DamagePoints = 40;
    std::snprintf(u->Name, sizeof u->Name, "%.18s", name);
    if (aircraft) {
      u->Air = alloc_AirRec();
      u->Air->Count = u->Air->CountStart = static_cast<uint8_t>(aircraft);
    }
    return u;
  }
};

TEST_F(Mover, JoinsRefusedForTheKindsOfGroups) {
  struct Case {
    char active, target;
    bool refused;
  } cases[] = {
      {'b', 'a', true},  {'p', 'c', true},  {'M', 'S', true},  {'S', 'T', true},  {'U', 'A', true},
      {'H', 'U', true},  {'S', 'A', true},  {'A', 'S', true},  {'C', 'A', false}, {'A', 'C', false},
      {'R', 'H', false}, {'a', 'A', false}, {'A', 'b', false}, {'S', 'S', false}, {'S', 'p', false},
      {'U', 'S', false}, {'A', 'H', false},
  };
  // Both groups stand at the same spot, so distance can't refuse a join here and only the pair of
  // types decides. The records are cleared for each row, so the units of earlier rows don't pile
  // up.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.active) + " with " + c.target);
    test_records::ClearGame();
    Group* a = Group_(c.active);
    Group* t = Group_(c.target);
    const MoverCheck check = CheckUnitMover(a, t);
    EXPECT_EQ(JoinTypesRefused(a, t), c.refused);
    if (c.refused) {
      EXPECT_EQ(check.result, MoverCheck::Refused);
      EXPECT_STREQ(check.title, "Can't Join");
      EXPECT_EQ(check.text, "Sir, we are not able to join groups of this type!");
    } else {
      EXPECT_EQ(check.result, MoverCheck::Open) << check.text;
      // The total counts the units that may move on both sides together, here one from each group.
      EXPECT_EQ(check.total, 2);
    }
  }
}

TEST_F(Mover, ASinkingShipTargetIsRefusedSilently) {
  for (char t : {'S', 'U', 'C'}) {
    test_records::ClearGame();
    Group* a = Group_('S');
    Group* target = Group_(t);
    // A ship counts as sinking once its damage reaches its damage points. The types and the
    // distance would allow these joins, so the silent result comes from the damage alone.
    target->Units->Damage = target->Units->DamagePoints;
    EXPECT_EQ(CheckUnitMover(a, target).result, MoverCheck::Silent) << t;
  }
}

// The shortfall in the message is the distance apart less the allowed distance. A frigate group 25
// nm from a carrier group with a ring of 16 must close 25 - 16 = 9 nm. Two air groups with rings
// of 16 get only 8 nm, so at 10 nm they must close 2. An active air group reaches a carrier group
// at any distance tried here, but the reverse order is held to the ring: 200 - 16 = 184.
TEST_F(Mover, GroupsMustCloseToTheMainGroupsRing) {
  struct Case {
    const char* what;
    char active;
    int activeRing;
    char target;
    int targetRing;
    int apart;
    const char* text;  // null: the dialog opens
  } cases[] = {
      {"frigate to a carrier group", 'S', 8, 'C', 16, 25, "Sir, these groups must close 9 NM before they can join!"},
      {"a wide ship group to a port", 'S', 30, 'p', 16, 25, "Sir, these groups must close 5 NM before they can join!"},
      {"a ship group within a port's reach", 'S', 30, 'p', 16, 19, nullptr},
      {"two air groups", 'A', 16, 'A', 16, 10, "Sir, these groups must close 2 NM before they can join!"},
      {"two air groups close enough", 'A', 30, 'H', 30, 7, nullptr},
      {"an air group to a carrier group", 'A', 16, 'C', 16, 200, nullptr},
      {"a carrier group to an air group", 'C', 16, 'A', 16, 200, "Sir, these groups must close 184 NM before they can join!"},
      {"a narrow ring counts 8 nm", 'S', 2, 'S', 3, 10, "Sir, these groups must close 2 NM before they can join!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_records::ClearGame();
    // The active group stays at the starting point and the target is moved north by the full
    // separation.
    Group* a = Group_(c.active, c.activeRing);
    Group* t = Group_(c.target, c.targetRing, c.apart);
    const MoverCheck check = CheckUnitMover(a, t);
    if (c.text) {
      EXPECT_EQ(check.result, MoverCheck::Refused);
      EXPECT_STREQ(check.title, "Can't Join");
      EXPECT_EQ(check.text, c.text);
    } else {
      EXPECT_EQ(check.result, MoverCheck::Open) << check.text;
    }
  }
  // Asks for the limit itself and not the message. For a port it is 20 nm here, neither the ships'
  // ring of 30 nor the port's ring of 16.
  Group* ships = Group_('S', 30);
  Group* port = Group_('p', 16, 1);
  int32_t allowed = 0, measured = 0;
  JoinDistances(ships, port, &allowed, &measured);
  EXPECT_EQ(allowed, NM_DU(20));
}

TEST_F(Mover, MarkingLeavesBusyAircraftAndOtherFlagBitsAlone) {
  Group* carrier = Group_('C', 16, 0, 'C');
  Unit* ship = carrier->Units;
  // Bit 0 of Flags is the mark for a unit that may move. The other bits are set here to show that
  // marking leaves them as they were.
  ship->Flags = 0x40;
  Unit* launching = Add(carrier, 'A', "VF-2", 4);
  launching->AirState = 1;
  // Starts with the mark already set, so the check must clear it on a launching flight: 0x21
  // becomes 0x20, while the ship goes from 0x40 to 0x41.
  launching->Flags = 0x21;
  // With the flight busy, only the ship can move. A single ship can't be divided, so there is
  // nothing to split.
  const MoverCheck split = CheckUnitMover(carrier, nullptr);
  EXPECT_EQ(split.result, MoverCheck::Refused);
  EXPECT_STREQ(split.title, "Can't Split");
  EXPECT_EQ(split.text, "Sir, not enough units to split!");
  EXPECT_EQ(ship->Flags, 0x41);
  EXPECT_EQ(launching->Flags, 0x20);

  // Aircraft states that may move, on each side of a join.
  struct Case {
    uint8_t state;
    bool active, target, airTarget;
  } cases[] = {
      {0, true, true, true},   {1, false, false, true}, {2, false, false, true}, {3, false, false, true},
      {4, false, false, true}, {5, true, false, true},  {6, true, false, true},
  };
  // The second argument marks the group as the target of a join, and the third says that this
  // target is an air group. A flight in state 5 or 6 may leave the active group but not a target,
  // while an air target gives up its flights in every state listed. The ship is marked each time.
  for (const Case& c : cases) {
    launching->AirState = c.state;
    MarkMovingUnits(carrier, false, false);
    EXPECT_EQ(launching->Flags & 1, c.active ? 1 : 0) << int(c.state);
    MarkMovingUnits(carrier, true, false);
    EXPECT_EQ(launching->Flags & 1, c.target ? 1 : 0) << int(c.state);
    MarkMovingUnits(carrier, true, true);
    EXPECT_EQ(launching->Flags & 1, c.airTarget ? 1 : 0) << int(c.state);
    EXPECT_EQ(ship->Flags & 1, 1);
  }

  // A flight alone may be split; a join needs a unit on both sides.
  test_records::ClearGame();
  Group* air = Group_('A');
  // One unit is enough here because the flight holds two aircraft, which can be divided between
  // the groups.
  EXPECT_EQ(CheckUnitMover(air, nullptr).result, MoverCheck::Open);
  Group* ships = Group_('C');
  ships->Units->Type = 'C';
  // State 3 is busy for an active group but allowed for an air group that is the target, so the
  // same pair of groups opens one way round and is refused the other.
  air->Units->AirState = 3;
  const MoverCheck join = CheckUnitMover(ships, air);
  EXPECT_EQ(join.result, MoverCheck::Open) << "an air group's aircraft move to a carrier group";
  const MoverCheck busy = CheckUnitMover(air, ships);
  EXPECT_EQ(busy.result, MoverCheck::Refused);
  EXPECT_EQ(busy.text, "Sir, not enough units join!");
}

TEST_F(Mover, ListsKeepGroupOrderAndRowsShowWhatEachSideHolds) {
  // Ship rows begin with a type name from this table. Both ships below show entry 0, whatever
  // their group.
  std::snprintf(ShipType[0], sizeof ShipType[0], "CV");
  Group* active = Group_('C', 16, 0, 'C');
  std::snprintf(active->Units->Name, sizeof active->Units->Name, "Sovereign");
  Unit* flight = Add(active, 'A', "VF-11 Long Name Squadron", 4);
  Unit* idle = Add(active, 'S', "Idle");
  Group* target = Group_('S');
  Unit* tship = target->Units;
  std::snprintf(tship->Name, sizeof tship->Name, "%.18s", "An Extremely Long Name");
  Unit* base = Add(target, 'a', "Field");
  // The check has to run before the lists are made, because it sets the marks that MakeSplitLists
  // goes by.
  CheckUnitMover(active, target);
  idle->Flags = 0;  // not marked

  SplitItem* left = nullptr;
  SplitItem* right = nullptr;
  // Each marked unit gets one item in both lists, at the same position. The counts say which side
  // holds it: the left list starts with the active group's units and the right with the target's.
  MakeSplitLists(active, target, &left, &right);
  std::vector<Unit*> order;
  std::vector<int> leftCounts, rightCounts;
  for (SplitItem* l = left, *r = right; l && r; l = l->next, r = r->next) {
    EXPECT_EQ(l->unit, r->unit);
    order.push_back(l->unit);
    leftCounts.push_back(l->countNow);
    rightCounts.push_back(r->countNow);
    EXPECT_EQ(l->countStart, l->countNow);
    EXPECT_EQ(r->countStart, r->countNow);
  }
  EXPECT_EQ(order, (std::vector<Unit*>{active->Units, flight, tship, base}));
  // A ship or base counts 1 and a flight counts its aircraft. The side that doesn't hold the unit
  // has 0, and the unmarked ship appears in neither list.
  EXPECT_EQ(leftCounts, (std::vector<int>{1, 4, 0, 0}));
  EXPECT_EQ(rightCounts, (std::vector<int>{0, 0, 1, 1}));

  // MakeShipList2 fills rows at a fixed stride of kMoverRowLength + 1 characters, which is why a
  // two-dimensional array can be passed as one pointer.
  char rows[4][kMoverRowLength + 1];
  ASSERT_EQ(MakeShipList2(left, &rows[0][0]), 2);
  // A flight's name is cut or padded to 16 characters before its count. Ships and bases use five
  // characters for the type and 17 for the name.
  EXPECT_EQ(std::string(rows[1]), "VF-11 Long Name  x 4");
  EXPECT_EQ(std::string(rows[0]), "CV   Sovereign        ");
  ASSERT_EQ(MakeShipList2(right, &rows[0][0]), 2);
  EXPECT_EQ(std::string(rows[0]), "CV   An Extremely Long");
  EXPECT_EQ(std::string(rows[1]), "AFld Field            ");

  // The rows count only items with a count now; a base never moves, a flight moves its part.
  EXPECT_EQ(GetThisListItem(right, 0)->unit, tship);
  EXPECT_EQ(GetThisListItem(right, 1)->unit, base);
  EXPECT_EQ(GetThisListItem(right, 2), nullptr);
  EXPECT_EQ(GetThisListItem(right, -1), nullptr);
  EXPECT_EQ(MovableListItem(right, 1), nullptr);
  EXPECT_EQ(MovableListItem(right, 0)->unit, tship);
  SplitItem* f = MovableListItem(left, 1);
  ASSERT_NE(f, nullptr);
  // Shifting takes from the item's count and adds to the same unit's item in the other list: 4 and
  // 0 become 1 and 3.
  EXPECT_EQ(ShiftSplitCount(f, right, 3), 3);
  EXPECT_EQ(MakeShipList2(left, &rows[0][0]), 2);
  EXPECT_EQ(std::string(rows[1]), "VF-11 Long Name  x 1");
  EXPECT_EQ(FindMatchingSplitItem(f, right)->countNow, 3);
  // Five are asked for but one is left, so one moves. The flight's count is then 0 and its row is
  // gone from the left list.
  EXPECT_EQ(ShiftSplitCount(f, right, 5), 1) << "no more than it holds";
  EXPECT_EQ(GetThisListItem(left, 1), nullptr);
  // The caller owns both lists. Freeing also resets the pointer to null, so the same variables can
  // be used again below.
  FreeSplitList(&left);
  FreeSplitList(&right);
  EXPECT_EQ(left, nullptr);

  // A flight of 200 aircraft moves 200.
  test_records::ClearGame();
  Group* big = Group_('A');
  // 200 is more than a signed byte can hold, so this catches a count narrowed to one anywhere
  // between the lists and the row text.
  big->Units->Air->Count = 200;
  CheckUnitMover(big, nullptr);
  // A split has no target group, yet a right list is still made, with counts of 0 to shift into.
  MakeSplitLists(big, nullptr, &left, &right);
  EXPECT_EQ(ShiftSplitCount(left, right, 200), 200);
  EXPECT_EQ(right->countNow, 200);
  char row[kMoverRowLength + 1];
  MakeShipList2(right, row);
  EXPECT_EQ(std::string(row).substr(16), " x 200");
  FreeSplitList(&left);
  FreeSplitList(&right);
}

// The split of a flight: Move asks how many, both lists show the unit, OK posts the split.
TEST_F(Mover, SplittingAFlightAsksHowManyAndShowsItOnBothSides) {
  Group* air = Group_('A');
  Unit* flight = air->Units;
  flight->Air->Count = 4;
  std::snprintf(flight->Name, sizeof flight->Name, "Hammer");
  // UnitMover takes its groups from the global pointers. SetUp left TarGroupPtr null, which makes
  // this a split.
  ActGroupPtr = air;
  HWND mover = nullptr;
  std::string caption, before, button, prompt, proposed, afterLeft, afterRight, rightButton;
  int leftRows = -1, rightRows = -1;
  bool okEnabled = false, leftFocused = false;
  int step = 0;
  // Called for each dialog as it opens: 158 is the mover and 135 the question how many to move.
  // The answer is posted, not sent, so that it is handled after the dialog has finished opening.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 135) {
      prompt = ItemText(dlg, 4);
      proposed = ItemText(dlg, 5);
      SetDlgItemText(dlg, 5, "2");
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    } else if (tpl->id == 158) {
      mover = dlg;
      char text[64] = {};
      GetWindowText(dlg, text, sizeof text);
      caption = text;
      before = ListRow(dlg, 1242, 0);
      rightRows = ListCount(dlg, 1243);
      button = ItemText(dlg, 1244);
      okEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    }
  });
  // Plays the user while the modal dialog waits for input. It does nothing while the mover isn't
  // the active window, as when the question is on top, and step keeps each action from being
  // posted twice.
  WinTestSetIdleHook([&] {
    if (!IsWindow(mover) || GetActiveWindow() != mover) return;
    if (step == 0) {
      leftFocused = GetFocus() == GetDlgItem(mover, 1242);
      PostMessage(mover, WM_COMMAND, 1244, 0);
      step = 1;
    } else if (step == 1 && ListCount(mover, 1243) == 1) {
      leftRows = ListCount(mover, 1242);
      afterLeft = ListRow(mover, 1242, 0);
      afterRight = ListRow(mover, 1243, 0);
      // The button's caption follows the list that has the focus, so it is read again after the
      // focus moves to the right list.
      SetFocus(GetDlgItem(mover, 1243));
      rightButton = ItemText(mover, 1244);
      PostMessage(mover, WM_COMMAND, IDOK, 0);
      step = 2;
    }
  });
  EXPECT_EQ(UnitMover(), 1);
  EXPECT_EQ(caption, "Split Group");
  EXPECT_EQ(before, "Hammer           x 4");
  EXPECT_EQ(rightRows, 0);
  EXPECT_EQ(button, "&Move >>");
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(leftFocused) << "the left list has the focus";
  EXPECT_EQ(prompt, "To remove:");
  EXPECT_EQ(proposed, "4");
  EXPECT_EQ(leftRows, 1);
  EXPECT_EQ(afterLeft, "Hammer           x 2");
  EXPECT_EQ(afterRight, "Hammer           x 2");
  EXPECT_EQ(rightButton, "<< &Move");
  EXPECT_EQ(EventBreakFlag, 1);
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvSplitGroup);
  EXPECT_EQ(SeavaneEventHead->Group, air);
  EXPECT_EQ(SeavaneEventHead->Time, GameTime + 2);
  // The last two bytes are the unit's number and how many of its aircraft move.
  EXPECT_EQ(Payload(SeavaneEventHead), (std::vector<uint8_t>{1, flight->Number, 2}));
  EXPECT_EQ(flight->Air->Count, 4) << "the dialog itself changes nothing";
}

// A join moving the target's ship over from the right list; OK or Cancel with nothing moved
// posts nothing.
TEST_F(Mover, JoiningFromTheRightListAndClosingWithoutMoves) {
  Group* active = Group_('S');
  // Two nm apart is well inside the ring of 16, so distance doesn't refuse the join.
  Group* target = Group_('S', 16, 2);
  Add(target, 'S', "Second");
  ActGroupPtr = active;
  TarGroupPtr = target;
  HWND mover = nullptr;
  int step = 0;
  std::string caption;
  std::vector<int> presses = {IDOK};
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 158) return;
    mover = dlg;
    step = 0;
    char text[64] = {};
    GetWindowText(dlg, text, sizeof text);
    caption = text;
  });
  WinTestSetIdleHook([&] {
    if (!IsWindow(mover) || GetActiveWindow() != mover) return;
    if (step == 0) {
      SetFocus(GetDlgItem(mover, 1243));
      SendDlgItemMessage(mover, 1243, LB_SETCURSEL, 1, 0);
      // LB_SETCURSEL doesn't notify the parent window, so the selection change is sent by hand, as
      // a user's click would do.
      SendMessage(mover, WM_COMMAND, MAKEWPARAM(1243, LBN_SELCHANGE), LPARAM(GetDlgItem(mover, 1243)));
      PostMessage(mover, WM_COMMAND, 1244, 0);
      step = 1;
    } else if (step == 1 && ListCount(mover, 1242) == 2) {
      PostMessage(mover, WM_COMMAND, IDOK, 0);
      step = 2;
    }
  });
  EXPECT_EQ(UnitMover(), 1);
  EXPECT_EQ(caption, "Join Group");
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvJoinGroups);
  // A join is due at once, unlike a split, which is posted two seconds ahead.
  EXPECT_EQ(SeavaneEventHead->Time, GameTime);
  std::vector<uint8_t> expected = {1, 0};
  // The two groups follow as four bytes each, three characters of the id and a zero. The group
  // that gives up the ship comes first.
  for (const Group* g : {target, active})
    for (int i = 0; i < 4; ++i) expected.push_back(i < 3 ? uint8_t(g->Id[i]) : 0);
  expected.push_back(1);  // the second ship of the target
  expected.push_back(1);
  EXPECT_EQ(Payload(SeavaneEventHead), expected);

  // Nothing moved: OK posts nothing but still stops the event phase; Cancel neither.
  del_SeavaneEvent_list(SeavaneEventHead);
  SeavaneEventHead = nullptr;
  NoteSeavaneQueueChange();
  WinTestSetIdleHook(nullptr);
  for (int press : {IDOK, IDCANCEL}) {
    EventBreakFlag = 0;
    SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
      if (tpl->id == 158) PostMessage(dlg, WM_COMMAND, WPARAM(press), 0);
    });
    EXPECT_EQ(UnitMover(), press == IDOK ? 1 : 0);
    EXPECT_EQ(SeavaneEventHead, nullptr);
    EXPECT_EQ(EventBreakFlag, press == IDOK ? 1 : 0);
  }
}

}  // namespace
