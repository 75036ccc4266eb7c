// Each scenario of the compiled sample battleset, loaded with the calendar clock and the random
// generator pinned, gives the game in its checked-in text dump (tests/scenario/expected/).
//
// A change that alters what loading builds regenerates the dumps on purpose:
//   SEAVANE_REGENERATE_DUMPS=1 ctest -R VemoScenario
// rewrites the files in the source tree; review and commit them with the change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "combat/Acoustic.h"
#include "combat/SensorState.h"
#include "sim/SimulationUpdate.h"
#include "sim/Seam.h"
#include "sim/EventQueue.h"
#include "sim/Victory.h"
#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "state/UnitsFromDatabase.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "state/Trig.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/VemoGame.h"

namespace {

// These tests load the scenarios of the compiled battleset through the ordinary loader and judge
// the global game state it leaves behind. The fixture opens the battleset and swaps in a fixed
// clock; each load is then preceded by clearing the old game and the group ids. The dump helpers
// walk the global linked lists and turn them into text for comparison. The refusal tests take the
// same scenario as raw bytes, save damaged copies as user scenario files and require the lists to
// stay empty. The remaining tests call further game functions on scenario 1 once it is loaded.
const std::string kVemo = std::string(SEAVANE_BINARY_DIR) + "/game/VEMO.RES";

// Gives the same value on each call, so nothing that loading takes from the calendar clock can
// differ between runs.
int64_t PinnedCalendar() { return 1700000000; }

// Writes two lower-case digits a byte in memory order, so the bytes 0x0a, 0xff give "0aff"; a
// length of zero gives an empty string without reading p.
std::string Hex(const uint8_t* p, uint32_t n) {
  std::string s;
  char b[4];
  for (uint32_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

// The length is passed explicitly because the id is taken as exactly two characters, with no need
// for a terminator. The null case lets events without an owner group be dumped.
std::string Id(const Group* g) { return g ? std::string(g->Id, 2) : std::string("--"); }

// Flags packs two values: the low six bits are the type and the bits above them the mode. Flags of
// 0x8B print as type 11, mode 2.
void DumpEvent(std::ostream& o, const char* indent, const SeavaneEvent* e) {
  o << indent << "event type " << int(e->Flags & 0x3F) << " mode " << int(e->Flags >> 6) << " time "
    << e->Time << " owner " << Id(e->Group) << " unit " << int(e->Unit) << " data "
    << Hex(e->Data, e->DataLen) << "\n";
}

// Ids are printed in their disk form, not as the running game holds them. kNoAnnex is caught
// before the conversion and prints as ffff, so an empty slot never reaches annex_id_to_disk_id.
std::string Disk(uint16_t id) {
  char b[8];
  std::snprintf(b, sizeof b, "%04x", id == kNoAnnex ? 0xFFFF : annex_id_to_disk_id(id));
  return b;
}

// The compact form returns after one line; the full form goes on to the unit's sensors and its
// lists, which are printed in link order, so a reordering shows up as a difference too.
void DumpUnit(std::ostream& o, const Unit* u, bool compact) {
  if (compact) {
    o << "  unit " << int(u->Number) << " \"" << u->Name << "\" " << Disk(u->Class) << " at " << u->Lon
      << "," << u->Lat << "\n";
    return;
  }
  // A zero type prints as '?', which keeps a NUL byte out of the text dump.
  o << "  unit " << int(u->Number) << " \"" << u->Name << "\" class " << Disk(u->Class) << " type "
    << (u->Type ? u->Type : '?') << " cat " << int(u->Category) << " sub " << int(u->Subtype)
    << " at " << u->Lon << "," << u->Lat << " offset " << u->OffsetX << "," << u->OffsetY
    << " band " << int(u->Band) << " dp " << u->DamagePoints << " kts " << u->Speed << "/"
    << u->MaxSpeed << " course " << u->Course << " rings " << int(u->RingMask) << "/"
    << int(u->SectorMask) << " station " << int(u->Station) << " contact " << int(u->Contact)
    << " font " << int(u->Font) << " size " << int(u->Size) << "\n";
  // All six slots are printed, empty ones as ffff, so a sensor that moves to another slot changes
  // the dump.
  o << "   sensors";
  for (int i = 0; i < 6; ++i) o << " " << Disk(u->Sensors[i]) << ":" << int(u->SensorState[i]);
  o << " air " << int(u->AirRadar) << " surf " << int(u->SurfRadar) << " sonar "
    << int(u->ActiveSonar) << " sig " << u->Signature << " search " << u->SearchFlags
    << " limit " << u->SearchLimit << " radar " << u->AirRadarRange[2] << "/"
    << u->SurfRadarRange[2] << " sonarnm " << int(u->ActiveSonarRange) << "/"
    << int(u->PassiveSonarRange) << " cz " << int(u->CzCount) << " towed " << int(u->Towed)
    << " noise " << int(u->Noise) << "\n";
  for (const MntRec* m = u->Mounts; m; m = m->Next)
    o << "   mount " << Disk(m->Mount) << " weapon " << Disk(m->Weapon) << " loads " << m->Loads[0]
      << "," << m->Loads[1] << "," << m->Loads[2] << "," << m->Loads[3] << " rpm "
      << int(m->RoundsPerMount) << "\n";
  for (const MagRec* m = u->Mags; m; m = m->Next)
    o << "   magazine " << Disk(m->Weapon) << " x" << m->Quantity << " reload "
      << int(m->ReloadTime) << "\n";
  for (const PlaneRec* p = u->Planes; p; p = p->Next)
    o << "   aircraft \"" << p->Name << "\" " << Disk(p->Plane) << " x" << int(p->Count)
      << " loadout " << Disk(p->Loadout) << " status " << int(p->Status) << "\n";
  // A unit without a flight record has a null Air and gets no line here.
  if (u->Air)
    o << "   flight x" << int(u->Air->Count) << "/" << int(u->Air->CountStart) << " fuel "
      << u->Air->RefuelFuel << "+" << u->Air->Fuel << "\n";
}

// The whole game; compact: one short line per unit, the details only through a digest of the
// full dump (the large scenario would otherwise make a very large file).
std::string DumpGame(bool compact) {
  std::ostringstream o;
  o << "clock " << GameTime << " left " << GameTimeLeft << " extra " << ExtraTime << " cz "
    << int(CzRange) << "/" << int(CzWidth) << " search " << MaxSearchRange << "/"
    << int(MaxSearchAltBand) << "\n";
  // Groups come out in list order, so the dump pins the order the loader builds as well as the
  // contents.
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    o << "group " << Id(g) << " side " << int(g->Side) << " type " << g->Type << " shown "
      << (g->ShownType ? g->ShownType : '?') << " known " << int(g->Known) << " at " << g->Lon
      << "," << g->Lat << " kts " << g->Speed << "/" << g->MaxSpeed << " course " << g->Course
      << " zones " << int(g->Zones[0]) << "," << int(g->Zones[1]) << "," << int(g->Zones[2]) << ","
      << int(g->Zones[3]) << " units " << g->UnitCount << " rings " << g->AirRadarRing << "/"
      << g->SurfRadarRing << " scale " << int(g->RadarScale) << "\n";
    for (const PathRec* p = g->Path; p; p = p->Next) {
      o << "  leg " << p->Lon << "," << p->Lat << "\n";
      // Events tied to a path point are printed under their leg; those in the global queue follow
      // after all the groups.
      for (const SeavaneEvent* e = p->Events; e; e = e->Next) DumpEvent(o, "   ", e);
    }
    // GroupNext links the members of one group, whereas Next, used by the tests below, runs
    // through all units of the game.
    for (const Unit* u = g->Units; u; u = u->GroupNext) DumpUnit(o, u, compact);
  }
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) DumpEvent(o, "queued ", e);
  for (const VictoryCondition* v = VictoryConditionsList; v; v = v->Next)
    o << "victory " << int(v->Id) << " side " << int(v->Side) << " level " << int(v->Level)
      << " type " << int(v->TypeIndex) << " kind " << int(v->MatchKind) << " match " << v->Match
      << " count " << int(v->Count) << " kills " << int(v->KillCount) << " damage "
      << int(v->DamagePct) << " required " << int(v->Required) << " time " << v->StationTime
      << "\n";
  // The recursion is one level deep, since the inner call passes false and skips this block. Any
  // change in a detail left out of the short lines still changes the digest.
  if (compact) {
    const std::string full = DumpGame(false);
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    // The unsigned char keeps bytes of 0x80 and above from being sign-extended into the upper bits
    // of h; the product wraps modulo 2^64.
    for (unsigned char c : full) h = (h ^ c) * 1099511628211ull;
    char b[40];
    std::snprintf(b, sizeof b, "digest %016llx\n", static_cast<unsigned long long>(h));
    o << b;
  }
  return o.str();
}

// The parameter is the scenario number. Only the battleset is opened here; each test sets its own
// options, seed and scenario number before it loads.
class VemoScenario : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Without the compiled file the test is skipped before any game state is touched. GoogleTest
    // still calls TearDown after a skip.
    if (!std::ifstream(kVemo).good()) GTEST_SKIP() << "no compiled sample battleset at " << kVemo;
    test_records::ClearGame();
    fake_seam::battleset_path = kVemo;
    // Five bytes, so the terminating zero is copied with the name.
    std::memcpy(BattleSetResFileName, "VEMO", 5);
    ASSERT_TRUE(SetupAfterBattleSetSelector()) << szBattleSetError;
    oldCalendar = SetCalendarClock(PinnedCalendar);
  }
  void TearDown() override {
    SetCalendarClock(oldCalendar);
    delete_old_memory();
    free_all_annexes();
    CloseResFile();
    test_records::ClearGame();
  }
  // The clock to put back in TearDown; it stays null when SetUp ends before the swap.
  CalendarClock oldCalendar = nullptr;
};

