/*
 * Turns one hit into damage and critical effects on a unit. ApplDmg is the entry: belt armour
 * first divides the damage points, CountCriticals passes them to CheckDamage or turns them
 * straight into a number of criticals, and ApplCrit rolls each critical on a table and applies it.
 * Fires, lost aircraft and hull hits return extra damage, which is summed and charged once at the
 * end. The steps draw from the same Random stream, so adding or reordering a draw changes later
 * results.
 */
#include "combat/HitDamage.h"

#include "combat/ImpactList.h"
#include "combat/Losses.h"
#include "combat/SensorState.h"
#include "combat/Sinking.h"
#include "combat/WeaponMounts.h"
#include "sim/MapState.h"
#include "state/BattlesetDatabase.h"
#include "state/Primitives.h"
#include "state/Records.h"

// Ten equally likely slots, picked by Draw(10); repeating a bit is its weight, so bit 1 fills
// three slots of ShipCrit and comes up 30% of the time.
const uint16_t ShipCrit[10] = {1, 1, 1, 2, 2, 128, 256, 4, 32, 8};
const uint16_t SubCrit[10] = {1, 2048, 2048, 128, 128, 128, 256, 4, 32, 8};
const uint16_t TpShipCrit[10] = {1, 128, 128, 128, 128, 16, 4, 4, 4096, 8};
const uint16_t BaseCrit[10] = {1, 1, 2, 2, 2, 8192, 8192, 8192, 1, 16384};

// Rows are indexed by penetration 0 to 5 and hold the damage divisor, then the percent chance that
// a critical passes. Against HArmor at penetration 2, damage is divided by 4 and 20% of criticals
// pass.
const ArmorEffect LArmor[6] = {{2, 25}, {1, 35}, {1, 50}, {1, 50}, {1, 75}, {1, 100}};
const ArmorEffect MArmor[6] = {{5, 10}, {3, 25}, {2, 35}, {1, 50}, {1, 75}, {1, 100}};
const ArmorEffect HArmor[6] = {{10, 0}, {5, 10}, {4, 20}, {2, 35}, {1, 50}, {2, 75}};
const ArmorEffect SArmor[6] = {{99, 0}, {20, 5}, {10, 5}, {4, 20}, {2, 25}, {2, 75}};

