// Platforms filled from their classes, mounts and loads, carried aircraft, loadouts, group
// type letters and the group queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/SimulationUpdate.h"
#include "state/UnitsFromDatabase.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/BattlesetParameters.h"
#include "state/TrigTables.h"
#include "state/Measures.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

using test_annexes::ResidentAnnexes;

// Builds class records byte by byte in db, copies them into units and checks the fields that
// result. Options, load chances and the unit lists are globals, so each test starts and ends with
// a cleared game. By default mounts come out full, and side 0 is the friendly one.
class UnitsFromDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    UseComputedTrigTables();
    std::memset(GameOptions, 0, sizeof GameOptions);
    FriendlySide = 0;
    // A certain full load keeps the random draw out of tests that are not about it;
    // MissileLoadsByTheFullLoadDraw changes these values itself.
    PercentChanceOfFullLoad[0] = PercentChanceOfFullLoad[1] = 100;
    PercentNotLoadedIfNotFull[0] = PercentNotLoadedIfNotFull[1] = 0;
    group = test_records::MakeGroup('S', kSliver90 / 2);
  }
  void TearDown() override { test_records::ClearGame(); }

  // An aircraft type of a letter and subtype with a named temporary record.
  uint16_t Aircraft(char letter, uint8_t subtype, const char* name) {
    // The letter and subtype go into the permanent record, the loadout slots and the name into the
    // temporary one. Each loadout slot starts as kNoAnnex, so a default loadout is found only
    // where a test writes one. At most 20 bytes of the name are copied, without a terminator.
    uint16_t id = db.add(kPlaneAnnex);
    db.rec(id)[47] = static_cast<uint8_t>(letter);
    db.rec(id)[43] = subtype;
    for (int s = 0; s < kPlaneLoadoutSlots; ++s) annex_put16(db.temp(id), 2 * s, kNoAnnex);
    std::memcpy(db.temp(id) + 42, name, std::min<size_t>(std::strlen(name), 20));
    return id;
  }
  // The load of a single-weapon mount is rounds times mounts: 8 rounds on 2 mounts give 16. The
  // 0x5A is a marker that has to turn up again in the unit's mount record as Spare19.
  uint16_t Mount(uint16_t weapon, uint8_t rounds, uint8_t mounts) {
    uint16_t id = db.add(kMountAnnex);
    annex_put16(db.rec(id), 2, weapon);
    db.rec(id)[6] = rounds;
    db.rec(id)[7] = mounts;
    db.rec(id)[8] = 0x5A;
    return id;
  }
  // A ship class whose temporary record names these mounts and no sensors.
  uint16_t Ship(std::initializer_list<uint16_t> mounts, char letter = 'S') {
    // The temporary record holds 20 mount ids from offset 0 and 6 sensor ids from offset 42, so a
    // test may name at most 20 mounts. The unused places are filled with kNoAnnex, and tests that
    // want sensors write over them afterwards, before the unit is made.
    uint16_t id = db.add(kShipAnnex);
    uint8_t* t = db.temp(id);
    for (int m = 0; m < 20; ++m) annex_put16(t, 2 * m, kNoAnnex);
    for (int s = 0; s < 6; ++s) annex_put16(t, 42 + 2 * s, kNoAnnex);
    int m = 0;
    for (uint16_t mount : mounts) annex_put16(t, 2 * m++, mount);
    annex_put16(t, 54, 120);
    t[60] = 9;
    t[64] = static_cast<uint8_t>(letter);
    db.rec(id)[5] = 30;
    db.rec(id)[9] = 5;
    return id;
  }
  // The unit starts without a type letter. Class must be set before copy_annex_to_unit, which
  // finds the record through it and fills in the type, speed, damage points, sensors and mounts.
  Unit* NewUnit(uint16_t cls) {
    Unit* u = test_records::MakeUnit(group, 0);
    u->Class = cls;
    copy_annex_to_unit(u);
    return u;
  }

  ResidentAnnexes db;
  Group* group = nullptr;
};