// Scenario 1 loaded, for the calls made after loading.
class VemoScenarioAfterLoad : public VemoScenario {
 protected:
  void SetUp() override {
    VemoScenario::SetUp();
    // GTEST_SKIP returns only from the base SetUp, so the skip has to be checked again here or the
    // load would run without a battleset.
    if (IsSkipped()) return;
    std::memset(GameOptions, 0, sizeof GameOptions);
    // Fixed, because tests declared with TEST_F have no parameter and must not call GetParam.
    ScenarioNumber = 1;
    SeedRandom(5);
    delete_old_memory();
    assign_group_id(nullptr);
    init_global_variables();
    ASSERT_TRUE(LoadScenario(kLoadBattlesetScenario)) << szScenarioError;
  }
};

// Options, sides and seed are all set before the load, since the dump is only repeatable if
// everything the loader reads is the same each time. Scenario 2 is dumped in the compact form.
TEST_P(VemoScenario, LoadsAsDumped) {
  std::memset(GameOptions, 0, sizeof GameOptions);
  GameOptions[kOptNuclear] = 1;
  GameOptions[kOptWeather] = 1;
  FriendlySide = 0;
  EnemySide = 1;
  ScenarioNumber = static_cast<int16_t>(GetParam());
  SeedRandom(1234);
  delete_old_memory();
  assign_group_id(nullptr);
  init_global_variables();
  ASSERT_TRUE(LoadScenario(kLoadBattlesetScenario)) << szScenarioError;
  const std::string dump = DumpGame(GetParam() == 2);

  vemo_game::ExpectDump("tests/scenario/expected/vemo-scenario-" + std::to_string(GetParam()) + ".txt",
                        dump);
}

