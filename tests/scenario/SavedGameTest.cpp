// Saved games: VEMO games written and read back at several points, the block layout, the
// references kept and dropped, the older versions, damaged files and failed writes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "combat/Losses.h"
#include "sim/AirOperations.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "sim/Movement.h"
#include "sim/Victory.h"
#include "sim/Weather.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/RecordImages.h"
#include "state/Records.h"
#include "state/SavedGame.h"
#include "state/ScenarioLoad.h"
#include "tests/fakes/FakeSeam.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/VemoGame.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kCarrierStrike = 1;
// Offsets here count from the start of the file, so they include the four-byte version word that
// stands before the globals. Code that works on a bare globals image has to subtract 4.
constexpr size_t kFirstBlock = 4 + kSlotGlobalsSize;  // 303
constexpr size_t kTimeFactorAt = 63;
constexpr size_t kNewTimeFactorAt = 67;
constexpr size_t kGameTimeAt = 115;

// Reads a little-endian value without a bounds check, so the caller must know that four bytes
// exist at the offset. Each byte is widened before its shift, which keeps the top byte out of a
// signed int.
uint32_t U32(const Bytes& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Does the same as Put32 for an event's payload, which is reached through a plain pointer and not
// through a Bytes vector.
void Put32Raw(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The first offset at which two files differ, -1 when they are the same.
long FirstDifference(const Bytes& a, const Bytes& b) {
  // Compares the common length first. If one file is a prefix of the other, the shorter length is
  // the answer: sizes 10 and 12 with ten equal bytes give 10.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return long(i);
  return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

Bytes Encode() {
  Bytes b;
  EXPECT_TRUE(EncodeSavedGame(&b));
  return b;
}

std::string PathFor(const std::string& name) {
  // The running test's name is part of the path, so two tests that use the same label do not write
  // over each other's file.
  return std::string(SEAVANE_TEST_OUTPUT) + "/" + name + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".svv";
}

void Write(const std::string& path, const Bytes& b) {
  // The temporary stream is closed at the end of the statement, so the bytes are on disk before a
  // following restore opens the file. Opening truncates, so a short copy keeps no tail of a longer
  // one written before it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Where each block of a current-version file starts: block 1, the unit blocks, the path block
// and the event block.
struct Layout {
  size_t block1 = 0;
  std::vector<size_t> unitBlocks;
  size_t paths = 0, events = 0;
};
// Finds the blocks by following their links: a block starts with the file offset at which it ends,
// and the next block starts there. Nothing is checked on the way, so pass in a whole file of the
// current version, as a damaged one could send the reads out of bounds.
Layout Blocks(const Bytes& b) {
  Layout l;
  l.block1 = kFirstBlock;
  const int units = U16(b, 139);
  size_t at = U32(b, l.block1);
  // Rounds up the units that do not fit the first block. With 24 in the first and 25 in the
  // others, 49 units give 1 + (25 + 24) / 25 = 2 blocks and 50 give 1 + (26 + 24) / 25 = 3. No
  // units still means one block.
  const int blocks = units <= kUnitsInFirstBlock ? 1 : 1 + (units - kUnitsInFirstBlock + kUnitsPerBlock - 1) / kUnitsPerBlock;
  for (int i = 0; i < blocks; ++i) {
    l.unitBlocks.push_back(at);
    at = U32(b, at);
  }
  l.paths = at;
  l.events = U32(b, at);
  return l;
}

class SavedVemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp at once and the test body does not run, but GoogleTest still
    // calls TearDown.
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset";
    fake_seam::reset();
    fake_seam::view = SavedView{};
    // These fields must be set after the assignment above, which resets the whole view.
    fake_seam::view.MaxX2 = 131135;
    fake_seam::view.op_map_maxx = 640;
    fake_seam::view.DialMouseLat = 12345;
  }
  void TearDown() override {
    // A negative position turns the simulated write failure off. It is done here as well so that a
    // test which stops early cannot hand its failure on to the next one.
    SetSaveWriteFailureAt(-1);
    battleset.Leave();
  }
  // Advances the clock by 60 ticks an update and asks for the factor again before each one, so a
  // game that was just restored to factor 1 goes back to the requested speed. It stops early once
  // StartOverAgain is set, so fewer updates than asked for may run.
  void Play(int updates, int factor = 30) {
    for (int i = 0; i < updates && !StartOverAgain; ++i) {
      tick += 60;
      NewTimeFactor = factor;
      SimulationUpdate(tick);
    }
  }
  static int InFlight() {
    int n = 0;
    for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) n += u->Missile != nullptr;
    return n;
  }
  static int Aloft() {
    int n = 0;
    for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) n += u->Air != nullptr;
    return n;
  }
  vemo_game::Battleset battleset;
  uint32_t tick = 1000;
};

