/*
 * Decides what the computer side's aircraft do. eff112 takes each detected player group that
 * qualifies, and AnswerGroup offers it to the other side's groups, nearest first, until one
 * attacks: an air group already flying, patrol aircraft split off a formation, or a new strike
 * from MakeAirStrike. A strike whose aircraft must be readied first waits in a table, and its AI
 * order carries the handle; otherwise it is launched at once. eff116 turns computer air groups
 * away from player air defences. The range walk and the caches compare RecordListChanges to know
 * when the group lists have changed and they must be built again.
 */
#include "sim/AirDoctrine.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "combat/AttackPlanning.h"
#include "combat/Detection.h"
#include "combat/WeaponMounts.h"
#include "combat/WeaponReach.h"
#include "sim/AirOperations.h"
#include "sim/AirTargets.h"
#include "sim/ReturnToBase.h"
#include "sim/Doctrine.h"
#include "sim/EventHandlers.h"
#include "sim/MovementOrders.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {

bool IsAirLetter(char t) { return t == 'A' || t == 'H'; }
// Case matters: 'a' is a base, 'A' an air group.
bool IsBaseLetter(char t) { return t == 'a' || t == 'b' || t == 'p' || t == 'c'; }
uint8_t OtherSide(uint8_t side) { return side == 0 ? 1 : 0; }

int32_t RangeDU(const Group* a, const Group* b) {
  int32_t range = 0, bearing = 0;
  FindRangeBearing(a->Lat, a->Lon, b->Lat, b->Lon, &range, &bearing);
  return range;
}

bool SameIdLetters(const uint8_t* a, const char* b) { return a[0] == uint8_t(b[0]) && a[1] == uint8_t(b[1]); }

// --- Strikes and their handles ---------------------------------------------------------------

std::unordered_map<uint32_t, EnemyStrike*>& Strikes() {
  // Maps handles to strikes. It holds the pointers only; FreeStrike removes the entry and frees
  // the memory.
  static std::unordered_map<uint32_t, EnemyStrike*> strikes;
  return strikes;
}
uint32_t gNextStrikeHandle = 0;

uint32_t AddStrike(EnemyStrike* strike) {
  // Handle 0 means no strike, so it is passed over when the counter wraps, as are handles still in
  // use.
  do {
    ++gNextStrikeHandle;
  } while (gNextStrikeHandle == 0 || Strikes().count(gNextStrikeHandle));
  Strikes()[gNextStrikeHandle] = strike;
  return gNextStrikeHandle;
}

}  // namespace

void RestartStrikeHandles() {
  // While a strike is alive the counter runs on, so its handle keeps its meaning.
  if (Strikes().empty()) gNextStrikeHandle = 0;
}

