// The attack event: entries fired by the kinds of attacker, target and weapon, gun salvos and
// their repetition, the clock brought to real time, bad payloads; reloads from the magazines;
// attack orders given to the computer and to the player.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/AttackPlanning.h"
#include "combat/ImpactList.h"
#include "combat/WeaponDelivery.h"
#include "combat/WeaponReach.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "tests/combat/WeaponsFixture.h"
#include "tests/fakes/RecordedCalls.h"

namespace {

using weapons_fixture::Weapons;

using recorded_calls::Count;
// Streamed into failing expectations to show which calls were recorded.
std::string CallsText() { return recorded_calls::Text(); }

// Pointers to the live events of one type, in queue order. Because they are copied into a vector
// first, callers can remove the events from the queue while going through the result.
std::vector<const SeavaneEvent*> Queued(uint8_t type) {
  std::vector<const SeavaneEvent*> out;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if ((e->Flags & kEventTypeMask) == type) out.push_back(e);
  return out;
}

// What the deliveries were handed, one line a call: "<kind> <weapon class> <rounds>".
std::vector<std::string> gDelivered;
// Stands in for a delivery: it notes the call and hands the weapons group back unchanged. The mask
// keeps the top four bits of the weapon, its class, so a record 0x4003 would be noted as 4000 and
// the expectations do not depend on record numbers.
Group* Record(const char* kind, Group* weapons, MntRec*, uint16_t weapon, uint16_t rounds) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %04x %u", kind, unsigned(weapon & 0xF000), unsigned(rounds));
  gDelivered.push_back(line);
  return weapons;
}
// This and the next two match the delivery signature, drop both units and differ in the word they
// record, which tells the tests the path an entry took.
Group* RecordLaunch(Group* w, Unit*, Unit*, MntRec* m, uint16_t weapon, uint16_t rounds) {
  return Record("launch", w, m, weapon, rounds);
}
Group* RecordAirToShip(Group* w, Unit*, Unit*, MntRec* m, uint16_t weapon, uint16_t rounds) {
  return Record("air", w, m, weapon, rounds);
}
Group* RecordAsw(Group* w, Unit*, Unit*, MntRec* m, uint16_t weapon, uint16_t rounds) {
  return Record("asw", w, m, weapon, rounds);
}

