// The group picker: which groups it lists, its rows and first selection, the symbol under a
// click, landing hosts, its staff messages, and a run with its own loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/GroupPicker.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MapWindows.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"

namespace {

// Holds the program-wide state these tests share: sides, the show-all flag, the active group and
// the highlighted group. A test first makes its groups, then has the picker build its list from
// them, and finally reads rows, flags or the selection back.
class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    FriendlySide = 0;
    EnemySide = 1;
    ShowAllFlag = false;
    GlobalGroupPtr = nullptr;
    hInst = GetModuleHandle(nullptr);
    RegisterProgramResourceTables();
  }
  // The hooks are lambdas that capture locals of a test by reference, so they must be gone before
  // the next test runs.
  void TearDown() override {
    ShowAllFlag = false;
    GlobalGroupPtr = nullptr;
    SetDialogInitHook(nullptr);
    WinTestSetIdleHook(nullptr);
    test_records::ClearGame();
  }
  // A group of one unit at a distance (DU, due south) from the reference point 1000000/0.
  Group* At(char type, uint8_t side, int32_t du, uint8_t known = 2) {
    Group* g = test_records::MakeGroup(type, 1000000 + du, side);
    g->Known = known;
    Unit* u = test_records::MakeUnit(g, type);
    u->DamagePoints = 100;
    return g;
  }
  // Builds the list without a dialog, then reads it row by row. FindScrollGroup gives null past
  // the last row, which ends the loop, so the result keeps the row order.
  std::vector<Group*> Listed(uint8_t filter) {
    BuildGroupScrollList(nullptr, filter, nullptr, nullptr, 0);
    std::vector<Group*> v;
    for (int row = 0; Group* g = FindScrollGroup(row); ++row) v.push_back(g);
    return v;
  }
  // Must run before a list is built, since the active group is the point distances are taken from.
  // It is itself a side 0 group, listed only when the filter has kPickActiveGroup.
  Group* Reference() {
    Group* act = test_records::MakeGroup('S', 1000000, 0);
    test_records::MakeUnit(act, 'S')->DamagePoints = 100;
    ActGroupPtr = act;
    return act;
  }
};

TEST_F(Picker, EligibilityBySideKnowledgeStateAndType) {
  Group* act = Reference();
  Group* friendA = At('S', 0, 1000);
  Group* enemyKnown = At('S', 1, 2000);
  // With Known at 0 this group is listed only while ShowAllFlag is set.
  Group* enemyUnknown = At('S', 1, 3000, 0);
  Group* sinking = At('S', 1, 4000);
  // Damage now equals DamagePoints, and no case below lists the group.
  sinking->Units->Damage = 100;
  Group* torpedo = At('T', 1, 5000);
  Group* missile = At('M', 1, 6000);
  Group* lateMissile = At('M', 1, 7000);
  // In this state the missile stays out even under kPickMissiles, unlike the one at 6000.
  lateMissile->Units->AirState = 8;
  struct Case {
    uint8_t filter;
    bool showAll;
    std::vector<Group*> listed;
  } cases[] = {
      {0, false, {friendA}},
      {0 | kPickActiveGroup, false, {act, friendA}},
      {1, false, {enemyKnown}},
      {1, true, {enemyKnown, enemyUnknown}},
      {1 | kPickMissiles, false, {enemyKnown, missile}},
      {kPickEitherSide, false, {friendA, enemyKnown}},
      {kPickEitherSide | kPickMissiles | kPickActiveGroup, false, {act, friendA, enemyKnown, missile}},
  };
  for (const Case& c : cases) {
    ShowAllFlag = c.showAll;
    EXPECT_EQ(Listed(c.filter), c.listed) << "filter " << int(c.filter) << (c.showAll ? " show all" : "");
  }
  ShowAllFlag = false;
  // Bit 0 of Flags marks a listed group. The torpedo was in no list, so its bit is clear; friendA
  // goes from 0x80 to 0x81. Listed(0) also replaces the former rows, so enemyKnown, present in the
  // last case, now has row -1.
  EXPECT_EQ(torpedo->Flags & 1, 0);
  friendA->Flags |= 0x80;  // the other flag bit is left alone
  Listed(0);
  EXPECT_EQ(friendA->Flags, 0x81);
  EXPECT_EQ(FindScrollGroup(5), nullptr);
  EXPECT_EQ(FindScrollRow(friendA), 0);
  EXPECT_EQ(FindScrollRow(enemyKnown), -1);
}