namespace {

void FreeStrike(EnemyStrike* strike) {
  if (!strike) return;
  // The entry goes before the memory, so a handle can no longer lead to a freed strike. A strike
  // launched at once was never entered, and the search then finds nothing.
  for (auto it = Strikes().begin(); it != Strikes().end(); ++it)
    if (it->second == strike) {
      Strikes().erase(it);
      break;
    }
  for (StrikeItem* item = strike->Items; item;) {
    StrikeItem* next = item->Next;
    DisposPtr(item);
    item = next;
  }
  DisposPtr(strike);
}

// Called when an AI order payload that holds a strike is freed: the strike goes with it.
void FreeStrikeOfPayload(void* block) {
  const uint32_t size = GetPtrSize(block);
  // A block shorter than an AI order has no handle to read.
  if (size < kAIOrderSize) return;
  uint32_t handle = 0;
  data_u32(EventData{static_cast<uint8_t*>(block), size}, kAIOrderCourse, &handle);
  // A handle of 0, or one whose strike has already been freed, gives null, and FreeStrike ignores
  // null. A strike executed before its order goes is therefore not freed twice.
  FreeStrike(EnemyStrikeOfHandle(handle));
}

// Candidate batches for a strike against a target type, by mission slot in order of preference.
struct SlotList {
  const uint8_t* slots;
  int count;
};
// The numbers are indexes into the loadout table of an aircraft type, tried from the left: against
// 'S', slot 5 comes first and 14 last. Each count must match its array. An unknown type gets an
// empty list, for which ChooseLoadout finds nothing.
SlotList StrikeSlots(char t) {
  static const uint8_t air[] = {15, 16};
  static const uint8_t ship[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  static const uint8_t sub[] = {17, 18};
  static const uint8_t field[] = {5, 6, 7, 8, 9, 10, 19, 20, 11, 12, 13, 14};
  static const uint8_t port[] = {5, 6, 9, 10, 11, 12, 13, 14};
  switch (t) {
    case 'A': case 'H': case 'M': return {air, 2};
    case 'C': case 'S': return {ship, 10};
    case 'U': return {sub, 2};
    case 'a': case 'b': return {field, 12};
    case 'c': case 'p': return {port, 8};
    default: return {nullptr, 0};
  }
}

// Aircraft still to be matched: the aircraft of an air target, 10 for a base, else its units.
int32_t StrikeNeed(const Group* target) {
  int32_t need = 0;
  if (IsBaseLetter(target->Type)) return 10;
  // Two air units of 4 and 2 aircraft give 6; three ships give 3. An air unit without an Air
  // record counts as one.
  for (const Unit* u = target->Units; u; u = u->GroupNext)
    need += IsAirLetter(target->Type) ? (u->Air ? u->Air->Count : 1) : 1;
  return need;
}

uint16_t LoadoutRange(uint16_t loadout) {
  const uint8_t* rec = annex_record(loadout);
  // A missing record gives range 0, which ChooseLoadout never accepts for a distance of 0 or more.
  return rec ? annex_u16(rec, 10) : 0;
}
uint8_t LoadoutMission(uint16_t loadout) {
  const uint8_t* rec = annex_record(loadout);
  return rec ? rec[12] : 0;
}

// The loadouts of the aircraft types read in one pass of the answers to player groups: the
// battleset does not change during it, so a type's loadouts are taken from its table once while
// the table is there. Null outside the pass.
struct TypeLoadouts {
  uint16_t Plane;
  uint16_t Longest;  // range in nm of its longest-ranged loadout
  uint16_t Slots[kPlaneLoadoutSlots];
};
// Points to a vector on the stack of eff112, which has to clear it before returning.
std::vector<TypeLoadouts>* gPassLoadouts = nullptr;

uint16_t LongestLoadoutRange(const uint16_t loadouts[kPlaneLoadoutSlots]) {
  uint16_t longest = 0;
  for (int i = 0; i < kPlaneLoadoutSlots; ++i)
    if (loadouts[i] != kNoAnnex) longest = std::max(longest, LoadoutRange(loadouts[i]));
  return longest;
}

// The loadouts of an aircraft type and the range of its longest-ranged one (0xFFFF when not
// worked out).
uint16_t ReadPlaneLoadouts(uint16_t plane, uint16_t out[kPlaneLoadoutSlots]) {
  // 0xFFFF makes the range test in MakeAirStrike pass, so that ChooseLoadout looks at the slots
  // itself.
  if (!gPassLoadouts || !SetResidentDiskAnnex(kPlaneAnnex)) {
    GetPlaneLoadouts(plane, out);
    return 0xFFFF;
  }
  for (const TypeLoadouts& kept : *gPassLoadouts)
    if (kept.Plane == plane) {
      std::memcpy(out, kept.Slots, sizeof kept.Slots);
      // With checking compiled in, the kept copy is compared with a fresh read, and a difference
      // is reported.
      if constexpr (kCheckRecordCaches) {
        uint16_t read[kPlaneLoadoutSlots];
        GetPlaneLoadouts(plane, read);
        if (std::memcmp(read, out, sizeof read) != 0 || LongestLoadoutRange(read) != kept.Longest)
          RecordCacheMismatch("ReadPlaneLoadouts");
      }
      return kept.Longest;
    }
  GetPlaneLoadouts(plane, out);
  TypeLoadouts kept{plane, LongestLoadoutRange(out), {}};
  std::memcpy(kept.Slots, out, sizeof kept.Slots);
  gPassLoadouts->push_back(kept);
  return kept.Longest;
}

// The loadout of the first slot in order of preference whose range is beyond r nm.
uint16_t ChooseLoadout(const uint16_t loadouts[kPlaneLoadoutSlots], const SlotList& slots, int32_t r) {
  // The first slot that reaches wins, not the one with the longest range. The range must be
  // greater than r: at r = 300 a loadout of 300 is passed over.
  for (int i = 0; i < slots.count; ++i) {
    const uint16_t l = loadouts[slots.slots[i]];
    if (l != kNoAnnex && LoadoutRange(l) > r) return l;
  }
  return kNoAnnex;
}

// Throttle 7 in 2 s, then throttle 1 in 35 s: the burst that takes an air group out of reach.
void PostBreakOffSpeeds(Group* a) {
  PostSeavaneEvent(a, static_cast<int8_t>(kWholeGroup), kEvAltSpeed, NewAltSpeedOrder(kKeep16, kKeep8, 7),
                   kEventCountdown, 2);
  PostSeavaneEvent(a, static_cast<int8_t>(kWholeGroup), kEvAltSpeed, NewAltSpeedOrder(kKeep16, kKeep8, 1),
                   kEventCountdown, 35);
}

bool HasAirOrders(Group* g) { return FindOrder(g, nullptr, kEvAirAttack) || FindOrder(g, nullptr, kEvIntercept); }

// An empty group counts as formed up.
bool AllFormedUp(const Group* g) {
  for (const Unit* u = g->Units; u; u = u->GroupNext)
    if (u->AirState != 0) return false;
  return true;
}

// The queued air patrol (type 27) of the group for a unit number, or null.
SeavaneEvent* PatrolEventOf(Group* g, uint8_t number) {
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next)
    if (e->Group == g && SeavaneEventType(e) == kEvAirPatrol && e->Unit == number) return e;
  return nullptr;
}
constexpr uint32_t kPatrolState = 5;
constexpr uint8_t kPatrolGoingHome = 4;

// Patrol aircraft of a formation sent against x: split off into air groups of their own.
bool SendPatrolAircraft(Group* y, Group* x) {
  for (Unit* u = y->Units; u;) {
    // Taken before the split, which moves the unit to another list and clears its links.
    Unit* next = u->GroupNext;
    if (IsAirLetter(u->Type) && u->AirState == 0 && CheckAirUnitWeapons(u, x->Type) != 0 &&
        CanIntercept(nullptr, u, x)) {
      bool recalled = false;
      // An aircraft whose patrol is already going home is left alone. Any other patrol has its
      // state set back to 0 before the aircraft is split off.
      if (SeavaneEvent* patrol = PatrolEventOf(y, u->Number)) {
        const EventData d = SeavaneEventData(patrol);
        uint8_t state = 0;
        if (data_u8(d, kPatrolState, &state) && state == kPatrolGoingHome)
          recalled = true;
        else
          put_u8(d, kPatrolState, 0);
      }
      if (!recalled) {
        Group* split = MakeAutoPatrolGroup(u);
        if (split) {
          SetAirGroupThrottle(split, 1);
          // One attacker is enough. If AirAttacker refuses, the new group stays on its own and the
          // next aircraft is tried.
          if (AirAttacker(split, x, 1)) return true;
        }
        // The split may have taken the last unit and with it the formation, so y must not be used
        // before this test.
        if (!IsValidGroup(y)) return false;  // its last unit left
      }
    }
    u = next;
  }
  return false;
}

bool HasAirUnits(const Group* g) {
  for (const Unit* u = g->Units; u; u = u->GroupNext)
    if (IsAirLetter(u->Type)) return true;
  return false;
}

// Which groups, by place in the master list, hold an aircraft or helicopter: only those can
// send patrol aircraft. Made again when the lists (or the kind of a unit) changed.
struct AirUnitHolders {
  bool Made = false;
  uint64_t MadeAt = 0;
  std::vector<uint8_t> ByPlace;
};

bool HoldsAirUnits(AirUnitHolders* holders, uint32_t place, const Group* g) {
  // Places are counted from Bhead.FirstGroup, just as MakeGroupsByRange counts them, so
  // walk->Place can be used as the index. Any change of the lists makes the whole table again.
  if (!holders->Made || holders->MadeAt != RecordListChanges) {
    holders->ByPlace.clear();
    for (const Group* h = Bhead.FirstGroup; h; h = h->Next) holders->ByPlace.push_back(HasAirUnits(h) ? 1 : 0);
    holders->Made = true;
    holders->MadeAt = RecordListChanges;
  }
  const bool holds = place < holders->ByPlace.size() && holders->ByPlace[place] != 0;
  if constexpr (kCheckRecordCaches)
    if (holds != HasAirUnits(g)) RecordCacheMismatch("HoldsAirUnits");
  return holds;
}

// The answer of the computer side to one detected player group.
void AnswerGroup(Group* x, GroupsByRange* walk, AirUnitHolders* holders) {
  // A group that already has an air attack or intercept on its way gets no second answer.
  if (IsSomebodyAttacking(x)) return;
  StartGroupsByRange(walk, x, static_cast<int8_t>(OtherSide(x->Side)));
  for (Group* y = NextGroupByRange(walk); y; y = NextGroupByRange(walk)) {
    if (IsAirLetter(y->Type)) {
      // A group in the air is used only when it has no air orders of its own, all its units have
      // AirState 0, and it can catch the target within its endurance.
      if (!HasAirOrders(y) && AllFormedUp(y) && CanIntercept(y, nullptr, x) && AirAttacker(y, x, 1)) return;
      continue;
    }
    if (HoldsAirUnits(holders, walk->Place, y) && SendPatrolAircraft(y, x)) return;
    // SendPatrolAircraft may have emptied and removed y without an attack, so its validity is
    // tested before anything is read from it.
    if (IsValidGroup(y) && y->Side == EnemySide && MakeAirStrike(y, x)) return;
  }
}

}  // namespace