namespace {
HitObserver gObserver = nullptr;

// abs(Random()) % n; Random is never negative.
int32_t Draw(int32_t n) { return n > 0 ? Random() % n : 0; }

bool IsShipOrCarrier(const Unit* u) { return u->Type == 'S' || u->Type == 'C'; }

// Class record armour letters (ship +11..+16) and the mount's own (+11).
enum ShipArmour { kBelt = 11, kEngineArmour = 12, kBridgeArmour = 13, kDeckArmour = 14, kHangarArmour = 15,
                  kSensorArmour = 16 };
constexpr int kMountArmour = 11;

// Damage areas of Unit.Areas.
enum Area { kAreaEngineering = 0, kAreaBridge, kAreaRudder, kAreaFlightDeck, kAreaMount, kAreaSensor };

// Whether a critical of an armoured area of a ship gets through (no class record: no armour).
bool Through(const uint8_t* ship, int area, int16_t pen) {
  // Asks for the pass chance, not the division; letter 0 passes without using up a random draw.
  return ArmorEffectsTable(ship ? ship[area] : 0, 0, nullptr, pen, false);
}

// The first slot that a sensor critical can hit: of a family (annex kind, -1 any) and at least
// a state; -1 when none.
int FirstSlot(const Unit* u, int kind, uint8_t minState) {
  for (int i = 0; i < 6; ++i) {
    if (u->Sensors[i] == kNoAnnex || u->SensorState[i] < minState) continue;
    if (kind < 0 || annex_kind(u->Sensors[i]) == kind) return i;
  }
  return -1;
}

// Hits a sensor slot; a slot left damaged marks the "Sensor" area for repair.
void HitSlot(Unit* u, int slot) {
  // FirstSlot returns -1 when nothing matches, so its result can be passed in unchecked.
  if (slot < 0) return;
  DestroyUnitSensor(u, slot);
  if (u->SensorState[slot] == 2) u->Areas[kAreaSensor] |= 1;
}

// Steps the top speed down one class speed when it stands at one of the first three of speeds.
void StepDownSpeed(Unit* u, const uint8_t* speeds) {
  // Reads four consecutive speeds. With 30, 20, 10, 5 a top speed of 20 becomes 10; a value
  // matching none of the first three, such as one cut by a rudder hit, stays.
  for (int s = 0; s < 3; ++s) {
    if (u->MaxSpeed == speeds[s]) {
      u->MaxSpeed = speeds[s + 1];
      return;
    }
  }
}

// Whether the mount holds loads of a gun, missile, ASW weapon or torpedo.
bool HoldsOrdnance(const MntRec* m) {
  const int kind = annex_kind(m->Weapon);
  if (m->Weapon == kNoAnnex) return false;
  if (kind != kGunAnnex && kind != kMissileAnnex && kind != kAswAnnex && kind != kTorpAnnex && kind != kMultiAnnex)
    return false;
  for (uint16_t load : m->Loads)
    if (load) return true;
  return false;
}

// A weapons-mount critical.
int32_t MountCritical(Unit* u, int16_t pen) {
  int32_t extra = 0;
  int32_t k = 0;
  for (const MntRec* m = u->Mounts; m; m = m->Next)
    if (m->Status == 0) ++k;
  // With aircraft aboard and k intact mounts, one time in k an aircraft is lost instead of a
  // mount. Setting k to 0 then sends control to the fire branch below.
  if (u->Planes) {
    if (k == 0) {
      extra += KillAc(u, 1);
    } else if (Draw(k) == 0) {
      extra += KillAc(u, 1);
      k = 0;
    }
  }
  if (k > 0) {
    // Picks the j-th intact mount; j counts down only on mounts with status 0. With k = 3 and a
    // draw of 1, j is 2 and the second intact mount is hit.
    int32_t j = 1 + Draw(k);
    MntRec* hit = u->Mounts;
    for (; hit; hit = hit->Next)
      if (hit->Status == 0 && --j == 0) break;
    if (hit) {
      const uint8_t* mount = annex_record(hit->Mount);
      if (ArmorEffectsTable(mount ? mount[kMountArmour] : 0, 0, nullptr, pen, false)) {
        // Six times in ten the mount gets status 4 and its area is marked, otherwise bit 2 is set.
        // Either way it no longer counts as intact for later criticals.
        if (Draw(10) >= 4) {
          hit->Status = 4;
          u->Areas[kAreaMount] |= 1;
        } else {
          hit->Status |= 2;
        }
        if (HoldsOrdnance(hit) && Draw(10) == 0) extra += ProcessFireCritical(u);
      }
    }
  } else {
    extra += ProcessFireCritical(u);
  }
  GetBestWeaponRanges(u->Group);
  return extra;
}

// A runway crater on a base: every r craters cost one runway class, never below class 3.
void AddCrater(Unit* u) {
  const uint8_t* base = UnitClassRecord(u, kBaseAnnex);
  const int r = base ? base[4] : 0;
  if (r <= 0) return;  // a base without runways has nothing to crater
  u->AirState = static_cast<uint8_t>(u->AirState + 1);
  if (u->AirState < r) return;
  // The remainder carries over: with r = 4, a count of 9 costs two classes and leaves 1.
  const int lost = u->AirState / r;
  u->AirState = static_cast<uint8_t>(u->AirState - r * lost);
  if (u->Runway > 3) u->Runway = static_cast<uint8_t>(u->Runway - lost < 3 ? 3 : u->Runway - lost);
}
}  // namespace

