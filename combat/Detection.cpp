#include "combat/Detection.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "combat/Acoustic.h"
#include "combat/AttackPlanning.h"
#include "combat/SensorState.h"
#include "sim/SimulationUpdate.h"
#include "sim/Movement.h"
#include "sim/Seam.h"
#include "sim/EventQueue.h"
#include "sim/MapState.h"
#include "sim/StaffMessages.h"
#include "state/BattlesetDatabase.h"
#include "state/UnitsFromDatabase.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Trig.h"
#include "state/Measures.h"

uint16_t Method = 0;
uint16_t DataKnown = 0;
uint16_t SearchRange = 0;
uint16_t SearchBearing = 0;
int32_t BaseLOS = 0;
int16_t SonarTimer = 300;
SearchWork SearchWorkDone;

const int16_t VisTable[4] = {256, 154, 51, 13};
const int16_t irTable[4] = {256, 128, 26, 0};
const int16_t esmTable[4] = {282, 282, 282, 197};
const int16_t RadarTable[4] = {256, 256, 256, 180};

namespace {

constexpr int32_t kSliversPerNmLat = 372827;  // per degree; 60 nm to the degree

int32_t Draw(int32_t n) { return n > 0 ? std::abs(Random()) % n : 0; }

// A draw modulo |n| with the sign of n, for spans wider than the generator's 15 bits.
int32_t WideSignedDraw(int32_t n) {
  if (n == 0) return 0;
  const int64_t m = n < 0 ? -int64_t{n} : int64_t{n};
  int64_t r = std::abs(Random());
  if (m > 32768) r = (r << 15) | std::abs(Random());
  r %= m;
  return static_cast<int32_t>(n < 0 ? -r : r);
}


int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int WeatherOf(const Unit* u) { return u->Group ? Clamp(u->Group->Weather, 0, 3) : 0; }
int SeaStateOf(const Unit* u) { return u->Group ? u->Group->SeaState : 0; }

bool IsExact(const Unit* u) { return (u->Known & 7) == 7; }

int32_t Degrees360(int32_t d) { return ((d % 360) + 360) % 360; }

// Latitude difference in nm (one nm to the minute of arc).
int32_t LatDiffNm(int32_t from, int32_t to) {
  return static_cast<int32_t>((static_cast<int64_t>(to) - from) * 60 / kSliversPerNmLat);
}

bool WalkMustEnd() { return EventBreakFlag || StartOverAgain; }

// The start of a sweep for the clock and the groups; the units are reset as the sweep takes
// their keys (ResetUnitForSweep).
void ResetForSweep() {
  const int32_t step = TimeFactor < 30 ? TimeFactor : 30;
  SonarTimer = static_cast<int16_t>(SonarTimer - step);
  if (SonarTimer < 1) SonarTimer = 300;

  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    g->ClosestFix = 32767;
    // An alert is held for its time and then may fall (one sweep every 30 seconds).
    g->AlertTimer = static_cast<int16_t>(g->AlertTimer > 30 ? g->AlertTimer - 30 : 0);
  }
}

void ResetUnitForSweep(Unit* u) {
  u->Known &= 0xF0;
  if (u->Methods & 16) u->Flags |= 2;
  u->Seen = static_cast<uint16_t>(u->Seen << 1);
  u->SeenNoCz = static_cast<uint16_t>(u->SeenNoCz << 1);
  u->RngMin = u->RngMax = 0;
  if (IsBaseType(u->Type)) {
    u->Known |= 7;
    return;
  }
  u->Methods = 0;
  if (SonarTimer < 300) {
    u->PassiveLevelOld = u->PassiveLevel;
  } else {
    u->PassiveLevelOld = u->PassiveLevel = 0;
  }
}

}  // namespace

void ClassifyContact(Unit* u) {
  if (!(u->Methods & 0xA00)) return;
  const int k = std::popcount(static_cast<unsigned>(u->Seen));
  if (k > 0) {
    const int r = Draw(100);
    int t = 5 * k;
    if (u->Methods & 0x500) t += 20;
    if (u->Methods & 32) t += 20;
    const int d = r - t;
    if (d <= 0) u->Known |= 0x170;
    else if (d <= 20) u->Known |= 0x130;
    else if (d <= 40) u->Known |= 0x100;
  }
  const int k2 = std::popcount(static_cast<unsigned>(u->SeenNoCz & 0x3FF));
  if (k2 >= 6 && Draw(100) <= 10 * k2) u->Known |= 0x800;
}

namespace {

void FixExactly(Unit* u) {
  u->EstLon = u->Lon;
  u->EstLat = u->Lat;
  u->Contact = 2;
  if (!u->Region) return;
  if (u->Group && u->Group->Side != FriendlySide) {
    char id[32], text[96];
    GetUnitId(u, id);
    std::snprintf(text, sizeof text, "Sir, we now have an exact fix on unit %s!", id);
    MessageLine(text, 0);
    if (ActiveWindow == kUnitWindowActive && ActUnitPtr == u) new_mini_report(nullptr);
  }
  free_URegion(u->Region);
  u->Region = nullptr;
}

// A walk over linked unit records that takes nearly the same path sweep after sweep (the lists
// change little in 30 seconds): the records the last walk met, in its order, are fetched into
// the cache some steps ahead of this walk, which would otherwise wait for each record in turn.
// A record freed since is only fetched, never read.
class FetchAhead {
 public:
  void Begin() {
    last_.swap(now_);
    now_.clear();
  }
  void Step(const Unit* u) {
    if (now_.size() + kAhead < last_.size()) {
      const char* r = reinterpret_cast<const char*>(last_[now_.size() + kAhead]);
      for (size_t line = 0; line < sizeof(Unit); line += 64) __builtin_prefetch(r + line);
    }
    now_.push_back(u);
  }

 private:
  static constexpr size_t kAhead = 8;
  std::vector<const Unit*> last_, now_;
};

FetchAhead gSettleFetch;

// Step 5 of the sweep for one group; false when a dialog ended the sweep.
bool SettleGroup(Group* g) {
  for (Unit* u = g->Units; u; u = u->GroupNext) {
    gSettleFetch.Step(u);
    const bool base = IsBaseType(u->Type);
    if (!base) {
      u->Contact = 0;
      if (u->Type == 'U') u->Flags &= static_cast<uint8_t>(~0x20);
    }
    ClassifyContact(u);
    if (IsExact(u)) {
      FixExactly(u);
    } else if (!base && (u->Seen != 0 || u->Region)) {
      u->Contact = 4;
      CalculateUnitUncertainty(u);
    }
    if (u->Type == 'T' && u->Seen == 1) {
      ProcessTorpCounterfire(u);
      if (WalkMustEnd()) return false;
      continue;
    }
    if (base) u->Known |= 0xF0;
  }
  if (!IsBaseType(g->Type)) {
    CalculateGroupUncertainty(g);
    if (WalkMustEnd()) return false;
  }
  SetGroupAlert(g);
  return true;
}

int32_t SubTopSurfacedSpeed(const Unit* t) {
  if (annex_kind(t->Class) != kSubAnnex) return 0;
  const uint8_t* rec = annex_record(t->Class);
  return rec ? rec[6] : 0;
}

// The midpoint of two positions.
void Midpoint(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon, int32_t* lat) {
  *lon = static_cast<int32_t>((static_cast<int64_t>(lon1) + lon2) / 2);
  *lat = static_cast<int32_t>((static_cast<int64_t>(lat1) + lat2) / 2);
}

int32_t Distance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  int32_t range = 0, bearing = 0;
  FindRangeBearing(lat1, lon1, lat2, lon2, &range, &bearing);
  return range;
}