// One ship a side, the target 4 nm from the shooter, and a gun reaching 10 nm. Tests post attack
// lists, run the queue, then read the recorded calls, the loads and what is queued again.
class AttackEvent : public Weapons {
 protected:
  void SetUp() override {
    Weapons::SetUp();
    gDelivered.clear();
    // With recorders in place no missile or torpedo is really launched. Gun salvos do not pass
    // through these deliveries and are seen by their sounds instead.
    SetAttackDeliveries({RecordLaunch, RecordAirToShip, RecordAsw});
    // Above 1, so that a drop to real time shows.
    TimeFactor = NewTimeFactor = 30;
    ours = test_records::MakeGroup('S', kSliver90 / 2);
    shooter = test_records::MakeUnit(ours, 'S');
    std::strcpy(shooter->Name, "Shooter");
    shooter->DamagePoints = 100;
    theirs = test_records::MakeGroup('S', kSliver90 / 2 + 50000, 1);
    target = test_records::MakeUnit(theirs, 'S');
    std::strcpy(target->Name, "Target");
    // Ten times the shooter's points, to keep the target afloat through repeated salvos.
    target->DamagePoints = 1000;
    target->Speed = 10;
    PlaceAt(target, shooter, 40);
    gun = Gun(100, 0, 60, 0);
    // The hit chance beyond half range, against 60 within it.
    db.rec(gun)[8] = 40;
    db.rec(gun)[6] = 12;
  }
  // The recorders and the time factor are global, so they are put back for the tests that follow.
  void TearDown() override {
    SetAttackDeliveries({});
    TimeFactor = NewTimeFactor = 1;
    Weapons::TearDown();
  }
  // An attack list of entries {attacker, target unit, mount ordinal, rounds, slot} against a
  // target group, with the count byte given (-1: the number of entries).
  struct Shot {
    uint8_t attacker, target;
    uint16_t mount, rounds;
    uint8_t slot;
  };
  // Builds the payload: a count byte, then the entries packed end to end. The block is sized by
  // the entries really given, so a larger count makes a payload that claims more than it holds:
  // two entries with count 5 still take 1 + 2 * kAttackEntrySize bytes.
  static uint8_t* List(const Group* at, std::initializer_list<Shot> shots, int count = -1) {
    auto* list = static_cast<uint8_t*>(NewPtr(uint32_t(1 + shots.size() * kAttackEntrySize)));
    std::memset(list, 0, 1 + shots.size() * kAttackEntrySize);
    list[0] = uint8_t(count < 0 ? int(shots.size()) : count);
    int i = 0;
    for (const Shot& s : shots) {
      AttackEntry e;
      std::memcpy(e.TargetId, at->Id, 4);
      e.Attacker = s.attacker;
      e.TargetUnit = s.target;
      e.Mount = s.mount;
      e.Rounds = s.rounds;
      e.Slot = s.slot;
      // Entry i starts at 1 + kAttackEntrySize * i, past the count byte.
      EncodeAttackEntry(e, list + 1 + kAttackEntrySize * i++);
    }
    return list;
  }
  // Posts for the whole group, due at once. The list goes with the event, and callers do not free
  // it.
  void Post(Group* owner, uint8_t* list) {
    PostSeavaneEvent(owner, int8_t(kWholeGroup), kEvAttack, list, kEventNow, 0);
  }
  // The first seed whose next gun roll (abs(Random()) mod 100) is r.
  static uint32_t SeedForRoll(int r) {
    // Tries seeds from 1 up. Finding the seed uses up its first roll, so the caller must call
    // SeedRandom again with the result before the shot.
    for (uint32_t seed = 1;; ++seed) {
      SeedRandom(seed);
      if (AbsL(Random()) % 100 == r) return seed;
    }
  }
  Group* ours = nullptr;
  Unit* shooter = nullptr;
  Group* theirs = nullptr;
  Unit* target = nullptr;
  uint16_t gun = 0;
};

TEST_F(AttackEvent, GunSalvoHitsBelowItsChanceAndRepeatsEvery30SecondsWhileInRange) {
  // Within half range on a 10-kt target: 60 + 10 = 70.
  MntRec* m = AddMount(shooter, gun, {10}, MountRec(gun, 0xFFF, 10));
  // The roll must be below the chance: 69 hits at 70, and 70 misses.
  for (int roll : {69, 70}) {
    SCOPED_TRACE(roll);
    m->Loads[0] = 10;
    fake_seam::calls.clear();
    const uint32_t seed = SeedForRoll(roll);
    SeedRandom(seed);
    Post(ours, List(theirs, {{shooter->Number, target->Number, 0, 3, 0}}));
    ProcessEvents();
    EXPECT_EQ(Count("PlaySound 7"), 1) << CallsText();
    EXPECT_EQ(Count("PlaySound 1"), roll < 70 ? 1 : 0);
    EXPECT_EQ(Count("MapHit Target"), roll < 70 ? 1 : 0);
    EXPECT_EQ(m->Loads[0], 7) << "the entry's rounds only";
    auto again = Queued(kEvAttack);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->Time, GameTime + 30);
    // The repetition is taken out, or it would still be queued when the second roll is tested.
    RemoveSeavaneEvent(const_cast<SeavaneEvent*>(again[0]));
  }

  // Repeated while in range, each salvo taking its rounds; out of range it stops.
  m->Loads[0] = 10;
  fake_seam::calls.clear();
  Post(ours, List(theirs, {{shooter->Number, target->Number, 0, 2, 0}}));
  ProcessEvents();
  GameTime += 30;
  ProcessEvents();
  EXPECT_EQ(Count("PlaySound 7"), 2);
  // Two salvos of 2 rounds from 10 leave 6.
  EXPECT_EQ(m->Loads[0], 6);
  // 100 tenths is the gun's full range and already counts as out of range.
  PlaceAt(target, shooter, 100);
  GameTime += 30;
  ProcessEvents();
  EXPECT_EQ(Count("PlaySound 7"), 2) << "out of range: no salvo";
  // Rounds come off the mount before the range is checked, so the salvo that cannot fire still
  // costs 2: 6 becomes 4.
  EXPECT_EQ(m->Loads[0], 4) << "the rounds were taken for the entry";
  EXPECT_TRUE(Queued(kEvAttack).empty());
}

