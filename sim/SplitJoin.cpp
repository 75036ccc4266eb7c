/*
 * Moves ships and aircraft between groups, in two stages. The payload builders turn the lists
 * chosen by the player into compact entries and post them as events; the handlers decode those
 * entries later, looking up units and groups afresh because they may have changed since. Ships are
 * relinked whole, while a flight can be divided by aircraft count, which makes a second unit.
 * After the moves, init_group runs on the groups concerned and frees one left empty, so old
 * pointers must be checked after it.
 */
#include "sim/SplitJoin.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "combat/Detection.h"
#include "combat/Sinking.h"
#include "sim/MovementOrders.h"
#include "sim/ReturnToBase.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {

constexpr int kMaxUnitsInGroup = 100;  // unit numbers 0..99

bool IsAirGroup(const Group* g) { return g->Type == 'A' || g->Type == 'H'; }
bool IsAirUnit(const Unit* u) { return u->Type == 'A' || u->Type == 'H'; }

// Counts the chain itself rather than trusting UnitCount, which is adjusted separately as units
// leave.
int CountUnits(const Group* g) {
  int n = 0;
  for (const Unit* u = g->Units; u; u = u->GroupNext) ++n;
  return n;
}

bool HasRoom(const Group* g) { return CountUnits(g) < kMaxUnitsInGroup; }

// Stops at 0, where a plain decrement would wrap to 65535.
void DropOne(uint16_t& count) {
  if (count > 0) count = static_cast<uint16_t>(count - 1);
}

uint8_t Less(uint8_t value, uint8_t by) { return static_cast<uint8_t>(value > by ? value - by : 0); }

// value x part / whole, truncated; whole is not 0.
int64_t Share(int64_t value, int part, int whole) { return value * part / whole; }

// Divides the first load count of each mount between copy and source, so the sum stays the same:
// 10 loads with 3 of 4 aircraft leaving give 7 to the copy and 3 to the source. If memory runs
// out, the mounts not yet reached keep their loads.
MntRec* CopyMounts(MntRec* from, uint8_t count, uint8_t whole) {
  MntRec* first = nullptr;
  MntRec** link = &first;
  for (MntRec* m = from; m; m = m->Next) {
    MntRec* c = alloc_MntRec();
    if (!c) break;
    *c = *m;
    // The record copy also brought the source's link; cutting it keeps the two lists apart even if
    // the next allocation fails.
    c->Next = nullptr;
    c->Loads[0] = static_cast<uint16_t>(Share(m->Loads[0], count, whole));
    m->Loads[0] = static_cast<uint16_t>(m->Loads[0] - c->Loads[0]);
    *link = c;
    link = &c->Next;
  }
  return first;
}

// Unlike the mounts, the magazines are copied as they are and the source does not change.
MagRec* CopyMags(const MagRec* from) {
  MagRec* first = nullptr;
  MagRec** link = &first;
  for (const MagRec* m = from; m; m = m->Next) {
    MagRec* c = alloc_MagRec();
    if (!c) break;
    *c = *m;
    c->Next = nullptr;
    *link = c;
    link = &c->Next;
  }
  return first;
}

// A new unit of count of the unit's aircraft, on no list: a copy with its own air record,
// region, mounts and magazines; the unit gives up the aircraft, loads and cannon bursts it
// takes. count is below the unit's aircraft count.
Unit* SplitOffAircraft(Unit* unit, uint8_t count) {
  Unit* moved = alloc_Unit();
  AirRec* air = alloc_AirRec();
  // Both records are obtained before the unit is touched, so a failure leaves it unchanged.
  if (!moved || !air) {
    DisposPtr(moved);
    DisposPtr(air);
    return nullptr;
  }
  AirRec* old = unit->Air;
  // Taken before the count is lowered, since all shares below are parts of the original number.
  const uint8_t whole = old->Count;
  *moved = *unit;
  // The copy still points at the original's neighbours and owned records. These links are cleared
  // so that no record ends up belonging to two units.
  moved->Group = nullptr;
  moved->Prev = moved->Next = moved->GroupPrev = moved->GroupNext = nullptr;
  moved->Missile = nullptr;
  moved->Planes = nullptr;
  moved->Region = nullptr;
  if (unit->Region) {
    moved->Region = alloc_URegion();
    if (moved->Region) *moved->Region = *unit->Region;
  }
  *air = *old;
  air->CountStart = air->Count = count;
  // The moved part is rounded down and the rest stays: with 2 of 4 aircraft leaving, a value of 9
  // becomes 4 and 5.
  air->Spare14 = static_cast<uint8_t>(std::min<int64_t>(Share(old->Spare14, count, whole), 255));
  old->CountStart = Less(old->CountStart, count);
  old->Count = static_cast<uint8_t>(old->Count - count);
  old->Spare14 = Less(old->Spare14, air->Spare14);
  moved->Air = air;
  moved->Mounts = CopyMounts(unit->Mounts, count, whole);
  moved->Mags = CopyMags(unit->Mags);
  return moved;
}

