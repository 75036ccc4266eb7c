/*
 * Turns the weapon loads of an attacking group into a linked list of entries, hangs the rounds
 * given to targets on them, and packs the result into attack records. CreateMountList comes first:
 * it builds the list and sets wanted_type, which RightTypeShip and GetMissileShip then read.
 * SetUpPlannedAttack can pre-fill allocations from a plan, and CreateAttackList reads them back
 * out. WA_AttackGroup and WA_TargetGroup must be set before a plan is loaded, since its unit
 * numbers are looked up in them.
 */
#include "dialogs/MountLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "combat/AttackPlanning.h"
#include "combat/WeaponDelivery.h"
#include "combat/WeaponMounts.h"
#include "dialogs/ActivationDialog.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Primitives.h"
#include "state/Records.h"

Group* WA_AttackGroup = nullptr;
Group* WA_TargetGroup = nullptr;
MountEntry* mountList = nullptr;
char wanted_type = 0;
Unit* attack_unit = nullptr;

namespace {

bool IsShore(char t) { return t == 'a' || t == 'b' || t == 'p' || t == 'c'; }

// The result becomes wanted_type. An unknown mode gives 0, for which RightTypeShip accepts nothing
// but units of the attacking group.
char WantedType(int mode) {
  switch (mode) {
    case 1:
    case 2: return 'U';
    case 3: return 'B';
    case 4:
    case 8:
    case 16:
    case 32: return 'S';
    case 64: return 'A';
    default: return 0;
  }
}

// The weapon id of a load slot of a mount (the mount's own weapon for a single-weapon mount).
uint16_t SlotWeapon(const MntRec* m, int slot, bool multi) {
  if (!multi) return m->Weapon;
  const uint8_t* rec = annex_record(m->Weapon);
  // A multi-weapon record holds its 16-bit weapon ids from byte 2 on, so slot 3 is read at byte 8.
  return rec ? annex_u16(rec, 2 + 2 * slot) : kNoAnnex;
}

// One mount or load slot under test.
struct Probe {
  const MntRec* mount;
  uint8_t slot;
  bool multi;
  const uint8_t* w = nullptr;
  uint16_t id = kNoAnnex;
  bool Check(uint16_t cls, int test) {
    // CheckMount gets a copy of the slot; a changed value is taken over only on success, so a
    // failed test leaves the slot as it was for the next one.
    uint8_t s = slot;
    const int32_t range = cls == kMissileClass ? kNoRangeTest : 0;
    if (!CheckMount(mount, cls, &w, &id, test, &s, multi, range, 0)) return false;
    slot = s;
    return true;
  }
};

void SetName(MountEntry& e, uint16_t id) {
  char name[64] = {};
  get_weapon_name(name, id);
  std::snprintf(e.name, sizeof e.name, "%.28s", name);
}

void Torpedo(MountEntry& e, const Probe& p) {
  e.kind = 'T';
  e.maxRange = std::max(annex_u16(p.w, 6), annex_u16(p.w, 8));
  e.minRange = 0;
  e.shipCapable = annex_u16(p.w, 4) != 0 ? 1 : 0;
}

// kEntryNoUncertain needs both guidance bits: 36 (32 + 4) sets it, 4 alone does not.
void MissileFlagsOfMode8(MountEntry& e, const uint8_t* w) {
  const uint8_t guidance = w[18], flags = w[12];
  if ((guidance & 8) || (flags & 16)) e.flags |= kEntryShore;
  if (guidance & 1) e.flags |= kEntryBearingOnly;
  if ((guidance & 4) && (guidance & 32)) e.flags |= kEntryNoUncertain;
}

// The mode's tests on one mount or load slot: fills the entry and returns true when one passes.
bool TestMount(int mode, const Unit* u, Probe& p, MountEntry& e) {
  switch (mode) {
    case 1:
      if (!p.Check(kAswClass, 'S')) return false;
      e.kind = 'S';
      e.maxRange = annex_u16(p.w, 4);
      e.minRange = annex_u16(p.w, 6);
      return true;
    case 2:
      if (p.Check(kAswClass, 0)) {
        if (p.w[11] == 'S') return false;  // a stand-off weapon: no entry at all
        e.kind = 'D';
        // Ranges are tenths of a nautical mile, so this is a floor of 1 nm: a recorded 6 becomes
        // 10.
        e.maxRange = std::max<uint16_t>(annex_u16(p.w, 4), 10);
        e.minRange = annex_u16(p.w, 6);
        return true;
      }
      if (!p.Check(kTorpClass, 0)) return false;
      Torpedo(e, p);
      return true;
    case 3:
      if (!p.Check(kTorpClass, 0)) return false;
      Torpedo(e, p);
      return true;
    case 4:
      if (p.Check(kMissileClass, 1)) {
        e.kind = 'M';
        e.maxRange = annex_u16(p.w, 4);
        e.minRange = annex_u16(p.w, 8);
        if ((p.w[12] & 16) || (p.w[18] & 8)) e.flags |= kEntryShore;
        // Bit 0 alone does not count: a value of 1 leaves the flag off, 2 or 3 sets it.
        if (p.w[18] > 1) e.flags |= kEntryAntiShip;
        return true;
      }
      if (p.Check(kTorpClass, 0)) {
        Torpedo(e, p);
        return true;
      }
      if (!p.Check(kAtoGClass, 0)) return false;
      e.kind = 'B';
      e.maxRange = std::max<uint16_t>(annex_u16(p.w, 4), 10);
      e.minRange = 0;
      return true;
    case 8: {
      const bool antiShip = p.Check(kMissileClass, 18) || p.Check(kMissileClass, 2);
      if (antiShip || p.Check(kMissileClass, 34)) {
        e.kind = 'M';
        e.maxRange = annex_u16(p.w, 4);
        e.minRange = annex_u16(p.w, 8);
        if (antiShip) {
          e.flags |= kEntryAntiShip;
          if (e.maxRange == 0) e.losCap = annex_u16(p.w, 6);
        } else {
          e.flags |= kEntryShore;
        }
        MissileFlagsOfMode8(e, p.w);
        return true;
      }
      // A slot holding a missile that failed the tests above ends here instead of going on to the
      // torpedo test. Submarines get no torpedo entry in this mode.
      const uint16_t held = SlotWeapon(p.mount, p.slot, p.multi);
      if (held != kNoAnnex && annex_kind(held) == (kMissileClass >> 12)) return false;
      if (u->Type == 'U' || !p.Check(kTorpClass, 0)) return false;
      Torpedo(e, p);
      return true;
    }
    case 16:
    case 32: {
      if (!p.Check(kGunClass, 2)) return false;
      e.kind = 'G';
      e.maxRange = annex_u16(p.w, 2);
      e.minRange = 0;
      return true;
    }
    case 64:
      if (!p.Check(kMissileClass, 8)) return false;
      e.kind = 'A';
      e.maxRange = annex_u16(p.w, 6);
      e.minRange = annex_u16(p.w, 8);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Walks units, mounts and slots in order and appends at the tail, so the list keeps that order;
// GetSource and GetThisAlloc count rows along it. wanted_type is set even when the group is null.
// The caller frees the list with DeleteMountList.
MountEntry* CreateMountList(Group* group, uint16_t* count, int mode) {
  if (count) *count = 0;
  wanted_type = WantedType(mode);
  if (!group) return nullptr;
  SetNukeFlagForSide(group->Side);
  MountEntry* head = nullptr;
  MountEntry** tail = &head;
  uint16_t n = 0;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    uint16_t ordinal = 0;
    // The ordinal also advances for mounts that yield no entry, so it stays the position in
    // Unit.Mounts by which SetUpPlannedAttack finds the mount again.
    for (const MntRec* m = u->Mounts; m; m = m->Next, ++ordinal) {
      const bool multi = m->Weapon != kNoAnnex && annex_kind(m->Weapon) == kMultiAnnex;
      for (uint8_t slot = 0; slot <= (multi ? 3 : 0); ++slot) {
        Probe p{m, slot, multi};
        MountEntry e;
        if (!TestMount(mode, u, p, e)) continue;
        auto* entry = new MountEntry(e);
        entry->unit = u;
        entry->mount = ordinal;
        entry->slot = p.slot;
        entry->usable = 1;
        if (entry->kind == 'G') {
          char gun[64] = {};
          get_weapon_name(gun, p.id);
          char name[96];
          std::snprintf(name, sizeof name, "%d %s", m->RoundsPerMount, gun);
          std::snprintf(entry->name, sizeof entry->name, "%.28s", name);
          // A gun mount counts as a single round, so it goes whole to one target; its rounds per
          // mount show in the name instead.
          entry->rounds = 1;
        } else {
          SetName(*entry, p.id);
          entry->rounds = MountLoad(m, p.slot);
        }
        *tail = entry;
        tail = &entry->next;
        ++n;
      }
    }
  }
  if (count) *count = n;
  return head;
}

bool RightTypeShip(const Unit* unit) {
  if (!unit) return false;
  if (WA_AttackGroup && unit->Group == WA_AttackGroup) return true;
  if (unit->Contact == 0 && !ShowAllFlag) return false;
  const char t = unit->Type;
  switch (wanted_type) {
    case 'A': return t == 'A' || t == 'H';
    case 'B': return t == 'S' || t == 'C' || t == 'U';
    case 'S': return t == 'S' || t == 'C' || IsShore(t) || (t == 'U' && unit->Band >= 6);
    case 'U': return t == 'U';
    default: return false;
  }
}

Unit* GetMissileShip(Group* group, int row) {
  if (!group || row < 0) return nullptr;
  // The row goes down only on units that pass, since && stops before row-- otherwise; row 1 is
  // thus the second matching unit, wherever it stands in the group.
  for (Unit* u = group->Units; u; u = u->GroupNext)
    if (RightTypeShip(u) && row-- == 0) return u;
  return nullptr;
}

// Entries with no free rounds take up no row, so later rows move up once a load is used up. An
// entry that is not usable does take a row but yields null.
MountEntry* GetSource(MountEntry* list, const Unit* unit, int row) {
  if (row < 0) return nullptr;
  for (MountEntry* e = list; e; e = e->next) {
    if (e->unit != unit || e->rounds == 0) continue;
    if (row-- == 0) return e->usable ? e : nullptr;
  }
  return nullptr;
}

Alloc* GetAlloc(MountEntry* entry, const Unit* target) {
  for (Alloc* a = entry ? entry->allocs : nullptr; a; a = a->next)
    if (a->target == target) return a;
  return nullptr;
}

// Appends an allocation of 0 rounds. Checking RoomForAnotherAlloc, setting the rounds and
// deducting them from the entry are up to the caller, as SetUpPlannedAttack does.
Alloc* MakeNewAlloc(MountEntry* entry, Unit* target) {
  if (!entry) return nullptr;
  auto* a = new Alloc;
  a->owner = entry;
  a->target = target;
  Alloc** link = &entry->allocs;
  while (*link) link = &(*link)->next;
  *link = a;
  return a;
}

Alloc* GetThisAlloc(MountEntry* list, const Unit* target, int row) {
  if (row < 0) return nullptr;
  for (MountEntry* e = list; e; e = e->next)
    for (Alloc* a = e->allocs; a; a = a->next)
      if (a->target == target && row-- == 0) return a;
  return nullptr;
}

// Unlinks the allocation from its owner before freeing it. Its rounds are not added back to the
// owner's free rounds.
void DeleteAlloc(Alloc* alloc) {
  if (!alloc) return;
  if (MountEntry* e = alloc->owner) {
    for (Alloc** link = &e->allocs; *link; link = &(*link)->next) {
      if (*link == alloc) {
        *link = alloc->next;
        break;
      }
    }
  }
  delete alloc;
}

// Each DeleteAlloc moves head->allocs on to the next one, which relies on the allocation's owner
// being this entry.
void DeleteMountList(MountEntry* head) {
  while (head) {
    MountEntry* next = head->next;
    while (head->allocs) DeleteAlloc(head->allocs);
    delete head;
    head = next;
  }
}

int CountAllocs(const MountEntry* list) {
  int n = 0;
  for (const MountEntry* e = list; e; e = e->next)
    for (const Alloc* a = e->allocs; a; a = a->next) ++n;
  return n;
}

bool RoomForAnotherAlloc(const MountEntry* list) { return CountAllocs(list) < kMaxAttackEntries; }

void SetUpPlannedAttack(uint8_t* plan, MountEntry* list) {
  const int n = AttackListEntries(plan);
  for (int i = 0; i < n; ++i) {
    const AttackEntry rec = DecodeAttackEntry(plan + 1 + i * kAttackEntrySize);
    Unit* attacker = IdtoUnitPtr(WA_AttackGroup, rec.Attacker);
    Unit* target = IdtoUnitPtr(WA_TargetGroup, rec.TargetUnit);
    if (!attacker || !target || !RoomForAnotherAlloc(list)) continue;  // names no unit: skipped
    for (MountEntry* e = list; e; e = e->next) {
      if (e->unit != attacker || e->mount != rec.Mount || e->slot != rec.Slot || e->rounds == 0) continue;
      Alloc* a = MakeNewAlloc(e, target);
      // A plan may ask for more than is left: 4 planned with 3 free gives 3 and leaves the entry
      // at 0, after which later records skip it.
      a->rounds = std::min(rec.Rounds, e->rounds);
      e->rounds = static_cast<uint16_t>(e->rounds - a->rounds);
      break;
    }
  }
  // The plan is freed even when no record matched, so the caller must not use it afterwards.
  DisposPtr(plan);
}

uint8_t* CreateAttackList(MountEntry* list, ActivationQuestion ask) {
  if (!ask) ask = HandleDialog05;
  // An upper bound that sizes the block; allocations left out below make the final count smaller,
  // possibly 0 in a block that is still returned.
  const int n = std::min(CountAllocs(list), int{kMaxAttackEntries});
  if (n == 0) return nullptr;
  const uint32_t size = 1 + kAttackEntrySize * static_cast<uint32_t>(n);
  auto* out = static_cast<uint8_t*>(NewPtr(size));
  std::memset(out, 0, size);
  int written = 0;
  for (MountEntry* e = list; e && written < n; e = e->next) {
    for (Alloc* a = e->allocs; a && written < n; a = a->next) {
      Unit* t = a->target;
      AttackEntry rec;
      if ((t->Contact & 4) && e->kind == 'M') {
        uint16_t least = 0, greatest = 0;
        if (!GetBOranges(e->unit, t, &least, &greatest)) continue;  // no region to aim into
        attack_unit = e->unit;
        if (!ask(e->name, a->rounds, e->maxRange, least, greatest)) break;
        rec.AimLat = BOsLat;
        rec.AimLon = BOsLon;
      } else if (t->Group && t->Group->Id[0] == '?') {
        rec.AimLat = t->Lat;
        rec.AimLon = t->Lon;
      }
      if (WA_TargetGroup) std::memcpy(rec.TargetId, WA_TargetGroup->Id, 4);
      rec.Attacker = e->unit->Number;
      rec.TargetUnit = t->Number;
      rec.Mount = e->mount;
      rec.Rounds = a->rounds;
      rec.Slot = e->slot;
      EncodeAttackEntry(rec, out + 1 + written * kAttackEntrySize);
      ++written;
    }
  }
  out[0] = static_cast<uint8_t>(written);
  return out;
}