// The preset is the starting best, and only rows after it can replace it. With 50000, 30000, 40000
// and preset 0, row 1 wins and 40000 is not nearer. With 30000, 50000 and preset 1, row 1 stays
// although row 0 is nearer. Without a preset the nearest row wins, the first one on a tie.
TEST_F(Picker, TheFirstSelectionIsThePresetGroupOrALaterStrictlyNearerOne) {
  Reference();
  struct Case {
    std::vector<int32_t> du;
    int preset;  // row of GlobalGroupPtr, -1 none
    int16_t initial;
  } cases[] = {
      {{50000, 30000, 40000}, 0, 1},
      {{30000, 50000}, 1, 1},
      {{30000, 50000, 20000}, 1, 2},
      {{30000, 30000}, -1, 0},
      {{40000, 30000, 30000}, -1, 1},
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    // Clearing the game removes the former active group too, so each case needs a new one.
    Reference();
    // The master list is kept in colatitude order: the groups lie east of the reference point,
    // one sliver apart in colatitude, in the order of the case.
    std::vector<Group*> groups;
    for (size_t i = 0; i < c.du.size(); ++i) {
      Group* g = At('S', 1, int32_t(i) + 1);
      g->Lon = c.du[i];
      groups.push_back(g);
    }
    GlobalGroupPtr = c.preset >= 0 ? groups[size_t(c.preset)] : nullptr;
    int16_t initial = -1;
    EXPECT_EQ(BuildGroupScrollList(nullptr, 1, nullptr, &initial, 0), int16_t(c.du.size()));
    EXPECT_EQ(initial, c.initial) << "case with " << c.du.size() << " groups, preset " << c.preset;
  }
}

TEST_F(Picker, RowsTitlesAndTheSymbolUnderAClick) {
  Reference();
  Group* near = At('S', 1, 62100);  // 10 nm
  Group* far = At('C', 1, 124200);
  std::vector<std::string> rows;
  BuildGroupScrollList(nullptr, 1, nullptr, nullptr, 0, &rows);
  char noun[40];
  myGetObjectType(noun, near->ShownType, 1);
  ASSERT_EQ(rows.size(), 2u);
  // The noun and its colon are padded or cut to 16 characters, so the Id starts at column 16
  // whatever the length of the noun.
  EXPECT_EQ(rows[0].substr(0, 16), (std::string(noun) + ":" + std::string(16, ' ')).substr(0, 16));
  EXPECT_EQ(rows[0].substr(16), std::string(near->Id));
  rows.clear();
  Group* landing = test_records::MakeGroup('S', 1000000, 0);
  BuildGroupScrollList(nullptr, 1, landing, nullptr, 1, &rows);
  // With a landing group and the runway flag, a row has 16 + 3 + 10 = 29 characters.
  for (const std::string& r : rows) EXPECT_EQ(r.size(), 16 + 3 + 10u) << r;

  EXPECT_STREQ(PickerTitle(1, nullptr), "Select Enemy Target");
  EXPECT_STREQ(PickerTitle(1 | kPickMissiles, nullptr), "Select Group");
  EXPECT_STREQ(PickerTitle(1, landing), "Select Group for Landing");

  Listed(1);
  near->OpShown = far->OpShown = 1;
  near->OpX = 100, near->OpY = 100;
  far->OpX = 104, far->OpY = 100;
  // The symbols overlap: x 108 is the last column of near (100 + 8) and also lies within far,
  // which starts at 104. The earlier row wins; at 109 only far is left.
  EXPECT_EQ(PickerGroupAt(108, 106), near) << "the first marked group whose rectangle holds the point";
  EXPECT_EQ(PickerGroupAt(109, 100), far);
  EXPECT_EQ(PickerGroupAt(104, 107), nullptr);
  far->OpShown = 0;
  // Column 112 is 104 + 8, within far while it was shown, so the null comes from OpShown alone.
  EXPECT_EQ(PickerGroupAt(112, 100), nullptr) << "a group not drawn cannot be clicked";
}

TEST_F(Picker, AFreedGroupIsNoLongerHighlighted) {
  Group* g = At('S', 1, 1000);
  GlobalGroupPtr = g;
  while (g->Units) free_Unit(g->Units);
  // The units go first, then the group. Freeing the group must also clear GlobalGroupPtr, which
  // would otherwise point at freed memory.
  free_Group(g);
  EXPECT_EQ(GlobalGroupPtr, nullptr);
}

