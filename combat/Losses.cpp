/*
 * Keeps each side's losses in two forms: capped kill counts by type, and a linked list of
 * dead-unit records by platform and side. KilledOff and KilledOffPlane feed both through CountKill
 * and CountDead, and KillAc reports every aircraft it removes through KilledOffPlane.
 * HandleOrphanAircraft deals with the aircraft left flying when their home is lost. The side is
 * read from the unit's group, so a unit must still be in its group when it is counted.
 */
#include "combat/Losses.h"

#include <vector>

#include "combat/HitDamage.h"
#include "sim/AirDoctrine.h"
#include "sim/ReturnToBase.h"
#include "sim/EventQueue.h"
#include "sim/ReturnToBase.h"
#include "sim/Victory.h"
#include "state/BattlesetDatabase.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

DeadUnitRec* AllDeadUnitsPtr = nullptr;

namespace {
bool IsAirUnit(char type) { return type == 'A' || type == 'H'; }

// Adds n to the kill count of a type index and side, held at 255.
void CountKill(int typeIndex, uint8_t side, int n) {
  // The table is laid out as pairs by side: type 2 of side 1 is entry 5.
  if (typeIndex < 0 || typeIndex > 5 || side > 1 || n <= 0) return;
  uint8_t& count = UnitKillCounts[typeIndex * 2 + side];
  count = static_cast<uint8_t>(count + n > 255 ? 255 : count + n);
}

// Adds n to the dead-unit record of a platform and side, appending a new one when there is none.
void CountDead(uint16_t platform, uint8_t side, int n, int typeIndex, uint8_t subtype, uint8_t category) {
  // An existing record only grows in count, so its type index, subtype and category stay those of
  // the first loss.
  if (DeadUnitRec* rec = FindDeadUnitRec(platform, side)) {
    rec->Count = static_cast<uint16_t>(rec->Count + n > 65535 ? 65535 : rec->Count + n);
    return;
  }
  DeadUnitRec* rec = static_cast<DeadUnitRec*>(NewPtr(sizeof(DeadUnitRec)));
  // Without memory the loss is missing from the list, though the callers have already added it to
  // the kill count.
  if (!rec) return;
  *rec = DeadUnitRec{};
  rec->Platform = platform;
  rec->Count = static_cast<uint16_t>(n);
  rec->Side = side;
  rec->TypeIndex = static_cast<uint8_t>(typeIndex);
  rec->Subtype = subtype;
  rec->Category = category;
  // Walking the links rather than the records lets an empty list need no case of its own.
  DeadUnitRec** link = &AllDeadUnitsPtr;
  while (*link) link = &(*link)->Next;
  *link = rec;
}

bool HasLandingOrder(const Group* g) {
  if (!g->Path) return false;
  for (const SeavaneEvent* e = g->Path->Events; e; e = e->Next)
    if (SeavaneEventType(e) == kEvLandAir) return true;
  return false;
}

// An air group whose home was lost: its landing and launch orders go, and it flies home (or to
// the closest base).
void ReHomeAirGroup(Group* g) {
  del_Group_effects(g, kEvLandAir);
  del_Group_effects(g, kEvLaunchAir);
  del_Group_effects(g, kEvLaunchLand);
  Unit* home = nullptr;
  if (HasLandingOrder(g))
    HandleLanding(g, nullptr, 1);
  else
    home = FindClosestBase(g);
  for (Unit* a = g->Units; a; a = a->GroupNext) {
    a->AirState = 0;
    if (a->Air) a->Air->Home = home;
  }
}
}  // namespace

// Fields go out one by one because the struct in memory depends on the pointer size: a 64-bit Next
// alone would fill 8 bytes, not 4.
void EncodeDeadUnitRec(const DeadUnitRec& rec, uint8_t out[kDeadUnitRecSize]) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  annex_put16(out, 4, rec.Platform);
  annex_put16(out, 6, rec.Count);
  out[8] = rec.Side;
  out[9] = rec.TypeIndex;
  out[10] = rec.Subtype;
  out[11] = rec.Category;
}

void DecodeDeadUnitRec(const uint8_t in[kDeadUnitRecSize], DeadUnitRec* rec) {
  rec->Platform = annex_u16(in, 4);
  rec->Count = annex_u16(in, 6);
  rec->Side = in[8];
  rec->TypeIndex = in[9];
  rec->Subtype = in[10];
  rec->Category = in[11];
}

