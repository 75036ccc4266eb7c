#include "combat/AirDefence.h"

#include "combat/Losses.h"
#include "combat/WeaponMounts.h"
#include "sim/Seam.h"
#include "state/BattlesetDatabase.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {
bool IsAircraft(const Unit* u) { return u && (u->Type == 'A' || u->Type == 'H'); }
}  // namespace

// Mount counters and area defence are not run yet.
void eff102() {}

int16_t AreaDefense(Group**, Unit*, Unit*) { return 0; }

int16_t PointDefense(Unit*, int16_t) { return 0; }

void CheckSAMHit(Unit* s) {
  if (!IsValidPtr(s) || !s->Missile) return;
  MissileRec* rs = s->Missile;
  Unit* t = rs->Target;
  if (!IsValidPtr(t) || !t->Missile) return;
  MissileRec* rt = t->Missile;
  if (rt->Salvo == 0) return;
  int targets = rs->Targets < rt->Salvo ? rs->Targets : rt->Salvo;
  if (targets == 0) targets = rs->Targets / 2;
  if (targets < 1) targets = 1;  // salvos from an attack list hold no channels
  int shots = rs->Salvo;
  const uint8_t* rec = annex_record(s->Class);
  const uint8_t* trec = annex_record(t->Class);
  int p = rec && annex_kind(s->Class) == kMissileAnnex ? rec[14] : 0;
  if (IsAircraft(rs->Launcher)) p += 20;
  if (t->Speed > 1300) p -= 30;
  if (trec && annex_kind(t->Class) == kMissileAnnex && (trec[12] & 1)) p -= 10;
  if (p < 1) p = 1;
  const int each = shots / targets;
  int extra = shots % targets;
  int kills = 0;
  for (int i = 0; i < targets && shots > 0 && kills < targets; ++i) {
    int n = each + (extra > 0 ? 1 : 0);
    if (extra > 0) --extra;
    if (n <= 0) break;
    shots -= n;
    const int chance = n > 1 ? TakeMultiShots(static_cast<int16_t>(p), static_cast<int16_t>(n)) : p;
    if (AbsL(Random()) % 100 <= chance) ++kills;
  }
  rt->Salvo = static_cast<uint8_t>(rt->Salvo - (kills > rt->Salvo ? rt->Salvo : kills));
  for (int i = 0; i < kills; ++i) MapHit(t);
  if (rt->Salvo == 0) {
    free_TargetedMissiles(t, s);
    free_Unit(t);
  }
}

void ShootDownPlanes(Unit* a, int16_t n) {
  if (!IsValidPtr(a) || !a->Air || !IsAircraft(a)) return;
  if (n > a->Air->Count) n = a->Air->Count;
  if (n <= 0) return;
  a->Air->Count = static_cast<uint8_t>(a->Air->Count - n);
  KilledOffPlane(a->Class, n, a->Group ? a->Group->Side : 3);
  for (int i = 0; i < n; ++i) MapHit(a);
}

int16_t GetUnitsATA(Unit* u) {
  if (!u) return 0;
  if (u->Type == 'M') return 5;
  const uint8_t* rec = annex_kind(u->Class) == kPlaneAnnex ? annex_record(u->Class) : nullptr;
  return rec ? rec[41] : 0;
}

int16_t AirToAirResolution(int16_t p, int16_t a, bool fast, bool small, bool lookUp) {
  const int d = p - a;
  int chance = d + 30;
  if (d < -30)
    chance = 1;
  else if (d < -20)
    chance = 5;
  if (fast) chance -= 30;
  if (small) chance -= 10;
  if (lookUp) chance -= 10;
  return chance > AbsL(Random()) % 100 ? 1 : 0;
}
