// The path editor's edited list on small games of records: built from a path behind a head at
// the group, written back with the head first, the orders a point lists and the commands that
// edit them, the point buttons, the distance to the marked point, and what Clear does at OK.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/PathEditList.h"
#include "sim/EventQueue.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"

namespace {

// The payload bytes count up from 1, so a copy that is cut short or shifted differs from its
// source. With a payload of 64 the bytes run from 1 to 64. set_SeavaneEvent_data gets no length,
// yet the tests read one back in DataLen, so the block has to come from NewPtr with its exact
// size. A payload of 0 attaches no data at all.
SeavaneEvent* PathOrder(PathRec* point, Group* owner, uint8_t type, uint32_t payload = 0) {
  SeavaneEvent* e = alloc_SeavaneEvent(point);
  e->Group = owner;
  e->Flags = uint8_t(kEventCountdown | type);
  e->Time = 600;
  if (payload) {
    auto* data = static_cast<uint8_t*>(NewPtr(payload));
    for (uint32_t i = 0; i < payload; ++i) data[i] = uint8_t(i + 1);
    set_SeavaneEvent_data(e, data);
  }
  return e;
}

int Count(const SeavaneEvent* e) {
  int n = 0;
  for (; e; e = e->Next) ++n;
  return n;
}

// Each test starts from a cleared game with a single ship group of one unit and no path. The
// group's position is the reference that the points are placed from.
class PathEditList : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    group = test_records::MakeGroup('S', 0x1000000);
    // A longitude other than zero lets the check on the head's Lon tell a copied position from a
    // field left at zero.
    group->Lon = 100000;
    test_records::MakeUnit(group, 'S');
  }
  void TearDown() override { test_records::ClearGame(); }
  // A point nm miles north of (lat, lon).
  static void North(int32_t* lat, int32_t* lon, int nm) {
    int32_t x = *lon, y = *lat;
    // NewPos takes the longitude before the latitude and moves both in place. Bearing 0 is north.
    NewPos(&x, &y, 0, NM_DU(int16_t(nm)));
    *lat = y;
    *lon = x;
  }
  // Passing the address of group->Path lets the first call set the start of the path. Later calls
  // add behind it, so the order of the calls is the order of the points.
  PathRec* AddPoint(int32_t lat, int32_t lon) {
    PathRec* p = alloc_PathRec(&group->Path);
    p->Lat = lat;
    p->Lon = lon;
    return p;
  }
  Group* group = nullptr;
};

// The path has two points but the edited list has three records, because the head stands for the
// group's own position. The count handed back leaves the head out.
TEST_F(PathEditList, BuiltBehindAHeadAtTheGroupWithCopiesOfEveryOrder) {
  PathRec* p1 = AddPoint(group->Lat - 5000, group->Lon);
  PathRec* p2 = AddPoint(group->Lat - 9000, group->Lon + 300);
  SeavaneEvent* staff = PathOrder(p2, group, kEvStaffNote, 64);
  PathOrder(p2, nullptr, kEvNukeFree, 2);
  // Starting at -1 shows that the count was really written.
  int16_t points = -1;
  PathEditRec* head = BuildPathEditList(group, group->Path, &points);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(points, 2);
  EXPECT_EQ(head->Lat, group->Lat);
  EXPECT_EQ(head->Lon, group->Lon);
  EXPECT_EQ(head->events, nullptr);
  EXPECT_EQ(head->onScreen, 1);
  PathEditRec* e1 = head->next;
  ASSERT_NE(e1, nullptr);
  PathEditRec* e2 = e1->next;
  ASSERT_NE(e2, nullptr);
  EXPECT_EQ(e2->next, nullptr);
  EXPECT_EQ(e2->prev, e1);
  EXPECT_EQ(LastPathEditRec(head), e2);
  EXPECT_EQ(e1->Lat, p1->Lat);
  EXPECT_EQ(e2->Lon, p2->Lon);
  EXPECT_EQ(e1->count, 0);
  EXPECT_EQ(e2->count, 2);
  ASSERT_EQ(Count(e2->events), 2);
  // Orders keep their sequence when copied, so the first copy belongs to the staff note with its
  // 64 bytes and the second to the order without an owner.
  SeavaneEvent* copy = e2->events;
  EXPECT_NE(copy, staff);
  EXPECT_EQ(copy->Group, group);
  EXPECT_EQ(copy->Flags, staff->Flags);
  EXPECT_EQ(copy->Time, 600);
  ASSERT_EQ(copy->DataLen, 64u);
  // A different address with equal bytes means that the data block was duplicated and not shared.
  // Sharing it would let an edit reach the group before OK.
  EXPECT_NE(copy->Data, staff->Data);
  EXPECT_EQ(std::memcmp(copy->Data, staff->Data, 64), 0);
  copy->Data[0] = 99;  // an edit of the copy leaves the group's path alone
  EXPECT_EQ(staff->Data[0], 1);
  EXPECT_EQ(copy->Next->Group, nullptr);
  FreePathEditList(head);
  // Freeing the edited list releases the copies only, and the two original orders are still on
  // their point.
  EXPECT_EQ(Count(p2->Events), 2);
}

