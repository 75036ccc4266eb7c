#include "sim/Doctrine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "combat/AttackPlanning.h"
#include "combat/WeaponReach.h"
#include "combat/SensorState.h"
#include "sim/EventHandlers.h"
#include "sim/MovementOrders.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

// --- AI order record -------------------------------------------------------------------------

bool DecodeAIOrder(EventData d, AIOrder* out) {
  if (!out || !d.data || d.len < kAIOrderSize) return false;
  std::memcpy(out->TargetId, d.data + kAIOrderTargetId, 4);
  uint16_t range = 0;
  uint32_t course = 0, lat = 0, lon = 0;
  data_u8(d, kAIOrderKind, &out->Kind);
  data_u8(d, kAIOrderState, &out->State);
  data_u16(d, kAIOrderRange, &range);
  data_u16(d, kAIOrderKnots, &out->Knots);
  data_u32(d, kAIOrderCourse, &course);
  data_u32(d, kAIOrderLat, &lat);
  data_u32(d, kAIOrderLon, &lon);
  out->Range = static_cast<int16_t>(range);
  out->Course = static_cast<int32_t>(course);
  out->Lat = static_cast<int32_t>(lat);
  out->Lon = static_cast<int32_t>(lon);
  return true;
}

bool EncodeAIOrder(const AIOrder& order, EventData d) {
  if (!d.data || d.len < kAIOrderSize) return false;
  std::memcpy(d.data + kAIOrderTargetId, order.TargetId, 4);
  put_u8(d, kAIOrderKind, order.Kind);
  put_u8(d, kAIOrderState, order.State);
  put_u16(d, 6, 0);
  put_u16(d, kAIOrderRange, static_cast<uint16_t>(order.Range));
  put_u16(d, kAIOrderKnots, order.Knots);
  put_u32(d, kAIOrderCourse, static_cast<uint32_t>(order.Course));
  put_u32(d, kAIOrderLat, static_cast<uint32_t>(order.Lat));
  put_u32(d, kAIOrderLon, static_cast<uint32_t>(order.Lon));
  return true;
}

uint8_t* NewAIOrder(const AIOrder& order) {
  const EventData d = NewPayload(kAIOrderSize);
  if (d.data) EncodeAIOrder(order, d);
  return d.data;
}

// --- Helpers ----------------------------------------------------------------------------------