// The base chance is 60 below half range and 40 from there on, half range itself (50 tenths)
// belonging to the far band. Target speed shifts it: 10 kt adds 10, 20 kt changes nothing, 36 kt
// takes 10 off. At 49 tenths and 36 kt that gives 50, which just beats the roll of 49.
TEST_F(AttackEvent, GunChanceByRangeAndTargetSpeed) {
  // Seeded so that the roll is 49: a hit exactly when the chance is above 49.
  struct Case {
    int tenths, kts;
    bool fires, hits;
  } cases[] = {
      {40, 10, true, true},    // 60 + 10
      {49, 36, true, true},    // 60 - 10
      {50, 20, true, false},   // beyond half range: 40
      {50, 10, true, true},    // 40 + 10
      {99, 36, true, false},   // 40 - 10
      {100, 10, false, false}, // out of range
  };
  MntRec* m = AddMount(shooter, gun, {50}, MountRec(gun, 0xFFF, 50));
  const uint32_t seed = SeedForRoll(49);
  for (const Case& c : cases) {
    // Range and speed in one number: 40 tenths at 10 kt shows as 4010.
    SCOPED_TRACE(c.tenths * 100 + c.kts);
    PlaceAt(target, shooter, c.tenths);
    target->Speed = int16_t(c.kts);
    fake_seam::calls.clear();
    // Reseeded for every row, since a salvo uses up random numbers and the next row needs the 49
    // again.
    SeedRandom(seed);
    EXPECT_EQ(FireGuns(shooter, target, m, gun), c.fires ? 1 : 0);
    EXPECT_EQ(Count("PlaySound 7"), c.fires ? 1 : 0);
    EXPECT_EQ(Count("PlaySound 1"), c.hits ? 1 : 0);
  }
  // FireGuns is called directly here; taking rounds is the work of the event handler around it.
  EXPECT_EQ(m->Loads[0], 50) << "a salvo takes nothing itself";
  shooter->Damage = 100;
  // Back in easy range, so damage is the one reason left not to fire.
  PlaceAt(target, shooter, 40);
  EXPECT_EQ(FireGuns(shooter, target, m, gun), 0) << "a sinking ship fires nothing";
}

// The weapon's class, its top four bits, decides together with the kinds of attacker and target.
// The same gun is launched by aircraft at aircraft, refused by aircraft at ships, and fired as a
// salvo between surface targets.
TEST_F(AttackEvent, EntriesGoToTheDeliveryOfAttackerTargetAndWeapon) {
  MissileSpec ssm;
  ssm.surf = 500;
  ssm.shipHit = 50;
  const uint16_t missile = Missile(ssm);
  const uint16_t asw = Asw(50, 30, 0, 'D');
  const uint16_t torpedo = Torpedo(50, 50, 80, 0);
  const uint16_t bomb = Bomb(100, 20, 50);
  struct Case {
    char owner, target;
    uint16_t weapon;
    const char* delivered;  // "" none, "gun" a gun salvo
  } cases[] = {
      {'A', 'A', gun, "launch 3000 1"},    {'A', 'S', missile, "launch 4000 1"},
      {'A', 'C', torpedo, "launch 6000 1"}, {'A', 'S', bomb, "air 7000 1"},
      {'A', 'b', asw, "asw 5000 1"},       {'A', 'S', gun, ""},
      {'H', 'U', asw, "asw 5000 1"},       {'H', 'U', torpedo, "launch 6000 1"},
      {'H', 'U', missile, ""},             {'S', 'A', gun, "launch 3000 1"},
      {'S', 'M', missile, "launch 4000 1"}, {'S', 'S', missile, "launch 4000 1"},
      {'U', 'C', torpedo, "launch 6000 1"}, {'S', 'U', asw, "asw 5000 1"},
      {'C', 'S', gun, "gun"},              {'a', 'p', gun, "gun"},
      {'S', 'S', bomb, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.owner) + " at " + c.target + " " + std::to_string(c.weapon >> 12));
    // Group and unit types are changed together, so the outcome does not depend on which of the
    // two is read.
    ours->Type = shooter->Type = c.owner;
    theirs->Type = target->Type = c.target;
    del_MntRec_list(shooter->Mounts);
    // Deleting the list leaves the pointer behind; it must be null before AddMount, and the new
    // mount then has ordinal 0.
    shooter->Mounts = nullptr;
    MntRec* m = AddMount(shooter, c.weapon, {5}, MountRec(c.weapon, 0xFFF, 5));
    gDelivered.clear();
    fake_seam::calls.clear();
    Post(ours, List(theirs, {{shooter->Number, target->Number, 0, 1, 0}}));
    ProcessEvents();
    const std::string want = c.delivered;
    // The conditional takes the whole "or" as its test: no delivery for an empty or a gun row, one
    // for the others.
    EXPECT_EQ(gDelivered.size(), want.empty() || want == "gun" ? 0u : 1u);
    if (gDelivered.size() == 1) {
      EXPECT_EQ(gDelivered[0], want);
    }
    EXPECT_EQ(Count("PlaySound 7"), want == "gun" ? 1 : 0);
    // 5 less 1, even in rows where nothing is delivered.
    EXPECT_EQ(m->Loads[0], 4) << "the rounds are taken for every entry that has some";
    // Gun rows queue their repetition, which would otherwise fire during a later row.
    for (const SeavaneEvent* e : Queued(kEvAttack)) RemoveSeavaneEvent(const_cast<SeavaneEvent*>(e));
  }
}

