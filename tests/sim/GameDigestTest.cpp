// Every sample scenario played from either side for three game hours at time factors 30 and
// 1800, the large one with a high listening aircraft, and games with the computer's forces
// moved onto the player's, with the calendar clock and the random
// generator pinned: a digest of the whole game it leaves (every record with its references, the
// contacts, the timed queue with its payloads, the sensor fields, the generator and the sweep's
// globals) matches the one checked in under tests/sim/expected/digest/. A change that keeps the
// game as it was (a faster sweep, a cheaper re-sort) keeps every digest.
//
// A change that alters the game on purpose regenerates them, to be reviewed and committed:
//   SEAVANE_REGENERATE_DUMPS=1 ctest -R GameDigest
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "combat/SensorState.h"
#include "combat/Detection.h"
#include "sim/SimulationUpdate.h"
#include "sim/MovementOrders.h"
#include "sim/MapState.h"
#include "sim/Weather.h"
#include "state/ScenarioLoad.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/RecordImages.h"
#include "state/Records.h"
#include "tests/fakes/GameRecords.h"
#include "tests/fakes/GameUnderWay.h"
#include "tests/fakes/VemoGame.h"

namespace {

constexpr int32_t kGameHours = 3;

// FNV-1a over the bytes of the game, with the references between records as list positions.
class Digest {
 public:
  Digest() {
    int32_t i = 0;
    for (const Group* g = Bhead.FirstGroup; g; g = g->Next) groups_[g] = ++i;
    for (const Group* g = WeatherGroups; g; g = g->Next) groups_[g] = ++i;
    i = 0;
    for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) units_[u] = ++i;
  }
  void Bytes(const uint8_t* p, size_t n) {
    for (size_t k = 0; k < n; ++k) hash_ = (hash_ ^ p[k]) * 0x100000001B3ull;
  }
  void Word(int64_t v) {
    uint8_t b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k));
    Bytes(b, 8);
  }
  // A reference: its position on its list, 0 for none, -1 for a record on no list.
  void Ref(const Group* g) { Word(g ? Find(groups_, g) : 0); }
  void Ref(const Unit* u) { Word(u ? Find(units_, u) : 0); }

  template <typename R, size_t N>
  void Image(const R& rec, void (*encode)(const R&, uint8_t*)) {
    uint8_t image[N];
    encode(rec, image);
    Bytes(image, N);
  }
  void Region(const URegion* r) {
    Word(r != nullptr);
    if (r) Image<URegion, kURegionImageSize>(*r, encode_URegion);
  }
  void Event(const SeavaneEvent& e) {
    Image<SeavaneEvent, kSeavaneEventImageSize>(e, encode_SeavaneEvent);
    Ref(e.Group);
    Word(e.DataLen);
    if (e.Data) Bytes(e.Data, e.DataLen);
  }
  void Events(const SeavaneEvent* e) {
    for (; e; e = e->Next) Event(*e);
    Word(-2);
  }
  void Unit1(const Unit& u) {
    Image<Unit, kUnitImageSize>(u, encode_Unit);
    Ref(u.Group);
    Region(u.Region);
    for (const MntRec* m = u.Mounts; m; m = m->Next) Image<MntRec, kMntRecImageSize>(*m, encode_MntRec);
    Word(-2);
    for (const MagRec* m = u.Mags; m; m = m->Next) Image<MagRec, kMagRecImageSize>(*m, encode_MagRec);
    Word(-2);
    for (const PlaneRec* p = u.Planes; p; p = p->Next) Image<PlaneRec, kPlaneRecImageSize>(*p, encode_PlaneRec);
    Word(-2);
    Word(u.Air != nullptr);
    if (u.Air) {
      Image<AirRec, kAirRecImageSize>(*u.Air, encode_AirRec);
      Ref(u.Air->Home);
    }
    Word(u.Missile != nullptr);
    if (u.Missile) {
      Image<MissileRec, kMissileRecImageSize>(*u.Missile, encode_MissileRec);
      Ref(u.Missile->Target);
      Ref(u.Missile->Launcher);
    }
  }
  void Group1(const Group& g) {
    Image<Group, kGroupImageSize>(g, encode_Group);
    Region(g.Region);
    for (const Unit* u = g.Units; u; u = u->GroupNext) Ref(u);
    Word(-2);
    for (const PathRec* p = g.Path; p; p = p->Next) {
      Image<PathRec, kPathRecImageSize>(*p, encode_PathRec);
      Events(p->Events);
    }
    Word(-2);
  }
  uint64_t value() const { return hash_; }

 private:
  template <typename T>
  static int64_t Find(const std::unordered_map<const T*, int32_t>& map, const T* rec) {
    auto it = map.find(rec);
    return it == map.end() ? -1 : it->second;
  }
  std::unordered_map<const Group*, int32_t> groups_;
  std::unordered_map<const Unit*, int32_t> units_;
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