// The path starts as one point 5000 south of the group. The edited list adds an order at the head
// and a point 8000 south, so saving must give three points: the group's position, then 5000, then
// 8000.
TEST_F(PathEditList, SavedWithTheHeadFirstAndTheOrdersHandedOver) {
  PathRec* old = AddPoint(group->Lat - 5000, group->Lon);
  PathOrder(old, group, kEvAltSpeed, 4);
  // The count is optional, and null is accepted for it.
  PathEditRec* head = BuildPathEditList(group, group->Path, nullptr);
  // Allocated with null, the order belongs to no path point. AppendPathEditEvent then gives it to
  // the head.
  SeavaneEvent* atHead = alloc_SeavaneEvent(nullptr);
  atHead->Group = group;
  atHead->Flags = kEvStaffNote;
  AppendPathEditEvent(head, atHead);
  AddPathEditRec(head->next, group->Lat - 8000, group->Lon + 10);

  SavePathList(&group->Path, head);
  // The old pointer is only tested here and must not be read through after the save.
  EXPECT_FALSE(IsValidPtr(old)) << "the old points are freed";
  PathRec* p = group->Path;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Lat, group->Lat);
  EXPECT_EQ(p->Lon, group->Lon);
  // The same address shows that the order was moved into the path and not copied.
  EXPECT_EQ(p->Events, atHead);
  ASSERT_NE(p->Next, nullptr);
  EXPECT_EQ(p->Next->Lat, group->Lat - 5000);
  EXPECT_EQ(Count(p->Next->Events), 1);
  ASSERT_NE(p->Next->Next, nullptr);
  EXPECT_EQ(p->Next->Next->Lat, group->Lat - 8000);
  EXPECT_EQ(p->Next->Next->Next, nullptr);
  EXPECT_EQ(p->Next->Next->Prev, p->Next);
  // Every record must have let go of its orders. Otherwise FreePathEditList below would free
  // orders that the saved path now owns.
  for (PathEditRec* e = head; e; e = e->next) {
    EXPECT_EQ(e->events, nullptr);
    EXPECT_EQ(e->count, 0);
  }
  FreePathEditList(head);
  EXPECT_EQ(Count(group->Path->Events), 1) << "freeing the edited list leaves the saved orders";
}