// At several points of a game at factor 30, save, restore and save give the same file but for
// the time factor, which a restored game sets to 1; a second round trip is exact.
TEST_F(SavedVemoGame, SaveRestoreSaveGivesTheSameFile) {
  vemo_game::LoadNewGame(kCarrierStrike, 0, 4242);
  // Save points: early on, the first weapon in flight, the first loss, the first storm, late on.
  bool weapons = false, losses = false, storms = false;
  int points = 0;
  for (int update = 1; update <= 480 && !StartOverAgain; ++update) {
    // One update at a time, so that the first weapon, loss or storm is noticed in the update that
    // brings it.
    Play(1);
    std::string why;
    if (update == 20 || update == 480) why = "update " + std::to_string(update);
    if (!weapons && InFlight() > 0) why = "weapons in flight";
    if (!losses && AllDeadUnitsPtr) why = "a loss";
    if (!storms && WeatherGroups) why = "a storm";
    if (why.empty()) continue;
    // All three flags are brought up to date at every save point, whatever caused it. If a weapon
    // is already flying at update 20, that point covers it and no second one is made for weapons.
    weapons |= InFlight() > 0;
    losses |= AllDeadUnitsPtr != nullptr;
    storms |= WeatherGroups != nullptr;
    SCOPED_TRACE(why);
    ++points;
    const std::string path = PathFor("round-" + std::to_string(points));
    // Remembered because the restore below sets both factors to 1. The loop then plays on in the
    // restored game, so later points save a game that has already been through earlier round
    // trips.
    const int32_t factor = TimeFactor;
    ASSERT_TRUE(SaveGame(path.c_str()));
    Bytes first = Read(path);
    // The bytes on disk must equal the image encoded in memory, which lets the rest of the test
    // compare images without saving again.
    ASSERT_EQ(FirstDifference(first, Encode()), -1);
    ASSERT_TRUE(RestoreGame(path.c_str())) << SavedGameError;
    EXPECT_EQ(TimeFactor, 1);
    EXPECT_EQ(NewTimeFactor, 1);
    Bytes second = Encode();
    // The two factors are the permitted difference, so they are patched to 1 in the first image
    // and the rest must match byte for byte.
    Put32(first, kTimeFactorAt, 1);
    Put32(first, kNewTimeFactorAt, 1);
    EXPECT_EQ(FirstDifference(second, first), -1);
    Write(path, second);
    ASSERT_TRUE(RestoreGame(path.c_str()));
    EXPECT_EQ(FirstDifference(Encode(), second), -1) << "a second round trip changes nothing";
    TimeFactor = NewTimeFactor = factor;
  }
  EXPECT_TRUE(weapons);
  EXPECT_TRUE(Aloft() > 0);
  EXPECT_GE(points, 3);
}

// From a save with no weapon in flight and no computer strike pending, the restored game run
// at the saved factor with the generator in the same state plays exactly as the game saved.
TEST_F(SavedVemoGame, ARestoredGamePlaysOnAsTheSavedOne) {
  vemo_game::LoadNewGame(kCarrierStrike, 0, 99);
  Play(30);
  ASSERT_EQ(InFlight(), 0) << "pick an earlier point: weapons restart their search";
  const std::string path = PathFor("continue");
  ASSERT_TRUE(SaveGame(path.c_str()));
  const uint32_t savedTick = tick;
  // The same seed is set here and again after the restore, so both runs of 200 updates start from
  // the same draws.
  SeedRandom(7);
  Play(200);
  const Bytes straight = Encode();

  ASSERT_TRUE(RestoreGame(path.c_str()));
  // The straight run has moved the tick on. Saved at 1000 + 30 * 60 = 2800, it stands at 14800
  // after 200 full updates, so tick and OldGameTime both go back to the saved value before the
  // second run.
  tick = savedTick;
  OldGameTime = savedTick;
  SeedRandom(7);
  Play(200);
  EXPECT_TRUE(Encode() == straight);
}

