/*
 * Plans an attack by one group on another as a raw attack list. AttackDoctrine turns the admitted
 * target units into records, sorts them by Need and offers each one to the attackers mount by
 * mount until its Need is used up. The rule for the attack kind picks a load slot and a number of
 * rounds and lowers the record's Need and Defence; AddEntry then appends the result. The growing
 * list is also the account of rounds already promised, so an entry has to be in it before the next
 * mount is considered.
 */
#include "combat/AttackPlanning.h"

#include <algorithm>
#include <cstring>

#include "combat/SensorState.h"
#include "combat/WeaponMounts.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

int16_t NumTargets = 0;

// --- Attack list image --------------------------------------------------------------------------

void EncodeAttackEntry(const AttackEntry& e, uint8_t out[kAttackEntrySize]) {
  // The image is stored raw, so the reserved bytes that no field below writes must be zero.
  std::memset(out, 0, kAttackEntrySize);
  std::memcpy(out + kAttackTargetId, e.TargetId, 4);
  out[kAttackAttacker] = e.Attacker;
  out[kAttackTargetUnit] = e.TargetUnit;
  annex_put16(out, kAttackMount, e.Mount);
  annex_put16(out, kAttackRounds, e.Rounds);
  out[kAttackSlot] = e.Slot;
  annex_put16(out, kAttackAimLat, static_cast<uint16_t>(e.AimLat));
  // Each 32-bit coordinate is written as two halves, the low one first: 0x00123456 puts 0x3456 at
  // the offset and 0x0012 two bytes on.
  annex_put16(out, kAttackAimLat + 2, static_cast<uint16_t>(static_cast<uint32_t>(e.AimLat) >> 16));
  annex_put16(out, kAttackAimLon, static_cast<uint16_t>(e.AimLon));
  annex_put16(out, kAttackAimLon + 2, static_cast<uint16_t>(static_cast<uint32_t>(e.AimLon) >> 16));
}

AttackEntry DecodeAttackEntry(const uint8_t in[kAttackEntrySize]) {
  AttackEntry e;
  std::memcpy(e.TargetId, in + kAttackTargetId, 4);
  e.Attacker = in[kAttackAttacker];
  e.TargetUnit = in[kAttackTargetUnit];
  e.Mount = annex_u16(in, kAttackMount);
  e.Rounds = annex_u16(in, kAttackRounds);
  e.Slot = in[kAttackSlot];
  e.AimLat = annex_i32(in, kAttackAimLat);
  e.AimLon = annex_i32(in, kAttackAimLon);
  return e;
}

int AttackListEntries(const uint8_t* list) {
  if (!list) return 0;
  // A count byte of 200 reads as -56 and ends as 0 entries.
  const int count = static_cast<int8_t>(list[0]);
  const uint32_t size = GetPtrSize(list);
  // A 50-byte block has room for (50 - 1) / 22 = 2 whole entries, whatever its count byte claims.
  // Size is unsigned, so the test for 1 keeps an empty block from wrapping round.
  const int fit = size >= 1 ? static_cast<int>((size - 1) / kAttackEntrySize) : 0;
  return std::max(0, std::min(count, fit));
}

// Takes over the entry on success and failure alike, so the caller must not use or free it
// afterwards. On success the old list block is gone too, and pointers into it are dead.
bool AddAttackToList(uint8_t** list, uint8_t* entry) {
  if (!list || !entry) {
    DisposPtr(entry);
    return false;
  }
  const int n = AttackListEntries(*list);
  if (n >= kMaxAttackEntries) {
    DisposPtr(entry);
    return false;
  }
  // The larger block is filled before the old one is released, which is what leaves the list
  // intact when memory runs out.
  auto* grown = static_cast<uint8_t*>(NewPtr(1 + (n + 1) * kAttackEntrySize));
  if (!grown) {
    DisposPtr(entry);
    return false;
  }
  if (*list) std::memcpy(grown + 1, *list + 1, n * kAttackEntrySize);
  std::memcpy(grown + 1 + n * kAttackEntrySize, entry, kAttackEntrySize);
  grown[0] = static_cast<uint8_t>(n + 1);
  DisposPtr(*list);
  DisposPtr(entry);
  *list = grown;
  return true;
}