// Whether the split list takes every unit of the group whole: the new group would only be the
// old one under another id, without its path and orders.
bool TakesEveryUnit(Group* g, EventData data, uint32_t entries) {
  std::vector<const Unit*> leaving;
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t number = 0, count = 0;
    data_u8(data, 1 + kSplitEntrySize * i, &number);
    data_u8(data, 2 + kSplitEntrySize * i, &count);
    const Unit* u = IdtoUnitPtr(g, number);
    if (!u) continue;
    // A ship leaves whole whatever its count says; aircraft do so only when the count covers the
    // flight. A unit listed twice is counted once.
    const bool whole = !IsAirUnit(u) || (count > 0 && (!u->Air || count >= u->Air->Count));
    if (whole && std::find(leaving.begin(), leaving.end(), u) == leaving.end()) leaving.push_back(u);
  }
  return static_cast<int>(leaving.size()) == CountUnits(g);
}

// Groups changed by a join, each once, in the order first touched.
void Touch(std::vector<Group*>& touched, Group* g) {
  if (std::find(touched.begin(), touched.end(), g) == touched.end()) touched.push_back(g);
}

}  // namespace

// The position comes from the unit, the side and course from the old group. The new group has no
// units and is not yet on the master list; the caller must see to both. Null means no id could be
// assigned.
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