// Gives a flying weapon a search state unlike a fresh one, then checks that the restore puts the
// starting values in its place. The second half checks that the restored id counter does not hand
// out an id already in use.
TEST_F(SavedVemoGame, AWeaponInFlightRestartsItsSearchAndAGroupMadeAfterTakesTheNextId) {
  vemo_game::LoadNewGame(kCarrierStrike, 0, 4242);
  Unit* weapon = nullptr;
  for (int i = 0; i < 400 && !weapon && !StartOverAgain; ++i) {
    Play(1);
    for (Unit* u = Bhead.FirstUnit; u && !weapon; u = u->Next)
      if (u->Missile) weapon = u;
  }
  ASSERT_NE(weapon, nullptr) << "no weapon was fired";
  // None of these four values equals what is expected after the restore (4, 0, 0 and 15), so a
  // field that was merely carried through the file would fail the check.
  weapon->Missile->Pattern = 9;
  weapon->Missile->Expanding = 3;
  weapon->Missile->Legs = 2;
  weapon->Missile->LegTimer = 99;
  // The id and number are copied before the restore, because the restore replaces the units and
  // groups and leaves the weapon pointer useless. The unit is looked up again by these two.
  const std::string id(weapon->Group->Id, 2);
  const uint8_t number = weapon->Number;
  const uint8_t side = weapon->Group->Side;
  const std::string path = PathFor("weapon");
  ASSERT_TRUE(SaveGame(path.c_str()));
  ASSERT_TRUE(RestoreGame(path.c_str()));
  Unit* back = IdtoUnitPtr(IdtoGroupPtr(id.c_str()), number);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->Missile, nullptr);
  EXPECT_EQ(back->Missile->Pattern, 4);
  EXPECT_EQ(back->Missile->Expanding, 0);
  EXPECT_EQ(back->Missile->Legs, 0);
  EXPECT_EQ(back->Missile->LegTimer, 15);

  // The id counters came back with the globals.
  const uint16_t counter = side == 0 ? current_id_friendly : current_id_enemy;
  Group* made = alloc_Group();
  // The side has to be set before the id is assigned, since it decides which of the two counters
  // moves on.
  made->Side = side;
  ASSERT_TRUE(assign_group_id(made));
  EXPECT_EQ(side == 0 ? current_id_friendly : current_id_enemy, counter + 1);
  // The new group is not in the master list yet, otherwise it would match its own id here. That is
  // also why the test frees it itself.
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) EXPECT_FALSE(g->Id[0] == made->Id[0] && g->Id[1] == made->Id[1]);
  free_Group(made);
}

// A save whose group stands at any stored latitude, however far off the globe, is restored with
// that latitude, and the game it makes is replaced again without fault (freeing its units
// re-centres the group and recomputes the offsets from the stored value).
TEST_F(SavedVemoGame, AGroupAtAnyLatitudeIsRestoredAndReplaced) {
  vemo_game::LoadNewGame(kCarrierStrike, 0, 4242);
  const std::string goodPath = PathFor("good");
  Write(goodPath, Encode());
  ASSERT_TRUE(RestoreGame(goodPath.c_str()));
  // The reference image is taken after a restore and not before it, because restoring sets the
  // time factors to 1. Later restores of the same file can then be compared with it exactly.
  const Bytes good = Encode();
  const std::string path = PathFor("latitude");
  for (int32_t latitude : {-2134807776, INT32_MIN, INT32_MAX, -1, 0x4000000 + 1}) {
    SCOPED_TRACE(latitude);
    // The group is searched for afresh in each pass, since the restores of the previous pass
    // replaced all groups. It needs units and type S or C.
    Group* g = Bhead.FirstGroup;
    while (g && !(g->Units && (g->Type == 'S' || g->Type == 'C'))) g = g->Next;
    ASSERT_NE(g, nullptr);
    const std::string id(g->Id, 2);
    std::vector<int32_t> kept;
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      kept.push_back(u->Lat);
      u->Lat = latitude;
    }
    // The odd latitude stays in the running game just long enough to be encoded, then the group
    // and its units get their own values back. The game replaced by the first restore is therefore
    // an ordinary one.
    const int32_t groupLat = g->Lat;
    g->Lat = latitude;
    Write(path, Encode());
    g->Lat = groupLat;
    size_t i = 0;
    for (Unit* u = g->Units; u; u = u->GroupNext) u->Lat = kept[i++];

    ASSERT_TRUE(RestoreGame(path.c_str())) << SavedGameError;
    const Group* back = IdtoGroupPtr(id.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Lat, latitude);
    for (const Unit* u = back->Units; u; u = u->GroupNext) EXPECT_EQ(u->Lat, latitude);
    // This restore is the one that frees a game holding the extreme latitude. The comparison after
    // it shows that nothing of that game carries over.
    ASSERT_TRUE(RestoreGame(goodPath.c_str())) << SavedGameError;
    EXPECT_TRUE(Encode() == good);
  }
}