TEST_F(AttackEvent, AnAttackerTheOtherSideSeesBringsTheClockToRealTime) {
  AddMount(shooter, gun, {5}, MountRec(gun, 0xFFF, 5));
  Post(ours, List(theirs, {{shooter->Number, target->Number, 0, 1, 0}}));
  ProcessEvents();
  EXPECT_EQ(TimeFactor, 30) << "not seen";
  EXPECT_EQ(Count("InvalidateTimeReadout"), 0);
  // Removes the repeated salvo, so the second half runs a single attack.
  for (const SeavaneEvent* e : Queued(kEvAttack)) RemoveSeavaneEvent(const_cast<SeavaneEvent*>(e));

  // Marks the attacking group as seen by the other side, the one difference from the first attack.
  ours->Known = 2;
  Post(ours, List(theirs, {{shooter->Number, target->Number, 0, 1, 0}}));
  ProcessEvents();
  EXPECT_EQ(TimeFactor, 1);
  // The pending factor has to drop as well, or the clock could return to 30 at the next change.
  EXPECT_EQ(NewTimeFactor, 1);
  EXPECT_EQ(Count("InvalidateTimeReadout"), 1);
}

TEST_F(AttackEvent, BadPayloadsFireOnlyWhatTheyHold) {
  // An aircraft's missile goes to the launch recorder, so each entry that fires leaves one line
  // with its rounds.
  ours->Type = shooter->Type = 'A';
  MissileSpec asm_;
  asm_.surf = 200;
  asm_.shipHit = 50;
  const uint16_t missile = Missile(asm_);
  MntRec* m = AddMount(shooter, missile, {20}, MountRec(missile, 0xFFF, 20));
  // The count claims five entries; the block holds two.
  Post(ours, List(theirs, {{shooter->Number, target->Number, 0, 2, 0}, {shooter->Number, target->Number, 0, 3, 0}}, 5));
  ProcessEvents();
  EXPECT_EQ(gDelivered, (std::vector<std::string>{"launch 4000 2", "launch 4000 3"}));
  // 20 less 2 and 3: the three entries that were claimed but not held take nothing.
  EXPECT_EQ(m->Loads[0], 15);

  // A load slot past the four: the entry is skipped, the next one fires.
  gDelivered.clear();
  Post(ours, List(theirs, {{shooter->Number, target->Number, 0, 2, 4}, {shooter->Number, target->Number, 0, 1, 0}}));
  ProcessEvents();
  EXPECT_EQ(gDelivered, (std::vector<std::string>{"launch 4000 1"}));
  // Slots run from 0 to 3. The entry with slot 4 costs no rounds, so 15 drops by the second
  // entry's 1.
  EXPECT_EQ(m->Loads[0], 14);

  // Rounds above the load fire the load, and the entry says so; a mount past the unit's last
  // ends the event there.
  gDelivered.clear();
  m->Loads[0] = 2;
  // Asking 9 of a load of 2 fires 2. The second entry names mount 1 on a unit whose one mount is
  // 0, which stops the list before the third.
  uint8_t* list = List(theirs, {{shooter->Number, target->Number, 0, 9, 0}, {shooter->Number, target->Number, 1, 1, 0},
                                {shooter->Number, target->Number, 0, 1, 0}});
  // Built by hand and passed straight to the handler, because the test reads the list afterwards
  // and must still own it.
  SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
  e->Group = ours;
  set_SeavaneEvent_data(e, list);
  // Zero means the event is not to run again.
  EXPECT_EQ(ProcessAttackEvent(e, SeavaneEventData(e)), 0);
  EXPECT_EQ(gDelivered, (std::vector<std::string>{"launch 4000 2"}));
  // The entry is rewritten in place from 9 to 2, so a repetition would ask for what was really
  // fired.
  EXPECT_EQ(annex_u16(list, 1 + kAttackRounds), 2);
  EXPECT_EQ(m->Loads[0], 0);
  // This event was not queued, so the test frees it, data first while the event still holds the
  // pointer.
  DisposPtr(e->Data);
  DisposPtr(e);

  // A gone target unit of a present group fires nothing; a gone group leaves the aim point.
  gDelivered.clear();
  m->Loads[0] = 5;
  Post(ours, List(theirs, {{shooter->Number, 42, 0, 1, 0}}));
  ProcessEvents();
  EXPECT_TRUE(gDelivered.empty());
  // With the group present but no unit 42 in it, the entry is dropped before rounds are taken.
  EXPECT_EQ(m->Loads[0], 5);
  uint8_t* aimed = List(theirs, {{shooter->Number, 0, 0, 1, 0}});
  // The target id is the first field of the entry, right after the count byte. Changing two of its
  // letters names a group that does not exist.
  aimed[1] = 'Z';
  aimed[2] = 'Z';
  annex_put16(aimed, 1 + kAttackAimLat, 1234);
  Post(ours, aimed);
  ProcessEvents();
  EXPECT_EQ(gDelivered, (std::vector<std::string>{"launch 4000 1"}));
  // The latitude stored in the entry is used in place of the missing group's position.
  EXPECT_EQ(BOsLat, 1234);
}