// A mount whose weapon is an aircraft class yields two things: a batch of carried aircraft and an
// ordinary mount record with the same count, here 2 rounds x 1 mount. The name is cut twice, to 20
// bytes by the helper and to 18 characters in the batch.
TEST_F(UnitsFromDatabase, HelicopterMountGivesACarriedBatch) {
  const uint16_t helo = Aircraft('H', 4, "Very Long Helo Name X");
  const uint16_t lo = db.add(kLoadoutAnnex);
  annex_put16(db.temp(helo), 2 * 3, lo);  // subtype 4 tries slots 0, then 3
  const uint16_t mount = Mount(helo, 2, 1);
  Unit* u = NewUnit(Ship({mount}));
  EXPECT_EQ(u->Type, 'S');
  EXPECT_EQ(u->DamagePoints, 120);
  EXPECT_EQ(u->Band, 9);
  EXPECT_EQ(u->MaxSpeed, 30);
  ASSERT_NE(u->Planes, nullptr);
  EXPECT_EQ(u->Planes->Next, nullptr);
  EXPECT_EQ(u->Planes->Plane, helo);
  EXPECT_EQ(u->Planes->Count, 2);
  EXPECT_EQ(u->Planes->Status, 8);
  EXPECT_EQ(u->Planes->Loadout, lo);
  EXPECT_EQ(std::string(u->Planes->Name), "Very Long Helo Nam");  // 18 characters
  ASSERT_NE(u->Mounts, nullptr);
  EXPECT_EQ(u->Mounts->Mount, mount);
  EXPECT_EQ(u->Mounts->Weapon, helo);
  EXPECT_EQ(u->Mounts->Loads[0], 2);
  EXPECT_EQ(u->Mounts->Spare19, 0x5A);
  // The answer is 1 although the batch holds 2 aircraft, so it must not be read as the sum of the
  // Count fields.
  EXPECT_EQ(GetPlaneNumber(group, 1), 1);
  u->Planes->Status = 32;
  EXPECT_EQ(GetPlaneNumber(group, 0), 0);
}

// The mounts hold 8 x 2 = 16, 100 and 4 rounds and keep the order of the class record, which is
// why the second missile mount is reached through Next->Next.
TEST_F(UnitsFromDatabase, MissileLoadsByTheFullLoadDraw) {
  const uint16_t missile = db.add(kMissileAnnex), gun = db.add(kGunAnnex);
  const uint16_t m1 = Mount(missile, 8, 2), m2 = Mount(gun, 100, 1), m3 = Mount(missile, 4, 1);
  const uint16_t cls = Ship({m1, m2, m3});

  // The full-ordnance option: nothing is missing, and no draw is taken.
  GameOptions[kOptFullOrdnance] = 1;
  // The chances are set to their worst, so full mounts can only come from the option.
  PercentChanceOfFullLoad[0] = 0;
  PercentNotLoadedIfNotFull[0] = 100;
  SeedRandom(11);
  Unit* full = NewUnit(cls);
  EXPECT_EQ(full->Mounts->Loads[0], 16);
  EXPECT_EQ(full->Mounts->Next->Next->Loads[0], 4);

  // Without it and with no chance of a full load, every missile mount loses a share.
  GameOptions[kOptFullOrdnance] = 0;
  // Seeds the generator, takes the expected draws, then seeds it again so that the unit sees the
  // same numbers. The order is part of what is tested: one draw for the whole unit, then one for
  // each missile mount. A draw spent on the gun would shift d3.
  SeedRandom(11);
  const int32_t first = AbsL(Random());  // the full-load draw
  const int32_t d1 = AbsL(Random()), d3 = AbsL(Random());
  (void)first;
  SeedRandom(11);
  Unit* part = NewUnit(cls);
  // The share is divided by 128, not 100, so a mount is never emptied: the largest remainder, 99,
  // takes 99 x 16 >> 7 = 12 of 16 rounds.
  EXPECT_EQ(part->Mounts->Loads[0], 16 - ((d1 % 100) * 16 >> 7));
  EXPECT_EQ(part->Mounts->Next->Loads[0], 100);  // guns are always full
  EXPECT_EQ(part->Mounts->Next->Next->Loads[0], 4 - ((d3 % 100) * 4 >> 7));

  // A divisor of 0 removes nothing.
  PercentNotLoadedIfNotFull[0] = 0;
  Unit* none = NewUnit(cls);
  EXPECT_EQ(none->Mounts->Loads[0], 16);
}

