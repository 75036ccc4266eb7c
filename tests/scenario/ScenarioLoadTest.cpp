// Loading scenario streams against a small battleset: groups, ids, units and their positions,
// carried and airborne aircraft, paths with their orders, loose orders, victory conditions,
// and the scenario rules that draw on the random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "combat/Acoustic.h"
#include "sim/SimulationUpdate.h"
#include "sim/AirOperations.h"
#include "sim/EventQueue.h"
#include "sim/Victory.h"
#include "state/BattlesetDatabase.h"
#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "state/Measures.h"
#include "tests/fakes/GameRecords.h"
#include "tests/scenario/StreamWriter.h"

namespace {

using scen::EndToEnd;
using scen::kColat;
using scen::kLon;
using scen::Writer;

class ScenarioLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    test_records::ClearGame();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    scen::MakeBattleset().save("scen-" + name);
    ASSERT_TRUE(SetupAfterBattleSetSelector());
    std::memset(GameOptions, 0, sizeof GameOptions);
    FriendlySide = 0;
    EnemySide = 1;
    PercentChanceOfFullLoad[0] = PercentChanceOfFullLoad[1] = 100;
    init_global_variables();
    file = "scen-" + name;
  }
  void TearDown() override {
    delete_old_memory();
    free_all_annexes();
    CloseResFile();
    test_records::ClearGame();
  }

  bool Load(const Writer& w, uint32_t seed = 1) {
    std::string path = scen::SaveStream(w.b, file);
    std::snprintf(UserScenFileName, sizeof UserScenFileName, "%s", path.c_str());
    delete_old_memory();  // a new game, as the set-up does
    assign_group_id(nullptr);
    init_global_variables();
    SeedRandom(seed);
    return LoadScenario(kLoadUserScenario);
  }

  std::string file;
};

int CountEvents(const SeavaneEvent* e) {
  int n = 0;
  for (; e; e = e->Next) ++n;
  return n;
}
int CountLegs(const Group* g) {
  int n = 0;
  for (const PathRec* p = g->Path; p; p = p->Next) ++n;
  return n;
}

