// Sample scenario runs with the calendar clock and the random generator pinned. One runs for two
// game hours at time factor 30: the game it leaves (groups, positions, contacts, the queue) is
// the same on every run and matches its checked-in dump (tests/sim/expected/).
// (SEAVANE_REGENERATE_DUMPS=1 ctest -R VemoRun rewrites it after a deliberate change.)
// Another plays every scenario from its start: the groups take the speeds their scripts order
// and sail their paths, at sea. Every scenario ends at its time limit with the message of the
// level reached and the way back to the battleset screen; a computer attack order fires and
// runs again ten minutes later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "combat/Detection.h"
#include "sim/SimulationUpdate.h"
#include "sim/MovementOrders.h"
#include "sim/EventHandlers.h"
#include "sim/EventQueue.h"
#include "sim/MapState.h"
#include "sim/Movement.h"
#include "sim/Victory.h"
#include "state/BattlesetParameters.h"
#include "state/Geometry.h"
#include "state/LandWaterMap.h"
#include "state/Measures.h"
#include "state/ResourceFile.h"
#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "tests/fakes/FakeSeam.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/RecordedCalls.h"
#include "tests/fakes/VemoGame.h"

namespace {

constexpr int kScenario = 1;

std::string Id(const Group* g) { return g ? std::string(g->Id, 2) : std::string("--"); }

void DumpRegion(std::ostream& o, const URegion* r) {
  if (!r) return;
  o << " region";
  for (int i = 0; i < 4; ++i) o << " " << r->Lon[i] << "," << r->Lat[i];
}

// The state the run changes: clock, groups and their estimates, units with their contacts,
// and the queue.
std::string DumpRun() {
  std::ostringstream o;
  o << "clock " << GameTime << " left " << GameTimeLeft << " restart " << StartOverAgain << "\n";
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    o << "group " << Id(g) << " side " << int(g->Side) << " type " << g->Type << " at " << g->Lon
      << "," << g->Lat << " kts " << g->Speed << " course " << g->Course << " known "
      << int(g->Known) << " est " << g->EstLon << "," << g->EstLat << " fix " << g->ClosestFix
      << " alert " << int(g->Alert) << " legs ";
    int legs = 0;
    for (const PathRec* p = g->Path; p; p = p->Next) ++legs;
    o << legs;
    DumpRegion(o, g->Region);
    o << "\n";
    for (const Unit* u = g->Units; u; u = u->GroupNext) {
      o << "  unit " << int(u->Number) << " at " << u->Lon << "," << u->Lat << " kts " << u->Speed
        << " course " << u->Course << " station " << int(u->Station) << " contact "
        << int(u->Contact) << " known " << u->Known << " methods " << u->Methods << " seen "
        << u->Seen << " brg " << u->BrgLo << "/" << u->BrgHi << " rng " << u->RngMin << "/"
        << u->RngErr << "/" << u->RngMax << " est " << u->EstLon << "," << u->EstLat;
      if (u->Air) o << " fuel " << u->Air->RefuelFuel << "+" << u->Air->Fuel;
      DumpRegion(o, u->Region);
      o << "\n";
    }
  }
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    o << "queued type " << int(e->Flags & 0x3F) << " time " << e->Time << " owner " << Id(e->Group)
      << " unit " << int(e->Unit) << " len " << e->DataLen << "\n";
  return o.str();
}

struct Voyage;

class VemoRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset at " << vemo_game::kVemo;
  }
  void TearDown() override { battleset.Leave(); }

  // Loads the scenario afresh, as a new game does.
  void Load(int scenario) {
    vemo_game::LoadNewGame(scenario, 0, 4321);
    tick_ = 1000;
  }
  // One update of the main loop at factor 30: 30 game seconds.
  void Update() {
    tick_ += 60;
    SimulationUpdate(tick_);
  }
  // Loads the scenario afresh and runs it for two game hours at factor 30.
  std::string Run() {
    Load(kScenario);
    for (int update = 0; update < 7200 / 30 && !StartOverAgain; ++update) Update();
    return DumpRun();
  }
  // Plays a scenario from its start for a number of game seconds (below).
  void Play(int scenario, int seconds, Voyage* voyage);
  vemo_game::Battleset battleset;
  uint32_t tick_ = 1000;
};

TEST_F(VemoRun, TwoHoursAtFactorThirtyGiveTheSameGameEveryTime) {
  const std::string first = Run();
  const std::string second = Run();
  ASSERT_EQ(first, second);
  EXPECT_NE(first.find("clock 107200"), std::string::npos) << first.substr(0, 80);

  vemo_game::ExpectDump("tests/sim/expected/vemo-run-" + std::to_string(kScenario) + ".txt", first);
}

}  // namespace