// A null label means that the order gets no row in the list. Of the orders tried here, only the
// altitude and speed one changes its label with the group type: an 'S' group gets "Set Speed", a
// 'U' group "Set Depth & Speed" and an 'a' group no row.
TEST_F(PathEditList, OrderLabelsByTypeAndOwner) {
  struct Case {
    uint8_t type;
    char groupType;
    const char* label;
  } cases[] = {
      {kEvAltSpeed, 'A', "Set Alt & Speed"}, {kEvAltSpeed, 'H', "Set Alt & Speed"},
      {kEvAltSpeed, 'S', "Set Speed"},       {kEvAltSpeed, 'C', "Set Speed"},
      {kEvAltSpeed, 'U', "Set Depth & Speed"}, {kEvAltSpeed, 'a', nullptr},
      {kEvLaunchAir, 'C', "Launch Aircraft"}, {kEvSensorSet, 'S', "Set Sensors"},
      {kEvStaffNote, 'U', "Staff Note"},      {kEvLandAir, 'A', "Land Aircraft"},
      {kEvOrderAttack, 'S', "Attack"},        {kEvAttack, 'S', nullptr},
      {kEvAirAttack, 'A', nullptr},           {kEvFormationEdit, 'S', nullptr},
  };
  for (const Case& c : cases) {
    group->Type = c.groupType;
    SeavaneEvent e;
    e.Group = group;
    // The countdown bit is set along with the type, so the label has to be found from the type
    // bits alone.
    e.Flags = uint8_t(kEventCountdown | c.type);
    const char* label = PathOrderLabel(&e, group);
    EXPECT_STREQ(label, c.label) << int(c.type) << " " << c.groupType;
  }
  Group* other = test_records::MakeGroup('S', 0x1000100);
  SeavaneEvent foreign;
  foreign.Group = other;
  foreign.Flags = kEvStaffNote;
  EXPECT_EQ(PathOrderLabel(&foreign, group), nullptr) << "another group's order is not listed";
}

// Four orders are queued at the point, and the first and last are listable for an 'a' group. They
// become rows 0 and 1, so a row number is not the position in the event chain. ListPathOrders
// marks the listed orders, and FindScrollOrder turns a row back into its order.
TEST_F(PathEditList, ListedRowsMarkTheirOrdersAndCountThePoint) {
  group->Type = 'a';
  PathRec* point = AddPoint(group->Lat - 100, group->Lon);
  PathOrder(point, group, kEvStaffNote);
  SeavaneEvent* speed = PathOrder(point, group, kEvAltSpeed, 4);  // unlisted for an airfield
  PathOrder(point, nullptr, kEvStaffNote);                        // no owner: unlisted
  SeavaneEvent* attack = PathOrder(point, group, kEvOrderAttack, 5);
  PathEditRec* head = BuildPathEditList(group, group->Path, nullptr);
  PathEditRec* p = head->next;
  EXPECT_EQ(p->count, 4);
  EXPECT_EQ(ListPathOrders(p, group), (std::vector<std::string>{"Staff Note", "Attack"}));
  // Listing changes the meaning of count: it was 4 for all copied orders and is now 2 for the rows
  // shown.
  EXPECT_EQ(p->count, 2);
  EXPECT_EQ(p->events->Next->Listed, 0);
  EXPECT_EQ(FindScrollOrder(p, 1)->Flags, attack->Flags);
  EXPECT_EQ(SeavaneEventType(FindScrollOrder(p, 0)), kEvStaffNote);
  EXPECT_EQ(FindScrollOrder(p, 2), nullptr);
  EXPECT_EQ(FindScrollOrder(p, -1), nullptr);
  // With the type changed to 'S' the speed order becomes listable. Listing again renews the marks,
  // and row 1 moves from the attack to the speed order.
  group->Type = 'S';
  EXPECT_EQ(ListPathOrders(p, group).size(), 3u);
  EXPECT_EQ(SeavaneEventType(FindScrollOrder(p, 1)), kEvAltSpeed);
  (void)speed;

  // Deleting orders: one of another point is refused; the last listed one empties the list.
  EXPECT_FALSE(DeletePathOrder(head, p->events));
  // Row 0 is deleted until no row is left: the staff note, the speed order, then the attack.
  // Listing after each deletion brings the rows and the count up to date for the next lookup.
  while (SeavaneEvent* e = FindScrollOrder(p, 0)) {
    EXPECT_TRUE(DeletePathOrder(p, e));
    ListPathOrders(p, group);
  }
  EXPECT_EQ(p->count, 0);
  EXPECT_EQ(Count(p->events), 1) << "the unlisted order stays with the point";
  EXPECT_EQ(FindScrollOrder(p, 0), nullptr);
  // An empty list yields a null order, which must count as not editable.
  EXPECT_FALSE(PathOrderEditable(FindScrollOrder(p, 0)));
  FreePathEditList(head);
}