EnemyStrike* EnemyStrikeOfHandle(uint32_t handle) {
  if (handle == 0) return nullptr;
  auto it = Strikes().find(handle);
  return it == Strikes().end() ? nullptr : it->second;
}

// The course field is read as a handle only when the kind says air strike; every other order gives
// null.
EnemyStrike* EnemyStrikeOfOrder(EventData order) {
  uint8_t kind = 0;
  uint32_t handle = 0;
  if (!data_u8(order, kAIOrderKind, &kind) || kind != kAIAirStrike || !data_u32(order, kAIOrderCourse, &handle))
    return nullptr;
  return EnemyStrikeOfHandle(handle);
}

int EnemyStrikeCount() { return static_cast<int>(Strikes().size()); }

// --- Phases -------------------------------------------------------------------------------------

void eff112() {
  // Walk and table are shared by all player groups of the pass, so the table of air unit holders
  // is made again only when the lists change.
  GroupsByRange walk;
  AirUnitHolders holders;
  std::vector<TypeLoadouts> loadouts;
  gPassLoadouts = &loadouts;
  for (Group* x = StartGroup; x && x != EndGroup;) {
    Group* next = x->Next;
    const char t = get_group_type(x, 1);
    bool eligible = x->Side == FriendlySide && x->Known != 0 && !IsBaseLetter(t) && t != 'T';
    // Surface and submarine groups drop out when their first unit is sinking. Type 'M' is the
    // exception: it still counts while the AirState of that unit is below 8.
    if (eligible && !IsAirLetter(t) && x->Units && is_sinking(x->Units) &&
        !(t == 'M' && x->Units->AirState < 8))
      eligible = false;
    if (eligible) AnswerGroup(x, &walk, &holders);
    // Split-off patrol groups join the list; the walk goes on from a group still listed.
    if (next && !IsValidGroup(next)) break;
    x = next;
  }
  // Cleared here because the vector ends with this function; later calls of ReadPlaneLoadouts then
  // read the table directly.
  gPassLoadouts = nullptr;
}