// Damaged copies of a real save are refused and leave the running game as it was.
TEST_F(SavedVemoGame, DamagedFilesAreRefusedAndTheGameGoesOn) {
  vemo_game::LoadNewGame(kCarrierStrike, 0, 4242);
  Play(150);
  const Bytes good = Encode();
  const Layout l = Blocks(good);
  // A different game is set running before the damaged files are tried. Had it been the saved one,
  // a refused restore that had already replaced part of the state could go unnoticed.
  vemo_game::LoadNewGame(kCarrierStrike, 1, 5);
  Play(3);
  const Bytes running = Encode();
  const std::string path = PathFor("damaged");

  std::vector<std::pair<std::string, Bytes>> cases;
  // The cuts fall inside the version word, the globals, the end offsets at the head of blocks, the
  // block contents and the last bytes of the file. A cut at 0 gives an empty file.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{100}, kFirstBlock, kFirstBlock + 3, l.block1 + 40,
                     l.unitBlocks[0] + 2, l.unitBlocks[0] + 300, l.paths + 1, l.paths + 30, l.events + 5,
                     good.size() - 30, good.size() - 1})
    cases.emplace_back("cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut)));
  // Builds one case from a fresh copy of the good file with a single field overwritten, two or
  // four bytes wide, so that a refusal can be put down to that field.
  auto patched = [&](const std::string& what, size_t at, uint32_t value, int width) {
    Bytes b = good;
    if (width == 4)
      Put32(b, at, value);
    else
      Put16(b, at, static_cast<uint16_t>(value));
    cases.emplace_back(what, b);
  };
  // Block 1 starts at 303, so an end offset of 10 lies before its own start.
  patched("block 1 ends before it starts", l.block1, 10, 4);
  patched("block 1 ends past the file", l.block1, uint32_t(good.size() + 9), 4);
  patched("a unit block ends past the file", l.unitBlocks[0], 0xFFFFFFF0u, 4);
  // An end equal to the start leaves no room even for the four bytes of the end offset itself.
  patched("the path block ends behind its start", l.paths, uint32_t(l.paths), 4);
  patched("the event block ends past the file", l.events, uint32_t(good.size() + 1), 4);
  patched("more groups than block 1 holds", 135, 60000, 2);
  patched("more units than there are", 139, 60000, 2);
  patched("more events than the block holds", 147, 60000, 2);
  patched("a database count beyond any list", l.block1 + 4, 5000, 2);
  patched("a database list of every record", l.block1 + 4, 2000, 2);
  patched("a path count beyond the block", l.paths + 4, 30000, 2);
  // As a signed 16-bit number 0x8000 is -32768, so a check against the upper limit alone would let
  // it pass.
  patched("a negative path count", l.paths + 4, 0x8000, 2);
  // The added 4 steps over the block's end offset to the first unit image. Counts this large can
  // overflow when multiplied by a record size, so they test the size check as well as the limit.
  patched("a unit with more mounts than its block", l.unitBlocks[0] + 4 + UnitSlot::Mounts, 0x7FFFFFFF, 4);
  patched("a unit with 4 billion carried aircraft", l.unitBlocks[0] + 4 + UnitSlot::Planes, 0xFFFFFFFF, 4);
  {
    Bytes b = good;
    Put16(b, good.size() - 2, 0xFFFF);  // the new-contact count, last in the file
    cases.emplace_back("more new contacts than the file holds", b);
  }
  for (auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    Write(path, bytes);
    EXPECT_FALSE(RestoreGame(path.c_str()));
    EXPECT_TRUE(Encode() == running) << "the running game changed";
  }
  // Every single-byte flip in the blocks' framing and counts stays within bounds.
  for (size_t at : {l.block1, l.block1 + 1, l.block1 + 2, l.block1 + 3, l.paths + 4, l.paths + 5, l.events + 4}) {
    Bytes b = good;
    // Inverts all eight bits of the byte. The result may happen to be a readable file, so both
    // outcomes are accepted, but a refusal must leave the running game unchanged.
    b[at] ^= 0xFF;
    Write(path, b);
    if (!RestoreGame(path.c_str())) {
      EXPECT_TRUE(Encode() == running);
    } else {
      // An accepted file has replaced the running game. It is rebuilt with the same arguments and
      // the same three updates so that the next pass can again be compared with the running image.
      vemo_game::LoadNewGame(kCarrierStrike, 1, 5);
      Play(3);
    }
  }
}

