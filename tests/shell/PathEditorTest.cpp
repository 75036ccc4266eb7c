// The path editor run headless on small games of records: opening on a path or none, OK, Cancel,
// Clear and Revert with what they keep, orders given and edited while a point is marked, and the
// point commands with the Group window's new and inserted points.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogs/PathEditor.h"
#include "dialogs/PathEditorMap.h"
#include "dialogs/SpeedOrders.h"
#include "dialogs/StaffNoteDialog.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "resources/MenuTables.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapSymbols.h"
#include "shell/MenuCommands.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/Movement.h"
#include "sim/PathEditorState.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

// Text longer than 127 characters comes back cut, and a control that is empty or absent gives an
// empty string because the buffer starts zeroed.
std::string Text(HWND dlg, int id) {
  char text[128] = {};
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}
bool On(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
// SendMessage returns after the dialog has handled the command, so a test can read the result on
// its next line. No real click happens: a check box keeps its state, and a disabled button's
// command still reaches the dialog.
void Press(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
// Reads the order list as it is shown, top row first. LB_GETTEXT takes no buffer size, so the row
// texts have to stay under 64 characters.
std::vector<std::string> Rows(HWND dlg) {
  std::vector<std::string> rows;
  HWND list = GetDlgItem(dlg, kPathOrderList);
  const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char row[64] = {};
    SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(row));
    rows.emplace_back(row);
  }
  return rows;
}
// Gives LB_ERR (-1) when no row is selected, so a 0 really means the first row.
int Selected(HWND dlg) { return int(SendDlgItemMessage(dlg, kPathOrderList, LB_GETCURSEL, 0, 0)); }
int Count(const SeavaneEvent* e) {
  int n = 0;
  for (; e; e = e->Next) ++n;
  return n;
}
// A group without a path gives 0. The editor's own head, point 0, is a separate record and is not
// counted here.
int PathPoints(const Group* g) {
  int n = 0;
  for (const PathRec* p = g->Path; p; p = p->Next) ++n;
  return n;
}
// Answers 1 whatever it is asked. SetUp installs it as the message dialog hook so that no test
// waits for a user.
int16_t Yes(int) { return 1; }

// Gives each test one surface group with one unit, chosen as the active group, and takes the
// global hooks and records away again afterwards. Edit is the way into the dialog; the tests set
// up the path before it and check the written path after it.
class PathEditorDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    hInst = GetModuleHandle(nullptr);
    RegisterProgramResourceTables();
    // A fixed clock lets the tests work out the due time of a queued order exactly.
    GameTime = 100000;
    FriendlySide = 0;
    ActiveWindow = 3;
    group = test_records::MakeGroup('S', 0x1000000);
    group->Lon = 200000;
    Unit* u = test_records::MakeUnit(group, 'S');
    u->MaxSpeed = 20;
    group->MaxSpeed = 20;
    group->Speed = 10;
    ActGroupPtr = group;
    SetMessageDialogHook(Yes);
  }
  // The hooks are global and would outlive the test, so they are taken off here too. This also
  // runs when an ASSERT has ended a test early.
  void TearDown() override {
    WinTestSetIdleHook(nullptr);
    SetDialogInitHook(nullptr);
    SetMessageDialogHook(nullptr);
    test_records::ClearGame();
  }
  // A path of points n nm apart to the north.
  void NorthPath(int points, int nm = 20) {
    // The walk starts at the group itself and NewPos moves lat and lon on in place, so point k
    // lies k * nm from the group: two points at 20 nm put the last one 40 nm out. The points come
    // out in order only if the path was empty before.
    int32_t lat = group->Lat, lon = group->Lon;
    for (int i = 0; i < points; ++i) {
      NewPos(&lon, &lat, 0, NM_DU(int16_t(nm)));
      PathRec* p = alloc_PathRec(&group->Path);
      p->Lat = lat;
      p->Lon = lon;
    }
  }
  // Counts from 1, like the editor's point numbers. For Point(3) the loop steps twice, at n = 3
  // and n = 2, and stops on the third record. Past the end of the path the answer is null.
  PathRec* Point(int n) {
    PathRec* p = group->Path;
    while (p && n-- > 1) p = p->Next;
    return p;
  }
  // Opens the editor, runs the script once inside it and closes it with close (no close: the
  // script closes it).
  void Edit(const std::function<void(HWND)>& script, int close) {
    bool ran = false;
    // PathEditor does not return until the dialog closes, so the script has to run from the idle
    // hook while the editor waits for messages. The hook may fire before the window exists and
    // again after the script, hence both tests on entry.
    WinTestSetIdleHook([&] {
      if (ran || !IsWindow(hwndOrdersDlg)) return;
      // Set before the script is called, not after: a script that opens another dialog makes the
      // program idle again, and the hook would otherwise start the script a second time inside
      // itself.
      ran = true;
      HWND dlg = hwndOrdersDlg;
      script(dlg);
      // Posted, so the editor closes from its own message loop after the hook has returned. The
      // window is tested again because the script may have closed it already.
      if (close && IsWindow(dlg)) PostMessage(dlg, WM_COMMAND, WPARAM(close), 0);
    });
    PathEditor(&group->Path);
    WinTestSetIdleHook(nullptr);
    EXPECT_TRUE(ran);
    // These hold after OK and Cancel alike: the editor leaves no window, no copy of the path and
    // no drawing routine behind for the map to use.
    EXPECT_EQ(hwndOrdersDlg, nullptr);
    EXPECT_EQ(InPathEditor, 0);
    EXPECT_EQ(PathEditHead, nullptr);
    EXPECT_EQ(DisplayProc, nullptr);
  }
  Group* group = nullptr;
};

