// Test support: the rules a running game keeps after every update, checked over the whole game
// state. Each check returns "" when it holds, else the invariant's name and what broke it.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "sim/SimulationUpdate.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace game_invariants {

inline std::string GroupName(const Group* g) { return g ? std::string(g->Id, 2) : std::string("--"); }
inline std::string UnitName(const Unit* u) {
  return GroupName(u->Group) + "/" + std::to_string(int(u->Number)) + " " + u->Name;
}

// The timed queue in order of due time, every owner a live group.
inline std::string QueueInOrder() {
  const SeavaneEvent* previous = nullptr;
  for (const SeavaneEvent* e = SeavaneEventHead; e; previous = e, e = e->Next) {
    if (previous && e->Time < previous->Time)
      return "queue in due order: event of type " + std::to_string(e->Flags & 0x3F) + " due " +
             std::to_string(e->Time) + " after one due " + std::to_string(previous->Time);
    if (e->Group && !IsValidGroup(e->Group))
      return "queue owners live: event of type " + std::to_string(e->Flags & 0x3F) +
             " owned by a freed group";
  }
  return "";
}

// Every unit of the master list in the group it names, every group's units in the master list,
// the links both ways and the groups' counts agreeing.
inline std::string UnitsInTheirGroups() {
  std::set<const Unit*> master;
  const Unit* back = nullptr;
  for (const Unit* u = Bhead.FirstUnit; u; back = u, u = u->Next) {
    if (u->Prev != back) return "master unit list links: " + UnitName(u);
    if (!master.insert(u).second) return "master unit list links: " + UnitName(u) + " twice";
    if (!u->Group || !IsValidGroup(u->Group)) return "unit in its group: " + UnitName(u) + " has no live group";
  }
  if (Bhead.LastUnit != back) return "master unit list links: last unit";
  size_t inGroups = 0;
  const Group* gBack = nullptr;
  for (const Group* g = Bhead.FirstGroup; g; gBack = g, g = g->Next) {
    if (g->Prev != gBack) return "master group list links: " + GroupName(g);
    uint32_t n = 0;
    const Unit* uBack = nullptr;
    for (const Unit* u = g->Units; u; uBack = u, u = u->GroupNext, ++n) {
      if (u->Group != g) return "unit in its group: " + UnitName(u) + " listed in group " + GroupName(g);
      if (u->GroupPrev != uBack) return "group unit list links: " + UnitName(u);
      if (!master.count(u)) return "unit in the master list: " + UnitName(u);
      if (n > master.size()) return "group unit list links: group " + GroupName(g) + " loops";
    }
    if (n != g->UnitCount)
      return "unit counts agree: group " + GroupName(g) + " counts " + std::to_string(g->UnitCount) +
             " and lists " + std::to_string(n);
    inGroups += n;
  }
  if (Bhead.LastGroup != gBack) return "master group list links: last group";
  if (inGroups != master.size())
    return "unit counts agree: " + std::to_string(master.size()) + " units listed, " +
           std::to_string(inGroups) + " in groups";
  return "";
}

// Both master lists in ascending colatitude (call right after a re-sort).
inline std::string ListsSorted() {
  for (const Unit* u = Bhead.FirstUnit; u && u->Next; u = u->Next)
    if (u->Next->Lat < u->Lat) return "lists sorted: unit " + UnitName(u->Next) + " before its place";
  for (const Group* g = Bhead.FirstGroup; g && g->Next; g = g->Next)
    if (g->Next->Lat < g->Lat) return "lists sorted: group " + GroupName(g->Next) + " before its place";
  return "";
}

// Group ids unique, unit numbers unique within their group.
inline std::string IdsUnique() {
  std::set<std::string> groups;
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (!groups.insert(GroupName(g)).second) return "ids unique: group " + GroupName(g) + " twice";
    std::set<int> numbers;
    for (const Unit* u = g->Units; u; u = u->GroupNext)
      if (!numbers.insert(u->Number).second) return "ids unique: unit " + UnitName(u) + " twice";
  }
  return "";
}

// Damage within 0..capacity; aircraft counts, loads, magazines and fuel neither wrapped nor
// negative.
inline std::string StoresInRange() {
  constexpr uint16_t kWrapped = 0x8000;  // a 16-bit store that went below 0
  for (const Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    if (u->Damage < 0 || u->DamagePoints < 0 || u->Damage > u->DamagePoints)
      return "damage within capacity: " + UnitName(u) + " " + std::to_string(u->Damage) + " of " +
             std::to_string(u->DamagePoints);
    if (const AirRec* a = u->Air) {
      if (a->Fuel < 0 || a->RefuelFuel < 0)
        return "fuel not negative: " + UnitName(u) + " " + std::to_string(a->RefuelFuel) + "+" +
               std::to_string(a->Fuel);
      if (a->Count > a->CountStart)
        return "aircraft counts not wrapped: " + UnitName(u) + " " + std::to_string(a->Count) +
               " of " + std::to_string(a->CountStart);
    }
    for (const PlaneRec* p = u->Planes; p; p = p->Next)
      if (p->Committed > p->Count)
        return "aircraft counts not wrapped: " + UnitName(u) + " batch " + p->Name + " commits " +
               std::to_string(p->Committed) + " of " + std::to_string(p->Count);
    for (const MntRec* m = u->Mounts; m; m = m->Next)
      for (uint16_t load : m->Loads)
        if (load >= kWrapped) return "loads not wrapped: " + UnitName(u) + " " + std::to_string(load);
    for (const MagRec* m = u->Mags; m; m = m->Next)
      if (m->Quantity >= kWrapped)
        return "loads not wrapped: " + UnitName(u) + " magazine " + std::to_string(m->Quantity);
  }
  return "";
}

// Everything above but the sort, in this order; the first broken rule.
inline std::string Check() {
  for (std::string (*check)() : {QueueInOrder, UnitsInTheirGroups, IdsUnique, StoresInRange})
    if (std::string broken = check(); !broken.empty()) return broken;
  return "";
}

}  // namespace game_invariants