TEST_F(SavedVemoGame, AnUnknownVersionIsRefusedWithItsMessage) {
  vemo_game::LoadNewGame(kCarrierStrike, 0, 1);
  Bytes b = Encode();
  const Bytes running = b;
  Put32(b, 0, 0x12345678);
  const std::string path = PathFor("unknown");
  Write(path, b);
  // Earlier calls are cleared so that the count below takes in just the message boxes of this one
  // restore.
  fake_seam::calls.clear();
  EXPECT_FALSE(RestoreGame(path.c_str()));
  int boxes = 0;
  for (const std::string& c : fake_seam::calls)
    if (c == "MessageBox INVALID SAVED GAME [OK]: The saved game you are trying to load is incompatible with "
             "your version of Seavane.")
      ++boxes;
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(Encode() == running);
  EXPECT_FALSE(RestoreGame((path + ".missing").c_str())) << "a missing file";
}

// A write that fails part way leaves the previous file whole and reports the failure.
TEST_F(SavedVemoGame, AFailedWriteKeepsThePreviousFile) {
  vemo_game::LoadNewGame(kCarrierStrike, 0, 1);
  const std::string path = PathFor("kept");
  ASSERT_TRUE(SaveGame(path.c_str()));
  const Bytes before = Read(path);
  // The game has to move on after the first save. Otherwise a file wrongly replaced would hold the
  // same bytes and the comparison would not notice.
  Play(40);
  // The failure positions are the very start, a point in the globals, one past the 303 bytes where
  // the blocks begin, and the middle of the file.
  for (int64_t at : {int64_t{0}, int64_t{10}, int64_t{400}, int64_t(before.size() / 2)}) {
    SetSaveWriteFailureAt(at);
    EXPECT_FALSE(SaveGame(path.c_str())) << at;
    EXPECT_EQ(Read(path), before) << at;
    EXPECT_FALSE(std::ifstream(path + ".partial").good()) << "no partial file is left behind";
  }
  SetSaveWriteFailureAt(-1);
  EXPECT_FALSE(SaveGame((std::string(SEAVANE_TEST_OUTPUT) + "/no-such-folder/x.svv").c_str()));
  // With the failure turned off, the same path can be written again and its content changes, so
  // the refusals above came from the simulated failure and not from the path or the game.
  EXPECT_TRUE(SaveGame(path.c_str()));
  EXPECT_NE(Read(path), before);
}

// --- Small games made by the tests ------------------------------------------------------------

class SavedGameLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    fake_seam::reset();
    fake_seam::view = SavedView{};
    // With both factors already at 1, a restore changes nothing in them, and these tests can
    // compare images without patching the factors first.
    TimeFactor = NewTimeFactor = 1;
  }
  void TearDown() override { test_records::ClearGame(); }
  // A game of n ship units, in groups of at most ten.
  static void Units(int n) {
    // Starts a new group at every tenth unit: 25 units make groups of 10, 10 and 5. No units leave
    // the game without groups.
    Group* g = nullptr;
    for (int i = 0; i < n; ++i) {
      if (i % 10 == 0) g = test_records::MakeGroup('S', 1000000 + 1000 * i);
      test_records::MakeUnit(g, 'S');
    }
  }
};