namespace {

bool IsBaseLetter(char t) { return t == 'a' || t == 'b' || t == 'p' || t == 'c'; }
bool IsAirLetter(char t) { return t == 'A' || t == 'H'; }
bool IsShipLetter(char t) { return t == 'S' || t == 'C'; }
bool IsWeaponLetter(char t) { return t == 'M' || t == 'T'; }

uint8_t OtherSide(uint8_t side) { return side == 0 ? 1 : 0; }

bool Afloat(const Group* g) { return g && g->Units && !is_sinking(g->Units); }

int32_t RangeDU(const Group* a, const Group* b) {
  int32_t range = 0, bearing = 0;
  FindRangeBearing(a->Lat, a->Lon, b->Lat, b->Lon, &range, &bearing);
  return range;
}

int32_t Draw(int32_t n) { return AbsL(Random()) % n; }

// The computer's doctrine is for the side the player does not command.
bool IsComputers(const Group* g) { return g->Side == EnemySide; }

// The course away from a bearing: the bearing plus half a turn, kept within one turn.
int32_t AwayFrom(int32_t bearing) {
  int32_t c = bearing + kSliver180;
  if (c > kSliver360) c -= kSliver360;
  return c;
}

// The torpedo's target unit, when the contact is a torpedo group with a first unit aimed.
Unit* TorpedoTarget(const Group* c) {
  const Unit* t = c->Units;
  return t && t->Missile ? t->Missile->Target : nullptr;
}

void PostAttack(Group* g, uint8_t* plan) {
  if (plan) PostSeavaneEvent(g, static_cast<int8_t>(kWholeGroup), kEvAttack, plan, kEventNow, 0);
}

// The surface group's plan against a contact: ships by missiles, else guns; submarines by
// stand-off weapons, else other ASW weapons and torpedoes.
uint8_t* SurfacePlan(Group* g, Group* c) {
  if (c->Type == 'U') {
    uint8_t* plan = AttackDoctrine(g, c, kAttackStandOffAsw);
    return plan ? plan : AttackDoctrine(g, c, kAttackAsw);
  }
  uint8_t* plan = AttackDoctrine(g, c, kAttackAntiShip);
  return plan ? plan : AttackDoctrine(g, c, kAttackGunImpact);
}

// The submarine's plan: stand-off ASW at submarines, missiles at ships, else torpedoes.
uint8_t* SubmarinePlan(Group* g, Group* c) {
  uint8_t* plan = AttackDoctrine(g, c, c->Type == 'U' ? kAttackStandOffAsw : kAttackAntiShip);
  return plan ? plan : AttackDoctrine(g, c, kAttackTorpedo);
}

// A submarine shows itself by firing: it attacks only while the other side holds it exactly.
void PostSubmarineAttack(Group* g, Group* c) {
  if (g->Known & 2) PostAttack(g, SubmarinePlan(g, c));
}

// A new record for group g against contact c, made from g's present speed, course and place.
AIOrder OrderAgainst(const Group* g, const Group* c, uint8_t kind, uint8_t state, int16_t range) {
  AIOrder o;
  std::memcpy(o.TargetId, c->Id, 4);
  o.Kind = kind;
  o.State = state;
  o.Range = range;
  o.Knots = g->Speed;
  o.Course = g->CourseSliver;
  o.Lat = g->Lat;
  o.Lon = g->Lon;
  return o;
}

// What a group decides about a torpedo group among its contacts: evade one that homes on a
// unit of its own (a full-speed order 5 s from now and an evasion record due about when the
// torpedo arrives), and ignore one aimed elsewhere for a while.
void DecideTorpedo(Group* g, Group* c, uint8_t* kind, uint8_t* state, int32_t* delay) {
  const Unit* target = TorpedoTarget(c);
  if (!(target && target->Group == g)) {
    *state = kAIPause;
    return;
  }
  *delay = static_cast<int32_t>(static_cast<uint32_t>(c->Units->Missile->Expiry) - static_cast<uint32_t>(GameTime));
  if (!NotAlreadyEvading(g)) return;
  *kind = kAITorpedoEvasion;
  *state = kAIEvade;
  *delay += Draw(60) - 30;
  PostSeavaneEvent(g, static_cast<int8_t>(kWholeGroup), kEvAltSpeed,
                   NewAltSpeedOrder(static_cast<uint16_t>(g->MaxSpeed), kKeep8, kKeep8), kEventCountdown, 5);
}

// Whether a weapon of g already flies at c; the test is skipped one time in 32.
bool AttackFlying(Group* g, Group* c) { return Draw(32) != 0 && IsAttacking(g, c); }

// Range in nm and bearing from g to the record's target, or to the record's stored position
// when the target is gone.
void MeasureOrder(const Group* g, const Group* c, const AIOrder& r, int32_t* nm, int32_t* bearing) {
  int32_t range = 0;
  if (c)
    FindRangeBearing(g->Lat, g->Lon, c->Lat, c->Lon, &range, bearing);
  else
    FindRangeBearing(g->Lat, g->Lon, r.Lat, r.Lon, &range, bearing);
  *nm = DU_NM(range);
}

// State 1: close the target at kts until within the record's range + 10 nm.
void CloseTarget(Group* g, Group* c, AIOrder* r, int32_t d, int16_t kts) {
  if (!c) {
    r->State = kAIDone;
    return;
  }
  if (r->Range + 10 >= d) {
    r->State = kAIAttack;
    return;
  }
  const int32_t course = InterceptAngle(g->Lat, g->Lon, c->Lat, c->Lon, NM_DU(kts), c->SpeedDU,
                                        c->CourseSliver, nullptr);
  if (course < 0) {
    r->State = kAIPauseLong;
    r->Range = 100;
    return;
  }
  SetGroupSlivers(g, course);
  SetGroupKts(g, kts);
}

// The groups of the slice to which a phase applies, walked with the next group taken first.
template <typename Visit>
void ForSlice(bool (*applies)(const Group*), Visit visit) {
  for (Group* g = StartGroup; g && g != EndGroup;) {
    Group* next = g->Next;
    if (applies(g)) visit(g);
    g = next;
  }
}

// The contacts step shared by ships and submarines: a record per contact without one.
template <typename Existing, typename Decide>
void ContactsStep(Group* g, Existing existing, Decide decide) {
  for (Group* c = HaveContact(g, nullptr); c; c = HaveContact(g, c)) {
    if (!(c->Type == 'S' || c->Type == 'U' || c->Type == 'C' || c->Type == 'T')) continue;
    WR.Attacker = g;
    WR.Target = c;
    if (HaveAIOrders(g, c, nullptr)) {
      if (Draw(48) == 0 && !IsAttacking(g, c)) existing(g, c);
      continue;
    }
    uint8_t kind = kAIDoctrine, state = kAIDone;
    int32_t delay = 0;
    int16_t range = 0;
    if (c->Type == 'T')
      DecideTorpedo(g, c, &kind, &state, &delay);
    else
      decide(g, c, &state, &delay, &range);
    if (state != kAIDone) PostAIOrder(g, OrderAgainst(g, c, kind, state, range), static_cast<uint32_t>(delay));
  }
}

// The orders step shared by ships and submarines: each record of g, changed in place.
template <typename Step>
void OrdersStep(Group* g, Step step) {
  for (SeavaneEvent* e = HaveAIOrders(g, nullptr, nullptr); e; e = HaveAIOrders(g, nullptr, e)) {
    const EventData data = SeavaneEventData(e);
    AIOrder r;
    if (!DecodeAIOrder(data, &r)) continue;
    // A computer air strike still waiting for its aircraft is the air doctrine's; once
    // launched it counts as keeping at range 0.
    if (r.Kind == kAIAirStrike && r.State != kAIKeepRange) continue;
    Group* c = IdtoGroupPtr(r.TargetId);
    if (c && !IsValidGroup(c)) c = nullptr;
    WR.Attacker = g;
    WR.Target = c;
    int32_t d = 0, b = 0;
    MeasureOrder(g, c, r, &d, &b);
    if (r.Kind == kAIAirStrike) r.Range = 0;
    const AIOrder before = r;
    if (r.State == kAIPause || r.State == kAIPauseLong)
      r.State = kAIDone;  // a pause ends at the next visit
    else
      step(g, c, &r, d, b);
    // Only what the step changed is written back: a kind-2 record keeps its strike handle.
    if (r.State != before.State) put_u8(data, kAIOrderState, r.State);
    if (r.Range != before.Range && r.Kind != kAIAirStrike)
      put_u16(data, kAIOrderRange, static_cast<uint16_t>(r.Range));
    if (r.Knots != before.Knots) put_u16(data, kAIOrderKnots, r.Knots);
  }
}

bool SurfaceDoctrineApplies(const Group* g) {
  return IsComputers(g) && IsShipLetter(g->Type) && Afloat(g);
}

bool SubmarineDoctrineApplies(const Group* g) { return IsComputers(g) && g->Type == 'U' && Afloat(g); }

}  // namespace