namespace {

// The battleset's land map, read as the shell reads it when a game starts; freed again after.
class LandMap {
 public:
  LandMap() {
    const uint32_t size = uint32_t(coast < 0 ? 0 : coast) * 9 + kMapBufferHeader;
    MapBuffer = static_cast<uint8_t*>(NewPtr(size));
    MDTab = static_cast<uint8_t*>(NewPtr(kMDTabSize));
    FileOffset = 2;
    FileLen = static_cast<uint16_t>(size);
    read_ = ReadData(kLandMapResource, MapBuffer, size) == int32_t(size);
    FileOffset = 2 + size;
    FileLen = static_cast<uint16_t>(kMDTabSize);
    read_ = read_ && ReadData(kLandMapResource, MDTab, kMDTabSize) == int32_t(kMDTabSize);
    FileOffset = 0;
    FileLen = 0;
  }
  ~LandMap() {
    DisposHandle(&MDTab);
    DisposHandle(&MapBuffer);
  }
  bool read() const { return read_; }
  static bool OnLand(const Unit* u) {
    int32_t x = 0, y = 0;
    LatToMap(u->Lon, u->Lat, &x, &y);
    return ReadMapPoly(static_cast<int16_t>(x >> 6), static_cast<int16_t>(y >> 6)) != 0;
  }

 private:
  bool read_ = false;
};

std::string Name(const Group* g) {
  return Id(g) + (g->Units ? std::string(" (") + g->Units->Name + ")" : std::string());
}

// A group's first speed order of the game, and its voyage toward the path point it then
// headed for.
struct Ordered {
  Group* group = nullptr;
  std::string name;
  uint16_t knots = kKeep16;
  uint8_t band = kKeep8;
  uint8_t throttle = kKeep8;
  bool moves = false;      // given way along a path
  int32_t pointLon = 0, pointLat = 0, range = 0;
  int32_t run = 0;         // DU sailed at its speeds while it headed for that point
  int16_t units = 0;       // its units at the start
  bool steered = false;    // the computer's doctrine took it off its path for a while
};

int32_t RangeTo(const Group* g, int32_t lon, int32_t lat) {
  int32_t range = 0, bearing = 0;
  FindRangeBearing(g->Lat, g->Lon, lat, lon, &range, &bearing);
  return range;
}

bool AirType(char t) { return t == 'A' || t == 'H'; }

bool StillHeadsFor(const Ordered& o) {
  const Group* g = o.group;
  return IsValidGroup(g) && g->Path && g->Path->Lon == o.pointLon && g->Path->Lat == o.pointLat;
}

// What a voyage through a scenario met: ships and submarines on land, air groups that were
// given no throttle and circle where they are, and the player's aircraft lost for want of fuel
// before the end of their scripted path (after it they fly on until the player orders them).
struct Voyage {
  std::vector<std::string> aground;
  std::vector<std::string> orbiting;
  std::vector<std::string> outOfFuel;
};

// Plays a scenario from its start with no way given by hand. The speed,
// depth and throttle orders due at the start are carried out in the first event phase; every
// group given way along a path sails toward its next point at its speeds.
void VemoRun::Play(int scenario, int seconds, Voyage* voyage) {
  SCOPED_TRACE("scenario " + std::to_string(scenario));
  Load(scenario);
  LandMap land;
  ASSERT_TRUE(land.read());

  std::vector<Ordered> ordered;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    if (SeavaneEventType(e) != kEvAltSpeed || e->Time > GameTime || !e->Group) continue;
    if (std::any_of(ordered.begin(), ordered.end(), [&](const Ordered& o) { return o.group == e->Group; }))
      continue;
    Ordered o;
    o.group = e->Group;
    o.name = Name(e->Group);
    const EventData d = SeavaneEventData(e);
    ASSERT_TRUE(data_u16(d, 0, &o.knots) && data_u8(d, 2, &o.band) && data_u8(d, 3, &o.throttle));
    ordered.push_back(o);
  }
  ASSERT_FALSE(ordered.empty());
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (g->Path && !std::strchr("abpc", g->Type)) {
      EXPECT_TRUE(std::any_of(ordered.begin(), ordered.end(), [&](const Ordered& o) { return o.group == g; }))
          << Name(g) << " has a path but no speed order at the start";
    }