// Adds up the entries for all targets and does not look at their slot. The result can reach zero
// or less, so callers test for a positive number.
int32_t GetRoundsFromAttack(const uint8_t* list, uint8_t attacker, uint16_t mount, uint16_t load) {
  int32_t left = load;
  const int n = AttackListEntries(list);
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = list + 1 + i * kAttackEntrySize;
    if (e[kAttackAttacker] == attacker && annex_u16(e, kAttackMount) == mount) left -= annex_u16(e, kAttackRounds);
  }
  return left;
}

// --- Target records -----------------------------------------------------------------------------

namespace {

bool IsBaseLetter(int c) { return c == 'b' || c == 'a' || c == 'p' || c == 'c'; }

bool KindAdmits(int8_t kind, const Unit* u) {
  const char t = u->Type;
  switch (kind) {
    case kAttackStandOffAsw:
    case kAttackAsw:
      return t == 'U';
    case kAttackTorpedo:
      return t == 'S' || t == 'U' || t == 'C';
    case kAttackStrike:
    case kAttackAntiShip:
    case kAttackGunAirburst:
    case kAttackGunImpact:
      // A unit of type U counts as a surface target only from Band 6 up.
      return t == 'S' || t == 'C' || (t == 'U' && u->Band >= 6) || IsBaseLetter(t);
    case kAttackAntiAir:
      return t == 'A' || t == 'H';
    default:
      return false;
  }
}

int16_t ClampI16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// A damage word as damage points: a nuclear warhead counts as 1000.
int32_t DamagePoints(uint16_t word) { return is_nuclear_damage(word) ? 1000 : word; }

}  // namespace

// The caller owns the chain and must release it with DisposeTargetRecords.
TargetRecord* MakeTargetRecords(Group* target, int8_t kind) {
  if (!target) return nullptr;
  TargetRecord* head = nullptr;
  TargetRecord* tail = nullptr;
  for (Unit* u = target->Units; u; u = u->GroupNext) {
    if (!KindAdmits(kind, u)) continue;
    if (u->Contact == 0 && !ShowAllFlag) continue;
    auto* r = new TargetRecord;
    r->Unit = u;
    r->Subtype = u->Subtype;
    if (u->Type == 'A' || u->Type == 'H') {
      const uint8_t* plane = annex_kind(u->Class) == kPlaneAnnex ? annex_record(u->Class) : nullptr;
      r->Defence = plane ? static_cast<int16_t>(plane[41] / 2) : 0;
      // Without an air record Need is 0, and AttackDoctrine then plans nothing against the unit.
      r->Need = u->Air ? u->Air->Count : 0;
    } else {
      r->Defence = MissileDefenseRating(u);
      // Only the damage still missing is needed; a unit already at its limit gets 0 or less and is
      // passed over.
      r->Need = ClampI16(int32_t{u->DamagePoints} - u->Damage);
    }
    r->Prev = tail;
    if (tail) tail->Next = r;
    else head = r;
    tail = r;
  }
  return head;
}

// Insertion sort that relinks the records in place. The old head may end up anywhere in the chain,
// so only the returned pointer may be used: Needs 30, 80, 80 come back as 80, 80, 30, with the
// first 80 still ahead of the second.
TargetRecord* SortTargets(TargetRecord* head) {
  TargetRecord* sorted = nullptr;  // greatest Need first
  for (TargetRecord* r = head; r;) {
    TargetRecord* next = r->Next;
    // Insert after the last record whose Need is at least r's: equals keep their order.
    TargetRecord* after = nullptr;
    for (TargetRecord* s = sorted; s && s->Need >= r->Need; s = s->Next) after = s;
    r->Prev = after;
    r->Next = after ? after->Next : sorted;
    if (r->Next) r->Next->Prev = r;
    if (after) after->Next = r;
    else sorted = r;
    r = next;
  }
  return sorted;
}

void DisposeTargetRecords(TargetRecord* head) {
  while (head) {
    TargetRecord* next = head->Next;
    delete head;
    head = next;
  }
}