// With no path to copy, the editor still has its head, which stands for the group's position as
// point 0. There is nothing before or after it and no order on it, so the six buttons for those
// are off, while Clear, Revert and New Legs stay on.
TEST_F(PathEditorDialog, AGroupWithoutAPathMarksItsHeadAndOkStillWritesIt) {
  std::map<std::string, std::string> seen;
  std::map<int, bool> on;
  Edit(
      [&](HWND dlg) {
        EXPECT_EQ(InPathEditor, 1);
        EXPECT_EQ(CurrentLegPtr, PathEditHead);
        EXPECT_EQ(CurrentLegNum, 0);
        EXPECT_EQ(DisplayProc, DrawPath);
        for (int id : {kPathPrev, kPathInsert, kPathDeletePoint, kPathNext, kPathEditOrder, kPathDeleteOrder, kPathClear,
                       kPathRevert, kPathNewLegs})
          on[id] = On(dlg, id);
        seen["title"] = Text(dlg, kPathTitle);
        seen["point"] = Text(dlg, kPathPointTitle);
        seen["distance"] = Text(dlg, kPathDistance);
        seen["label"] = Text(dlg, 1217);
        // An order given at the head runs when OK makes the head the path's first point.
        GiveStaffNote(group, nullptr, "At the start", 60);
        // While the editor is open an order joins the marked point, here the head, and must not
        // reach the event queue yet.
        EXPECT_EQ(SeavaneEventHead, nullptr);
      },
      IDOK);
  for (int id : {kPathPrev, kPathInsert, kPathDeletePoint, kPathNext, kPathEditOrder, kPathDeleteOrder})
    EXPECT_FALSE(on[id]) << id;
  for (int id : {kPathClear, kPathRevert, kPathNewLegs}) EXPECT_TRUE(on[id]) << id;
  EXPECT_EQ(seen["title"], std::string("Entering Path -- Surface Group ") + group->Id);
  EXPECT_EQ(seen["point"], "Orders for Point #0");
  EXPECT_EQ(seen["distance"], "Cumulative Distance to Point #0: 0 nm");
  EXPECT_EQ(seen["label"], "Path Point Order List");
  EXPECT_EQ(group->Path, nullptr) << "the head was reached at once";
  ASSERT_NE(SeavaneEventHead, nullptr) << "and its order queued";
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvStaffNote);
  // With GameTime at 100000 the note falls due at 100060, the 60 being the delay given in the
  // script.
  EXPECT_EQ(SeavaneEventHead->Time, GameTime + 60);
}