// Looks at each computer air group against each detected player group whose first unit is not
// sinking. One that comes within reach of air weapons breaks off, unless that very group is its
// target.
void eff116() {
  for (Group* a = StartGroup; a;) {
    Group* next = a->Next;
    if (a->Side == EnemySide && IsAirLetter(a->Type)) {
      for (Group* p = Bhead.FirstGroup; p; p = p->Next) {
        if (p->Side != FriendlySide || !p->Units || is_sinking(p->Units) || p->Known == 0) continue;
        // A quarter is added as a margin: with a weapon range of 40 nm the aircraft react below 50
        // nm, and at exactly 50 they fly on.
        if (p->AirWpnRange + p->AirWpnRange / 4 <= DU_NM(RangeDU(a, p))) continue;
        char id[5];
        Group* target = GetGroupTargetPtr(id, a);
        if (target == p) continue;
        // Without a target, or with one of type 'M', the group is sent to land. With another
        // target it turns away and keeps its orders.
        if (!target || target->Type == 'M') {
          HandleLanding(a, nullptr, 1);
        } else {
          int32_t range = 0, bearing = 0;
          FindRangeBearing(a->Lat, a->Lon, p->Lat, p->Lon, &range, &bearing);
          // The opposite of the bearing to the threat: 270 degrees plus 180 is 450, and taking off
          // a full circle leaves 90.
          int32_t course = bearing + kSliver180;
          if (course > kSliver360) course -= kSliver360;
          SetGroupSlivers(a, course);
        }
        PostBreakOffSpeeds(a);
      }
    }
    if (next && !IsValidGroup(next)) break;
    a = next;
  }
}

// --- Helpers ------------------------------------------------------------------------------------

Group* FindClosestGroup(Group* target, int32_t* floor, int8_t side) {
  // The floor is both input and output. Only groups farther than it are considered, and the range
  // found is written back, so repeated calls walk outwards. At equal range the first in the list
  // wins; side 4 accepts either side. With none left the floor becomes 0x7FFFFFF.
  const int32_t above = floor ? *floor : 0;
  Group* best = nullptr;
  int32_t bestRange = 0;
  if (target)
    for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
      if (g == target || (side != 4 && g->Side != side)) continue;
      const int32_t r = RangeDU(target, g);
      if (r > above && (!best || r < bestRange)) {
        best = g;
        bestRange = r;
      }
    }
  if (floor) *floor = best ? bestRange : 0x7FFFFFF;
  return best;
}

// Only stores the question; the sorted list is made at the first NextGroupByRange. The target must
// stay valid for the whole walk.
void StartGroupsByRange(GroupsByRange* walk, Group* target, int8_t side) {
  walk->Target = target;
  walk->Side = side;
  walk->Floor = 0;
  walk->Made = false;
  walk->At = 0;
  walk->Order.clear();
}