// Sums the defensive figures of the mounts for each beam separately and rates the ship by its
// stronger side.
int16_t MissileDefenseRating(Unit* ship) {
  if (!ship) return 0;
  int32_t port = 0, starboard = 0;
  for (const MntRec* m = ship->Mounts; m; m = m->Next) {
    const uint8_t* w = nullptr;
    int32_t p = 0;
    // A mount counts once: the missile test runs only when the gun test fails.
    if (CheckMount(m, kGunClass, &w, nullptr, 1, nullptr, false, kNoRangeTest, 0)) p = w[9];
    else if (CheckMount(m, kMissileClass, &w, nullptr, 16, nullptr, false, kNoRangeTest, 0)) p = w[14];
    if (p == 0) continue;
    const uint8_t* mount = annex_kind(m->Mount) == kMountAnnex ? annex_record(m->Mount) : nullptr;
    if (!mount) continue;
    const int channels = mount[9];
    // Shots for each channel: with bytes 2 and 6 and 3 channels, 2 * 6 / 3 = 4. A mount without
    // channels counts as one shot, which also avoids dividing by zero.
    const uint8_t shots = channels ? static_cast<uint8_t>(mount[6] * mount[10] / channels) : 1;
    if (shots > 1) p = TakeMultiShots(static_cast<int16_t>(p), shots);
    if (channels > 1) p *= channels;
    const uint16_t arc = annex_u16(mount, 4);
    // A mount whose arc covers both beams is added to both sums.
    if (CheckArc(270, arc)) port += p;
    if (CheckArc(90, arc)) starboard += p;
  }
  // Scales to tenths, rounding up from a remainder of 3: 62 gives 6 and 63 gives 7.
  return ClampI16((std::max(port, starboard) + 7) / 10);
}

// With n 8, Defence 25, Need 50 and perRound 30, three rounds take Defence to -5 and two take Need
// to -10, so 5 are returned. With n 4 only one round is left for Need, which stays at 20 for the
// next mount. Whatever was lowered stays lowered in the record. If perRound is 0, Need never falls
// and all the remaining rounds are used.
uint16_t AllocateRounds(TargetRecord* r, uint16_t n, int16_t perRound, int8_t useDefence) {
  uint16_t count = 0;
  if (!r) return 0;
  if (useDefence) {
    while (r->Defence > 0 && count < n) {
      r->Defence = static_cast<int16_t>(r->Defence - 10);
      ++count;
    }
  }
  while (r->Need > 0 && count < n) {
    r->Need = ClampI16(int32_t{r->Need} - perRound);
    ++count;
  }
  return count;
}

// --- The planner --------------------------------------------------------------------------------

namespace {

// What a plan carries from mount to mount.
struct Plan {
  uint8_t* list = nullptr;
  bool torpedo = false;  // a torpedo was found in range (kinds 4 and 8)
  bool missile = false;  // kind 8 planned a missile
  bool full = false;     // the list holds its 127 entries
};

// The mount being considered against the target.
struct Shot {
  Plan* plan;
  TargetRecord* target;
  Unit* attacker;
  const MntRec* mount;
  uint16_t ordinal;
  int32_t range;  // nm10
  int16_t los;    // nm
  uint8_t slot = 0;
  // Depends on slot, so a rule must let CheckMount choose the slot before it asks for the free
  // rounds.
  int32_t FreeRounds() const {
    if (slot >= 4) return 0;
    return GetRoundsFromAttack(plan->list, attacker->Number, ordinal, MountLoad(mount, slot));
  }
  bool BaseTarget() const { return IsBaseLetter(target->Subtype); }
};

int32_t Rounds(int32_t free, uint16_t n) { return free > 0 ? n : 0; }

uint16_t Up16(int32_t v) { return static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 0xFFFF)); }

// Kind 3, and the torpedo step of kinds 2 and 4: a torpedo fired by the target's type letter.
// Returns the rounds; *offered tells whether the mount has such a torpedo, *inRange whether
// the target lies within either of its runs.
int32_t TorpedoRule(Shot& s, bool* offered, bool* inRange) {
  const uint8_t* w = nullptr;
  *inRange = false;
  *offered = CheckMount(s.mount, kTorpClass, &w, nullptr, s.target->Unit->Type, &s.slot, false, kNoRangeTest, 0);
  if (!*offered) return 0;
  // Byte offsets 6 and 8 hold the two runs; the target is out of reach only when it lies beyond
  // both.
  if (s.range > annex_u16(w, 6) && s.range > annex_u16(w, 8)) return 0;
  *inRange = true;
  if (s.target->Need == 0 || s.FreeRounds() <= 0) return 0;
  const int32_t need = s.target->Need;
  const int32_t damage = DamagePoints(annex_u16(w, 4));
  // Plans one and a half times the Need: Need 100 against 60 damage points gives 150 / 60 = 2
  // rounds. The result is at least 1, also when the record shows no damage.
  const int32_t rounds = damage ? std::max<int32_t>(1, (need + need / 2) / damage) : 1;
  // Clearing Need ends the search for this target, so no further mount adds to the salvo.
  s.target->Need = 0;
  return rounds;
}

