// Victory: conditions judged side by side every 120 s, kill and on-station kinds, the messages
// with the battleset's texts, and the end of the game by the time limit or a total victory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/DamageControl.h"
#include "sim/SimulationUpdate.h"
#include "sim/Victory.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/RecordedCalls.h"
#include "tests/fakes/ResidentAnnexes.h"
#include "tests/state/ResTestFile.h"

namespace {

using recorded_calls::Count;
std::string CallsText() { return recorded_calls::Text(); }

// A data file holding the victory texts: resource 73 the texts, 74 the directory of eight
// {u32 offset, u16 length} entries.
std::vector<uint8_t> VictoryTextsFile(const std::string& texts, const std::vector<std::pair<uint32_t, uint16_t>>& dir) {
  // The vector is sized 75 so that indexes 73 and 74 exist; the other resources stay empty and
  // only hold their places in the numbering.
  std::vector<HandResource> res(75, HandResource{0, 0, {}});
  res[73] = {0, uint16_t(texts.size()), std::vector<uint8_t>(texts.begin(), texts.end())};
  std::vector<uint8_t> d;
  // Each entry takes six bytes, low byte first: {13, 12} is written as 0D 00 00 00 0C 00, so eight
  // entries make a directory of 48 bytes.
  for (auto [offset, length] : dir) {
    for (int b = 0; b < 4; ++b) d.push_back(uint8_t(offset >> (8 * b)));
    d.push_back(uint8_t(length));
    d.push_back(uint8_t(length >> 8));
  }
  res[74] = {0, uint16_t(d.size()), d};
  return BuildHandContainer(res);
}

// Side 0's nations 0..3 and side 1's 4..7: nation 0 "Aldmark wins." and 5 "League wins.".
const std::string kTexts = "Aldmark wins.League wins.";
// "Aldmark wins." is 13 characters, so the League text starts at 13 and its 12 characters end the
// 25-byte resource. An entry of length 1 stands for a nation without a text; the lookup passes
// over it.
const std::vector<std::pair<uint32_t, uint16_t>> kDirectory = {{0, 13}, {0, 1}, {0, 1}, {0, 1},
                                                              {0, 1},  {13, 12}, {0, 1}, {0, 1}};

// The fixture gives every test one ship group per side, a clock at 100000 and a data file with two
// texts. Tests change the globals directly, then either run a whole pass through CheckAt or call
// one judging function by itself.
class Victory : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    FreeVictoryConditions();
    GameTime = 100000;
    // With the last check put at the present time, the next one falls due at 100120. A test that
    // wants an earlier message has to use the time limit, which does not wait for the 120 s.
    EffectTimeVic = 100000;
    GameTimeLeft = 100000;
    // CheckVictory flips the toggle before it judges, so from 0 the first check is on side 1.
    // Tests that need side 0 first set it to 1.
    VictoryToggle = 0;
    CurrentVictoryLevel = 0;
    WhoFinishedFirst = 0xFF;
    StartOverAgain = 0;
    EventBreakFlag = 0;
    FriendlySide = 0;
    EnemySide = 1;
    std::memset(UnitKillCounts, 0, sizeof UnitKillCounts);
    std::strcpy(SideName[0], "Concord");
    std::strcpy(SideName[1], "League");
    UseTexts(VictoryTextsFile(kTexts, kDirectory));
    blue = test_records::MakeGroup('S', 1000000, 0);
    blueShip = Ship(blue, 1000);
    red = test_records::MakeGroup('S', 1000000, 1);
    redShip = Ship(red, 1000);
  }
  // The game state is global and outlives the fixture. A StartOverAgain of 128 or a condition left
  // in the list would otherwise carry over into the next test.
  void TearDown() override {
    FreeVictoryConditions();
    fake_seam::battleset_path.clear();
    file_.reset();
    CloseResFile();
    StartOverAgain = 0;
    test_records::ClearGame();
  }
  // file_ keeps the temporary file object alive for as long as battleset_path names it. A second
  // call replaces both together, so a test can change its texts halfway.
  void UseTexts(const std::vector<uint8_t>& bytes) {
    file_ = std::make_unique<TempResFile>(bytes);
    fake_seam::battleset_path = file_->path();
  }
  static Unit* Ship(Group* g, int16_t points, char type = 'S') {
    Unit* u = test_records::MakeUnit(g, type);
    u->DamagePoints = points;
    u->Class = 0x0800;  // no disk record: nation 0
    return u;
  }
  // A condition: kill kind by default.
  struct ConditionFields {
    // A typeIndex of 1 means surface ships; the tests below use 2 for submarines, 3 for aircraft
    // and 5 for bases. For a kill condition, a damagePct or killCount left at 0 is filled in by
    // AddVictoryCondition, with 100 and with count.
    uint8_t side = 0, level = 0, required = 0, typeIndex = 1, matchKind = 0, damagePct = 0, count = 0,
            killCount = 0;
    uint16_t match = 0;
    int32_t stationTime = 0;
    int16_t area[4] = {0, 0, 0, 0};
  };
  // Builds the 28-byte stored image by hand and sends it through the real decoder, so the tests
  // also pin the byte layout. Bytes 0 to 3 (the link) and 18 (the id) stay zero, because
  // AddVictoryCondition sets up both itself.
  static VictoryCondition* Add(const ConditionFields& s) {
    uint8_t r[kVictoryConditionSize] = {};
    // Low byte first: a station time of 70000, hex 11170, becomes 70 11 01 00.
    for (int b = 0; b < 4; ++b) r[4 + b] = uint8_t(uint32_t(s.stationTime) >> (8 * b));
    r[8] = uint8_t(s.match);
    r[9] = uint8_t(s.match >> 8);
    for (int i = 0; i < 4; ++i) {
      r[10 + 2 * i] = uint8_t(s.area[i]);
      // The cast to unsigned keeps the sign bits as plain bits: -3 is FFFD, stored as FD FF.
      r[11 + 2 * i] = uint8_t(uint16_t(s.area[i]) >> 8);
    }
    r[19] = s.level;
    r[20] = s.required;
    r[21] = s.side;
    r[22] = s.typeIndex;
    r[23] = s.matchKind;
    r[24] = s.damagePct;
    r[25] = s.count;
    r[26] = s.killCount;
    return AddVictoryCondition(r);
  }
  // Ships of the given side that the other side has sunk.
  static void Sunk(uint8_t side, uint8_t n) { UnitKillCounts[1 * 2 + side] = n; }
  // Only the clock moves. GameTimeLeft stays as the test set it, and EffectTimeVic, the toggle and
  // the level carry over from one call to the next.
  void CheckAt(int32_t t) {
    GameTime = t;
    CheckVictory();
  }

  Group* blue = nullptr;
  Unit* blueShip = nullptr;
  Group* red = nullptr;
  Unit* redShip = nullptr;
  std::unique_ptr<TempResFile> file_;
  // Holds class records in memory, for tests whose platform must have a nation other than the
  // default 0.
  test_annexes::ResidentAnnexes db;
};