namespace {

// The candidates beyond the floor in order of range, then of place in the list.
void MakeGroupsByRange(GroupsByRange* walk) {
  walk->Order.clear();
  walk->At = 0;
  walk->MadeAt = RecordListChanges;
  walk->Made = true;
  Group* target = walk->Target;
  if (!target) return;
  uint32_t place = 0;
  // The place advances for skipped groups too, as it is the index in the master list and not in
  // the result.
  for (Group* g = Bhead.FirstGroup; g; g = g->Next, ++place) {
    if (g == target || (walk->Side != 4 && g->Side != walk->Side)) continue;
    const int32_t r = RangeDU(target, g);
    // Only groups beyond the floor are taken, so a list made again in mid-walk continues where the
    // walk was and does not start over.
    if (r > walk->Floor) walk->Order.push_back({r, place, g});
  }
  // Ordering equal ranges by place gives the same group as FindClosestGroup, which keeps the first
  // it meets.
  std::sort(walk->Order.begin(), walk->Order.end(), [](const GroupsByRange::Entry& a, const GroupsByRange::Entry& b) {
    return a.Range != b.Range ? a.Range < b.Range : a.Place < b.Place;
  });
}

}  // namespace

Group* NextGroupByRange(GroupsByRange* walk) {
  // The sorted list holds group pointers, so it is thrown away as soon as the record lists change.
  if (!walk->Made || walk->MadeAt != RecordListChanges) MakeGroupsByRange(walk);
  const int32_t floor = walk->Floor;
  // Groups at the range of the one before are passed over, as the plain walk does.
  while (walk->At < walk->Order.size() && walk->Order[walk->At].Range <= walk->Floor) ++walk->At;
  Group* next = nullptr;
  if (walk->At < walk->Order.size()) {
    next = walk->Order[walk->At].Candidate;
    walk->Floor = walk->Order[walk->At].Range;
    walk->Place = walk->Order[walk->At].Place;
  } else {
    walk->Floor = 0x7FFFFFF;
  }
  if constexpr (kCheckRecordCaches) {
    int32_t plainFloor = floor;
    const Group* plain = FindClosestGroup(walk->Target, &plainFloor, walk->Side);
    if (plain != next || plainFloor != walk->Floor) RecordCacheMismatch("NextGroupByRange");
  }
  return next;
}

bool IsSomebodyAttacking(Group* group) {
  if (!group) return false;
  for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    const uint8_t type = SeavaneEventType(e);
    if (type != kEvAirAttack && type != kEvIntercept) continue;
    const EventData d = SeavaneEventData(e);
    // The payload of both event types begins with the four-byte target id; a shorter one is passed
    // over.
    if (d.len >= 4 && std::memcmp(d.data, group->Id, 4) == 0) return true;
  }
  return false;
}

// A given unit takes precedence over the group. The answer is 1 when a meeting course exists and
// the flight takes fewer seconds than the fuel lasts.
int16_t CanIntercept(Group* group, Unit* unit, Group* target) {
  if (!target || (!group && !unit)) return 0;
  int32_t lat = 0, lon = 0, kts = 0, endurance = 0;
  if (unit) {
    lat = unit->Lat;
    lon = unit->Lon;
    kts = unit->MaxSpeed;
    endurance = unit->Air ? unit->Air->RefuelFuel >> 4 : 0;
  } else {
    lat = group->Lat;
    lon = group->Lon;
    kts = group->MaxSpeed;
    bool any = false;
    for (const Unit* u = group->Units; u; u = u->GroupNext) {
      if (!IsAirLetter(u->Type) || !u->Air) continue;
      // The fuel value divided by 16 is compared with seconds: 16000 gives 1000 s. The unit with
      // the least decides for the group; with no aircraft it stays 0, and no intercept is
      // possible.
      const int32_t e = u->Air->RefuelFuel >> 4;
      if (!any || e < endurance) endurance = e;
      any = true;
    }
  }
  int32_t seconds = 0;
  const int32_t course = InterceptAngle(lat, lon, target->Lat, target->Lon, NM_DU(static_cast<int16_t>(kts)),
                                        target->SpeedDU, target->CourseSliver, &seconds);
  return course >= 0 && seconds < endurance ? 1 : 0;
}