  Update();
  for (Ordered& o : ordered) {
    SCOPED_TRACE(o.name);
    Group* g = o.group;
    ASSERT_TRUE(IsValidGroup(g));
    const bool air = AirType(g->Type);
    if (air && o.throttle <= 9) {
      EXPECT_EQ(g->Speed, plane_speed(g->Units->Class, o.throttle));
      for (const Unit* u = g->Units; u; u = u->GroupNext)
        if (u->Air) {
          EXPECT_EQ(u->Air->SpeedSetting, o.throttle);
        }
    } else if (o.knots != kKeep16) {
      EXPECT_EQ(g->Speed, o.knots);
      EXPECT_EQ(g->SpeedDU, NM_DU(static_cast<int16_t>(o.knots)));
    }
    for (const Unit* u = g->Units; u; u = u->GroupNext) {
      if (!air && AirType(u->Type)) continue;
      if (u->Station == 0) {
        EXPECT_EQ(u->Speed, static_cast<int16_t>(g->Speed)) << u->Name;
      }
      if (o.band <= 16) {
        EXPECT_EQ(u->Band, o.band) << u->Name;
      }
    }
    const bool orbits = air && g->Units && g->Units->Air && g->Units->Air->SpeedSetting == 0;
    if (orbits) voyage->orbiting.push_back(o.name);
    o.moves = g->Path && g->SpeedDU > 0 && !orbits;
    if (o.moves) {
      o.pointLon = g->Path->Lon;
      o.pointLat = g->Path->Lat;
      o.range = RangeTo(g, o.pointLon, o.pointLat);
      o.units = g->UnitCount;
    }
  }
  EXPECT_TRUE(std::any_of(ordered.begin(), ordered.end(), [](const Ordered& o) { return o.moves; }));

  for (int update = 1; update < seconds / 30 && !StartOverAgain; ++update) {
    for (Ordered& o : ordered)
      if (o.moves && StillHeadsFor(o)) o.run += PassDistance(o.group->SpeedDU);
    std::vector<std::string> underway;  // ids of the groups with path points left
    for (const Group* g = Bhead.FirstGroup; g; g = g->Next)
      if (g->Path) underway.push_back(Id(g));
    const size_t calls = fake_seam::calls.size();
    Update();
    for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
      if (SeavaneEventType(e) == kEvAI)
        for (Ordered& o : ordered)
          if (o.group == e->Group) o.steered = true;
    for (size_t c = calls; c < fake_seam::calls.size(); ++c) {
      const std::string& call = fake_seam::calls[c];
      const size_t at = call.find("Sir, air unit ");
      if (at == std::string::npos || call.find("has run out of fuel") == std::string::npos) continue;
      if (std::find(underway.begin(), underway.end(), call.substr(at + 14, 2)) != underway.end())
        voyage->outOfFuel.push_back(call);
    }
    for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
      if (!std::strchr("SCU", g->Type) || g->SpeedDU == 0) continue;
      for (const Unit* u = g->Units; u; u = u->GroupNext) {
        const std::string what = Name(g) + " unit " + u->Name;
        if (!LandMap::OnLand(u) ||
            std::any_of(voyage->aground.begin(), voyage->aground.end(),
                        [&](const std::string& a) { return a.rfind(what, 0) == 0; }))
          continue;
        char at[96];
        std::snprintf(at, sizeof at, " at %.3f N %.3f E after %d s, course %d",
                      (0x2000000 - u->Lat) / 372827.0, u->Lon / 372827.0, GameTime - 100000, g->Course);
        voyage->aground.push_back(what + at);
      }
    }
  }

  for (const Ordered& o : ordered) {
    if (!o.moves || !StillHeadsFor(o)) continue;  // reached it, or joined another on the way
    // A group that lost or left units has its centre on the ones that remain.
    if (o.group->UnitCount != o.units || o.steered) continue;
    SCOPED_TRACE(o.name);
    // Short of the point it heads for, it came closer by nearly the whole distance run.
    EXPECT_GE(o.range - RangeTo(o.group, o.pointLon, o.pointLat), o.run * 9 / 10)
        << "knots " << o.group->Speed << " range at the start " << o.range;
  }
}

TEST_F(VemoRun, EveryScenariosGroupsSailTheirPathsAtTheirOrderedSpeeds) {
  ASSERT_GT(NumScenarios, 0);
  for (int scenario = 0; scenario < NumScenarios; ++scenario) {
    Voyage voyage;
    Play(scenario, 7200, &voyage);
    EXPECT_TRUE(voyage.orbiting.empty()) << "scenario " << scenario << ": air groups ordered along a path circle "
                                         << "where they are: " << testing::PrintToString(voyage.orbiting);
    EXPECT_TRUE(voyage.outOfFuel.empty()) << "scenario " << scenario << ": "
                                          << testing::PrintToString(voyage.outOfFuel);
  }
}