void DropContact(Unit* u) {
  free_URegion(u->Region);
  u->Region = nullptr;
  u->BrgLo = u->BrgHi = -1;
  u->EstLon = u->EstLat = 0;
  u->RngErr = u->RngMax = 0;
  u->Seen = u->SeenNoCz = 0;
  u->Contact = 0;
  u->Flags &= static_cast<uint8_t>(~(2 | 64));
  u->Known = 0;
  if (ActUnitPtr == u) ActUnitPtr = nullptr;
  NewOpMapFlag = true;  // its symbol leaves the maps with the next redraw
}

void LoseContact(Group* g) {
  char text[96];
  // The whole id text: its letters and the shown type, bounded by the field.
  std::snprintf(text, sizeof text, "Sir, we have lost contact with enemy group %.*s",
                static_cast<int>(sizeof g->Id), g->Id);
  if (LostContact) {
    MessageLine(text, 0);
  } else {
    Staff(FriendlySide, 4, 0, text, nullptr);
    CleanUpAfterStaff();
  }
}

}  // namespace

// --- The sweep ----------------------------------------------------------------------------------
//
// The pairs are tested in the order of the plain walk: each unit A of the all-units list against
// every later unit B, until the first opposing unit that could sense or be sensed by A lies
// farther south than the sweep's latitude window. A pair makes no test unless the latitude
// difference is within the search limit of one of the two directions, so the sweep looks only at
// the pairs that can: the possible targets are kept in buckets by side and line-of-sight band
// (inside a bucket every pair with a given searcher has the same limit bound), each in list
// order, and each searcher scans each bucket only over the latitudes its limits reach. The pairs
// found are then tested in list order exactly as the plain walk tests them.
//
// A large bucket is also divided by longitude, so that a searcher scans only the members its
// east-west reach may take in.
//
// When a unit's band lies above MaxSearchAltBand, a pair with it recomputes search limits in
// the middle of the sweep (and so widens windows): such a sweep takes the plain walk.

namespace {

// The fields the pair tests read, copied once per sweep in list order: none of them changes
// during the sweep except the search limits the plain walk may recompute.
struct PairKey {
  Unit* unit;
  int32_t lat;
  int32_t lon;
  uint16_t signature;
  uint16_t search;
  uint16_t limit;  // Unit.SearchLimit
  uint8_t side;
  uint8_t inGame;  // has a group and may be a target
  uint8_t hasGroup;
  uint8_t band;    // effective band
  int64_t reach;   // 60 x (SearchLimit + 1) degrees of latitude in slivers: no test beyond
};

// The possible targets of one side and one line-of-sight band (0 below band 6, bands above
// 15 as 15), in list order.
struct Bucket {
  uint8_t side = 0;
  uint8_t losBand = 0;
  uint16_t signatures = 0;  // what the members show, together
  uint16_t searches = 0;    // what the members search with, together
  uint16_t maxLimit = 0;    // the largest search limit among them
  // A member's key index (ascending) and the fields the scan reads, side by side.
  struct Member {
    uint32_t key;
    int32_t lat, lon;
    uint16_t signature, search, limit;
  };
  std::vector<Member> members;
  std::vector<uint32_t> keys;     // the members' key indices alone, and one past every key
  std::vector<int32_t> southOf;   // the least Lat from each member to the end (the list may be
                                  // out of latitude order by what moved since its last sort)
  size_t next = 0;                // first member after the searcher being swept
  // A large bucket is also kept in cells by longitude (cell c: the members whose Lon lies
  // lonBase + c << shift and up), each cell in list order with its own least Lat to its end and
  // its own first member after the searcher, so that a searcher scans only the cells its
  // east-west reach covers. Empty when the bucket is small.
  std::vector<Member> cellMembers;
  std::vector<int32_t> cellSouthOf;
  std::vector<uint32_t> cellStart;  // cell c: cellStart[c] .. cellStart[c + 1] - 1
  std::vector<uint32_t> cellNext;
  int64_t lonBase = 0, lonSpan = 0;  // least Lon of the members, greatest less least
  int shift = 0;
};

// Buckets of at least this many members are kept in at most kCells cells by longitude.
constexpr size_t kCellsFrom = 48;
constexpr int64_t kCells = 64;  // cell numbers fit a byte

// The first member of a list in key order after key i, from at on.
size_t FirstAfter(const Bucket::Member* members, size_t at, size_t end, size_t i) {
  while (at < end && members[at].key <= i) ++at;
  return at;
}

int LosBandOf(int band) { return band < 6 ? 0 : band > 15 ? 15 : band; }

// The limit of a test: the line of sight l (already widened for an electronic-support pair)
// when the searcher's own limit reaches it, else the searcher's limit.
int32_t LimitOf(int32_t l, int32_t searchLimit) { return l != 0 && searchLimit >= l ? l : searchLimit; }

// The search limit of a direction (ClipOnUnitRange without the unit records).
int32_t ClipLimit(int32_t los, bool esm, int32_t searchLimit) { return LimitOf(esm ? los + los / 8 : los, searchLimit); }

// Whether a latitude difference (slivers) is within a limit in nm: d <= limit for the truncated
// difference in nm (always for a target to the north).
bool WithinLimit(int64_t diff, int32_t limit) { return diff * 60 < (int64_t{limit} + 1) * kSliversPerNmLat; }

// Whether a range whose east-west distance has this magnitude (DU, measured from A) may be within
// a limit in nm. The range is never less than the east-west distance, which measured from B may
// come out one DU less (a DU more is allowed besides); DU_NM rounds to the nearest mile.
bool MayBeWithin(int64_t eastWest, int32_t limit) {
  return eastWest - 2 < (int64_t{limit} + 1) * kDuPerNm - kDuPerNm / 2;
}

// The least cosine (1 = 2^24) of the latitudes within span slivers of half of a colatitude's
// distance either way, or 0 when that band reaches a pole.
int32_t LeastCosine(int32_t lat, int64_t span) {
  const int64_t north = int64_t{lat} - span / 2 - 1, south = int64_t{lat} + span / 2 + 1;
  if (north <= 0 || south >= 2 * int64_t{kSliver90}) return 0;
  const int32_t c = std::min(icosl(static_cast<int32_t>(kSliver90 - north)), icosl(static_cast<int32_t>(kSliver90 - south)));
  return c - (c >> 8);
}

class PairSweep {
 public:
  // Resets the game's units for a new sweep and takes their keys.
  void Start() {
    keys_.clear();
    fetch_.Begin();
    for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
      fetch_.Step(u);
      ResetUnitForSweep(u);
      keys_.push_back({u, u->Lat, u->Lon, u->Signature, u->SearchFlags, u->SearchLimit,
                       u->Group ? u->Group->Side : uint8_t{0},
                       static_cast<uint8_t>(u->Group && !(u->Flags & 0x80)),
                       static_cast<uint8_t>(u->Group != nullptr), static_cast<uint8_t>(EffectiveBand(u->Band)),
                       ReachOf(u)});
    }
    window_ = WindowOf();
    lastLosA_ = lastLosB_ = -1;
  }