// --- Records kept while the doctrine phases run ------------------------------------------------

namespace {

// Records kept by the group they belong to, each group's in the order they were added.
template <typename T>
struct ByGroup {
  using Entry = std::pair<const Group*, T>;
  std::vector<Entry> entries;

  static bool Before(const Entry& a, const Entry& b) { return std::less<const Group*>()(a.first, b.first); }
  void Clear() { entries.clear(); }
  void Add(const Group* g, const T& rec) { entries.emplace_back(g, rec); }
  // Once all are added: ordered by group, keeping each group's order.
  void Sort() { std::stable_sort(entries.begin(), entries.end(), Before); }
  // The places of g's entries: from the first to one past the last.
  std::pair<size_t, size_t> Of(const Group* g) const {
    const auto [first, end] = std::equal_range(entries.begin(), entries.end(), Entry{g, T{}}, Before);
    return {static_cast<size_t>(first - entries.begin()), static_cast<size_t>(end - entries.begin())};
  }
};

// Set while eff113 or eff114 runs: the contact candidates and the AI orders below are kept.
bool gKeeping = false;

// The groups that can be contacts: the groups of one side that are no bases and were known and
// afloat when taken, in list order. Nothing in these phases makes a group known or afloat, nor
// changes a side or a group's type, so the contacts are among them; they are taken again when
// the lists changed, and Known, sinking and place are read when used. The last contact found and
// its place let the next walk start after it without a search. Each candidate's last range is
// kept with the two places it was worked out from, and used again while they are the same.
struct RangeBetween {
  bool made = false;
  int32_t fromLat = 0, fromLon = 0, toLat = 0, toLon = 0;
  int32_t range = 0;
};
struct ContactCandidates {
  bool made = false;
  uint8_t side = 0;
  uint64_t madeAt = 0;
  std::vector<Group*> groups;
  std::vector<RangeBetween> ranges;  // one per group
  Group* last = nullptr;
  size_t lastAt = 0;
};
ContactCandidates gCandidates;

// Every queued AI order by its group, in queue order, with the target letters it names once they
// were read (none when the payload is too short for them). In these phases the queue changes only
// by the events they post, and no payload's target is written; an AI order they post is put in its
// place, and a change of the lists has them taken again. One group's few walks of the queue cost
// less than taking every order, so they are taken once a second group asks.
struct KeptOrder {
  SeavaneEvent* event = nullptr;
  bool read = false;
  bool named = false;
  uint8_t letters[2] = {0, 0};
};
struct KeptOrders {
  bool made = false;
  uint64_t madeAt = 0;
  const Group* firstAsker = nullptr;
  ByGroup<KeptOrder> orders;
};
KeptOrders gOrders;

// Keeps the records above while a doctrine phase runs.
struct KeepWhileRunning {
  KeepWhileRunning() { gKeeping = true; }
  ~KeepWhileRunning() {
    gKeeping = false;
    gCandidates.made = false;
    gCandidates.groups.clear();
    gCandidates.ranges.clear();
    gOrders.made = false;
    gOrders.firstAsker = nullptr;
    gOrders.orders.Clear();
  }
};

bool IsContact(const Group* x, uint8_t side) {
  return x->Side == side && x->Known != 0 && !IsBaseLetter(x->Type) && Afloat(x);
}

constexpr size_t kNoCandidates = static_cast<size_t>(-1);

// Where among the kept candidates of the side the groups after `after` begin; kNoCandidates when
// none are kept or `after` is not among them.
size_t CandidatesAfter(uint8_t side, const Group* after) {
  ContactCandidates& k = gCandidates;
  if (!gKeeping) return kNoCandidates;
  if (!k.made || k.side != side || k.madeAt != RecordListChanges) {
    k.groups.clear();
    for (Group* x = Bhead.FirstGroup; x; x = x->Next)
      if (IsContact(x, side)) k.groups.push_back(x);
    k.ranges.assign(k.groups.size(), RangeBetween{});
    k.made = true;
    k.side = side;
    k.madeAt = RecordListChanges;
    k.last = nullptr;
  }
  if (!after) return 0;
  if (after == k.last) return k.lastAt + 1;
  for (size_t i = 0; i < k.groups.size(); ++i)
    if (k.groups[i] == after) return i + 1;
  return kNoCandidates;
}

// The range from the group to the candidate at `at`.
int32_t CandidateRange(const Group* group, size_t at) {
  const Group* x = gCandidates.groups[at];
  RangeBetween& r = gCandidates.ranges[at];
  if (!r.made || r.fromLat != group->Lat || r.fromLon != group->Lon || r.toLat != x->Lat || r.toLon != x->Lon)
    r = RangeBetween{true, group->Lat, group->Lon, x->Lat, x->Lon, RangeDU(group, x)};
  return r.range;
}

// The nearest contact after `after`, the first of equal ranges in list order: among the kept
// candidates from `from`, or by walking the group list when there are none.
Group* NearestContact(Group* group, Group* after, size_t from) {
  const uint8_t side = OtherSide(group->Side);
  Group* best = nullptr;
  int32_t bestRange = 0;
  size_t bestAt = 0;
  const bool kept = from != kNoCandidates;
  auto consider = [&](Group* x, size_t at) {
    if (!IsContact(x, side)) return;
    const int32_t r = kept ? CandidateRange(group, at) : RangeDU(group, x);
    if (!best || r < bestRange) {
      best = x;
      bestRange = r;
      bestAt = at;
    }
  };
  if (!kept) {
    for (Group* x = after ? after->Next : Bhead.FirstGroup; x; x = x->Next) consider(x, 0);
    return best;
  }
  ContactCandidates& k = gCandidates;
  for (size_t i = from; i < k.groups.size(); ++i) consider(k.groups[i], i);
  k.last = best;
  k.lastAt = bestAt;
  return best;
}

// The kept AI orders, taken again when needed; null when none are kept.
ByGroup<KeptOrder>* KeptAIOrders(const Group* asker) {
  if (!gKeeping) return nullptr;
  if (!gOrders.made || gOrders.madeAt != RecordListChanges) {
    if (!gOrders.firstAsker || gOrders.firstAsker == asker) {
      gOrders.firstAsker = asker;
      return nullptr;
    }
    gOrders.orders.Clear();
    for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
      if (SeavaneEventType(e) != kEvAI) continue;
      KeptOrder k;
      k.event = e;
      gOrders.orders.Add(e->Group, k);
    }
    gOrders.orders.Sort();
    gOrders.made = true;
    gOrders.madeAt = RecordListChanges;
  }
  return &gOrders.orders;
}

