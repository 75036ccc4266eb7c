/*
 * Builds small worlds of groups, units, events, paths, mounts and contacts in the game's global
 * state, then changes or frees records and checks what is left. The master lists of groups and
 * units hang off Bhead in ascending latitude, and the walkers UnitKeys and GroupOrder verify the
 * links while they collect the order, so ordering tests check the list structure too. Freeing
 * tests keep the old addresses and ask IsValidPtr about them afterwards, because the records can
 * no longer be read. Flags and pointers such as InLoadGame and RunningSeavaneEvent are global as
 * well, so a test that sets one of these puts it back itself.
 */
#include "state/Records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "state/Trig.h"
#include "state/TrigTables.h"
#include "tests/fakes/GameRecords.h"

using namespace test_records;

namespace {

// Clears the shared game state on both sides of a test, so records left behind when an ASSERT ends
// a test early do not turn up on the lists of the next one.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearGame();
    // The station offset checks depend on a cosine of the latitude, so the trig tables are set up
    // before a test body runs.
    UseComputedTrigTables();
  }
  void TearDown() override { ClearGame(); }
};

// Takes the length from the first two bytes instead of looking for a terminator: "BC" gives two
// characters, and an Id whose first two bytes are zero gives the empty string that the tests read
// as "no id".
std::string IdOf(const Group* g) { return std::string(g->Id, g->Id[1] ? 2 : (g->Id[0] ? 1 : 0)); }

// Lat keys of the master unit list, after checking its links both ways.
std::vector<int32_t> UnitKeys() {
  std::vector<int32_t> keys;
  // Trails one record behind the walk. At the end it is the last record visited, or null for an
  // empty list, so the single check after the loop covers the tail pointer in both cases.
  const Unit* prev = nullptr;
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    EXPECT_EQ(u->Prev, prev);
    keys.push_back(u->Lat);
    prev = u;
  }
  EXPECT_EQ(Bhead.LastUnit, prev);
  return keys;
}

// Returns the records themselves, not their keys, so that groups with equal latitudes can be told
// apart. The links are checked on the way, as in UnitKeys.
std::vector<Group*> GroupOrder() {
  std::vector<Group*> order;
  const Group* prev = nullptr;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    EXPECT_EQ(g->Prev, prev);
    order.push_back(g);
    prev = g;
  }
  EXPECT_EQ(Bhead.LastGroup, prev);
  return order;
}

TEST_F(RecordsTest, ConstructorDefaults) {
  Unit* u = alloc_Unit();
  EXPECT_EQ(u->BrgLo, -1);
  EXPECT_EQ(u->BrgHi, -1);
  EXPECT_EQ(u->RingMask, 1);
  EXPECT_EQ(u->SectorMask, 1);
  EXPECT_EQ(u->StationVc, 0xFF);
  EXPECT_EQ(u->Group, nullptr);
  EXPECT_EQ(u->Name[0], 0);
  EXPECT_EQ(GetPtrSize(u), sizeof(Unit));

  Group* g = alloc_Group();
  for (int16_t t : g->Timers) EXPECT_EQ(t, 300);
  EXPECT_EQ(g->RadarScale, 4);
  EXPECT_EQ(g->Spare105, 17);
  EXPECT_EQ(g->Visibility, 100);
  EXPECT_EQ(std::vector<int>(g->Zones, g->Zones + 4), (std::vector<int>{4, 8, 12, 16}));
  EXPECT_EQ(g->Id[0], 0);

  PlaneRec* p = alloc_PlaneRec();
  EXPECT_EQ(p->Plane, 0xFFFF);
  EXPECT_EQ(p->Loadout, 0xFFFF);

  // A null argument makes an event that hangs on no path point, so nothing else owns it and the
  // test has to delete it.
  SeavaneEvent* e1 = alloc_SeavaneEvent(nullptr);
  SeavaneEvent* e2 = alloc_SeavaneEvent(nullptr);
  EXPECT_EQ(e1->Unit, 0xFF);
  EXPECT_EQ(e1->Data, nullptr);
  EXPECT_GT(e2->Serial, e1->Serial);  // serial numbers are never handed out twice

  // None of these records was given an owner or put on a master list, so each is released by hand
  // with the function for its type.
  free_Unit(u);
  free_Group(g);
  del_PlaneRec_list(p);
  del_SeavaneEvent_list(e1);
  del_SeavaneEvent_list(e2);
}