TEST_F(SavedGameLayout, UnitBlocksHold24ThenEvery25) {
  struct Case {
    int units;
    int blocks;
    int inLast;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {24, 1, 24}, {25, 2, 1}, {49, 2, 25}, {50, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    test_records::ClearGame();
    Units(c.units);
    const Bytes b = Encode();
    const Layout l = Blocks(b);
    ASSERT_EQ(int(l.unitBlocks.size()), c.blocks);
    const size_t last = l.unitBlocks.back();
    // The end offset less the block's start and its own four bytes is the content size. With no
    // units that is just the 8 bytes of the selection, and for 25 units the second block holds one
    // image and those 8 bytes.
    EXPECT_EQ(U32(b, last) - last - 4, size_t(c.inLast) * kUnitImageSize + 8) << "units and the selection";
    // No selection: eight zero bytes close the last unit block.
    for (size_t i = U32(b, last) - 8; i < U32(b, last); ++i) EXPECT_EQ(b[i], 0);
  }
}

TEST_F(SavedGameLayout, TheSelectionAndTheListsComeBack) {
  Units(3);
  Group* g = Bhead.FirstGroup;
  const std::string id(g->Id, 2);
  ActGroupPtr = g;
  // The second unit of the group is selected. Units are numbered from 0, so number 1 is expected
  // after the restore, and a fallback to the first unit would show.
  ActUnitPtr = g->Units->GroupNext;
  uint8_t condition[kVictoryConditionSize] = {};
  condition[19] = 1;
  condition[25] = 4;
  AddVictoryCondition(condition);
  condition[25] = 7;
  AddVictoryCondition(condition);
  const Bytes b = Encode();
  const std::string path = PathFor("selection");
  Write(path, b);
  ASSERT_TRUE(RestoreGame(path.c_str())) << SavedGameError;
  ASSERT_NE(ActGroupPtr, nullptr);
  EXPECT_EQ(std::string(ActGroupPtr->Id, 2), id);
  ASSERT_NE(ActUnitPtr, nullptr);
  EXPECT_EQ(ActUnitPtr->Number, 1);
  ASSERT_NE(VictoryConditionsList, nullptr);
  // A new condition goes to the head of the list, so the one with 7 comes first. A restore that
  // added the conditions again in file order would turn the list round and put 4 here.
  EXPECT_EQ(VictoryConditionsList->Count, 7) << "the list keeps its order";
  EXPECT_EQ(FirstDifference(Encode(), b), -1);
}

// A computer strike order lives in memory only: neither written nor counted.
TEST_F(SavedGameLayout, ComputerStrikeOrdersAreLeftOut) {
  Units(2);
  Group* g = Bhead.FirstGroup;
  SeavaneEvent* strike = test_records::QueueEvent(g, 0xFF, kEvAI, 500, 24);
  // Both orders are of type kEvAI and differ in payload byte 4: with 2 the order is a strike and
  // is left out, with 1 it is saved. Three events are queued, so two must be counted.
  strike->Data[4] = 2;
  SeavaneEvent* order = test_records::QueueEvent(g, 0xFF, kEvAI, 600, 24);
  order->Data[4] = 1;
  test_records::QueueEvent(nullptr, 0xFF, kEvWeather, 700);
  const Bytes b = Encode();
  EXPECT_EQ(U16(b, 147), 2) << "the strike order is not counted";
  const std::string path = PathFor("strike");
  Write(path, b);
  ASSERT_TRUE(RestoreGame(path.c_str()));
  int ai = 0, global = 0;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    ai += SeavaneEventType(e) == kEvAI;
    global += e->Group == nullptr;
  }
  EXPECT_EQ(ai, 1);
  EXPECT_EQ(global, 1) << "a global event is kept";
}

// A launch entry names its air-patrol event by position + 1: the event at the head of the
// queue is kept; an older file, which stores positions, cannot name the head.
TEST_F(SavedGameLayout, LaunchReferencesSurviveAndTheOldVersionLosesTheHead) {
  Units(2);
  Group* g = Bhead.FirstGroup;
  // The rising times 100, 150 and 200 fix the queue order, and with it the positions 0 and 1 that
  // the launch entries refer to.
  SeavaneEvent* patrol = test_records::QueueEvent(g, 0, kEvAirPatrol, 100, 8);
  SeavaneEvent* second = test_records::QueueEvent(g, 0, kEvAirPatrol, 150, 8);
  SeavaneEvent* launch = test_records::QueueEvent(g, 0, kEvLaunchAir, 200, 1 + 2 * 22);
  launch->Data[0] = 2;
  // The payload is a count byte followed by entries of 22 bytes, with the reference at byte 18 of
  // an entry. In memory the reference is the event's serial, and it becomes a position when the
  // game is encoded.
  Put32Raw(launch->Data + 1 + 18, patrol->Serial);
  Put32Raw(launch->Data + 1 + 22 + 18, second->Serial);
  Bytes b = Encode();
  const Layout l = Blocks(b);
  // The launch event is the third of the block: two events of 14 + 8 bytes ahead of it.
  const size_t entries = l.events + 4 + 2 * (14 + 8) + 14 + 1;
  EXPECT_EQ(U32(b, entries + 18), 1u);
  EXPECT_EQ(U32(b, entries + 22 + 18), 2u);
  const std::string path = PathFor("launch");
  Write(path, b);
  ASSERT_TRUE(RestoreGame(path.c_str()));
  // Turns the serial in each of the two launch entries back into a queue position, or -1 when it
  // is zero or matches no event. Serials may change across a restore, so positions are compared
  // instead.
  auto refs = [] {
    std::vector<int> out;
    SeavaneEvent* l = nullptr;
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
      if (SeavaneEventType(e) == kEvLaunchAir) l = e;
    for (int i = 0; i < 2; ++i) {
      uint32_t serial = 0;
      data_u32(SeavaneEventData(l), 1 + 22 * i + 18, &serial);
      int at = -1, n = 0;
      for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next, ++n)
        if (serial && e->Serial == serial) at = n;
      out.push_back(at);
    }
    return out;
  };
  EXPECT_EQ(refs(), (std::vector<int>{0, 1}));
  // The same game in the older version: positions 0 (none) and 1.
  Put32(b, 0, kSaveVersionF9);
  Put32(b, entries + 18, 0);
  // The same number means different events in the two versions: here 1 is the second event, while
  // in the current version it names the head. Since 0 stands for no reference, the head cannot be
  // named here.
  Put32(b, entries + 22 + 18, 1);
  Write(path, b);
  ASSERT_TRUE(RestoreGame(path.c_str()));
  EXPECT_EQ(refs(), (std::vector<int>{-1, 1}));
}