// The weapon has a minimum as well as a maximum range. One round settles the target, whatever its
// Need was.
int32_t StandOffAswRule(Shot& s) {
  const uint8_t* w = nullptr;
  if (!CheckMount(s.mount, kAswClass, &w, nullptr, 'S', &s.slot, false, kNoRangeTest, 0)) return 0;
  if (annex_u16(w, 6) > s.range || s.range > annex_u16(w, 4)) return 0;
  const int32_t rounds = Rounds(s.FreeRounds(), 1);
  if (rounds) s.target->Need = 0;
  return rounds;
}

int32_t AswRule(Shot& s) {
  const uint8_t* w = nullptr;
  if (CheckMount(s.mount, kAswClass, &w, nullptr, 0, &s.slot, false, kNoRangeTest, 0) && w[11] != 'S') {
    // The maximum range is never taken as less than 10, which is one nautical mile.
    const int32_t maxRange = std::max<int32_t>(annex_u16(w, 4), 10);
    if (annex_u16(w, 6) <= s.range && s.range <= maxRange) {
      const int32_t rounds = Rounds(s.FreeRounds(), 1);
      if (rounds) {
        s.target->Need = 0;
        return rounds;
      }
    }
  }
  // Reached when the mount has no suitable weapon of the first kind, the target is outside its
  // range, or its rounds are all promised.
  bool offered = false, inRange = false;
  return TorpedoRule(s, &offered, &inRange);
}

// Tries missile, torpedo and air-to-ground weapon in that order; the first type the mount offers
// decides, even if it yields no rounds.
int32_t StrikeRule(Shot& s) {
  const uint8_t* w = nullptr;
  if (CheckMount(s.mount, kMissileClass, &w, nullptr, 1, &s.slot, false, s.range, 0)) {
    // A mount with a missile tries nothing else, in range or not.
    if (s.range > annex_u16(w, 4)) return 0;
    const int32_t free = s.FreeRounds();
    if (free <= 0) return 0;
    // A base target gets every free round and its Need is not lowered, so the mounts that follow
    // are offered the same target again.
    if (s.BaseTarget()) return (w[12] & 0x10) ? free : 0;
    if (!(w[18] & 0xFE)) return 0;
    return AllocateRounds(s.target, Up16(free), ClampI16(DamagePoints(annex_u16(w, 2))), 1);
  }
  bool offered = false, inRange = false;
  const int32_t rounds = TorpedoRule(s, &offered, &inRange);
  // Set even when no round is planned. From here on AttackDoctrine cuts each entry of the plan to
  // a single round.
  if (inRange) s.plan->torpedo = true;
  if (offered) return rounds;
  if (!CheckMount(s.mount, kAtoGClass, &w, nullptr, 0, &s.slot, false, kNoRangeTest, 0)) return 0;
  const int32_t reach = std::max<int32_t>({annex_u16(w, 4), s.attacker->Speed / 360, 10});
  if (s.range > reach) return 0;
  const int32_t free = s.FreeRounds();
  if (free <= 0) return 0;
  if (s.BaseTarget()) return free;
  // Byte 6 is a percentage of the damage: 50 with 200 damage points makes each round worth 100.
  // Defence is left out of this count.
  return AllocateRounds(s.target, Up16(free), ClampI16(int64_t{w[6]} * DamagePoints(annex_u16(w, 2)) / 100), 0);
}

