// Split and join: the payloads the orders post, the split handler with ships, cripples and
// flights divided, the join handler, and the moves between groups at their limits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "combat/Sinking.h"
#include "sim/EventQueue.h"
#include "sim/SplitJoin.h"
#include "sim/StaffMessages.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "tests/sim/AirFixture.h"

namespace {

using test_records::MakeGroup;
using test_records::MakeUnit;

// Checks split and join at three levels: the builders that turn a chain of SplitItem records into
// bytes, the handlers that are fed such bytes, and the moves of units and aircraft from one group
// to another. A split payload is a count byte and then pairs of unit number and amount; a join
// payload is a two-byte header and then entries of ten bytes. The tests build groups, run a
// builder, handler or move, and look at the unit chains, the group list and the event queue. Tests
// that loop over a table clear the game for each case, because the group searches walk the global
// list.
std::vector<uint8_t> Bytes(EventData d) {
  std::vector<uint8_t> out(d.data, d.data + d.len);
  // The bytes are copied before the buffer is disposed of, so a payload passed in here must not be
  // used again.
  DisposPtr(d.data);
  return out;
}

// Copies the data of an event and leaves its buffer alone, unlike Bytes, because the event stays
// in the queue with it.
std::vector<uint8_t> Payload(const SeavaneEvent* e) {
  const EventData d = SeavaneEventData(e);
  return std::vector<uint8_t>(d.data, d.data + d.len);
}

// Counts by walking the chain instead of reading UnitCount, so that a test can hold the two
// against each other.
int UnitsOf(const Group* g) {
  int n = 0;
  for (const Unit* u = g->Units; u; u = u->GroupNext) ++n;
  return n;
}

// Runs a handler on an event of the group carrying the bytes, as the dispatcher would.
void RunSplit(Group* owner, std::vector<uint8_t> bytes) {
  SeavaneEvent e;
  e.Group = owner;
  // The length is the true size of the vector, even where the count byte claims more entries. That
  // is how the tests reach the limit at the end of the block.
  ProcessSplitGroupEvent(&e, EventData{bytes.data(), static_cast<uint32_t>(bytes.size())});
}
// No owner is set on the event, since each join entry names both of its groups by id.
void RunJoin(std::vector<uint8_t> bytes) {
  SeavaneEvent e;
  ProcessJoinGroupEvent(&e, EventData{bytes.data(), static_cast<uint32_t>(bytes.size())});
}

// A join entry: from id, to id, unit number, aircraft.
void AddJoinEntry(std::vector<uint8_t>& list, const Group* from, const Group* to, uint8_t number, uint8_t count) {
  if (list.empty()) list = {0, 0};
  ++list[0];
  // Each id takes four bytes, three characters and a zero. With unit number and aircraft an entry
  // is 4 + 4 + 1 + 1 = 10 bytes, and the first one starts at offset 2.
  for (const Group* g : {from, to})
    for (int i = 0; i < 4; ++i) list.push_back(i < 3 ? static_cast<uint8_t>(g->Id[i]) : 0);
  list.push_back(number);
  list.push_back(count);
}

class SplitJoin : public air_fixture::AirWorld {
 protected:
  // A ship sailing at kts, able to make 8 more.
  Unit* Ship(Group* g, char type, int kts, const char* name = "Ship") {
    Unit* u = MakeUnit(g, type);
    u->Speed = static_cast<int16_t>(kts);
    u->MaxSpeed = static_cast<int16_t>(kts + 8);
    // A test makes a cripple by raising Damage to this value, and the longest sinking delay
    // expected below is worked out from it.
    u->DamagePoints = 40;
    std::snprintf(u->Name, sizeof u->Name, "%s", name);
    return u;
  }
  // An air unit of count aircraft with one mount of load rounds and bursts cannon bursts.
  Unit* Flight(Group* g, int count, uint16_t load = 0, uint8_t bursts = 0) {
    Unit* u = MakeUnit(g, g->Type == 'H' ? 'H' : 'A');
    u->Class = plane;
    u->Air = alloc_AirRec();
    // Both counts start equal; a test that needs earlier losses raises CountStart afterwards.
    u->Air->CountStart = u->Air->Count = static_cast<uint8_t>(count);
    u->Air->Spare14 = bursts;
    u->Air->RefuelFuel = 9000;
    u->Air->SpeedSetting = 1;
    u->Mounts = alloc_MntRec();
    u->Mounts->Loads[0] = load;
    // A fixed second value, which a new unit is expected to receive unchanged while the first load
    // is shared out.
    u->Mounts->Loads[1] = 7;
    std::snprintf(u->Name, sizeof u->Name, "VF-1");
    return u;
  }
  // Picks the highest id on the side, which is the newest group as long as ids rise with each new
  // one. If no group was split off it returns the original, so callers compare the result with
  // that.
  Group* NewestGroupOfSide(uint8_t side) {
    Group* found = nullptr;
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      if (g->Side == side && (!found || std::strcmp(g->Id, found->Id) > 0)) found = g;
    return found;
  }
  Group* OtherGroup(const Group* than) {
    for (Group* g = Bhead.FirstGroup; g; g = g->Next)
      if (g != than) return g;
    return nullptr;
  }
  void SetUp() override {
    AirWorld::SetUp();
    plane = Plane({});
  }
  uint16_t plane = 0;
};

TEST_F(SplitJoin, SplitPayloadListsEveryItemWithACountNow) {
  Group* g = MakeGroup('S', 0x1000000);
  std::vector<Unit*> ships;
  for (int i = 0; i < 6; ++i) ships.push_back(Ship(g, 'S', 20));
  SplitItem right[4];
  // An item holds the next item, the unit, the count before and the count now. Of these four only
  // ships 3 and 5 have a count now, which gives two entries: 3, 1 and 5, 1.
  right[0] = {&right[1], ships[3], 0, 1};
  right[1] = {&right[2], ships[4], 0, 0};
  right[2] = {&right[3], ships[5], 0, 1};
  right[3] = {nullptr, ships[1], 0, 0};
  EXPECT_EQ(Bytes(SplitListPayload(right)), (std::vector<uint8_t>{2, 3, 1, 5, 1}));
  right[0].countNow = right[2].countNow = 0;
  EXPECT_EQ(SplitListPayload(right).data, nullptr) << "nothing on the new group's side";

  // More than 127 aircraft move as they are.
  Group* air = MakeGroup('A', 0x1000000);
  SplitItem flight{nullptr, Flight(air, 200), 0, 200};
  EXPECT_EQ(Bytes(SplitListPayload(&flight)), (std::vector<uint8_t>{1, 0, 200}));
}

// The list shows the active group's side. A unit of the active group that shrank sends the
// difference to the target, and a unit of the target that grew brings the difference over.
TEST_F(SplitJoin, JoinPayloadMovesWhatEachSideLostOrGained) {
  Group* active = MakeGroup('A', 0x1000000);
  Group* target = MakeGroup('A', 0x1000100);
  Unit* a[5];
  for (Unit*& u : a) u = Flight(active, 4);
  Unit* t0 = Flight(target, 3);
  SplitItem left[6];
  for (int i = 0; i < 5; ++i) left[i] = {&left[i + 1], a[i], 4, 4};
  left[5] = {nullptr, t0, 0, 0};
  EXPECT_EQ(JoinListPayload(left, active, target).data, nullptr) << "nothing changed";

  left[4].countNow = 2;  // 2 of unit 4's 4 aircraft go over
  std::vector<uint8_t> expected;
  AddJoinEntry(expected, active, target, 4, 2);
  // Two header bytes and one entry of ten.
  ASSERT_EQ(expected.size(), 12u);
  EXPECT_EQ(expected[0], 1);
  EXPECT_EQ(expected[1], 0);
  EXPECT_EQ(Bytes(JoinListPayload(left, active, target)), expected);

  left[5].countNow = 3;  // the target's flight comes over whole
  const std::vector<uint8_t> both = Bytes(JoinListPayload(left, active, target));
  ASSERT_EQ(both.size(), 22u);
  EXPECT_EQ(both[0], 2);
  // The second entry starts at 2 + 10 = 12, so its ids lie at 12 and 16, its unit number at 20 and
  // its aircraft at 21. From and to are swapped here, as this flight leaves the target.
  EXPECT_EQ(std::memcmp(&both[12], target->Id, 3), 0);
  EXPECT_EQ(std::memcmp(&both[16], active->Id, 3), 0);
  EXPECT_EQ(both[20], t0->Number);
  EXPECT_EQ(both[21], 3);
  // The list still holds two changes, but without a target there is nowhere to move them.
  EXPECT_EQ(JoinListPayload(left, active, nullptr).data, nullptr);
}

TEST_F(SplitJoin, OrdersPostTheirEventsOnlyWithEntries) {
  Group* active = MakeGroup('S', 0x1000000);
  Group* target = MakeGroup('S', 0x1000100);
  Unit* s0 = Ship(active, 'S', 20);
  Unit* t0 = Ship(target, 'S', 20);
  ActGroupPtr = active;
  TarGroupPtr = target;
  SplitItem idle{nullptr, s0, 0, 0};
  // Lists without a count now, and no list at all, must leave the queue empty rather than post an
  // event with no entries.
  CreateSplitEvent(&idle);
  CreateJoinEvent(&idle);
  CreateSplitEvent(nullptr);
  EXPECT_EQ(SeavaneEventHead, nullptr);

  SplitItem right{nullptr, s0, 0, 1};
  CreateSplitEvent(&right);
  SplitItem left{nullptr, t0, 0, 1};
  CreateJoinEvent(&left);
  const SeavaneEvent* split = FirstQueued(kEvSplitGroup);
  const SeavaneEvent* join = FirstQueued(kEvJoinGroups);
  ASSERT_NE(split, nullptr);
  ASSERT_NE(join, nullptr);
  EXPECT_EQ(split->Group, active);
  EXPECT_EQ(split->Unit, kWholeGroup);
  // The split falls due 2 after the order and the join at once, so of two orders given together
  // the join is due first.
  EXPECT_EQ(split->Time, GameTime + 2);
  EXPECT_EQ(join->Group, active);
  EXPECT_EQ(join->Unit, kWholeGroup);
  EXPECT_EQ(join->Time, GameTime);
  EXPECT_EQ(Payload(join).size(), 12u);
  // This pointer is global and would otherwise go on naming a group of this test.
  TarGroupPtr = nullptr;
}

TEST_F(SplitJoin, DividingAFlightSharesAircraftLoadsAndBursts) {
  Group* g = MakeGroup('A', 0x1000000);
  Unit* other = Flight(g, 2);
  Unit* u = Flight(g, 4, 5, 7);
  u->Region = alloc_URegion();
  u->Region->Lat[2] = 1234;
  u->Mags = alloc_MagRec();
  u->Mags->Quantity = 9;
  // With 6 at the start, 4 left and 2 moved, the new unit starts at 2 of 2 and the old one at 6 -
  // 2 = 4 with 2 left, so the losses stay on the old unit's account. The shares round down for the
  // new unit: 5 * 2 / 4 = 2 rounds and 7 * 2 / 4 = 3 bursts, leaving 3 and 4.
  u->Air->CountStart = 6;  // two were lost on the way
  RunSplit(g, {1, u->Number, 2});

  Group* split = NewestGroupOfSide(0);
  ASSERT_NE(split, g);
  ASSERT_EQ(UnitsOf(split), 1);
  Unit* moved = split->Units;
  EXPECT_NE(moved, u);
  EXPECT_EQ(u->Group, g);
  EXPECT_EQ(UnitsOf(g), 2);
  EXPECT_EQ(other->Group, g);
  EXPECT_EQ(u->Air->Count, 2);
  EXPECT_EQ(u->Air->CountStart, 4);
  EXPECT_EQ(moved->Air->Count, 2);
  EXPECT_EQ(moved->Air->CountStart, 2);
  EXPECT_EQ(u->Mounts->Loads[0], 3) << "the old unit keeps the larger share";
  EXPECT_EQ(moved->Mounts->Loads[0], 2);
  EXPECT_EQ(moved->Mounts->Loads[1], 7);
  EXPECT_EQ(u->Air->Spare14, 4);
  EXPECT_EQ(moved->Air->Spare14, 3);
  EXPECT_EQ(moved->Air->RefuelFuel, 9000);
  // The new unit holds records of its own.
  EXPECT_NE(moved->Air, u->Air);
  EXPECT_NE(moved->Mounts, u->Mounts);
  ASSERT_NE(moved->Region, nullptr);
  EXPECT_NE(moved->Region, u->Region);
  EXPECT_EQ(moved->Region->Lat[2], 1234);
  ASSERT_NE(moved->Mags, nullptr);
  EXPECT_NE(moved->Mags, u->Mags);
  EXPECT_EQ(moved->Mags->Quantity, 9);
  EXPECT_EQ(moved->Group, split);
  // Being in the group's chain is not enough, since a walk from Bhead.FirstUnit would miss a unit
  // that is linked there only.
  bool listed = false;
  for (Unit* m = Bhead.FirstUnit; m; m = m->Next) listed |= m == moved;
  EXPECT_TRUE(listed) << "on the master list";
}

// A count below what the flight has makes a new unit for the aircraft that go; a count that
// reaches or exceeds it moves the unit itself. So 3 of 4 leaves 1 behind, while 6 of 4 moves the
// unit with its 4, and 1 of 0 moves the empty flight whole.
TEST_F(SplitJoin, AircraftCountsAgainstTheFlight) {
  struct Case {
    const char* what;
    int aircraft;
    uint8_t count;
    bool newGroup;
    bool wholeUnit;  // the unit itself moved
    int left;        // aircraft of the unit afterwards
  } cases[] = {
      {"part", 4, 3, true, false, 1},
      {"all", 4, 4, true, true, 4},
      {"more than it has", 4, 6, true, true, 4},
      {"none", 4, 0, false, false, 4},
      {"a flight without aircraft", 0, 1, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_records::ClearGame();
    Group* g = MakeGroup('A', 0x1000000);
    // This flight stays behind, so that moving the other one whole does not take every unit of the
    // group, a split that is refused.
    Flight(g, 2);
    Unit* u = Flight(g, c.aircraft, 8);
    RunSplit(g, {1, u->Number, c.count});
    Group* split = NewestGroupOfSide(0);
    EXPECT_EQ(split != g, c.newGroup);
    EXPECT_EQ(u->Group != g, c.wholeUnit);
    EXPECT_EQ(u->Air->Count, c.left);
    EXPECT_EQ(UnitsOf(g), c.wholeUnit ? 1 : 2);
  }
}

TEST_F(SplitJoin, ShipsSplitOffSailAtTheSlowestMovedSpeed) {
  Group* g = MakeGroup('S', 0x1000000);
  g->Speed = 30;
  Ship(g, 'S', 30, "Cruiser");
  Unit* frigate = Ship(g, 'S', 20, "Frigate");
  Unit* destroyer = Ship(g, 'S', 30, "Destroyer");
  RunSplit(g, {2, frigate->Number, 1, destroyer->Number, 1});
  Group* split = frigate->Group;
  ASSERT_NE(split, g);
  EXPECT_EQ(destroyer->Group, split);
  // The frigate's 20 is the lower of the two speeds that moved, 20 and 30; the old group's 30 is
  // not carried over.
  EXPECT_EQ(split->Speed, 20);
  EXPECT_EQ(UnitsOf(g), 1);
  EXPECT_EQ(g->UnitCount, 1);
  EXPECT_EQ(split->UnitCount, 2);
  EXPECT_TRUE(IsValidGroup(split));
  EXPECT_NE(std::strncmp(split->Id, g->Id, 2), 0);
}

TEST_F(SplitJoin, ACrippleEndsAloneWithItsSinkingEvent) {
  Group* g = MakeGroup('S', 0x1000000);
  Ship(g, 'S', 20);
  Unit* cripple = Ship(g, 'S', 20);
  Ship(g, 'S', 20);
  cripple->Damage = cripple->DamagePoints;
  Abandon_The_Cripple(cripple);
  // This split comes by way of the event queue and not through RunSplit, so the events have to be
  // run before the groups are looked at.
  ProcessEvents();
  Group* alone = cripple->Group;
  ASSERT_NE(alone, g);
  EXPECT_EQ(UnitsOf(alone), 1);
  EXPECT_EQ(UnitsOf(g), 2);
  const SeavaneEvent* sinking = FirstQueued(kEvSinkingShip);
  ASSERT_NE(sinking, nullptr);
  EXPECT_EQ(sinking->Group, alone);
  EXPECT_EQ(sinking->Time, GameTime + 5);
  // Starts at 0 so that a failed read falls below the lower bound and fails the test.
  uint32_t delay = 0;
  data_u32(SeavaneEventData(sinking), 0, &delay);
  EXPECT_GE(delay, 120u);
  // With the ship's 40 damage points the delay lies between 120 and 120 + 200 = 320.
  EXPECT_LE(delay, 120u + 5 * 40);
}

TEST_F(SplitJoin, AFlightSplitOffDoesNotSink) {
  Group* g = MakeGroup('H', 0x1000000);
  Unit* u = Flight(g, 2);
  // With no damage points, a bare comparison of damage against points would already hold at zero
  // damage and take a sound flight for a cripple.
  ASSERT_EQ(u->DamagePoints, 0) << "as a flight placed by a scenario";
  RunSplit(g, {1, u->Number, 1});
  EXPECT_NE(NewestGroupOfSide(0), g);
  EXPECT_EQ(FirstQueued(kEvSinkingShip), nullptr);
}

TEST_F(SplitJoin, TheLastShipOfAGroupSinksWhereItIs) {
  Group* g = MakeGroup('S', 0x1000000);
  Unit* last = Ship(g, 'S', 20);
  last->Damage = last->DamagePoints;
  // Moving the only ship would empty its group. First and last group on the list are both still g
  // afterwards, so no second group is left over either.
  RunSplit(g, {1, last->Number, 0});
  EXPECT_EQ(last->Group, g);
  EXPECT_EQ(Bhead.FirstGroup, g);
  EXPECT_EQ(Bhead.LastGroup, g);
  const SeavaneEvent* sinking = FirstQueued(kEvSinkingShip);
  ASSERT_NE(sinking, nullptr);
  EXPECT_EQ(sinking->Group, g);
}

TEST_F(SplitJoin, SplitsThatChangeNothing) {
  // The last case claims 200 entries but has one byte after the count, less than the two an entry
  // needs.
  struct Case {
    const char* what;
    std::vector<uint8_t> list;  // unit numbers 0 and 1 exist
    bool freedOwner;
  } cases[] = {
      {"no entries", {0}, false},
      {"a unit that is gone", {1, 7, 1}, false},
      {"every unit", {2, 0, 1, 1, 1}, false},
      {"an owner that no longer lives", {1, 0, 1}, true},
      {"a count beyond the block", {200, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_records::ClearGame();
    Group* g = MakeGroup('S', 0x1000000);
    Ship(g, 'S', 20);
    Ship(g, 'S', 20);
    Group* owner = g;
    if (c.freedOwner) {
      // The pointer is kept after the group is freed, so the handler meets an event whose owner is
      // no longer on the list.
      owner = MakeGroup('S', 0x1000000);
      free_Group(owner);
    }
    // Drops what the set-up logged, so that the single menu call counted below is the handler's
    // own; it comes even when nothing moved.
    fake_seam::calls.clear();
    RunSplit(owner, c.list);
    EXPECT_EQ(Bhead.FirstGroup, g);
    EXPECT_EQ(Bhead.LastGroup, g);
    EXPECT_EQ(UnitsOf(g), 2);
    EXPECT_EQ(Lines("FixTheMenu").size(), 1u);
  }
  // Entries beyond the block are not read; those inside are.
  test_records::ClearGame();
  Group* g = MakeGroup('S', 0x1000000);
  Ship(g, 'S', 20);
  Unit* second = Ship(g, 'S', 20);
  Ship(g, 'S', 20);
  RunSplit(g, {9, second->Number, 1});
  EXPECT_NE(second->Group, g);
  EXPECT_EQ(UnitsOf(g), 2);
}

TEST_F(SplitJoin, JoinMovesShipsAndFlightsBetweenGroups) {
  Group* from = MakeGroup('A', 0x1000000);
  Group* to = MakeGroup('A', 0x1000100);
  Unit* base = Host('a', BaseClass(0, 1), 0x1000200, 0, "Near");
  Host('a', BaseClass(0, 1), 0x1800000, 0, "Far");
  Unit* part = Flight(from, 4, 6);
  Unit* whole = Flight(from, 2);
  Flight(to, 2);
  // Without a home, the aircraft that move show which base the join picks: the near one, for the
  // whole flight and for the new unit alike.
  part->Air->Home = whole->Air->Home = nullptr;
  std::vector<uint8_t> list;
  AddJoinEntry(list, from, to, part->Number, 1);
  AddJoinEntry(list, from, to, whole->Number, 2);
  RunJoin(list);
  EXPECT_EQ(part->Group, from);
  EXPECT_EQ(part->Air->Count, 3);
  EXPECT_EQ(part->Air->Home, nullptr) << "the aircraft that stay keep their home";
  EXPECT_EQ(whole->Group, to);
  EXPECT_EQ(whole->Air->Home, base);
  ASSERT_EQ(UnitsOf(to), 3);
  // Units that arrive go to the end of the chain in the order of the entries: the flight already
  // there, the part split off, then the whole one.
  Unit* newest = to->Units->GroupNext->GroupNext;
  EXPECT_EQ(newest, whole);
  Unit* copy = to->Units->GroupNext;
  EXPECT_EQ(copy->Air->Count, 1);
  EXPECT_EQ(copy->Air->Home, base);
  // One aircraft of four takes 6 * 1 / 4 = 1 round, and 5 stay.
  EXPECT_EQ(copy->Mounts->Loads[0], 1);
  EXPECT_EQ(part->Mounts->Loads[0], 5);
  EXPECT_EQ(Lines("FixTheMenu").size(), 1u);
}

// The first two entries each empty a different group, so freeing only the last entry's group would
// leave one without units on the list.
TEST_F(SplitJoin, JoinFreesEveryGroupItEmpties) {
  Group* a = MakeGroup('S', 0x1000000);
  Group* b = MakeGroup('S', 0x1000100);
  Group* c = MakeGroup('S', 0x1000200);
  Group* d = MakeGroup('S', 0x1000300);
  Unit* a0 = Ship(a, 'S', 20);
  Unit* b0 = Ship(b, 'S', 20);
  Unit* c0 = Ship(c, 'S', 20);
  Ship(d, 'S', 20);
  std::vector<uint8_t> list;
  AddJoinEntry(list, a, b, a0->Number, 1);
  AddJoinEntry(list, c, d, c0->Number, 1);
  AddJoinEntry(list, b, b, b0->Number, 1);  // from = to: nothing
  list[0] = 200;                            // only the entries inside the block are read
  RunJoin(list);
  EXPECT_FALSE(IsValidGroup(a)) << "emptied by the first entry";
  EXPECT_FALSE(IsValidGroup(c));
  EXPECT_EQ(a0->Group, b);
  EXPECT_EQ(b0->Group, b);
  EXPECT_EQ(c0->Group, d);
  EXPECT_EQ(UnitsOf(b), 2);
  EXPECT_EQ(b->UnitCount, 2);
}

TEST_F(SplitJoin, AFullGroupTakesNoUnit) {
  Group* full = MakeGroup('S', 0x1000000);
  // At 100 units a group is full, and both kinds of move must refuse it.
  for (int i = 0; i < 100; ++i) Ship(full, 'S', 20);
  Group* g = MakeGroup('A', 0x1000100);
  Unit* ship = Ship(MakeGroup('S', 0x1000200), 'S', 20);
  Group* shipGroup = ship->Group;
  Ship(shipGroup, 'S', 20);
  Unit* flight = Flight(g, 4);
  const uint8_t number = ship->Number;
  // A refused move has to leave the ship as it was, with its old number and with neither count of
  // its group lowered.
  MoveUnitToNewGroup(ship, full);
  EXPECT_EQ(ship->Group, shipGroup);
  EXPECT_EQ(ship->Number, number);
  EXPECT_EQ(shipGroup->UnitCount, 2);
  EXPECT_EQ(shipGroup->UnitCountStart, 2);
  // Null reports the refusal. The flight still has its 4 aircraft, so none were taken off before
  // the room was checked.
  EXPECT_EQ(MovePlanesToNewGroup(flight, full, 2, 0), nullptr);
  EXPECT_EQ(flight->Air->Count, 4);
  EXPECT_EQ(flight->Group, g);
  EXPECT_EQ(UnitsOf(full), 100);
}

}  // namespace