// From toggle 0 the check at 100120 takes side 1 and the one at 100240 takes side 0. Both sides
// have met their minimum, but only the one judged first gets the message.
TEST_F(Victory, ChecksEvery120SecondsJudgeTheTwoSidesInTurn) {
  Add({.side = 0, .count = 1});
  Add({.side = 1, .count = 1});
  Sunk(1, 1);  // side 0 has met its minimum
  Sunk(0, 1);  // and so has side 1
  fake_seam::staff_answer = 1;  // play on
  CheckAt(100119);
  EXPECT_EQ(Count("Staff"), 0) << "not yet 120 s";
  CheckAt(100120);
  EXPECT_EQ(Count("Staff 1 32 76: The enemies have achieved their minimum victory conditions, do you still want to play?"), 1)
      << CallsText();
  EXPECT_EQ(CurrentVictoryLevel, 1);
  EXPECT_EQ(WhoFinishedFirst, 1);
  // Picture and song both follow the nation: 76 and 51 for nation 0, 81 and 56 for nation 5.
  EXPECT_EQ(Count("LoadAndPlay 51"), 1) << "the nation of its platform";
  // The last check was at 100120, so 100239 is one second short and 100240 is due.
  CheckAt(100239);
  CheckAt(100240);
  // Side 0 is judged on its level-1 conditions now: it has none.
  EXPECT_EQ(Count("Staff"), 1);
  // Two flips, 0 to 1 and back to 0, confirm that exactly two checks were made.
  EXPECT_EQ(VictoryToggle, 0);
  EXPECT_EQ(StartOverAgain, 0);
}