struct Counts {
  int units = 0, groups = 0, contacts = 0, events = 0;
};

// The digest of the whole game and a few counts that show what the run did.
std::string DigestOfTheGame() {
  Digest d;
  Counts n;
  for (const int64_t v : {int64_t{GameTime}, int64_t{GameTimeLeft}, int64_t{RandomState()}, int64_t{SonarTimer},
                          int64_t{MaxSearchRange}, int64_t{MaxSearchAltBand}, int64_t{BaseLOS}, int64_t{SearchRange},
                          int64_t{SearchBearing}, int64_t{Method}, int64_t{DataKnown}, int64_t{StartOverAgain},
                          int64_t{SearchTime}, int64_t{LastCommandTime}, int64_t{Day}})
    d.Word(v);
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    d.Unit1(*u);
    ++n.units;
    n.contacts += u->Contact != 0;
  }
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    d.Group1(*g);
    ++n.groups;
  }
  for (const Group* g = WeatherGroups; g; g = g->Next) d.Group1(*g);
  d.Word(-3);
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    d.Event(*e);
    ++n.events;
  }
  d.Word(-3);
  for (const NewContact* c = NewContactList; c; c = c->Next) {
    d.Image<NewContact, kNewContactImageSize>(*c, encode_NewContact);
    d.Ref(c->Target);
    d.Ref(c->Detector);
  }
  d.Word(-3);
  for (const SpecialRegion* f = SonobuoyRegionHead; f; f = f->Next)
    d.Image<SpecialRegion, kSpecialRegionImageSize>(*f, encode_SpecialRegion);
  char line[200];
  std::snprintf(line, sizeof line, "clock %d units %d groups %d contacts %d events %d digest %016" PRIx64 "\n",
                static_cast<int>(GameTime), n.units, n.groups, n.contacts, n.events, d.value());
  return line;
}

struct Case {
  int scenario;
  uint8_t side;
  int32_t factor;
  bool listener;
  bool crowded;  // the computer's forces moved onto the player's: many contacts
};

std::string CaseName(const Case& c) {
  return "scenario" + std::to_string(c.scenario) + "_side" + std::to_string(c.side) + "_factor" +
         std::to_string(c.factor) + (c.listener ? "_listener" : "") + (c.crowded ? "_crowded" : "");
}

// Moves the computer's groups and units so that the middle of its forces lies on the middle of
// the player's.
void CrowdTheSides() {
  int64_t sum[2][2] = {}, n[2] = {};
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    if (!u->Group) continue;
    const int s = u->Group->Side == FriendlySide ? 0 : 1;
    sum[s][0] += u->Lat;
    sum[s][1] += u->Lon;
    ++n[s];
  }
  if (!n[0] || !n[1]) return;
  const int32_t dLat = static_cast<int32_t>(sum[0][0] / n[0] - sum[1][0] / n[1]);
  const int32_t dLon = static_cast<int32_t>(sum[0][1] / n[0] - sum[1][1] / n[1]);
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Side == FriendlySide) continue;
    g->Lat += dLat;
    g->Lon += dLon;
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      u->Lat += dLat;
      u->Lon += dLon;
    }
  }
  re_sort_unit_list();
  re_sort_group_list();
}

class GameDigest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!battleset.Choose()) GTEST_SKIP() << "no compiled sample battleset at " << vemo_game::kVemo;
  }
  void TearDown() override { battleset.Leave(); }
  vemo_game::Battleset battleset;
};

TEST_P(GameDigest, ThreeGameHoursLeaveTheGameAsCheckedIn) {
  const Case& c = GetParam();
  ASSERT_TRUE(test_records::StartScenario(c.scenario, c.side, 2718, true)) << szScenarioError;
  test_records::GiveEveryGroupWay();
  if (c.crowded) CrowdTheSides();
  if (c.listener) test_records::AddListeningAircraft();
  UpdateClockState();  // what the first repaint of a new game sets
  NewTimeFactor = c.factor;
  const int32_t updates = kGameHours * 3600 / c.factor;
  uint32_t tick = 1000;
  for (int32_t update = 0; update < updates && !StartOverAgain; ++update) {
    tick += 60;
    SimulationUpdate(tick);
    fake_seam::calls.clear();
  }
  vemo_game::ExpectDump("tests/sim/expected/digest/" + CaseName(c) + ".txt", DigestOfTheGame());
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (int scenario = 0; scenario < 3; ++scenario)
    for (uint8_t side = 0; side < 2; ++side)
      for (int32_t factor : {30, 1800}) cases.push_back({scenario, side, factor, false, false});
  cases.push_back({2, 0, 30, true, false});
  cases.push_back({2, 1, 1800, true, false});
  cases.push_back({1, 0, 1800, false, true});
  cases.push_back({2, 0, 1800, false, true});
  cases.push_back({2, 1, 30, true, true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Vemo, GameDigest, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) { return CaseName(info.param); });

}  // namespace
