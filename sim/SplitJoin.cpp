#include "sim/SplitJoin.h"

#include <vector>

#include "combat/Detection.h"
#include "combat/Sinking.h"
#include "sim/MovementOrders.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {
bool IsAirGroup(const Group* g) { return g->Type == 'A' || g->Type == 'H'; }

int CountUnits(const Group* g) {
  int n = 0;
  for (const Unit* u = g->Units; u; u = u->GroupNext) ++n;
  return n;
}

void DropOne(uint16_t& count) {
  if (count > 0) count = static_cast<uint16_t>(count - 1);
}
}  // namespace

Group* NewGroupAtUnit(const Unit* unit, const Group* old) {
  Group* g = alloc_Group();
  g->Side = old->Side;
  g->Course = old->Course;
  g->CourseSliver = old->CourseSliver;
  if (!assign_group_id(g)) {
    DisposPtr(g);
    return nullptr;
  }
  g->Lat = g->EstLat = unit->Lat;
  g->Lon = g->EstLon = unit->Lon;
  g->MapX = unit->MapX;
  g->MapY = unit->MapY;
  g->OpX = old->OpX;
  g->OpY = old->OpY;
  return g;
}

void RemoveUnitLinks(Unit* unit) {
  if (!unit) return;
  if (Group* g = unit->Group) {
    if (g->Units == unit) g->Units = unit->GroupNext;
    if (unit->GroupPrev) unit->GroupPrev->GroupNext = unit->GroupNext;
    if (unit->GroupNext) unit->GroupNext->GroupPrev = unit->GroupPrev;
  }
  if (Bhead.FirstUnit == unit) Bhead.FirstUnit = unit->Next;
  if (Bhead.LastUnit == unit) Bhead.LastUnit = unit->Prev;
  if (unit->Prev) unit->Prev->Next = unit->Next;
  if (unit->Next) unit->Next->Prev = unit->Prev;
  unit->Prev = unit->Next = unit->GroupPrev = unit->GroupNext = nullptr;
}

void MoveUnitToNewGroup(Unit* unit, Group* group) {
  if (!unit || !group) return;
  del_Unit_effects(unit, kEvFormationEdit);
  Group* old = unit->Group;
  RemoveUnitLinks(unit);
  // A group holding all 100 unit numbers takes no more: the unit stays where it was.
  if (!add_unit_to_group(unit, group) && old) add_unit_to_group(unit, old);
  add_unit_to_list(unit);
  if (unit->Group != group) return;
  unit->Course = group->Course;
  unit->Speed = static_cast<int16_t>(group->Speed);
  unit->SpeedDU = group->SpeedDU;
  unit->RingMask = 1;
  unit->SectorMask = 1;
  unit->Station = 0;
  del_Unit_effects(unit, 255);
}

void Abandon_The_Cripple(Unit* unit) {
  if (!unit || !unit->Group) return;
  uint8_t* list = static_cast<uint8_t*>(NewPtr(3));
  if (!list) return;
  list[0] = 1;
  list[1] = unit->Number;
  list[2] = 0;
  PostSeavaneEvent(unit->Group, static_cast<int8_t>(kWholeGroup), kEvSplitGroup, list, kEventCountdown, 0);
}

void ProcessSplitGroupEvent(SeavaneEvent* event, EventData data) {
  uint8_t n = 0;
  data_u8(data, 0, &n);
  const uint32_t entries = data_entries(data, 1, 2, n);
  Group* old = event ? event->Group : nullptr;
  if (entries == 0 || !IsValidPtr(old) || !IsValidGroup(old)) {
    FixTheMenu();
    return;
  }
  if (CountUnits(old) < 2 && !IsAirGroup(old)) {
    if (old->Units && is_sinking(old->Units)) PostSinkingEvent(old);
    FixTheMenu();
    return;
  }
  event->Group = nullptr;

  Group* split = alloc_Group();
  *split = *old;
  split->Prev = split->Next = nullptr;
  split->Units = nullptr;
  split->Path = nullptr;
  split->Region = nullptr;
  split->UnitCount = split->UnitCountStart = 0;
  split->Id[0] = split->Id[1] = 0;
  if (!assign_group_id(split)) {
    DisposPtr(split);
    FixTheMenu();
    return;
  }

  int moved = 0;
  Unit* last = nullptr;
  int16_t slowest = 32767;
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t number = 0;
    data_u8(data, 1 + 2 * i, &number);
    Unit* u = IdtoUnitPtr(old, number);
    // Aircraft leave with the split of their flight, which is not handled here.
    if (!u || u->Type == 'A' || u->Type == 'H') continue;
    if (u->Speed < slowest) slowest = u->Speed;
    MoveUnitToNewGroup(u, split);
    if (u->Group != split) continue;
    DropOne(old->UnitCount);
    DropOne(old->UnitCountStart);
    ++moved;
    last = u;
  }
  if (moved == 0) {
    DisposPtr(split);
    FixTheMenu();
    return;
  }
  CalculateGroupUncertainty(split);
  CalculateGroupUncertainty(old);
  init_group(split);
  init_group(old);  // frees the old group when no unit is left
  add_group_to_list(split);
  if (IsValidPtr(old) && old->Units) ResetGroupCenter(old);
  ResetGroupCenter(split);
  NewOpMapFlag = true;  // the Group map shows the new group
  SetGroupKts(split, slowest);
  if (moved == 1 && is_sinking(last)) PostSinkingEvent(split);
  FixTheMenu();
}

void CreateSplitEvent(SplitItem* rightList) {
  std::vector<uint8_t> entries;
  for (const SplitItem* item = rightList; item && entries.size() < 2 * 255; item = item->next) {
    if (item->countNow == 0 || !item->unit) continue;
    entries.push_back(item->unit->Number);
    entries.push_back(static_cast<uint8_t>(item->countNow));
  }
  if (entries.empty()) return;
  uint8_t* data = static_cast<uint8_t*>(NewPtr(static_cast<uint32_t>(1 + entries.size())));
  if (!data) return;
  data[0] = static_cast<uint8_t>(entries.size() / 2);
  for (size_t i = 0; i < entries.size(); ++i) data[1 + i] = entries[i];
  PostSeavaneEvent(ActGroupPtr, -1, kEvSplitGroup, data, kEventCountdown, 2);
}

// Not handled yet: the event is freed when due.
void ProcessJoinGroupEvent(SeavaneEvent*, EventData) {}