// Takes the unit out of both its group's chain and the master list. Its Group pointer and the
// group's counts stay as they were, so callers adjust the counts. Its own links are cleared last
// because the steps before read them.
void RemoveUnitLinks(Unit* unit) {
  if (!unit) return;
  NoteRecordListChange();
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

// Gives no result when the group is full or a pointer is null; callers compare unit->Group
// afterwards to see whether the move took place.
void MoveUnitToNewGroup(Unit* unit, Group* group) {
  if (!unit || !group || !HasRoom(group)) return;
  del_Unit_effects(unit, kEvFormationEdit);
  RemoveUnitLinks(unit);
  add_unit_to_group(unit, group);
  add_unit_to_list(unit);
  // The unit takes on the group's motion and is put at station 0, with ring bit 0 and sector bit 0
  // (0 to 45 degrees) as its area.
  unit->Course = group->Course;
  unit->Speed = static_cast<int16_t>(group->Speed);
  unit->SpeedDU = group->SpeedDU;
  unit->RingMask = 1;
  unit->SectorMask = 1;
  unit->Station = 0;
  del_Unit_effects(unit, 255);
}

// Returns the unit now in the new group: a new one when part of the flight goes, the same one when
// count covers it all. Callers must go on with the result, as the argument may have stayed behind.
// Null means nothing moved.
Unit* MovePlanesToNewGroup(Unit* unit, Group* group, uint8_t count, uint8_t findHome) {
  if (!unit || !group || count == 0 || !HasRoom(group)) return nullptr;
  del_Unit_effects(unit, kEvFormationEdit);
  del_Unit_effects(unit, kEvAirPatrol);
  Unit* moved = unit;
  if (unit->Air && count < unit->Air->Count) {
    moved = SplitOffAircraft(unit, count);
    if (!moved) return nullptr;
  } else {
    // The old group's unit count drops only when the whole flight goes. It is done here, so the
    // event handlers lower counts for ships alone.
    if (unit->Group) DropOne(unit->Group->UnitCount);
    RemoveUnitLinks(unit);
  }
  // With no base in reach the aircraft keep the home they had.
  if (findHome && moved->Air)
    if (Unit* home = FindClosestBase(group)) moved->Air->Home = home;
  add_unit_to_group(moved, group);
  add_unit_to_list(moved);
  unit->Station = 0;
  moved->Station = 0;
  SetAirGroupThrottle(group, unit->Air ? unit->Air->SpeedSetting : -1);
  return moved;
}

// Asks for a split with this unit as its single entry. The count byte is not filled in, because
// the handler ignores it for ships.
void Abandon_The_Cripple(Unit* unit) {
  if (!unit || !unit->Group) return;
  const EventData list = NewPayload(1 + kSplitEntrySize);
  if (!list.data) return;
  put_u8(list, 0, 1);
  put_u8(list, 1, unit->Number);
  PostSeavaneEvent(unit->Group, static_cast<int8_t>(kWholeGroup), kEvSplitGroup, list.data, kEventCountdown, 0);
}

void ProcessSplitGroupEvent(SeavaneEvent* event, EventData data) {
  uint8_t n = 0;
  data_u8(data, 0, &n);
  const uint32_t entries = data_entries(data, 1, kSplitEntrySize, n);
  Group* old = event ? event->Group : nullptr;
  if (entries == 0 || !IsValidPtr(old) || !IsValidGroup(old)) {
    FixTheMenu();
    return;
  }
  // A lone ship has nothing to split from, but if it is sinking, its sinking is posted instead. A
  // single flight may go on, since its aircraft can be divided.
  if (CountUnits(old) < 2 && !IsAirGroup(old)) {
    if (old->Units && is_sinking(old->Units)) PostSinkingEvent(old);
    FixTheMenu();
    return;
  }
  if (TakesEveryUnit(old, data, entries)) {
    FixTheMenu();
    return;
  }
  // Detached before any unit moves, so the event does not go on naming a group that may be freed
  // below.
  event->Group = nullptr;

  // Starts as a copy of the old group to inherit its state; links, units, path, region, counts and
  // id are then reset, as those belong to the old one.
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
    uint8_t number = 0, count = 0;
    data_u8(data, 1 + kSplitEntrySize * i, &number);
    data_u8(data, 2 + kSplitEntrySize * i, &count);
    Unit* u = IdtoUnitPtr(old, number);
    if (!u) continue;
    // Read before the move, which overwrites a ship's speed with the group's.
    const int16_t speed = u->Speed;
    if (IsAirUnit(u)) {
      u = MovePlanesToNewGroup(u, split, count, 0);
      if (!u) continue;
    } else {
      MoveUnitToNewGroup(u, split);
      // Still in the old group means the move was refused, so the counts must stay as they are.
      if (u->Group != split) continue;
      DropOne(old->UnitCount);
      DropOne(old->UnitCountStart);
    }
    slowest = std::min(slowest, speed);
    ++moved;
    last = u;
  }
  if (moved == 0) {
    // The new group is not on the master list yet and owns no units, path or region, so its record
    // alone is freed.
    DisposPtr(split);
    FixTheMenu();
    return;
  }
  CalculateGroupUncertainty(split);
  CalculateGroupUncertainty(old);
  init_group(split);
  init_group(old);  // frees the old group when no unit is left
  add_group_to_list(split);
  // The old group can still end up empty: two entries of 2 for a lone flight of 4 each look
  // partial above, yet together take it all.
  if (IsValidPtr(old) && old->Units) ResetGroupCenter(old);
  ResetGroupCenter(split);
  NewOpMapFlag = true;  // the Group map shows the new group
  // Ships and aircraft that left together keep to the slowest: speeds of 12 and 18 give 12. At
  // least one unit moved, so the starting value of 32767 is never used.
  SetGroupKts(split, slowest);
  // A cripple left behind goes down; aircraft never sink (a flight's damage capacity may be 0).
  if (moved == 1 && !IsAirUnit(last) && is_sinking(last)) PostSinkingEvent(split);
  FixTheMenu();
}

