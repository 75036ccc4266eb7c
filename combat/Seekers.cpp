/*
 * Picks targets for homing missiles and torpedoes, and resolves their arrival. FindMissileTarget
 * gathers enemy units inside the weapon's cone and reach, draws one and notes a torpedo target's
 * motion in the targeting record. The three hit checks start with TakeShot, turn weapon and target
 * data into a percent chance, and roll it for the salvo. Torpedo and surface hits go to ApplDmg or
 * HandleNuke, air hits to ShootDownPlanes. Torpedo and surface shots also fill the shared impact
 * list, which must be emptied before the next shot.
 */
#include "combat/Seekers.h"

#include "combat/AirDefence.h"
#include "combat/Detection.h"
#include "combat/HitDamage.h"
#include "combat/ImpactList.h"
#include "combat/Sinking.h"
#include "combat/WeaponDelivery.h"
#include "combat/WeaponMounts.h"
#include "sim/Seam.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

// The scan stops at this many, so units later in the group list are then not considered.
constexpr int kMaxCandidates = 20;
constexpr int32_t kGroupWindow = 1864135;  // 5 degrees of latitude or longitude, slivers

bool IsAircraft(char t) { return t == 'A' || t == 'H'; }
bool IsShip(char t) { return t == 'S' || t == 'C'; }
bool IsBase(char t) { return t == 'a' || t == 'b' || t == 'c' || t == 'p'; }
bool IsSurfaceGroup(char t) { return t == 'S' || t == 'C' || t == 'U' || IsBase(t); }

// Draw(100) < p succeeds p times in 100, so callers need not clamp p: 0 or less always misses, 100
// or more always hits. The test of n avoids a division by zero.
int32_t Draw(int32_t n) { return n > 0 ? AbsL(Random()) % n : 0; }

// Difference of two courses in degrees, 0..180.
int32_t CourseDiff(int32_t a, int32_t b) {
  // The remainder can be negative, so it is lifted first: 10 and 350 give -340, then 20.
  int32_t d = (a - b) % 360;
  if (d < 0) d += 360;
  return d > 180 ? 360 - d : d;
}

int32_t AbsDiff(int32_t a, int32_t b) {
  // The difference of two 32-bit positions may not fit in 32 bits, hence the wider type.
  const int64_t d = int64_t{a} - b;
  return static_cast<int32_t>(d < 0 ? -d : d);
}

const uint8_t* ClassRecord(const Unit* u, int kind) {
  return annex_kind(u->Class) == kind ? annex_record(u->Class) : nullptr;
}

// The ship picture of the hits, with the fires shown as they were before them.
void ShowHits(Unit* t, uint16_t firesBefore) {
  // The damage may have freed the target, so the pointer is tested before use; the list is emptied
  // either way.
  if (MissileNum > 0 && IsValidPtr(t)) {
    const uint16_t now = t->Fires;
    // The hits have already been applied, so the current fires are swapped out for the picture
    // only and put back after it. Submarines are drawn without fires.
    t->Fires = t->Type == 'U' ? 0 : firesBefore;
    ShowShipAnim(t, MissileImpact, MissileHeading, MissileType, MissileNum);
    t->Fires = now;
  }
  MissileNum = 0;
}

// One roll per torpedo of the salvo at chance p, each with its picture entry; the hits.
int32_t RollSalvo(int salvo, int32_t p) {
  int32_t hits = 0;
  for (int i = 0; i < salvo; ++i) {
    const bool hit = Draw(100) < p;
    AddImpact(static_cast<int16_t>(Random() & 7), hit ? kImpactTorpedoHit : kImpactMiss);
    if (hit) ++hits;
  }
  return hits;
}

// The weapon reaching its target: its targeting record, its target and its weapon record,
// which must be of the kind.
bool TakeShot(Unit* w, int kind, MissileRec*& r, Unit*& t, const uint8_t*& rec) {
  // On false the outputs may be unset, so callers must return at once.
  if (!IsValidPtr(w) || !w->Missile || annex_kind(w->Class) != kind) return false;
  r = w->Missile;
  t = r->Target;
  rec = annex_record(w->Class);
  return rec && IsValidPtr(t);
}

}  // namespace

