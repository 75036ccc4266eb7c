// The mini report's model: caption and button states by selection, the unit pages, the damage,
// aircraft and ship counts, the 40-character lines, and the grid renderer with its digit boxes.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/MiniReport.h"
#include "platform/WinTest.h"
#include "tests/shell/MiniReportFixture.h"

namespace {

using MiniReport = MiniReportFixture;

// Each case's lambda selects something, Build() makes the page, and the flags are then compared
// twice: in the returned page and in the globals fEnableFull and fEnableDisplay, which Build()
// sets as well. The lambdas set only what differs from the defaults the loop restores, so a new
// case has to name the window only when it is not the Group window.
TEST_F(MiniReport, ButtonsFollowWhatThePlayerMayKnowOfTheSelection) {
  struct Case {
    const char* what;
    std::function<void()> select;
    int full, display;
  };
  const Case cases[] = {
      {"enemy unit not fully identified",
       [] {
         ActiveWindow = kUnitWindowActive;
         ActUnitPtr = MakeGroup(1, 'S', "S")->Units;
         // 0x37 has all three low bits set but only 3 in the upper digit, while the next case has
         // 7 in the upper digit and nothing below. The pair shows that the upper digit decides the
         // buttons for an enemy unit, not the low bits.
         ActUnitPtr->Known = 0x37;
       },
       0, 0},
      {"enemy unit fully identified",
       [] {
         ActiveWindow = kUnitWindowActive;
         ActUnitPtr = MakeGroup(1, 'S', "S")->Units;
         ActUnitPtr->Known = 0x70;
       },
       1, 1},
      {"enemy group known only as a region",
       [] {
         ActGroupPtr = MakeGroup(1, 'S', "SS");
         ActGroupPtr->Known = 4;
       },
       0, 0},
      {"the same with Show all",
       [] {
         ActGroupPtr = MakeGroup(1, 'S', "SS");
         ActGroupPtr->Known = 4;
         // Same group and same Known value as the case before, so the change from 0, 0 to 1, 1 can
         // only come from ShowAllFlag.
         ShowAllFlag = true;
       },
       1, 1},
      {"enemy group with its exact units",
       [] {
         ActGroupPtr = MakeGroup(1, 'S', "SS");
         ActGroupPtr->Known = 2;
       },
       1, 1},
      {"friendly base in the Unit window",
       [] {
         // The one selection in the table whose two buttons differ: a friendly base picked as a
         // unit gives the full report but no display. Picked as a group, in the next case, it
         // gives both.
         ActiveWindow = kUnitWindowActive;
         ActUnitPtr = MakeGroup(0, 'a', "a")->Units;
       },
       1, 0},
      {"friendly base group in the Group window", [] { ActGroupPtr = MakeGroup(0, 'a', "a"); }, 1, 1},
      {"missile group", [] { ActGroupPtr = MakeGroup(0, 'M', "M"); }, 0, 0},
      {"torpedo unit",
       [] {
         ActiveWindow = kUnitWindowActive;
         ActUnitPtr = MakeGroup(0, 'T', "T")->Units;
       },
       0, 0},
      {"no group", [] {}, 0, 0},
      {"no unit", [] { ActiveWindow = kUnitWindowActive; }, 0, 0},
      {"group shown as a region letter", [] { ActGroupPtr = MakeGroup(1, 'R', "S"); }, 0, 0},
      {"another window active",
       [] {
         // With neither the Unit nor the Group window active, the selection is still read from
         // ActGroupPtr, so the result is that of the Group window.
         ActiveWindow = 1;
         ActGroupPtr = MakeGroup(0, 'S', "S");
       },
       1, 1},
  };
  for (const Case& c : cases) {
    // The reset has to come before select(). The "no group" and "no unit" cases select nothing and
    // depend on no pointer being left from the case before, and a ShowAllFlag left set would turn
    // on buttons in the later enemy cases.
    test_records::ClearGame();
    ShowAllFlag = false;
    ActiveWindow = kGroupWindowActive;
    c.select();
    MiniPage page = Build();
    EXPECT_EQ(page.enableFull, c.full) << c.what;
    EXPECT_EQ(page.enableDisplay, c.display) << c.what;
    EXPECT_EQ(fEnableFull, c.full) << c.what;
    EXPECT_EQ(fEnableDisplay, c.display) << c.what;
  }
}

TEST_F(MiniReport, CaptionNamesTheSideTheObjectAndItsId) {
  Group* surface = MakeGroup(0, 'S', "SS");
  Group* field = MakeGroup(0, 'a', "a");
  // Exactly two characters are taken from each Id, because the caption joins the Id and the unit
  // number without a separator. The number has two digits and counts from zero: the second ship is
  // "01" and the airfield's only unit "00".
  const std::string sid(surface->Id, 2), fid(field->Id, 2);

  ActGroupPtr = surface;
  EXPECT_EQ(std::string(Build().caption), "Blue Surface Group, " + sid);
  ActiveWindow = kUnitWindowActive;
  ActUnitPtr = UnitOf(surface, 1);
  EXPECT_EQ(std::string(Build().caption), "Blue Surface Unit, " + sid + "01");
  ActUnitPtr = field->Units;
  EXPECT_EQ(std::string(Build().caption), "Blue Airfield, " + fid + "00");

  // A unit clicked on the Group window at a unit scale: the caption names it, the page is the group's.
  ActiveWindow = kGroupWindowActive;
  ActUnitPtr = UnitOf(surface, 1);
  LastClickUnit = 1;
  // Three things together make the caption name the unit: the clicked unit in ActUnitPtr,
  // LastClickUnit set, and a negative OpScale. The lines still count the whole group, hence two
  // ships.
  OpScale = -2;
  MiniPage page = Build();
  EXPECT_EQ(std::string(page.caption), "Blue Surface Unit, " + sid + "01");
  EXPECT_STREQ(page.lines[2], "# Ships: 2    Damaged Ships: 0");
  // At a group scale the click names nothing.
  OpScale = 1;
  EXPECT_STREQ(Build().caption, "");

  // A blank page has an empty caption.
  LastClickUnit = 0;
  ActGroupPtr = MakeGroup(1, 'R', "S");
  page = Build();
  EXPECT_STREQ(page.caption, "");
  EXPECT_EQ(page.directCount, 0);
  for (const auto& l : page.lines) EXPECT_STREQ(l, "");
}

TEST_F(MiniReport, UnitHeadingsOfAircraftOtherFriendlyUnitsAndContacts) {
  ActiveWindow = kUnitWindowActive;
  Group* air = MakeGroup(0, 'A', "A");
  Unit* plane = air->Units;
  plane->Class = Aircraft('A');
  plane->Subtype = 3;
  std::strcpy(plane->Name, "Sarn F2");
  GiveAir(plane, 4, 4);
  ActUnitPtr = plane;
  MiniPage page = Build();
  EXPECT_STREQ(page.lines[0], "Class: Sarn F2, Fighter");
  EXPECT_STREQ(page.lines[1], "Loadout: EMPTY");
  // A plain line gets no boxes around its digits when drawn, so the 2 in "Sarn F2" stays ordinary
  // text. The loadout line is not plain, and digits in it would be boxed.
  EXPECT_TRUE(page.plain[0]);
  EXPECT_FALSE(page.plain[1]);
  GiveMount(plane, Loadout(4));
  EXPECT_STREQ(Build().lines[1], "Loadout: Intercept");

  Group* ships = MakeGroup(0, 'C', "C");
  Unit* carrier = ships->Units;
  std::strcpy(carrier->Name, "Sovereign");
  carrier->Class = db.add(kShipAnnex);
  // The two heading lines of a ship have different sources: "Name:" comes from the unit's own Name
  // field, "Class:" from the name stored at byte 19 of its annex record. Both must be filled for
  // this page.
  std::strcpy(reinterpret_cast<char*>(db.rec(carrier->Class) + 19), "Sovereign");
  // A subtype number has a meaning only together with the unit's type: 4 on this 'C' unit reads
  // "CVN", while 3 on the aircraft above reads "Fighter".
  carrier->Subtype = 4;
  ActUnitPtr = carrier;
  page = Build();
  EXPECT_STREQ(page.lines[0], "Name: Sovereign");
  EXPECT_STREQ(page.lines[1], "Class: Sovereign, CVN");
  EXPECT_TRUE(page.plain[0]);
  EXPECT_TRUE(page.plain[1]);

  Group* enemy = MakeGroup(1, 'S', "S");
  // The upper digit is only 1 here, so the page gives no name and no class. One general line
  // replaces both headings, and the second line stays empty.
  enemy->Units->Known = 0x17;
  ActUnitPtr = enemy->Units;
  page = Build();
  EXPECT_STREQ(page.lines[0], "Surface contact");
  EXPECT_STREQ(page.lines[1], "");
}

TEST_F(MiniReport, AShipWithEveryAreaDamagedListsThemOnceBelowItsDamage) {
  ActiveWindow = kUnitWindowActive;
  Group* g = MakeGroup(0, 'S', "S");
  Unit* ship = g->Units;
  ship->Damage = 45;
  ship->DamagePoints = 100;
  // Every area is marked so that the list has to wrap. It fills three lines, 4 to 6, each made as
  // a direct item at column 0, and the area names are not split between lines.
  for (auto& a : ship->Areas) a = 1;
  ship->Speed = 12;
  ship->Course = 90;
  ActUnitPtr = ship;
  MiniPage page = Build();
  EXPECT_STREQ(page.lines[2], "Speed: 12 kts   Course: 90 degrees");
  EXPECT_STREQ(page.lines[3], "Damage: 45 %");
  EXPECT_EQ(DirectAt(page, 0, 4), "Other Damage - Engineering");
  EXPECT_EQ(DirectAt(page, 0, 5), "Bridge, Rudder, Flight Deck");
  EXPECT_EQ(DirectAt(page, 0, 6), "Weapons Mount, Sensor");
  // Drawn once: the buffer keeps those lines empty.
  EXPECT_STREQ(page.lines[4], "");
  EXPECT_STREQ(page.lines[5], "");
  EXPECT_STREQ(page.lines[6], "");
  EXPECT_EQ(NextStaticLine, 7);
  // The aircraft lines follow on 7 and 8.
  EXPECT_EQ(DirectAt(page, 0, 7), blank_line);
  EXPECT_EQ(DirectAt(page, 0, 8), blank_line);
}

TEST_F(MiniReport, DamageTextsByWhatIsKnownAndTheUnitsState) {
  struct Case {
    const char* what;
    uint8_t side;
    char type;
    uint16_t known;
    int16_t damage, points;
    const char* text;
  } cases[] = {
      {"enemy ship placed roughly", 1, 'S', 0x76, 10, 100, "??  "},
      {"enemy ship placed roughly, sinking", 1, 'S', 0x76, 100, 100, "Sinking"},
      {"enemy ship placed exactly", 1, 'S', 0x77, 10, 100, "10 %"},
      {"enemy airfield placed roughly", 1, 'a', 0x00, 50, 100, "50 %"},
      {"no damage capacity", 0, 'S', 0, 0, 0, " 0 %"},
      {"sinking ship", 0, 'S', 0, 120, 100, "Sinking"},
      {"destroyed base", 0, 'b', 0, 100, 100, "Destroyed"},
      {"a ship at 5 percent", 0, 'S', 0, 1, 20, " 5 %"},
  };
  for (const Case& c : cases) {
    test_records::ClearGame();
    Unit* u = MakeGroup(c.side, c.type, std::string(1, c.type).c_str())->Units;
    u->Known = c.known;
    u->Damage = c.damage;
    u->DamagePoints = c.points;
    u->Areas[0] = 1;
    MiniPage page;
    char text[16];
    EXPECT_STREQ(print_damage(&page, u, 3, text, sizeof text), c.text) << c.what;
    const bool listed = std::string(c.text).find('%') != std::string::npos && c.points > 0;
    EXPECT_EQ(page.directCount, listed ? 1 : 0) << c.what;
    EXPECT_EQ(NextStaticLine, listed ? 5 : 4) << c.what;
  }
}

TEST_F(MiniReport, SubmarineDepthAndAircraftCountColumns) {
  ActiveWindow = kUnitWindowActive;
  Unit* sub = MakeGroup(0, 'U', "U")->Units;
  sub->Band = 8;
  ActUnitPtr = sub;
  MiniPage page = Build();
  EXPECT_STREQ(page.lines[4], "Current Depth:");
  EXPECT_EQ(DirectAt(page, 15, 4), "Surfaced");
  EXPECT_EQ(DirectAt(page, 0, 4), "(none)");  // no aircraft lines for a submarine
  sub->Band = 2;
  EXPECT_EQ(DirectAt(Build(), 15, 4), "Deep      ");
  // An enemy submarine without an exact fix shows no depth.
  Unit* contact = MakeGroup(1, 'U', "U")->Units;
  contact->Contact = 4;
  // 0x70 is enough to identify the unit, so the missing speed, damage and depth here come from the
  // lack of an exact fix and not from an unknown type.
  contact->Known = 0x70;
  ActUnitPtr = contact;
  page = Build();
  EXPECT_STREQ(page.lines[2], "");
  EXPECT_STREQ(page.lines[3], "Damage: ??  ");
  EXPECT_STREQ(page.lines[4], "");

  // The column of each count is the length of its label plus one: "Total Planes in Unit:" has 21
  // characters, so the number starts at 22. "Altitude:" with 9 characters and column 10 follows
  // the same rule. Changing a label means moving its column.
  struct Case {
    uint8_t side;
    char type;
    const char* line;
    int column;
  } cases[] = {{0, 'A', "Total Planes in Unit:", 22},
               {0, 'H', "Total Helos in Unit:", 21},
               {1, 'A', "Total Known Planes in Unit:", 28},
               {1, 'H', "Total Known Helos in Unit:", 27}};
  for (const Case& c : cases) {
    Unit* u = MakeGroup(c.side, c.type, std::string(1, c.type).c_str())->Units;
    // Of the two figures given, 6 and 5, the page shows the second, right-aligned in two places.
    GiveAir(u, 6, 5);
    u->Contact = 2;
    u->Known = 0x78;
    u->Band = 12;
    ActUnitPtr = u;
    page = Build();
    EXPECT_STREQ(page.lines[4], c.line);
    EXPECT_EQ(DirectAt(page, c.column, 4), " 5") << c.line;
    EXPECT_STREQ(page.lines[3], "Altitude:");
    EXPECT_EQ(DirectAt(page, 10, 3), "Low Alt");
  }
}

// The last argument of Batch separates ready aircraft (8) from those merely aboard (1). Fighters
// add up to 150 + 150 + 7 = 307 landed, of which 300 are ready; kept in eight bits, 300 would have
// become 44. The class 'X' batch and the one without a record add nothing to any count.
TEST_F(MiniReport, AircraftAboardAreCountedInSixteenBits) {
  const uint16_t fighter = Aircraft('A'), helo = Aircraft('H'), odd = Aircraft('X');
  Group* g = MakeGroup(0, 'a', "aCAHU");
  Unit* field = g->Units;
  for (int i = 0; i < 2; ++i) Batch(field, fighter, 150, 8);  // 300 aboard: beyond eight bits
  Batch(field, fighter, 7, 1);
  Batch(field, helo, 3, 8);
  Batch(field, odd, 9, 8);
  Batch(field, uint16_t((kPlaneAnnex << 12) | 77), 9, 8);  // no such record
  Batch(UnitOf(g, 1), helo, 2, 1);
  GiveAir(UnitOf(g, 2), 4, 3);
  GiveAir(UnitOf(g, 3), 2, 2);
  Batch(UnitOf(g, 4), fighter, 5, 8);  // a submarine carries nothing that counts

  uint16_t air, airH, ready, readyH, planes, helos;
  count_all_planes(field, 0, &air, &airH, &ready, &readyH, &planes, &helos);
  EXPECT_EQ(std::vector<int>({air, airH, ready, readyH, planes, helos}), (std::vector<int>{0, 0, 300, 3, 307, 3}));
  // With the list flag 1 the count goes on through the units after the field: two more helicopters
  // landed but not ready, three planes and two helicopters in the air. The submarine's five
  // fighters are passed over.
  count_all_planes(field, 1, &air, &airH, &ready, &readyH, &planes, &helos);
  EXPECT_EQ(std::vector<int>({air, airH, ready, readyH, planes, helos}), (std::vector<int>{3, 2, 300, 3, 307, 5}));
  // With the list flag 0 the given unit counts whatever its type.
  count_all_planes(UnitOf(g, 4), 0, &air, &airH, &ready, &readyH, &planes, &helos);
  EXPECT_EQ(planes, 5);

  MiniPage page;
  NextStaticLine = 3;
  print_plane_status(&page, field, 1);
  EXPECT_EQ(Directs(page), (std::vector<std::string>{"0,3:Planes Landed: 307  Ready: 300",
                                                      "0,4:Helos Landed:   5  Ready:  3"}));
}

TEST_F(MiniReport, ShipsOfAnEnemyGroupCountWhenDetectedOrInPort) {
  Group* g = MakeGroup(1, 'S', "SCUUA");
  UnitOf(g, 0)->Contact = 2;
  // The damaged counts do not ask for detection. This ship is missing from ships, which stays at 1
  // for the detected 'S', but it is the one that makes dShips 1. The same holds for the second
  // submarine.
  UnitOf(g, 1)->Damage = 3;  // undetected but damaged
  UnitOf(g, 2)->Contact = 4;
  UnitOf(g, 3)->Damage = 1;
  uint16_t ships, subs, dShips, dSubs;
  count_all_showing_ships(g, &ships, &subs, &dShips, &dSubs);
  EXPECT_EQ(std::vector<int>({ships, subs, dShips, dSubs}), (std::vector<int>{1, 1, 1, 1}));
  g->Type = 'p';
  count_all_showing_ships(g, &ships, &subs, &dShips, &dSubs);
  EXPECT_EQ(std::vector<int>({ships, subs, dShips, dSubs}), (std::vector<int>{2, 2, 1, 1}));
  g->Side = 0;
  // The type goes back from port to surface group, so the full counts can only come from the
  // friendly side.
  g->Type = 'S';
  count_all_showing_ships(g, &ships, &subs, &dShips, &dSubs);
  EXPECT_EQ(std::vector<int>({ships, subs, dShips, dSubs}), (std::vector<int>{2, 2, 1, 1}));
}

TEST_F(MiniReport, LinesAndItemsAreCutAtFortyCharacters) {
  MiniPage page;
  const std::string longText(60, 'x');
  mini_line(&page, 2, "%s", longText.c_str());
  mini_line(&page, 8, "%s", "beyond the buffer");  // ignored
  // The cut is made on the finished text, so the "!" behind the sixty letters is lost too. Row 9
  // is allowed here because a direct item keeps its own position and does not use the line buffer.
  mini_direct(&page, 1, 9, "%s!", longText.c_str());
  EXPECT_EQ(std::string(page.lines[2]), std::string(40, 'x'));
  EXPECT_EQ(std::string(page.direct[0].text), std::string(40, 'x'));
  // A unit whose name fills its field still fits.
  ActiveWindow = kUnitWindowActive;
  Unit* u = MakeGroup(0, 'S', "S")->Units;
  // The field is filled to its last byte with no terminating zero, so the name has to be read by
  // the field's size. Reading it as a plain string would run on into the next member.
  std::memset(u->Name, 'N', sizeof u->Name);
  ActUnitPtr = u;
  EXPECT_EQ(std::string(Build().lines[0]), "Name: " + std::string(sizeof u->Name, 'N'));
}

// A fixed width of 7 and height of 13 for each character make the box edges easy to work out by
// hand, without a device context or font.
SIZE SevenPixels(void*, const char*, int count) { return SIZE{7 * count, 13}; }

std::string Boxes(const char* text) {
  RECT r[8];
  const int n = digit_box_rects(text, 100, 20, SevenPixels, nullptr, r, 8);
  std::ostringstream s;
  for (int i = 0; i < n; ++i) s << (i ? " " : "") << r[i].left << "-" << r[i].right;
  if (n) s << " y" << r[0].top << "-" << r[0].bottom;
  return s.str();
}

TEST_F(MiniReport, DigitBoxesRunFromTheCharacterBeforeToTheCharacterAfter) {
  // "Speed: 12 kts": the blank before 12 starts at 6 x 7, the blank after ends at 10 x 7.
  EXPECT_EQ(Boxes("Speed: 12 kts   Course: 90 degrees"), "142-170 261-289 y20-33");
  EXPECT_EQ(Boxes("45 %"), "100-121 y20-33");             // a run at the start: from the text's start
  EXPECT_EQ(Boxes("# Subs: 2"), "149-170 y20-33");         // a run at the end: a blank's width past it
  // The blank between the two digits, 107 to 114, belongs to both boxes.
  EXPECT_EQ(Boxes("1 2"), "100-114 107-128 y20-33");        // boxes of neighbouring runs overlap
  EXPECT_EQ(Boxes("No digits"), "");
}

TEST_F(MiniReport, TheRendererDrawsTheGridAndInvertsTheDigitRuns) {
  HDC dc = WinTestCreateRecordingDC(320, 240);
  ASSERT_NE(dc, nullptr);
  MiniPage page;
  DoCourseLine(&page, 2, 12, 90);
  mini_line(&page, 0, "Name: 7th Fleet");
  page.plain[0] = true;
  mini_direct(&page, 15, 4, "%3d", 8);
  // Cleared so that the check after drawing proves the renderer sets start_x itself: half the
  // client width less sixteen characters.
  start_x = 0;
  RECT client = {0, 0, 320, 240};
  draw_mini_page(dc, &client, &page);
  EXPECT_EQ(start_x, 160 - 16 * charWidth);

  // The same boxes as the text's own extents on this device context give.
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  auto dcExtent = [](void* ctx, const char* t, int n) {
    SIZE s;
    GetTextExtentPoint32(static_cast<HDC>(ctx), t, n, &s);
    return s;
  };
  RECT course[4], count[2];
  // The grid leaves a margin of one character at the left and two lines at the top: column c is
  // drawn at start_x + (c + 1) * charWidth and row r at (r + 2) * charHeight. So row 2 is at 4
  // heights, and the item at column 15, row 4 at 16 widths and 6 heights.
  const int x0 = start_x + charWidth, y2 = 4 * charHeight;
  ASSERT_EQ(digit_box_rects(page.lines[2], x0, y2, dcExtent, dc, course, 4), 2);
  ASSERT_EQ(digit_box_rects(page.direct[0].text, start_x + 16 * charWidth, 6 * charHeight, dcExtent, dc, count, 2), 1);
  auto inv = [](const RECT& r) {
    return "InvertRect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  };
  std::string rec = WinTestTakeRecording(dc);
  std::vector<std::string> lines;
  std::istringstream in(rec);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The order matters. The background is filled first, then come the direct items, then the
  // buffered lines, and each text is written before its boxes because InvertRect works on the
  // pixels already there. Empty lines leave no record, and neither does the 7 in the plain name
  // line.
  std::vector<std::string> expected = {
      "FillRect 0,0,320,240 brush=#c0c0c0",
      "TextOut " + std::to_string(start_x + 16 * charWidth) + "," + std::to_string(6 * charHeight) +
          " \"  8\" text=#000000 transparent",
      inv(count[0]),
      "TextOut " + std::to_string(x0) + "," + std::to_string(2 * charHeight) + " \"Name: 7th Fleet\" text=#000000 transparent",
      "TextOut " + std::to_string(x0) + "," + std::to_string(y2) +
          " \"Speed: 12 kts   Course: 90 degrees\" text=#000000 transparent",
      inv(course[0]),
      inv(course[1]),
  };
  EXPECT_EQ(lines, expected);
  // The boxes take in the blanks around each number.
  EXPECT_LT(course[0].left, x0 + dcExtent(dc, page.lines[2], 7).cx);
  EXPECT_GT(course[0].right, x0 + dcExtent(dc, page.lines[2], 9).cx);
  SelectObject(dc, old);
  DeleteDC(dc);
}

}  // namespace