DeadUnitRec* FindDeadUnitRec(uint16_t platform, uint8_t side) {
  for (DeadUnitRec* r = AllDeadUnitsPtr; r; r = r->Next)
    if (r->Platform == platform && r->Side == side) return r;
  return nullptr;
}

void KilledOff(Unit* unit) {
  if (!unit || !unit->Group || unit->Group->Side > 1) return;
  const uint8_t side = unit->Group->Side;
  const int index = GetTypeIndex(unit->Type);
  if (index < 0) return;
  CountKill(index, side, 1);
  CountDead(unit->Class, side, 1, index, unit->Subtype, unit->Category);
}

void KilledOffPlane(uint16_t type, int16_t n, uint8_t side) {
  if (side > 1 || n <= 0) return;
  // A type that is no aircraft record is still counted, as 'A' with subtype and category 0.
  const uint8_t* plane = annex_kind(type) == kPlaneAnnex ? annex_record(type) : nullptr;
  const int index = GetTypeIndex(plane && plane[47] == 'H' ? 'H' : 'A');
  CountKill(index, side, n);
  CountDead(type, side, n, index, plane ? plane[43] : 0, plane ? plane[42] : 0);
}

int32_t KillAc(Unit* u, int16_t percent) {
  if (!u) return 0;
  int32_t total = 0;
  for (const PlaneRec* p = u->Planes; p; p = p->Next) total += p->Count;
  if (total == 0) return 0;
  // Side 3 stands for no group: the aircraft are still removed, but KilledOffPlane ignores them.
  const uint8_t side = u->Group ? u->Group->Side : 3;
  // With 10 aboard, 25 percent gives 250 / 100 + 1 = 3 losses. At 100 percent k is one more than
  // total, and the loop's test of total ends it.
  const int32_t k = int32_t{percent} * total / 100 + 1;
  int32_t extra = 0;
  for (int32_t i = 0; i < k && total > 0; ++i) {
    const int32_t r = Random() % total;
    --total;
    // The draw weighs batches by their count: with batches of 3 and 5, r = 3 passes the first (sum
    // 3) and falls in the second (sum 8).
    PlaneRec* batch = u->Planes;
    for (int32_t sum = 0; batch; batch = batch->Next) {
      sum += batch->Count;
      if (sum > r) break;
    }
    if (!batch) break;
    batch->Count = static_cast<uint8_t>(batch->Count - 1);
    KilledOffPlane(batch->Plane, 1, side);
    // A loadout makes fire likelier: a remainder of 7 gives 8 without one, a one-level fire, and
    // 10 with one, a two-level fire.
    const int32_t f = Random() % 10 + 1 + (batch->Loadout != kNoAnnex ? 2 : 0);
    if (f > 9)
      extra += AddFire(u, 2, 0);
    else if (f >= 8)
      extra += AddFire(u, 1, 0);
    if (batch->Count == 0) free_PlaneRec(&u->Planes, batch);
  }
  return extra;
}

void HandleOrphanAircraft(Unit* lost) {
  if (!lost || !lost->Group) return;
  const uint8_t side = lost->Group->Side;
  // Regrouping changes the group list: take the aircraft and air groups concerned first.
  std::vector<Unit*> strays;
  std::vector<Group*> airGroups;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Side != side) continue;
    for (Unit* a = g->Units; a; a = a->GroupNext) {
      if (!IsAirUnit(a->Type) || !a->Air || a->Air->Home != lost) continue;
      if (a->Air->Count < 1) a->Air->Count = 1;
      // A group's aircraft are visited in a row, so comparing with the last entry is enough to
      // list each air group once.
      if (IsAirUnit(g->Type)) {
        if (airGroups.empty() || airGroups.back() != g) airGroups.push_back(g);
      } else {
        strays.push_back(a);
      }
    }
  }
  for (Unit* a : strays) {
    // Regrouping an earlier stray may have freed this one, so the pointer is tested again before
    // use.
    if (!IsValidPtr(a)) continue;
    del_Unit_effects(a, 255);
    a->AirState = 0;
    Group* own = MakeAutoPatrolGroup(a);
    if (a->Air) a->Air->Home = own ? FindClosestBase(own) : nullptr;
  }
  for (Group* g : airGroups)
    if (IsValidPtr(g) && g->Units) ReHomeAirGroup(g);
}