TEST_F(ScenarioLoad, EndToEnd) {
  ASSERT_TRUE(Load(EndToEnd())) << szScenarioError;
  Group* aa = IdtoGroupPtr("AA");
  Group* zz = IdtoGroupPtr("ZZ");
  Group* ab = IdtoGroupPtr("AB");
  Group* ac = IdtoGroupPtr("AC");
  ASSERT_TRUE(aa && zz && ab && ac);
  EXPECT_EQ(aa->Side, 0);
  EXPECT_EQ(zz->Side, 1);
  EXPECT_EQ(aa->Zones[2], 9);
  EXPECT_EQ(aa->Type, 'S');
  EXPECT_EQ(aa->UnitCount, 2);
  EXPECT_EQ(GameTimeLeft, 7200);
  EXPECT_EQ(GameTime, 100000);

  Unit* u0 = IdtoUnitPtr(aa, 0);
  Unit* u1 = IdtoUnitPtr(aa, 1);
  ASSERT_TRUE(u0 && u1);
  EXPECT_STREQ(u0->Name, "Tern");
  EXPECT_STREQ(u1->Name, "Tarrock");
  EXPECT_EQ(u0->Lat, aa->Lat);
  EXPECT_EQ(u1->Lat, aa->Lat - 6211 * 2);
  EXPECT_GT(u1->Lon, aa->Lon);
  EXPECT_EQ(u1->RingMask, 1);  // ring mask 0 reads as ring 1
  EXPECT_EQ(u1->SectorMask, 0);
  EXPECT_EQ(u0->DamagePoints, 100);
  EXPECT_EQ(u0->Band, 9);
  // The carried aircraft sit on the host numbered in the record.
  EXPECT_EQ(u0->Planes, nullptr);
  ASSERT_NE(u1->Planes, nullptr);
  EXPECT_EQ(u1->Planes->Count, 3);
  EXPECT_STREQ(u1->Planes->Name, "Patrol Jet");
  EXPECT_EQ(u1->Planes->Loadout, kLoadoutAnnex << 12);

  // The airfield moved its group, which had no position.
  Unit* base = ab->Units;
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(ab->Lat, scen::kBaseColat);
  EXPECT_EQ(ab->Lon, scen::kBaseLon);
  EXPECT_STREQ(base->Name, "Home Field");
  EXPECT_EQ(ab->Type, 'a');
  EXPECT_EQ(ab->Known, 3);

  // The aircraft in the air: its count, its loadout's mounts, a name cut to 18 bytes and the
  // launch fuel of its loadout's range at cruise speed.
  Unit* jet = ac->Units;
  ASSERT_NE(jet, nullptr);
  ASSERT_NE(jet->Air, nullptr);
  EXPECT_EQ(jet->Air->Count, 2);
  EXPECT_EQ(jet->Air->CountStart, 2);
  EXPECT_EQ(jet->Air->Home, nullptr);
  EXPECT_EQ(std::strlen(jet->Name), 18u);
  EXPECT_EQ(std::string(jet->Name), std::string(scen::kNames + 11, 18));
  const int32_t endurance = 1000 * 14400 / 220;
  EXPECT_EQ(jet->Air->Fuel, endurance * 10 / 100);
  EXPECT_EQ(jet->Air->RefuelFuel, endurance - endurance * 10 / 100);
  ASSERT_NE(jet->Mounts, nullptr);
  EXPECT_EQ(ac->Type, 'A');

  // The enemy path: the first point lies at the group, so the path-arrival step has reached it
  // at once and queued its order; the second point keeps its own.
  ASSERT_EQ(CountLegs(zz), 1);
  EXPECT_EQ(zz->Path->Lon, kLon + 0x80000);
  EXPECT_EQ(CountEvents(zz->Path->Events), 2);
  EXPECT_EQ(zz->Path->Events->Group, zz);
  EXPECT_EQ(zz->Path->Events->Flags, 14);

  // Queued by due time: the first point's order, the enemy's loose order and the global one.
  ASSERT_EQ(CountEvents(SeavaneEventHead), 3);
  EXPECT_EQ(SeavaneEventHead->Group, zz);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), 1);
  EXPECT_EQ(SeavaneEventHead->Time, 100000 + 30);
  EXPECT_EQ(SeavaneEventHead->Next->Group, zz);
  EXPECT_EQ(SeavaneEventHead->Next->Time, 100000 + 120);
  EXPECT_EQ(SeavaneEventHead->Next->Next->Group, nullptr);
  EXPECT_EQ(SeavaneEventHead->Next->Next->Time, 100000 + 300);

  int conditions = 0;
  for (VictoryCondition* v = VictoryConditionsList; v; v = v->Next) {
    ++conditions;
    EXPECT_EQ(v->Match, kShipAnnex << 12);  // the platform's disk id became its annex id
  }
  EXPECT_EQ(conditions, 2);
  EXPECT_EQ(VictoryConditionsList->Side, 1);  // newest first
  EXPECT_EQ(AnnexTemp[0], nullptr);           // the class records are gone
}

TEST_F(ScenarioLoad, BattlesetScenarioResource) {
  fixture::Battleset bs = scen::MakeBattleset();
  bs.res[30 + 2] = EndToEnd().b;
  bs.save("scen-resource");
  ScenarioNumber = 2;
  SeedRandom(1);
  ASSERT_TRUE(LoadScenario(kLoadBattlesetScenario)) << szScenarioError;
  EXPECT_NE(IdtoGroupPtr("ZZ"), nullptr);

  ScenarioNumber = 5;  // no such resource
  EXPECT_FALSE(LoadScenario(kLoadBattlesetScenario));
  EXPECT_NE(std::string(szScenarioError).find("Scenario 6"), std::string::npos);
  EXPECT_EQ(Bhead.FirstGroup, nullptr);
  for (int16_t n : {-1, 33}) {  // the names resource and the parameter block are no scenarios
    ScenarioNumber = n;
    EXPECT_FALSE(LoadScenario(kLoadBattlesetScenario));
  }

  std::snprintf(UserScenFileName, sizeof UserScenFileName, "%s/none.scx", SEAVANE_TEST_OUTPUT);
  EXPECT_FALSE(LoadScenario(kLoadUserScenario));
  EXPECT_EQ(ScenarioNumber, -1);
  EXPECT_NE(std::string(szScenarioError).find("Unable to open"), std::string::npos);
}

