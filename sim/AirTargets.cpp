#include "sim/AirTargets.h"

#include <vector>

#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

bool IsAircraft(const Unit* u) { return u->Type == 'A' || u->Type == 'H'; }

// Order of candidates: range first, then group id and unit number for targets at one range.
int64_t Key(const Unit* u, int32_t nm) {
  const Group* g = u->Group;
  const uint8_t a = g ? static_cast<uint8_t>(g->Id[0]) : 0, b = g ? static_cast<uint8_t>(g->Id[1]) : 0;
  return (int64_t{nm} << 24) | (int64_t{a} << 16) | (int64_t{b} << 8) | u->Number;
}

int32_t RangeNm(const Unit* from, const Unit* to) {
  int32_t du = 0, bearing = 0;
  FindRangeBearing(from->Lat, from->Lon, to->Lat, to->Lon, &du, &bearing);
  return DU_NM(du);
}

// Whether the unit is an air target at all: an aircraft, or a missile still flying at a
// surface target that the defender may yet stop.
bool Candidate(const Unit* u, const Unit* defender) {
  if (!(u->Contact & 2)) return false;
  if (IsAircraft(u)) return u->Air != nullptr;
  if (u->Type != 'M' || !u->Missile || u->AirState >= 8) return false;
  const MissileRec* r = u->Missile;
  if (r->Target && is_sinking(r->Target)) return false;
  return !(r->SeekerDelay < 15 && r->Target != defender);
}

// A unit of the master list's groups and the group it was listed under.
struct Listed {
  Unit* unit;
  const Group* group;
};

// The units the searches below can take, each list in the order of the plain walk (groups in
// list order, each group's units in turn): the aircraft, helicopters and missiles (the only
// air targets), and the units of missile groups (the only salvos in flight). A unit's kind and
// the lists change only with RecordListChanges; sides, states and places are read at use.
struct AirUnits {
  std::vector<Listed> targets;
  std::vector<Listed> salvos;
  uint64_t madeAt = 0;
  bool made = false;
};

const AirUnits& KeptAirUnits() {
  static AirUnits kept;
  if (kept.made && kept.madeAt == RecordListChanges) return kept;
  kept.targets.clear();
  kept.salvos.clear();
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      if (IsAircraft(u) || u->Type == 'M') kept.targets.push_back({u, g});
      if (g->Type == 'M') kept.salvos.push_back({u, g});
    }
  kept.madeAt = RecordListChanges;
  kept.made = true;
  return kept;
}

// Calls visit(unit, group) for the units of the groups of the master list, in list order: the
// kept units of the list (one of the lists above) or, with plain, every unit.
template <typename Visit>
void ForEachUnit(const std::vector<Listed>* kept, Visit visit) {
  if (kept) {
    for (const Listed& l : *kept) visit(l.unit, l.group);
    return;
  }
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next)
    for (Unit* u = g->Units; u; u = u->GroupNext) visit(u, g);
}

int32_t CountSalvos(const Unit* launcher, const Unit* target, const std::vector<Listed>* kept) {
  const uint8_t side = launcher->Group->Side;
  int32_t n = 0;
  ForEachUnit(kept, [&](const Unit* w, const Group* g) {
    if (g->Type != 'M' || g->Side != side) return;
    if (w->Missile && w->AirState >= 8 && w->Missile->Launcher == launcher && w->Missile->Target == target)
      n += w->Missile->Salvo;
  });
  return n;
}

}  // namespace

int32_t SalvosAimedAt(const Unit* launcher, const Unit* target) {
  if (!launcher || !target || !launcher->Group) return 0;
  const int32_t n = CountSalvos(launcher, target, &KeptAirUnits().salvos);
  if constexpr (kCheckRecordCaches)
    if (CountSalvos(launcher, target, nullptr) != n) RecordCacheMismatch("SalvosAimedAt");
  return n;
}

namespace {

Unit* NearestAirTarget(Unit* d, Unit* previous, int32_t reach, const std::vector<Listed>* kept) {
  const uint8_t side = d->Group->Side == 0 ? 1 : 0;
  const int64_t after = previous && IsValidPtr(previous) ? Key(previous, RangeNm(d, previous)) : -1;
  const int32_t close = reach / 4 < 20 ? reach / 4 : 20;
  // A range is never shorter than the difference in latitude: a unit farther north or south
  // than the reach (with a margin for rounding) is out of reach without working out its range.
  const int64_t latitudeReach = int64_t{NM_DU(static_cast<int16_t>(reach < 32000 ? reach + 2 : 32767))} * 102 / 100;
  Unit* best = nullptr;
  int64_t bestKey = INT64_MAX;
  ForEachUnit(kept, [&](Unit* u, const Group* g) {
    if (g->Side != side || u == previous || !Candidate(u, d)) return;
    const int64_t dLat = int64_t{d->Lat} - u->Lat;
    if (dLat > latitudeReach || -dLat > latitudeReach) return;
    const int32_t r = RangeNm(d, u);
    if (r > reach) return;
    const int64_t key = Key(u, r);
    if (key <= after || key >= bestKey) return;
    // Enough already flying at it: left alone unless it is close.
    const int32_t size = IsAircraft(u) ? u->Air->Count : u->Missile->Salvo;
    if (SalvosAimedAt(d, u) >= size) {
      const bool atMe = u->Type == 'M' && u->Missile->Target == d && r < 10;
      if (!atMe && r >= close) return;
    }
    best = u;
    bestKey = key;
  });
  return best;
}

}  // namespace

Unit* FindAirTarget(Unit* d, Unit* previous) { return IsValidPtr(d) ? FindAirTargetOfLive(d, previous) : nullptr; }

Unit* FindAirTargetOfLive(Unit* d, Unit* previous) {
  if constexpr (kCheckRecordCaches)
    if (!IsValidPtr(d)) RecordCacheMismatch("FindAirTargetOfLive");
  if (!d->Group) return nullptr;
  const int32_t reach = d->AirRange / 10;
  if (reach <= 0) return nullptr;
  Unit* best = NearestAirTarget(d, previous, reach, &KeptAirUnits().targets);
  if constexpr (kCheckRecordCaches)
    if (NearestAirTarget(d, previous, reach, nullptr) != best) RecordCacheMismatch("FindAirTarget");
  return best;
}