TEST_F(Victory, MinimumAndTotalInOneCheckGiveOneMessageWithTheTotalText) {
  Add({.side = 0, .level = 0, .count = 1});
  Add({.side = 0, .level = 1, .count = 2});
  // Two sunk ships satisfy both the count of 1 and the count of 2, so a single pass takes the
  // level from 0 to 2.
  Sunk(1, 2);
  VictoryToggle = 1;  // side 0 is judged first
  fake_seam::staff_answer = 1;
  CheckAt(100120);
  EXPECT_EQ(Count("Staff 0 32 76: Well done, Commander!  Aldmark wins.  Would you like to play on?"), 1) << CallsText();
  EXPECT_EQ(Count("Staff"), 1);
  EXPECT_EQ(CurrentVictoryLevel, 2);
  EXPECT_EQ(WhoFinishedFirst, 0);
  EXPECT_EQ(StartOverAgain, 0) << "both sides still have groups: play goes on";

  // The other side's total victory is asked too, and No ends the game.
  FreeVictoryConditions();
  // The first half left the level at 2, so it has to go back to 0 for conditions to be judged from
  // the minimum again.
  CurrentVictoryLevel = 0;
  Add({.side = 0, .level = 0, .count = 1});
  Add({.side = 1, .level = 1, .count = 1});
  Sunk(0, 1);
  VictoryToggle = 1;
  fake_seam::calls.clear();
  // An answer of 0 is No and sets StartOverAgain to 128; the answer of 1 above left it at 0.
  fake_seam::staff_answer = 0;
  CheckAt(100240);
  EXPECT_EQ(Count("Staff 1 32 76: We have been totally defeated!  Do you still want to play?"), 1) << CallsText();
  EXPECT_EQ(WhoFinishedFirst, 1);
  EXPECT_EQ(CurrentVictoryLevel, 2);
  EXPECT_EQ(StartOverAgain, 128);
}

TEST_F(Victory, ARequiredConditionUnmetHoldsTheLevel) {
  Add({.side = 0, .count = 1});
  Add({.side = 0, .required = 1, .typeIndex = 2, .count = 1});  // a submarine must be sunk too
  Sunk(1, 1);
  // The arguments are the side judged, its opponent and the level. The ship condition is already
  // met here, so the false comes from the required submarine condition alone.
  EXPECT_FALSE(CheckVictoryConditions(0, 1, 0));
  // The index is type times two plus the side that lost the unit: 2 * 2 + 1 is a submarine of side
  // 1.
  UnitKillCounts[2 * 2 + 1] = 1;
  EXPECT_TRUE(CheckVictoryConditions(0, 1, 0));
  EXPECT_FALSE(CheckVictoryConditions(1, 0, 0)) << "no conditions: not reached";
}

TEST_F(Victory, TheTimeLimitEndsTheGameAtEveryPassWithTheTextOfTheLevel) {
  // Any negative value means the time is up. At level 0 neither side has won, so the message is a
  // draw and its picture number is 0.
  GameTimeLeft = -1;
  CheckAt(100010);  // not 120 s since the last check, but the time is up
  EXPECT_EQ(Count("Staff 0 16 0: Game Time Limit exceeded.  Since neither side reached its minimum victory "
                  "conditions, the game is a draw."),
            1)
      << CallsText();
  EXPECT_EQ(StartOverAgain, 128);
  EXPECT_EQ(Count("InvalidateGroupWindow"), 1);

  // With no game in play (nothing set up yet) there is nothing to end.
  StartOverAgain = 0;
  fake_seam::calls.clear();
  test_records::ClearGame();
  CheckAt(100015);
  EXPECT_EQ(StartOverAgain, 0);
  EXPECT_EQ(Count("Staff"), 0);
  // ClearGame took the groups made in SetUp out of the game, so both sides need new ones before
  // the limit can end a game again.
  blue = test_records::MakeGroup('S', 1000000, 0);
  blueShip = Ship(blue, 1000);
  red = test_records::MakeGroup('S', 1000000, 1);
  redShip = Ship(red, 1000);

  // After a minimum victory the winner's message ends it.
  StartOverAgain = 0;
  fake_seam::calls.clear();
  // Level 1 with side 0 first makes the message name SideName[0], Concord, with picture 76 for its
  // nation 0.
  CurrentVictoryLevel = 1;
  WhoFinishedFirst = 0;
  CheckAt(100020);
  EXPECT_EQ(Count("Staff 0 16 76: Game Time Limit exceeded.  Since Concord met their minimum victory conditions "
                  "first, they win!"),
            1)
      << CallsText();
  // Ending on the limit raises the winner's level from 1 to 2.
  EXPECT_EQ(CurrentVictoryLevel, 2);
  EXPECT_EQ(StartOverAgain, 128);
}