TEST_P(VemoScenario, TruncatedStreamIsRefused) {
  // The real scenario, cut short at a spread of lengths, always refused and leaving nothing.
  OpenBattleSetResFile();
  FileOffset = FileLen = 0;
  uint8_t* block = nullptr;
  // The resource number is the base plus the scenario number. The block read here is the source
  // for every cut below, so it is released only after the loop.
  const int32_t len = ReadDataToPtr(static_cast<uint16_t>(kScenarioResourceBase + GetParam()), &block);
  ASSERT_GT(len, 0);
  const std::string file = std::string(SEAVANE_TEST_OUTPUT) + "/vemo-cut-" + std::to_string(GetParam()) + ".scx";
  // The lengths 31 and 33 fall on either side of the 32-byte table of list lengths that opens the
  // stream; the last ones lose only the tail.
  for (int32_t cut : {0, 1, 31, 33, len / 7, len / 3, len / 2, len - 200, len - 15, len - 1}) {
    // A short scenario can make a length negative: 150 bytes would give len - 200 = -50. A cut of
    // len or more would not shorten the stream at all.
    if (cut < 0 || cut >= len) continue;
    SCOPED_TRACE(cut);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(block), cut);
    std::snprintf(UserScenFileName, sizeof UserScenFileName, "%s", file.c_str());
    // The game is cleared before each attempt, so the null checks below speak for this load and
    // not for an earlier one.
    delete_old_memory();
    assign_group_id(nullptr);
    EXPECT_FALSE(LoadScenario(kLoadUserScenario));
    EXPECT_NE(szScenarioError[0], 0);
    EXPECT_EQ(Bhead.FirstGroup, nullptr);
    EXPECT_EQ(Bhead.FirstUnit, nullptr);
    EXPECT_EQ(SeavaneEventHead, nullptr);
    EXPECT_EQ(VictoryConditionsList, nullptr);
  }
  DisposResBlock(&block);
}

