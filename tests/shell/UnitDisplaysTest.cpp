// The platform and unit displays apart from their windows: statistics lines of class records
// and of units in play, the split of a line, the picture fix-ups, class texts, the class lists
// and the stepping of the browser, the sensor panel and the sound rules; then Unit Display's
// buttons and a class without a picture, headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/MiniReportPages.h"
#include "dialogs/UnitDisplays.h"
#include "platform/WinModule.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/ResidentAnnexes.h"

namespace {

// Bytes per class record on disk; the ship size is also the stride that turns a byte offset into a
// record index.
constexpr int kShipSize = 106, kPlaneSize = 112;

// An array parameter is only a pointer, so the lines are copied into a vector that can be compared
// and printed as a whole.
std::vector<std::string> AsVector(const StatLines lines) {
  std::vector<std::string> v;
  for (int i = 0; i < kStatLines; ++i) v.push_back(lines[i]);
  return v;
}

// Works on global game state, which is cleared before and after each test. Class records are built
// as raw bytes: Ship appends them to one vector, InstallShips then hands that vector to the annex
// globals, and the functions under test read it from there. Tests that open a dialog let the init
// hook inspect it and post the command that closes it.
class UnitDisplays : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    FriendlySide = 0;
    EnemySide = 1;
    ShowAllFlag = false;
    // The indices match the type bytes of the records below: 3 in the ships built by Ship, 2 in
    // the plane record.
    std::strcpy(ShipType[3], "CG");
    std::strcpy(ShipType[5], "FF");
    std::strcpy(ACType[2], "Fighter");
  }
  void TearDown() override {
    ShowAllFlag = false;
    SetDialogInitHook(nullptr);
    // The annex pointer leads into this fixture's vector, so it must be dropped before the fixture
    // is destroyed.
    AnnexDisk[kShipAnnex] = nullptr;
    AnnexDiskRecCount[kShipAnnex] = 0;
    ResidentDiskAnnex = -1;
    test_records::ClearGame();
  }
  // A ship class disk record appended to the table; its disk id.
  uint16_t Ship(const char* name, uint16_t picture, uint8_t sort, uint16_t damage = 420, uint8_t speed = 30) {
    const size_t at = ships.size();
    // Growing the vector can move its storage, so the record pointer is taken only afterwards, and
    // a table installed earlier would be left dangling.
    ships.resize(at + kShipSize, 0);
    uint8_t* r = ships.data() + at;
    const uint32_t tons = 9800;
    // The tonnage is stored low byte first: 9800 is 0x2648, giving 48 26 00 00.
    for (int i = 0; i < 4; ++i) r[i] = uint8_t(tons >> (8 * i));
    // Twenty slots fill bytes 4 to 43 and six more fill bytes 44 to 55. They are marked empty
    // explicitly, since the zero fill is not the marker.
    for (int i = 0; i < 20; ++i) annex_put16(r, 4 + 2 * i, kNoAnnex);
    for (int i = 0; i < 6; ++i) annex_put16(r, 44 + 2 * i, kNoAnnex);
    annex_put16(r, 56, damage);
    annex_put16(r, 58, 7);
    annex_put16(r, 60, picture);
    annex_put16(r, 62, 172);
    r[69] = speed;
    r[72] = 1;
    r[74] = 3;
    r[75] = 6;
    r[76] = sort;
    // At most 19 bytes are copied, up to the end of the record; a name that long or longer would
    // have no terminating zero.
    std::strncpy(reinterpret_cast<char*>(r + 87), name, kShipSize - 87);
    // The id is the disk flag with the record's index, so the second ship, at byte 106, gets index
    // 1.
    return uint16_t(kAnnexDiskFlag | (at / kShipSize));
  }
  // Call this after the last Ship of a test, because it keeps a raw pointer and a count. Later
  // writes into existing records are seen through that pointer; appended records are not.
  void InstallShips() {
    AnnexDisk[kShipAnnex] = ships.data();
    AnnexDiskRecCount[kShipAnnex] = uint16_t(ships.size() / kShipSize);
    ResidentDiskAnnex = kShipAnnex;
  }
  // Fills the caller's own array, cutting lines that are too long, and returns its address.
  static StatLines* Lines(StatLines& l, const char* a, const char* b, const char* c, const char* d, const char* e,
                          const char* f) {
    const char* all[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i) std::snprintf(l[i], sizeof l[i], "%s", all[i]);
    return &l;
  }
  std::vector<uint8_t> ships;
};

