#include "combat/WeaponDelivery.h"

#include <cstdio>

#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Records.h"

int32_t BOsLat = 0;
int32_t BOsLon = 0;

void create_temp_BO_victim(Group** group, Unit** unit) {
  Group* g = alloc_Group();
  Unit* u = alloc_Unit();
  u->Seen = 1;
  u->Class = kNoAnnex;
  u->Contact = 2;
  u->Known = 0xF7;
  u->Band = 8;
  u->Type = 'S';
  std::snprintf(u->Name, sizeof u->Name, "Activation Pnt");
  g->Side = EnemySide;
  g->Known = 2;
  g->Type = 'S';
  g->Id[0] = g->Id[1] = '?';
  g->ShownType = 'S';
  g->IdEnd = 0;
  g->Units = u;
  u->Group = g;
  *group = g;
  *unit = u;
}

bool GetBOranges(Unit* launcher, Unit* target, uint16_t* least, uint16_t* greatest) {
  if (!launcher || !target || !target->Region) return false;
  const URegion* reg = target->Region;
  int64_t sumLat = 0, sumLon = 0;
  int32_t lo = 0, hi = 0;
  for (int i = 0; i < 4; ++i) {
    sumLat += reg->Lat[i];
    sumLon += reg->Lon[i];
    int32_t du = 0, b = 0;
    FindRangeBearing(launcher->Lat, launcher->Lon, reg->Lat[i], reg->Lon[i], &du, &b);
    const int32_t nm = DU_NM(du);
    if (i == 0 || nm < lo) lo = nm;
    if (i == 0 || nm > hi) hi = nm;
  }
  BOsLat = static_cast<int32_t>(sumLat / 4);
  BOsLon = static_cast<int32_t>(sumLon / 4);
  if (lo < 1) lo = 1;
  *least = static_cast<uint16_t>(lo);
  *greatest = static_cast<uint16_t>(hi);
  return true;
}

void CalcBOAttackPos(Unit* launcher, int32_t colat, int32_t lon, int16_t nm) {
  int32_t du = 0, b = 0;
  FindRangeBearing(launcher->Lat, launcher->Lon, colat, lon, &du, &b);
  int32_t r = DU_NM(du);
  if (r < 1) r = 1;
  BOsLat = static_cast<int32_t>(launcher->Lat - (int64_t{launcher->Lat} - colat) * nm / r);
  BOsLon = static_cast<int32_t>(launcher->Lon - (int64_t{launcher->Lon} - lon) * nm / r);
}