// The run of one torpedo speed setting against a target running at targetKts (nm10); a setting
// whose speed is 0 does not exist and reaches nothing.
bool WithinRun(int32_t range, uint16_t run, uint8_t kts, int32_t targetKts) {
  if (kts == 0) return false;
  // Assumes the target runs straight away: a run of 100 at 40 knots against a target at 20 shrinks
  // to 100 * 20 / 40 = 50. A target faster than the torpedo makes the product negative and is out
  // of reach.
  return range <= int64_t{run} * (kts - targetKts) / kts;
}

// Weights heavy warheads above light ones: 50 points become 25, 100 stay 100 and 200 become 400.
int32_t Squared100(int32_t damage) { return ClampI16(int64_t{damage} * damage / 100); }

// Three weapon choices in falling order of preference. The plan's flags carry over between mounts
// and targets: once step 1 has accepted a missile no torpedo is considered, and once a torpedo is
// accepted neither missile step runs.
int32_t AntiShipRule(Shot& s) {
  Unit* t = s.target->Unit;
  const uint8_t* w = nullptr;
  int32_t perRound = 0;
  bool usable = false;
  // 1. An anti-ship (or land-attack) missile.
  if (!s.plan->torpedo) {
    const int mode = s.BaseTarget() ? 0x22 : 2;
    // Works on a copy, so a weapon that is turned down leaves the shot's slot unchanged for the
    // next step.
    uint8_t slot = s.slot;
    if (CheckMount(s.mount, kMissileClass, &w, nullptr, mode, &slot, false, s.range, 0) &&
        (s.BaseTarget() || (w[18] & 0xFE))) {
      const uint8_t g = w[18];
      // With g 0x24 the target needs Contact bit 2 and the attacker Signature bit 0x10; with 0x04
      // alone the Contact bit is enough; with 0x01 set neither is asked for.
      const bool aimed = ((t->Contact & 2) && (!((g & 0x04) && (g & 0x20)) || (s.attacker->Signature & 0x10))) ||
                         (g & 0x01);
      if (aimed && annex_u16(w, 8) <= s.range && s.range <= annex_u16(w, 4)) {
        usable = true;
        s.slot = slot;
        s.plan->missile = true;
        perRound = Squared100(DamagePoints(annex_u16(w, 2)));
      }
    }
  }
  // 2. A torpedo, with its runs shortened by the target's speed.
  if (!usable && !s.plan->missile) {
    uint8_t slot = s.slot;
    if (CheckMount(s.mount, kTorpClass, &w, nullptr, 0, &slot, false, kNoRangeTest, 0) && annex_u16(w, 4) != 0 &&
        (WithinRun(s.range, annex_u16(w, 6), w[13], t->Speed) || WithinRun(s.range, annex_u16(w, 8), w[14], t->Speed))) {
      usable = true;
      s.slot = slot;
      s.plan->torpedo = true;
      perRound = Squared100(DamagePoints(annex_u16(w, 4)));
    }
  }
  // 3. A missile fired at a target in sight.
  if (!usable && s.los != 0 && !s.plan->torpedo) {
    uint8_t slot = s.slot;
    if (CheckMount(s.mount, kMissileClass, &w, nullptr, 0x12, &slot, false, s.range, 0)) {
      const uint16_t surface = annex_u16(w, 4);
      // Judged by the group's type, unlike BaseTarget, which looks at the unit's own subtype.
      const bool baseGroup = t->Group && IsBaseLetter(t->Group->Type);
      // No surface range in the record: the reach is the line of sight, turned from miles into
      // tenths, and the range at offset 6, whichever is shorter.
      if (surface == 0) usable = s.range <= int32_t{s.los} * 10 && s.range <= annex_u16(w, 6);
      else
        usable = s.range <= surface &&
                 ((!baseGroup && w[18] != 1) || (baseGroup && ((w[12] & 0x20) || w[12] == 0x11)));
      if (usable) {
        s.slot = slot;
        // A fixed worth, the same as Squared100 gives for 80 damage points.
        perRound = 64;
      }
    }
  }
  if (!usable) return 0;
  const int32_t free = s.FreeRounds();
  if (free <= 0) return 0;
  return AllocateRounds(s.target, Up16(free), ClampI16(perRound), 1);
}

