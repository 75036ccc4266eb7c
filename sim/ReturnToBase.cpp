#include "sim/ReturnToBase.h"

#include "sim/ClosestBase.h"
#include "state/Primitives.h"
#include "state/Records.h"

// For now the group only drops its path (and, with clear, its orders) and its first unit takes
// its live home or the closest base; no landing path or landing order is made yet.
void HandleLanding(Group* group, Group*, int16_t clear) {
  if (!IsValidPtr(group) || !group->Units) return;
  del_PathRec_list(group->Path);
  group->Path = nullptr;
  if (clear) del_Group_effects(group, 255);
  Unit* first = group->Units;
  if (!first->Air) return;
  Unit* home = first->Air->Home;
  if (!IsValidPtr(home) || !home->Group || is_sinking(home)) home = FindClosestBase(group);
  first->Air->Home = home;
}