TEST_F(Victory, ATotalVictoryEndsTheGameWhenASideHasNoGroupLeft) {
  // A total victory alone does not end the game: the first check finds groups on both sides and
  // changes nothing. The end comes at the next due check, once side 0 has no group.
  CurrentVictoryLevel = 2;
  WhoFinishedFirst = 1;
  CheckAt(100120);
  EXPECT_EQ(StartOverAgain, 0);
  free_Unit(blueShip);
  free_Group(blue);
  CheckAt(100240);
  EXPECT_EQ(Count("Staff 1 16 76: You have no more units!  Since League met their total victory conditions first, "
                  "they win!"),
            1)
      << CallsText();
  EXPECT_EQ(StartOverAgain, 128);
}

TEST_F(Victory, WithoutVictoryTextsTheGameStillEnds) {
  // The text resource is empty and each entry has length 1, so no nation has a text to show.
  UseTexts(VictoryTextsFile("", {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}));
  EXPECT_FALSE(DoVictoryDefeatStaff(blue, nullptr));
  EXPECT_EQ(Count("Staff"), 0);
  // The limit message does not depend on the nation texts. It still names the winner from
  // SideName, but with picture 0 in place of a nation's.
  CurrentVictoryLevel = 1;
  WhoFinishedFirst = 1;
  GameTimeLeft = -30;
  CheckAt(100030);
  EXPECT_EQ(Count("Staff 0 16 0: Game Time Limit exceeded.  Since League met their minimum victory conditions first, "
                  "they win!"),
            1)
      << CallsText();
  EXPECT_EQ(StartOverAgain, 128);

  // No data file at all: the same.
  fake_seam::battleset_path.clear();
  StartOverAgain = 0;
  fake_seam::calls.clear();
  CheckAt(100060);
  EXPECT_EQ(StartOverAgain, 128);
  EXPECT_EQ(Count("Staff 0 16 0: "), 1);
}

TEST_F(Victory, VictoryTextsAreCheckedAgainstTheirResource) {
  struct Case {
    // Entries for side 0's nations; the loop fills up to eight with entries that count as no text.
    // {6, 400} starts at the "k" of Aldmark and is cut to the 19 bytes that remain of 25.
    std::vector<std::pair<uint32_t, uint16_t>> dir;
    const char* shown;  // null: nothing shown
  } cases[] = {
      {{{6, 400}, {0, 1}, {0, 1}, {0, 1}}, "k wins.League wins."},  // cut to the resource
      {{{500, 20}, {0, 1}, {0, 1}, {0, 1}}, nullptr},        // outside it
      {{{500, 20}, {0, 7}, {0, 1}, {0, 1}}, "Aldmark"},      // the side's next nation
      {{{0, 0}, {0, 1}, {0, 1}, {0, 1}}, nullptr},           // length 0
  };
  // With the level at 1 the staff uses the total victory wording, which is the text expected
  // below.
  CurrentVictoryLevel = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown ? c.shown : "none");
    auto dir = c.dir;
    while (dir.size() < 8) dir.push_back({0, 1});
    UseTexts(VictoryTextsFile(kTexts, dir));
    fake_seam::calls.clear();
    EXPECT_EQ(DoVictoryDefeatStaff(nullptr, nullptr), c.shown != nullptr);
    WhoFinishedFirst = 0;
    // Only the third case has a text after an offset of 500. It comes from nation 1, so the
    // picture is 77 and not 76.
    if (c.shown)
      EXPECT_EQ(Count(std::string("Staff 0 32 7") + (c.dir[0].first == 500 ? "7" : "6") +
                      ": Well done, Commander!  " + c.shown + "  Would you like to play on?"),
                1)
          << CallsText();
    else
      EXPECT_EQ(Count("Staff"), 0);
  }
}