TEST_F(UnitDisplays, ClassRecordsGiveTheirStatisticsLines) {
  Ship("Resolute", 12, 0);
  StatLines lines;
  DisplayClassInfo info;
  DiskClassInfo(ships.data(), kShipAnnex, lines, &info);
  EXPECT_EQ(AsVector(lines), (std::vector<std::string>{"", "Class: CG  Resolute", "Length:        172 meters",
                                                       "Displacement:  9800 tons", "Damage Points: 420",
                                                       "Maximum Speed: 30"}));
  EXPECT_EQ(info.picture, 12);
  EXPECT_EQ(info.textId, 7);
  EXPECT_EQ(info.hullForm, 6);
  EXPECT_EQ(info.nation, 1);
  // The slots are all empty, so this counts the places in the record, not the weapons fitted.
  EXPECT_EQ(info.mountCount, 20);

  std::vector<uint8_t> plane(kPlaneSize, 0);
  annex_put16(plane.data(), 48, 500);
  // The ten speeds are 100 to 109 except for 640 in slot 4. The line must show 640, so reading
  // just the first or last slot would fail.
  for (int i = 0; i < 10; ++i) annex_put16(plane.data(), 52 + 2 * i, uint16_t(i == 4 ? 640 : 100 + i));
  plane[85] = 2;
  plane[91] = 'A';
  std::strcpy(reinterpret_cast<char*>(plane.data() + 92), "Kestrel");
  DiskClassInfo(plane.data(), kPlaneAnnex, lines, &info);
  EXPECT_EQ(AsVector(lines), (std::vector<std::string>{"", "Class: Fighter  Kestrel", "", "Cruise Range:  500 nm", "",
                                                       "Maximum Speed: 640"}));
  // The same info object served the ship before, so 0 also shows that the old count of 20 was
  // overwritten.
  EXPECT_EQ(info.mountCount, 0);
  EXPECT_EQ(info.symbol, 'A');
}