// The first draw of a load is the first group's appearance draw.
uint32_t SeedWithFirstDraw(bool zero) {
  for (uint32_t s = 1;; ++s) {
    SeedRandom(s);
    if ((AbsL(Random()) % 100 == 0) == zero) return s;
  }
}

TEST_F(ScenarioLoad, AppearanceChances) {
  auto one = [](int groupChance, int unitChance, int carriedChance) {
    Writer w;
    w.lists();
    w.counts(1, 1, 1, 0);
    w.group(kColat, kLon, 0, groupChance);
    w.unit({.chance = unitChance});
    w.unit({.disk = scen::kPlaneDisk, .host = 0, .count = 1, .chance = carriedChance});
    w.u32(0);
    w.u16(0);
    w.u16(0);
    return w;
  };
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    ASSERT_TRUE(Load(one(100, 100, 100), seed));
    ASSERT_NE(Bhead.FirstGroup, nullptr);
    EXPECT_NE(Bhead.FirstUnit->Planes, nullptr);
    delete_old_memory();
    ASSERT_TRUE(Load(one(100, 100, 0), seed));
    EXPECT_EQ(Bhead.FirstUnit->Planes, nullptr);  // a carried batch of chance 0 never comes
    delete_old_memory();
  }
  ASSERT_TRUE(Load(one(0, 100, 100), SeedWithFirstDraw(true)));
  EXPECT_NE(Bhead.FirstGroup, nullptr);
  delete_old_memory();
  ASSERT_TRUE(Load(one(0, 100, 100), SeedWithFirstDraw(false)));
  EXPECT_EQ(Bhead.FirstGroup, nullptr);
  EXPECT_EQ(Bhead.FirstUnit, nullptr);
}