  // Every pair in list order; false when EventBreakFlag stopped the sweep.
  bool Run() {
    bool plain = false;
    for (const PairKey& k : keys_) plain |= k.hasGroup && k.band > MaxSearchAltBand;
    TakeRegions();
    if (!plain) BuildBuckets();
    bool stopped = false;
    size_t i = 0;
    for (; i < keys_.size(); ++i) {
      // The record of a unit a few places on is fetched while this one is swept.
      if (i + 8 < keys_.size()) __builtin_prefetch(&keys_[i + 8].unit->Known);
      if (keys_[i].hasGroup) plain ? WalkPlain(i) : WalkBuckets(i);
      Unit* a = keys_[i].unit;
      if ((keys_[i].signature & 0xA00) && MayBeHeardByRegions(keys_[i]) && !IsExact(a) && !CheckSonobuoys(a))
        CheckSosus(a);
      EventTask();
      if (EventBreakFlag) {
        stopped = true;
        break;
      }
    }
    // The sweep's BaseLOS is that of the last pair it came to.
    const size_t end = stopped ? i + 1 : keys_.size();
    if (plain) {
      if (lastLosA_ >= 0) BaseLOS = LosRange(lastLosA_, lastLosB_);
    } else {
      SettleLastLos(end);
    }
    return !stopped;
  }

 private:
  static int64_t ReachOf(const Unit* u) { return (int64_t{u->SearchLimit} + 1) * kSliversPerNmLat; }
  // The window in colatitude: a latitude difference d (nm, truncated) exceeds MaxSearchRange
  // exactly when the difference in slivers reaches this many.
  static int64_t WindowOf() { return ((int64_t{MaxSearchRange} + 1) * kSliversPerNmLat + 59) / 60; }

  // Whether the walk from A stops at B or tests it (sides, search against signature).
  static bool Opposed(const PairKey& ka, const PairKey& kb) {
    if (!kb.inGame || ka.side == kb.side) return false;
    return (ka.search & kb.signature) != 0 || ((kb.search & ka.signature) != 0 && ka.inGame);
  }

  // The sonobuoy fields and fixed arrays as they stand for this sweep (the sweep lays none and
  // moves none). When walking the fields can drop none (none has expired, none lies beyond the
  // cap), a unit that lies in no region of another side is tested by none of them, and the walk
  // for it changes nothing: it is passed over.
  void TakeRegions() {
    regions_.clear();
    int count = 0;
    regionsMayDrop_ = false;
    for (const SpecialRegion* f = SonobuoyRegionHead; f; f = f->Next) {
      ++count;
      if (f->Expiry < GameTime || count > 768) regionsMayDrop_ = true;
      regions_.push_back(*f);
    }
    for (const SpecialRegion& line : SOSUS) regions_.push_back(line);
  }
  bool MayBeHeardByRegions(const PairKey& k) const {
    if (regionsMayDrop_) return true;
    if (!k.hasGroup) return false;
    for (const SpecialRegion& r : regions_)
      if (r.Side != k.side && IsInSpecialRegion(k.lat, k.lon, &r)) return true;
    return false;
  }

  enum class Step { Next, Stop };

  // The pair (A, B) as the plain walk takes it: Stop when B ends A's walk.
  Step TestPair(size_t i, size_t j) {
    const PairKey& ka = keys_[i];
    const PairKey& kb = keys_[j];
    if (!kb.inGame || ka.side == kb.side) return Step::Next;
    const bool aSeesB = (ka.search & kb.signature) != 0;
    const bool bSeesA = (kb.search & ka.signature) != 0 && ka.inGame;
    if (!aSeesB && !bSeesA) return Step::Next;
    Unit* a = ka.unit;
    Unit* b = kb.unit;
    const int ab = ka.band, bb = kb.band;
    if (ab > MaxSearchAltBand || bb > MaxSearchAltBand) {
      if (ab > MaxSearchAltBand) SetUnitSearchRange(b);
      if (bb > MaxSearchAltBand) SetUnitSearchRange(a);
      keys_[i].reach = ReachOf(a);
      keys_[j].reach = ReachOf(b);
      window_ = WindowOf();  // the limits may have grown
    }
    const int64_t diff = static_cast<int64_t>(kb.lat) - ka.lat;
    if (diff >= window_) return Step::Stop;  // every later unit is farther
    lastLosA_ = ab;
    lastLosB_ = bb;
    // Neither limit reaches: ClipOnUnitRange would refuse both directions.
    if (diff * 60 >= (ka.reach > kb.reach ? ka.reach : kb.reach)) return Step::Next;
    const int32_t d = LatDiffNm(ka.lat, kb.lat);
    BaseLOS = LosRange(ab, bb);

    int32_t limit = 0, range = 0, bearing = 0;
    bool measured = false;
    if (aSeesB && ClipOnUnitRange(a, b, d, &limit)) {
      FindRangeBearing(a->Lat, a->Lon, b->Lat, b->Lon, &range, &bearing);
      ++SearchWorkDone.ranged;
      measured = true;
      if (DU_NM(range) <= limit) DetailSearch(a, b, range, bearing, bb);
    }
    if (bSeesA && ClipOnUnitRange(b, a, d, &limit)) {
      if (measured) {
        bearing = static_cast<int32_t>((static_cast<uint32_t>(bearing) + kSliver180) & 0x7FFFFFFu);
      } else {
        FindRangeBearing(b->Lat, b->Lon, a->Lat, a->Lon, &range, &bearing);
        ++SearchWorkDone.ranged;
      }
      if (DU_NM(range) <= limit) DetailSearch(b, a, range, bearing, ab);
    }
    return Step::Next;
  }

  void WalkPlain(size_t i) {
    for (size_t j = i + 1; j < keys_.size(); ++j) {
      ++SearchWorkDone.visited;
      if (TestPair(i, j) == Step::Stop) break;
    }
  }

  void BuildBuckets() {
    for (int a = 0; a < 17; ++a)
      for (int b = 0; b < 16; ++b) los_[a][b] = LosRange(a, b);
    for (Bucket& b : buckets_) {
      b.members.clear();
      b.keys.clear();
      b.signatures = b.searches = 0;
      b.maxLimit = 0;
    }
    for (size_t j = 0; j < keys_.size(); ++j) {
      const PairKey& k = keys_[j];
      if (!k.inGame) continue;  // never a partner of the walk
      const int los = LosBandOf(k.band);
      int16_t& slot = slots_[k.side * 16 + los];
      if (slot < 0) {
        // Buckets stay from sweep to sweep with their storage; an empty one is passed over.
        slot = static_cast<int16_t>(buckets_.size());
        buckets_.emplace_back();
        buckets_.back().side = k.side;
        buckets_.back().losBand = static_cast<uint8_t>(los);
        auto at = std::find_if(bucketsBySide_.begin(), bucketsBySide_.end(), [&](const auto& e) { return e.first == k.side; });
        if (at == bucketsBySide_.end()) at = bucketsBySide_.insert(bucketsBySide_.end(), {k.side, {}});
        at->second.push_back(static_cast<uint16_t>(slot));
      }
      Bucket* b = &buckets_[static_cast<size_t>(slot)];
      b->signatures |= k.signature;
      b->searches |= k.search;
      if (k.limit > b->maxLimit) b->maxLimit = k.limit;
      b->members.push_back({static_cast<uint32_t>(j), k.lat, k.lon, k.signature, k.search, k.limit});
      b->keys.push_back(static_cast<uint32_t>(j));
    }
    int64_t west = keys_.empty() ? 0 : keys_[0].lon, east = west;
    for (const PairKey& k : keys_) {
      west = std::min<int64_t>(west, k.lon);
      east = std::max<int64_t>(east, k.lon);
    }
    // Within half the circle of the 32-bit longitudes every difference of two is exact.
    lonsPlain_ = east - west < (int64_t{1} << 31);
    for (Bucket& b : buckets_) {
      b.keys.push_back(UINT32_MAX);
      b.southOf.resize(b.members.size());
      b.next = 0;
      int32_t least = INT32_MAX;
      for (size_t p = b.members.size(); p-- > 0;) {
        least = std::min(least, b.members[p].lat);
        b.southOf[p] = least;
      }
      BuildCells(b);
    }
    mostBuilt_ = false;
  }

