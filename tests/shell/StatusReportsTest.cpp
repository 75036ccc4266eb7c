// The full status report: which dialog the selection gets, and the contents of the status
// dialogs compared as maps of control id to text, with the ids they empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/StatusReports.h"
#include "dialogs/StatusSections.h"
#include "state/Measures.h"
#include "tests/shell/MiniReportFixture.h"

namespace {

// These tests open no dialog. They build groups and annex records in memory, call the chooser or a
// content function directly, and compare the DialogContent it fills.
class StatusReports : public MiniReportFixture {
 protected:
  void SetUp() override {
    MiniReportFixture::SetUp();
    // Known short names let the airfield test tell which aircraft type heads a matrix column.
    for (int i = 0; i < 6; ++i) std::snprintf(ACShortType[i], sizeof ACShortType[i], "T%d", i);
  }
  static std::string Text(const DialogContent& c, int id) {
    const std::string* t = c.text(id);
    // A text wins over an emptied mark, and an id with neither reads as untouched. The two words
    // keep apart a control that is blanked on purpose and one that keeps what its template holds.
    return t ? *t : c.isEmptied(id) ? "(emptied)" : "(untouched)";
  }
  static std::vector<std::string> Texts(const DialogContent& c, std::initializer_list<int> ids) {
    std::vector<std::string> out;
    for (int id : ids) out.push_back(Text(c, id));
    return out;
  }
  // An aircraft record of a type index (byte 43) and symbol.
  uint16_t Plane(uint8_t type, char symbol = 'A') {
    const uint16_t id = Aircraft(symbol);
    db.rec(id)[43] = type;
    return id;
  }
  // The size byte is what the enemy port report sorts its docked ships by.
  uint16_t Ship(uint8_t size) {
    const uint16_t id = db.add(kShipAnnex);
    db.rec(id)[9] = size;
    return id;
  }
};

// With code -1 the report follows the selection, and with code 6 it is the weather report whatever
// the selection's side or type. Expected 0 means that nothing opens.
TEST_F(StatusReports, DispatchBySelectionSideTypeAndKnowledge) {
  struct Case {
    const char* what;
    int16_t window;
    uint8_t side;
    char type;
    const char* units;
    // Values 2 and 6 open the report on an enemy group and 4 alone doesn't, so the bit of value 2
    // decides. The show-all flag overrides it, and for own groups 0 is enough.
    uint8_t known;
    bool showAll;
    int code;
    int expected;
  } cases[] = {
      {"own plane group", 3, 0, 'A', "A", 0, false, -1, 167},
      {"own helicopter group", 3, 0, 'H', "H", 0, false, -1, 167},
      {"own surface group", 3, 0, 'S', "S", 0, false, -1, 166},
      {"own submarine group", 3, 0, 'U', "U", 0, false, -1, 166},
      {"own carrier group", 3, 0, 'C', "SC", 0, false, -1, 172},
      {"own airfield", 3, 0, 'a', "a", 0, false, -1, 170},
      {"own port and airfield", 3, 0, 'b', "b", 0, false, -1, 170},
      {"own port", 3, 0, 'p', "p", 0, false, -1, 170},
      {"own city", 3, 0, 'c', "c", 0, false, -1, 0},
      {"own missile group", 3, 0, 'M', "M", 0, false, -1, 0},
      {"known enemy air", 3, 1, 'H', "H", 2, false, -1, 168},
      {"known enemy surface", 3, 1, 'S', "S", 2, false, -1, 169},
      {"known enemy carrier", 3, 1, 'C', "C", 2, false, -1, 169},
      {"known enemy submarine", 3, 1, 'U', "U", 6, false, -1, 169},
      {"known enemy airfield", 3, 1, 'a', "a", 2, false, -1, 173},
      {"known enemy port", 3, 1, 'p', "p", 2, false, -1, 174},
      {"known enemy port and airfield", 3, 1, 'b', "b", 2, false, -1, 175},
      {"known enemy city", 3, 1, 'c', "c", 2, false, -1, 0},
      {"enemy in a region only", 3, 1, 'S', "S", 4, false, -1, 0},
      {"enemy in a region, all shown", 3, 1, 'S', "S", 4, true, -1, 169},
      {"unknown enemy air, all shown", 3, 1, 'A', "A", 0, true, -1, 168},
      {"own ship in the Unit window", 7, 0, 'S', "S", 0, false, -1, kActiveUnitDisplayChoice},
      {"enemy ship in the Unit window", 7, 1, 'S', "S", 0, false, -1, kActiveUnitDisplayChoice},
      {"missile in the Unit window", 7, 1, 'M', "M", 2, false, -1, 0},
      {"torpedo in the Unit window", 7, 0, 'T', "T", 2, false, -1, 0},
      {"own city in the Unit window", 7, 0, 'c', "c", 0, false, -1, 0},
      {"own airfield in the Unit window", 7, 0, 'a', "a", 0, false, -1, 170},
      {"known enemy port in the Unit window", 7, 1, 'p', "p", 2, false, -1, 174},
      {"unknown enemy port in the Unit window", 7, 1, 'p', "p", 0, false, -1, 0},
      {"weather in the Group window", 3, 1, 'S', "S", 0, false, 6, 165},
      {"weather in the Unit window", 7, 0, 'U', "U", 0, false, 6, 165},
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    Group* g = MakeGroup(c.side, c.type, c.units);
    g->Known = c.known;
    ShowAllFlag = c.showAll;
    ActiveWindow = c.window;
    // Just the pointer that belongs to the window is set, so a chooser that read the other one
    // would find null and the case would fail.
    ActGroupPtr = c.window == 3 ? g : nullptr;
    ActUnitPtr = c.window == 7 ? g->Units : nullptr;
    const ReportChoice r = ChooseReport(c.code);
    EXPECT_EQ(r.templateId, c.expected) << c.what;
    if (c.expected == 172) {
      // The group is built as "SC", so the carrier is at index 1 and taking the first unit would
      // give the escort.
      EXPECT_EQ(r.unit, UnitOf(g, 1)) << "the group's carrier, not its first unit";
    }
    if (c.expected == 170 || c.expected == 174 || c.expected == kActiveUnitDisplayChoice) {
      EXPECT_EQ(r.unit, g->Units) << c.what;
    }
    if (c.expected == 165) {
      // In the Unit window ActGroupPtr is null, so the group can only come from the selected unit.
      EXPECT_EQ(r.group, g) << c.what << ": the unit's group";
    }
  }
  // The flag is a global that the cases change, and it must be off for the checks below and for
  // later tests.
  ShowAllFlag = false;
  // Nothing selected: nothing opens.
  ActGroupPtr = nullptr;
  ActUnitPtr = nullptr;
  for (int16_t window : {3, 7}) {
    ActiveWindow = window;
    EXPECT_EQ(ChooseReport(-1).templateId, 0);
    EXPECT_EQ(ChooseReport(6).templateId, 0);
  }
}

TEST_F(StatusReports, EnemyGroupsFillOrEmptyTheirItemsByType) {
  Group* ships = MakeGroup(1, 'S', "SS");
  for (Unit* u = ships->Units; u; u = u->GroupNext) u->Contact = 2;
  // Damage and active sonar are set on the second ship alone, yet items 22 and 26 answer YES for
  // the whole group: one ship is enough. The submarine group below has neither and gets NO in
  // both.
  UnitOf(ships, 1)->Damage = 5;
  UnitOf(ships, 1)->ActiveSonar = 5;
  DialogContent c = StatusContent(169, ships, nullptr);
  EXPECT_EQ(Texts(c, {20, 21, 22, 24, 26, 41}), (std::vector<std::string>{"2", "0", "YES", "NO", "YES", "NO"}));
  // Surface groups leave these items alone, while the submarine group empties 19 and 40. Writing
  // an empty text where nothing should be touched would wipe what the template shows.
  EXPECT_EQ(Texts(c, {19, 25, 40}), (std::vector<std::string>{"(untouched)", "(untouched)", "(untouched)"}));

  Group* subs = MakeGroup(1, 'U', "U");
  subs->Units->Contact = 2;
  c = StatusContent(169, subs, nullptr);
  EXPECT_EQ(Texts(c, {19, 20, 40, 41}), (std::vector<std::string>(4, "(emptied)")));
  EXPECT_EQ(Texts(c, {21, 22, 26}), (std::vector<std::string>{"1", "NO", "NO"}));

  Group* air = MakeGroup(1, 'A', "AAH");
  for (Unit* u = air->Units; u; u = u->GroupNext) {
    u->Contact = 2;
    GiveAir(u, 4, 3);
  }
  // Of three flights with 3 aircraft each, the plane flight left and the helicopter flight are
  // counted: 3 planes, 3 helicopters and 6 in all.
  UnitOf(air, 1)->Contact = 0;  // an undetected flight is not counted
  air->Units->AirRadar = 5;
  c = StatusContent(168, air, nullptr);
  EXPECT_EQ(Texts(c, {20, 21, 23, 24, 25, 26}),
            (std::vector<std::string>{"3", "3", "6", "YES", "(emptied)", "(emptied)"}));
}

TEST_F(StatusReports, MovementShowsTheAltitudeOrDepthOfAirAndSubmarineGroupsOnly) {
  struct Case {
    char type;
    std::vector<std::string> items;
  } cases[] = {{'A', {"480 kts", "270 deg", "Altitude:", "Low Alt"}},
               {'U', {"480 kts", "270 deg", "Depth:", "Low Alt"}},
               {'S', {"480 kts", "270 deg", "(untouched)", "(untouched)"}}};
  for (const Case& c : cases) {
    Group* g = MakeGroup(0, c.type, std::string(1, c.type).c_str());
    g->Speed = 480;
    g->Course = 270;
    // The same band gives "Low Alt" under both labels, so the words come from Band, and the
    // group's type decides only the label and whether the pair is shown.
    g->Units->Band = 12;
    // A new content for each case, so that "(untouched)" can't be hidden by what an earlier group
    // wrote.
    DialogContent content;
    get_movement(content, g);
    EXPECT_EQ(Texts(content, {10, 11, 30, 31}), c.items) << c.type;
  }
}

TEST_F(StatusReports, FriendlyAirfieldMatrixAndRadarWords) {
  struct Word {
    uint8_t setting;
    const char* word;
  } words[] = {{5, "ACTIVE"}, {0, "N/A"}, {3, "OFF"}, {4, "OFF"}, {6, "OFF"}, {1, "DAMAGED"}, {2, "DAMAGED"}};
  // Setting 5 alone is active, 0 means there is none, 1 and 2 are damaged, and 3, 4 and 6 all read
  // as off.
  for (const Word& w : words) EXPECT_STREQ(BaseRadarWord(w.setting), w.word) << int(w.setting);

  Group* g = MakeGroup(0, 'a', "a");
  Unit* base = g->Units;
  const uint16_t rec = db.add(kBaseAnnex);
  // The index is held to the table, so 200 gives its last entry, which is named "Last" below to
  // make that visible.
  db.rec(rec)[2] = 200;  // a nation byte beyond the names table
  // This byte is the runway count that comes out in item 15.
  db.rec(rec)[4] = 3;
  base->Class = rec;
  std::strcpy(base->Name, "Skarn");
  std::strcpy(CountryName[kCountryNames - 1], "Last");
  base->AirRadar = 5;
  base->SurfRadar = 1;
  // The last two arguments are the number of aircraft and their state. Both batches have the same
  // type, so they share a column of the matrix, and item 13 adds them up: 6 + 2 = 8.
  Batch(base, Plane(2), 6, 8);   // ready
  Batch(base, Plane(2), 2, 16);  // damaged
  const DialogContent c = StatusContent(170, nullptr, base);
  EXPECT_EQ(c.caption, "Current Status for Blue Airfield: " + std::string(g->Id));
  EXPECT_EQ(Texts(c, {10, 11, 12, 13, 15, 16, 18}),
            (std::vector<std::string>{"Base Name:", "Skarn, Last", "Number of Aircraft at Base:", "8", "3", "ACTIVE",
                                      "DAMAGED"}));
  // Type 2 stands in the third column (the absent types 0 and 1 fill the first two).
  EXPECT_EQ(Texts(c, {20, 21, 22}), (std::vector<std::string>{"T0", "T1", "T2"}));
  // A cell's id is 26 + row * 6 + column, with row 0 for damaged, 1 for readying and 2 for ready.
  // Type 2 therefore has its ready count in 26 + 12 + 2 = 40, and a cell with no aircraft shows
  // "--".
  EXPECT_EQ(Text(c, 26 + 0 * 6 + 2), "2") << "damaged";
  EXPECT_EQ(Text(c, 26 + 2 * 6 + 2), "6") << "ready";
  EXPECT_EQ(Text(c, 26 + 1 * 6 + 2), "--") << "none readying";
  EXPECT_EQ(Text(c, 26 + 0 * 6 + 0), "--");

  // A port has no runways and counts its vessels.
  base->Type = 'p';
  // One ship and one flight join the group, and the expected count of 1 shows that the flight is
  // no vessel. The batches still on the base don't count either.
  test_records::MakeUnit(g, 'S');
  test_records::MakeUnit(g, 'A');
  const DialogContent port = StatusContent(170, nullptr, base);
  EXPECT_EQ(Texts(port, {10, 12, 13, 14, 15}), (std::vector<std::string>{"Installation Name:", "Number of Vessels at Inst:",
                                                                           "1", "(emptied)", "(emptied)"}));
}

TEST_F(StatusReports, CarrierCountsItsAircraftAboardAndAirborneInItsGroup) {
  Group* g = MakeGroup(0, 'C', "SC");
  Unit* carrier = UnitOf(g, 1);
  std::strcpy(carrier->Name, "Resolute");
  Batch(carrier, Plane(1, 'A'), 12, 8);
  Batch(carrier, Plane(3, 'H'), 4, 1);
  // The flight belongs to the carrier's group, not to its batches, and still counts: 12 + 4 aboard
  // and 2 airborne give the total of 18 in item 113.
  GiveAir(test_records::MakeUnit(g, 'A'), 2, 2);
  const DialogContent c = StatusContent(172, g, carrier);
  EXPECT_EQ(c.caption, "Current Status for Blue Carrier Unit: " + std::string(g->Id));
  EXPECT_EQ(Texts(c, {111, 113, 13, 14, 15, 16}), (std::vector<std::string>{"Resolute", "18", "2", "4", "12", "0"}));
  // The layout is that of the airfield matrix, but it starts at 126: ready planes of type 1 are in
  // 126 + 12 + 1 = 139.
  EXPECT_EQ(Text(c, 126 + 2 * 6 + 1), "12") << "ready planes of type 1";
  EXPECT_EQ(Text(c, 126 + 1 * 6 + 3), "4") << "readying helicopters of type 3";
}

TEST_F(StatusReports, EnemyPortCountsDockedShipsBySize) {
  Group* g = MakeGroup(1, 'p', "pSSSSU");
  const uint8_t sizes[4] = {2, 3, 5, 4};
  for (int i = 0; i < 4; ++i) UnitOf(g, i + 1)->Class = Ship(sizes[i]);
  // The damage is on the port itself, the first unit of the group, and it alone turns item 13 to
  // YES.
  g->Units->Damage = 1;
  const DialogContent c = StatusContent(174, g, g->Units);
  EXPECT_EQ(Texts(c, {56, 57, 58, 59}), (std::vector<std::string>{"1", "1", "1", "1"}));
  EXPECT_EQ(Texts(c, {12, 13, 24, 25, 26}),
            (std::vector<std::string>{"Inst Known to be Damaged?", "YES", "NO", "(emptied)", "(emptied)"}));
}

TEST_F(StatusReports, AirMissionTargetRangeAndTime) {
  Group* air = MakeGroup(0, 'A', "A");
  GiveMount(air->Units, Loadout(4));
  DialogContent c;
  get_mission_friendly(c, air);
  // A flight with a mission but no target names NONE and has its range and time blanked, so no
  // figures from an earlier target stay on show.
  EXPECT_EQ(Texts(c, {13, 14, 15, 16}), (std::vector<std::string>{"Intercept", "NONE", "(emptied)", "(emptied)"}));

  Group* target = MakeGroup(1, 'S', "S");
  // The target differs in latitude only, so the range is exactly the 120 nm added here. At 480
  // knots that takes 120 / 480 = 0.25 hours, shown as 0:15.
  target->Lat = air->Lat + NM_DU(120);
  target->Lon = air->Lon;
  air->SpeedDU = NM_DU(480);
  SeavaneEvent* e = test_records::QueueEvent(air, 255, 24, 0, 5);
  // The queued event names its target by the four bytes of the group's Id at the start of Data,
  // and the report finds the target group through them.
  std::memcpy(e->Data, target->Id, 4);
  // A new content is needed because the first call marked items 15 and 16 as emptied.
  c = DialogContent{};
  get_mission_friendly(c, air);
  EXPECT_EQ(Texts(c, {14, 15, 16}), (std::vector<std::string>{target->Id, "120 nm", " 0:15"}));
  // Standing still: no time to go.
  air->SpeedDU = 0;
  c = DialogContent{};
  get_mission_friendly(c, air);
  // Speed 0 can't be divided by, so the time reads as zero instead of being worked out.
  EXPECT_EQ(Text(c, 16), " 0:00");
}

}  // namespace