// Every candidate has the same chance, near or far. Null means no target this time, though the
// weapon's course may still have changed.
Unit* FindMissileTarget(Unit* w) {
  if (!IsValidPtr(w) || !w->Missile || !w->Group) return nullptr;
  MissileRec* r = w->Missile;
  const uint8_t* rec = annex_record(w->Class);
  int32_t cone = 0, reach = 6211;
  bool air = false, surface = false, ships = false, subs = false, aircraftToo = false, straight = false;
  if (w->Type == 'M') {
    cone = 45;
    // The quotient is held between the two limits: a SpeedDU of 2400000 gives 20000, raised to
    // 31054, while 6000000 gives 50000 and stands.
    reach = w->SpeedDU / 120;
    if (reach < 31054) reach = 31054;
    if (reach > 124216) reach = 124216;
    if (rec && annex_kind(w->Class) == kMissileAnnex) {
      // Byte 13 is tested first, so a missile with both bytes set seeks surface targets only.
      if (rec[13]) {
        surface = ships = true;
        aircraftToo = (rec[18] & 32) != 0;
      } else if (rec[14]) {
        air = true;
      }
    }
  } else if (w->Type == 'T' && rec && annex_kind(w->Class) == kTorpAnnex) {
    cone = 90;
    reach = annex_u16(rec, 10);
    if (r->Seeker == 4) reach *= 2;
    // A reach of 1000 becomes 1552, then gains Draw(1552) / 8, that is 0 to 193.
    if (reach < 1552) reach = 1552;
    reach += Draw(reach) / 8;
    surface = true;
    ships = annex_u16(rec, 4) != 0;
    subs = annex_u16(rec, 2) != 0;
    straight = rec[17] == 'X' || rec[17] == 'x';
  }
  if (!air && !surface) return nullptr;

  Unit* found[kMaxCandidates];
  int n = 0;
  bool noted = false;
  int32_t notedBearing = 0;
  const uint8_t side = w->Group->Side;
  for (Group* g = Bhead.FirstGroup; g && n < kMaxCandidates; g = g->Next) {
    if (g->Side == side) continue;
    if (AbsDiff(g->Lat, w->Lat) > kGroupWindow || AbsDiff(g->Lon, w->Lon) > kGroupWindow) continue;
    if (air ? !(IsAircraft(g->Type) || g->Type == 'M') : !IsSurfaceGroup(g->Type)) continue;
    for (Unit* u = g->Units; u && n < kMaxCandidates; u = u->GroupNext) {
      bool accept = false;
      if (air) {
        accept = IsAircraft(u->Type) || (u->Type == 'M' && u->AirState < 8);
      } else {
        // A submarine in band 6 or above counts as a ship here. For seeker 8 this test also needs
        // signature bit 16.
        if (ships && (IsShip(u->Type) || (u->Type == 'U' && u->Band >= 6)))
          accept = r->Seeker != 8 || (u->Signature & 16);
        if (subs && u->Type == 'U') accept = true;
        // The 20 percent roll is made anew on each scan, so an aircraft passed over now may be
        // taken later.
        if (!accept && aircraftToo && IsAircraft(u->Type)) {
          const uint8_t* plane = ClassRecord(u, kPlaneAnnex);
          accept = plane && (annex_u16(plane, 36) & 0x20) && Draw(100) < 20;
        }
      }
      int32_t range = 0, bearing = 0;
      FindRangeBearing(w->Lat, w->Lon, u->Lat, u->Lon, &range, &bearing);
      const int32_t degrees = SliverDeg(bearing) % 360;
      // A torpedo and a target on opposite sides of the band 3 limit count as twice as far apart,
      // for both range tests below: 1000 becomes 2000.
      if (w->Type == 'T' && ((u->Band <= 3) != (w->Band <= 3))) range *= 2;
      // A ship running almost straight away from the weapon is noted even if it is not accepted.
      // This works only while there is no candidate, and a later ship replaces an earlier one.
      if (straight && n == 0 && IsShip(u->Type) &&
          range <= NM_DU(static_cast<int16_t>(u->Speed / 2)) && CourseDiff(u->Course, degrees) <= 3) {
        noted = true;
        notedBearing = degrees;
      }
      if (!accept || range > reach || !CourseBracket(w->Course, cone, degrees)) continue;
      // A sinking ship stays a candidate in 3 draws of 10.
      if (IsShip(u->Type) && is_sinking(u) && Draw(10) >= 3) continue;
      found[n++] = u;
    }
  }

  if (n == 0) {
    // With nothing to home on, the weapon turns toward the noted ship, but still reports no
    // target.
    if (noted) SetWeaponCourse(w, DegSliver(static_cast<int16_t>(notedBearing)));
    return nullptr;
  }
  Unit* t = found[Draw(n)];
  if (!IsValidPtr(t)) return nullptr;
  // CheckTorpHit compares these values with the target's motion at impact. The course is halved to
  // fit a byte, so 271 is stored as 135 and read back as 270.
  if (w->Type == 'T') {
    r->TargetKts = t->Speed;
    r->TargetCourse = static_cast<uint8_t>(t->Course / 2);
    r->TargetBand = t->Band;
  }
  // The defence runs before the target is returned, so the target is tested once more after it.
  if (surface && w->Type == 'M') AreaDefense(nullptr, t, w);
  return IsValidPtr(t) ? t : nullptr;
}

