#include "sim/AutoPatrolGroup.h"

#include "combat/Detection.h"
#include "sim/SplitJoin.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

// The move itself; the air doctrine's renaming of the unit's pending orders is not done here.
Group* MakeAutoPatrolGroup(Unit* unit) {
  if (!IsValidPtr(unit) || !unit->Group) return nullptr;
  Group* old = unit->Group;
  Group* g = alloc_Group();
  g->Lon = g->EstLon = unit->Lon;
  g->Lat = g->EstLat = unit->Lat;
  g->MapX = unit->MapX;
  g->MapY = unit->MapY;
  g->OpX = old->OpX;
  g->OpY = old->OpY;
  g->Type = unit->Type;
  g->Side = old->Side;
  g->Course = old->Course;
  g->CourseSliver = old->CourseSliver;
  if (!assign_group_id(g)) {
    DisposPtr(g);
    return nullptr;
  }
  add_group_to_list(g);
  const bool airGroup = old->Type == 'A' || old->Type == 'H';
  MoveUnitToNewGroup(unit, g);
  if (unit->Group != g) {
    free_Group(g);
    return nullptr;
  }
  if (airGroup && old->UnitCount > 0) old->UnitCount = static_cast<uint16_t>(old->UnitCount - 1);
  init_group(old);
  init_group(g);
  CalculateGroupUncertainty(g);
  return g;
}
