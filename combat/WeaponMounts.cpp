/*
 * Decides whether a mount can fire a weapon of a given class, and derives weapon ranges from that
 * answer. CheckMount walks the load slots and hands each candidate's byte record to
 * ClassRuleHolds, which passes missiles on to MissileEligible; RaiseRanges asks it class by class,
 * and GetBestWeaponRanges gathers the results per unit and group. The nuclear rules read the
 * global NukeFlag, so it must be set for the right side before CheckMount is called;
 * GetBestWeaponRanges does that itself. The arc test and the salvo odds stand alone.
 */
#include "combat/WeaponMounts.h"

#include <algorithm>

#include "sim/EventHandlers.h"
#include "state/BattlesetDatabase.h"
#include "state/Records.h"

uint8_t NukeFlag = 0;

void SetNukeFlagForSide(uint8_t side) { NukeFlag = side == 1 ? RedNukeFlag : BlueNukeFlag; }

uint16_t MountLoad(const MntRec* mount, int slot) {
  return mount && slot >= 0 && slot < 4 ? mount->Loads[slot] : 0;
}

namespace {

// The missile rule of CheckMount: modes with bit 1 or 2 against surface targets, modes with
// bit 8 or 16 against air targets (with the range and band window when they are given).
bool MissileEligible(const uint8_t* w, int mode, int32_t range, int band) {
  const bool nuclear = is_nuclear_damage(annex_u16(w, 2));
  if (nuclear && !NukeFlag) return false;
  const uint8_t flags = w[12], shipHit = w[13], airHit = w[14], guidance = w[18];
  // Mode 18 must be caught before the bit tests: it is 16 + 2, so it would otherwise fall into the
  // surface branch, whose airHit and guidance rules do not apply to it.
  if (mode == 18) return shipHit != 0;
  // These bits are tested before 8 and 16, so mode 17 (16 + 1) is a surface mode here, while 16
  // alone reaches the air branch.
  if (mode & 3) {
    const bool antiShip = shipHit != 0 && airHit == 0;
    if (antiShip && (flags & 3) && nuclear) return true;
    if (flags == 17 && (mode == 2 || mode == 17)) return true;
    if (mode & 32) return ((flags & 16) || (guidance & 8)) && antiShip;
    return antiShip && (guidance >= 2 || ((mode & 1) && nuclear));
  }
  if (mode & (8 | 16)) {
    if (airHit == 0) return false;
    if (range != kNoRangeTest) {
      if (range > annex_u16(w, 6)) return false;
      // The minimum range is eased by an eighth: with a listed minimum of 40 tenths, 35 still
      // passes and 34 is refused.
      if (range < annex_u16(w, 8) * 7 / 8) return false;
    }
    if (band != 0 && range >= 161 && (band < w[16] || band > w[17])) return false;
    return true;
  }
  return false;
}

// The class rule for a candidate weapon record of the class's kind.
bool ClassRuleHolds(uint16_t cls, const uint8_t* w, int mode, int32_t range, int band) {
  switch (cls) {
    case kGunClass:
      if (mode & 1) return w[9] != 0;
      if (mode & 2) return w[7] != 0;
      return false;
    case kMissileClass:
      return MissileEligible(w, mode, range, band);
    case kAswClass:
      if (!NukeFlag && is_nuclear_damage(annex_u16(w, 2))) return false;
      return mode == 0 || mode == w[11];
    case kTorpClass:
      // Without release, one nuclear warhead rules out the whole torpedo, even when the mode asks
      // for the other one.
      if (!NukeFlag && (is_nuclear_damage(annex_u16(w, 2)) || is_nuclear_damage(annex_u16(w, 4)))) return false;
      if (mode == 0) return true;
      if (mode == 'U') return annex_u16(w, 2) != 0;
      if (mode == 'S' || mode == 'C') return annex_u16(w, 4) > 0;
      return false;
    case kAtoGClass:
      if (!NukeFlag && is_nuclear_damage(annex_u16(w, 2))) return false;
      return w[6] != 0;
    case kJammerClass:
    case kNukeClass:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A non-null *weapon does not mean success, because the record is handed out before the load and
// the class rule are tested. *slot is written on success only, and *weaponId keeps its old value
// when the mount itself is refused.
bool CheckMount(const MntRec* mount, uint16_t cls, const uint8_t** weapon, uint16_t* weaponId, int mode,
                uint8_t* slot, bool slotGiven, int32_t range, int band) {
  if (weapon) *weapon = nullptr;
  if (!mount || mount->Status != 0 || mount->Weapon == kNoAnnex) return false;
  const bool multi = annex_kind(mount->Weapon) == kMultiAnnex;
  const uint8_t* multiRec = multi ? annex_record(mount->Weapon) : nullptr;
  const int given = slot ? *slot : 0;
  int first = 0, last = 0;
  if (slotGiven) {
    first = last = given;
    if (given < 0 || given > 3 || (!multi && given != 0)) return false;
  } else if (multi) {
    last = 3;
  }
  for (int s = first; s <= last; ++s) {
    const uint16_t id = multi ? (multiRec ? annex_u16(multiRec, 2 + 2 * s) : kNoAnnex) : mount->Weapon;
    if (weaponId) *weaponId = id;
    if (id == kNoAnnex || annex_kind(id) != cls >> 12) continue;
    const uint8_t* w = annex_record(id);
    if (!w) continue;
    if (weapon) *weapon = w;
    if (mount->Loads[s] == 0) continue;
    if (!ClassRuleHolds(cls, w, mode, range, band)) continue;
    if (slot) *slot = static_cast<uint8_t>(s);
    return true;
  }
  return false;
}

namespace {

// Raises the unit's three ranges (tenths of nm) by the weapon of one mount or load slot: the
// first class that the mount offers counts.
void RaiseRanges(const MntRec* m, uint8_t slot, bool slotGiven, int32_t* air, int32_t* surf, int32_t* asw) {
  const uint8_t* w = nullptr;
  uint8_t s = slot;
  // A gun counts its surface range when it can fire at surface targets and its air range when
  // it can fire at aircraft.
  const bool gunSurface = CheckMount(m, kGunClass, &w, nullptr, 2, &s, slotGiven, kNoRangeTest, 0);
  s = slot;
  const bool gunAir = CheckMount(m, kGunClass, &w, nullptr, 1, &s, slotGiven, kNoRangeTest, 0);
  if (gunSurface || gunAir) {
    // Both calls look at the same single slot, so w still points to the gun's record here even if
    // the second call failed on its rule.
    if (gunSurface) *surf = std::max<int32_t>(*surf, annex_u16(w, 2));
    if (gunAir) *air = std::max<int32_t>(*air, annex_u16(w, 4));
    return;
  }
  s = slot;
  if (CheckMount(m, kAswClass, &w, nullptr, 0, &s, slotGiven, kNoRangeTest, 0)) {
    *asw = std::max<int32_t>({*asw, annex_u16(w, 4), 10});
    return;
  }
  s = slot;
  if (CheckMount(m, kTorpClass, &w, nullptr, 0, &s, slotGiven, kNoRangeTest, 0)) {
    const int32_t r = std::max(annex_u16(w, 6), annex_u16(w, 8));
    if (annex_u16(w, 4)) *surf = std::max(*surf, r);
    if (annex_u16(w, 2)) *asw = std::max(*asw, r);
    return;
  }
  s = slot;
  if (CheckMount(m, kAtoGClass, &w, nullptr, 0, &s, slotGiven, kNoRangeTest, 0)) {
    *surf = std::max<int32_t>({*surf, annex_u16(w, 4), 10});
    return;
  }
  s = slot;
  const bool surface17 = CheckMount(m, kMissileClass, &w, nullptr, 17, &s, slotGiven, kNoRangeTest, 0);
  s = slot;
  const bool surface2 = !surface17 && CheckMount(m, kMissileClass, &w, nullptr, 2, &s, slotGiven, kNoRangeTest, 0);
  if (surface17 || surface2) *surf = std::max<int32_t>(*surf, annex_u16(w, 4));
  s = slot;
  if (CheckMount(m, kMissileClass, &w, nullptr, 16, &s, slotGiven, kNoRangeTest, 0)) {
    *air = std::max<int32_t>(*air, annex_u16(w, 6));
    if (w[13]) {
      // A missile that also hits ships but lists no surface range gets its air range, capped at 25
      // nm: 400 tenths count as 250, 180 stay 180.
      const int32_t sr = annex_u16(w, 4);
      *surf = std::max(*surf, sr ? sr : std::min<int32_t>(annex_u16(w, 6), 250));
    }
  }
}

}  // namespace

void GetBestWeaponRanges(Group* group) {
  if (!group) return;
  SetNukeFlagForSide(group->Side);
  int32_t groupAir = 0, groupSurf = 0;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    int32_t air = 0, surf = 0, asw = 0;
    for (const MntRec* m = u->Mounts; m; m = m->Next) {
      if (m->Weapon != kNoAnnex && annex_kind(m->Weapon) == kMultiAnnex) {
        // Each slot is asked for separately, since an open search would stop at the first eligible
        // slot and miss a longer-ranged load behind it.
        for (uint8_t s = 0; s < 4; ++s) RaiseRanges(m, s, true, &air, &surf, &asw);
      } else {
        RaiseRanges(m, 0, false, &air, &surf, &asw);
      }
    }
    u->AirRange = static_cast<uint16_t>(air);
    u->SurfRange = static_cast<uint16_t>(surf);
    u->AswRange = static_cast<uint16_t>(asw);
    groupAir = std::max(groupAir, air);
    groupSurf = std::max(groupSurf, surf);
  }
  group->SurfWpnRange = static_cast<int16_t>(groupSurf / 10);
  group->AirWpnRange = static_cast<int16_t>(groupAir / 10);
}

bool CheckArc(int32_t bearing, uint16_t mask) {
  int32_t b = bearing % 360;
  if (b < 0) b += 360;
  // Bit 0 covers 0 to 29 degrees and bit 11 covers 330 to 359; a bearing of -10 becomes 350 and
  // tests bit 11.
  return (mask >> (b / 30)) & 1;
}

int16_t TakeMultiShots(int16_t p, int16_t n) {
  if (n <= 1) return p;
  const int32_t q = 100 - p;
  int32_t m = q;
  for (int i = 1; i < n; ++i) {
    int32_t product = q * m;
    // m is the percent chance that every shot so far missed. For p = 30 and n = 2 it is 70 * 70 /
    // 100 = 49, giving 51. Small products are rounded instead of cut: p = 92 gives 64 + 50 = 114,
    // so m is 1 and the result 99, not 100.
    if (product < 100) product += 50;
    m = product / 100;
  }
  return static_cast<int16_t>(100 - m);
}