  void BuildCells(Bucket& b) {
    b.cellStart.clear();
    const size_t n = b.members.size();
    if (n < kCellsFrom) return;
    const Bucket::Member* const members = b.members.data();
    int64_t west = INT64_MAX, east = INT64_MIN;
    for (size_t p = 0; p < n; ++p) {
      west = std::min<int64_t>(west, members[p].lon);
      east = std::max<int64_t>(east, members[p].lon);
    }
    b.lonBase = west;
    b.lonSpan = east - west;
    b.shift = 0;
    while ((b.lonSpan >> b.shift) >= kCells) ++b.shift;
    const size_t cells = static_cast<size_t>(b.lonSpan >> b.shift) + 1;
    cellOf_.resize(n);
    b.cellStart.assign(cells + 1, 0);
    CountCells(members, n, b.lonBase, b.shift, cellOf_.data(), b.cellStart.data());
    for (size_t c = 0; c < cells; ++c) b.cellStart[c + 1] += b.cellStart[c];
    b.cellNext.assign(b.cellStart.begin(), b.cellStart.end() - 1);
    b.cellMembers.resize(n);
    // The places are written out of order: their lines are fetched first, all at once.
    const char* const to = reinterpret_cast<const char*>(b.cellMembers.data());
    for (size_t line = 0; line < n * sizeof(Bucket::Member); line += 64) __builtin_prefetch(to + line, 1);
    Scatter(members, cellOf_.data(), n, b.cellNext.data(), b.cellMembers.data());
    b.cellNext.assign(b.cellStart.begin(), b.cellStart.end() - 1);
    b.cellSouthOf.resize(n);
    for (size_t c = 0; c < cells; ++c) {
      int32_t least = INT32_MAX;
      for (size_t p = b.cellStart[c + 1]; p-- > b.cellStart[c];) {
        least = std::min(least, b.cellMembers[p].lat);
        b.cellSouthOf[p] = least;
      }
    }
  }

  // The cell of each member, and the members of each cell counted one place on.
  static void CountCells(const Bucket::Member* __restrict members, size_t n, int64_t base, int shift,
                         uint8_t* __restrict cellOf, uint32_t* __restrict counts) {
    for (size_t p = 0; p < n; ++p) {
      const uint8_t c = static_cast<uint8_t>((members[p].lon - base) >> shift);
      cellOf[p] = c;
      ++counts[c + 1u];
    }
  }

  // Each member to the next place of its cell, in list order.
  static void Scatter(const Bucket::Member* __restrict from, const uint8_t* __restrict cellOf, size_t n,
                      uint32_t* __restrict next, Bucket::Member* __restrict to) {
    for (size_t p = 0; p < n; ++p) to[next[cellOf[p]]++] = from[p];
  }

  // Greatest Lat over runs of the list (most_[k][j]: keys j..j + 2^k - 1), for the test that
  // no unit between A and a far partner ends A's walk first; made when a sweep first needs it.
  void BuildMostSouth() {
    mostBuilt_ = true;
    const size_t n = keys_.size();
    size_t levels = 1;
    while ((size_t{2} << (levels - 1)) <= n) ++levels;
    most_.resize(levels);
    most_[0].resize(n);
    for (size_t j = 0; j < n; ++j) most_[0][j] = keys_[j].lat;
    for (size_t k = 1, w = 1; k < levels; ++k, w *= 2) {
      most_[k].resize(n - 2 * w + 1);
      for (size_t j = 0; j < most_[k].size(); ++j) most_[k][j] = std::max(most_[k - 1][j], most_[k - 1][j + w]);
    }
  }

  // Greatest Lat of keys first..last (inclusive).
  int32_t MostSouth(size_t first, size_t last) {
    const size_t len = last - first + 1;
    if (len <= 64) {
      int32_t most = keys_[first].lat;
      for (size_t j = first + 1; j <= last; ++j) most = std::max(most, keys_[j].lat);
      return most;
    }
    if (!mostBuilt_) BuildMostSouth();
    const int k = std::bit_width(len) - 1;
    return std::max(most_[k][first], most_[k][last + 1 - (size_t{1} << k)]);
  }

  // What a searcher's scan of a bucket needs: the span in latitude, the least cosine, and the
  // limits of the two directions by whether the pair shares the bit 16 (ClipLimit).
  struct Scan {
    int64_t span;
    int32_t cosLow;
    int32_t forwardPlain, forwardEsm, los, losEsm;
  };

  // The members from..end - 1 (in list order, southOf their least Lat to the end) that one of the
  // two directions may test with A, written to out; their number. Each member is tested without
  // a branch on its outcome: the outcomes follow no pattern the processor could learn, and most
  // members fail.
  static size_t ScanMembers(const PairKey& ka, const Bucket::Member* members, const int32_t* southOf, size_t from,
                            size_t end, const Scan& s, uint32_t* out) {
    const bool aInGame = ka.inGame != 0;
    size_t found = 0;
    size_t p = from;
    for (; p < end; ++p) {
      if (static_cast<int64_t>(southOf[p]) - ka.lat >= s.span) break;
      const Bucket::Member& kb = members[p];
      const int64_t diff = static_cast<int64_t>(kb.lat) - ka.lat;
      const int32_t forwardLimit = (ka.search & kb.signature & 16) ? s.forwardEsm : s.forwardPlain;
      const int32_t backwardLimit = LimitOf((ka.signature & kb.search & 16) ? s.losEsm : s.los, kb.limit);
      const bool aSeesB = ((ka.search & kb.signature) != 0) & WithinLimit(diff, forwardLimit);
      const bool bSeesA = aInGame & ((kb.search & ka.signature) != 0) & WithinLimit(diff, backwardLimit);
      // A pair the latitude lets through may still be too far east or west for a test.
      int64_t eastWest;
      if (s.cosLow > 0 && diff <= s.span && diff >= -s.span) {
        const int32_t dLon = static_cast<int32_t>(static_cast<uint32_t>(kb.lon) - static_cast<uint32_t>(ka.lon));
        eastWest = ((dLon < 0 ? -int64_t{dLon} : int64_t{dLon}) * s.cosLow >> 24) - 1;
      } else if (aSeesB || bSeesA) {
        const int32_t dx = EastWestDistance(ka.lat, ka.lon, kb.lat, kb.lon);
        eastWest = dx < 0 ? -int64_t{dx} : int64_t{dx};
      } else {
        continue;
      }
      out[found] = kb.key;
      found += (aSeesB & MayBeWithin(eastWest, forwardLimit)) | (bSeesA & MayBeWithin(eastWest, backwardLimit));
    }
    SearchWorkDone.visited += p - from;
    return found;
  }