// An AI order just posted takes its place among its group's kept orders, after as many of them as
// come before it in the queue. When it is not in the queue they are taken again.
void KeepPostedOrder(SeavaneEvent* posted) {
  if (!gOrders.made) return;
  size_t before = 0;
  const SeavaneEvent* e = SeavaneEventHead;
  for (; e && e != posted; e = e->Next)
    if (e->Group == posted->Group && SeavaneEventType(e) == kEvAI) ++before;
  ByGroup<KeptOrder>& k = gOrders.orders;
  const auto [first, end] = k.Of(posted->Group);
  if (!e || first + before > end) {
    gOrders.made = false;
    return;
  }
  KeptOrder order;
  order.event = posted;
  k.entries.insert(k.entries.begin() + static_cast<std::ptrdiff_t>(first + before), {posted->Group, order});
}

bool NamesTarget(bool named, const uint8_t* letters, const Group* target) {
  return named && letters[0] == static_cast<uint8_t>(target->IdLetters[0]) &&
         letters[1] == static_cast<uint8_t>(target->IdLetters[1]);
}

// The first order of the group naming the target (any order when null) after `after`: among the
// group's kept orders when there are any and `after` is none or one of them, else by walking the
// queue.
SeavaneEvent* FindAIOrder(Group* group, Group* target, SeavaneEvent* after, ByGroup<KeptOrder>* kept) {
  if (kept) {
    auto [at, end] = kept->Of(group);
    if (after) {
      while (at < end && kept->entries[at].second.event != after) ++at;
      if (at == end) return FindAIOrder(group, target, after, nullptr);
      ++at;
    }
    for (; at < end; ++at) {
      KeptOrder& k = kept->entries[at].second;
      if (k.event->Group != group || SeavaneEventType(k.event) != kEvAI) continue;
      if (!target) return k.event;
      if (!k.read) {
        const EventData d = SeavaneEventData(k.event);
        k.read = true;
        k.named = d.len >= 2;
        if (k.named) std::memcpy(k.letters, d.data, 2);
      }
      if (NamesTarget(k.named, k.letters, target)) return k.event;
    }
    return nullptr;
  }
  for (SeavaneEvent* e = after ? after->Next : SeavaneEventHead; e; e = e->Next) {
    if (e->Group != group || SeavaneEventType(e) != kEvAI) continue;
    if (!target) return e;
    const EventData d = SeavaneEventData(e);
    if (NamesTarget(d.len >= 2, d.data, target)) return e;
  }
  return nullptr;
}

}  // namespace