int32_t GunRule(Shot& s) {
  const uint8_t* w = nullptr;
  if (!CheckMount(s.mount, kGunClass, &w, nullptr, 2, &s.slot, false, kNoRangeTest, 0)) return 0;
  if (s.range > annex_u16(w, 2)) return 0;
  if (s.FreeRounds() != MountLoad(s.mount, s.slot)) return 0;  // each gun mount once a plan
  NumTargets = 0;
  // Each mount adds one round, which takes 10 off Defence while any is left and otherwise 1 off
  // Need. Against Defence 25 the first three mounts go to the defence alone.
  return AllocateRounds(s.target, 1, 1, 1);
}

int32_t AntiAirRule(Shot& s) {
  const uint8_t* w = nullptr;
  if (!CheckMount(s.mount, kMissileClass, &w, nullptr, 8, &s.slot, false, s.range, 0)) return 0;
  if (s.range > annex_u16(w, 6)) return 0;
  const int32_t free = s.FreeRounds();
  if (free <= 0) return 0;
  NumTargets = 0;
  // One round for each aircraft on top of those for the defence: Defence 12 and 4 aircraft take 2
  // + 4 = 6 rounds if that many are free.
  return AllocateRounds(s.target, Up16(free), 1, 1);
}

int32_t ApplyKind(int8_t kind, Shot& s) {
  switch (kind) {
    case kAttackStandOffAsw: return StandOffAswRule(s);
    case kAttackAsw: return AswRule(s);
    case kAttackTorpedo: {
      bool offered = false, inRange = false;
      return TorpedoRule(s, &offered, &inRange);
    }
    case kAttackStrike: return StrikeRule(s);
    case kAttackAntiShip: return AntiShipRule(s);
    case kAttackGunAirburst:
    case kAttackGunImpact: return GunRule(s);
    case kAttackAntiAir: return AntiAirRule(s);
    default: return 0;
  }
}

// The aim point keeps its default of 0, meaning none. False means that the list is full or that
// memory ran out; the caller treats both alike.
bool AddEntry(Plan& plan, Group* target, const Shot& s, int32_t rounds) {
  AttackEntry e;
  std::memcpy(e.TargetId, target->Id, 4);
  e.Attacker = s.attacker->Number;
  e.TargetUnit = s.target->Unit->Number;
  e.Mount = s.ordinal;
  e.Rounds = Up16(rounds);
  e.Slot = s.slot;
  auto* block = static_cast<uint8_t*>(NewPtr(kAttackEntrySize));
  if (!block) return false;
  EncodeAttackEntry(e, block);
  return AddAttackToList(&plan.list, block);
}

}  // namespace

uint8_t* AttackDoctrine(Group* attacker, Group* target, int8_t kind) {
  if (!attacker || !target) return nullptr;
  SetNukeFlagForSide(attacker->Side);
  TargetRecord* targets = SortTargets(MakeTargetRecords(target, kind));
  Plan plan;
  for (TargetRecord* t = targets; t && !plan.full; t = t->Next) {
    // Need is tested again for each unit because the rules lower it as they plan.
    for (Unit* u = attacker->Units; u && t->Need > 0 && !plan.full; u = u->GroupNext) {
      int32_t du = 0, bearing = 0;
      FindRangeBearing(u->Lat, u->Lon, t->Unit->Lat, t->Unit->Lon, &du, &bearing);
      Shot s{&plan, t, u, nullptr, 0, DU_NM10(du), LosRange(u->Band, t->Unit->Band)};
      uint16_t ordinal = 0;
      // The ordinal must advance for skipped mounts too, since entries name a mount by its place
      // in the whole list.
      for (const MntRec* m = u->Mounts; m && t->Need > 0; m = m->Next, ++ordinal) {
        s.mount = m;
        s.ordinal = ordinal;
        // A rule may have moved the slot for the previous mount.
        s.slot = 0;
        int32_t rounds = ApplyKind(kind, s);
        if (plan.torpedo && rounds > 1) rounds = 1;
        if (rounds <= 0) continue;
        if (!AddEntry(plan, target, s, rounds)) {
          plan.full = true;  // a plan holds at most 127 entries: the rest is not planned
          // Leaves only the mount loop; plan.full is what stops the two outer loops.
          break;
        }
      }
    }
  }
  DisposeTargetRecords(targets);
  // Still null when no entry was added; otherwise the block passes to the caller.
  return plan.list;
}