// Files of the older versions, made here, give their globals from the offsets of their own
// images.
TEST_F(SavedGameLayout, OlderVersionsReadTheirGlobalsWhereTheyStand) {
  auto file = [](uint32_t version, const Bytes& globals) {
    Bytes b(4);
    Put32(b, 0, version);
    b.insert(b.end(), globals.begin(), globals.end());
    auto block = [&](const Bytes& content) {
      // The end offset counts from the start of the file and includes its own four bytes. After
      // 303 bytes of version and globals, the 32-byte first block ends at 303 + 4 + 32 = 339.
      const size_t end = b.size() + 4 + content.size();
      Bytes head(4);
      Put32(head, 0, uint32_t(end));
      b.insert(b.end(), head.begin(), head.end());
      b.insert(b.end(), content.begin(), content.end());
    };
    block(Bytes(32, 0));     // database lists, no groups
    block(Bytes(8, 0));      // no units, no selection
    block(Bytes(2, 0));      // no paths
    block(Bytes(10, 0));     // no events, five empty lists
    return b;
  };
  const std::string path = PathFor("old");
  {
    Bytes g(kOldGlobalsSize, 0);
    Put32(g, 113, 123456);
    g[33] = 1;           // ShowAllFlag
    Put16(g, 94, 2);     // TacScale
    Put16(g, 100, 7);    // the active window
    Put32(g, 104, 60);   // the time factor
    // Kill counts are two bytes wide in this version, so twelve of them run from 117 up to 141,
    // where GameTimeLeft begins. The distinct values 10 to 21 would reveal a wrong stride.
    for (int i = 0; i < 12; ++i) g[117 + 2 * i] = static_cast<uint8_t>(10 + i);
    Put32(g, 141, 3600);
    g[193] = 1;
    Put32(g, 226, 777);  // tac_map_maxy
    Write(path, file(kSaveVersion13, g));
    ASSERT_TRUE(RestoreGame(path.c_str())) << SavedGameError;
    EXPECT_EQ(GameTime, 123456);
    EXPECT_TRUE(ShowAllFlag);
    EXPECT_EQ(TacScale, 2);
    EXPECT_EQ(ActiveWindow, 7);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(UnitKillCounts[i], 10 + i) << i;
    EXPECT_EQ(GameTimeLeft, 3600);
    EXPECT_EQ(WhoFinishedFirst, 1);
    EXPECT_EQ(fake_seam::view.tac_map_maxy, 777);
    EXPECT_EQ(TimeFactor, 1) << "a restored game runs at 1:1";
    // ShowAllFlag is a global that the restore turned on, so it is put back by hand.
    ShowAllFlag = false;
  }
  {
    Bytes g(kPackedGlobalsSize, 0);
    Put32(g, 1 + 4 * 26, 222222);   // GameTime, the 27th four-byte value
    Put32(g, 1 + 4 * 29, 1800);     // GameTimeLeft
    Put16(g, 125 + 2 * 7, 41);      // current_id_enemy
    // Here a kill count is a single byte, so the twelve fill 153 to 164.
    for (int i = 0; i < 12; ++i) g[153 + i] = static_cast<uint8_t>(i);
    g[165 + 2] = 1;                 // FriendlySide
    Put32(g, 189 + 4 * 5, 888);     // tac_map_maxy
    Write(path, file(kSaveVersionF8, g));
    ASSERT_TRUE(RestoreGame(path.c_str())) << SavedGameError;
    EXPECT_EQ(GameTime, 222222);
    EXPECT_EQ(GameTimeLeft, 1800);
    EXPECT_EQ(current_id_enemy, 41);
    EXPECT_EQ(UnitKillCounts[11], 11);
    EXPECT_EQ(FriendlySide, 1);
    EXPECT_EQ(fake_seam::view.tac_map_maxy, 888);
  }
  {
    Bytes g(kSlotGlobalsSize, 0);
    // The constant counts from the start of the file, while g starts after the version word, hence
    // the 4 taken off.
    Put32(g, kGameTimeAt - 4, 333333);
    // A negative scale shows that the 16-bit value is read as signed: 0xFFFE must come back as -2
    // and not 65534.
    Put16(g, 183 - 4, 0xFFFE);  // OpScale -2
    Write(path, file(kSaveVersion08, g));
    ASSERT_TRUE(RestoreGame(path.c_str())) << SavedGameError;
    EXPECT_EQ(GameTime, 333333);
    EXPECT_EQ(OpScale, -2);
  }
  FriendlySide = 0;
}