TEST_F(ScenarioLoad, AlternatePathsSplitTheDraws) {
  Writer w;
  scen::OneShipAndAPath(w);
  size_t ph = w.beginPath("ZZ", 2);
  w.leg(0, 0, 2);
  w.altPath("ZZ", 30, 111, kColat);
  w.altPath("ZZ", 40, 222, kColat);
  w.leg(333, kColat, 0);
  w.endPath(ph);
  bool seen[3] = {};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    ASSERT_TRUE(Load(w, seed)) << szScenarioError;
    Group* g = IdtoGroupPtr("ZZ");
    ASSERT_NE(g, nullptr);
    // The first point is reached at once; the next one is the path taken.
    ASSERT_EQ(CountLegs(g), 1);
    const int32_t second = g->Path->Lon;
    const int branch = die_roll < 30 ? 0 : die_roll < 70 ? 1 : 2;
    seen[branch] = true;
    EXPECT_EQ(second, branch == 0 ? 111 : branch == 1 ? 222 : 333) << "draw " << die_roll;
    delete_old_memory();
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(ScenarioLoad, PlayersScriptedOrdersAreFiltered) {
  for (uint8_t player : {0, 1}) {
    SCOPED_TRACE(int(player));
    FriendlySide = player;
    EnemySide = static_cast<uint8_t>(1 - player);
    Writer w;
    w.lists();
    w.counts(2, 2, 0, 2);
    w.group(kColat, kLon, 0);
    w.group(kColat, kLon, 1);
    w.unit({.gid = "AA"});
    w.unit({.gid = "ZZ"});
    w.u32(0);
    w.u16(0);
    w.u16(2);
    for (const char* gid : {"AA", "ZZ"}) {
      size_t ph = w.beginPath(gid, 2);
      w.leg(0, 0, 3);
      w.event("", 0xFF, 600, 0x80 | 1, {0, 0, 12, 0});  // timed speed order
      w.event("", 0xFF, 600, 0x80 | 14, {'x', 0});      // timed staff note
      w.event("", 0xFF, 0, 14, {'y', 0});               // untimed
      w.leg(kLon, kColat - 0x10000, 1);
      w.event("", 0xFF, 600, 0x80 | 1, {0, 0, 14, 0});
      w.endPath(ph);
    }
    w.event("AA", 0xFF, 60, 0x80 | 14, {'l', 0});
    w.event("ZZ", 0xFF, 60, 0x80 | 14, {'l', 0});
    ASSERT_TRUE(Load(w)) << szScenarioError;
    Group* mine = IdtoGroupPtr(player == 0 ? "AA" : "ZZ");
    Group* theirs = IdtoGroupPtr(player == 0 ? "ZZ" : "AA");
    ASSERT_TRUE(mine && theirs);
    // The first points are reached at once, so their kept orders are queued.
    std::vector<const SeavaneEvent*> mineQ, theirsQ;
    for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
      (e->Group == mine ? mineQ : theirsQ).push_back(e);
    ASSERT_EQ(mineQ.size(), 2u);  // the timed speed order made immediate and the untimed note
    for (const SeavaneEvent* e : mineQ) EXPECT_EQ(e->Time, GameTime);
    EXPECT_EQ(CountEvents(mine->Path->Events), 0);  // the second point's timed order is dropped
    ASSERT_EQ(theirsQ.size(), 4u);  // three of the first point and the loose one
    int later = 0;
    for (const SeavaneEvent* e : theirsQ) later += e->Time == GameTime + 600;
    EXPECT_EQ(later, 2);
    EXPECT_EQ(CountEvents(theirs->Path->Events), 1);
    delete_old_memory();
  }
}

// A group with one loose order of a type and payload.
Writer LooseOrder(int side, uint8_t flags, uint32_t time, const scen::Bytes& payload) {
  Writer w;
  w.lists();
  w.counts(1, 1, 0, 1);
  w.group(kColat, kLon, side);
  w.unit({.gid = side == 0 ? "AA" : "ZZ"});
  w.u32(0);
  w.u16(0);
  w.u16(0);
  w.event(side == 0 ? "AA" : "ZZ", 0xFF, time, flags, payload);
  return w;
}

TEST_F(ScenarioLoad, NuclearReleaseTimeVaries) {
  scen::Bytes p(66, 0);
  p[0] = 1;
  p[1] = 'N';
  p[65] = 20;
  Writer w = LooseOrder(1, 0x80 | 15, 3600, p);
  ASSERT_TRUE(Load(w));
  EXPECT_EQ(SeavaneEventHead, nullptr);  // without the option
  delete_old_memory();
  GameOptions[kOptNuclear] = 1;
  int lo = 1 << 30, hi = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    ASSERT_TRUE(Load(w, seed));
    ASSERT_NE(SeavaneEventHead, nullptr);
    const int t = SeavaneEventHead->Time - GameTime;
    EXPECT_GE(t, 1440);
    EXPECT_LE(t, 2142);
    lo = std::min(lo, t);
    hi = std::max(hi, t);
    delete_old_memory();
  }
  EXPECT_EQ(lo, 1440);
  EXPECT_EQ(hi, 2142);

  // A release order too short to hold its variation is skipped.
  ASSERT_TRUE(Load(LooseOrder(1, 0x80 | 15, 3600, scen::Bytes(10, 0))));
  EXPECT_EQ(SeavaneEventHead, nullptr);
}