  // The partners of A that one of the two directions may test, in list order.
  void WalkBuckets(size_t i) {
    const PairKey& ka = keys_[i];
    // At most every later key is a partner.
    if (partners_.size() < keys_.size()) partners_.resize(keys_.size());
    size_t found = 0;
    const uint16_t shown = ka.inGame ? 0xFFFF : 0;  // what the other side may sense of A
    for (const auto& [side, list] : bucketsBySide_) {
      if (side == ka.side) continue;
      for (const uint16_t index : list) {
        Bucket& b = buckets_[index];
        const bool forward = (ka.search & b.signatures) != 0;
        const bool backward = (ka.signature & b.searches & shown) != 0;
        if (!(forward | backward)) continue;
        // The first member after A (A's index only grows from call to call; the last key stops
        // the walk).
        const uint32_t* const memberKeys = b.keys.data();
        size_t next = b.next;
        while (memberKeys[next] <= i) ++next;
        b.next = next;
        if (next == b.members.size()) continue;
        const int32_t los = ka.band < 17 ? los_[ka.band][b.losBand] : LosRange(ka.band, b.losBand);
        int32_t bound = 0;
        if (forward) bound = ClipLimit(los, (ka.search & b.signatures & 16) != 0, ka.limit);
        if (backward) bound = std::max(bound, ClipLimit(los, (ka.signature & b.searches & 16) != 0, b.maxLimit));
        if (!WithinLimit(static_cast<int64_t>(b.southOf[b.next]) - ka.lat, bound)) continue;
        // For members within the bound north or south of A, the mean latitude of the pair lies in
        // a band whose least cosine bounds the east-west distance from below without a lookup per
        // pair (a 256th is taken off for the table's interpolation).
        const int64_t span = ((int64_t{bound} + 1) * kSliversPerNmLat + 59) / 60;  // WithinLimit(bound)
        const int32_t cosLow = LeastCosine(ka.lat, span);
        const Scan scan{span, cosLow, ClipLimit(los, false, ka.limit), ClipLimit(los, true, ka.limit), los, los + los / 8};
        // Every member is scanned unless the cells can be used: then no member after A lies
        // farther north than the span, every pair within the span in latitude has its east-west
        // distance bounded below by the cosine, and a member farther east or west than reach
        // cannot pass.
        if (!b.cellStart.empty() && lonsPlain_ && cosLow > 0 && static_cast<int64_t>(b.southOf[b.next]) - ka.lat >= -span) {
          const size_t before = found;
          const int64_t reachDu = (int64_t{bound} + 1) * kDuPerNm - kDuPerNm / 2 + 3;
          const int64_t reach = (reachDu << 24) / cosLow + 1;
          const int64_t lo = std::max<int64_t>(int64_t{ka.lon} - reach - b.lonBase, 0);
          const int64_t hi = std::min<int64_t>(int64_t{ka.lon} + reach - b.lonBase, b.lonSpan);
          for (int64_t c = lo >> b.shift; lo <= hi && c <= hi >> b.shift; ++c) {
            const size_t end = b.cellStart[static_cast<size_t>(c) + 1];
            uint32_t& at = b.cellNext[static_cast<size_t>(c)];
            at = static_cast<uint32_t>(FirstAfter(b.cellMembers.data(), at, end, i));
            found += ScanMembers(ka, b.cellMembers.data(), b.cellSouthOf.data(), at, end, scan, &partners_[found]);
          }
          if constexpr (kCheckRecordCaches) {
            // The cells find what the scan of every member finds.
            std::vector<uint32_t> all(b.members.size());
            all.resize(ScanMembers(ka, b.members.data(), b.southOf.data(), b.next, b.members.size(), scan, all.data()));
            std::vector<uint32_t> cells(partners_.begin() + static_cast<std::ptrdiff_t>(before), partners_.begin() + static_cast<std::ptrdiff_t>(found));
            std::sort(cells.begin(), cells.end());
            if (cells != all) RecordCacheMismatch("sweep cells");
          }
        } else {
          found += ScanMembers(ka, b.members.data(), b.southOf.data(), b.next, b.members.size(), scan, &partners_[found]);
        }
      }
    }
    if (found == 0) return;
    const auto first = partners_.begin(), last = first + static_cast<std::ptrdiff_t>(found);
    std::sort(first, last);
    // The walk ends at the first opposed unit beyond the window; only a unit between A and its
    // last partner that lies that far south can end it before a partner.
    size_t end = keys_.size();
    const uint32_t furthest = *(last - 1);
    if (static_cast<int64_t>(MostSouth(i + 1, furthest)) - ka.lat >= window_) {
      for (size_t j = i + 1; j <= furthest; ++j)
        if (Opposed(ka, keys_[j]) && static_cast<int64_t>(keys_[j].lat) - ka.lat >= window_) {
          end = j;
          break;
        }
    }
    for (auto at = first; at != last; ++at) {
      if (*at >= end || TestPair(i, *at) == Step::Stop) break;
    }
  }

  // BaseLOS of the last pair the plain walk would have come to among the walks of keys
  // before end: the last unit A with an opposed unit after it, the first of which lies within
  // the window, and its last opposed unit before the end of its walk.
  void SettleLastLos(size_t end) {
    std::vector<Kind>& kinds = kinds_;
    kinds.clear();
    for (size_t i = keys_.size(); i-- > 0;) {
      const PairKey& ka = keys_[i];
      if (i < end && ka.hasGroup) {
        size_t first = keys_.size();
        for (const Kind& k : kinds) {
          const PairKey probe{nullptr, 0, 0, k.signature, k.search, 0, k.side, k.inGame, 1, 0, 0};
          if (k.first < first && Opposed(ka, probe)) first = k.first;
        }
        if (first < keys_.size() && static_cast<int64_t>(keys_[first].lat) - ka.lat < window_) {
          size_t last = first;
          for (size_t j = first + 1; j < keys_.size(); ++j) {
            if (!Opposed(ka, keys_[j])) continue;
            if (static_cast<int64_t>(keys_[j].lat) - ka.lat >= window_) break;
            last = j;
          }
          BaseLOS = LosRange(ka.band, keys_[last].band);
          return;
        }
      }
      bool known = false;
      for (Kind& k : kinds)
        if (k.side == ka.side && k.inGame == ka.inGame && k.signature == ka.signature && k.search == ka.search) {
          k.first = i;
          known = true;
        }
      if (!known) kinds.push_back({ka.side, ka.inGame, ka.signature, ka.search, i});
    }
  }

  // Units alike for the walk (side, in the game, signature, search), with the nearest key of
  // the kind after the unit looked at.
  struct Kind {
    uint8_t side, inGame;
    uint16_t signature, search;
    size_t first;
  };

  std::vector<PairKey> keys_;
  int64_t window_ = 0;
  int lastLosA_ = -1, lastLosB_ = -1;  // bands of the last pair the plain walk came to
  std::vector<Bucket> buckets_;
  std::vector<int16_t> slots_ = std::vector<int16_t>(256 * 16, -1);  // bucket by side x 16 + band
  std::vector<std::pair<uint8_t, std::vector<uint16_t>>> bucketsBySide_;  // bucket indices by side
  std::vector<std::vector<int32_t>> most_;  // most_[k][j]: greatest Lat of keys j..j + 2^k - 1
  bool mostBuilt_ = false;
  bool lonsPlain_ = false;  // no difference of two keys' Lon wraps
  std::vector<uint8_t> cellOf_;  // the cell of each member of the bucket being divided
  int16_t los_[17][16];  // LosRange by effective band and line-of-sight band
  std::vector<uint32_t> partners_;
  std::vector<Kind> kinds_;
  std::vector<SpecialRegion> regions_;
  bool regionsMayDrop_ = false;
  FetchAhead fetch_;
};

}  // namespace