// The earlier group and unit layouts of version 0x08076201 are moved to the present offsets.
TEST_F(SavedGameLayout, TheEarlierLayoutsComeBackInThePresentOnes) {
  Units(1);
  const std::string id(Bhead.FirstGroup->Id, 2);
  Unit* u = Bhead.FirstUnit;
  // The test values have differing bytes and differ from field to field, so a field read from the
  // wrong offset, or shifted by a byte, does not pass by chance.
  u->Lon = 0x01020304;
  u->EstLat = 0x0A0B0C0D;
  u->Class = 0x0123;
  u->Signature = 0x4567;
  u->Damage = 77;
  u->Seen = 5;
  u->Band = 9;
  u->Areas[5] = 3;
  u->Number = 0;
  std::strcpy(u->Name, "Tern");
  Bytes b = Encode();
  const Layout l = Blocks(b);
  // Rewrite both images in the earlier layouts.
  const size_t groupAt = l.block1 + 4 + 32;
  // Works from a copy because the two ranges overlap. The byte at 116 moves to 120 and the four
  // bytes from 117 move to 116; done in place, the first write would destroy the last of those
  // four.
  Bytes group(b.begin() + std::ptrdiff_t(groupAt), b.begin() + std::ptrdiff_t(groupAt + kGroupImageSize));
  b[groupAt + 120] = group[116];
  std::memcpy(&b[groupAt + 116], &group[117], 4);
  const size_t unitAt = l.unitBlocks[0] + 4;
  Bytes cur(b.begin() + std::ptrdiff_t(unitAt), b.begin() + std::ptrdiff_t(unitAt + kUnitImageSize));
  // The table describes the conversion done on loading, and the test applies it backwards: it
  // reads the present offset in the copy and writes to the earlier one. Both columns cover bytes
  // 40 to 169 exactly once, so no byte in that range is lost.
  struct Move {
    size_t from, to, length;  // earlier offset, present offset
  } moves[] = {{40, 110, 4}, {44, 40, 28}, {72, 114, 8}, {80, 68, 4},  {84, 72, 2},  {86, 74, 12}, {98, 86, 2},
               {100, 88, 2}, {102, 152, 2}, {104, 154, 2}, {106, 156, 6}, {112, 162, 6}, {118, 168, 2},
               {120, 90, 20}, {140, 122, 18}, {158, 140, 1}, {159, 141, 1}, {160, 142, 4}, {164, 146, 6}};
  for (const Move& m : moves) std::memcpy(&b[unitAt + m.from], &cur[m.to], m.length);
  // The version word is what makes the restore apply the earlier layouts. With the current version
  // left in place, the rearranged images would be read as present ones.
  Put32(b, 0, kSaveVersion08);
  const std::string path = PathFor("layouts");
  Write(path, b);
  ASSERT_TRUE(RestoreGame(path.c_str())) << SavedGameError;
  ASSERT_NE(Bhead.FirstGroup, nullptr);
  EXPECT_EQ(std::string(Bhead.FirstGroup->Id, 2), id);
  EXPECT_EQ(Bhead.FirstGroup->Type, 'S');
  Unit* back = Bhead.FirstUnit;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Lon, 0x01020304);
  EXPECT_EQ(back->EstLat, 0x0A0B0C0D);
  EXPECT_EQ(back->Class, 0x0123);
  EXPECT_EQ(back->Signature, 0x4567);
  EXPECT_EQ(back->Damage, 77);
  EXPECT_EQ(back->Seen, 5);
  EXPECT_EQ(back->Band, 9);
  EXPECT_EQ(back->Areas[5], 3);
  EXPECT_STREQ(back->Name, "Tern");
}

}  // namespace