// Each case damages one field in a fresh copy of the real stream and leaves its length unchanged,
// so a refusal comes from that field and not from a short file.
TEST_P(VemoScenario, InconsistentFieldsAreRefused) {
  OpenBattleSetResFile();
  FileOffset = FileLen = 0;
  uint8_t* block = nullptr;
  const int32_t len = ReadDataToPtr(static_cast<uint16_t>(kScenarioResourceBase + GetParam()), &block);
  ASSERT_GT(len, 0);
  const std::vector<uint8_t> real(block, block + len);
  DisposResBlock(&block);
  // Reads a little-endian 16-bit value: the bytes 02 01 give 0x0102, or 258.
  auto u16 = [&](size_t at) { return static_cast<size_t>(real[at] | (real[at + 1] << 8)); };
  // Walk the stream's fixed part to the fields damaged below.
  size_t at = 32;
  // The stream opens with sixteen 16-bit list lengths, followed by the lists with two bytes an
  // entry. Four lists of one entry each would put the counts at 32 + 2 * 4 = 40.
  for (int k = 0; k < 16; ++k) at += 2 * u16(2 * k);
  const size_t counts = at;
  // Skips the four counts (8 bytes), 14 bytes a group, 28 bytes for each unit and each carried
  // batch, and the 4-byte time limit. With counts at 40, 4 groups, 5 units and 1 batch this gives
  // 40 + 8 + 56 + 168 + 4 = 276.
  at += 8 + 14 * u16(counts) + 28 * (u16(counts + 2) + u16(counts + 4)) + 4;
  const size_t victories = at;
  const size_t paths = victories + 2 + 28 * u16(victories);
  // The path end cases write into the first path record, which exists only if the scenario has a
  // path.
  ASSERT_GT(u16(paths), 0u);
  // One field to overwrite: value goes in at offset at, low byte first, over width bytes. As
  // signed 16-bit counts, 0x8001 reads as -32767 and 0xFFFF as -1. A path end of 8 lies inside the
  // opening table, well before the path itself.
  struct Case {
    const char* name;
    size_t at;
    int width;
    uint32_t value;
  } cases[] = {
      {"units beyond the stream", counts + 2, 2, 0x7FFF},
      {"negative victory count", victories, 2, 0x8001},
      {"negative path count", paths, 2, 0xFFFF},
      {"path end behind the reader", paths + 2, 4, 8},
      {"path end beyond the stream", paths + 2, 4, static_cast<uint32_t>(len) + 1},
      {"loose events beyond the stream", counts + 6, 2, 0x7FFF},
  };
  const std::string file = std::string(SEAVANE_TEST_OUTPUT) + "/vemo-bad-" + std::to_string(GetParam()) + ".scx";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = real;
    for (int i = 0; i < c.width; ++i) b[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), len);
    std::snprintf(UserScenFileName, sizeof UserScenFileName, "%s", file.c_str());
    delete_old_memory();
    assign_group_id(nullptr);
    init_global_variables();
    EXPECT_FALSE(LoadScenario(kLoadUserScenario));
    EXPECT_NE(szScenarioError[0], 0);
    EXPECT_EQ(Bhead.FirstGroup, nullptr);
    EXPECT_EQ(SeavaneEventHead, nullptr);
    EXPECT_EQ(VictoryConditionsList, nullptr);
  }
}