// A colon wins over an earlier blank, as in "Damage Points: 420", and stays with the label.
// Without a colon the first blank divides the line. Blanks after the split are dropped, and later
// colons belong to the value.
TEST_F(UnitDisplays, AStatisticsLineSplitsAtItsFirstColonOrBlank) {
  struct Case {
    const char* line;
    const char* label;
    const char* value;
  } cases[] = {{"Damage Points: 420", "Damage Points:", "420"}, {"Class: CG  Resolute", "Class:", "CG  Resolute"},
               {"Length:        172 meters", "Length:", "172 meters"}, {"Quantity      3", "Quantity", "3"},
               {"Name:  Tern: B", "Name:", "Tern: B"}, {"Solo", "Solo", ""}, {"", "", ""}};
  for (const Case& c : cases) {
    std::string label, value;
    SplitStatLine(c.line, &label, &value);
    EXPECT_EQ(label, c.label) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
}

// Damage is what has been lost: 120 - 40 leaves 80, and a loss of 150 stops at 0 instead of going
// negative. An enemy keeps the plain class figures, and its name needs bit 0x80 of Known, which
// 0xF0 has and 0x70 lacks.
TEST_F(UnitDisplays, AUnitInPlayShowsWhatIsLeftOfItsClass) {
  Group* own = test_records::MakeGroup('S', 1000, 0);
  Group* enemy = test_records::MakeGroup('S', 2000, 1);
  struct Case {
    Group* group;
    int damage;
    uint16_t known;
    const char* name;
    const char* damageLine;
    const char* speedLine;
  } cases[] = {
      {own, 40, 0, "Name:  Tern", "Damage Points: 80/120", "Maximum Speed: 25/28 kts"},
      {own, 150, 0, "Name:  Tern", "Damage Points: 0/120", "Maximum Speed: 25/28 kts"},
      {enemy, 40, 0xF0, "Name:  Tern", "Damage Points: 120", "Maximum Speed: 28"},
      {enemy, 40, 0x70, "", "Damage Points: 120", "Maximum Speed: 28"},
  };
  for (const Case& c : cases) {
    Unit* u = test_records::MakeUnit(c.group, 'S');
    std::strcpy(u->Name, "Tern");
    u->DamagePoints = 120;
    u->Damage = int16_t(c.damage);
    u->MaxSpeed = 25;
    u->Known = c.known;
    StatLines l;
    // The lines are rewritten in place, so each case starts again from the class's own text.
    Lines(l, "", "Class: FF  Tern", "Length:        128 meters", "Displacement:  3600 tons", "Damage Points: 120",
          "Maximum Speed: 28");
    ActiveUnitStatLines(u, l);
    EXPECT_EQ(l[0], std::string(c.name)) << c.damage << " " << c.known;
    EXPECT_EQ(l[4], std::string(c.damageLine)) << c.damage << " " << c.known;
    EXPECT_EQ(l[5], std::string(c.speedLine)) << c.damage << " " << c.known;
    EXPECT_EQ(l[1], std::string("Class: FF  Tern"));
  }
}

TEST_F(UnitDisplays, AnAircraftShowsItsCountAndForTheOwnSideItsRunway) {
  test_annexes::ResidentAnnexes db;
  const uint16_t kestrel = db.add(kPlaneAnnex);
  // This byte of the resident record selects the runway text, RunwayDesc[2] in the check below.
  db.rec(kestrel)[46] = 2;
  Group* own = test_records::MakeGroup('A', 1000, 0);
  Group* enemy = test_records::MakeGroup('A', 2000, 1);
  for (Group* g : {own, enemy}) {
    Unit* u = test_records::MakeUnit(g, 'A');
    u->Class = kestrel;
    u->Air = alloc_AirRec();
    // Four aircraft at the start and three left give "3/4" for the own side, while an enemy flight
    // shows only the 3.
    u->Air->CountStart = 4;
    u->Air->Count = 3;
    u->Known = 7;
    StatLines l;
    Lines(l, "", "Class: Fighter  Kestrel", "", "Cruise Range:  500 nm", "", "Maximum Speed: 640");
    ActiveUnitStatLines(u, l);
    if (g == own) {
      EXPECT_EQ(l[0], std::string("Class: Fighter  Kestrel"));
      EXPECT_EQ(l[1], std::string(""));
      EXPECT_EQ(l[2], std::string("Quantity:      3/4"));
      // A search limited to position 0 tests the start of the line only, leaving the range figure
      // open.
      EXPECT_EQ(std::string(l[3]).rfind("Cruise Range:  ", 0), 0u);
      EXPECT_EQ(l[4], "Runway Needed: " + std::string(RunwayDesc[2]));
      EXPECT_EQ(l[5], std::string("Maximum Speed: 640"));
    } else {
      EXPECT_EQ(l[1], std::string("Class: Fighter  Kestrel"));
      EXPECT_EQ(l[3], std::string("Quantity      3"));
    }
  }
}

// Picture 54 becomes 53 for ships alone, in battlesets 9, 13 and 17. In battleset 4, aircraft
// pictures from 92 up drop by one or two, so that 105 and 106 share 104, and 108 and 109 share
// 107, while 91 stays as it is.
TEST_F(UnitDisplays, PicturesAreFixedUpForTheirBattlesets) {
  struct Case {
    int battleset, kind;
    uint16_t stored, shown;
  } cases[] = {
      {9, kShipAnnex, 54, 53},   {13, kShipAnnex, 54, 53},  {17, kShipAnnex, 54, 53},  {9, kSubAnnex, 54, 54},
      {2, kShipAnnex, 54, 54},   {4, kSubAnnex, 153, 152},  {4, kShipAnnex, 153, 153}, {4, kPlaneAnnex, 92, 91},
      {4, kPlaneAnnex, 93, 92},  {4, kPlaneAnnex, 105, 104}, {4, kPlaneAnnex, 106, 104}, {4, kPlaneAnnex, 107, 105},
      {4, kPlaneAnnex, 108, 107}, {4, kPlaneAnnex, 109, 107}, {4, kPlaneAnnex, 200, 198}, {4, kPlaneAnnex, 91, 91},
      {9, kPlaneAnnex, 92, 92},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DisplayPictureId(c.battleset, c.kind, c.stored), c.shown) << c.battleset << " " << c.kind << " " << c.stored;
}

TEST_F(UnitDisplays, AClassTextOutsideItsResourcesIsEmpty) {
  const std::string text = "A fleet oiler.";
  // Four filler bytes come first, so the text starts at offset 4 and the 14 characters end the
  // store at byte 18.
  std::vector<uint8_t> store(4, 'x');
  store.insert(store.end(), text.begin(), text.end());
  // A directory entry is six bytes, low byte first: a four-byte offset, then a two-byte length.
  auto entry = [](uint32_t offset, uint16_t length) {
    std::vector<uint8_t> e(6);
    for (int i = 0; i < 4; ++i) e[i] = uint8_t(offset >> (8 * i));
    e[4] = uint8_t(length);
    e[5] = uint8_t(length >> 8);
    return e;
  };
  std::vector<uint8_t> dir;
  // The third entry tests overflow: 0xFFFFFFF0 + 20 wraps to 4 in 32 bits, which would pass a
  // simple end check. The fourth starts inside the filler and so takes two x's and the first two
  // characters of the text.
  for (const auto& e : {entry(4, uint16_t(text.size())), entry(4, 200), entry(0xFFFFFFF0u, 20), entry(2, 4)})
    dir.insert(dir.end(), e.begin(), e.end());
  EXPECT_EQ(ClassTextOf(dir, store, 0), text);
  EXPECT_EQ(ClassTextOf(dir, store, 1), "") << "length past the store";
  EXPECT_EQ(ClassTextOf(dir, store, 2), "") << "offset past the store";
  EXPECT_EQ(ClassTextOf(dir, store, 3), "xxA ");
  // Four entries take 24 bytes, so index 4 would begin exactly at the end of the directory.
  EXPECT_EQ(ClassTextOf(dir, store, 4), "") << "entry past the directory";
  EXPECT_EQ(ClassTextOf(dir, store, 0xFFFF), "");
}

TEST_F(UnitDisplays, ActiveClassesAreThoseTheSideCanSee) {
  test_annexes::ResidentAnnexes db;
  const uint16_t cruiser = db.add(kShipAnnex), frigate = db.add(kShipAnnex), spare = db.add(kShipAnnex);
  // The resident record holds its name at byte 19, unlike the disk record, where it is at byte 87.
  std::strcpy(reinterpret_cast<char*>(db.rec(cruiser) + 19), "Resolute");
  std::strcpy(reinterpret_cast<char*>(db.rec(frigate) + 19), "Tern");
  // No unit has this class, so it must not turn up in any of the lists below, even with
  // ShowAllFlag set.
  std::strcpy(reinterpret_cast<char*>(db.rec(spare) + 19), "Brisk");
  const uint16_t fighter = db.add(kPlaneAnnex), helo = db.add(kPlaneAnnex);
  Group* own = test_records::MakeGroup('S', 1000, 0);
  Group* enemy = test_records::MakeGroup('S', 2000, 1);
  Unit* c = test_records::MakeUnit(own, 'C');
  c->Class = cruiser;
  // The helicopter class has no unit of its own; it is in play only through this batch aboard the
  // cruiser.
  PlaneRec* batch = alloc_PlaneRec();
  batch->Plane = helo;
  std::strcpy(batch->Name, "Gull 1");
  add_plane_to_unit(batch, c);
  Unit* f = test_records::MakeUnit(enemy, 'S');
  f->Class = frigate;
  f->Contact = 4;
  f->Known = 0x30;  // detected, not identified
  Group* air = test_records::MakeGroup('A', 1500, 0);
  Unit* flight = test_records::MakeUnit(air, 'A');
  flight->Class = fighter;
  std::strcpy(flight->Name, "Kestrel 3");

  auto names = [](int type) {
    std::vector<std::string> out;
    for (const ClassListEntry& e : ClassListEntries(type, true)) out.push_back(e.name);
    return out;
  };
  EXPECT_EQ(names(kShipAnnex), std::vector<std::string>{"Resolute"});
  EXPECT_EQ(names(kPlaneAnnex), (std::vector<std::string>{"Kestrel 3", "Gull 1"})) << "unit and batch names";
  EXPECT_EQ(ClassListEntries(kShipAnnex, true)[0].diskId, annex_disk_id_list[kShipAnnex][0]);
  // The added bit 0x40 is what makes the frigate identified; together with a current contact it
  // brings the class into the list.
  f->Known = 0x70;
  EXPECT_EQ(names(kShipAnnex), (std::vector<std::string>{"Resolute", "Tern"}));
  f->Known = 0x30;
  // The flag overrides the missing identification.
  ShowAllFlag = true;
  EXPECT_EQ(names(kShipAnnex), (std::vector<std::string>{"Resolute", "Tern"}));
  ShowAllFlag = false;
  f->Contact = 0;
  f->Known = 0x70;
  EXPECT_EQ(names(kShipAnnex), std::vector<std::string>{"Resolute"}) << "identified once, not detected now";
}

TEST_F(UnitDisplays, AllClassesFollowTheirSortBytesAndLeaveOutPicture255) {
  // The last two arguments are picture and sort byte. Hidden has a sort byte that would put it in
  // the middle, so only its picture 255 keeps it out.
  const uint16_t a = Ship("Sovereign", 3, 2), b = Ship("Resolute", 1, 0), c = Ship("Hidden", 255, 1);
  const uint16_t d = Ship("Tern", 2, 1), e = Ship("Brisk", 4, 1);
  (void)c;
  InstallShips();
  std::vector<ClassListEntry> all = ClassListEntries(kShipAnnex, false);
  std::vector<std::string> names;
  std::vector<uint16_t> ids;
  for (const auto& x : all) {
    names.push_back(x.name);
    ids.push_back(x.diskId);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Resolute", "Tern", "Brisk", "Sovereign"})) << "equal bytes keep their order";
  // The ids still point to the records' places in the unsorted table: Resolute comes first here
  // but is record 1.
  EXPECT_EQ(ids, (std::vector<uint16_t>{b, d, e, a}));
}

TEST_F(UnitDisplays, TheBrowserStepsRoundItsListOrBySortPosition) {
  struct Case {
    uint16_t at;
    int direction;
    // Direction 1 steps forward and 2 back, both wrapping in a list of three. A position outside
    // the list, such as 5, steps back to the last entry, 2.
    uint16_t next;
  } cases[] = {{0, 1, 1}, {2, 1, 0}, {0, 2, 2}, {1, 2, 0}, {5, 2, 2}};
  for (const Case& c : cases) EXPECT_EQ(get_next_disk_id(c.at, c.direction, 3), c.next) << c.at << " " << c.direction;

  // Without a list: four records make three positions, 0 to 2.
  const uint16_t p0 = Ship("A", 1, 0), p1 = Ship("B", 2, 1), p2 = Ship("C", 3, 2), odd = Ship("D", 4, 255);
  InstallShips();
  EXPECT_EQ(get_next_disk_id(p0, 1, 0), p1);
  EXPECT_EQ(get_next_disk_id(p1, 1, 0), p2);
  EXPECT_EQ(get_next_disk_id(p2, 1, 0), p0);
  EXPECT_EQ(get_next_disk_id(p0, 2, 0), p2);
  EXPECT_EQ(get_next_disk_id(odd, 1, 0), p1) << "255 counts as position 0";
  // The write reaches the installed table directly. A gap at the next position gives kNoAnnex; the
  // search does not go on to position 2.
  ships[1 * kShipSize + 76] = 7;  // no record holds position 1 any more
  EXPECT_EQ(get_next_disk_id(p0, 1, 0), kNoAnnex);
}

// A percentage with range 0 shows RH, as for the surface radar at 90. A sonar of kind 0 shows
// dashes in both columns, even though its range is 12.
TEST_F(UnitDisplays, TheSensorPanelShowsDashesRangesOrRadarHorizon) {
  Unit u;
  u.AirRadarRange[2] = 180;
  u.AirRadarPct = 100;
  u.SurfRadarRange[2] = 0;
  u.SurfRadarPct = 90;
  u.ActiveSonarRange = 12;
  u.ActiveSonarKind = 0;
  u.PassiveSonarRange = 25;
  u.PassiveSonarKind = 50;
  const std::vector<SensorPanelRow> rows = SensorPanelRows(&u);
  ASSERT_EQ(rows.size(), 4u);
  const char* labels[4] = {"Air Radar:", "Surf Radar:", "Active Sonar:", "Passive Sonar:"};
  const char* ranges[4] = {"180", "RH", "--", "25"};
  const char* pcts[4] = {"100", "90", "--", "50"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(rows[size_t(i)].label, labels[i]);
    EXPECT_EQ(rows[size_t(i)].range, ranges[i]) << i;
    EXPECT_EQ(rows[size_t(i)].percent, pcts[i]) << i;
  }
}

// Signature bit 16 stands for radar and 0x100 or 0x400 for sonar. The own side needs only the
// signature. For an enemy the matching Methods bit is needed too: 32 for radar, 0x200 for 0x100
// and 0x800 for 0x400. Methods without a signature play nothing.
TEST_F(UnitDisplays, SoundsPlayForSensorsTheSideCanHear) {
  Group* own = test_records::MakeGroup('S', 1000, 0);
  Group* enemy = test_records::MakeGroup('U', 2000, 1);
  struct Case {
    Group* g;
    uint16_t signature, methods;
    bool radar, sonar;
  } cases[] = {
      {own, 16, 0, true, false},          {own, 0x100, 0, false, true},      {own, 0x400, 0, false, true},
      {enemy, 16, 0, false, false},       {enemy, 16, 32, true, false},      {enemy, 0x100, 0x200, false, true},
      {enemy, 0x400, 0x800, false, true}, {enemy, 0x500, 32, false, false},  {own, 0, 0xFFFF, false, false},
  };
  for (const Case& c : cases) {
    Unit* u = test_records::MakeUnit(c.g, c.g == own ? 'S' : 'U');
    u->Signature = c.signature;
    u->Methods = c.methods;
    bool radar = false, sonar = false;
    SensorSoundsAllowed(u, &radar, &sonar);
    EXPECT_EQ(radar, c.radar) << c.signature << " " << c.methods;
    EXPECT_EQ(sonar, c.sonar) << c.signature << " " << c.methods;
  }
}

TEST_F(UnitDisplays, UnitDisplaysButtonsEndItAndAClassWithoutAPictureOffersNothing) {
  // The module handle and the resource tables must be in place before a dialog can be built from
  // its template.
  hInst = GetModuleHandle(nullptr);
  RegisterProgramResourceTables();
  const uint16_t unshown = Ship("Ghost", 800, 0);
  struct Case {
    // The results 1 and 2 are the directions that get_next_disk_id takes, so the browser can step
    // by them; -1 ends it.
    int command;
    int result;
  } cases[] = {{1029, 1}, {1030, 2}, {IDCANCEL, -1}};
  for (const Case& c : cases) {
    InstallShips();
    // Both start as true, so the checks below fail if the hook never sees the dialog.
    bool weapons = true, toggle = true;
    SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
      if (tpl->id != 107) return;
      weapons = IsWindowEnabled(GetDlgItem(dlg, 1027)) != 0;
      toggle = IsWindowEnabled(GetDlgItem(dlg, 1044)) != 0;
      // Posted, not sent, so the command waits until initialisation is over and the dialog handles
      // messages.
      PostMessage(dlg, WM_COMMAND, WPARAM(c.command), 0);
    });
    EXPECT_EQ(non_active_unit_display(nullptr, unshown), c.result) << c.command;
    EXPECT_FALSE(weapons);
    EXPECT_FALSE(toggle);
  }
}

