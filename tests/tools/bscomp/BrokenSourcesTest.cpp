// Broken sources: each case changes one line of a copy of the sample's sources and expects the
// compile to fail with a message naming the file, the entry and the fault, leaving no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BscompFixture.h"

using namespace bscomp_test;
namespace fs = std::filesystem;

namespace {

// One row of the table: a single text replacement in one source file and the message it must
// cause. The texts are matched byte for byte, so indentation and line breaks of the YAML are part
// of them, and rewording a quoted line in the sample means updating its row here.
struct Broken {
  // Ends up as the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* file;     // relative to the battleset folder
  const char* from;     // text replaced (its first occurrence)
  const char* to;
  // Looked for as a substring, so a row can stop before a detail it does not pin down, such as the
  // size that follows "scenario stream is".
  const char* message;  // expected in the error
};

// As only the first occurrence changes, a row's text must be long enough to hit the intended
// record first. Some rows step past a limit: DamageOutOfRange puts 1000 where 999 is the top, and
// ReloadCapacityOverAByte turns 80 rounds into 200, so 200 x 2 = 400 exceeds 255. Others break a
// rule between records or along a path: PathLegAcrossLand moves a point to latitude 51.9 but
// expects a message about 52.4, because the fault lies on the leg and not at its end.
const Broken kCases[] = {
    {"UnknownName", "mounts.yaml", "weapon: Tarn SSM, positions: [16]", "weapon: Tarn XSM, positions: [16]",
     "mounts.yaml: Res Tarn Canisters: unknown name 'Tarn XSM'"},
    {"WrongKindOfName", "ships.yaml", "magazine: Tern stores", "magazine: Resolute",
     "ships.yaml: Tern: magazine: unknown magazine 'Resolute'"},
    {"DamageOutOfRange", "weapons.yaml", "{name: Tarn SSM, damage: 250", "{name: Tarn SSM, damage: 1000",
     "weapons.yaml: Tarn SSM: damage: value 1000 out of range 0..999"},
    {"NameLongerThanItsField", "ships.yaml", "name: Gannet Patrol", "name: Gannet Patrol Boat XL",
     "ships.yaml: Gannet Patrol Boat XL: name: 'Gannet Patrol Boat XL' is 21 characters, longer than its field (18)"},
    {"ScenarioStreamTooLarge", "scenarios/escalation.yaml", "groups: 149", "groups: 200",
     "scenarios/escalation.yaml: scenario stream is"},
    {"ReloadCapacityOverAByte", "mounts.yaml", "rounds: 80, count: 2, launchers: 2, launcher_kind: 2, armour: H",
     "rounds: 200, count: 2, launchers: 2, launcher_kind: 2, armour: H",
     "mounts.yaml: Vol 203mm: rounds x count = 400, at most 255"},
    {"LoadoutInTheWrongSlot", "aircraft.yaml", "16: Sarn Intercept", "14: Sarn Intercept",
     "aircraft.yaml: Sarn F2 Fighter: loadouts: loadout 'Sarn Intercept' has role 16 but is in slot 14"},
    {"MisspeltField", "sensors.yaml", "{name: SPS-9 Fenwick, range: 250", "{name: SPS-9 Fenwick, rnage: 250",
     "sensors.yaml: SPS-9 Fenwick: missing field 'range'"},
    {"BadLetter", "sensors.yaml", "{name: AQS-2 Dip, letter: D", "{name: AQS-2 Dip, letter: Q",
     "sensors.yaml: AQS-2 Dip: letter: 'Q' is not one of \"HTDS2L\""},
    {"PositionOutsideTheMap", "scenarios/channel-patrol.yaml", "at: [50.05, -2.6]", "at: [50.05, -42.6]",
     "scenarios/channel-patrol.yaml: Ohmara Patrol: at: position"},
    {"PathPointOutsideTheMap", "scenarios/carrier-strike.yaml", "      - [57.2, 4.0]", "      - [57.2, 44.0]",
     "scenarios/carrier-strike.yaml: Carrier Group path point 3: at: position 57.2"},
    {"AlternatePathPointOutsideTheMap", "scenarios/channel-patrol.yaml", "path: [[50.9, 1.2], [50.55, 0.5]",
     "path: [[50.9, 1.2], [50.55, -40.5]",
     "scenarios/channel-patrol.yaml: Yarrow Transit path point 1 alternate path point 2: at: position 50.55"},
    {"RandomStartEntryOutsideTheMap", "scenarios/channel-patrol.yaml", "{at: [51.25, 1.95], chance: 30}",
     "{at: [81.25, 1.95], chance: 30}", "scenarios/channel-patrol.yaml: event 4: at: position 81.25"},
    {"BaseOutsideTheMap", "bases.yaml", "    lon: -3.35", "    lon: -43.35",
     "bases.yaml: Kestrel Field: position 57.65"},
    {"RandomStartThatCanLeaveAGroupNowhere", "scenarios/channel-patrol.yaml",
     "  - name: Yarrow Transit\n    side: 1\n    at: [51.35, 2.2]\n", "  - name: Yarrow Transit\n    side: 1\n",
     "scenarios/channel-patrol.yaml: event 4: a random start of a group without a position"},
    {"MovingGroupWithoutSpeed", "scenarios/channel-patrol.yaml", "{type: speed, knots: 8, band: 3}", "{type: sensors, sonar: passive}",
     "scenarios/channel-patrol.yaml: Ohmara Patrol: a group with a path needs a speed order"},
    {"UnknownGroup", "scenarios/carrier-strike.yaml", "{type: order_attack, target: Carrier Group",
     "{type: order_attack, target: Carrier Grope", "unknown group 'Carrier Grope'"},
    {"WeatherPointsShortOf100", "battleset.yaml", "weather_points: [20, 40, 55, 70, 85, 100]",
     "weather_points: [20, 40, 55, 70, 85, 99]", "battleset.yaml: parameters: weather_points: the last percent must be 100"},
    {"SortPositionsWithAGap", "ships.yaml", "  - name: Tern\n", "  - name: Tern\n    sort: 9\n",
     "ships.yaml: ship class: sort positions of the listed classes must be 0..6 without gaps (position 1 is missing)"},
    {"NameUsedTwice", "weapons.yaml", "{name: Mortar-3,", "{name: DC-2 Depth Charge,",
     "weapons.yaml: DC-2 Depth Charge: name already used by another record"},
    {"ShipStandingOnLandAtTheStart", "scenarios/carrier-strike.yaml", "at: [57.75, 7.3]", "at: [58.0, 7.2]",
     "scenarios/carrier-strike.yaml: Oiler Group: unit Ravel stands on land or within a pixel of it at the start, "
     "58.05N 7.20E"},
    {"PathLegAcrossLand", "scenarios/escalation.yaml", "      - [52.0, 2.1]\n", "      - [51.9, 0.5]\n",
     "scenarios/escalation.yaml: Coast Runner path point 1: unit Teal of Coast Runner runs onto land, or within a "
     "pixel of it, at 52.4"},
    {"AlternatePathLegAcrossLand", "scenarios/channel-patrol.yaml", "path: [[50.9, 1.2], [50.55, 0.5]",
     "path: [[50.9, 1.2], [51.1, 0.5]",
     "scenarios/channel-patrol.yaml: Yarrow Transit path point 1 alternate path point 2: unit Yarrow of Yarrow "
     "Transit runs onto land"},
    {"GeneratedGroupsInAnAreaOfLand", "scenarios/escalation.yaml", "area: [53.5, 2.5, 58.3, 9.5]",
     "area: [55.5, 8.8, 56.5, 9.3]", "scenarios/escalation.yaml: generate 2: no open water in the area for group 1"},
    {"MalformedYaml", "bases.yaml", "    lat: 57.65", "    lat: [57.65", "bases.yaml: line"},
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the same namespace
// as Broken. Without it a failing case would print the row as raw bytes.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class BrokenSources : public testing::TestWithParam<Broken> {};

// The edit is written to disk, so it is made in a private copy and the sample's own sources stay
// as they are for the other tests.
TEST_P(BrokenSources, FailWithAClearMessageAndNoOutput) {
  const Broken& c = GetParam();
  std::string root = freshDir("broken");
  std::string src = copySampleSources(root);
  fs::path f = fs::path(src) / c.file;
  std::string text;
  {
    // The inner scope closes the input stream before the same file is opened again for writing. A
    // file that cannot be opened leaves the text empty, which the assertion below then reports.
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  size_t at = text.find(c.from);
  // Has to stop the test: replacing at npos would throw, and compiling an unedited copy would
  // succeed and hide that the row is out of date.
  ASSERT_NE(at, std::string::npos) << "the case no longer matches " << c.file;
  // The two texts may differ in length; SortPositionsWithAGap, for example, inserts a whole extra
  // line.
  text.replace(at, std::strlen(c.from), c.to);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the compiler reads it.
  std::ofstream(f, std::ios::trunc) << text;

  std::string error;
  std::string res = root + "/VEMO.RES", rsr = root + "/VEMO.RSR";
  EXPECT_FALSE(bscomp::compileBattleset(src, res, rsr, {}, error));
  EXPECT_NE(error.find(c.message), std::string::npos) << "message: " << error;
  // The folder was empty before the copy, so an output found here can only come from this compile.
  // A leftover VEMO.RES.tmp counts as output too.
  EXPECT_FALSE(fs::exists(res));
  EXPECT_FALSE(fs::exists(rsr));
  EXPECT_FALSE(fs::exists(res + ".tmp"));
}

// Gives names such as Table/BrokenSources.FailWithAClearMessageAndNoOutput/BadLetter, so a single
// row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Table, BrokenSources, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Broken>& i) { return std::string(i.param.name); });

// The control for the table: it shows that copying alone does not break the sources, so a failure
// above comes from the row's edit.
TEST(BrokenSourcesBase, TheUnchangedCopyCompiles) {
  std::string root = freshDir("ok");
  std::string src = copySampleSources(root);
  std::string error;
  EXPECT_TRUE(bscomp::compileBattleset(src, root + "/VEMO.RES", root + "/VEMO.RSR", {}, error)) << error;
  EXPECT_TRUE(fs::exists(root + "/VEMO.RES"));
}

}  // namespace