TEST_F(PathEditorDialog, OkUnchangedRewritesThePathAndSteersForItsFirstPoint) {
  NorthPath(2);
  PathRec* first = Point(1);
  GiveStaffNote(group, nullptr, "", 0);  // queued: a path event is attached below instead
  // Takes the note out of the queue and hangs it on point 2. The queue is told of the change made
  // behind its back, and Next is cut so that the note belongs to one list alone.
  SeavaneEvent* note = SeavaneEventHead;
  SeavaneEventHead = nullptr;
  NoteSeavaneQueueChange();
  note->Next = nullptr;
  Point(2)->Events = note;
  // Copied now because OK frees the old records; reading them through first afterwards would touch
  // freed memory.
  const int32_t lat1 = first->Lat, lon1 = first->Lon;
  // The start heading differs from the expected one, so a Course of 0 at the end shows that OK
  // really steered the group.
  group->CourseSliver = 0x4000000;  // heading south
  std::string distance, point;
  bool next = true;
  Edit(
      [&](HWND dlg) {
        // The editor opens with the last point marked, not the head, which is also why Next is
        // off.
        EXPECT_EQ(CurrentLegNum, 2);
        point = Text(dlg, kPathPointTitle);
        distance = Text(dlg, kPathDistance);
        next = On(dlg, kPathNext);
        EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"Staff Note"}));
        // The first order of a newly marked point is selected without a click, and that is what
        // turns the edit and delete buttons on.
        EXPECT_EQ(Selected(dlg), 0);
        EXPECT_TRUE(On(dlg, kPathEditOrder));
        EXPECT_TRUE(On(dlg, kPathDeleteOrder));
      },
      IDOK);
  EXPECT_EQ(point, "Orders for Point #2");
  EXPECT_EQ(distance, "Cumulative Distance to Point #2: 40 nm");
  EXPECT_FALSE(next);
  EXPECT_FALSE(IsValidPtr(first)) << "the path is made anew";
  ASSERT_EQ(PathPoints(group), 2);
  EXPECT_EQ(group->Path->Lat, lat1);
  EXPECT_EQ(group->Path->Lon, lon1);
  EXPECT_EQ(Count(group->Path->Events), 0);
  EXPECT_EQ(Count(group->Path->Next->Events), 1);
  EXPECT_EQ(SeavaneEventType(group->Path->Next->Events), kEvStaffNote);
  EXPECT_EQ(group->Course, 0) << "the head reached, the group steers north for point 1";
  // The note stays on point 2: just the head has been reached, and a point's orders are not queued
  // before the group gets there.
  EXPECT_EQ(SeavaneEventHead, nullptr);
}

// Clear, Revert, OK and Cancel on an air group with a queued air attack and intercept.
TEST_F(PathEditorDialog, ClearRevertOkAndCancelKeepWhatTheyShould) {
  // One row is a list of buttons to press, the button that closes the editor and the state
  // expected then. The editor works on a copy, so Cancel must leave the original records whatever
  // was pressed, while OK replaces them with new ones.
  struct Case {
    const char* what;
    std::vector<int> commands;
    int close;
    int points;       // path points after the close (OK: the head is reached at once)
    bool eventsKept;  // the queued types 24 and 28
    // True when the PathRec addresses from before the edit are still valid afterwards, which is so
    // for Cancel and not for OK.
    bool sameRecords;
    // The unit starts at 3. It falls to 0 in the one case where OK leaves an empty path, the same
    // case that drops the two queued events.
    uint8_t airState;
  } cases[] = {
      {"clear, revert, OK", {kPathClear, kPathRevert}, IDOK, 3, true, false, 3},
      {"clear, OK", {kPathClear}, IDOK, 0, false, false, 0},
      {"clear, cancel", {kPathClear}, IDCANCEL, 3, true, true, 3},
      {"delete, clear, revert, cancel", {kPathDeletePoint, kPathClear, kPathRevert}, IDCANCEL, 3, true, true, 3},
      {"delete, OK", {kPathDeletePoint}, IDOK, 2, true, false, 3},
      {"prev, delete, OK", {kPathPrev, kPathDeletePoint}, IDOK, 2, true, false, 3},
  };
  for (const Case& c : cases) {
    // Starts from empty records in each case, since the one before may have freed path points,
    // events or the air state. The fixture's group pointer has to be set anew with them.
    test_records::ClearGame();
    group = test_records::MakeGroup('A', 0x1000000);
    group->Lon = 200000;
    Unit* u = test_records::MakeUnit(group, 'A');
    u->AirState = 3;
    ActGroupPtr = group;
    NorthPath(3);
    PathRec* second = Point(2);
    PathRec* last = Point(3);
    alloc_SeavaneEvent(second)->Group = group;  // an order of point 2
    // Kept by value, because last and second are dangling after an OK.
    const int32_t lastLat = last->Lat, secondLat = second->Lat;
    test_records::QueueEvent(group, 0xFF, kEvAirAttack, GameTime + 100);
    test_records::QueueEvent(group, 0xFF, kEvIntercept, GameTime + 200);
    Edit([&](HWND dlg) {
      for (int id : c.commands) Press(dlg, id);
    }, c.close);
    EXPECT_EQ(PathPoints(group), c.points) << c.what;
    EXPECT_EQ(Count(SeavaneEventHead), c.eventsKept ? 2 : 0) << c.what;
    // IsValidPtr looks at the pointer itself, so it may be asked about a record that OK has freed.
    EXPECT_EQ(IsValidPtr(last), c.sameRecords) << c.what;
    EXPECT_EQ(u->AirState, c.airState) << c.what;
    if (c.sameRecords) {
      EXPECT_EQ(Point(2), second) << c.what;
      EXPECT_EQ(Count(second->Events), 1) << c.what;
    } else if (c.points == 3) {
      EXPECT_EQ(Point(3)->Lat, lastLat) << c.what;
      EXPECT_EQ(Count(Point(2)->Events), 1) << c.what << ": the order of point 2 is back";
    } else if (c.points == 2) {
      // The plain delete acts on point 3, marked on opening, and leaves point 2 last. With Prev
      // first, point 2 is deleted and the old point 3 moves up to second place, so the number of
      // commands tells which latitude to expect.
      const bool lastGone = c.commands.size() == 1;  // Delete on the last point, else on point 2
      EXPECT_EQ(Point(2)->Lat, lastGone ? secondLat : lastLat) << c.what;
    }
  }
}