// A multi-weapon class lists four weapon ids from offset 2 and their rounds from offset 10. One
// mount record then carries a load for each weapon, and a place without a weapon stays at 0.
TEST_F(UnitsFromDatabase, MultiMountLoads) {
  const uint16_t missile = db.add(kMissileAnnex), gun = db.add(kGunAnnex);
  const uint16_t multi = db.add(kMultiAnnex);
  annex_put16(db.rec(multi), 2, missile);
  annex_put16(db.rec(multi), 4, gun);
  annex_put16(db.rec(multi), 6, kNoAnnex);
  annex_put16(db.rec(multi), 8, kNoAnnex);
  db.rec(multi)[10] = 6;
  db.rec(multi)[11] = 40;
  Unit* u = NewUnit(Ship({Mount(multi, 1, 1)}));
  EXPECT_EQ(u->Mounts->Loads[0], 6);
  EXPECT_EQ(u->Mounts->Loads[1], 40);
  EXPECT_EQ(u->Mounts->Loads[2], 0);
}

// Weapon ids start at offset 2 and counts at offset 13, so slot 2 has its id at 6 and its count at
// 15. The empty slot 1 makes no record, and the list runs straight from slot 0 to slot 2. Each
// list belongs to a loadout, not a mount, so Mount holds the loadout's id.
TEST_F(UnitsFromDatabase, LoadoutMountsInSlotOrder) {
  const uint16_t lo = db.add(kLoadoutAnnex), w0 = db.add(kMissileAnnex), w2 = db.add(kAtoGAnnex);
  uint8_t* r = db.rec(lo);
  annex_put16(r, 2, w0);
  annex_put16(r, 4, kNoAnnex);
  annex_put16(r, 6, w2);
  annex_put16(r, 8, kNoAnnex);
  r[13] = 2;
  r[15] = 4;
  MntRec* list = alloc_MntRec();  // an old list is replaced
  get_loadout_mount(&list, lo);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Weapon, w0);
  EXPECT_EQ(list->Loads[0], 2);
  ASSERT_NE(list->Next, nullptr);
  EXPECT_EQ(list->Next->Weapon, w2);
  EXPECT_EQ(list->Next->Loads[0], 4);
  EXPECT_EQ(list->Next->Next, nullptr);
  EXPECT_EQ(list->Mount, lo);

  annex_put16(r, 2, kNoAnnex);  // an empty slot 0 still makes a record
  get_loadout_mount(&list, lo);
  EXPECT_EQ(list->Weapon, kNoAnnex);
  EXPECT_EQ(list->Loads[0], 0);
  // A loadout of -1 means none: the old list goes and the head becomes null.
  get_loadout_mount(&list, -1);
  EXPECT_EQ(list, nullptr);
}

// Each subtype looks only into its own slots. Subtype 2 does not find a loadout in slot 4, nor
// subtype 10 one in slot 0, and both give -1. The expected value is 32 bits wide so that -1 cannot
// be mistaken for a 16-bit id.
TEST_F(UnitsFromDatabase, DefaultLoadoutBySubtype) {
  const uint16_t lo = db.add(kLoadoutAnnex);
  struct Case {
    uint8_t subtype;
    int slot;  // slot holding the loadout, -1 none
    int32_t expected;
  } cases[] = {{0, -1, -1}, {0, 16, lo}, {1, 14, lo}, {2, 4, -1}, {3, 18, lo},
               {8, 17, lo}, {9, 3, lo},   {5, 0, lo},  {10, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.subtype) << " slot " << c.slot);
    // A new aircraft for each row keeps a slot filled by an earlier row from being found by a
    // later one.
    const uint16_t ac = Aircraft('A', c.subtype, "Jet");
    if (c.slot >= 0) annex_put16(db.temp(ac), 2 * c.slot, lo);
    EXPECT_EQ(get_default_loadout(ac, -1), c.expected);
  }
}

// A flight is lost by its aircraft: placed by a scenario it has the capacity of a launched one,
// so it never counts as sinking.
TEST_F(UnitsFromDatabase, AFlightHasTheCapacityOfALaunchedOne) {
  Unit* flight = NewUnit(Aircraft('A', 1, "Jet"));
  EXPECT_EQ(flight->DamagePoints, 1);
  EXPECT_FALSE(is_sinking(flight));
}