// Ships and submarines keep to the sea on their scripted routes, for four game hours (the whole
// of the shortest scenario).
TEST_F(VemoRun, EveryScenariosShipsStayAtSea) {
  for (int scenario = 0; scenario < NumScenarios; ++scenario) {
    Voyage voyage;
    Play(scenario, 4 * 3600, &voyage);
    EXPECT_TRUE(voyage.aground.empty()) << "scenario " << scenario << " on land: "
                                        << testing::PrintToString(voyage.aground);
  }
}

// Every scenario, four minutes from its end at factor 30, ends with the time limit's message
// for the level reached (the player plays on when asked), then asks for the battleset screen.
TEST_F(VemoRun, EveryScenarioEndsAtItsTimeLimitWithTheMessageOfItsLevel) {
  ASSERT_GT(NumScenarios, 0);
  for (int scenario = 0; scenario < NumScenarios; ++scenario) {
    SCOPED_TRACE(scenario);
    Load(scenario);
    GameTimeLeft = 240;
    fake_seam::calls.clear();
    fake_seam::staff_answer = 1;
    int updates = 0;
    for (; updates < 20 && !StartOverAgain; ++updates) Update();
    EXPECT_EQ(StartOverAgain, 128);
    EXPECT_LE(updates, 10) << "ended within two checks of the limit";
    const std::string ending = CurrentVictoryLevel == 2 && WhoFinishedFirst <= 1 ? "met their" : "the game is a draw.";
    int endings = 0;
    for (const std::string& c : fake_seam::calls)
      if (c.find("Game Time Limit exceeded.  ") != std::string::npos) {
        ++endings;
        EXPECT_EQ(c.rfind("Staff ", 0), 0u) << c;
        EXPECT_NE(c.find(" 16 "), std::string::npos) << "Close only: " << c;
        EXPECT_NE(c.find(ending), std::string::npos) << c;
      }
    EXPECT_EQ(endings, 1);
    // The game's own messages may come meanwhile; the only one about victory is the ending.
    int victories = 0;
    for (const std::string& c : fake_seam::calls)
      if (c.rfind("Staff ", 0) == 0 && (c.find("victory") != std::string::npos || c.find("Well done") != std::string::npos ||
                                        c.find("defeated") != std::string::npos))
        ++victories;
    EXPECT_EQ(victories, 1) << "no victory at the start";
  }
  fake_seam::staff_answer = 0;
}

// A computer ship group ordered to attack a player ship group in its reach fires its plan at
// once and the order runs again ten minutes later.
TEST_F(VemoRun, AComputerAttackOrderFiresNowAndAgainTenMinutesLater) {
  Load(kScenario);
  Group* attacker = nullptr;
  Group* target = nullptr;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    const bool ships = g->Type == 'S' || g->Type == 'C';
    if (ships && g->Side == 1 && !attacker) {
      for (const Unit* u = g->Units; u && !attacker; u = u->GroupNext)
        for (const MntRec* m = u->Mounts; m; m = m->Next)
          if (m->Weapon != 0xFFFF && (m->Weapon & 0xF000) == 0x4000 && m->Loads[0]) attacker = g;
    }
    if (ships && g->Side == 0 && !target) target = g;
  }
  if (!attacker || !target) GTEST_SKIP() << "no armed computer ship group facing a player ship group";
  // The target sails right beside the attacker, seen exactly.
  target->Lat = attacker->Lat + 2000;
  target->Lon = attacker->Lon;
  for (Unit* u = target->Units; u; u = u->GroupNext) {
    u->Lat = target->Lat;
    u->Lon = target->Lon;
    u->Contact = 2;
  }
  auto* order = static_cast<uint8_t*>(NewPtr(5));
  std::memcpy(order, target->Id, 4);
  order[4] = 29;
  PostSeavaneEvent(attacker, int8_t(kWholeGroup), kEvOrderAttack, order, kEventNow, 0);
  // Weapons of the attacker's ships in flight (mounts reload between the two, so their loads
  // tell nothing; with no movement phase run, nothing fired lands meanwhile).
  auto inFlight = [&] {
    long n = 0;
    for (const Unit* u = Bhead.FirstUnit; u; u = u->Next)
      if (u->Missile && IsValidPtr(u->Missile->Launcher) && u->Missile->Launcher->Group == attacker) ++n;
    return n;
  };
  ProcessEvents();
  const long afterFirst = inFlight();
  EXPECT_GT(afterFirst, 0) << "the plan was fired";
  const SeavaneEvent* again = nullptr;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if ((e->Flags & kEventTypeMask) == kEvOrderAttack && e->Group == attacker) again = e;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Time, GameTime + 600);
  GameTime += 600;
  ProcessEvents();
  EXPECT_GT(inFlight(), afterFirst) << "fired again";
}

}  // namespace