TEST_F(RecordsTest, PathPointsAndTheirEventsAppendAtTheTail) {
  PathRec* head = nullptr;
  // The address of the head pointer is passed because the first call has to set it; later calls
  // leave it alone and link behind the current tail.
  PathRec* a = alloc_PathRec(&head);
  PathRec* b = alloc_PathRec(&head);
  PathRec* c = alloc_PathRec(&head);
  EXPECT_EQ(head, a);
  EXPECT_EQ(a->Next, b);
  EXPECT_EQ(c->Prev, b);
  EXPECT_EQ(a->Prev, nullptr);
  // Given a path point, the allocator hangs the event on that point's own Events list, again at
  // the tail.
  SeavaneEvent* e1 = alloc_SeavaneEvent(b);
  SeavaneEvent* e2 = alloc_SeavaneEvent(b);
  e2->Data = static_cast<uint8_t*>(NewPtr(6));
  EXPECT_EQ(b->Events, e1);
  EXPECT_EQ(e1->Next, e2);
  // Saved now because e2 is gone after the deletion and its Data field can no longer be read.
  // Deleting the path takes the points, their events and the event payloads with it.
  uint8_t* payload = e2->Data;
  del_PathRec_list(head);
  for (const void* p : {static_cast<const void*>(a), static_cast<const void*>(b), static_cast<const void*>(c),
                        static_cast<const void*>(e1), static_cast<const void*>(payload)})
    EXPECT_FALSE(IsValidPtr(p));
}

TEST_F(RecordsTest, InsertionGoesAfterEqualKeys) {
  Group* g = MakeGroup('S', 1000);
  std::vector<Unit*> units;
  // The second 500 arrives when the list holds 300 and 500 and goes behind the first; the last one
  // goes behind both and in front of 700. Indexes 0, 2 and 5 are therefore the three ties checked
  // below.
  for (int32_t lat : {500, 300, 500, 700, 100, 500}) {
    Unit* u = alloc_Unit();
    u->Lat = lat;
    add_unit_to_group(u, g);
    add_unit_to_list(u);
    units.push_back(u);
  }
  EXPECT_EQ(UnitKeys(), (std::vector<int32_t>{100, 300, 500, 500, 500, 700}));
  // The three 500s keep the order in which they came.
  EXPECT_EQ(Bhead.FirstUnit->Next->Next, units[0]);
  EXPECT_EQ(Bhead.FirstUnit->Next->Next->Next, units[2]);
  EXPECT_EQ(Bhead.FirstUnit->Next->Next->Next->Next, units[5]);
}

TEST_F(RecordsTest, BulkAppendAndOneSortGiveTheInsertionOrder) {
  // Keys with many ties, negative ones and extremes, and records already on the lists: appending
  // every record and sorting once gives the order of inserting them one by one.
  SeedRandom(7);
  // The two extremes catch a comparison made by subtracting keys, since INT32_MAX minus INT32_MIN
  // does not fit in 32 bits. The two zeros, at indexes 2 and 4, are a tie whose order must
  // survive.
  std::vector<int32_t> keys = {INT32_MIN, INT32_MAX, 0, -1, 0};
  for (int i = 0; i < 400; ++i) keys.push_back(short_rand(12) * 1000 - 3000);
  for (bool groups : {true, false}) {
    SCOPED_TRACE(groups ? "groups" : "units");
    std::vector<std::vector<long>> orders;
    // The first pass inserts one by one and gives the reference order; the second appends the same
    // keys and sorts once. Both start from a cleared game, so no record of one pass is seen in the
    // other.
    for (bool bulk : {false, true}) {
      ClearGame();
      // Units need a group to belong to, so the unit pass gets a host. The group pass goes without
      // one, as it would add an extra record to the list being compared.
      Group* host = groups ? nullptr : MakeGroup('S', 0);  // on the group list before the others
      for (int32_t k : {5, -7}) {
        if (groups)
          MakeGroup('S', k);
        else
          MakeUnit(host, 'S', k);
      }
      std::vector<const void*> made;
      for (int32_t k : keys) {
        if (groups) {
          Group* g = alloc_Group();
          g->Lat = k;
          bulk ? append_group_to_list(g) : add_group_to_list(g);
          made.push_back(g);
        } else {
          Unit* u = alloc_Unit();
          u->Lat = k;
          add_unit_to_group(u, host);
          bulk ? append_unit_to_list(u) : add_unit_to_list(u);
          made.push_back(u);
        }
      }
      // Appending ignores the keys, so the list is out of order until this call.
      if (bulk) groups ? sort_group_list() : sort_unit_list();
      // The order as indexes into the records made here (-1 for those made before).
      std::vector<long> order;
      if (groups) {
        for (Group* g : GroupOrder()) {
          // The two passes allocate different records, so addresses cannot be compared between
          // them. The position in made is the same for the same key, which also exposes swapped
          // ties.
          auto it = std::find(made.begin(), made.end(), g);
          order.push_back(it == made.end() ? -1L : long(it - made.begin()));
        }
      } else {
        // Called for its link and tail checks; the keys it returns are not needed here.
        UnitKeys();
        for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
          auto it = std::find(made.begin(), made.end(), u);
          order.push_back(it == made.end() ? -1L : long(it - made.begin()));
        }
      }
      orders.push_back(order);
    }
    // The two extra entries are the records with keys 5 and -7 made before the bulk of them. The
    // check also catches records lost from the reference list, which comparing the two orders
    // alone would miss if both lost the same ones.
    EXPECT_EQ(orders[0].size(), keys.size() + 2);
    EXPECT_EQ(orders[1], orders[0]);
  }
  ClearGame();
  sort_group_list();  // empty lists stay empty
  sort_unit_list();
  EXPECT_EQ(Bhead.FirstGroup, nullptr);
  EXPECT_EQ(Bhead.LastUnit, nullptr);
}