TEST_F(VemoScenarioAfterLoad, CarriedAircraftFromTheDiskTable) {
  // Once the class records are gone, a new batch takes its name and default loadout from the
  // aircraft disk table.
  Unit* host = nullptr;
  // Stops at the first unit that carries aircraft; its first batch serves as the model for the new
  // one.
  for (Unit* u = Bhead.FirstUnit; u && !host; u = u->Next)
    if (u->Planes) host = u;
  ASSERT_NE(host, nullptr);
  const PlaneRec* model = host->Planes;
  // A precondition of the test: with class records still in memory here, the copy below would not
  // show that the disk table is enough.
  ASSERT_EQ(AnnexTemp[2], nullptr);
  PlaneRec* p = copy_annex_to_plane(host, model->Plane, kNoAnnex, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->Name, model->Name);
  EXPECT_EQ(p->Count, 1);
  EXPECT_EQ(p->Status, 8);
  // Passing kNoAnnex as the loadout asks for the default, which must agree with
  // get_default_loadout and, below, be one of the type's listed slots or kNoAnnex.
  EXPECT_EQ(p->Loadout, static_cast<uint16_t>(get_default_loadout(model->Plane, -1)));
  uint16_t slots[kPlaneLoadoutSlots];
  GetPlaneLoadouts(model->Plane, slots);
  bool listed = false;
  for (uint16_t s : slots) listed |= s == p->Loadout;
  EXPECT_TRUE(listed || p->Loadout == kNoAnnex);
  EXPECT_STRNE(GetUnitNationName(host->Class), "");
}

// Orders dispatched in the first event phase, by owner group and type.
std::vector<std::pair<const Group*, int>> gDispatched;
// Stands in for the real handlers: it notes the owner and type and carries out nothing, so the
// orders have no effect on the game.
int16_t RecordDispatch(SeavaneEvent* event, EventData) {
  gDispatched.push_back({event->Group, event->Flags & kEventTypeMask});
  return 0;
}

// Finds a group through the name of one of its units. The first match wins, and an unknown name
// gives null, which the caller asserts against.
const Group* GroupOfBase(const char* name) {
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next)
    if (std::strcmp(u->Name, name) == 0) return u->Group;
  return nullptr;
}

TEST_F(VemoScenarioAfterLoad, BaseGroupOrdersComeDueAtTheStart) {
  // Carrier Strike: Kestrel Wing (placed by Kestrel Field) and Varnhavn Air hold orders on their
  // first path points, where they stand; the load reaches those points and the first event
  // phase dispatches the orders.
  const Group* kestrel = GroupOfBase("Kestrel Field");
  const Group* varnhavn = GroupOfBase("Varnhavn");
  ASSERT_NE(kestrel, nullptr);
  ASSERT_NE(varnhavn, nullptr);
  EXPECT_EQ(kestrel->Path, nullptr) << "the first point is reached at once";
  EXPECT_EQ(varnhavn->Path, nullptr);
  // The record is a global, so entries from an earlier run in the same process must go first.
  gDispatched.clear();
  // The type field has six bits, so 64 handlers cover every type and no order can pass unrecorded.
  for (int t = 0; t < 64; ++t) SetSeavaneEventHandler(static_cast<uint8_t>(t), RecordDispatch);
  ProcessEvents();
  // Takes the recorder out again so that it does not stay installed for later tests.
  for (int t = 0; t < 64; ++t) SetSeavaneEventHandler(static_cast<uint8_t>(t), nullptr);
  // Looks for an owner and type pair anywhere in the record; order, repeats and other groups'
  // orders do not matter.
  auto dispatched = [](const Group* g, int type) {
    for (const auto& d : gDispatched)
      if (d.first == g && d.second == type) return true;
    return false;
  };
  EXPECT_TRUE(dispatched(kestrel, kEvRepeatAir));
  EXPECT_TRUE(dispatched(varnhavn, kEvReadyAir));
  EXPECT_TRUE(dispatched(varnhavn, kEvRepeatAir));
}

// Runs each TEST_P for scenarios 0, 1 and 2; the number also selects the raw resource and the
// expected dump file.
INSTANTIATE_TEST_SUITE_P(Vemo, VemoScenario, testing::Values(0, 1, 2));

}  // namespace