// --- Reloads -----------------------------------------------------------------------------------------

class Reloads : public AttackEvent {
 protected:
  // Appends at the tail, so magazines are searched in the order the test adds them. The unit's
  // list holds the record; the returned pointer is for checking it.
  MagRec* Magazine(Unit* u, uint16_t weapon, uint16_t quantity, uint8_t time) {
    MagRec* mag = alloc_MagRec();
    mag->Weapon = weapon;
    mag->Quantity = quantity;
    mag->ReloadTime = time;
    MagRec** link = &u->Mags;
    while (*link) link = &(*link)->Next;
    *link = mag;
    return mag;
  }
};

TEST_F(Reloads, MagazinesTopUpMountsInSixteenBits) {
  // Two mounts of 200 rounds: a capacity of 400.
  const uint16_t rec = MountRec(gun, 0xFFF, 200);
  // The mount count of the record: 2 times 200 rounds gives the capacity.
  db.rec(rec)[7] = 2;
  MntRec* m = AddMount(shooter, gun, {100}, rec);
  MagRec* empty = Magazine(shooter, gun, 0, 3);
  MagRec* full = Magazine(shooter, gun, 250, 5);
  // The last argument 0 asks without moving rounds, 1 moves them. The result is the reload time of
  // the magazine that can supply: the empty one with time 3 is passed over for the one with 5.
  EXPECT_EQ(check_mount_for_reload(m, shooter->Mags, 0), 5);
  EXPECT_EQ(m->Loads[0], 100) << "only asked";
  EXPECT_EQ(full->Quantity, 250);
  EXPECT_EQ(check_mount_for_reload(m, shooter->Mags, 1), 5);
  // There is room for 300 but stock for 250, so 100 becomes 350. That is above 255, and a load
  // kept in eight bits would wrap to 94.
  EXPECT_EQ(m->Loads[0], 350);
  EXPECT_EQ(full->Quantity, 0);
  EXPECT_EQ(empty->Quantity, 0);
  EXPECT_EQ(check_mount_for_reload(m, shooter->Mags, 1), 0) << "dry magazines";
  EXPECT_EQ(m->Loads[0], 350);
  full->Quantity = 1000;
  EXPECT_EQ(get_reload_qty(shooter->Mags, gun, 50, 1), 50);
  EXPECT_EQ(full->Quantity, 950);
  // The magazine still has 950 rounds, so the zero result comes from the mount's status.
  m->Status = 4;
  EXPECT_EQ(check_mount_for_reload(m, shooter->Mags, 1), 0) << "a broken mount";
}