TEST_F(ScenarioLoad, AirPatrolsOfThePlayerNeedTheOption) {
  const scen::Bytes patrol(24, 0);
  ASSERT_TRUE(Load(LooseOrder(1, 27, 0, patrol)));
  EXPECT_NE(SeavaneEventHead, nullptr);  // the computer's side keeps its patrols
  delete_old_memory();
  // The player's: only on the first point, and only with the automatic patrol option.
  Writer w;
  w.lists();
  w.counts(1, 1, 0, 0);
  w.group(kColat, kLon, 0);
  w.unit({});
  w.u32(0);
  w.u16(0);
  w.u16(1);
  size_t ph = w.beginPath("AA", 1);
  w.leg(0, 0, 1);
  w.event("", 0xFF, 0, 27, patrol);
  w.endPath(ph);
  // The first point is reached at once: a kept patrol order is queued.
  ASSERT_TRUE(Load(w));
  EXPECT_EQ(SeavaneEventHead, nullptr);
  delete_old_memory();
  GameOptions[kOptAutoAirPatrols] = 1;
  ASSERT_TRUE(Load(w));
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvAirPatrol);
  EXPECT_EQ(SeavaneEventHead->Group, IdtoGroupPtr("AA"));
}

TEST_F(ScenarioLoad, RandomStartMovesTheGroup) {
  scen::Bytes p;
  p.push_back(2);
  for (int32_t lon : {0x111111, 0x222222}) {
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(lon >> (8 * i)));
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(kColat >> (8 * i)));
    p.push_back(50);
    p.push_back(0);
  }
  bool seen[2] = {};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    ASSERT_TRUE(Load(LooseOrder(1, 32, 0, p), seed));
    Group* g = IdtoGroupPtr("ZZ");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->Lon == 0x111111 || g->Lon == 0x222222);
    seen[g->Lon == 0x222222] = true;
    EXPECT_EQ(g->Units->Lon, g->Lon);
    EXPECT_EQ(SeavaneEventHead, nullptr);  // never queued
    delete_old_memory();
  }
  EXPECT_TRUE(seen[0] && seen[1]);
  // A count beyond the payload reads only the entries it holds.
  p[0] = 200;
  ASSERT_TRUE(Load(LooseOrder(1, 32, 0, p)));
}

TEST_F(ScenarioLoad, WeatherEventOnlyWithItsOption) {
  const Writer w = LooseOrder(1, 0x80 | 14, 100, {'n', 0});
  ASSERT_TRUE(Load(w));
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) EXPECT_NE(SeavaneEventType(e), kEvWeather);
  delete_old_memory();
  GameOptions[kOptWeather] = 1;
  ASSERT_TRUE(Load(w));
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvWeather);
  EXPECT_EQ(SeavaneEventHead->Group, nullptr);
  EXPECT_EQ(SeavaneEventHead->Unit, kWholeGroup);
  EXPECT_EQ(SeavaneEventHead->Time, GameTime + 60);
}

TEST_F(ScenarioLoad, AirborneFuelByLoadout) {
  // A tanker's loadout carries twice the main supply; without a loadout the type's range counts.
  fixture::Battleset bs = scen::MakeBattleset();
  bs.record(kLoadoutAnnex, 0)[12] = 2;
  bs.save("scen-tanker");
  ASSERT_TRUE(SetupAfterBattleSetSelector());
  Writer w;
  w.lists();
  w.counts(2, 2, 0, 0);
  w.group(kColat, kLon, 0);
  w.group(kColat, kLon, 0);
  w.unit({.disk = scen::kPlaneDisk, .gid = "AA", .nameOff = 0, .nameLen = 4, .airborne = 1, .slot = 0});
  w.unit({.disk = scen::kPlaneDisk, .gid = "AB", .nameOff = 0, .nameLen = 4, .airborne = 1});
  w.u32(0);
  w.u16(0);
  w.u16(0);
  ASSERT_TRUE(Load(w)) << szScenarioError;
  const AirRec* tanker = IdtoGroupPtr("AA")->Units->Air;
  const AirRec* plain = IdtoGroupPtr("AB")->Units->Air;
  const int32_t e1 = 1000 * 14400 / 220, e2 = 500 * 14400 / 220;
  EXPECT_EQ(tanker->Fuel, e1 / 10);
  EXPECT_EQ(tanker->RefuelFuel, 2 * (e1 - e1 / 10));
  EXPECT_EQ(plain->Fuel, e2 / 10);
  EXPECT_EQ(plain->RefuelFuel, e2 - e2 / 10);
  EXPECT_EQ(IdtoGroupPtr("AB")->Units->Air->Count, 1);  // a count of 0 reads as 1
}