// Returns the longest reach of the loaded mounts against a target type, in tenths of the value
// worked out here; 0 means nothing usable. Helicopters and type 'M' count as air, type 'C' and
// bases as surface.
int32_t CheckAirUnitWeapons(Unit* unit, char t) {
  if (!unit) return 0;
  if (t == 'H' || t == 'M') t = 'A';
  if (t == 'C' || IsBaseLetter(t)) t = 'S';
  int32_t best = (t == 'A' && unit->Air && unit->Air->Spare14) ? 30 : 0;
  for (const MntRec* m = unit->Mounts; m; m = m->Next) {
    // A mount with a nonzero status or an empty first load adds nothing.
    if (m->Status != 0 || m->Loads[0] == 0) continue;
    const uint8_t* w = annex_record(m->Weapon);
    if (!w) continue;
    int32_t reach = 0;
    const uint16_t cls = m->Weapon & 0xF000;
    if (t == 'A' && cls == kMissileClass) {
      reach = annex_u16(w, 6);
    } else if (t == 'S' && cls == kMissileClass) {
      reach = annex_u16(w, 4);
    } else if (t == 'S' && cls == kAtoGClass && w[6] != 0) {
      reach = annex_u16(w, 4);
      // Raised to 10 so that the division at the end gives at least 1; a shorter reach would come
      // out as no weapon at all.
      if (reach < 10) reach = 10;
    } else if (t == 'U' && cls == kAswClass) {
      reach = annex_u16(w, 4);
      if (reach < 10) reach = 10;
    } else if (t == 'U' && cls == kTorpClass) {
      // The longer run, halved: the distance a torpedo dropped ahead of a submarine still covers.
      const int32_t run = annex_u16(w, 6) > annex_u16(w, 8) ? annex_u16(w, 6) : annex_u16(w, 8);
      // Runs of 60 and 90 give 90 / 2 = 45, which is returned as 4.
      reach = run / 2;
      if (reach < 10) reach = 10;
    }
    if (reach > best) best = reach;
  }
  return best / 10;
}

// Moves one unit out of its group into a new group of its own, at the unit's position and on the
// old course. Null means that no new group can be used; the old group may be gone afterwards, so
// callers check it again.
Group* MakeAutoPatrolGroup(Unit* unit) {
  if (!unit || !unit->Group) return nullptr;
  Group* old = unit->Group;
  Group* g = alloc_Group();
  if (!g) return nullptr;
  g->Side = old->Side;
  g->Type = unit->Type;
  if (!assign_group_id(g)) {
    // The group is not in the list yet, so freeing its block is enough.
    DisposPtr(g);
    return nullptr;
  }
  g->Lon = unit->Lon;
  g->Lat = unit->Lat;
  g->MapX = unit->MapX;
  g->MapY = unit->MapY;
  MapToOpScrn(g->MapX, g->MapY, &g->OpX, &g->OpY);
  g->CourseSliver = old->CourseSliver;
  g->Course = old->Course;
  g->UnitCount = 0;
  g->UnitCountStart = 0;
  add_group_to_list(g);

  // Number and id are kept now, because joining the new group can change the number and init_group
  // can remove the old group. Both are needed to redirect events at the end.
  const uint8_t oldNumber = unit->Number;
  char oldId[4];
  std::memcpy(oldId, old->Id, 4);
  del_Unit_effects(unit, 7);
  // Out of the old group's unit list; it keeps its place in the master list.
  NoteRecordListChange();
  // Without a predecessor the unit was the head of the list, so the group's own pointer has to
  // move on.
  if (unit->GroupPrev)
    unit->GroupPrev->GroupNext = unit->GroupNext;
  else
    old->Units = unit->GroupNext;
  if (unit->GroupNext) unit->GroupNext->GroupPrev = unit->GroupPrev;
  unit->GroupPrev = unit->GroupNext = nullptr;
  if (IsAirLetter(old->Type) && old->UnitCount > 0) old->UnitCount = static_cast<uint16_t>(old->UnitCount - 1);
  add_unit_to_group(unit, g);
  unit->RingMask = 1;
  unit->SectorMask = 1;
  unit->Station = 0;
  init_group(old);
  init_group(g);
  if (!IsValidGroup(g)) return nullptr;
  CalculateGroupUncertainty(g);
  // Attacks and intercepts aimed at the unit under its old id and number follow it into the new
  // group.
  Change_Unit_effect_targets(oldId, g->Id, oldNumber, unit->Number);
  return g;
}

// Changes the target in queued events. An attack list is searched entry by entry after its first
// byte, while an intercept holds a single target with the id at 0 and the unit number at 4. Two
// letters and the unit number decide the match.
void Change_Unit_effect_targets(const char* oldId, const char* newId, uint8_t oldUnit, uint8_t newUnit) {
  if (!oldId || !newId) return;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    const EventData d = SeavaneEventData(e);
    const uint8_t type = SeavaneEventType(e);
    if (type == kEvAttack) {
      const int n = AttackListEntries(d.data);
      for (int i = 0; i < n; ++i) {
        uint8_t* entry = d.data + 1 + i * kAttackEntrySize;
        if (SameIdLetters(entry + kAttackTargetId, oldId) && entry[kAttackTargetUnit] == oldUnit) {
          std::memcpy(entry + kAttackTargetId, newId, 3);
          entry[kAttackTargetUnit] = newUnit;
        }
      }
    } else if (type == kEvIntercept && d.len >= 5) {
      if (SameIdLetters(d.data, oldId) && d.data[4] == oldUnit) {
        std::memcpy(d.data, newId, 3);
        d.data[4] = newUnit;
      }
    }
  }
}