TEST_F(Reloads, MultiWeaponMountsReloadEachSlotFromItsWeapon) {
  MissileSpec ssm;
  ssm.surf = 500;
  ssm.shipHit = 50;
  const uint16_t missile = Missile(ssm);
  const uint16_t multi = Multi({gun, missile});
  db.rec(multi)[10] = 20;
  db.rec(multi)[11] = 4;
  MntRec* m = AddMount(shooter, multi, {20, 1});
  uint16_t weapon = 0;
  // The last argument is the load slot: slot 1 of the mount yields the missile, the second weapon
  // in its record.
  EXPECT_EQ(GetMount(shooter, 0, &weapon, 1), m);
  EXPECT_EQ(weapon, missile);
  // Ordinal 1 is past the only mount.
  EXPECT_EQ(GetMount(shooter, 1, &weapon, 0), nullptr);
  Magazine(shooter, missile, 2, 8);
  EXPECT_EQ(check_mount_for_reload(m, shooter->Mags, 1), 8);
  EXPECT_EQ(m->Loads[0], 20);
  // The missile magazine's 2 rounds join the 1 loaded. Slot 0 is untouched, as no magazine holds
  // gun rounds.
  EXPECT_EQ(m->Loads[1], 3);
}

TEST_F(Reloads, ShipsPostAReloadPerMountAndThePlayerIsTold) {
  MntRec* m = AddMount(shooter, gun, {4}, MountRec(gun, 0xFFF, 10));
  Magazine(shooter, gun, 100, 4);
  PostReloadEvent(shooter);
  auto reloads = Queued(kEvReload);
  ASSERT_EQ(reloads.size(), 1u);
  EXPECT_EQ(reloads[0]->Time, GameTime + 60);
  EXPECT_EQ(reloads[0]->Unit, shooter->Number);
  GameTime += 60;
  ProcessEvents();
  // 4 rounds are topped up to the mount's 10, leaving 94 in the magazine.
  EXPECT_EQ(m->Loads[0], 10);
  EXPECT_EQ(Count("Staff 0 1537 0: Unit "), 1) << CallsText();
  EXPECT_NE(CallsText().find(" Is Reloading Its Mounts"), std::string::npos);

  // A submarine gets no reload events, and a ship with nothing to take gets none.
  PostReloadEvent(shooter);
  EXPECT_TRUE(Queued(kEvReload).empty());
  // Emptied so there is plenty to reload; the class set next is then the one reason for no event.
  m->Loads[0] = 0;
  shooter->Class = 0x1000;
  PostReloadEvent(shooter);
  EXPECT_TRUE(Queued(kEvReload).empty());
}

// --- Attack orders ------------------------------------------------------------------------------------

class OrderAttack : public AttackEvent {
 protected:
  // The payload is five bytes: the target group's id, then the order code.
  void Order(Group* owner, const Group* at, uint8_t code) {
    auto* p = static_cast<uint8_t*>(NewPtr(5));
    std::memcpy(p, at->Id, 4);
    p[4] = code;
    PostSeavaneEvent(owner, int8_t(kWholeGroup), kEvOrderAttack, p, kEventNow, 0);
  }
};