// Returns null unless the class belongs to the requested annex kind, so callers must handle a
// missing record.
const uint8_t* UnitClassRecord(const Unit* unit, int kind) {
  return unit && annex_kind(unit->Class) == kind ? annex_record(unit->Class) : nullptr;
}

// Returns the previous observer so that the caller can put it back.
HitObserver SetHitObserver(HitObserver observer) {
  HitObserver old = gObserver;
  gObserver = observer;
  return old;
}

// Works in two modes. With divide set it reduces *dp and returns false; otherwise it rolls whether
// a critical passes. No armour letter, or penetration outside 0 to 5, returns true and leaves *dp
// alone.
bool ArmorEffectsTable(uint8_t letter, int16_t kind, int32_t* dp, int16_t pen, bool divide) {
  if (letter != 'H' && letter != 'L' && letter != 'M' && letter != 'S') return true;
  bool heavier = false;
  // A rocket loses one point of penetration. From 0 it stays at 0 but meets the next heavier
  // table, so against 'L' it is divided by 5 instead of 2; 'S' has nothing heavier.
  if (kind == kHitRocket && --pen < 0) {
    pen = 0;
    heavier = true;
  }
  if (pen < 0 || pen > 5) return true;
  const ArmorEffect* table = SArmor;
  switch (letter) {
    case 'H': table = heavier ? SArmor : HArmor; break;
    case 'L': table = heavier ? MArmor : LArmor; break;
    case 'M': table = heavier ? HArmor : MArmor; break;
    default: break;
  }
  if (divide) {
    // Integer division, so damage smaller than the divisor becomes 0.
    if (dp) *dp /= table[pen].divisor;
    return false;
  }
  return Draw(100) < table[pen].percent;
}

int32_t FireDamage(int level) {
  switch (level) {
    case 1: return 5;
    case 2: return 20;
    case 3: return 35;
    default: return 0;
  }
}

// Fires packs eight positions of two bits each, and a level stops at 3. The returned damage
// follows the levels added, not the level reached: adding 2 to a level 2 fire stores 3 and returns
// 20. The caller must charge it.
int32_t AddFire(Unit* unit, int16_t levels, int16_t position) {
  if (!unit) return 0;
  PlaceImpact(position);
  const int shift = 2 * (position & 7);
  int level = (unit->Fires >> shift) & 3;
  level = level + levels > 3 ? 3 : level + levels;
  unit->Fires = static_cast<uint16_t>((unit->Fires & ~(3u << shift)) | (static_cast<unsigned>(level) << shift));
  return FireDamage(levels);
}

int32_t ProcessFireCritical(Unit* unit) {
  const int16_t position = static_cast<int16_t>(Random() & 7);
  // Draws 0 to 2 give one level, 3 to 7 two, and 8 or 9 three: 30, 50 and 20 percent.
  const int32_t d = Draw(10);
  const int16_t levels = d < 3 ? 1 : d >= 8 ? 3 : 2;
  return AddFire(unit, levels, position);
}

void DestroyUnitSensor(Unit* unit, int slot) {
  if (!unit || slot < 0 || slot > 5) return;
  // The slot state is set before the refresh calls below, so they run on the damaged unit.
  unit->SensorState[slot] = (Random() & 1) ? 2 : 1;
  const int kind = annex_kind(unit->Sensors[slot]);
  if (kind == kRadarAnnex) {
    SetSensors(unit, kRadarFamily, kAirRadarMask);
    SetSensors(unit, kRadarFamily, kSurfRadarMask);
    FixGroupSensorVariables(unit->Group);
  } else if (kind == kSonarAnnex) {
    SetSensors(unit, kSonarFamily, 0);
  }
  UpdateUnitSearchFlags(unit);
  SetUnitSearchRange(unit);
}