int16_t Search() {
  ResetForSweep();
  ++SearchWorkDone.sweeps;
  static PairSweep sweep;  // kept with its storage from sweep to sweep
  sweep.Start();
  if (!sweep.Run()) return 1;

  gSettleFetch.Begin();
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    if (!SettleGroup(g)) return 1;

  if (NewContactList) NewContactScroll();
  NewOpMapFlag = true;
  NewTacMapFlag = true;
  return 0;
}

bool ClipOnUnitRange(Unit* s, Unit* t, int32_t d, int32_t* limit) {
  *limit = ClipLimit(BaseLOS, (t->Signature & s->SearchFlags & 16) != 0, s->SearchLimit);
  return d <= *limit;
}

void DetailSearch(Unit* s, Unit* t, int32_t range, int32_t bearing, int tb) {
  ++SearchWorkDone.tested;
  const int32_t nm = DU_NM(range);
  SearchRange = static_cast<uint16_t>(nm < 0 ? 0 : nm > 65535 ? 65535 : nm);
  SearchBearing = static_cast<uint16_t>(Degrees360(SliverDeg(bearing)));
  Method = DataKnown = 0;
  if (t->RngMax < SearchRange) t->RngMax = static_cast<int16_t>(SearchRange);

  int32_t visual = 0, esm = 0;
  int passive = 0, zoneMin = 0, zoneMax = 0;
  const bool sonar = (s->SearchFlags & 0xF00) && s->Speed < 26 && t->Band < 11;
  if (t->Type != 'T') {
    if (!Visual(s, t, &visual)) {
      if ((s->SearchFlags & 32) && (t->Signature & 16)) ESM(t, &esm, WeatherOf(s));
      bool radar = false;
      if ((s->Signature & 16) && tb >= 6 && t->Size != 0) radar = Radar(s, t, tb);
      if (!radar) {
        if ((s->SearchFlags & 4) && tb >= 6) IR(s, t, tb);
        if (s->SearchFlags & t->Signature & 128) MAD(s, t, range);
        if (sonar) Sonar(s, t, &passive, &zoneMin, &zoneMax);
      }
    }
  } else if (sonar) {
    Sonar(s, t, &passive, &zoneMin, &zoneMax);
  }

  // Identification of aircraft by eye.
  if (DataKnown && (s->SearchFlags & 8) && t->Band >= 11 && (DataKnown & 0x78) != 0x78 && s->Group) {
    const int32_t vis = s->Group->Visibility;
    const int32_t reach = t->Size == 3 ? vis * 38 / 100 : t->Size == 2 ? vis * 16 / 100 : -1;
    if (reach >= 0 && SearchRange <= reach && CourseBracket(s->Course, 30, SearchBearing)) {
      DataKnown |= (DataKnown + 8) & 0x78;
      if ((DataKnown & 0x70) == 0x70) DataKnown |= 0x100;
    }
  }

  const bool mad = (Method & 128) != 0;
  if (DataKnown) {
    t->Known |= DataKnown;
    t->Methods |= Method;
    if (Method != 0x4000) t->SeenNoCz |= 1;
    t->Seen |= 1;
    if (!IsExact(t)) {
      if ((t->Known & 3) && (DataKnown & 1)) {
        if (t->BrgLo < 0) {
          t->BrgLo = t->BrgHi = static_cast<int16_t>(SearchBearing);
        } else {
          const int side = Bracket(SearchBearing, t->BrgLo, t->BrgHi);
          if (side < 0) t->BrgLo = static_cast<int16_t>(SearchBearing);
          if (side > 0) t->BrgHi = static_cast<int16_t>(SearchBearing);
          if ((t->BrgHi + 360 - t->BrgLo) % 360 > 6) t->Known |= 7;
        }
      }
    } else {
      t->BrgLo = t->BrgHi = static_cast<int16_t>(SearchBearing);
      t->RngErr = 0;
    }
    if (IsExact(t)) {
      if (s->Group && s->Group->ClosestFix > SearchRange)
        s->Group->ClosestFix = static_cast<int16_t>(SearchRange);
    } else {
      int32_t e = zoneMax < esm ? zoneMax : esm;
      if (e == 0 && passive != 0) e = passive;
      if (e != 0) e = e < passive ? e : passive;
      int32_t err = e - SearchRange;
      if (err < 0) err = 0;
      if (mad) err = 1;
      if (t->RngErr == 0 || t->RngErr > err) t->RngErr = static_cast<int16_t>(err);
    }
    if (!t->Region && t->Seen == 1) AddNewContact(s, t);
  }
  if (!IsExact(t)) {
    int32_t m = SearchRange - (zoneMin > visual ? zoneMin : visual);
    if (mad && m >= 0) m = 1;
    if (t->RngMin == 0 || t->RngMin > m) t->RngMin = static_cast<int16_t>(m);
  }
}

// --- Sensor tests -------------------------------------------------------------------------------

int16_t Visual(Unit* s, Unit* t, int32_t* v) {
  *v = 0;
  const int32_t d = (s->SearchFlags & 2) ? 3 : Day;
  const int16_t light = static_cast<int16_t>(VisTable[WeatherOf(s)] * (s->Group ? s->Group->Visibility : 0));
  const int32_t base = light / 3 * d / 100;
  const int32_t range = SearchRange;
  if (BaseLOS > 0) {
    int32_t k = -1;
    if (t->Band >= 14) {
      k = 50;
    } else if (t->Band >= 11) {
      if (t->Size == 3) k = 6;
      else if (t->Size == 2) k = 3;
      else return 0;
    } else if (t->Band >= 6) {
      if (s->Band >= 11) k = Clamp(t->Speed, 10, 35);
      else k = BaseLOS * 3 / 4;
    } else if (range < 6) {
      int32_t p = (30 - range * range - 5 * SeaStateOf(s)) * d / 3;
      if (p < 1) p = range <= 3 ? 1 : 0;
      if (Draw(100) < p) {
        Method |= 1;
        DataKnown |= 0x17;
        return 0;
      }
    }
    if (t->Band >= 6 && k >= 0) {
      const int32_t seen = (base * k + 128) / 256;
      if (seen >= range) {
        *v = seen;
        Method |= 1;
        if (s->Signature & 16) Method |= 16;
        DataKnown |= 0x1F7;
        return 1;
      }
    }
  }
  // A snorkelling submarine sighted from the air in full daylight.
  if (s->Band >= 11 && Day == 3 && t->Band == 5 && range <= (base * 5 + 128) / 256) {
    const int sea = SeaStateOf(s);
    const int32_t groupSpeed = t->Group ? t->Group->Speed : 0;
    if ((s->Band < 13 && sea < 6) ||
        (s->Band < 14 && sea < 4 && groupSpeed * 3 > SubTopSurfacedSpeed(t) * 2)) {
      Method |= 1;
      DataKnown |= 0x17;
    }
  }
  return 0;
}

void ESM(Unit* t, int32_t* v, int weather) {
  *v = (esmTable[Clamp(weather, 0, 3)] * BaseLOS + 128) / 256;
  if (SearchRange > *v) return;
  const int r = Draw(100);
  if (r < t->AirRadarPct || r < t->SurfRadarPct) {
    Method |= 32;
    DataKnown |= 0x371;
  }
}