TEST_F(Victory, TheWinnersNationGivesPictureAndSongElseTheFirstOfItsSideWithAText) {
  // The port's class points to a record in db, so its nation can be changed between calls by
  // writing byte 2 of that record.
  const uint16_t base = db.add(kBaseAnnex);
  Group* port = test_records::MakeGroup('p', 1000000, 1);
  Ship(port, 100, 'p')->Class = base;
  CurrentVictoryLevel = 1;
  fake_seam::staff_answer = 1;
  // Nation 5 has a text and is used as it is. Nations 6 and 9 have none, so the choice falls back
  // to 5, the first of side 1 with a text. Nation 0 has one and is used although the port is on
  // side 1.
  struct Case {
    uint8_t nation;
    const char* staff;
  } cases[] = {{5, "Staff 1 32 81: We have been totally defeated!"}, {6, "Staff 1 32 81: "}, {9, "Staff 1 32 81: "},
               {0, "Staff 1 32 76: "}};
  for (const Case& c : cases) {
    db.rec(base)[2] = c.nation;
    fake_seam::calls.clear();
    EXPECT_TRUE(DoVictoryDefeatStaff(port, nullptr));
    EXPECT_EQ(Count(c.staff), 1) << int(c.nation) << "\n" << CallsText();
    // Character 11 of the expected text is the first digit of the picture number: 8 for picture
    // 81, which goes with song 56, otherwise 7 for picture 76 and song 51.
    EXPECT_EQ(Count(c.staff[11] == '8' ? "LoadAndPlay 56" : "LoadAndPlay 51"), 1);
  }
  // Without a group the side that finished first wins with its first nation.
  WhoFinishedFirst = 1;
  fake_seam::calls.clear();
  EXPECT_TRUE(DoVictoryDefeatStaff(nullptr, "Given text."));
  EXPECT_EQ(Count("Staff 1 32 81: Given text."), 1) << CallsText();
}

TEST_F(Victory, KillConditionsOnBasesCountLostAndWreckedBases) {
  // Both values were left at 0: the kill count takes the count of 3, and the damage needed becomes
  // 100 percent.
  VictoryCondition* c = Add({.side = 0, .typeIndex = 5, .count = 3});
  EXPECT_EQ(c->KillCount, 3);
  EXPECT_EQ(c->DamagePct, 100);
  VictoryCondition* onStation = Add({.side = 0, .typeIndex = 5, .matchKind = kOnStationKind, .count = 3});
  EXPECT_EQ(onStation->KillCount, 0) << "on-station conditions keep theirs";
  FreeVictoryConditions();
  c = Add({.side = 0, .typeIndex = 5, .count = 3});
  EXPECT_EQ(c->Id, 0) << "ids start again";

  Group* bases = test_records::MakeGroup('a', 1000000, 1);
  Unit* a = Ship(bases, 100, 'a');
  Unit* b = Ship(bases, 100, 'b');
  // One base already lost plus disabled ones must reach 3. With a at 100 of 100 and b at 99 of 100
  // the sum is 2; b at 300 makes it 3.
  UnitKillCounts[5 * 2 + 1] = 1;
  EXPECT_FALSE(CheckVictoryConditions(0, 1, 0));
  a->Damage = 100;
  b->Damage = 99;
  EXPECT_FALSE(CheckVictoryConditions(0, 1, 0));
  b->Damage = 300;  // wrecked past 255 percent: still disabled
  EXPECT_TRUE(CheckVictoryConditions(0, 1, 0));
  // Three lost bases are enough by themselves, with the two still standing undamaged.
  UnitKillCounts[5 * 2 + 1] = 3;
  a->Damage = b->Damage = 0;
  EXPECT_TRUE(CheckVictoryConditions(0, 1, 0));
}

