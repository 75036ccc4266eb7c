/*
 * Checks the display texts made from units, groups, annex ids and the names block. SetUp writes a
 * battleset with one or two records per annex kind, selects it so that the name tables are filled,
 * then loads the scenario's lists so that ids such as 0x3000 find resident records. The tests pass
 * ids or hand-made units to the text functions, which write into a caller's buffer or return a
 * string. An id with 0x800 set points at a record of the disk table, one without it at a position
 * in the scenario's list, and 0xFFFF means none.
 */
#include "state/DisplayNames.h"

#include <gtest/gtest.h>

#include <string>

#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/BattlesetParameters.h"
#include "state/TrigTables.h"
#include "state/Measures.h"
#include "tests/battleset/Fixture.h"

namespace {

using fixture::annex_lists;
using fixture::Battleset;
using fixture::Bytes;
using fixture::disk_id;

// Names of a ship class, an aircraft type, a gun, a missile, a torpedo, a radar, a sonar and
// two loadouts, with the fixture's names block.
class Names : public ::testing::Test {
 protected:
  void SetUp() override {
    UseComputedTrigTables();
    ShowAllFlag = false;
    std::memcpy(BattleSetResFileName, "TEST", 5);
    b.table(kShipAnnex, 2);
    uint8_t* ship = b.record(kShipAnnex, 0);
    ship[70] = 3;
    // These 18 characters are the longest class name that survives loading: the field has 19 bytes
    // and the last one is kept for the NUL.
    std::memcpy(ship + 87, "Spruance-Class DDG", 18);
    // Left out of the scenario's list below, so this class can be named by its disk id only.
    std::memcpy(b.record(kShipAnnex, 1) + 87, "Reserve", 7);
    b.table(kPlaneAnnex, 1);
    // Index 1 of the short type names, which is F-18 in the fixture's names block.
    b.record(kPlaneAnnex, 0)[85] = 1;
    std::memcpy(b.record(kPlaneAnnex, 0) + 92, "Hornet", 6);
    b.table(kGunAnnex, 1);
    std::memcpy(b.record(kGunAnnex, 0) + 11, "76mm", 4);
    b.table(kMissileAnnex, 1);
    b.record(kMissileAnnex, 0)[10] = 1;  // small
    std::memcpy(b.record(kMissileAnnex, 0) + 19, "Harpoon", 7);
    b.table(kTorpAnnex, 1);
    std::memcpy(b.record(kTorpAnnex, 0) + 16, "Mk48", 4);
    b.table(kRadarAnnex, 1);
    std::memcpy(b.record(kRadarAnnex, 0) + 5, "SPS-49", 6);
    b.table(kSonarAnnex, 1);
    b.record(kSonarAnnex, 0)[7] = 'S';
    std::memcpy(b.record(kSonarAnnex, 0) + 8, "DIFAR buoy", 10);
    b.table(kLoadoutAnnex, 2);
    b.record(kLoadoutAnnex, 0)[12] = 3;
    b.record(kLoadoutAnnex, 1)[12] = 21;  // beyond the role names
    // The weapon words of both loadouts must say none; the zeros of a fresh record would read as
    // an id of kind 0.
    for (int i = 0; i < 2; ++i)
      for (int w = 0; w < 4; ++w) fixture::put16(b.res[18], 18 * i + 2 + 2 * w, 0xFFFF);
    b.save(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A failed assertion here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(SetupAfterBattleSetSelector()) << szBattleSetError;
    stream = annex_lists({{kShipAnnex, {disk_id(0, 0)}},
                          {kPlaneAnnex, {disk_id(2, 0)}},
                          {kGunAnnex, {disk_id(3, 0)}},
                          {kMissileAnnex, {disk_id(4, 0)}},
                          {kTorpAnnex, {disk_id(6, 0)}},
                          {kRadarAnnex, {disk_id(10, 0)}},
                          {kSonarAnnex, {disk_id(11, 0)}},
                          {kLoadoutAnnex, {disk_id(13, 0), disk_id(13, 1)}}});
    // The loader reads through these pointers straight from the member stream, so it must not be
    // resized or replaced before the lists are consumed.
    ScenarioResStart = ScenarioResPtr = stream.data();
    ScenarioResEnd = stream.data() + stream.size();
    ASSERT_TRUE(init_and_read_annexes(0) && load_annexes()) << szAnnexError;

    std::memcpy(group.Id, "AB", 2);
    group.Lat = 0x1000000;
    group.Lon = 0x100000;
    ship_unit.Group = &group;
    ship_unit.Type = 'S';
    ship_unit.Class = 0x0000;
    // Index 2 of the ship type names, DDG.
    ship_unit.Subtype = 2;
    ship_unit.Band = 9;
    ship_unit.Lat = group.Lat;
    ship_unit.Lon = group.Lon + DegSliverLon(1);  // due east of the group's centre
    std::strcpy(ship_unit.Name, "Hayler");
  }
  void TearDown() override {
    free_all_annexes();
    // PendingTargetAndSensorLabels leaves the head on events in its own stack frame. Clearing it
    // here also covers a test that stopped at a failed assertion.
    SeavaneEventHead = nullptr;
    NoteSeavaneQueueChange();
  }

  Battleset b;
  Bytes stream;
  Group group;
  Unit ship_unit;
  // The text functions are given no length and still cut at the end, so they take the size from
  // the array type; a plain pointer would not do in its place.
  char buf[96];
};

TEST_F(Names, UnitIdsAndRanges) {
  Unit u;
  u.Group = &group;
  // Numbers are padded to two digits but not limited to them: 7 gives 07 and 100 stays 100.
  u.Number = 7;
  EXPECT_STREQ(GetUnitId(&u, buf), "AB07");
  u.Number = 100;
  EXPECT_STREQ(GetUnitId(&u, buf), "AB100");
  char small[4];
  EXPECT_STREQ(GetUnitId(&u, small), "AB1");  // cut at the buffer, never past it
  // Ranges are held in tenths, so 125 reads 12.5, and a value below 10 keeps its leading zero.
  EXPECT_STREQ(get_range_str(buf, 125), "12.5");
  EXPECT_STREQ(get_range_str(buf, 5), "0.5");
  EXPECT_STREQ(get_range_str(buf, 0), "0.0");
}

TEST_F(Names, AircraftBatchWords) {
  // The 0x10 bit wins over 0x08, since 0x18 reads Damaged; with neither of them set the word is
  // empty.
  struct Case { uint8_t status; const char* word; } cases[] = {
      {0x18, "Damaged"}, {0x10, "Damaged"}, {0x08, "Ready"}, {0x01, ""}, {0x00, ""}};
  for (const Case& c : cases) EXPECT_STREQ(get_ac_status(c.status), c.word) << int(c.status);
  PlaneRec plane;
  plane.Plane = 0x2000;
  EXPECT_STREQ(get_ac_stype(&plane), "F-18");
  plane.Plane = disk_id(kPlaneAnnex, 0);
  EXPECT_STREQ(get_ac_stype(&plane), "F-18");
  // Changes the resident record in place, so it has to follow the lookups that expect F-18. The
  // names block holds 16 short types, 0 to 15.
  AnnexB1[43] = 16;  // beyond the short type names
  plane.Plane = 0x2000;
  EXPECT_STREQ(get_ac_stype(&plane), "");
  // No loadout has a word of its own, whereas a loadout that cannot be found gives an empty text.
  EXPECT_STREQ(get_ac_mission(0xFFFF), "Empty");
  EXPECT_STREQ(get_ac_mission(0xD000), "Strike");
  EXPECT_STREQ(get_ac_mission(disk_id(kLoadoutAnnex, 0)), "Strike");
  EXPECT_STREQ(get_ac_mission(0xD001), "");  // role 21: no name
  EXPECT_STREQ(get_ac_mission(0xD005), "");  // no such loadout
}

TEST_F(Names, WeaponSensorAndClassNames) {
  // The top four bits of an id pick the annex kind, and the rest the record. Anything that cannot
  // be resolved gives an empty text rather than a null pointer.
  struct Case { uint16_t id; const char* name; } weapons[] = {
      {0x3000, "76mm"}, {0x4000, "Harpoon"}, {0x6000, "Mk48"}, {0x2000, "Hornet"},
      {0xB000, "DIFAR buoy"},                    // a sonar as a weapon (sonobuoys)
      {disk_id(kGunAnnex, 0), "76mm"},           // a disk id names its own record
      {disk_id(kGunAnnex, 1), ""},               // beyond the table
      {0x3001, ""},                              // beyond the resident records
      {0xA000, ""},                              // radars are not weapons
      {0xFFFF, ""}};
  for (const Case& c : weapons) EXPECT_STREQ(get_weapon_name(buf, c.id), c.name) << c.id;
  EXPECT_STREQ(get_sensor_name(buf, 0xA000), "SPS-49");
  EXPECT_STREQ(get_sensor_name(buf, 0xB000), "DIFAR buoy");
  // A gun id is refused here just as a radar id is refused as a weapon; only the sonar is accepted
  // by both functions.
  EXPECT_STREQ(get_sensor_name(buf, 0x3000), "");

  EXPECT_STREQ(GetUnitClass(buf, &ship_unit), "Spruance-Class DDG");
  Unit u = ship_unit;
  u.Class = disk_id(kShipAnnex, 1);
  EXPECT_STREQ(GetUnitClass(buf, &u), "Reserve");
  // The scenario lists one ship class, so position 1 is past the end, although the disk table does
  // have a record 1.
  u.Class = 0x0001;
  EXPECT_STREQ(GetUnitClass(buf, &u), "");
  u.Class = 0x2000;  // a resident aircraft type: the unit's own name
  EXPECT_STREQ(GetUnitClass(buf, &u), "Hayler");
  u.Class = 0x4000;
  EXPECT_STREQ(GetUnitClass(buf, &u), "Harpoon");
}

TEST_F(Names, TypesObjectsAndSizes) {
  // Ships and submarines index the 40 ship type names, so 39 is the last valid subtype and 40
  // gives nothing; aircraft and helicopters index the 16 short types. The lower-case letters have
  // fixed words.
  struct Case { char type; uint8_t subtype; const char* text; } types[] = {
      {'S', 2, "DDG"}, {'U', 39, "FULLWIDE"}, {'C', 40, ""}, {'A', 1, "F-18"},
      {'H', 16, ""},   {'a', 0, "AFld"},     {'b', 0, "Base"}, {'c', 0, "City"},
      {'p', 0, "Inst"}, {'M', 0, ""}};
  for (const Case& c : types) {
    Unit u;
    u.Type = c.type;
    u.Subtype = c.subtype;
    EXPECT_STREQ(GetUnitType(buf, &u), c.text) << c.type << int(c.subtype);
  }
  // The second value chooses between the unit and the group wording; the letter b reads the same
  // for both.
  struct Obj { char letter; int group; const char* text; } objects[] = {
      {'S', 0, "Surface Unit"}, {'S', 1, "Surface Group"}, {'b', 0, "Port & Airfield"},
      {'b', 1, "Port & Airfield"}, {'R', 0, "Group"}, {'H', 1, "Helo Group"},
      {'U', 0, "Submarine Unit"}};
  for (const Obj& o : objects)
    EXPECT_STREQ(myGetObjectType(buf, o.letter, o.group), o.text) << o.letter << o.group;
  EXPECT_STREQ(GetObjectName('x'), "");
  EXPECT_STREQ(GetUnitSize(buf, &ship_unit), "Med");
  // Only Class is set, so the size has to come from the annex record; a radar has none to give.
  Unit m;
  m.Class = 0x4000;
  EXPECT_STREQ(GetUnitSize(buf, &m), "Vry Sm");
  m.Class = 0x6000;
  EXPECT_STREQ(GetUnitSize(buf, &m), "Vry Sm");
  m.Class = 0xA000;
  EXPECT_STREQ(GetUnitSize(buf, &m), "");
}

TEST_F(Names, ContactDescriptionsByKnowledge) {
  // Each level adds a bit to those below: 0x10 the kind of contact, 0x20 the size, 0x40 the type
  // and class, 0x80 the unit's name. The type is put before the class name, which doubles DDG at
  // 0x70, and the named form drops the class name's last word.
  struct Case { uint16_t known; const char* text; } cases[] = {
      {0x00, "Contact"},
      {0x10, "Surface contact"},
      {0x30, "Med Surface contact"},
      {0x70, "DDG Spruance-Class DDG"},
      {0xF0, "Spruance-Class : Hayler"}};
  for (const Case& c : cases) {
    ship_unit.Known = c.known;
    EXPECT_STREQ(MakeTargetDescString(buf, &ship_unit), c.text) << c.known;
  }
  // A level the other side cannot have leaves the caller's text.
  std::strcpy(buf, "unchanged");
  ship_unit.Known = 0x20;
  EXPECT_STREQ(MakeTargetDescString(buf, &ship_unit), "unchanged");
  // The flag overrides Known, which still holds the impossible 0x20, and gives the fullest text.
  ShowAllFlag = true;
  EXPECT_STREQ(MakeTargetDescString(buf, &ship_unit), "Spruance-Class : Hayler");
  ShowAllFlag = false;
  // A missile has no type word, so its class name stands alone where the ship had DDG in front.
  Unit missile;
  missile.Type = 'M';
  missile.Class = 0x4000;
  missile.Known = 0x70;
  EXPECT_STREQ(MakeTargetDescString(buf, &missile), "Harpoon");
}

TEST_F(Names, TargetLinesWithTheDegreeByte) {
  // The low bits add to the description: 0x01 the bearing from the group's centre, 90 for a ship
  // due east, and 0x08 the band.
  ship_unit.Known = 0x31;  // bearing only, size and type known
  EXPECT_EQ(std::string(MakeTargetString(buf, &group, &ship_unit)),
            "Med Surface contact @90\xAD");
  ship_unit.Known = 0x39;  // and the altitude band
  EXPECT_EQ(std::string(MakeTargetString(buf, &group, &ship_unit)),
            "Med Surface contact @90\xAD at Med Ship");
  ship_unit.Known = 0x08;
  EXPECT_EQ(std::string(MakeTargetString(buf, &group, &ship_unit)), "Contact at Med Ship");
  // An exact fix of a flight counts its aircraft.
  Unit flight;
  AirRec air;
  air.Count = 4;
  flight.Air = &air;
  flight.Type = 'A';
  // 0x10 gives the kind of contact and 0x07 the exact fix, so no bearing follows. The expected
  // text keeps its trailing space.
  flight.Known = 0x17;
  EXPECT_EQ(std::string(MakeTargetString(buf, &group, &flight)), "4 Airborne contact ");
  // Eight bytes hold seven characters and the NUL.
  char small[8];
  EXPECT_EQ(std::string(MakeTargetString(small, &group, &flight)), "4 Airbo");
}

TEST_F(Names, PendingTargetAndSensorLabels) {
  EXPECT_STREQ(GetGroupTarget(buf, &group), "NONE");
  SeavaneEvent other, attack;
  Group target;
  other.Group = &target;
  other.Flags = 24;
  // The target's name is the text at the start of the payload, ended by the 0; the bytes after it
  // must not show.
  uint8_t payload[8] = {'C', 'D', 'S', 0, 1, 2, 3, 4};
  attack.Group = &group;
  attack.Flags = 0x40 | 28;
  attack.Data = payload;
  attack.DataLen = sizeof payload;
  // The event of another group comes first, so the search has to walk past it to find the one for
  // this group.
  other.Next = &attack;
  SeavaneEventHead = &other;
  // The head was replaced by hand, so the queue code has to be told before the next lookup.
  NoteSeavaneQueueChange();
  EXPECT_STREQ(GetGroupTarget(buf, &group), "CDS");

  // When several bits are set one label wins: 0x01 over 0x10 gives VISUAL, 0x80 over 0x10 gives
  // MAD, and 0x10 over 0x1000 gives RADAR. Only 0x2000 uses the index, which picks one of the two
  // SOSUS names and gives an empty text outside 0 and 1.
  struct Case { uint16_t method; int index; const char* label; } labels[] = {
      {0x11, 0, "VISUAL"},       {0x90, 0, "MAD"},          {0x300, 0, "ACTIVE SONAR"},
      {0x800, 0, "PASSIVE SONAR"}, {0x4020, 0, "CZ"},       {0x1010, 0, "RADAR"},
      {0x1000, 0, "SONOBUOY"},   {0x8000, 0, "SATELLITE"},  {0x0C, 0, "TCS"},
      {0x2000, 1, "South"},      {0x2000, 2, ""},           {0x2000, -1, ""}};
  for (const Case& c : labels)
    EXPECT_STREQ(GetSensorLabel(c.method, c.index), c.label) << c.method;
  // A method without a label returns null, not an empty text, so a caller must test for it before
  // using the string.
  EXPECT_EQ(GetSensorLabel(0x02, 0), nullptr);
}

}  // namespace