bool Radar(Unit* s, Unit* t, int tb) {
  int32_t reach = (RadarTable[WeatherOf(s)] * BaseLOS + 128) / 256;
  const int scale = t->Group ? t->Group->RadarScale : 4;
  if (scale < 4) reach = scale * reach / 4;
  if (SearchRange > reach) return false;
  const int r = Draw(100);
  const bool painted = (t->Flags & 2) != 0;
  const int n = Clamp(t->Size, 1, 3);
  const int32_t sr = s->SurfRadarRange[n - 1];
  int32_t ar = s->AirRadarRange[n - 1];
  bool detected = false;
  if (sr != 0 && tb < 13 && SearchRange <= sr && (painted || r < s->SurfRadarPct)) {
    detected = true;
  } else if (ar != 0) {
    const bool ok = painted || r < s->AirRadarPct;
    if (s->Band < 11) {
      if (tb < 12) ar /= 20;
      detected = ok && ar > SearchRange;
    } else if (tb >= 11) {
      const int diff = tb - s->Band;
      if (!(s->AirRadarBits & 16) && diff != 0 && diff != 1) ar /= 2;
      detected = ok && ar > SearchRange &&
                 ((s->AirRadarBits & 8) || CourseBracket(s->Course, 60, SearchBearing));
    }
  }
  if (!detected) return false;
  Method |= 16;
  DataKnown |= 7;
  if ((s->AirRadarBits & 64) && !(s->AirRadarBits & 32)) DataKnown |= 8;
  // Identification by the target's own band: a boat at band 5 counts as below the surface here.
  DataKnown |= t->Band < 6 ? 16 : 48;
  return true;
}

void IR(Unit* s, Unit* t, int tb) {
  const uint8_t kinds = s->IrKinds;
  bool qualifies = false;
  if (kinds & 2) {
    qualifies = tb < 11;
  } else if (kinds & 4) {
    qualifies = tb >= 6 && tb <= 12;
  } else if (kinds & 1) {
    const int sb = EffectiveBand(s->Band);
    const int t2 = tb == 11 ? 12 : tb, s2 = sb == 11 ? 12 : sb;
    qualifies = tb >= 11 && std::abs(t2 - s2) <= 1 && CourseBracket(s->Course, 30, SearchBearing);
  }
  if (!qualifies) return;
  const int32_t reach = (irTable[WeatherOf(s)] * BaseLOS * 3 + 128) / 1024;
  const int32_t k = ((kinds & 2) && (DataKnown & 1)) ? 35 : 20;
  int32_t limit = t->Size * k / 3;
  if (limit > reach) limit = reach;
  if (SearchRange > limit) return;
  Method |= 4;
  DataKnown |= 0x11;
  if (t->Type == 'S' || t->Type == 'C') DataKnown |= 0x30;
}

void MAD(Unit* s, Unit* t, int32_t range) {
  int32_t radius = 0;
  if (t->Band == 3) radius = 3105;
  else if (t->Band == 4 || t->Band == 5) radius = 6211;
  else return;
  bool detected = range <= radius;
  if (!detected && range <= s->SpeedDU / 120) {
    int32_t angle = std::abs(Degrees360(s->Course) - Degrees360(SearchBearing));
    if (angle > 180) angle = 360 - angle;
    if (angle < 90) {
      const int64_t miss = static_cast<int64_t>(range) * isin(DegSliver(static_cast<int16_t>(angle))) / 32768;
      detected = miss <= radius;
    }
  }
  if (!detected) return;
  Method |= 128;
  DataKnown |= 0x12;
}

bool IsInSpecialRegion(int32_t lat, int32_t lon, const SpecialRegion* r) {
  return lat >= r->LatMin && lat <= r->LatMax && lon >= r->LonMin && lon <= r->LonMax;
}

bool CheckSensorRegion(Unit* t, SpecialRegion* region, uint16_t kind) {
  if (!t->Group || t->Group->Side == region->Side || !IsInSpecialRegion(t->Lat, t->Lon, region))
    return false;
  const int32_t spread = region->Range / 4;
  const int32_t j = Draw(spread);
  bool detected;
  int32_t estimate;
  if (kind == 0x1000) {
    detected = SonoBuoy(t, region);
    estimate = region->Range + j;
  } else {
    const int32_t r = Draw(25000);
    detected = r >= 10000 && r < 10000 + (region->Sensitivity - 3) / 4;
    estimate = region->Range + Draw(21) - 10;
  }
  if (!detected) return false;
  Method = kind;
  t->Methods |= kind;
  t->Seen |= 1;
  if (kind == 0x1000 && (t->Flags & 0x40)) {
    DataKnown = 0x77;
  } else {
    DataKnown = 0x72;
    estimate /= 2;
    if (t->RngMin == 0 || t->RngMin > estimate) t->RngMin = static_cast<int16_t>(estimate);
    if (t->RngErr == 0 || t->RngErr > t->RngMin) t->RngErr = t->RngMin;
  }
  t->Known |= DataKnown;
  t->Flags |= 64;
  SearchRange = SearchBearing = 0;
  if (t->RngMax == 0) t->RngMax = static_cast<int16_t>(estimate + estimate / 4);
  if (!t->Region && t->Seen == 1) AddNewContact(nullptr, t);
  return true;
}

bool CheckSonobuoys(Unit* t) {
  int count = 0;
  for (SpecialRegion** link = &SonobuoyRegionHead; *link;) {
    SpecialRegion* field = *link;
    ++count;
    if (field->Expiry < GameTime || count > 768) {
      *link = field->Next;
      DisposPtr(field);
      continue;
    }
    if (CheckSensorRegion(t, field, 0x1000)) return true;
    link = &field->Next;
  }
  return false;
}

bool CheckSosus(Unit* t) {
  for (SpecialRegion& line : SOSUS)
    if (CheckSensorRegion(t, &line, 0x2000)) return true;
  return false;
}

bool CourseBracket(int32_t heading, int32_t width, int32_t bearing) {
  int32_t diff = Degrees360(bearing - heading);
  if (diff > 180) diff = 360 - diff;
  return diff <= width;
}

int Bracket(int32_t b, int32_t lo, int32_t hi) {
  const bool inside = hi >= lo ? (b > lo && b < hi) : (b >= lo || b <= hi);
  if (inside) return 0;
  const int32_t fromHi = Degrees360(b - hi);
  const int32_t toLo = Degrees360(lo - b);
  return fromHi >= toLo ? -1 : 1;
}

void SetGroupAlert(Group* g) {
  const int32_t cf = g->ClosestFix;
  if (cf < 500 && g->Alert != 2) {
    g->Alert = 2;
    g->AlertTimer = 600;
  } else if (cf >= 750 || g->Alert == 1 || (g->Alert != 0 && g->AlertTimer != 0)) {
    if (g->AlertTimer == 0) {
      if (g->Alert != 2) {
        g->Alert = 0;
      } else {
        g->Alert = 1;
        g->AlertTimer = 600;
      }
    }
  } else {
    g->Alert = 1;
    g->AlertTimer = 600;
  }
}

void AddNewContact(Unit* detector, Unit* target) {
  if (StaffFunctions[0] || !target || !target->Group || target->Group->Side == FriendlySide) return;
  NewContact* c = alloc_NewContact();
  c->Target = target;
  c->Detector = detector;
  c->Range = SearchRange;
  c->Bearing = SearchBearing;
  c->Method = Method;
  c->Known = DataKnown;
  c->Next = NewContactList;
  NewContactList = c;
}

// --- Contact estimates -----------------------------------------------------------------------------

int32_t AverageBearing(int32_t a, int32_t b) {
  if (b < a) b += 360;
  int32_t m = (a + b) / 2;
  if (m > 360) m -= 360;
  return m;
}