// The order of the units can matter: an airfield before a ship gives 'b', a ship before an
// airfield gives 'a'. An aircraft does not change a group that has a ship, and a group without
// units is 'R'.
TEST_F(UnitsFromDatabase, GroupTypeLetters) {
  struct Case {
    const char* units;  // type letters in group order ('P': a port carrying aircraft)
    char type;
  } cases[] = {
      {"US", 'S'}, {"SU", 'S'}, {"AA", 'A'}, {"H", 'H'}, {"aS", 'b'},
      {"Sa", 'a'},  // ship first: the airfield's letter wins (authors list bases first)
      {"CA", 'C'}, {"UA", 'S'}, {"p", 'p'}, {"P", 'b'}, {"", 'R'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    Group* g = test_records::MakeGroup('R', kSliver90 / 2);
    for (const char* l = c.units; *l; ++l) {
      Unit* u = test_records::MakeUnit(g, *l == 'P' ? 'p' : *l);
      // The batch names no aircraft and no loadout; its mere presence turns a port from 'p' into
      // 'b'.
      if (*l == 'P') copy_annex_to_plane(u, kNoAnnex, kNoAnnex, 1);
    }
    EXPECT_EQ(get_group_type(g, 0), c.type);
  }
}

// The group takes the speed of its slowest ship, so 25 is cut to 20 and passed on to the ships.
// The course comes from the first path point. Since no unit has been detected, the type shown is
// 'R' and the earlier Known value of 2 is dropped.
TEST_F(UnitsFromDatabase, InitGroupFinishesAndHidesWhatIsUnseen) {
  Group* enemy = test_records::MakeGroup('R', kSliver90 / 2, 1);
  Unit* a = test_records::MakeUnit(enemy, 'S');
  Unit* b = test_records::MakeUnit(enemy, 'S');
  Unit* helo = test_records::MakeUnit(enemy, 'H');
  a->MaxSpeed = 30;
  b->MaxSpeed = 20;
  helo->MaxSpeed = 120;
  helo->Speed = 90;
  enemy->Speed = 25;
  enemy->Known = 2;
  PathRec* p = alloc_PathRec(&enemy->Path);
  p->Lat = enemy->Lat;
  // One degree of longitude at the same latitude, which makes the expected course 90.
  p->Lon = enemy->Lon + kSliver90 / 90;  // due east
  init_group(enemy);
  EXPECT_EQ(enemy->Type, 'S');
  EXPECT_EQ(enemy->ShownType, 'R');  // nothing of it detected
  EXPECT_EQ(enemy->Known, 0);
  EXPECT_EQ(enemy->Font, 0);
  EXPECT_EQ(enemy->MaxSpeed, 20);
  EXPECT_EQ(enemy->Speed, 20);
  EXPECT_EQ(enemy->Course, 90);
  EXPECT_EQ(enemy->UnitCount, 3);
  EXPECT_EQ(enemy->UnitCountStart, 3);
  EXPECT_EQ(b->Speed, 20);
  EXPECT_EQ(b->Course, 90);
  EXPECT_EQ(helo->Speed, 90);  // a helicopter of a ship group keeps its own
  // One detected unit is enough for the group to show its real type.
  a->Contact = 2;
  init_group(enemy);
  EXPECT_EQ(enemy->ShownType, 'S');

  // init_group removes a group that has no units, so afterwards the pointer may be tested but not
  // followed.
  Group* empty = test_records::MakeGroup('S', 1000);
  init_group(empty);
  EXPECT_FALSE(IsValidPtr(empty));
}

// Positions are stored low byte first: 40 00 10 00 reads as 0x00100040. The group starts at
// latitude 0 and longitude 0, and copying the base's class into its unit gives the group the
// base's position and makes it fully known.
TEST_F(UnitsFromDatabase, BaseMovesAGroupWithoutPosition) {
  const uint16_t base = db.add(kBaseAnnex);
  uint8_t* t = db.temp(base);
  t[0] = 0x40;  // colatitude 0x00100040
  t[2] = 0x10;
  t[4] = 0x99;  // longitude 0x99
  for (int m = 0; m < 8; ++m) annex_put16(t, 8 + 2 * m, kNoAnnex);
  for (int s = 0; s < 4; ++s) annex_put16(t, 24 + 2 * s, kNoAnnex);
  t[32] = 50;  // damage points
  t[39] = 'a';
  std::memcpy(t + 40, "Port Field", 10);
  db.rec(base)[3] = 4;
  Group* g = test_records::MakeGroup('R', 0);
  g->Lon = 0;
  Unit* u = test_records::MakeUnit(g, 0);
  u->Class = base;
  copy_annex_to_unit(u);
  EXPECT_EQ(u->Type, 'a');
  EXPECT_EQ(u->Band, 12);
  EXPECT_EQ(u->Contact, 3);
  EXPECT_EQ(std::string(u->Name), "Port Field");
  EXPECT_EQ(g->Lat, 0x00100040);
  EXPECT_EQ(g->Lon, 0x99);
  EXPECT_EQ(g->Known, 3);
  EXPECT_EQ(u->SearchFlags & 0x31, 0x31);
  EXPECT_EQ(u->Signature & 0x11, 0x01);  // the radar bit only while a radar emits

  Unit* best = nullptr;
  // The runway length comes from byte 3 of the base's record. The query also works without an
  // aircraft, and best reports which unit has the runway.
  EXPECT_EQ(FindGroupLongestRunway(g, nullptr, &best), 4);
  EXPECT_EQ(best, u);

  // A nation beyond the names block has no name.
  db.rec(base)[2] = 200;
  EXPECT_STREQ(GetUnitNationName(base), "");
  EXPECT_EQ(GetUnitNation(base), 200);
}

// The deck length is 3 and the jet needs 2, so length is not what rules the deck out at first. It
// is refused until the aircraft's record has the bit 0x8000 at offset 36, and a refusal gives 0
// and leaves best null.
TEST_F(UnitsFromDatabase, CarrierDeckOnlyForCarrierAircraft) {
  const uint16_t cv = Ship({}, 'C');
  db.rec(cv)[17] = 3;
  Unit* carrier = NewUnit(cv);
  const uint16_t jet = Aircraft('A', 1, "Jet");
  db.rec(jet)[46] = 2;
  Group* air = test_records::MakeGroup('A', kSliver90 / 2);
  Unit* plane = test_records::MakeUnit(air, 'A');
  plane->Class = jet;
  plane->Air = alloc_AirRec();
  Unit* best = nullptr;
  EXPECT_EQ(FindGroupLongestRunway(group, plane, &best), 0);
  EXPECT_EQ(best, nullptr);
  annex_put16(db.rec(jet), 36, 0x8000);
  EXPECT_EQ(FindGroupLongestRunway(group, plane, &best), 3);
  EXPECT_EQ(best, carrier);
  EXPECT_EQ(FindLongestRunwayNeeded(air), 2);
  EXPECT_EQ(GetTypeIndex('C'), 0);
  EXPECT_EQ(GetTypeIndex('p'), 5);
  EXPECT_EQ(GetTypeIndex('M'), -1);
  EXPECT_EQ(get_font('b'), 8);
  EXPECT_EQ(get_font('W'), 5);
}

// The sensor ids fill slots 0 to 3 in the order written, and SensorState follows the same order,
// so the empty slot 4 stays 0. The masked checks look only at the named bits and say nothing about
// the others.
TEST_F(UnitsFromDatabase, SensorsOfANewPlatform) {
  const uint16_t air = db.radar(300, 0x02, 70), surf = db.radar(150, 0x01, 60), ir = db.radar(10, 128, 0);
  const uint16_t towed = db.sonar('T', false, 0);
  const uint16_t cls = Ship({});
  uint8_t* t = db.temp(cls);
  annex_put16(t, 42, air);
  annex_put16(t, 44, surf);
  annex_put16(t, 46, ir);
  annex_put16(t, 48, towed);
  db.rec(cls)[4] = 0x20;  // infrared search
  Unit* u = NewUnit(cls);
  EXPECT_EQ(u->SensorState[0], 4);
  EXPECT_EQ(u->SensorState[3], 3);
  EXPECT_EQ(u->SensorState[4], 0);
  EXPECT_EQ(u->AirRadar, 4);
  EXPECT_EQ(u->SurfRadar, 4);
  EXPECT_EQ(u->ActiveSonar, 3);
  EXPECT_EQ(u->Towed, 5);  // a towed array without a passive range is not streamed
  EXPECT_EQ(u->AirRadarPct, 0);  // on, not emitting
  EXPECT_EQ(u->IrKinds & 4, 4);
  EXPECT_EQ(u->SearchFlags & 0x05, 0x05);
  EXPECT_EQ(u->Signature & 0x4A01, 0x4A01);
  EXPECT_EQ(u->Size, 3);
  EXPECT_EQ(u->QuietMod, 15);

  init_unit(u);
  EXPECT_EQ(u->Font, 0);
  EXPECT_EQ(u->Station, 0);
  // 8 has only bit 3 set, and init_unit turns that bit's position into Station 3.
  u->RingMask = 8;
  init_unit(u);
  EXPECT_EQ(u->Station, 3);
}

}  // namespace