TEST_F(Picker, ShipsLookingForAHostAreJudgedByRunwayAlone) {
  // A group of ships as the landing group: its units are no aircraft, so no landing test is
  // made with them; without the runway flag nothing qualifies.
  Reference();
  At('S', 1, 1000);
  Group* ships = test_records::MakeGroup('S', 1000000, 1);
  test_records::MakeUnit(ships, 'S');
  SelectedLandingUnit = nullptr;
  EXPECT_EQ(BuildGroupScrollList(nullptr, 1, ships, nullptr, 0), 0);
  EXPECT_EQ(SelectedLandingUnit, nullptr);
  // With no aircraft to fail it, the landing test passes, so the empty list above comes from the
  // missing runway flag.
  EXPECT_TRUE(CanLandHere(ships, test_records::MakeGroup('A', 1000000, 0))) << "no aircraft to land";
}

TEST_F(Picker, NoEligibleGroupTellsThePlayerForAnEnemyFilter) {
  Reference();
  std::vector<std::string> texts;
  // The hook notes the template id and the message, then posts OK so that the dialog closes
  // without a player.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    char text[200] = {};
    GetDlgItemText(dlg, 1141, text, sizeof text);
    texts.push_back(std::to_string(tpl->id) + " " + text);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(GroupDialogScroll(1, nullptr, 0), nullptr);
  EXPECT_EQ(GroupDialogScroll(1 | kPickMissiles, nullptr, 0), nullptr);
  Group* landing = test_records::MakeGroup('A', 1000000, 0);
  EXPECT_EQ(GroupDialogScroll(1, landing, 0), nullptr);
  // Three calls give two messages: the filter with kPickMissiles returns null silently.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "128 Sir, there have been no enemy groups detected.");
  EXPECT_EQ(texts[1], "128 Sir, there are no groups in range that meet our landing requirements.");
}

// The picker runs its own loop: its first row selected and highlighted, a forwarded click picks
// a group by its symbol, OK returns it; Cancel returns none.
TEST_F(Picker, ARunPicksByListAndByClick) {
  Reference();
  Group* a = At('S', 1, 30000);
  Group* b = At('S', 1, 60000);
  a->OpShown = b->OpShown = 1;
  a->OpX = 50, a->OpY = 50;
  b->OpX = 200, b->OpY = 120;
  int step = 0;
  std::string title;
  int firstRow = -1, rowAfterClick = -1;
  uint8_t selecting = 0;
  // The step count runs on across both picker runs. Step 0 clicks and accepts in the first; later
  // steps cancel, which ends the second.
  WinTestSetIdleHook([&] {
    if (!IsWindow(hwndModeless)) return;
    HWND dlg = hwndModeless;
    switch (step++) {
      case 0: {
        char text[64] = {};
        GetDlgItemText(dlg, 100, text, sizeof text);
        title = text;
        firstRow = int(SendDlgItemMessage(dlg, 1143, LB_GETCURSEL, 0, 0));
        selecting = InGroupSelect;
        // Adding xGroupOffset makes the click match b's OpX of 200. SendMessage returns after the
        // click is handled, so the new row can be read at once.
        SendMessage(dlg, WM_LBUTTONDOWN, 0, MAKELPARAM(WORD(200 + xGroupOffset), WORD(118)));
        rowAfterClick = int(SendDlgItemMessage(dlg, 1143, LB_GETCURSEL, 0, 0));
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        break;
      }
      default:
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        break;
    }
  });
  EXPECT_EQ(GroupDialogScroll(1, nullptr, 0), b);
  EXPECT_EQ(title, "Select Enemy Target");
  EXPECT_EQ(firstRow, 0);
  EXPECT_EQ(rowAfterClick, 1);
  EXPECT_EQ(selecting, 1);
  EXPECT_EQ(InGroupSelect, 0);
  EXPECT_EQ(hwndModeless, nullptr);
  EXPECT_EQ(GlobalGroupPtr, b) << "the last selection stays";
  // Cancel returns null but leaves the highlight on b from the first run.
  EXPECT_EQ(GroupDialogScroll(1, nullptr, 0), nullptr);
  EXPECT_EQ(GlobalGroupPtr, b);
}

}  // namespace