void CalculateUnitUncertainty(Unit* u) {
  const int32_t brg = u->BrgLo > 0 ? DegSliver(static_cast<int16_t>(AverageBearing(u->BrgLo, u->BrgHi)))
                                   : DegSliver(180);
  const int32_t rmax = NM_DU(u->RngMax);
  const int q = u->Known & 3;
  int32_t drift[4] = {0, 0, 0, 0};
  bool alone = false;     // made from this sweep's measurements alone
  bool keepEst = false;   // the estimated position stays as it was
  URegion* r = u->Region;
  if (r) {
    drift[0] = Distance(u->EstLon, u->EstLat, r->Lon[0], r->Lat[0]);
    drift[2] = Distance(u->EstLon, u->EstLat, r->Lon[2], r->Lat[2]);
    int32_t cLon, cLat;
    Midpoint(r->Lon[0], r->Lat[0], r->Lon[2], r->Lat[2], &cLon, &cLat);
    drift[1] = Distance(cLon, cLat, r->Lon[1], r->Lat[1]);
    drift[3] = Distance(cLon, cLat, r->Lon[3], r->Lat[3]);
  } else if (!(u->Seen & 2)) {
    if (q == 0) {
      u->Contact = 0;
      return;
    }
    r = u->Region = alloc_URegion();
    alone = true;
  } else {
    r = u->Region = alloc_URegion();
    keepEst = true;
  }

  if (!alone) {
    const int32_t g = NM_DU(u->MaxSpeed) / 128;
    bool beyond = false;
    for (int32_t& d : drift) {
      d += g;
      if (d > rmax / 2) beyond = true;
    }
    if (!keepEst && u->Seen == 0 && beyond) {
      DropContact(u);
      return;
    }
  }

  int32_t m[4] = {NM_DU(u->RngMin), 0, 0, 0};
  if (q != 0) {
    m[2] = NM_DU(u->RngErr);
    int32_t w = 0;
    if (u->Known & 1) w = static_cast<int32_t>(static_cast<int64_t>(rmax) * 1428 / 32768);
    if ((u->Known & 4) && (w == 0 || w > m[2])) w = m[2];
    m[1] = m[3] = w;
    if (!keepEst) {
      const int64_t east = static_cast<int64_t>(w) * isin(brg) / 32768 / 2;
      const int64_t south = -static_cast<int64_t>(w) * icos(brg) / 32768 / 2;
      u->EstLon = static_cast<int32_t>(static_cast<uint32_t>(u->Lon) +
                                       static_cast<uint32_t>(WideSignedDraw(static_cast<int32_t>(east))));
      u->EstLat = static_cast<int32_t>(static_cast<uint32_t>(u->Lat) +
                                       static_cast<uint32_t>(WideSignedDraw(static_cast<int32_t>(south))));
    }
  }

  int32_t d[4];
  for (int i = 0; i < 4; ++i) d[i] = alone || (m[i] != 0 && m[i] <= drift[i]) ? m[i] : drift[i];

  r->Lon[0] = r->Lon[2] = u->EstLon;
  r->Lat[0] = r->Lat[2] = u->EstLat;
  NewPos(&r->Lon[2], &r->Lat[2], brg, d[2]);
  NewPos(&r->Lon[0], &r->Lat[0], brg + kSliver180, d[0]);
  int32_t cLon, cLat;
  Midpoint(r->Lon[0], r->Lat[0], r->Lon[2], r->Lat[2], &cLon, &cLat);
  r->Lon[1] = r->Lon[3] = cLon;
  r->Lat[1] = r->Lat[3] = cLat;
  NewPos(&r->Lon[1], &r->Lat[1], brg - kSliver90, d[1]);
  NewPos(&r->Lon[3], &r->Lat[3], brg + kSliver90, d[3]);
}

void CalculateGroupUncertainty(Group* g) {
  if (!g) return;
  const bool heldBefore = g->Known != 0 || g->Region != nullptr;
  int64_t sumLon = 0, sumLat = 0;
  int32_t n = 0;
  URegion box;
  bool haveBox = false;
  for (const Unit* u = g->Units; u; u = u->GroupNext) {
    if (IsExact(u)) {
      sumLon += u->Lon;
      sumLat += u->Lat;
      ++n;
      continue;
    }
    if (n != 0 || !u->Region) continue;
    const URegion& r = *u->Region;
    if (!haveBox) {
      int k = 0;
      for (int i = 1; i < 4; ++i)
        if (r.Lat[i] < r.Lat[k]) k = i;
      for (int i = 0; i < 4; ++i) {
        box.Lon[i] = r.Lon[(i + k) % 4];
        box.Lat[i] = r.Lat[(i + k) % 4];
      }
      haveBox = true;
      continue;
    }
    for (int i = 0; i < 4; ++i) {
      int slot = -1;
      if (r.Lat[i] < box.Lat[0]) slot = 0;
      else if (r.Lat[i] > box.Lat[2]) slot = 2;
      else if (r.Lon[i] > box.Lon[1]) slot = 1;
      else if (r.Lon[i] < box.Lon[3]) slot = 3;
      if (slot >= 0) {
        box.Lon[slot] = r.Lon[i];
        box.Lat[slot] = r.Lat[i];
      }
    }
  }

  if (n > 0) {
    g->EstLon = static_cast<int32_t>(sumLon / n);
    g->EstLat = static_cast<int32_t>(sumLat / n);
    g->Known = 2;
  }
  if (n == 0 && haveBox) {
    if (!g->Region) g->Region = alloc_URegion();
    *g->Region = box;
    g->Known = 4;
  } else {
    free_URegion(g->Region);
    g->Region = nullptr;
    if (g == ActGroupPtr && ActiveWindow == kGroupWindowActive && n > 0) new_mini_report(nullptr);
    if (n == 0) {
      // Told once: only when the group was held when the sweep came to it.
      if (heldBefore && g->Side == EnemySide && g->ShownType != 'R') LoseContact(g);
      g->Known = 0;
      // The repaint with the message came while the group was still held: redraw the Group
      // window so that its symbol goes.
      if (heldBefore) NewOpMapFlag = true;
    }
  }
  if (g->Known != 0 && g->Side != FriendlySide) g->ShownType = get_group_type(g, 1);
}

void ProcessTorpCounterfire(Unit* torpedo) {
  if (!torpedo || !torpedo->Missile) return;
  Unit* launcher = torpedo->Missile->Launcher;
  Unit* target = torpedo->Missile->Target;
  if (!IsValidPtr(launcher) || !IsValidPtr(target) || !launcher->Group || !target->Group) return;
  if (launcher->Contact != 0) return;
  if (launcher->Type != 'S' && launcher->Type != 'C' && launcher->Type != 'U') return;

  const uint8_t held = launcher->Contact;
  launcher->Contact = 2;
  uint8_t* plan = AttackDoctrine(target->Group, launcher->Group, 3);
  launcher->Contact = held;
  if (!plan) return;

  bool yes = true;
  if (!torpedo->Group || torpedo->Group->Side != FriendlySide) {
    int32_t reciprocal = torpedo->Course + 180;
    if (reciprocal > 359) reciprocal -= 360;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Sir, we have an incoming enemy torpedo bearing %d degrees, should we counter-fire a "
                  "torpedo down that bearing?",
                  static_cast<int>(reciprocal));
    yes = Staff(FriendlySide, 0x602, 0, text, torpedo) != 0;
    CleanUpAfterStaff();
  }
  if (yes && IsValidPtr(target) && IsValidPtr(target->Group))
    PostSeavaneEvent(target->Group, static_cast<int8_t>(kWholeGroup), kEvAttack, plan, kEventNow, 0);
  else
    DisposPtr(plan);
}
