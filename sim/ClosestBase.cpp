/*
 * Walks the groups on the asking group's side and keeps the nearest unit whose deck or runway is
 * long enough. The length needed and whether carriers qualify are settled once, before the walk.
 * Distances are measured from the group's first unit.
 */
#include "sim/ClosestBase.h"

#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {
// Whether every aircraft type of the group may land on a carrier.
bool CarriersCount(const Group* group) {
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    const uint8_t* plane = annex_kind(u->Class) == kPlaneAnnex ? annex_record(u->Class) : nullptr;
    // One unit without an aircraft record, or without this bit, rules out carriers for the whole
    // group.
    if (!plane || !(annex_u16(plane, 36) & 0x8000)) return false;
  }
  return true;
}
}  // namespace

Unit* FindClosestBase(Group* group) {
  if (!group || !group->Units) return nullptr;
  const int need = FindLongestRunwayNeeded(group);
  const bool carriers = CarriersCount(group);
  const Unit* from = group->Units;
  Unit* best = nullptr;
  int32_t bestRange = 0;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Side != group->Side) continue;
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      if (is_sinking(u) || u->Type == 'A' || u->Type == 'H') continue;
      const int kind = annex_kind(u->Class);
      int runway = -1;
      if (kind == kShipAnnex) {
        const uint8_t* ship = annex_record(u->Class);
        runway = (u->Type == 'C' && !carriers) || !ship ? 0 : ship[17];
      } else if (kind == kBaseAnnex) {
        runway = u->Runway;
      }
      // Even a need of 0 takes a positive runway, so barred carriers (0) and units neither ship
      // nor base (-1) drop out here.
      if (runway < need || runway <= 0) continue;
      int32_t range = 0, bearing = 0;
      FindRangeBearing(from->Lat, from->Lon, u->Lat, u->Lon, &range, &bearing);
      if (!best || range < bestRange) {
        best = u;
        bestRange = range;
      }
    }
  }
  return best;
}