// Each entry holds the source group's id at +0, the receiving group's at +4, the unit number at +8
// and the count at +9. An entry whose group or unit is no longer found is skipped and the rest
// still run.
void ProcessJoinGroupEvent(SeavaneEvent* event, EventData data) {
  if (event) event->Group = nullptr;
  uint16_t n = 0;
  data_u16(data, 0, &n);
  const uint32_t entries = data_entries(data, 2, kJoinEntrySize, n);
  std::vector<Group*> touched;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint32_t at = 2 + kJoinEntrySize * i;
    Group* from = IdtoGroupPtr(reinterpret_cast<const char*>(data.data + at));
    Group* to = IdtoGroupPtr(reinterpret_cast<const char*>(data.data + at + 4));
    uint8_t number = 0, count = 0;
    data_u8(data, at + 8, &number);
    data_u8(data, at + 9, &count);
    if (!from || !to || from == to) continue;
    Unit* u = IdtoUnitPtr(from, number);
    if (!u) continue;
    if (IsAirUnit(u)) {
      // Joining aircraft look for a new home base, unlike those in a split, which keep theirs.
      if (!MovePlanesToNewGroup(u, to, count, 1)) continue;
    } else {
      MoveUnitToNewGroup(u, to);
      if (u->Group != to) continue;
      DropOne(from->UnitCount);
      DropOne(from->UnitCountStart);
    }
    Touch(touched, from);
    Touch(touched, to);
  }
  // Left until all entries are done, so that no group is freed while a later entry or the touched
  // list still refers to it.
  for (Group* g : touched) init_group(g);  // frees a group left without units
  NewOpMapFlag = true;
  FixTheMenu();
}

// Counts first, then writes with the same filter, so the payload fits exactly. The total is held
// to 255 because it is stored in one byte. An empty result means there is nothing to split.
EventData SplitListPayload(const SplitItem* rightList) {
  uint32_t n = 0;
  for (const SplitItem* item = rightList; item && n < 255; item = item->next)
    if (item->unit && item->countNow != 0) ++n;
  if (n == 0) return {};
  const EventData d = NewPayload(1 + kSplitEntrySize * n);
  if (!d.data) return {};
  put_u8(d, 0, static_cast<uint8_t>(n));
  uint32_t i = 0;
  for (const SplitItem* item = rightList; item && i < n; item = item->next) {
    if (!item->unit || item->countNow == 0) continue;
    put_u8(d, 1 + kSplitEntrySize * i, item->unit->Number);
    put_u8(d, 2 + kSplitEntrySize * i, item->countNow);
    ++i;
  }
  return d;
}

// Compares each item's count now with its count at the start. A flight of the active group down
// from 6 to 4 sends 2 to the target; a unit of the target with 3 now on the active side sends
// those 3 over. Unchanged items make no entry.
EventData JoinListPayload(const SplitItem* leftList, const Group* active, const Group* target) {
  struct Entry {
    const Group* from;
    const Group* to;
    uint8_t number;
    uint8_t count;
  };
  std::vector<Entry> entries;
  if (!active || !target) return {};
  for (const SplitItem* item = leftList; item && entries.size() < 0xFFFF; item = item->next) {
    if (!item->unit || item->countNow == item->countStart) continue;
    if (item->unit->Group == active && item->countStart > item->countNow)
      entries.push_back({active, target, item->unit->Number, static_cast<uint8_t>(item->countStart - item->countNow)});
    else if (item->unit->Group == target && item->countNow > 0)
      entries.push_back({target, active, item->unit->Number, item->countNow});
  }
  if (entries.empty()) return {};
  const EventData d = NewPayload(2 + kJoinEntrySize * static_cast<uint32_t>(entries.size()));
  if (!d.data) return {};
  put_u16(d, 0, static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t at = 2 + kJoinEntrySize * static_cast<uint32_t>(i);
    // Ids are the two letters and the shown type, ended by a NUL.
    std::memcpy(d.data + at, entries[i].from->Id, 3);
    std::memcpy(d.data + at + 4, entries[i].to->Id, 3);
    put_u8(d, at + 8, entries[i].number);
    put_u8(d, at + 9, entries[i].count);
  }
  return d;
}

// Nothing is posted for an empty choice. The split waits for a countdown of 2, while a join is
// posted for now.
void CreateSplitEvent(SplitItem* rightList) {
  const EventData d = SplitListPayload(rightList);
  if (!d.data) return;
  PostSeavaneEvent(ActGroupPtr, static_cast<int8_t>(kWholeGroup), kEvSplitGroup, d.data, kEventCountdown, 2);
}

void CreateJoinEvent(SplitItem* leftList) {
  const EventData d = JoinListPayload(leftList, ActGroupPtr, TarGroupPtr);
  if (!d.data) return;
  PostSeavaneEvent(ActGroupPtr, static_cast<int8_t>(kWholeGroup), kEvJoinGroups, d.data, kEventNow, 0);
}
