// The Weapons Allocation: what the loaded list says of each load against a target, moving rounds
// between loads and targets, the rows kept after a refill, and the dialog from opening to Execute.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/AttackPlanning.h"
#include "combat/WeaponDelivery.h"
#include "dialogs/MountLists.h"
#include "dialogs/WeaponsAllocation.h"
#include "platform/WinModule.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "sim/EventQueue.h"
#include "state/DisplayNames.h"
#include "tests/shell/AllocationFixture.h"

namespace {


// Checks how loads are offered, allocated and turned into an attack, first through the list
// functions and then through the dialog. Entry chains loads onto the fixture's list;
// MakeSourceList judges them for one attacker and target, marks each of that attacker's loads as
// usable or not, and returns the row texts. AllocateRound and DeallocateRound then move single
// rounds by row number, so the rows are refilled before a row number is relied on. Two supplies
// the two-digit unit number that begins the unit and allocation rows.
std::string Two(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

class Allocation : public allocation_fixture::AllocationTest {
 protected:
  void SetUp() override {
    AllocationTest::SetUp();
    wanted_type = 'S';
  }
  // Appends a load to the end of the list, for the fixture's ship unless another unit is given.
  // The nodes come from new and are released through DeleteMountList.
  MountEntry* Entry(char kind, const char* name, uint16_t rounds, uint16_t maxRange, uint8_t flags = 0,
                    Unit* unit = nullptr) {
    auto* e = new MountEntry;
    e->unit = unit ? unit : ship;
    e->kind = kind;
    std::snprintf(e->name, sizeof e->name, "%s", name);
    e->rounds = rounds;
    e->maxRange = maxRange;
    e->flags = flags;
    // Walking the address of the link rather than the node lets an empty list need no case of its
    // own.
    MountEntry** link = &list;
    int ordinal = 0;
    while (*link) {
      link = &(*link)->next;
      ++ordinal;
    }
    // The mount number is the count of entries already in the list, whichever unit they belong to.
    e->mount = uint16_t(ordinal);
    *link = e;
    return e;
  }
};

TEST_F(Allocation, TheLoadedRowSaysWhyALoadCannotBeFired) {
  // A maximum range of 0 leaves the reach to the line of sight, limited by losCap.
  MountEntry* sight = Entry('M', "Sightline", 2, 0, kEntryAntiShip);
  sight->losCap = 1000;
  MountEntry* fish = Entry('T', "Fishtail", 3, 200);
  MountEntry* ssm = Entry('M', "Longbow", 4, 400, kEntryAntiShip);
  // The target at range 20 lies inside this minimum and the ones at 100 lie outside it.
  ssm->minRange = 30;
  MountEntry* shore = Entry('M', "Shorebreaker", 1, 400, kEntryShore);
  Unit* sonarOnly = Target('S', 2, 100, 0);
  Unit* uncertain = Target('S', 4, 100);
  Unit* sub = Target('U', 2, 100);
  Unit* near = Target('S', 2, 20);
  Unit* far = Target('S', 2, 500);
  Unit* base = Target('b', 2, 100);
  // After the tab a row has either the free rounds or the reason for refusal. A usable byte of 1
  // goes with a row that ends in a count.
  struct Case {
    Unit* target;
    std::vector<std::string> rows;
    std::vector<int> usable;  // usable bytes of the four entries afterwards
  } cases[] = {
      {sonarOnly,
       {"Sightline       \tRadar Not On", "Fishtail     Not Ship Capable", "Longbow           \t04",
        "Shorebreaker    \tNot Capable"},
       {0, 0, 1, 0}},
      {uncertain,
       {"Sightline       \tNo BOL Attack", "Fishtail     Not Ship Capable", "Longbow           \t04",
        "Shorebreaker    \tNot Capable"},
       {0, 0, 1, 0}},
      // Out of sight at band 3 for the sight-limited missile.
      {sub, {"Sightline       \tOut of Range", "Fishtail          \t03", "Longbow           \t04",
             "Shorebreaker    \tNot Capable"}, {0, 1, 1, 0}},
      {near, {"Sightline         \t02", "Fishtail     Not Ship Capable", "Longbow     \tInside Min Range",
              "Shorebreaker    \tNot Capable"}, {1, 0, 0, 0}},
      {far, {"Sightline       \tOut of Range", "Fishtail     Not Ship Capable", "Longbow         \tOut of Range",
             "Shorebreaker    \tNot Capable"}, {0, 0, 0, 0}},
      {base, {"Sightline       \tNot Capable", "Fishtail          \t03", "Longbow         \tNot Capable",
              "Shorebreaker      \t01"}, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeSourceList(list, ship, c.target), c.rows) << c.target->Type << " " << int(c.target->Number);
    std::vector<int> usable;
    // The same entries serve every case, so the bytes must be cleared as well as set: Sightline is
    // usable for the near target and must be 0 again for the far one.
    for (MountEntry* e = list; e; e = e->next) usable.push_back(e->usable);
    EXPECT_EQ(usable, c.usable) << c.target->Type << " " << int(c.target->Number);
  }
  // The target at 20 was within reach under the cap of 1000.
  sight->losCap = 10;  // a cap below the line of sight limits the reach
  EXPECT_EQ(MakeSourceList(list, ship, near)[0], "Sightline       \tOut of Range");
  (void)fish;
  (void)shore;
}

TEST_F(Allocation, AnAircraftFiresMissilesWithoutAntiShipFlagsAtShips) {
  Group* air = test_records::MakeGroup('A', kSliver90 / 2);
  Unit* plane = test_records::MakeUnit(air, 'A');
  plane->Band = 12;
  // Both loads lack the anti-ship flag and differ only in their unit. Each attacker is offered its
  // own load alone, so one row comes back although the list has two.
  Entry('M', "Rocket", 2, 400, 0, plane);
  Entry('M', "Rocket", 2, 400, 0, ship);
  Unit* t = Target('S', 2, 100);
  // At 100 the range of 400 cannot be what refuses the ship's load.
  PlaceAt(plane, t, 100);
  EXPECT_EQ(MakeSourceList(list, plane, t), std::vector<std::string>{"Rocket            \t02"});
  EXPECT_EQ(MakeSourceList(list, ship, t), std::vector<std::string>{"Rocket          \tNot Capable"});
}

TEST_F(Allocation, AimPointsTakeOnlyBearingOnlyMissilesAndSubmergedBandsSeeNothing) {
  Entry('M', "Plain", 2, 400, kEntryAntiShip);
  Entry('M', "Pointer", 2, 400, kEntryAntiShip | kEntryBearingOnly);
  Group* tempGroup = nullptr;
  Unit* temp = nullptr;
  // The call hands back a unit and a group of its own, and the test disposes of both.
  create_temp_BO_victim(&tempGroup, &temp);
  PlaceAt(temp, ship, 100);
  EXPECT_EQ(MakeSourceList(list, ship, temp),
            (std::vector<std::string>{"Plain           \tNo BOL Attack", "Pointer           \t02"}));
  DisposPtr(temp);
  DisposPtr(tempGroup);
  // A submerged attacker: no line of sight, and no read outside the table.
  DeleteMountList(list);
  // Entry walks from this pointer, so it must be null before the next append or the walk would
  // enter freed nodes.
  list = nullptr;
  Entry('M', "Sightline", 2, 0, kEntryAntiShip);
  // With a maximum range of 0 only sight gives reach, so even a target at 10 is out of range.
  ship->Band = 2;
  Unit* t = Target('S', 2, 10);
  EXPECT_EQ(MakeSourceList(list, ship, t), std::vector<std::string>{"Sightline       \tOut of Range"});
  // Both ends now have the highest band used here, which must still give a line of sight.
  ship->Band = 16;
  t->Band = 16;
  EXPECT_EQ(MakeSourceList(list, ship, t), std::vector<std::string>{"Sightline         \t02"});
}

TEST_F(Allocation, RoundsMoveOneAtATimeAndRowsComeAndGo) {
  // An empty list gives one message row instead of no rows, and a null target is accepted.
  EXPECT_EQ(MakeSourceList(list, ship, nullptr), std::vector<std::string>{"Unit weapons not capable."});
  MountEntry* a = Entry('M', "Longbow", 4, 400, kEntryAntiShip);
  MountEntry* b = Entry('M', "Shortbow", 1, 400, kEntryAntiShip);
  Unit* t = Target('S', 2, 100);
  MakeSourceList(list, ship, t);
  // The last free round of the second load: its row goes and the selection moves up.
  EXPECT_EQ(AllocateRound(list, ours, theirs, 0, 0, 1), AllocateResult::Moved);
  std::vector<std::string> rows = MakeSourceList(list, ship, t);
  EXPECT_EQ(rows, std::vector<std::string>{"Longbow           \t04"});
  // The kept selection is held to the last row: row 1 of a one-row list becomes 0, and an empty
  // list also gives 0.
  EXPECT_EQ(KeptRow(1, int(rows.size())), 0);
  EXPECT_EQ(KeptRow(3, 0), 0);
  // Four single rounds for the same target add to one allocation, so the list below has one
  // Longbow row with 04.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(AllocateRound(list, ours, theirs, 0, 0, 0), AllocateResult::Moved);
  // This message differs from the one for an empty list: the loads exist, but no free round is
  // left.
  EXPECT_EQ(MakeSourceList(list, ship, t), std::vector<std::string>{"Unit weapons allocated."});
  EXPECT_EQ(AllocateRound(list, ours, theirs, 0, 0, 0), AllocateResult::Nothing);
  // The ship's number is patched into the expected text because the fixture hands it out.
  EXPECT_EQ(MakeAllocList(list, t), (std::vector<std::string>{
                                        std::string("01\tLongbow          \t04").replace(0, 2, Two(ship->Number)),
                                        std::string("01\tShortbow         \t01").replace(0, 2, Two(ship->Number))}));
  EXPECT_EQ(a->allocs->rounds, 4);
  EXPECT_EQ(AllocateRound(list, ours, theirs, 0, 5, 0), AllocateResult::Nothing) << "no such target";
  // Deallocating the last round removes the allocation and its row.
  EXPECT_TRUE(DeallocateRound(list, theirs, 0, 1));
  EXPECT_EQ(b->allocs, nullptr);
  // The round goes back to its load, which can then be offered again.
  EXPECT_EQ(b->rounds, 1);
  EXPECT_EQ(MakeAllocList(list, t).size(), 1u);
  // Row 1 went with the allocation, so the same call now finds nothing to take back.
  EXPECT_FALSE(DeallocateRound(list, theirs, 0, 1));
}

TEST_F(Allocation, AnAllocateNeedingA128thRecordIsRefused) {
  MountEntry* a = Entry('M', "Longbow", 200, 400, kEntryAntiShip);
  MountEntry* b = Entry('M', "Shortbow", 200, 400, kEntryAntiShip);
  std::vector<Unit*> targets;
  for (int i = 0; i < 64; ++i) targets.push_back(Target('S', 2, 100));
  // Records are made directly, which leaves the loads at 200 rounds: 64 for the first load and 63
  // for the second make 127.
  for (int i = 0; i < 64; ++i) MakeNewAlloc(a, targets[size_t(i)])->rounds = 1;
  for (int i = 0; i < 63; ++i) MakeNewAlloc(b, targets[size_t(i)])->rounds = 1;
  // The last target is the one for which the second load has no record yet, so allocating there
  // would need number 128.
  ASSERT_EQ(GetMissileShip(theirs, 63), targets[63]);
  MakeSourceList(list, ship, targets[63]);
  EXPECT_EQ(AllocateRound(list, ours, theirs, 0, 63, 1), AllocateResult::ListFull);
  // A refusal must leave the load's rounds untouched.
  EXPECT_EQ(b->rounds, 200);
  EXPECT_EQ(AllocateRound(list, ours, theirs, 0, 63, 0), AllocateResult::Moved) << "an existing record still grows";
}

TEST_F(Allocation, AttackerAndTargetRows) {
  std::snprintf(ship->Name, sizeof ship->Name, "%s", "Resolute Longname");
  const std::string row = AttackerRow(ship, false);
  EXPECT_LE(row.size(), 33u);
  EXPECT_EQ(row.substr(0, 3), Two(ship->Number) + "\t");
  Group* air = test_records::MakeGroup('A', kSliver90 / 2);
  Unit* plane = test_records::MakeUnit(air, 'A');
  // The aircraft count is kept in a separate record, which has to exist before the count is set.
  plane->Air = alloc_AirRec();
  plane->Air->Count = 4;
  std::snprintf(plane->Name, sizeof plane->Name, "%s", "Hawks");
  // With the second argument true the row gains a last column, the aircraft count.
  EXPECT_EQ(AttackerRow(plane, true), Two(plane->Number) + "\tHawks              \t4");
  Unit* t = Target('S', 2, 100);
  const std::string target = TargetRow(ours, t);
  EXPECT_EQ(target.substr(0, 3), Two(t->Number) + "\t");
  EXPECT_LE(target.size(), 33u);
}

// The dialog over the frame: its caption, the four lists with their columns, two Allocates on
// the selected load, and Execute posting one attack event due now; Cancel posts nothing.
TEST_F(Allocation, TheDialogAllocatesAndExecutes) {
  hInst = GetModuleHandle(nullptr);
  RegisterProgramResourceTables();
  // The gun is mount 0 and the missile mount 1, so the mount number in the posted event shows
  // which of them was fired.
  AddMount(ship, Gun(100, 0, 50, 0), {1});
  MissileSpec s;
  s.surf = 500;
  s.shipHit = 70;
  s.guidance = 2;
  AddMount(ship, Missile(s), {6});
  Unit* t = Target('S', 2, 100);
  std::string caption;
  std::vector<std::string> allocated;
  int columns = 0;
  bool cancel = false;
  // The hook captures locals by reference and runs inside WeaponAllocation, so it is removed
  // before they go out of scope.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    ASSERT_EQ(tpl->id, 132);
    char text[96] = {};
    GetWindowText(dlg, text, sizeof text);
    caption = text;
    HWND loaded = GetDlgItem(dlg, 1152);
    LVCOLUMN col;
    // Columns are counted by asking for each in turn until the list view has no more.
    col.mask = LVCF_WIDTH;
    while (ListView_GetColumn(GetDlgItem(dlg, 1151), columns, &col)) ++columns;
    EXPECT_EQ(ListView_GetItemCount(loaded), 1);
    if (cancel) {
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // SendMessage returns after the command is handled, so both rounds have moved before the
    // allocation rows are read.
    SendMessage(dlg, WM_COMMAND, 1149, 0);
    SendMessage(dlg, WM_COMMAND, 1149, 0);
    HWND alloc = GetDlgItem(dlg, 1154);
    for (int r = 0; r < ListView_GetItemCount(alloc); ++r) {
      char cell[40] = {};
      ListView_GetItemText(alloc, r, 2, cell, sizeof cell);
      allocated.push_back(cell);
    }
    // Posted, not sent, so that the dialog closes only after this hook has returned.
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  WeaponAllocation(nullptr, ours, theirs, nullptr, 8);
  SetDialogInitHook(nullptr);
  char a[40], b[40];
  myGetObjectType(a, ours->ShownType, 1);
  myGetObjectType(b, theirs->ShownType, 1);
  EXPECT_EQ(caption, std::string(a) + " " + ours->Id + " attacking " + b + " " + theirs->Id);
  EXPECT_EQ(columns, 3);
  // Two presses for the same load and target make one row of two rounds.
  EXPECT_EQ(allocated, std::vector<std::string>{"02"});
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventHead->Group, ours);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvAttack);
  EXPECT_EQ(SeavaneEventHead->Time, GameTime);
  EXPECT_EQ(SeavaneEventHead->Unit, kWholeGroup);
  const EventData d = SeavaneEventData(SeavaneEventHead);
  ASSERT_EQ(AttackListEntries(d.data), 1);
  // The first byte is the number of entries, and the entries start right after it.
  const AttackEntry e = DecodeAttackEntry(d.data + 1);
  EXPECT_EQ(e.Rounds, 2);
  EXPECT_EQ(e.Mount, 1);
  EXPECT_EQ(e.TargetUnit, t->Number);
  // The dialog must leave no mount list behind when it closes.
  EXPECT_EQ(mountList, nullptr);

  // The queue is emptied so that an event found after the cancelled run could only come from that
  // run.
  del_SeavaneEvent_list(SeavaneEventHead);
  SeavaneEventHead = nullptr;
  NoteSeavaneQueueChange();
  cancel = true;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate*) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); });
  auto* plan = static_cast<uint8_t*>(NewPtr(1));
  // A count byte of 0 makes this a plan without entries.
  plan[0] = 0;
  WeaponAllocation(nullptr, ours, theirs, plan, 8);  // the plan is freed with the dialog
  SetDialogInitHook(nullptr);
  EXPECT_EQ(SeavaneEventHead, nullptr);
}

}  // namespace