int32_t ApplCrit(Unit* u, int16_t n, const uint16_t* table, const uint8_t* S, const uint8_t* B, int16_t pen,
                 int16_t light, bool runway) {
  int32_t extra = 0;
  // 0 means a full hit, 1 a light one, and more than 1 an anti-radiation hit. For a count of 2 it
  // starts at 3: the first two criticals are forced onto radars, then it rests at 1 and the others
  // are light.
  int16_t m = light;
  for (int16_t i = 0; i < n; ++i) {
    uint16_t c = table[Draw(10)];
    u->Crits |= c;
    bool antiRadiation = false;
    if (m > 1) {
      c = kCritSensor;
      --m;
      antiRadiation = true;
    }
    if (runway) c = kCritCrater;
    const bool full = m == 0;
    switch (c) {
      case kCritMagazine:
      case kCritBoiler:
        // Ends the whole series: this value replaces the extra damage gathered so far, while
        // effects already applied to the unit remain.
        return kCatastrophicDamage;
      case kCritAircraftOnGround:
        extra += KillAc(u, static_cast<int16_t>(Draw(10) + 1));
        break;
      case kCritCrater:
        AddCrater(u);
        break;
      case kCritSmallFire:
        extra += AddFire(u, 1, static_cast<int16_t>(Random() & 7));
        break;
      case kCritHangar:
        if (full && u->Type == 'C' && Through(S, kHangarArmour, pen))
          extra += KillAc(u, static_cast<int16_t>(30 + 5 * Draw(10)));
        break;
      case kCritFire:
        if (full) extra += ProcessFireCritical(u);
        break;
      case kCritHull:
        if (!full) break;
        if (IsShipOrCarrier(u)) {
          // Ships use Runway as the flooding count; the limit keeps the byte from wrapping to 0.
          if (u->Runway < 255) ++u->Runway;  // flooding
        } else {
          // The loss shrinks with the band: of 100 damage points, 20 below band 3, 10 at band 3
          // and 5 above it.
          extra += u->DamagePoints / (u->Band < 3 ? 5 : u->Band == 3 ? 10 : 20);
        }
        break;
      case kCritFlightDeck:
        if (u->Type == 'C' && Through(S, kDeckArmour, pen)) {
          extra += KillAc(u, static_cast<int16_t>(2 + 2 * Draw(10)));
          u->Areas[kAreaFlightDeck] |= 1;
        }
        break;
      case kCritBridge:
        if (u->Type == 'U' || Through(S, kBridgeArmour, pen)) {
          extra += AddFire(u, 1, static_cast<int16_t>(3 + Draw(2)));
          u->Areas[kAreaBridge] |= 12;
        }
        break;
      case kCritSonar: {
        const int slot = FirstSlot(u, kSonarAnnex, 3);
        if (slot >= 0)
          HitSlot(u, slot);
        else
          extra += ProcessFireCritical(u);
        break;
      }
      case kCritRudder: {
        if (!full) break;
        u->Areas[kAreaRudder] |= 1;
        // Top speed comes from the class record, and -1 skips the cut when there is none. A class
        // speed of 31 limits the unit to 10, and a slower unit is not sped up.
        const int top = IsShipOrCarrier(u) && S ? S[5] : u->Type == 'U' && B ? B[6] : -1;
        if (top >= 0 && u->MaxSpeed > top / 3) u->MaxSpeed = static_cast<int16_t>(top / 3);
        break;
      }
      case kCritEngineering:
        if (!full) break;
        if (IsShipOrCarrier(u)) {
          if (Through(S, kEngineArmour, pen)) {
            extra += AddFire(u, 1, static_cast<int16_t>(5 + Draw(3)));
            if (S) StepDownSpeed(u, S + 5);
          }
          // The area is marked even when armour stopped the fire and the speed loss.
          u->Areas[kAreaEngineering] |= 1;
        } else if (u->Type == 'U') {
          if (B) StepDownSpeed(u, B + 6);
          u->Areas[kAreaEngineering] |= 1;
        }
        break;
      case kCritMount:
        extra += MountCritical(u, pen);
        break;
      case kCritSensor: {
        const bool base = IsBaseType(u->Type);
        // Submarines ignore sensor criticals, and bases take them without an armour roll.
        if (u->Type == 'U' || (!base && !Through(S, kSensorArmour, pen))) break;
        if (antiRadiation) {
          if (u->AirRadar != kSensorOn && u->SurfRadar != kSensorOn) break;
          HitSlot(u, FirstSlot(u, kRadarAnnex, kSensorOn));
        } else {
          HitSlot(u, FirstSlot(u, -1, 3));
        }
        break;
      }
      default:
        break;
    }
  }
  return extra;
}