SeavaneEvent* PostAIOrder(Group* group, const AIOrder& order, uint32_t delay) {
  uint8_t* block = NewAIOrder(order);
  if (!block) return nullptr;
  SeavaneEvent* posted = PostSeavaneEvent(group, static_cast<int8_t>(kWholeGroup), kEvAI, block, kEventCountdown, delay);
  if (posted)
    KeepPostedOrder(posted);
  else
    gOrders.made = false;
  return posted;
}

Group* HaveContact(Group* group, Group* after) {
  if (!group) return nullptr;
  const size_t from = CandidatesAfter(OtherSide(group->Side), after);
  Group* best = NearestContact(group, after, from);
  if constexpr (kCheckRecordCaches) {
    if (from != kNoCandidates && NearestContact(group, after, kNoCandidates) != best)
      RecordCacheMismatch("HaveContact");
  }
  return best;
}

SeavaneEvent* HaveAIOrders(Group* group, Group* target, SeavaneEvent* after) {
  ByGroup<KeptOrder>* kept = KeptAIOrders(group);
  SeavaneEvent* found = FindAIOrder(group, target, after, kept);
  if constexpr (kCheckRecordCaches) {
    if (kept && FindAIOrder(group, target, after, nullptr) != found) RecordCacheMismatch("HaveAIOrders");
  }
  return found;
}

int32_t GetClosestUnitRange(Group* group, Group* other) {
  int32_t best = 32767;
  if (!group || !other) return best;
  for (const Unit* u = group->Units; u; u = u->GroupNext)
    for (const Unit* t = other->Units; t; t = t->GroupNext) {
      if (!(t->Contact & 2)) continue;
      int32_t range = 0, bearing = 0;
      FindRangeBearing(u->Lat, u->Lon, t->Lat, t->Lon, &range, &bearing);
      const int32_t nm = DU_NM(range);
      if (nm < best) best = nm;
    }
  return best;
}

bool NotAlreadyEvading(Group* group) {
  for (SeavaneEvent* e = HaveAIOrders(group, nullptr, nullptr); e; e = HaveAIOrders(group, nullptr, e)) {
    uint8_t state = 0;
    if (data_u8(SeavaneEventData(e), kAIOrderState, &state) && state == kAIEvade) return false;
  }
  return true;
}

bool IsAttacking(Group* group, Group* target) {
  if (!group || !target) return false;
  for (const Group* w = Bhead.FirstGroup; w; w = w->Next) {
    if (!IsWeaponLetter(w->Type) || !w->Units || !w->Units->Missile) continue;
    const MissileRec* m = w->Units->Missile;
    if (m->Launcher && m->Launcher->Group == group && m->Target && m->Target->Group == target) return true;
  }
  return false;
}