// The distance is the sum of the legs up to the marked point: 3 * 30 = 90 nm, then 60 one step
// back, and 0 at the head.
TEST_F(PathEditorDialog, MarkedPointsNumbersAndTheDistanceAsThePointsAreWalked) {
  NorthPath(3, 30);
  std::vector<std::string> texts;
  Edit(
      [&](HWND dlg) {
        texts.push_back(Text(dlg, kPathDistance));
        Press(dlg, kPathPrev);
        texts.push_back(Text(dlg, kPathDistance));
        EXPECT_TRUE(On(dlg, kPathNext));
        Press(dlg, kPathPrev);
        Press(dlg, kPathPrev);
        texts.push_back(Text(dlg, kPathDistance));
        EXPECT_FALSE(On(dlg, kPathPrev));
        // Press gets through although Prev is disabled, so the handler itself has to refuse to
        // step before the head.
        Press(dlg, kPathPrev);  // nothing before the head
        EXPECT_EQ(CurrentLegNum, 0);
        Press(dlg, kPathNext);
        texts.push_back(Text(dlg, kPathPointTitle));
      },
      IDCANCEL);
  EXPECT_EQ(texts, (std::vector<std::string>{"Cumulative Distance to Point #3: 90 nm",
                                             "Cumulative Distance to Point #2: 60 nm",
                                             "Cumulative Distance to Point #0: 0 nm", "Orders for Point #1"}));
}