// The percentage must not be cut to eight bits: 2600 of 1000 is 260 percent and passes 255, where
// a wrapped value would be 4. Zero capacity counts as full damage, and negative damage stays below
// 1 percent.
TEST_F(Victory, DamagePercentIsWideAndNoCapacityCountsAsFull) {
  Group* air = test_records::MakeGroup('A', 1000000, 1);
  Unit* flight = Ship(air, 10, 'A');
  flight->Air = alloc_AirRec();
  flight->Air->Count = 4;
  struct Case {
    int16_t damage, points;
    uint8_t percent, result;
  } cases[] = {{300, 100, 100, 1}, {2600, 1000, 255, 1}, {99, 100, 100, 0}, {0, 0, 100, 1}, {-5, 100, 1, 0}};
  for (const Case& k : cases) {
    redShip->Damage = k.damage;
    redShip->DamagePoints = k.points;
    EXPECT_EQ(CheckDamagePercent(redShip, k.percent), k.result) << k.damage << "/" << k.points;
  }
  flight->Damage = 10;
  EXPECT_EQ(CheckDamagePercent(flight, 100), 4) << "aircraft count by their number";
}

TEST_F(Victory, KillsByMatchKindFromTheDeadUnitRecords) {
  // After the link and class come the number lost, the side that lost them, the type, the subtype
  // and the category. The records are chained by hand in array order.
  DeadUnitRec recs[4];
  recs[0] = {&recs[1], 0x0801, 200, 1, 1, 7, 3};
  recs[1] = {&recs[2], 0x0802, 100, 1, 1, 8, 3};
  recs[2] = {&recs[3], 0x0801, 2, 0, 1, 7, 3};  // the condition's own side: not a kill
  recs[3] = {nullptr, 0x0801, 1, 1, 1, 7, 3};
  AllDeadUnitsPtr = &recs[0];
  // matchKind chooses the field compared with match: 1 the category, 2 the subtype, 3 the class.
  ConditionFields s{.side = 0, .matchKind = 2, .match = 7};
  VictoryCondition* bySubtype = Add(s);
  s.matchKind = 3;
  s.match = 0x0802;
  VictoryCondition* byClass = Add(s);
  s.matchKind = 1;
  s.match = 3;
  VictoryCondition* byCategory = Add(s);
  EXPECT_EQ(CheckNumKilled(bySubtype, 1), 201);
  EXPECT_EQ(CheckNumKilled(byClass, 1), 100);
  // The sum runs 200, then 300 with the second record, which is skipped, then 201 with the last. A
  // record that does not fit does not stop the count.
  EXPECT_EQ(CheckNumKilled(byCategory, 1), 201) << "a record that would pass 255 is left out";
  // The records are locals of this test, so the global list must let go of them before they go out
  // of scope and before TearDown clears the game.
  AllDeadUnitsPtr = nullptr;
}

// Follows one flight through a claim: entering the area records the condition's id and the time,
// leaving early wipes both id and state, and 600 s inside marks the claim as met.
TEST_F(Victory, AnAirUnitOnStationForItsTimeMeetsItsCountAndLeavingDropsTheClaim) {
  VictoryCondition* c = Add({.side = 0, .typeIndex = 3, .matchKind = kOnStationKind, .count = 4,
                             .stationTime = 600, .area = {10, 10, 20, 20}});
  Group* air = test_records::MakeGroup('A', 1000000, 0);
  Unit* flight = Ship(air, 10, 'A');
  flight->Air = alloc_AirRec();
  flight->Air->Count = 4;
  flight->TacShown = 1;  // drawn in the Unit window: its map position is current
  // Area coordinates are in steps of 64 map units, so at(15, 15) lies inside the area from 10 to
  // 20.
  auto at = [&](int x, int y) {
    flight->MapX = x * 64;
    flight->MapY = y * 64;
  };
  at(15, 15);
  GameTime = 100000;
  EXPECT_FALSE(CheckVictoryConditions(0, 1, 0));
  EXPECT_EQ(flight->StationVc, c->Id);
  EXPECT_EQ(flight->StationTime, 100000);
  EXPECT_EQ(flight->StationState, 1);
  // 599 s on station, one second short of the 600 needed.
  GameTime = 100599;
  EXPECT_FALSE(CheckVictoryConditions(0, 1, 0));
  at(20, 15);  // right edge is outside
  EXPECT_FALSE(CheckVictoryConditions(0, 1, 0));
  EXPECT_EQ(flight->StationVc, 0xFF);
  EXPECT_EQ(flight->StationState, 0);
  // The left edge belongs to the area, unlike the right one, so x = 10 starts a new claim.
  at(10, 19);
  GameTime = 101000;
  EXPECT_FALSE(CheckVictoryConditions(0, 1, 0));
  EXPECT_EQ(flight->StationTime, 101000) << "the time starts again";
  GameTime = 101600;
  EXPECT_TRUE(CheckVictoryConditions(0, 1, 0));
  // Bit 1 marks a running claim and bit 4 one whose time has been served.
  EXPECT_EQ(flight->StationState, 1 | 4);
  at(50, 50);
  EXPECT_TRUE(CheckVictoryConditions(0, 1, 0)) << "a met claim stays met";
  // A met claim is still counted by the aircraft now in the flight: three no longer reach the
  // count of 4.
  flight->Air->Count = 3;
  EXPECT_FALSE(CheckVictoryConditions(0, 1, 0));
  // The only condition here has id 0, so 77 matches none. The met bit in state 5 is therefore
  // worth nothing, and since the flight is inside the area it claims afresh.
  flight->StationVc = 77;  // a claim of a condition no longer there is no claim
  flight->StationState = 5;
  at(12, 12);
  EXPECT_FALSE(CheckVictoryConditions(0, 1, 0));
  EXPECT_EQ(flight->StationVc, c->Id);
}