void CheckTorpHit(Unit* w) {
  MissileRec* r;
  Unit* t;
  const uint8_t* F;
  if (!TakeShot(w, kTorpAnnex, r, t, F)) return;
  const uint16_t d = t->Type == 'U' ? annex_u16(F, 2) : annex_u16(F, 4);
  MissileNum = 0;
  const uint16_t fires = t->Fires;

  // A nuclear torpedo makes no hit roll and ignores the modifiers below.
  if (is_nuclear_damage(d)) {
    HandleNuke(w, w, d);
    AddImpact(0, kImpactNuclearTorpedo);
    ShowHits(t, fires);
    return;
  }
  int32_t p = F[15];
  const int32_t acquired = 2 * r->TargetCourse;
  if (IsShip(t->Type)) {
    const uint8_t* cls = ClassRecord(t, kShipAnnex);
    const int size = cls ? cls[9] : 0;
    // Any type but 'S' rolls once per torpedo; 'S' makes one roll for the whole salvo.
    if (F[17] != 'S') {
      // The margin of 1 degree absorbs the degree lost in the halved course.
      if (CourseDiff(t->Course, acquired) > 1 && cls && t->Group && t->Group->Speed >= cls[5]) p -= 15;
      if (size > 7) p += 20;
      const int32_t hits = RollSalvo(r->Salvo, p);
      // The hits land as one blow: three of 200 points arrive as 600 with a count of 1, so armour
      // and criticals see a single hit.
      if (hits) ApplDmg(t, hits * int32_t{d}, 1, 5, 1);
    } else {
      // This value stands when the launcher is gone.
      int32_t range = 50;
      if (IsValidPtr(r->Launcher)) {
        int32_t du = 0, b = 0;
        FindRangeBearing(r->Launcher->Lat, r->Launcher->Lon, t->Lat, t->Lon, &du, &b);
        range = DU_NM10(du);
      }
      // More torpedoes raise the single roll instead of adding rolls: a salvo of 4 adds 30.
      if (r->Salvo > 1) p += 10 * (r->Salvo - 1);
      if (size == 5) p += 10;
      if (size == 2) p -= 20;
      const int32_t run = annex_u16(F, 6);
      // The bonuses add up: with a run of 100, a range of 50 gives 20 and a range of 25 gives 50.
      if (range <= run / 2) p += 20;
      if (range <= run / 4) p += 30;
      if (t->Speed < 11) p += 20;
      if (t->Speed > 24) p -= 20;
      // A turn of 20 degrees or more costs 40, as does a speed change above 4 on a steady course;
      // the two are never charged together.
      if (CourseDiff(t->Course, acquired) < 20) {
        if (AbsDiff(t->Speed, r->TargetKts) > 4) p -= 40;
        r->TargetKts = t->Speed;
      } else {
        p -= 40;
      }
      const bool hit = Draw(100) < p;
      AddImpact(static_cast<int16_t>(Random() & 7), hit ? kImpactTorpedoHit : kImpactMiss);
      if (hit) ApplDmg(t, d, 1, 5, 1);
    }
  } else {
    const uint8_t* cls = ClassRecord(t, kSubAnnex);
    const uint16_t flags = cls ? annex_u16(cls, 4) : 0;
    if (t->Band != r->TargetBand) p -= 15;
    if (CourseDiff(t->Course, acquired) > 45 && cls && t->Group && t->Group->Speed >= cls[6]) p -= 15;
    // These two steps add up: a class byte of 4 or 5 gives 10, and 6 or more gives 20.
    if (cls && cls[16] > 3) p += 10;
    if (cls && cls[16] > 5) p += 10;
    if (flags & 2) p -= 10;
    const int32_t hits = RollSalvo(r->Salvo, p);
    if (hits) {
      // A kill outright goes through the sinking like any other: counted, with its event.
      if ((F[12] & 8) && Draw(100) < ((flags & 4) ? 10 : 50) && !is_sinking(t)) {
        CheckDamage(t, int32_t{t->DamagePoints} - t->Damage);
        SinkShip(t);
      }
      ApplDmg(t, hits * int32_t{d}, 1, 5, 1);
    }
  }
  ShowHits(t, fires);
}