// One change of a single key and the order it must lead to. The result is given as indexes, not
// keys, because keys could not show whether equal records changed places.
struct ReSortCase {
  const char* name;
  std::vector<int32_t> start;   // keys in list order
  int moved;                    // index of the record whose key changes
  int32_t newKey;
  std::vector<int> order;       // resulting order, as indexes into start
};

// Inherits the clearing of the game state from RecordsTest and adds the case as a parameter.
class ReSortTest : public RecordsTest, public ::testing::WithParamInterface<ReSortCase> {};

TEST_P(ReSortTest, StableOnePass) {
  const ReSortCase& c = GetParam();
  std::vector<Group*> groups;
  for (int32_t lat : c.start) groups.push_back(MakeGroup('S', lat));
  // Changing the key in place leaves the list stale until the pass runs. In the first case 50
  // becomes 25, the keys in list order read 10, 20, 30, 40, 25, and the pass has to give 10, 20,
  // 25, 30, 40, which is the index order 0, 1, 4, 2, 3.
  groups[c.moved]->Lat = c.newKey;
  re_sort_group_list();
  std::vector<Group*> expected;
  for (int i : c.order) expected.push_back(groups[i]);
  EXPECT_EQ(GroupOrder(), expected) << c.name;
}

TEST_F(RecordsTest, ReSortGivesTheOrderOfAStableSortWhateverMoved) {
  // Many records, many of them moved at once, with equal keys among them: the pass leaves
  // the list in the order of a stable sort by latitude, with Prev links and the tail to match.
  SeedRandom(5);
  // A spread of 0 leaves the list as it is. With 40, neighbours 100 apart cannot meet, so records
  // change places just within a group of equals; with 5000 a record can cross dozens of latitudes.
  for (int32_t spread : {0, 40, 5000}) {
    ClearGame();
    std::vector<Group*> groups;
    // Integer division gives three groups to each latitude: 0, 0, 0, 100, 100, 100 and so on up to
    // 9900.
    for (int i = 0; i < 300; ++i) groups.push_back(MakeGroup('S', (i / 3) * 100));
    for (Group* g : groups)
      if (Random() % 3 == 0) g->Lat += spread ? Random() % (2 * spread + 1) - spread : 0;
    // Taken after the keys changed but before the pass, so std::stable_sort starts from the same
    // list order as re_sort_group_list and ties must come out alike.
    std::vector<Group*> expected = GroupOrder();
    std::stable_sort(expected.begin(), expected.end(), [](const Group* a, const Group* b) { return a->Lat < b->Lat; });
    re_sort_group_list();
    ASSERT_EQ(GroupOrder(), expected) << spread;
    const Group* prev = nullptr;
    for (const Group* g = Bhead.FirstGroup; g; prev = g, g = g->Next) ASSERT_EQ(g->Prev, prev) << spread;
    EXPECT_EQ(Bhead.LastGroup, prev) << spread;
  }
}