TEST_F(OrderAttack, TheComputersOrderFiresNowAndEveryTenMinutesThePlayersOpensTheAllocationOnce) {
  // The computer's ship group against the player's.
  ours->Side = 1;
  theirs->Side = 0;
  target->Contact = 2;
  // PlaceAt moved the unit, so its group is brought to the same spot before the order looks at
  // either.
  theirs->Lat = target->Lat;
  theirs->Lon = target->Lon;
  MntRec* m = AddMount(shooter, gun, {50}, MountRec(gun, 0xFFF, 50));
  Order(ours, theirs, 29);
  ProcessEvents();
  EXPECT_EQ(Count("PlaySound 7"), 1) << CallsText();
  EXPECT_LT(m->Loads[0], 50);
  auto orders = Queued(kEvOrderAttack);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]->Time, GameTime + 600);
  // The repeated order carries the same target id and code, so it can run again unchanged.
  EXPECT_EQ(std::memcmp(orders[0]->Data, theirs->Id, 4), 0);
  EXPECT_EQ(orders[0]->Data[4], 29);
  // Stop the salvos' own repetition to see the order's.
  for (const SeavaneEvent* e : Queued(kEvAttack)) RemoveSeavaneEvent(const_cast<SeavaneEvent*>(e));
  GameTime += 600;
  ProcessEvents();
  EXPECT_EQ(Count("PlaySound 7"), 2);
  // Still one: each run replaces the order instead of adding to it.
  EXPECT_EQ(Queued(kEvOrderAttack).size(), 1u);
  for (const SeavaneEvent* e : Queued(kEvAttack)) RemoveSeavaneEvent(const_cast<SeavaneEvent*>(e));
  for (const SeavaneEvent* e : Queued(kEvOrderAttack)) RemoveSeavaneEvent(const_cast<SeavaneEvent*>(e));

  // The player's order opens the allocation with the plan, once.
  ours->Side = 0;
  theirs->Side = 1;
  fake_seam::calls.clear();
  Order(ours, theirs, 29);
  ProcessEvents();
  EXPECT_EQ(Count("WeaponAllocation " + std::string(ours->Id) + " " + std::string(theirs->Id) + " 1 32"), 1)
      << CallsText();
  EXPECT_TRUE(Queued(kEvOrderAttack).empty());
  EXPECT_TRUE(Queued(kEvAttack).empty()) << "the player cancelled";
}

TEST_F(OrderAttack, NothingWithoutAPlanATargetOrAnOrderCode) {
  ours->Side = 1;
  theirs->Side = 0;
  // The three orders are posted together, so the checks below cover them as a group.
  Order(ours, theirs, 29);  // no weapons
  Order(ours, theirs, 23);
  Order(ours, theirs, 0);
  ProcessEvents();
  EXPECT_TRUE(Queued(kEvOrderAttack).empty());
  EXPECT_TRUE(Queued(kEvAttack).empty());
  // A player would be told why an order came to nothing; the computer's side must not open a box.
  EXPECT_EQ(Count("MessageBox"), 0) << "the computer is told nothing";
}

TEST_F(OrderAttack, AComputerAirAttackOrderAsksNothingThePlayersAsksToClose) {
  ours->Type = shooter->Type = 'A';
  shooter->Air = alloc_AirRec();
  shooter->Air->Count = 2;
  MissileSpec asm_;
  asm_.surf = 120;
  asm_.shipHit = 60;
  AddMount(shooter, Missile(asm_), {2});
  target->Contact = 2;
  // 40 nm against a missile reach of 12 nm, so the flight must close before it can fire. That is
  // what the player is asked about.
  PlaceAt(target, shooter, 400);
  theirs->Lat = target->Lat;
  theirs->Lon = target->Lon;
  struct Case {
    uint8_t side;
    int questions;
  } cases[] = {{1, 0}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.side));
    ours->Side = c.side;
    // Flips 0 and 1, keeping the two groups on opposite sides.
    theirs->Side = c.side ^ 1;
    // Set again for each row, because the order resets it to 0.
    shooter->AirState = 3;
    fake_seam::calls.clear();
    Order(ours, theirs, 22);
    ProcessEvents();
    EXPECT_EQ(shooter->AirState, 0);
    EXPECT_EQ(Count("Staff"), c.questions) << CallsText();
    EXPECT_TRUE(Queued(kEvOrderAttack).empty());
    // An accepted order may leave an intercept queued; it is cleared so the next row starts with
    // none.
    for (const SeavaneEvent* e : Queued(kEvIntercept)) RemoveSeavaneEvent(const_cast<SeavaneEvent*>(e));
  }
}

}  // namespace