TEST_F(UnitDisplays, TheToggleShowsOnlyForAClassWithBothKindsOfSensor) {
  hInst = GetModuleHandle(nullptr);
  RegisterProgramResourceTables();
  const uint16_t radarOnly = Ship("Picket", 12, 0), both = Ship("Escort", 13, 1);
  // The annex kind sits in the bits from 12 up, beside the disk flag; the index is 0 in both.
  const uint16_t radar = uint16_t(kRadarAnnex << 12 | kAnnexDiskFlag), sonar = uint16_t(kSonarAnnex << 12 | kAnnexDiskFlag);
  // The first two of the six sensor slots are filled, at bytes 44 and 46; the second ship's record
  // begins 106 bytes further on.
  annex_put16(ships.data() + 44, 0, radar);
  annex_put16(ships.data() + 46, 0, radar);
  annex_put16(ships.data() + kShipSize + 44, 0, radar);
  annex_put16(ships.data() + kShipSize + 46, 0, sonar);
  struct Case {
    uint16_t id;
    bool toggle;
    const char* caption;
  } cases[] = {{radarOnly, false, " Radar Report for CG Picket "}, {both, true, " Radar Report for CG Escort "}};
  for (const Case& c : cases) {
    // Starting from the opposite of the expected value makes the check fail when the hook doesn't
    // run.
    bool shown = !c.toggle;
    std::string caption;
    SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
      if (tpl->id != 107) return;
      // Reads the button's own style bit, because IsWindowVisible also depends on the parent,
      // which may not be shown yet during initialisation.
      shown = (GetWindowLongPtr(GetDlgItem(dlg, 1044), GWL_STYLE) & WS_VISIBLE) != 0;
      char text[96] = {};
      GetWindowText(dlg, text, sizeof text);
      caption = text;
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    InstallShips();
    EXPECT_EQ(non_active_unit_display(nullptr, c.id), -1);
    EXPECT_EQ(shown, c.toggle) << c.caption;
    EXPECT_EQ(caption, c.caption);
  }
}

// A base class and a unit without a class must both return without creating a dialog. Should one
// open after all, the hook notes it and cancels it, so the test fails instead of waiting.
TEST_F(UnitDisplays, OnlyShipsSubmarinesAndAircraftGetASheet) {
  hInst = GetModuleHandle(nullptr);
  RegisterProgramResourceTables();
  test_annexes::ResidentAnnexes db;
  const uint16_t base = db.add(kBaseAnnex);
  Group* g = test_records::MakeGroup('c', 1000, 0);
  Unit* city = test_records::MakeUnit(g, 'c');
  city->Class = base;
  bool opened = false;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate*) {
    opened = true;
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  ActiveUnitDisplay(nullptr, city);
  EXPECT_FALSE(opened);
  city->Class = kNoAnnex;
  ActiveUnitDisplay(nullptr, city);
  EXPECT_FALSE(opened);
}

}  // namespace