// Test names may hold just letters, digits and underscores, so the cases are named by index. The
// readable description is printed by the test when a case fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReSortTest,
    ::testing::Values(
        ReSortCase{"north past several lands behind the first not greater", {10, 20, 30, 40, 50}, 4, 25,
                   {0, 1, 4, 2, 3}},
        ReSortCase{"northernmost becomes first", {10, 20, 30, 40}, 3, 5, {3, 0, 1, 2}},
        ReSortCase{"equal keys never pass each other", {10, 20, 20, 30}, 3, 20, {0, 1, 2, 3}},
        ReSortCase{"a moved equal stays behind its equals", {10, 20, 30, 40}, 3, 10, {0, 3, 1, 2}},
        ReSortCase{"the last record moving fixes the last pointer", {10, 20, 30}, 2, 15, {0, 2, 1}},
        ReSortCase{"south mover is overtaken by the records behind it", {10, 20, 30, 40}, 0, 35,
                   {1, 2, 0, 3}},
        ReSortCase{"sorted list unchanged", {10, 20, 30}, 1, 20, {0, 1, 2}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(RecordsTest, ReSortUnitListKeepsLinks) {
  Group* g = MakeGroup('S', 0);
  std::vector<Unit*> u;
  for (int i = 0; i < 6; ++i) u.push_back(MakeUnit(g, 'S', i * 10));
  // The last unit goes to the front and a middle one to the back in the same pass, so the first
  // and last pointers in Bhead both have to change along with the links.
  u[5]->Lat = -5;
  u[2]->Lat = 45;
  re_sort_unit_list();
  EXPECT_EQ(UnitKeys(), (std::vector<int32_t>{-5, 0, 10, 30, 40, 45}));
}

TEST_F(RecordsTest, GroupIdsCountUpAndDown) {
  std::vector<Group*> side0, side1;
  // 208 groups are eight full rows of 26. Side 0 counts up from AA with the second letter running
  // fastest, so index 26 is BA and index 207, which is 7 * 26 + 25, is HZ. Side 1 counts down from
  // ZZ, so its index 26 is YZ.
  for (int i = 0; i < 208; ++i) side0.push_back(MakeGroup('S', i, 0));
  for (int i = 0; i < 27; ++i) side1.push_back(MakeGroup('S', i, 1));
  EXPECT_EQ(IdOf(side0[0]), "AA");
  EXPECT_EQ(IdOf(side0[1]), "AB");
  EXPECT_EQ(IdOf(side0[26]), "BA");
  EXPECT_EQ(IdOf(side0[207]), "HZ");
  EXPECT_EQ(IdOf(side1[0]), "ZZ");
  EXPECT_EQ(IdOf(side1[1]), "ZY");
  EXPECT_EQ(IdOf(side1[26]), "YZ");
  EXPECT_EQ(side0[0]->Id[3], 0);

  // From the 209th on, the first free pair from AA: a pair freed by a lost group comes back.
  free_Group(side0[28]);  // BC
  // Index 28 is 1 * 26 + 2, hence BC. With that group gone, BC is the first pair in the search
  // from AA that nobody holds.
  Group* reused = MakeGroup('S', 0, 0);
  EXPECT_EQ(IdOf(reused), "BC");
  // AA to HZ are all held again, so the search runs on to the first pair of the ninth row.
  Group* next = MakeGroup('S', 0, 0);
  EXPECT_EQ(IdOf(next), "IA");

  // Sides other than 0 and 1 take no pair from either sequence; side 2 ends up with an empty id.
  Group* other = MakeGroup('S', 0, 2);
  EXPECT_EQ(IdOf(other), "");
  EXPECT_EQ(IdtoGroupPtr("BC"), reused);
  EXPECT_EQ(IdtoGroupPtr("QQ"), nullptr);

  // A null group is the way to restart the numbering: both counters go back to 0 and no id is
  // handed out.
  assign_group_id(nullptr);
  EXPECT_EQ(current_id_friendly, 0);
  EXPECT_EQ(current_id_enemy, 0);
}

TEST_F(RecordsTest, ExhaustedIdsAreRefused) {
  // 676 side-1 groups hold every pair, the last one AA.
  for (int i = 0; i < 676; ++i) MakeGroup('S', i, 1);
  // The latitudes rise with i, so the last group on the list is also the last one made.
  EXPECT_EQ(IdOf(Bhead.LastGroup), "AA");
  // Allocated directly so that the result of assign_group_id can be seen. Side has to be set
  // before the call, because it selects the sequence.
  Group* extra = alloc_Group();
  extra->Side = 1;
  EXPECT_FALSE(assign_group_id(extra));
  EXPECT_EQ(IdOf(extra), "");
  free_Group(extra);
}

// A new unit gets the number of the group's last unit plus one. If that is past 99 or already
// held, it gets the lowest free number instead.
TEST_F(RecordsTest, UnitNumbersFillGaps) {
  Group* g = MakeGroup('S', 0);
  std::vector<Unit*> u;
  for (int i = 0; i < 3; ++i) u.push_back(MakeUnit(g, 'S'));
  EXPECT_EQ(u[0]->Number, 0);
  EXPECT_EQ(u[2]->Number, 2);
  EXPECT_EQ(g->UnitCount, 3);
  EXPECT_EQ(g->UnitCountStart, 3);

  // Last unit 99 and unit 3 lost: the next unit gets 3.
  ClearGame();
  g = MakeGroup('S', 0);
  // Numbers run from 0 to 99. With 99 on the last unit the next in line would be 100, which is out
  // of range, so the search for a gap starts and finds the 3 freed below.
  for (int i = 0; i < 100; ++i) u.push_back(MakeUnit(g, 'S'));
  EXPECT_EQ(Bhead.LastUnit->Number, 99);
  free_Unit(IdtoUnitPtr(g, 3));
  Unit* fresh = MakeUnit(g, 'S');
  EXPECT_EQ(fresh->Number, 3);
  EXPECT_EQ(IdtoUnitPtr(g, 3), fresh);

  // Next number already held (the first unit left and came back as the last): lowest free.
  ClearGame();
  g = MakeGroup('S', 0);
  Unit* a = MakeUnit(g, 'S');
  Unit* b = MakeUnit(g, 'S');
  Unit* c = MakeUnit(g, 'S');
  // The group now reads 0, 2, 1 in chain order, so the number of the last unit is no longer the
  // highest.
  c->Number = 1;
  b->Number = 2;
  (void)a;
  EXPECT_EQ(MakeUnit(g, 'S')->Number, 3);  // last (1) + 1 = 2 is held: lowest free is 3
}

TEST_F(RecordsTest, FullGroupRefusesTheHundredAndFirstUnit) {
  Group* g = MakeGroup('S', 0);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(add_unit_to_group(alloc_Unit(), g));
  // A refusal must leave the unit as it was, with no group set and the count still at 100, so that
  // the caller can free it or put it elsewhere.
  Unit* extra = alloc_Unit();
  EXPECT_FALSE(add_unit_to_group(extra, g));
  EXPECT_EQ(extra->Group, nullptr);
  EXPECT_EQ(g->UnitCount, 100);
  EXPECT_FALSE(add_unit_to_group(extra, nullptr));
  free_Unit(extra);
  while (g->Units) free_Unit(g->Units);
}

// While InLoadGame is set, adding a unit leaves UnitCount and UnitCountStart alone. The group
// already carries its totals, and counting again would turn 5 into 6 and 7 into 8.
TEST_F(RecordsTest, RestoredGroupsKeepTheirCounts) {
  Group* g = MakeGroup('S', 0);
  g->UnitCount = 5;
  g->UnitCountStart = 7;
  InLoadGame = true;
  MakeUnit(g, 'S');
  // The flag is global; left set, it would stop the counting in later tests.
  InLoadGame = false;
  EXPECT_EQ(g->UnitCount, 5);
  EXPECT_EQ(g->UnitCountStart, 7);
}

TEST_F(RecordsTest, FreeingTheLastUnitFreesTheGroupPathAndEvents) {
  Group* keep = MakeGroup('S', 50);
  MakeUnit(keep, 'S');
  Group* g = MakeGroup('S', 100);
  Unit* u = MakeUnit(g, 'S');
  PathRec* p1 = alloc_PathRec(&g->Path);
  alloc_PathRec(&g->Path);
  // This event hangs on the path point and is not in the global queue, so it has to be reached
  // through the group's path when that is freed.
  SeavaneEvent* leg = alloc_SeavaneEvent(p1);
  // The events of the two groups alternate, so removing those of g has to relink k1 to k2 across a
  // gap and then drop the tail.
  SeavaneEvent* k1 = QueueEvent(keep, 0xFF, 3, 10);
  SeavaneEvent* e1 = QueueEvent(g, 0xFF, 3, 20, 8);
  SeavaneEvent* k2 = QueueEvent(keep, 0, 4, 30);
  SeavaneEvent* e2 = QueueEvent(g, 0, 5, 40);
  uint8_t* payload = e1->Data;
  ActGroupPtr = g;
  StartGroup = g;

  // The unit is the only one in g, so freeing it takes the group too, and with the group its path,
  // the events on the path, its queued events and their payloads.
  free_Unit(u);
  for (const void* p : {static_cast<const void*>(u), static_cast<const void*>(g), static_cast<const void*>(p1),
                        static_cast<const void*>(leg), static_cast<const void*>(e1),
                        static_cast<const void*>(e2), static_cast<const void*>(payload)})
    EXPECT_FALSE(IsValidPtr(p));
  EXPECT_EQ(GroupOrder(), std::vector<Group*>{keep});
  EXPECT_EQ(SeavaneEventHead, k1);
  EXPECT_EQ(k1->Next, k2);
  EXPECT_EQ(k2->Next, nullptr);
  EXPECT_EQ(ActGroupPtr, nullptr);
  EXPECT_EQ(StartGroup, nullptr);  // moved to the freed group's successor
  EXPECT_EQ(fake_seam::calls, std::vector<std::string>{"FixTheMenu"});

  free_Unit(u);  // stale: nothing happens
  free_Group(g);
  EXPECT_EQ(keep->UnitCount, 1);
}

TEST_F(RecordsTest, FreeingTheFirstOfSeveralUnits) {
  Group* g = MakeGroup('S', 1000);
  Unit* a = MakeUnit(g, 'S', -100);
  Unit* b = MakeUnit(g, 'S', 100);
  Unit* c = MakeUnit(g, 'S', 300);
  // Events name their unit by group and number, not by pointer. The numbers of the remaining units
  // must not shift when a goes, or eb would belong to the wrong one.
  SeavaneEvent* ea = QueueEvent(g, a->Number, 3, 10);
  SeavaneEvent* eb = QueueEvent(g, b->Number, 3, 10);
  ActUnitPtr = a;
  free_Unit(a);
  EXPECT_FALSE(IsValidPtr(ea));
  EXPECT_EQ(SeavaneEventHead, eb);
  // The freed unit was the head of the group's chain, so the group must point at b, and b must
  // have nothing before it.
  EXPECT_EQ(g->Units, b);
  EXPECT_EQ(b->GroupPrev, nullptr);
  EXPECT_EQ(g->UnitCount, 2);
  EXPECT_EQ(ActUnitPtr, nullptr);
  EXPECT_EQ(fake_seam::calls, std::vector<std::string>{"NewMiniReport"});
  // Re-centred on the two that remain.
  EXPECT_EQ(g->Lat, 1200);
  // The units stood at 900, 1100 and 1300. Without the first, the centre moves to (1100 + 1300) /
  // 2 = 1200 and the offsets become -100 and 100; the units themselves stay where they were.
  EXPECT_EQ(b->OffsetY, -100);
  EXPECT_EQ(c->OffsetY, 100);
  EXPECT_EQ(UnitKeys(), (std::vector<int32_t>{1100, 1300}));
}

// Other records point at units directly, so freeing a unit has to clear the fields that name it.
// Contacts are dropped from their list instead, whether the unit is their target or their
// detector.
TEST_F(RecordsTest, FreedUnitLeavesNoReferenceBehind) {
  Group* ships = MakeGroup('C', 0);
  Unit* carrier = MakeUnit(ships, 'C');
  MntRec* mount = alloc_MntRec();
  carrier->Mounts = mount;
  Group* air = MakeGroup('A', 10);
  Unit* plane = MakeUnit(air, 'A');
  plane->Air = alloc_AirRec();
  plane->Air->Home = carrier;
  Group* weapons = MakeGroup('M', 20, 1);
  Unit* missile = MakeUnit(weapons, 'M');
  missile->Missile = alloc_MissileRec();
  missile->Missile->Launcher = carrier;
  missile->Missile->LauncherMount = mount;
  missile->Missile->Target = plane;
  // Three contacts in a row: one aimed at the plane, one detected by the carrier, one with
  // neither. Freeing the carrier takes out the middle one, freeing the plane the head, and the
  // third must end up first.
  NewContactList = alloc_NewContact();
  NewContactList->Target = plane;
  NewContactList->Next = alloc_NewContact();
  NewContactList->Next->Detector = carrier;
  NewContact* unrelated = alloc_NewContact();
  unrelated->Target = missile;
  NewContactList->Next->Next = unrelated;

  free_Unit(carrier);
  EXPECT_FALSE(IsValidPtr(mount));
  EXPECT_EQ(plane->Air->Home, nullptr);
  EXPECT_EQ(missile->Missile->Launcher, nullptr);
  // The mount is freed together with the carrier that owns it, so this pointer has to be cleared
  // along with Launcher.
  EXPECT_EQ(missile->Missile->LauncherMount, nullptr);
  EXPECT_EQ(missile->Missile->Target, plane);  // the missile keeps flying
  free_Unit(plane);
  EXPECT_EQ(missile->Missile->Target, nullptr);
  EXPECT_EQ(NewContactList, unrelated);
  EXPECT_EQ(unrelated->Next, nullptr);
  free_Unit(missile);
}

TEST_F(RecordsTest, GuidedWeaponGivesItsLauncherMountBackItsCounts) {
  Group* ships = MakeGroup('S', 0);
  Unit* ship = MakeUnit(ships, 'S');
  MntRec* mount = alloc_MntRec();
  ship->Mounts = mount;
  Group* torps = MakeGroup('T', 10);
  Unit* t1 = MakeUnit(torps, 'T');
  Unit* t2 = MakeUnit(torps, 'T');
  for (Unit* t : {t1, t2}) {
    t->Missile = alloc_MissileRec();
    t->Missile->Launcher = ship;
    t->Missile->LauncherMount = mount;
    t->Missile->Salvo = 2;
    t->Missile->Targets = 1;
  }
  // Each torpedo gives back its Salvo of 2 and its Targets of 1. The first leaves 3 - 2 = 1 and 1
  // - 1 = 0; the second would leave -1 in both fields and is held at 0.
  mount->Fired = 3;
  mount->Channels = 1;
  free_Unit(t1);
  EXPECT_EQ(mount->Fired, 1);
  EXPECT_EQ(mount->Channels, 0);
  free_Unit(t2);  // counts that would go negative stay at 0
  EXPECT_EQ(mount->Fired, 0);
  EXPECT_EQ(mount->Channels, 0);
  EXPECT_FALSE(IsValidPtr(torps));
}

// An event named by RunningSeavaneEvent is taken off the queue, but its memory and payload stay.
// RunningSeavaneEventRemoved records that this happened, since the list no longer shows it.
TEST_F(RecordsTest, RunningEventIsOnlyUnlinked) {
  Group* g = MakeGroup('S', 0);
  Unit* u = MakeUnit(g, 'S');
  MakeUnit(g, 'S');
  SeavaneEvent* running = QueueEvent(g, 0, 7, 10, 4);
  SeavaneEvent* other = QueueEvent(g, 0xFF, 7, 20);
  SeavaneEvent* kept = QueueEvent(g, 0xFF, 8, 30);
  RunningSeavaneEvent = running;
  // Type 255 stands for all types. The event for unit 0 goes, while the two queued for 0xFF belong
  // to the whole group and stay.
  del_Unit_effects(u, 255);
  EXPECT_EQ(SeavaneEventHead, other);
  EXPECT_TRUE(IsValidPtr(running));
  EXPECT_TRUE(IsValidPtr(running->Data));  // its handler may still read the payload
  EXPECT_TRUE(RunningSeavaneEventRemoved);

  del_Group_effects(g, 7);  // one type only
  EXPECT_EQ(SeavaneEventHead, kept);
  EXPECT_FALSE(IsValidPtr(other));
  del_Group_effects(g, 255);
  EXPECT_EQ(SeavaneEventHead, nullptr);

  // The dispatcher frees the running event itself.
  RunningSeavaneEvent = nullptr;
  // Both globals are put back before the record is released, so no later test finds a pointer to a
  // dead event or a stale flag.
  RunningSeavaneEventRemoved = false;
  set_SeavaneEvent_data(running, nullptr);
  del_SeavaneEvent_list(running);
}

TEST_F(RecordsTest, UnitEffectsNeedTheUnitsNumberAndGroup) {
  Group* g = MakeGroup('S', 0);
  MakeUnit(g, 'S');
  Unit* u1 = MakeUnit(g, 'S');
  SeavaneEvent* e0 = QueueEvent(g, 0, 3, 10);
  SeavaneEvent* e1 = QueueEvent(g, 1, 3, 10);
  SeavaneEvent* e1b = QueueEvent(g, 1, 4, 10);
  SeavaneEvent* all = QueueEvent(g, 0xFF, 3, 10);
  // Number, type and group must all match. That leaves e0 with another number, e1b with another
  // type and the group-wide event with 0xFF in place.
  del_Unit_effects(u1, 3);
  EXPECT_FALSE(IsValidPtr(e1));
  EXPECT_EQ(SeavaneEventHead, e0);
  EXPECT_EQ(e0->Next, e1b);
  EXPECT_EQ(e1b->Next, all);

  Unit* loose = alloc_Unit();
  // The number 0 would match e0 if it were the one thing compared; the missing group is what keeps
  // that event in the queue.
  loose->Number = 0;
  del_Unit_effects(loose, 255);  // not in a group: removes nothing
  EXPECT_EQ(SeavaneEventHead, e0);
  free_Unit(loose);

  SeavaneEvent* stray = alloc_SeavaneEvent(nullptr);
  free_SeavaneEvent(&SeavaneEventHead, stray);  // not on the list: nothing changes
  EXPECT_TRUE(IsValidPtr(stray));
  EXPECT_EQ(SeavaneEventHead, e0);
  del_SeavaneEvent_list(stray);
  free_SeavaneEvent(&SeavaneEventHead, e1b);
  EXPECT_EQ(e0->Next, all);
}

TEST_F(RecordsTest, WeaponsAimedAtAVanishingUnitAreReleased) {
  Group* ships = MakeGroup('S', 0);
  Unit* target = MakeUnit(ships, 'S');
  Group* missiles = MakeGroup('M', 10, 1);
  Unit* terminal = MakeUnit(missiles, 'M');
  Unit* cruising = MakeUnit(missiles, 'M');
  Unit* skipped = MakeUnit(missiles, 'M');
  Group* torps = MakeGroup('T', 20, 1);
  Unit* torp = MakeUnit(torps, 'T');
  Group* solo = MakeGroup('M', 30, 1);
  Unit* lone = MakeUnit(solo, 'M');
  for (Unit* w : {terminal, cruising, skipped, torp, lone}) {
    w->Missile = alloc_MissileRec();
    w->Missile->Target = target;
    w->Missile->Seeker = 0x20;
  }
  // Missiles in states 8 and 9 are freed and one in state 7 is kept with its target cleared. The
  // torpedo in state 9 is kept too, so the kind of weapon counts as well as the state, and the two
  // survivors get different Seeker values.
  terminal->AirState = 8;
  lone->AirState = 9;
  cruising->AirState = 7;
  torp->AirState = 9;

  // The second argument is left out of the sweep: skipped still names the target afterwards.
  free_TargetedMissiles(target, skipped);
  EXPECT_FALSE(IsValidPtr(terminal));
  EXPECT_FALSE(IsValidPtr(lone));
  EXPECT_FALSE(IsValidPtr(solo));  // its only weapon went, and the group with it
  EXPECT_EQ(cruising->Missile->Seeker, 2);
  EXPECT_EQ(cruising->Missile->Target, nullptr);
  EXPECT_EQ(torp->Missile->Seeker, 5);
  EXPECT_EQ(torp->Missile->Target, nullptr);
  EXPECT_EQ(skipped->Missile->Target, target);
}

TEST_F(RecordsTest, LookupsAndQueries) {
  Group* g = MakeGroup('S', 0);
  Unit* a = MakeUnit(g, 'S');
  Unit* b = MakeUnit(g, 'S');
  EXPECT_EQ(IdtoUnitPtr(g, 1), b);
  EXPECT_EQ(IdtoUnitPtr(g, 2), nullptr);
  EXPECT_EQ(IdtoUnitPtr(g, 255), nullptr);
  EXPECT_EQ(IdtoUnitPtr(nullptr, 0), nullptr);
  // The lookup first requires the group to be on the master list, so a unit in this group is not
  // found although it is there.
  Group* off = alloc_Group();  // not on the master list
  add_unit_to_group(alloc_Unit(), off);
  EXPECT_EQ(IdtoUnitPtr(off, 0), nullptr);
  EXPECT_EQ(IsValidGroup(g), 1);
  EXPECT_EQ(IsValidGroup(off), 0);
  // Freeing the only unit takes the group with it even when the group was never on the master
  // list.
  free_Unit(off->Units);
  EXPECT_FALSE(IsValidPtr(off));

  // A group is as fast as its slowest unit, and speeds are signed: of 30 and -2 the result is -2.
  // A group without units gets 0 instead of keeping its old value.
  a->MaxSpeed = 30;
  b->MaxSpeed = -2;
  get_maxspeed_group(g);
  EXPECT_EQ(g->MaxSpeed, -2);
  Group* empty = alloc_Group();
  empty->MaxSpeed = 9;
  get_maxspeed_group(empty);
  EXPECT_EQ(empty->MaxSpeed, 0);
  free_Group(empty);

  EXPECT_FALSE(is_sinking(nullptr));
  // The limit itself counts: 40 of 40 points is sinking, 39 is not.
  a->DamagePoints = 40;
  a->Damage = 40;
  EXPECT_TRUE(is_sinking(a));
  a->Damage = 39;
  EXPECT_FALSE(is_sinking(a));

  PlaneRec* p1 = alloc_PlaneRec();
  PlaneRec* p2 = alloc_PlaneRec();
  add_plane_to_unit(p1, a);
  add_plane_to_unit(p2, a);
  EXPECT_EQ(a->Planes->Next, p2);
  // Takes the address of the list head, because removing the first plane has to move the unit's
  // Planes pointer on to p2.
  free_PlaneRec(&a->Planes, p1);
  EXPECT_EQ(a->Planes, p2);
  EXPECT_FALSE(IsValidPtr(p1));
}

TEST_F(RecordsTest, GroupCentreAndStationOffsets) {
  Group* g = MakeGroup('S', 0x1000000);
  g->Lon = 0x400000;
  // The two ships lie at -1001 and 0 from 0x1000000. Their mean is 500.5 below it, and as the full
  // latitude is positive, dropping the fraction gives 501 below. The offsets follow as -1001 + 501
  // = -500 for a and 90000 + 501 for the helicopter.
  Unit* a = MakeUnit(g, 'S', -1001);
  Unit* b = MakeUnit(g, 'S', 0);
  a->Lon = g->Lon;
  b->Lon = g->Lon + 0x10000;
  Unit* heli = MakeUnit(g, 'H', 90000);
  ResetGroupCenter(g);
  // The helicopter does not move a surface group's centre; the average truncates toward zero.
  EXPECT_EQ(g->Lat, 0x1000000 - 501);
  EXPECT_EQ(g->Lon, 0x400000 + 0x8000);
  EXPECT_EQ(a->OffsetY, -500);
  EXPECT_EQ(heli->OffsetY, 90000 + 501);
  // East offsets shrink with the cosine of the latitude (45 degrees here).
  EXPECT_NEAR(b->OffsetX, 0x8000 * 0.7071, 3);
  EXPECT_NEAR(a->OffsetX, -0x8000 * 0.7071, 3);

  // And back: the position from the offsets.
  const int32_t lon = b->Lon, lat = b->Lat;
  // Wiped so that the result can come just from the group's centre and the offsets. Latitude is a
  // plain difference and returns exactly; longitude is scaled by the cosine and back, hence the
  // tolerance of 3.
  b->Lon = b->Lat = 0;
  UpdateUnitPosition(b);
  EXPECT_EQ(b->Lat, lat);
  EXPECT_NEAR(b->Lon, lon, 3);

  // A surface group of aircraft only keeps its centre but recomputes the offsets.
  Group* deck = MakeGroup('S', 5000);
  // No unit here counts towards a surface group's centre, so there is nothing to average and the
  // centre must stay at 5000. The offset is still rebuilt as 5010 - 5000 = 10.
  Unit* a1 = MakeUnit(deck, 'A', 10);
  a1->OffsetY = 0;
  ResetGroupCenter(deck);
  EXPECT_EQ(deck->Lat, 5000);
  EXPECT_EQ(a1->OffsetY, 10);

  // West of the meridian the average still truncates toward zero.
  Group* west = MakeGroup('U', 0x1000000);
  // The sum is -3 and half of it -1.5, which becomes -1; rounding down, as an arithmetic shift
  // would, gives -2.
  MakeUnit(west, 'U')->Lon = -1;
  MakeUnit(west, 'U')->Lon = -2;
  ResetGroupCenter(west);
  EXPECT_EQ(west->Lon, -1);

  // A base group sits on its base unit; base units have no station offset.
  Group* base = MakeGroup('a', 0);
  // The plane comes first in the group, so the base unit has to be found by its kind and not by
  // its place. The centre moves to 70, which puts the plane at 40 - 70 = -30, while the 12 stored
  // in the base unit is left alone.
  Unit* plane = MakeUnit(base, 'A', 40);
  Unit* field = MakeUnit(base, 'a', 70);
  field->OffsetY = 12;
  ResetGroupCenter(base);
  EXPECT_EQ(base->Lat, 70);
  EXPECT_EQ(plane->OffsetY, -30);
  EXPECT_EQ(field->OffsetY, 12);
}

}  // namespace