// The first matching event in the queue decides. The buffer, when given, must hold five bytes:
// four of the id and a zero, or "NONE" when there is no such event.
Group* GetGroupTargetPtr(char* out, Group* group) {
  for (const SeavaneEvent* e = SeavaneEventHead; group && e; e = e->Next) {
    const uint8_t type = SeavaneEventType(e);
    if (e->Group != group || (type != kEvAirAttack && type != kEvIntercept)) continue;
    const EventData d = SeavaneEventData(e);
    if (d.len < 4) continue;
    if (out) {
      std::memcpy(out, d.data, 4);
      out[4] = 0;
    }
    return IdtoGroupPtr(reinterpret_cast<const char*>(d.data));
  }
  if (out) std::memcpy(out, "NONE", 5);
  return nullptr;
}

// --- Strikes ------------------------------------------------------------------------------------

bool MakeAirStrike(Group* host, Group* target) {
  if (!host || !target || !host->Units || is_sinking(host->Units)) return false;
  // The distance and the aircraft needed are worked out at the first batch free to go (most
  // hosts have none): twice the distance in nm, for the round trip, against the loadout's range.
  int32_t r = 0;
  // -1 means not worked out yet; the helper more() then lets the loops run until the first free
  // batch is found.
  int32_t need = -1;
  const bool air = IsAirLetter(target->Type);
  const SlotList slots = StrikeSlots(target->Type);
  int32_t assigned = 0;
  const auto more = [&] { return need < 0 || assigned < need; };
  StrikeCandidate* candidates = nullptr;
  StrikeCandidate** tail = &candidates;
  for (Unit* u = host->Units; u && more(); u = u->GroupNext) {
    if (IsAirLetter(u->Type)) continue;
    for (PlaneRec* batch = u->Planes; batch && more(); batch = batch->Next) {
      // Committed is set by CreateAirStrikeForEnemy, so a batch already planned for one strike is
      // not taken for another.
      if (batch->Status == 32 || batch->Committed != 0) continue;
      if (need < 0) {
        r = 2 * DU_NM(RangeDU(host, target));
        need = StrikeNeed(target);
        // A target without units needs nothing, and the search ends before a candidate is made.
        if (!more()) break;
      }
      uint16_t loadouts[kPlaneLoadoutSlots];
      // None of the type's loadouts reaches: no slot needs to be looked at.
      const uint16_t longest = ReadPlaneLoadouts(batch->Plane, loadouts);
      const uint16_t chosen = longest > r ? ChooseLoadout(loadouts, slots, r) : kNoAnnex;
      if constexpr (kCheckRecordCaches)
        if (chosen != ChooseLoadout(loadouts, slots, r)) RecordCacheMismatch("LongestLoadoutRange");
      if (chosen == kNoAnnex) continue;
      int32_t want = need - assigned;
      if (want < 1) want = 1;
      // Two aircraft are sent for each one needed against air, four for each unit otherwise. With
      // three ships the first batch is asked for 12; if it has 8, that covers two ships, and the
      // next batch is asked for 4.
      want *= air ? 2 : 4;
      auto* c = static_cast<StrikeCandidate*>(NewPtr(sizeof(StrikeCandidate)));
      if (!c) break;
      *c = StrikeCandidate{};
      c->Batch = batch;
      c->Loadout = chosen;
      c->HostUnit = u->Number;
      c->Count = static_cast<uint8_t>(batch->Count < want ? batch->Count : want);
      // Whole shares only: a batch of 3 against ships goes along but covers none, so the search
      // goes on.
      assigned += air ? c->Count / 2 : c->Count / 4;
      *tail = c;
      tail = &c->Next;
    }
  }
  if (!candidates) return false;
  // Everything needed is copied from the candidates into the strike, so they can be freed right
  // after.
  CreateAirStrikeForEnemy(host, target, candidates);
  for (StrikeCandidate* c = candidates; c;) {
    StrikeCandidate* next = c->Next;
    DisposPtr(c);
    c = next;
  }
  return true;
}