TEST_F(PathEditorDialog, AnOrderGivenWhilePointTwoIsMarkedJoinsPointTwo) {
  NorthPath(3);
  std::vector<std::string> rows;
  int countBefore = -1, countAfter = -1;
  bool editOn = true, deleteOn = true;
  // Runs as each dialog is set up. OK is posted so that it arrives when the dialog is ready for
  // it. The editor's own template is not matched, so the editor stays open.
  SetDialogInitHook([](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id == 126) SetDlgItemText(dlg, kStaffNoteField, "Report");
    if (tpl->id == 126 || tpl->id == 140) PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  Edit(
      [&](HWND dlg) {
        Press(dlg, kPathPrev);
        // A failed ASSERT in here leaves the script and not the test; Edit still closes the
        // editor.
        ASSERT_EQ(CurrentLegNum, 2);
        countBefore = CurrentLegPtr->count;
        // Goes through the menu, as a user's order would. The note dialog opens inside the script
        // and is answered by the init hook before this call returns.
        MenuOrders(40017, nullptr);
        countAfter = CurrentLegPtr->count;
        rows = Rows(dlg);
        EXPECT_EQ(SeavaneEventHead, nullptr) << "not queued";
        EXPECT_TRUE(IsWindowEnabled(dlg)) << "enabled again after the order";
        // Deleting the only listed order empties the list and disables both order buttons.
        Press(dlg, kPathNext);
        // Coming back to point 2 fills the list again with its first row selected, which is the
        // row deleted next.
        Press(dlg, kPathPrev);
        EXPECT_EQ(Selected(dlg), 0);
        Press(dlg, kPathDeleteOrder);
        editOn = On(dlg, kPathEditOrder);
        deleteOn = On(dlg, kPathDeleteOrder);
        EXPECT_TRUE(Rows(dlg).empty());
        // Given again after the deletion, so that OK has one order to write. Finding one event on
        // point 2 and not two shows that the first note was really gone.
        MenuOrders(40017, nullptr);
      },
      IDOK);
  EXPECT_EQ(countBefore, 0);
  EXPECT_EQ(countAfter, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Staff Note"}));
  EXPECT_FALSE(editOn);
  EXPECT_FALSE(deleteOn);
  ASSERT_EQ(PathPoints(group), 3);
  EXPECT_EQ(Count(Point(1)->Events), 0);
  ASSERT_EQ(Count(Point(2)->Events), 1);
  EXPECT_EQ(Count(Point(3)->Events), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(Point(2)->Events->Data), "Report");
}

TEST_F(PathEditorDialog, EditingAnOrderKeepsItsRowAndRewritesIt) {
  test_annexes::ResidentAnnexes db;
  const uint16_t cls = db.add(kShipAnnex);
  db.rec(cls)[5] = 30;
  group->Units->Class = cls;
  NorthPath(1);
  // The note is attached before the speed order, so it takes row 0 and the speed order row 1. The
  // test needs two rows to tell a kept selection from one set back to the top.
  for (uint8_t type : {kEvStaffNote, kEvAltSpeed}) {
    SeavaneEvent* e = alloc_SeavaneEvent(group->Path);
    e->Group = group;
    e->Flags = type;
    set_SeavaneEvent_data(e, type == kEvAltSpeed ? NewAltSpeedOrder(10, 0xFF, 0xFF) : NewStaffNote("x"));
  }
  SetDialogInitHook([](HWND dlg, const DialogTemplate* tpl) {
    // 155 is the editor itself. Posting OK to it here would close it before the script had run.
    if (tpl->id == 155) return;
    if (tpl->id == 133) {
      // The dialog must open on the order's own speed, the 10 it was made with, before 16 replaces
      // it.
      EXPECT_EQ(Text(dlg, kShipSpeedField), "10");
      SetDlgItemText(dlg, kShipSpeedField, "16");
    }
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  int selected = -1;
  std::vector<std::string> rows;
  Edit(
      [&](HWND dlg) {
        EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"Staff Note", "Set Speed"}));
        SendDlgItemMessage(dlg, kPathOrderList, LB_SETCURSEL, 1, 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the editor has to be told of the new row by
        // hand.
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(kPathOrderList, LBN_SELCHANGE), 0);
        Press(dlg, kPathEditOrder);
        selected = Selected(dlg);
        rows = Rows(dlg);
      },
      IDOK);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Staff Note", "Set Speed"}));
  // The head was reached at OK: the point is the first of the path.
  ASSERT_EQ(PathPoints(group), 1);
  // The edited order keeps second place on the point as well as in the list, so it is found behind
  // the note.
  SeavaneEvent* speed = group->Path->Events->Next;
  AltSpeed o;
  ASSERT_TRUE(ReadAltSpeed(speed, &o));
  EXPECT_EQ(o.knots, 16);
  EXPECT_EQ(SeavaneEventHead, nullptr) << "an edited order is not posted";
}

TEST_F(PathEditorDialog, NewLegsAndInsertionsFromTheGroupWindow) {
  NorthPath(2);
  std::map<std::string, std::string> seen;
  std::vector<bool> buttons;
  int32_t addLat = 0, addLon = 0, insLat = 0, insLon = 0;
  Edit(
      [&](HWND dlg) {
        Press(dlg, kPathPrev);
        Press(dlg, kPathPrev);
        ASSERT_EQ(CurrentLegNum, 0);
        // "Enter New Legs" marks the last point.
        CheckDlgButton(dlg, kPathNewLegs, BST_CHECKED);
        // Press does not toggle the box, so it is checked beforehand for the editor to find it in
        // its new state.
        Press(dlg, kPathNewLegs);
        EXPECT_EQ(NewLegFlag, 1);
        EXPECT_EQ(CurrentLegNum, 2);
        seen["prompt"] = Text(dlg, kPathPrompt);
        // While new legs are being entered the four point buttons are all off, so the mark stays
        // at the end of the path.
        for (int id : {kPathPrev, kPathInsert, kPathDeletePoint, kPathNext}) buttons.push_back(On(dlg, id));
        // What the Group window does on a click: a point after the marked one, then 1217.
        addLat = CurrentLegPtr->Lat - 5000;
        addLon = CurrentLegPtr->Lon;
        PathEditRec* added = AddPathEditRec(CurrentLegPtr, addLat, addLon);
        // The sender keeps the number in step: the message carries the new record to be marked,
        // and the count is raised before it is sent, here from 2 to 3.
        ++CurrentLegNum;
        SendMessage(dlg, WM_COMMAND, kPathCmdNewLeg, LPARAM(added));
        EXPECT_EQ(CurrentLegPtr, added);
        seen["point"] = Text(dlg, kPathPointTitle);
        CheckDlgButton(dlg, kPathNewLegs, BST_UNCHECKED);
        Press(dlg, kPathNewLegs);
        EXPECT_EQ(NewLegFlag, 0);
        EXPECT_EQ(Text(dlg, kPathPrompt), "");
        // Insert before point 3 (the new one); a click outside cancels first.
        Press(dlg, kPathInsert);
        EXPECT_EQ(ready_to_insert, 1);
        // Insertion shares the check box with New Legs but not its flag: the box shows as checked
        // while NewLegFlag stays 0.
        EXPECT_EQ(NewLegFlag, 0);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kPathNewLegs), BST_CHECKED);
        seen["insert prompt"] = Text(dlg, kPathPrompt);
        // A null record means that no point was placed. The insertion ends, the box is cleared and
        // the old mark stays.
        SendMessage(dlg, WM_COMMAND, kPathCmdInserted, 0);
        EXPECT_EQ(ready_to_insert, 0);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kPathNewLegs), BST_UNCHECKED);
        EXPECT_EQ(CurrentLegPtr, added);
        Press(dlg, kPathInsert);
        insLat = CurrentLegPtr->Lat + 1000;
        insLon = CurrentLegPtr->Lon + 1000;
        // New records go in after the one named, so naming the marked point's predecessor places
        // this one just before the mark.
        PathEditRec* inserted = AddPathEditRec(CurrentLegPtr->prev, insLat, insLon);
        SendMessage(dlg, WM_COMMAND, kPathCmdInserted, LPARAM(inserted));
        EXPECT_EQ(CurrentLegPtr, inserted);
        // The inserted point takes over number 3 and the marked one becomes 4, so unlike a new leg
        // this needs no change of CurrentLegNum.
        EXPECT_EQ(CurrentLegNum, 3);
        EXPECT_EQ(ready_to_insert, 0);
        EXPECT_EQ(Text(dlg, kPathPrompt), "");
        // A pending insertion is given up by Clear: no point can go before the head.
        Press(dlg, kPathInsert);
        // Revert ends the pending insertion and throws away both points added so far, going from
        // four points to the original two with the last one marked.
        Press(dlg, kPathRevert);
        EXPECT_EQ(ready_to_insert, 0);
        EXPECT_EQ(CurrentLegNum, 2) << "reverted to the two points";
        Press(dlg, kPathNext);  // at the last point: nothing
        EXPECT_EQ(CurrentLegNum, 2);
        // New legs again, a point, and OK with the box still checked.
        CheckDlgButton(dlg, kPathNewLegs, BST_CHECKED);
        Press(dlg, kPathNewLegs);
        PathEditRec* more = AddPathEditRec(CurrentLegPtr, addLat, addLon);
        // The new leg is point 3 at first. The insertion before it then pushes it to 4, which
        // gives the order checked after OK.
        ++CurrentLegNum;
        SendMessage(dlg, WM_COMMAND, kPathCmdNewLeg, LPARAM(more));
        PathEditRec* insertedAgain = AddPathEditRec(more->prev, insLat, insLon);
        SendMessage(dlg, WM_COMMAND, kPathCmdInserted, LPARAM(insertedAgain));
      },
      IDOK);
  EXPECT_EQ(seen["prompt"], "Click to Add a New Point");
  EXPECT_EQ(buttons, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(seen["point"], "Orders for Point #3");
  EXPECT_EQ(seen["insert prompt"], "Click to Insert A Point Before The Marked Point");
  ASSERT_EQ(PathPoints(group), 4) << "the two points, the inserted one and the new leg";
  EXPECT_EQ(Point(3)->Lat, insLat);
  EXPECT_EQ(Point(4)->Lat, addLat);
  // OK has to end the New Legs mode itself, since the box was never unchecked.
  EXPECT_EQ(NewLegFlag, 0);
}

}  // namespace