int32_t TimeToDistance(int16_t nm, int16_t kts) {
  if (kts == 0) {
    kts = 1;
    zero_divisor = 22;
  }
  return static_cast<int32_t>(int64_t{nm} * 3600 / kts);
}

// --- Surface groups ---------------------------------------------------------------------------

void eff113() {
  KeepWhileRunning keep;
  ForSlice(SurfaceDoctrineApplies, [](Group* g) {
    ContactsStep(
        g, [](Group* g, Group* c) { PostAttack(g, SurfacePlan(g, c)); },
        [](Group* g, Group* c, uint8_t* state, int32_t* delay, int16_t* range) {
          WR.Kind = c->Type == 'U' ? kReachAswAir : kReachAsuwGuns;
          const bool found = CheckGroupWeapons() != 0;
          if (found) {
            *state = kAIAttack;
            *range = g->SurfWpnRange;
          } else if (c->Type == 'U') {
            *state = kAIPause;
            *delay = 60;
          } else if (WR.BestRange != 0) {
            *state = kAIClose;  // made with range 0: the close ends at 10 nm
          } else if (g->Known == 0) {
            *state = kAIPauseLong;
            *delay = 180;
          } else {
            *state = kAIEvade;
            *delay = 100 + Draw(100);
          }
        });
    OrdersStep(g, [](Group* g, Group* c, AIOrder* r, int32_t d, int32_t b) {
      switch (r->Kind == kAIAirStrike ? uint8_t{kAIKeepRange} : r->State) {
        case kAIClose:
          CloseTarget(g, c, r, d, g->MaxSpeed);
          break;
        case kAIKeepRange:
          if (d > r->Range + 1)
            SetGroupKts(g, g->MaxSpeed);
          else if (d < r->Range - 1 && g->Speed != 0)
            SetGroupKts(g, static_cast<int16_t>(g->Speed - 1));
          break;
        case kAIEvade:
          if (!c) {
            r->State = kAIDone;  // nothing left to turn away from
            break;
          }
          SetGroupSlivers(g, AwayFrom(b));
          if (static_cast<int32_t>(g->Speed) < g->MaxSpeed) {
            r->Knots = g->Speed;
            SetGroupKts(g, g->MaxSpeed);
          }
          if ((c->Type == 'S' || c->Type == 'U' || c->Type == 'C') && !AttackFlying(g, c)) {
            WR.Kind = c->Type == 'U' ? kReachAswAir : kReachAsuwGuns;
            WR.Attacker = g;
            WR.Target = c;
            if (CheckGroupWeapons())
              PostAIOrder(g, OrderAgainst(g, c, kAIDoctrine, kAIAttack, static_cast<int16_t>(d)), 30);
          }
          break;
        case kAIAttack:
          if (c && !AttackFlying(g, c)) PostAttack(g, SurfacePlan(g, c));
          r->State = kAIDone;
          break;
        case kAIWaitInRange:
          if (r->Range >= d) r->State = kAIAttack;
          break;
        default:
          break;
      }
    });
  });
}

// --- Submarine groups -------------------------------------------------------------------------

void eff114() {
  KeepWhileRunning keep;
  ForSlice(SubmarineDoctrineApplies, [](Group* g) {
    ContactsStep(
        g, [](Group* g, Group* c) { PostSubmarineAttack(g, c); },
        [](Group* g, Group* c, uint8_t* state, int32_t* delay, int16_t* range) {
          WR.Kind = c->Type == 'U' ? kReachAsw : kReachAsuwMissiles;
          const bool found = CheckGroupWeapons() != 0;
          const int32_t closest = GetClosestUnitRange(g, c);
          const int32_t r = g->SurfWpnRange;
          if (found && r - closest >= (r >> 3)) {
            *state = kAIAttack;
            *delay = 5;
          } else if (!found) {
            *state = closest >= 50 ? kAIPause : kAIPauseLong;
            *delay = closest >= 50 ? 300 : 60;
          } else if (closest - r >= 100) {
            *state = kAIPause;
            *delay = 300;
          } else {
            *state = kAIClose;
            *range = static_cast<int16_t>(DU_NM(RangeDU(g, c)) - (closest - r));
          }
        });
    OrdersStep(g, [](Group* g, Group* c, AIOrder* r, int32_t d, int32_t b) {
      switch (r->State) {
        case kAIClose:
          CloseTarget(g, c, r, d, g->MaxSpeed < 19 ? g->MaxSpeed : 19);
          break;
        case kAIEvade: {
          if (!c) {
            r->State = kAIDone;
            break;
          }
          int32_t course = SliverDeg(b) + 180;
          if (course > 359) course -= 360;
          SetGroupSlivers(g, DegSliver(static_cast<int16_t>(course)));
          SetGroupKts(g, g->MaxSpeed);
          if (Draw(5) == 0) PostAttack(g, SubmarinePlan(g, c));
          break;
        }
        case kAIAttack:
          if (c && !AttackFlying(g, c)) PostSubmarineAttack(g, c);
          r->State = kAIDone;
          break;
        default:
          break;  // 2 and 5: nothing
      }
    });
  });
}

