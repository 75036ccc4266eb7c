// Ammunition lines and the loadout report: the line formats, the lines of each weapon kind from
// the battleset's disk records (damaged mounts, dual-purpose guns, missiles inside loadouts,
// records past the end of their tables), the rows and caption of the report, and the report
// itself headless, modal and as the view-only sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/LoadoutReport.h"
#include "tests/shell/AircraftOrdersFixture.h"

namespace {

using aircraft_orders::AircraftOrdersWorld;
using aircraft_orders::DiskId;
using aircraft_orders::ListRows;

// Runs one call of the line formatter and returns its text. Figures go in raw: range is in tenths,
// so 125 prints as 12.5, a loaded value of -1 prints the quantity alone, and a quantity of -1
// leaves that column blank. A null name is allowed and gives a line without a name.
std::string Line(const char* name, int loaded, int quantity, char target, int channels, int range, int hit,
                 uint16_t damage, int flags) {
  // Zeroed first, so the returned string ends at the last character written even if the formatter
  // writes nothing.
  char line[kDetailLineSize] = {};
  CreateDetailLine(line, name, loaded, quantity, target, channels, range, hit, damage, flags);
  return line;
}

// The rows start from a few plain weapons and vary a field or two each, so a failing row points at
// the rule for one column. The columns are parted by tabs and padded with blanks, and the expected
// texts pin both.
TEST(AmmunitionLine, FieldsByQuantityTargetRangeAndDamage) {
  struct Case {
    const char* what;
    std::string line;
    const char* expected;
  } cases[] = {
      {"loads unknown", Line("Sea Dart", -1, 8, kDetailSurface, 0, 125, 70, 250, 0),
       " Sea Dart\t    8  \t SEA   \t  12.5\t  70 \t  250  "},
      {"loads known", Line("Sea Dart", 3, 8, kDetailSurface, 0, 125, 70, 250, 0),
       " Sea Dart\t  3/8  \t SEA   \t  12.5\t  70 \t  250  "},
      {"range 0 is the horizon", Line("Gun", -1, 1, kDetailSurface, 0, 0, 50, 10, 0),
       " Gun\t    1  \t SEA   \t HORIZ\t  50 \t   10  "},
      {"but a number for air-to-ground", Line("Bomb", -1, 1, kDetailSurface, 0, 0, 50, 10, kDetailAirToGround),
       " Bomb\t    1  \t SEA   \t   0.0\t  50 \t   10  "},
      {"a warhead id is nuclear", Line("Nuke", -1, 1, kDetailSurface, 0, 100, 90, DiskId(kNukeAnnex, 0), 0),
       " Nuke\t    1  \t SEA   \t  10.0\t  90 \t NUKE  "},
      {"a large number is not", Line("Big", -1, 1, kDetailSurface, 0, 100, 90, 999, 0),
       " Big\t    1  \t SEA   \t  10.0\t  90 \t  999  "},
      {"air targets are killed", Line("SAM", -1, 4, kDetailAir, 0, 200, 60, 120, 0),
       " SAM\t    4  \t  AIR  \t  20.0\t  60 \t KILL  "},
      {"no damage", Line("Jammer", -1, 1, kDetailEcm, 0, 50, 30, 0, 0),
       " Jammer\t    1  \t RADAR \t   5.0\t  30 \t NONE  "},
      {"land", Line("ARM", -1, 2, kDetailSurface, 0, 80, 40, 60, 16), " ARM\t    2  \t LAND  \t   8.0\t  40 \t   60  "},
      {"surface with land bits", Line("SSM", -1, 2, kDetailSurface, 0, 80, 40, 60, 32 | 2),
       " SSM\t    2  \t SURF  \t   8.0\t  40 \t   60  "},
      {"size bits alone stay sea", Line("SSM", -1, 2, kDetailSurface, 0, 80, 40, 60, 1),
       " SSM\t    2  \t SEA   \t   8.0\t  40 \t   60  "},
      {"channels", Line("SAM", -1, 4, kDetailAir, 2, 200, 60, 120, 0), " SAM\t    4  \t AIR/2 \t  20.0\t  60 \t KILL  "},
      {"submarine", Line("Torp", -1, 6, kDetailSub, 0, 80, 55, 400, 0), " Torp\t    6  \t  SUB  \t   8.0\t  55 \t  400  "},
      {"a second line", Line(nullptr, -1, -1, kDetailAir, 0, 30, 45, 0, 0), " \t\t  AIR  \t   3.0\t  45 \t KILL  "},
      {"no figures", Line("Sonobuoy", -1, 16, kDetailNone, 0, 0, 0, 0, 0),
       " Sonobuoy            \t   16  \tN/A\tN/A\tN/A\tN/A"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected) << c.what;
  // The name alone is longer than the limit, so the length measured is that of the cut line: 62
  // characters, whatever would have followed the name.
  const std::string longName(80, 'x');
  EXPECT_EQ(Line(longName.c_str(), -1, 1, kDetailSurface, 0, 1, 1, 1, 0).size(), 62u) << "cut at 62 characters";
}

class AmmunitionLines : public AircraftOrdersWorld {
 protected:
  // Saves the records, fills a whole report and returns its lines up to the first empty one.
  // Because reading stops there, a gap in the middle of a report would show up as missing lines.
  // The check on the last slot keeps the rule that a full report still ends with an empty line.
  std::vector<std::string> Lines(const ReportMount& m) {
    Save();
    DetailText text;
    GetDetailReportText(text, m);
    EXPECT_EQ(text[kDetailLines - 1][0], 0) << "the last line stays empty";
    std::vector<std::string> out;
    for (int i = 0; i < kDetailLines && text[i][0]; ++i) out.emplace_back(text[i]);
    return out;
  }
  // Builds the mount record a report is asked about. A loaded count of 0 is a known count and
  // turns the status display on; a negative one leaves ShowStatus and Loads at their defaults, so
  // the line shows the capacity alone.
  static ReportMount Mount(uint16_t weapon, int capacity = 0, int loaded = -1, int channels = 0) {
    ReportMount m;
    m.Weapon = weapon;
    m.Capacity = uint16_t(capacity);
    m.Channels = uint16_t(channels);
    if (loaded >= 0) {
      m.ShowStatus = 1;
      m.Loads[0] = uint16_t(loaded);
    }
    return m;
  }
};

// The ids are made first because the expected lines refer to their figures. For the gun, ranges 40
// and 30 print as 4.0 and 3.0, hit chances 50 and 45 go to the surface and the air line, and
// damage 12 shows on the surface line, while the air line says KILL.
TEST_F(AmmunitionLines, EachWeaponKindGivesItsLines) {
  const uint16_t gun = Gun(0, "Twin 40mm", 40, 30, 12, 50, 45);
  // Surface range 0 prints as HORIZ and air range 250 as 25.0. Both ranges of a missile lead to
  // lines here because each has a hit chance.
  const uint16_t sam = Missile(0, "Sea Spear", 300, 0, 250, 0, 60, 70);
  // The damage field holds the id of a warhead record instead of a number, which prints as NUKE.
  // Flags 16 and 1 together give SURF, where 16 alone gives LAND and 1 alone gives SEA. With no
  // air range or air hit chance there is no second line.
  const uint16_t nuke = Missile(1, "Long Lance", DiskId(kNukeAnnex, 0), 1500, 0, 16 | 1, 80, 0);
  // Two damage figures share one range and one hit chance: 400 goes on the submarine line and 500
  // on the sea line, both with 8.0 and 55.
  const uint16_t torp = Torpedo(0, "Mk 48", 400, 500, 80, 0, 55);
  // The damage field names the torpedo carried. The line keeps the rocket's own range, 100 as
  // 10.0, but takes hit chance 55 and damage 400 from the torpedo; the rocket's own 10 is not
  // shown.
  const uint16_t asroc = Asw(0, "ASROC", DiskId(kTorpAnnex, 0), 100, 10);
  const uint16_t charge = Asw(1, "Depth charge", 150, 0, 30);
  // The letter chooses the lines. G gives an air line with the range and then a sea line at 0.0, A
  // gives LAND, B gives SURF, and F gives N/A in the four figure columns. Range 0 stays a number
  // for these weapons and does not turn into HORIZ.
  const uint16_t pod = AirToGround(0, "Gun pod", 'G', 20, 15, 40);
  const uint16_t runway = AirToGround(1, "Runway bomb", 'A', 200, 20, 50);
  const uint16_t iron = AirToGround(2, "Iron bomb", 'B', 100, 10, 60);
  const uint16_t ferry = AirToGround(3, "Fuel tank", 'F', 0, 0, 0);
  // The last two rows use ids whose record number lies past the end of its table: missiles 0 and 1
  // exist, and 9 is asked for. Such an id must yield no line at all, not even a name.
  struct Case {
    const char* what;
    ReportMount mount;
    std::vector<std::string> lines;
  } cases[] = {
      {"a dual-purpose gun: the second line nameless, killing aircraft",
       Mount(gun, 200, 150),
       {" Twin 40mm\t150/200\t SURF  \t   4.0\t  50 \t   12  ", " \t\t  AIR  \t   3.0\t  45 \t KILL  "}},
      {"a missile with guidance channels",
       Mount(sam, 8, -1, 2),
       {" Sea Spear\t    8  \t SEA/2 \t HORIZ\t  60 \t  300  ", " \t\t AIR/2 \t  25.0\t  70 \t KILL  "}},
      {"a nuclear missile", Mount(nuke, 2), {" Long Lance\t    2  \t SURF  \t 150.0\t  80 \t NUKE  "}},
      {"a torpedo against both", Mount(torp, 6),
       {" Mk 48\t    6  \t  SUB  \t   8.0\t  55 \t  400  ", " \t\t SEA   \t   8.0\t  55 \t  500  "}},
      {"a rocket carrying that torpedo", Mount(asroc, 4), {" ASROC\t    4  \t  SUB  \t  10.0\t  55 \t  400  "}},
      {"a depth charge", Mount(charge, 10), {" Depth charge\t   10  \t  SUB  \t HORIZ\t  30 \t  150  "}},
      {"a gun pod: air, then sea at range 0",
       Mount(pod, 1),
       {" Gun pod\t    1  \t  AIR  \t   1.5\t  40 \t KILL  ", " \t\t SEA   \t   0.0\t  40 \t   20  "}},
      {"a runway bomb", Mount(runway, 2), {" Runway bomb\t    2  \t LAND  \t   2.0\t  50 \t  200  "}},
      {"a plain bomb", Mount(iron, 2), {" Iron bomb\t    2  \t SURF  \t   1.0\t  60 \t  100  "}},
      {"a fuel tank has no figures", Mount(ferry, 2), {" Fuel tank           \t    2  \tN/A\tN/A\tN/A\tN/A"}},
      {"a weapon past its table shows nothing", Mount(DiskId(kMissileAnnex, 9), 4), {}},
      {"nor does a multi-weapon mount past its table", Mount(DiskId(kMultiAnnex, 5), 4), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.mount), c.lines) << c.what;
}

// Four slots of two lines each would make eight weapon lines. With the damage notice in front, the
// report stops after seven lines, so the fourth slot is dropped whole.
TEST_F(AmmunitionLines, ADamagedMountShowsTheDamageAndAtMostSixWeaponLines) {
  const uint16_t gun = Gun(0, "Twin 40mm", 40, 30, 12, 50, 45);
  const uint16_t sam = Missile(0, "Sea Spear", 300, 0, 250, 0, 60, 70);
  const uint16_t multi = Multi(0, {gun, sam, gun, sam}, {4, 2, 4, 2});
  ReportMount m = Mount(multi);
  m.Status = 2;
  // Members multiplies the slot counts even though no loads are shown: 4 guns times 3 is 12, and 2
  // missiles times 3 is 6.
  m.Members = 3;
  const std::vector<std::string> lines = Lines(m);
  // Asserted, since the lines below are read by index. Index 0 is the notice, 1 and 2 belong to
  // the first slot, 3 and 4 to the second, 5 and 6 to the third.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "\t*** MOUNT IS DAMAGED ***");
  EXPECT_EQ(lines[1], " Twin 40mm\t   12  \t SURF  \t   4.0\t  50 \t   12  ") << "slot count times members";
  EXPECT_EQ(lines[3], " Sea Spear\t    6  \t SEA   \t HORIZ\t  60 \t  300  ");
  EXPECT_EQ(lines[6], " \t\t  AIR  \t   3.0\t  45 \t KILL  ") << "the third slot's second line is the last";
}

// The same missile is reported alone and through a loadout. Alone it hits at 70, in the loadout at
// 85, and its other columns stay the same.
TEST_F(AmmunitionLines, AnAirToAirMissileHitsFifteenHigherInALoadout) {
  const uint16_t aam = Missile(0, "Darter", 80, 0, 200, 0, 0, 70);
  const uint16_t plane = Plane({});
  const uint16_t loadout = Loadout(plane, 1, 500, {aam}, {2});
  EXPECT_EQ(Lines(Mount(aam, 2)), std::vector<std::string>{" Darter\t    2  \t  AIR  \t  20.0\t  70 \t KILL  "});
  ReportMount m = Mount(loadout);
  // For a loadout, unlike a multi-weapon mount, Members counts only once ShowStatus is set: the
  // line says 2 here, and 5/6 below, from 2 missiles on each of 3 aircraft.
  m.Members = 3;
  EXPECT_EQ(Lines(m), std::vector<std::string>{" Darter\t    2  \t  AIR  \t  20.0\t  85 \t KILL  "})
      << "a loadout whose loads are not shown counts one aircraft";
  m.ShowStatus = 1;
  m.Loads[0] = 5;
  EXPECT_EQ(Lines(m), std::vector<std::string>{" Darter\t  5/6  \t  AIR  \t  20.0\t  85 \t KILL  "});
}

// Checks who owns the table behind a disk loadout: lines must come out the same before and after
// the database loads and drops its own copy, and again after the report's tables are released.
TEST_F(AmmunitionLines, ADiskLoadoutIsReadFromTheReportsOwnTableUntilReleased) {
  const uint16_t bomb = AirToGround(0, "Iron bomb", 'B', 100, 10, 60);
  uint8_t* r = Disk(kLoadoutAnnex, 0);
  // The four weapon ids are 16-bit values at bytes 2, 4, 6 and 8. Unused slots must hold kNoAnnex,
  // or they would be taken for weapons.
  for (int i = 0; i < 4; ++i) annex_put16(r, 2 + 2 * i, i == 0 ? bomb : kNoAnnex);
  // Byte 13 is the count for the first slot, the 6 in the expected line.
  r[13] = 6;
  const std::vector<std::string> expected{" Iron bomb\t    6  \t SURF  \t   1.0\t  60 \t  100  "};
  EXPECT_EQ(Lines(Mount(DiskId(kLoadoutAnnex, 0))), expected);
  // The database's one-table cache takes and drops its own copy; the report's stays its own.
  ASSERT_TRUE(SetResidentDiskAnnex(kLoadoutAnnex));
  SetResidentDiskAnnex(-1);
  EXPECT_EQ(Lines(Mount(DiskId(kLoadoutAnnex, 0))), expected);
  // Released twice in a row, because a release with nothing held must do no harm. The next report
  // has to read the table again by itself.
  ReleaseReportDiskTables();
  ReleaseReportDiskTables();
  EXPECT_EQ(Lines(Mount(DiskId(kLoadoutAnnex, 0))), expected) << "read again after the release";
  EXPECT_TRUE(Lines(Mount(DiskId(kLoadoutAnnex, 1))).empty()) << "past the end of the table";
}

// One aircraft type with three loadouts, whose roles 1, 4 and 5 appear in the rows as Intercept,
// Nuclear and Strike, followed by the figures 500, 400 and 300. The records are saved at the end
// of SetUp, since these tests call the report directly and not through a helper that saves.
class LoadoutReport : public AircraftOrdersWorld {
 protected:
  void SetUp() override {
    AircraftOrdersWorld::SetUp();
    aam = Missile(0, "Darter", 80, 0, 200, 0, 0, 70);
    bomb = AirToGround(0, "Iron bomb", 'B', 100, 10, 60);
    plane = Plane({});
    intercept = Loadout(plane, 1, 500, {aam}, {2});
    nuclear = Loadout(plane, 4, 400, {bomb}, {1});
    strike = Loadout(plane, 5, 300, {bomb}, {6});
    Save();
  }
  // An aircraft unit of the player's flying the loadout, six aircraft.
  Unit* Flight(uint16_t loadout) {
    Group* g = test_records::MakeGroup('A', 0x1000000, 0);
    Unit* u = test_records::MakeUnit(g, 'A');
    std::snprintf(u->Name, sizeof u->Name, "Hawk 1");
    u->Air = alloc_AirRec();
    u->Air->Count = u->Air->CountStart = 6;
    u->Mounts = alloc_MntRec();
    u->Mounts->Mount = loadout;
    // Four weapons left. With six bombs in the strike loadout and six aircraft, the flight's line
    // reads 4/36.
    u->Mounts->Loads[0] = 4;
    return u;
  }
  uint16_t aam = 0, bomb = 0, plane = 0, intercept = 0, nuclear = 0, strike = 0;
};

// Side 0 depends on BlueNukeFlag and side 1 on RedNukeFlag. The third row sets the other side's
// flag to show that it does not help.
TEST_F(LoadoutReport, TheNuclearRoleWaitsForTheSidesRelease) {
  struct Case {
    uint8_t side, blue, red;
    std::vector<std::string> rows;
  } cases[] = {
      {0, 0, 0, {"Intercept\t 500", "Strike\t 300"}},
      {0, 1, 0, {"Intercept\t 500", "Nuclear\t 400", "Strike\t 300"}},
      {1, 1, 0, {"Intercept\t 500", "Strike\t 300"}},
      {1, 0, 1, {"Intercept\t 500", "Nuclear\t 400", "Strike\t 300"}},
  };
  for (const Case& c : cases) {
    FriendlySide = c.side;
    BlueNukeFlag = c.blue;
    RedNukeFlag = c.red;
    // The casts make the 8-bit values print as numbers and not as characters when a row fails.
    EXPECT_EQ(MakeLoadoutRows(nullptr, plane).rows, c.rows) << int(c.side) << int(c.blue) << int(c.red);
  }
}

TEST_F(LoadoutReport, CaptionAndFirstRowFollowTheUnit) {
  EXPECT_EQ(LoadoutReportCaption(nullptr, plane), "Hawk");
  Unit* flight = Flight(strike);
  EXPECT_EQ(LoadoutReportCaption(flight, plane), "6 Hawk 1");
  const LoadoutRows rows = MakeLoadoutRows(flight, plane);
  ASSERT_EQ(rows.loadouts.size(), 2u);
  // The initial row is an index into the rows left after filtering. It points at the loadout being
  // flown, and at row 0 when there is no unit.
  EXPECT_EQ(rows.loadouts[size_t(rows.initial)], strike);
  EXPECT_EQ(MakeLoadoutRows(nullptr, plane).initial, 0);

  // The flight's own loads and aircraft count are handed over only for the loadout it is flying.
  const ReportMount own = LoadoutReportMount(flight, strike);
  EXPECT_EQ(own.ShowStatus, 1);
  EXPECT_EQ(own.Loads[0], 4);
  EXPECT_EQ(own.Members, 6);
  EXPECT_EQ(LoadoutReportMount(flight, intercept).ShowStatus, 0) << "another loadout than the one flown";
  // Changing the side makes the same flight an enemy one. Its loads are then hidden and it counts
  // as one aircraft, so the report does not give away its size until Known reaches 7.
  flight->Group->Side = 1;
  EXPECT_EQ(LoadoutReportMount(flight, strike).ShowStatus, 0);
  EXPECT_EQ(LoadoutReportMount(flight, strike).Members, 1) << "an enemy flight not known exactly";
  flight->Known = 7;
  EXPECT_EQ(LoadoutReportMount(flight, strike).Members, 6);
}

TEST_F(LoadoutReport, ModalOkReturnsTheSelectedRowsLoadoutAndCancelNothing) {
  std::string caption;
  std::vector<std::string> loadouts, firstAmmo, secondAmmo;
  // The hook runs while the dialog starts up, so the first reads see the lists as the player first
  // would.
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    ASSERT_EQ(tpl->id, 111);
    char text[64] = {};
    GetWindowText(dlg, text, sizeof text);
    caption = text;
    loadouts = ListRows(GetDlgItem(dlg, 1044));
    firstAmmo = ListRows(GetDlgItem(dlg, 1043));
    HWND lv = GetDlgItem(dlg, 1044);
    // The list view tells the dialog of the new selection before this call returns, so the
    // ammunition list can be read again right away.
    ListView_SetItemState(lv, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    secondAmmo = ListRows(GetDlgItem(dlg, 1043));
    // Posted, not sent, so that the dialog closes only after the hook has returned and its own
    // loop is running.
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  // Row 1 must give the strike loadout: the nuclear one was filtered out, and a row number taken
  // as an index into the unfiltered loadouts would return the wrong one.
  EXPECT_EQ(HandleLoadoutReport(nullptr, nullptr, plane), strike);
  EXPECT_EQ(caption, "Hawk");
  EXPECT_EQ(loadouts, (std::vector<std::string>{"Intercept\t 500", "Strike\t 300"}));
  EXPECT_EQ(firstAmmo, std::vector<std::string>{" Darter\t    2  \t  AIR  \t  20.0\t  85 \t KILL  "});
  EXPECT_EQ(secondAmmo, std::vector<std::string>{" Iron bomb\t    6  \t SURF  \t   1.0\t  60 \t  100  "});

  SetDialogInitHook([](HWND dlg, const DialogTemplate*) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(HandleLoadoutReport(nullptr, nullptr, plane), 0);
}

TEST_F(LoadoutReport, TheSheetIsViewOnlyAndClosesItself) {
  Unit* flight = Flight(strike);
  ShowLoadoutReport(nullptr, flight, plane);
  // A copy of the handle is kept so that the window can still be asked for after the sheet has
  // cleared hwndModeless.
  HWND sheet = hwndModeless;
  ASSERT_TRUE(IsWindow(sheet));
  char text[64] = {};
  GetDlgItemText(sheet, IDOK, text, sizeof text);
  EXPECT_STREQ(text, "Close");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, IDCANCEL)));
  GetWindowText(sheet, text, sizeof text);
  EXPECT_STREQ(text, "6 Hawk 1");
  EXPECT_EQ(ListRows(GetDlgItem(sheet, 1043)),
            std::vector<std::string>{" Iron bomb\t  4/36 \t SURF  \t   1.0\t  60 \t  100  "})
      << "the flight's own loads of six aircraft";

  // The update refills the open sheet in place. Without a unit the caption loses its aircraft
  // count, while the window stays the same one.
  UpdateLoadoutReport(nullptr, plane);
  GetWindowText(sheet, text, sizeof text);
  EXPECT_STREQ(text, "Hawk");
  EXPECT_EQ(ListView_GetItemCount(GetDlgItem(sheet, 1044)), 2);
  EXPECT_EQ(hwndModeless, sheet);

  // Sent, so the sheet is already destroyed when the next line looks.
  SendMessage(sheet, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(IsWindow(sheet));
  EXPECT_EQ(hwndModeless, nullptr);

  // Destroyed with its owner, the sheet leaves no dead window holding the clock.
  HWND owner = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, hInst, nullptr);
  // Destroying an owner destroys the windows it owns without any button being pressed, so
  // hwndModeless has to be cleared on destruction and not just by the Close command.
  ShowLoadoutReport(owner, flight, plane);
  ASSERT_TRUE(IsWindow(hwndModeless));
  DestroyWindow(owner);
  EXPECT_EQ(hwndModeless, nullptr);
}

}  // namespace