TEST_F(ScenarioLoad, NewGameReset) {
  ASSERT_TRUE(Load(EndToEnd()));
  GameTime = 5;
  SearchTime = 77;
  UnitKillCounts[3] = 9;
  WhoFinishedFirst = 1;
  BattleSetNumber = 8;
  VictoryToggle = 1;
  SeedRandom(3);
  init_global_variables();
  EXPECT_EQ(GameTime, 100000);
  EXPECT_EQ(VictoryToggle, 0) << "each game judges the second side first";
  EXPECT_EQ(SearchTime, 0);
  EXPECT_EQ(UnitKillCounts[3], 0);
  EXPECT_EQ(WhoFinishedFirst, 0xFF);
  EXPECT_EQ(MaxSearchAltBand, 6);
  EXPECT_EQ(RFiftyTableSeaTypeIndex, 1);
  SeedRandom(3);
  const int r1 = AbsL(Random()) % 10, r2 = AbsL(Random()) % 3;
  EXPECT_EQ(CzRange, 15 + r1);
  EXPECT_EQ(CzWidth, 2 + r2);
  BattleSetNumber = 2;
  init_global_variables();
  EXPECT_EQ(RFiftyTableSeaTypeIndex, 0);
  EXPECT_GE(CzRange, 31);
  EXPECT_LE(CzRange, 35);

  delete_old_memory();
  EXPECT_EQ(Bhead.FirstGroup, nullptr);
  EXPECT_EQ(Bhead.FirstUnit, nullptr);
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(VictoryConditionsList, nullptr);
}

// The handles payloads hold (event and batch serials) start again with each game, so a game
// plays and dumps the same whatever was played before it in the run.
TEST_F(ScenarioLoad, HandlesStartAgainWithEachGame) {
  auto firstHandles = [] {
    delete_old_memory();
    SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
    PlaneRec* p = alloc_PlaneRec();
    const std::pair<uint32_t, uint32_t> handles{e->Serial, PlaneSerial(p)};
    del_SeavaneEvent_list(e);
    DisposPtr(p);
    return handles;
  };
  const auto first = firstHandles();
  // A game that made events and batches of its own.
  for (int i = 0; i < 5; ++i) {
    del_SeavaneEvent_list(alloc_SeavaneEvent(nullptr));
    PlaneRec* p = alloc_PlaneRec();
    PlaneSerial(p);
    DisposPtr(p);
  }
  EXPECT_EQ(firstHandles(), first);
}

}  // namespace