// --- Sensor advice ----------------------------------------------------------------------------

namespace {

struct Threats {
  bool radar = false, sonar = false;
  const char* radarReason = " ";
  const char* sonarReason = " ";
  bool airRadar = false, surfRadar = false, sonarAvail = false;
  bool radarOn = false, sonarOn = false;
};

// What every group's threats need of the whole game, taken once per phase call: whether the
// computer knows of a player submarine group, and the weapons in flight with the groups of their
// targets, in master-list order. The advice to the computer (a sensor order posted, intermittent
// events cleared) changes no group or unit; they are taken again after a question to the player,
// which may change anything, or a change of the lists. What the weapons are, whether they are seen,
// what they aim at and who launched them are read again when used.
struct ThreatLists {
  uint64_t madeAt = 0;
  bool made = false;
  bool knownSubmarine = false;
  ByGroup<const Unit*> incoming;  // by target group, in list order
};

void MakeThreatLists(ThreatLists* lists) {
  lists->madeAt = RecordListChanges;
  lists->made = true;
  lists->knownSubmarine = false;
  for (const Group* x = Bhead.FirstGroup; x && !lists->knownSubmarine; x = x->Next)
    lists->knownSubmarine = x->Side == FriendlySide && x->Type == 'U' && x->Known != 0;
  lists->incoming.Clear();
  for (const Unit* w = Bhead.FirstUnit; w; w = w->Next)
    if (IsWeaponLetter(w->Type) && w->Missile && w->Missile->Target && w->Missile->Target->Group)
      lists->incoming.Add(w->Missile->Target->Group, w);
  lists->incoming.Sort();
}

// A weapon in flight at a unit of g: missiles at surface units are seen by radar, torpedoes and
// missiles at submarines by sonar when their launcher is no aircraft and unseen.
void WeaponThreat(const Unit* w, const Group* g, Threats* t) {
  if (!IsWeaponLetter(w->Type) || w->Contact == 0 || !w->Missile) return;
  const Unit* target = w->Missile->Target;
  if (!target || target->Group != g) return;
  if (w->Type == 'M' && target->Type != 'U') {
    t->radar = true;
    t->radarReason = "missiles are incoming";
  } else {
    const Unit* launcher = w->Missile->Launcher;
    if (launcher && !IsAirLetter(launcher->Type) && launcher->Contact == 0) {
      t->sonar = true;
      t->sonarReason = "torpedo incoming";
    }
  }
}

// The group's threats and sensors, from the kept lists or, without them, by walking every group
// and unit.
void FindThreats(const Group* g, const ThreatLists* kept, Threats* t) {
  const bool computers = IsComputers(g);
  if (computers && IsShipLetter(g->Type)) {
    if (kept)
      t->radar = t->radar || kept->knownSubmarine;
    else
      for (const Group* x = Bhead.FirstGroup; x; x = x->Next)
        if (x->Side == FriendlySide && x->Type == 'U' && x->Known != 0) t->radar = true;
  }
  for (const Unit* u = g->Units; u; u = u->GroupNext) {
    if (u->AirRadar > 2) t->airRadar = true;
    if (u->SurfRadar > 2) t->surfRadar = true;
    if (u->ActiveSonar > 2) t->sonarAvail = true;
    if (u->AirRadar == kSensorOn || u->SurfRadar == kSensorOn) t->radarOn = true;
    if (u->ActiveSonar == kSensorOn) t->sonarOn = true;
    if ((u->Methods & 0x10) && (u->SearchFlags & 0x10)) {
      t->radar = true;
      t->radarReason = "we are being detected by ACTIVE RADAR";
    } else if (computers && (u->Methods & 0x01)) {
      t->radar = true;
    }
    if (u->Methods & (0x100 | 0x400)) {
      t->sonar = true;
      t->sonarReason = "we are being detected by ACTIVE SONAR";
    }
    if (computers && IsAirLetter(u->Type) && (u->Methods & 0x11)) t->radar = true;
    if (t->radar && t->sonar) return;
  }
  if (kept) {
    for (auto [at, end] = kept->incoming.Of(g); at < end && !(t->radar && t->sonar); ++at)
      WeaponThreat(kept->incoming.entries[at].second, g, t);
  } else {
    for (const Unit* w = Bhead.FirstUnit; w && !(t->radar && t->sonar); w = w->Next) WeaponThreat(w, g, t);
  }
}

bool SameThreats(const Threats& a, const Threats& b) {
  return a.radar == b.radar && a.sonar == b.sonar && std::strcmp(a.radarReason, b.radarReason) == 0 &&
         std::strcmp(a.sonarReason, b.sonarReason) == 0 && a.airRadar == b.airRadar &&
         a.surfRadar == b.surfRadar && a.sonarAvail == b.sonarAvail && a.radarOn == b.radarOn &&
         a.sonarOn == b.sonarOn;
}

// One piece of advice: at most once per 120 visits (the timer entry and the advice bit). The
// player is asked; the computer acts at once. False when a dialog changed the game meanwhile.
struct Advice {
  int timer;
  uint16_t bit;
  uint16_t mode;
  const char* format;
  uint8_t air, surf, sonar;  // the sensor order
  int16_t clearRadar, clearSonar;
};
constexpr Advice kRadarAdvice{2, 0x04, 0x640, "Sir, %s, Group %s should turn their radars on!",
                              kSensorOn, kSensorOn, kSensorUnchanged, 1, 0};
constexpr Advice kSonarAdvice{4, 0x10, 0x680, "Sir, %s, Group %s should turn their sonars on!",
                              kSensorUnchanged, kSensorUnchanged, kSensorOn, 0, 1};

bool GiveAdvice(Group* g, const Advice& a, bool threat, bool emitting, bool available, const char* reason,
                bool* asked) {
  g->Timers[a.timer] = static_cast<int16_t>(g->Timers[a.timer] - 1);
  if (g->Timers[a.timer] == 0) g->Advice = static_cast<uint16_t>(g->Advice & ~a.bit);
  if (!threat || emitting || !available || (g->Advice & a.bit)) return true;
  char text[160];
  std::snprintf(text, sizeof text, a.format, reason, g->Id);
  g->Advice = static_cast<uint16_t>(g->Advice | a.bit);
  g->Timers[a.timer] = 120;
  if (g->Side == FriendlySide) {
    *asked = true;
    const int16_t answer = Staff(FriendlySide, a.mode, 0, text, g->Units);
    if (EventBreakFlag || StartOverAgain || !IsValidGroup(g)) return false;
    if (answer != -1) {
      CleanUpAfterStaff();
      return true;
    }
  }
  uint8_t* order = static_cast<uint8_t*>(NewPtr(4));
  if (order) {
    const EventData d{order, 4};
    put_u8(d, 0, 0);
    put_u8(d, 1, a.air);
    put_u8(d, 2, a.surf);
    put_u8(d, 3, a.sonar);
    PostSeavaneEvent(g, static_cast<int8_t>(kWholeGroup), kEvSensorSet, order, kEventNow, 0);
  }
  ClearIntermittentEvents(g, nullptr, a.clearRadar, a.clearRadar, a.clearSonar, 15);
  CleanUpAfterStaff();
  return true;
}

}  // namespace

void eff115() {
  ThreatLists lists;
  bool asked = false;
  for (Group* g = StartGroup; g && g != EndGroup;) {
    Group* next = g->Next;
    if (!IsWeaponLetter(g->Type)) {
      const uint64_t listsBefore = RecordListChanges;
      if (!lists.made || asked || lists.madeAt != RecordListChanges) MakeThreatLists(&lists);
      asked = false;
      Threats t;
      FindThreats(g, &lists, &t);
      if constexpr (kCheckRecordCaches) {
        Threats walked;
        FindThreats(g, nullptr, &walked);
        if (!SameThreats(t, walked)) RecordCacheMismatch("FindThreats");
      }
      if (!GiveAdvice(g, kRadarAdvice, t.radar, t.radarOn, t.airRadar || t.surfRadar, t.radarReason, &asked))
        return;
      if (!GiveAdvice(g, kSonarAdvice, t.sonar, t.sonarOn, t.sonarAvail, t.sonarReason, &asked)) return;
      // A dialog may have freed groups: the walk goes on only from a group still listed. The next
      // group was listed when taken, and stays so while the lists do not change.
      if (next && RecordListChanges != listsBefore && !IsValidGroup(next)) return;
    }
    g = next;
  }
}