// The command depends on the type alone, so the countdown and absolute bits change nothing. Having
// a command does not make an order editable: kEvAttack shares 40008 with kEvOrderAttack, but only
// the latter can be edited. A command of 0 means that there is none.
TEST(PathEditOrders, EditingCommandsAndEnabledEditByType) {
  struct Case {
    uint8_t flags;
    int command;
    bool editable;
  } cases[] = {
      {kEvAttack, 40008, false},    {kEvOrderAttack, 40008, true}, {kEvAltSpeed, 40009, true},
      {kEvLaunchAir, 40013, true},  {kEvSensorSet, 40016, true},   {kEvStaffNote, 40017, true},
      {uint8_t(kEventCountdown | kEvStaffNote), 40017, true},      {uint8_t(kEventAbsolute | kEvAltSpeed), 40009, true},
      {kEvLandAir, 0, false},       {kEvAirAttack, 0, false},      {kEvReadyAir, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventFlagToMenuItem(c.flags), c.command) << int(c.flags);
    SeavaneEvent e;
    e.Flags = c.flags;
    EXPECT_EQ(PathOrderEditable(&e), c.editable) << int(c.flags);
  }
  EXPECT_FALSE(PathOrderEditable(nullptr));
}

// The selection stays where it is if the row still exists and otherwise falls back to the last
// row, so 2 of 2 rows gives 1 and 5 of 1 gives 0. With nothing selected the first row is taken,
// and an empty list gives -1.
TEST(PathEditOrders, TheSelectedRowAfterARebuild) {
  struct Case {
    int selected, rows, kept;
  } cases[] = {{-1, 0, -1}, {0, 0, -1}, {-1, 3, 0}, {1, 3, 1}, {2, 2, 1}, {5, 1, 0}, {0, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(KeptOrderRow(c.selected, c.rows), c.kept) << c.selected << "/" << c.rows;
}

// The head can be neither deleted nor inserted at, and it has no previous point. Next needs a
// following point, and drawing new legs turns all four buttons off whichever point is marked.
TEST_F(PathEditList, PointButtonsFollowTheMarkedPointAndNewLegs) {
  PathEditRec* head = AddPathEditRec(nullptr, group->Lat, group->Lon);
  struct Expect {
    bool prev, insert, del, next;
  };
  auto check = [](const PathEditRec* marked, bool newLeg, Expect e, const char* what) {
    const PathPointButtons b = PathPointButtonStates(marked, newLeg);
    EXPECT_EQ(b.prev, e.prev) << what;
    EXPECT_EQ(b.insert, e.insert) << what;
    EXPECT_EQ(b.deletePoint, e.del) << what;
    EXPECT_EQ(b.next, e.next) << what;
  };
  check(head, false, {false, false, false, false}, "a head alone");
  PathEditRec* p1 = AddPathEditRec(head, group->Lat - 100, group->Lon);
  PathEditRec* p2 = AddPathEditRec(p1, group->Lat - 200, group->Lon);
  check(head, false, {false, false, false, true}, "the head of a path");
  check(p1, false, {true, true, true, true}, "a middle point");
  check(p2, false, {true, true, true, false}, "the last point");
  check(p1, true, {false, false, false, false}, "a middle point with new legs");
  check(nullptr, false, {false, false, false, false}, "none");
  // Numbering starts with the head as 0, so the second real point is 2. A null record gives -1.
  EXPECT_EQ(PathEditRecNumber(head, p2), 2);
  EXPECT_EQ(PathEditRecNumber(head, nullptr), -1);
  FreePathEditList(head);
}

TEST_F(PathEditList, CumulativeDistanceToTheMarkedPoint) {
  int32_t lat = group->Lat, lon = group->Lon;
  PathEditRec* head = AddPathEditRec(nullptr, lat, lon);
  North(&lat, &lon, 60);
  PathEditRec* p1 = AddPathEditRec(head, lat, lon);
  // North has already moved lat and lon to the first point, so this leg starts there and the
  // distance from the head is 60 + 40 = 100 nm.
  North(&lat, &lon, 40);
  PathEditRec* p2 = AddPathEditRec(p1, lat, lon);
  EXPECT_EQ(CumulativeDistanceText(2, CumulativePathDistance(head, p2)), "Cumulative Distance to Point #2: 100 nm");
  EXPECT_EQ(DU_NM(CumulativePathDistance(head, p1)), 60);
  EXPECT_EQ(CumulativePathDistance(head, head), 0);
  FreePathEditList(head);
}

TEST_F(PathEditList, DeleteAndClearFreeThePointsWithTheirOrders) {
  PathEditRec* head = AddPathEditRec(nullptr, group->Lat, group->Lon);
  PathEditRec* p1 = AddPathEditRec(head, group->Lat - 100, group->Lon);
  PathEditRec* p2 = AddPathEditRec(p1, group->Lat - 200, group->Lon);
  PathEditRec* p3 = AddPathEditRec(p2, group->Lat - 300, group->Lon);
  // The first point is left without an order, so freeing is tried on records with and without
  // orders and data.
  for (PathEditRec* p : {head, p2, p3}) {
    SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
    e->Group = group;
    set_SeavaneEvent_data(e, static_cast<uint8_t*>(NewPtr(16)));
    AppendPathEditEvent(p, e);
  }
  EXPECT_EQ(DeletePathEditRec(head), nullptr) << "the head stays";
  // Deleting returns the record before the deleted one, which can then be marked. The neighbours
  // are joined in both directions, and the last point's number drops from 3 to 2.
  EXPECT_EQ(DeletePathEditRec(p2), p1);
  EXPECT_EQ(p1->next, p3);
  EXPECT_EQ(p3->prev, p1);
  EXPECT_EQ(PathEditRecNumber(head, p3), 2);
  // Clearing removes the points and the head's own orders but keeps the head record, so the list
  // must still be freed afterwards.
  ClearPathEditList(head);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(head->events, nullptr);
  EXPECT_EQ(head->count, 0);
  FreePathEditList(head);
}

// The times serve as names for the orders. Clearing the air group's path drops 100 and 200, keeps
// its speed order at 300 and leaves 400, which belongs to the ship group.
TEST_F(PathEditList, ClearedPathEndsAirAttacksInterceptsAndAirOperationsOfTheGroupOnly) {
  Group* air = test_records::MakeGroup('A', 0x1000200);
  Unit* a1 = test_records::MakeUnit(air, 'A');
  Unit* a2 = test_records::MakeUnit(air, 'A');
  a1->AirState = 3;
  a2->AirState = 6;
  // A state other than 0 on the ship makes a wrong reset visible in the last check.
  group->Units->AirState = 4;
  test_records::QueueEvent(air, 0xFF, kEvAirAttack, 100);
  test_records::QueueEvent(air, 0xFF, kEvIntercept, 200);
  test_records::QueueEvent(air, 0xFF, kEvAltSpeed, 300);
  test_records::QueueEvent(group, 0xFF, kEvAirAttack, 400);
  ApplyClearedPath(air);
  std::vector<int> left;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) left.push_back(e->Time);
  EXPECT_EQ(left, (std::vector<int>{300, 400}));
  EXPECT_EQ(a1->AirState, 0);
  EXPECT_EQ(a2->AirState, 0);
  ApplyClearedPath(group);
  EXPECT_EQ(SeavaneEventHead->Time, 300);
  EXPECT_EQ(group->Units->AirState, 4) << "a ship group keeps its units' states";
}

}  // namespace