void CheckMissileHits(Unit* w) {
  MissileRec* r;
  Unit* t;
  const uint8_t* D;
  if (!TakeShot(w, kMissileAnnex, r, t, D)) return;
  const bool base = IsBase(t->Type);
  // Read before the hits, so that a base already out of action brings no new damage message.
  const bool wasSinking = is_sinking(t);
  const uint16_t fires = t->Fires;
  bool burst = false;
  if (r->Salvo > 0) {
    const uint16_t word = annex_u16(D, 2);
    const bool nuclear = is_nuclear_damage(word);
    int16_t k = D[14] ? 6 : 5;
    // This kind replaces the 5 or 6 chosen above, but only for a damage word below 100.
    if ((D[18] & 8) && word < 100) k = 8;
    int32_t p = D[13];
    const uint8_t side = w->Group ? w->Group->Side : 0;
    // Only a shot with an aim point pays this penalty; the test of side keeps the index inside the
    // table.
    if ((r->AimLat || r->AimLon) && side < 2) p -= BearingOnlyLaunchModifiers[side];
    int32_t total = 0;
    int16_t hits = 0;
    for (int i = 0; i < r->Salvo && !burst; ++i) {
      if (Draw(100) >= p) {
        AddImpact(static_cast<int16_t>(Random() & 7), kImpactMiss);
        continue;
      }
      ++hits;
      AddImpact(static_cast<int16_t>(Random() & 7),
                static_cast<int16_t>(nuclear ? kImpactMissileHit | kImpactNuclearMissile : kImpactMissileHit));
      // One burst ends the salvo, and the flag also keeps ApplDmg from adding ordinary damage.
      if (nuclear) {
        HandleNuke(t, w, word);
        burst = true;
      } else if (k == 6 || k == 8) {
        // For kinds 6 and 8 the total stays that of one missile and the count carries the rest:
        // three hits of 50 pass 50 and 3, where kind 5 would pass 150 and 3.
        total = word;
      } else {
        total += word;
        if (total > 30000) total = 30000;
      }
    }
    // The penetration class is bits 2 to 4 of byte 19: a byte of 20 gives 5.
    if (total > 0 && !burst && IsValidPtr(t)) ApplDmg(t, total, k, static_cast<int16_t>((D[19] >> 2) & 7), hits);
  }
  if (!IsValidPtr(t)) {
    MissileNum = 0;
    return;
  }
  if (base) {
    MapHit(t);
    if (!wasSinking) BaseDamageMessage(t);
    MissileNum = 0;
  } else {
    ShowHits(t, fires);
  }
}

void CheckAirMissileHits(Unit* w) {
  MissileRec* r;
  Unit* t;
  const uint8_t* D;
  if (!TakeShot(w, kMissileAnnex, r, t, D)) return;
  // The lower limit is one band looser than the record: bytes 3 and 6 admit bands 2 to 6.
  if (t->Band < D[16] - 1 || t->Band > D[17]) return;
  Unit* L = IsValidPtr(r->Launcher) ? r->Launcher : nullptr;
  int32_t p = D[14];
  // A launcher that no longer exists costs nothing here.
  if (L && !IsAircraft(L->Type)) p -= 20;
  const int16_t a = GetUnitsATA(t);
  if (IsAircraft(t->Type)) p -= CheckGroupECM(t, D[18]);
  const uint8_t* plane = ClassRecord(t, kPlaneAnnex);
  const bool fast = t->Speed > 1300;
  const bool small = plane && plane[39] == 11;
  const bool lookUp = w->AirState != 16 && t->Band > w->Band && !(D[12] & 8);
  int16_t kills = 0;
  for (int i = 0; i < r->Salvo; ++i)
    kills = static_cast<int16_t>(kills + AirToAirResolution(static_cast<int16_t>(p), a, fast, small, lookUp));
  if (kills) ShootDownPlanes(t, kills);
  // Missiles aimed at the group are dealt with first, while the unit they refer to still exists.
  if (IsValidPtr(t) && t->Air && t->Air->Count == 0) {
    free_TargetedMissiles(t, w);
    free_Unit(t);
  }
}

// The strongest single source counts, not the sum: values of 10, 25 and 15 give 25.
int16_t CheckGroupECM(Unit* u, uint8_t g) {
  if (!u || !u->Group) return 0;
  int32_t v = 0;
  if (u->Group->RadarScale < 4 && (g & 32)) v = 10;
  if (g & 32) {
    const uint8_t* plane = ClassRecord(u, kPlaneAnnex);
    if (plane && plane[44] > v) v = plane[44];
  }
  for (Unit* x = u->Group->Units; x; x = x->GroupNext)
    for (const MntRec* m = x->Mounts; m; m = m->Next) {
      if (annex_kind(m->Weapon) != kEcmAnnex) continue;
      const uint8_t* ecm = annex_record(m->Weapon);
      if (!ecm) continue;
      const char letter = static_cast<char>(ecm[5]);
      const bool meets = ((g & 16) && (letter == 'I' || letter == 'F' || letter == '2')) ||
                         ((g & 32) && (letter == 'E' || letter == 'C' || letter == '2'));
      if (!meets) continue;
      // A zero word at offset 2 limits the equipment to the unit carrying it; otherwise it covers
      // the whole group.
      if (annex_u16(ecm, 2) == 0 && x != u) continue;
      if (ecm[4] > v) v = ecm[4];
    }
  return static_cast<int16_t>(v);
}