namespace {

// The master lists after a load are in the order that inserting each group and unit in turn,
// after all records of an equal colatitude, gives: groups by the position they were made with
// (a group placed by its base counts as 0, although its base moves it later), units by theirs.
TEST_F(ScenarioLoad, MasterListsAreInInsertionOrder) {
  struct G {
    std::string id;
    int side;
    int32_t colat;
  };
  struct U {
    std::string id;
    int number;
    int32_t lat;
  };
  std::vector<G> groups;
  std::vector<U> units;
  int perSide[2] = {0, 0};
  SeedRandom(3);
  const int n = 300;
  for (int i = 0; i < n; ++i) {
    const int side = i % 3 == 0 ? 1 : 0, k = perSide[side]++;
    const char id[2] = {char(side ? 'Z' - k / 26 : 'A' + k / 26), char(side ? 'Z' - k % 26 : 'A' + k % 26)};
    groups.push_back({std::string(id, 2), side, i % 50 == 7 ? -1 : kColat + 0x1000 * short_rand(8)});
  }
  Writer w;
  w.lists();
  int unitCount = 0;
  for (const G& g : groups) unitCount += g.colat < 0 ? 2 : 1 + (g.colat & 0x1000 ? 1 : 0);
  w.counts(n, unitCount, 0, 0);
  for (const G& g : groups) w.group(g.colat, kLon, g.side);
  for (const G& g : groups) {
    const int32_t centre = g.colat < 0 ? scen::kBaseColat : g.colat;
    int number = 0;
    if (g.colat < 0) {
      w.unit(Writer::Unit{.disk = scen::kBaseDisk, .gid = g.id.c_str()});
      units.push_back({g.id, number++, scen::kBaseColat});
    } else {
      w.unit(Writer::Unit{.gid = g.id.c_str()});
      units.push_back({g.id, number++, centre});
    }
    if (g.colat < 0 || (g.colat & 0x1000)) {
      const int32_t dy = 0x1000 * (number % 2);
      w.unit(Writer::Unit{.dy = dy, .gid = g.id.c_str()});
      units.push_back({g.id, number++, centre + dy});
    }
  }
  w.u32(3600);
  w.u16(0);
  w.u16(0);
  ASSERT_TRUE(Load(w)) << szScenarioError;

  std::vector<size_t> gOrder(groups.size()), uOrder(units.size());
  for (size_t i = 0; i < gOrder.size(); ++i) gOrder[i] = i;
  for (size_t i = 0; i < uOrder.size(); ++i) uOrder[i] = i;
  std::stable_sort(gOrder.begin(), gOrder.end(), [&](size_t a, size_t b) {
    return std::max(groups[a].colat, 0) < std::max(groups[b].colat, 0);
  });
  std::stable_sort(uOrder.begin(), uOrder.end(), [&](size_t a, size_t b) { return units[a].lat < units[b].lat; });
  std::vector<std::string> want, got;
  for (size_t i : gOrder) want.push_back(groups[i].id);
  const Group* prev = nullptr;
  for (const Group* g = Bhead.FirstGroup; g; prev = g, g = g->Next) {
    EXPECT_EQ(g->Prev, prev);
    got.push_back(std::string(g->Id, 2));
  }
  EXPECT_EQ(Bhead.LastGroup, prev);
  EXPECT_EQ(got, want);
  want.clear();
  got.clear();
  for (size_t i : uOrder) want.push_back(units[i].id + std::to_string(units[i].number));
  const Unit* uprev = nullptr;
  for (const Unit* u = Bhead.FirstUnit; u; uprev = u, u = u->Next) {
    EXPECT_EQ(u->Prev, uprev);
    got.push_back(std::string(u->Group->Id, 2) + std::to_string(u->Number));
  }
  EXPECT_EQ(Bhead.LastUnit, uprev);
  EXPECT_EQ(got, want);
}

}  // namespace

namespace {

// The largest streams load in time about linear in their size: sorted insertion one record at a
// time, or a search of the master list for each letter pair, took minutes here (the bounds are
// many times what a load takes).
TEST_F(ScenarioLoad, TheLargestStreamsLoadQuickly) {
  for (bool oneSided : {false, true}) {
    SCOPED_TRACE(oneSided ? "one-sided" : "third side");
    const Writer w = scen::LargeScenario(65535, oneSided);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Load(w)) << szScenarioError;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 15.0);
    int groups = 0, paths = 0;
    for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
      ++groups;
      paths += g->Path != nullptr;
    }
    EXPECT_EQ(groups, 416);  // only the named groups have units
    EXPECT_EQ(paths, 416);
  }
  // One group with the longest path a stream holds.
  Writer w;
  scen::OneShipAndAPath(w, 3600);
  const size_t ph = w.beginPath("ZZ", 65535);
  for (int i = 0; i < 65535; ++i) w.leg(kLon + 0x100 * (i + 1), kColat, 0);
  w.endPath(ph);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Load(w)) << szScenarioError;
  // Well under a second here; walking to the tail for each point took about 8 s.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  ASSERT_NE(Bhead.FirstGroup, nullptr);
  int points = 0;
  const PathRec* prev = nullptr;
  for (const PathRec* p = Bhead.FirstGroup->Path; p; prev = p, p = p->Next) {
    EXPECT_EQ(p->Prev, prev);
    ++points;
  }
  EXPECT_EQ(points, 65534);  // the first point, where the group stands, is reached at once
  EXPECT_EQ(prev->Lon, kLon + 0x100 * 65535);
}

}  // namespace
