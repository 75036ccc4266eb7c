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
  Group* g = NewGroupAtUnit(unit, old);
  if (!g) return nullptr;
  g->Type = unit->Type;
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