// Builds the strike and posts the AI order that goes with it. If even one batch must change its
// loadout, the whole strike waits, so that its aircraft leave together.
void CreateAirStrikeForEnemy(Group* host, Group* target, StrikeCandidate* candidates) {
  if (!host || !target) return;
  auto* strike = static_cast<EnemyStrike*>(NewPtr(sizeof(EnemyStrike)));
  if (!strike) return;
  *strike = EnemyStrike{};
  std::memcpy(strike->HostId, host->Id, 4);
  std::memcpy(strike->TargetId, target->Id, 4);
  StrikeItem** tail = &strike->Items;
  bool waiting = false;
  for (StrikeCandidate* c = candidates; c; c = c->Next) {
    auto* item = static_cast<StrikeItem*>(NewPtr(sizeof(StrikeItem)));
    if (!item) break;
    *item = StrikeItem{};
    item->HostUnit = c->HostUnit;
    item->Plane = c->Batch->Plane;
    item->Mission = LoadoutMission(c->Loadout);
    item->Count = c->Count;
    *tail = item;
    tail = &item->Next;
    c->Batch->Committed = 1;
    if (c->Batch->Loadout != c->Loadout) {
      // Readied first: the batch's aircraft take the chosen loadout (at least 30 minutes).
      uint8_t* ready = static_cast<uint8_t*>(NewPtr(8));
      if (ready) {
        const EventData d{ready, 8};
        put_u8(d, 0, 0);
        put_u8(d, 1, 0xFF);
        put_u16(d, 2, c->Batch->Plane);
        put_u16(d, 4, c->Batch->Loadout);
        put_u8(d, 6, c->Count);
        put_u8(d, 7, item->Mission);
        PostSeavaneEvent(host, static_cast<int8_t>(c->HostUnit), kEvReadyAir, ready, kEventNow, 0);
      }
      waiting = true;
    }
  }
  AIOrder order;
  std::memcpy(order.TargetId, target->Id, 4);
  order.Kind = kAIAirStrike;
  // A waiting strike and one just launched get different states and delays, and only the waiting
  // one has a handle for the order to carry.
  order.State = waiting ? kAIClose : kAIKeepRange;
  order.Lat = target->Lat;
  order.Lon = target->Lon;
  uint32_t handle = 0;
  if (waiting)
    handle = AddStrike(strike);
  else
    ExecuteEnemyAirStrike(strike);
  // The course field carries the handle to EnemyStrikeOfOrder and to the finalizer; it is 0 when
  // nothing waits.
  order.Course = static_cast<int32_t>(handle);
  SeavaneEvent* e = PostAIOrder(host, order, waiting ? 1866 : 35);
  // ExecuteEnemyAirStrike has already freed a strike that did not wait, so it must not be touched
  // from here on.
  if (!waiting) return;
  // The strike is the order's: it goes when the payload goes, whichever way that happens.
  if (!e || !e->Data || !SetBlockFinalizer(e->Data, FreeStrikeOfPayload)) FreeStrike(strike);
}

// The strike is freed whether or not the launch succeeded, so the caller's pointer is dead
// afterwards.
void ExecuteEnemyAirStrike(EnemyStrike* strike) {
  if (!strike) return;
  LaunchAirStrike(strike);
  FreeStrike(strike);
}

SeavaneEvent* LaunchAirStrike(EnemyStrike* strike) {
  if (!strike) return nullptr;
  // Looked up by id and not kept as a pointer, since the host may have gone while the strike was
  // waiting.
  Group* host = IdtoGroupPtr(strike->HostId);
  if (!host) return nullptr;
  constexpr uint32_t kEntry = 22;
  uint32_t n = 0;
  // The count is stored in one byte, which limits the list to 255 entries.
  for (const StrikeItem* i = strike->Items; i && n < 255; i = i->Next) ++n;
  if (n == 0) return nullptr;
  // One count byte, then 22 bytes per item: three items take 67 bytes, and the third starts at 1 +
  // 2 * 22 = 45.
  uint8_t* list = static_cast<uint8_t*>(NewPtr(1 + n * kEntry));
  if (!list) return nullptr;
  // Entry bytes that are not written below stay 0.
  std::memset(list, 0, 1 + n * kEntry);
  list[0] = static_cast<uint8_t>(n);
  const EventData d{list, 1 + n * kEntry};
  uint32_t k = 0;
  for (const StrikeItem* i = strike->Items; i && k < n; i = i->Next, ++k) {
    const uint32_t at = 1 + k * kEntry;
    std::memcpy(list + at, strike->TargetId, 4);
    put_u8(d, at + 12, i->HostUnit);
    put_u16(d, at + 14, i->Plane);
    put_u8(d, at + 16, i->Mission);
    put_u8(d, at + 17, i->Count);
  }
  return PostSeavaneEvent(host, static_cast<int8_t>(kWholeGroup), kEvLaunchAir, list, kEventNow, 0);
}