namespace {
int16_t LightOf(int16_t kind, int16_t count) {
  if (kind == kHitLight || kind == kHitLightMissile) return 1;
  return kind == kHitAntiRadiation ? static_cast<int16_t>(count + 1) : 0;
}
}  // namespace

// Returns -1 when the damage finished the unit, so no criticals follow. Light and runway hits skip
// CheckDamage: their points only set the number of criticals.
int32_t CountCriticals(Unit* u, int32_t dp, int16_t kind, int16_t count) {
  int32_t n = 0;
  if (LightOf(kind, count)) {
    // Each of count hits adds a tenth of the damage, held to 1 to 10, plus 0 to 5. Damage 45 with
    // count 2 gives 8 to 18.
    int32_t b = dp / 10;
    b = b < 1 ? 1 : b > 10 ? 10 : b;
    for (int16_t i = 0; i < count; ++i) n += b + Draw(6);
  } else if (kind == kHitRunway) {
    n = dp;
  } else if (IsBaseType(u->Type)) {
    n = dp / 128 + Draw(2);
    if (CheckDamage(u, dp)) return -1;
  } else {
    // Taken before CheckDamage runs, and kept at 1 or more because it is a divisor below.
    int64_t left = int64_t{u->DamagePoints} - u->Damage - dp;
    if (left < 1) left = 1;
    if (CheckDamage(u, dp)) {
      SinkShip(u);
      return -1;
    }
    // With 50 points left, a hit of 30 gives 6 plus -4 to 1, so 2 to 7 criticals. The result may
    // be zero or negative, meaning none.
    const int64_t r = Draw(6) - 4 + int64_t{dp} * 10 / left;
    n = static_cast<int32_t>(r > 11 ? 11 : r);
  }
  return n;
}

void ApplDmg(Unit* unit, int32_t dp, int16_t kind, int16_t pen, int16_t count) {
  // A unit already sinking takes no more hits, so it is not sunk twice.
  if (!IsValidPtr(unit) || is_sinking(unit)) return;
  if (gObserver) gObserver(unit, dp, kind, pen, count);
  Unit* u = unit;
  PlaceImpact(static_cast<int16_t>(Random() & 7));
  const bool base = IsBaseType(u->Type);
  const uint8_t* S = IsShipOrCarrier(u) ? UnitClassRecord(u, kShipAnnex) : nullptr;
  const uint8_t* B = u->Type == 'U' ? UnitClassRecord(u, kSubAnnex) : nullptr;
  if (S && kind != kHitLight && kind != kHitLightMissile && kind != kHitAntiRadiation)
    ArmorEffectsTable(S[kBelt], kind, &dp, pen, true);

  const int32_t n = CountCriticals(u, dp, kind, count);
  if (n < 1) return;
  // Submarine and base tables take precedence, so a torpedo hit on either does not use the torpedo
  // table.
  const uint16_t* table = u->Type == 'U' ? SubCrit : base ? BaseCrit : kind == kHitTorpedo ? TpShipCrit : ShipCrit;
  const int32_t extra = ApplCrit(u, static_cast<int16_t>(n > 32767 ? 32767 : n), table, S, B, pen,
                                 LightOf(kind, count), kind == kHitRunway);
  if (extra == 0) return;
  // CheckDamage is called before the base test because bases must be charged too, though they
  // never go to SinkShip.
  const bool sinking = CheckDamage(u, extra);
  if (!base && sinking) SinkShip(u);
}