// Strength is the points left after damage. The missiles with 5000 and the base with 9000 are
// passed over, which leaves two ship groups of 1000 each, and the first in the list wins.
TEST_F(Victory, TheMostPowerfulGroupSkipsWeaponsAndSpentBasesAndKeepsTheFirstOfEquals) {
  Group* missiles = test_records::MakeGroup('M', 1000000, 0);
  Ship(missiles, 5000, 'M');
  Group* equal = test_records::MakeGroup('S', 1000000, 0);
  Ship(equal, 1000);
  Group* base = test_records::MakeGroup('a', 1000000, 0);
  Ship(base, 9000, 'a');
  EXPECT_EQ(FindMostPowerfulGroup(0), blue);
  // 999 points against 1000: one point of damage is enough to break the tie.
  blueShip->Damage = 1;
  EXPECT_EQ(FindMostPowerfulGroup(0), equal);
  redShip->Damage = redShip->DamagePoints;
  EXPECT_EQ(FindMostPowerfulGroup(1), red) << "a group with nothing left still counts";
  red->Side = 0;
  EXPECT_EQ(FindMostPowerfulGroup(1), nullptr);
}

// Encodes a condition and adds the image again as a copy. Each field gets a distinct value, some
// negative or with the high bit set, so a swapped or narrowed byte would show.
TEST_F(Victory, ConditionImageIs28BytesWithTheLinkWrittenAsZero) {
  VictoryCondition* c = Add({.side = 1, .level = 1, .required = 1, .typeIndex = 3, .matchKind = 0x83,
                             .damagePct = 50, .count = 4, .killCount = 2, .match = 0x1234, .stationTime = 70000,
                             .area = {-3, 4, 500, 600}});
  // This one takes id 1, so the copy gets 2. The id of 0 stored in byte 18 of the image is not
  // taken over.
  Add({});
  uint8_t image[kVictoryConditionSize];
  EncodeVictoryCondition(*c, image);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(image[i], 0);
  VictoryCondition* copy = AddVictoryCondition(image);
  EXPECT_EQ(copy->StationTime, 70000);
  EXPECT_EQ(copy->Match, 0x1234);
  EXPECT_EQ(copy->Area[0], -3);
  EXPECT_EQ(copy->Area[3], 600);
  EXPECT_EQ(image[18], c->Id);
  EXPECT_EQ(copy->Level, 1);
  EXPECT_EQ(copy->Required, 1);
  EXPECT_EQ(copy->Side, 1);
  EXPECT_EQ(copy->MatchKind, 0x83);
  EXPECT_EQ(copy->DamagePct, 50);
  EXPECT_EQ(copy->Count, 4);
  EXPECT_EQ(copy->KillCount, 2);
  EXPECT_EQ(copy->Id, 2);
  EXPECT_EQ(FindVictoryCondition(2), copy);
  // 255 is also the value a unit's StationVc holds when it has no claim, so it must find no
  // condition.
  EXPECT_EQ(FindVictoryCondition(255), nullptr);
}

}  // namespace
