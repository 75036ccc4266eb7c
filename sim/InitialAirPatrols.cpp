/*
 * Posts air patrol events, due at once, for the S and C groups: those of the enemy side, and those
 * of the friendly side when the option is set. For each group, the aircraft of its S units are
 * first totalled per type. A type then yields up to one event per two aircraft, with mission and
 * loadout slot chosen from its record and loadouts, and ring and sector drawn at random.
 */
#include "sim/InitialAirPatrols.h"

#include <utility>
#include <vector>

#include "sim/AirOperations.h"
#include "sim/AirPatrols.h"
#include "sim/EventQueue.h"
#include "state/BattlesetDatabase.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {

constexpr uint8_t kNoSlot = 255;

// Aircraft carried by the group's escorts (ships of type S; carriers' wings do not patrol),
// per aircraft type in order of first appearance.
std::vector<std::pair<uint16_t, int>> EscortAircraft(const Group* group) {
  std::vector<std::pair<uint16_t, int>> counts;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    if (u->Type != 'S') continue;
    for (const PlaneRec* p = u->Planes; p; p = p->Next) {
      auto it = counts.begin();
      while (it != counts.end() && it->first != p->Plane) ++it;
      if (it == counts.end()) counts.emplace_back(p->Plane, p->Count);
      else it->second += p->Count;
    }
  }
  return counts;
}

void PostPatrols(Group* group) {
  bool mission2 = false, mission4 = false;
  for (const auto& [plane, count] : EscortAircraft(group)) {
    uint16_t loadouts[kPlaneLoadoutSlots];
    GetPlaneLoadouts(plane, loadouts);
    uint8_t firstSlot = kNoSlot;
    for (int i = 0; i < kPlaneLoadoutSlots && firstSlot == kNoSlot; ++i)
      if (loadouts[i] != kNoAnnex) firstSlot = static_cast<uint8_t>(i);
    const uint8_t* ac = PlaneRecord(plane);
    const int shortType = ac ? ac[43] : -1;
    // Integer division on the group's total: five aircraft give at most two patrols, a single one
    // none.
    for (int k = 0; k < count / 2; ++k) {
      uint8_t mission = 0, slot = kNoSlot;
      // The flags carry over between the group's aircraft types. With neither set yet, six
      // aircraft of shortType 8 get missions 2, 4, 2.
      if (shortType == 3 || (shortType == 8 && (!mission2 || mission4))) {
        mission = 2;
        mission2 = true;
        if (loadouts[18] != kNoAnnex) slot = 18;
        else if (loadouts[17] != kNoAnnex) slot = 17;
      } else {
        mission = 4;
        mission4 = true;
        if (loadouts[9] != kNoAnnex) slot = 0;
        else if (loadouts[7] != kNoAnnex) slot = 3;
        else slot = firstSlot;
      }
      if (slot == kNoSlot) continue;
      // Ring and sector are one-bit masks: a draw of 6 gives ring 1 << 2 = 4. AbsL keeps a
      // negative draw from making the shift count negative.
      const uint8_t ring = static_cast<uint8_t>(1 << (AbsL(Random()) % 4));
      const uint8_t sector = static_cast<uint8_t>(1 << (AbsL(Random()) % 8));
      PostSeavaneEvent(group, -1, kEvAirPatrol, NewAirPatrolOrder(plane, slot, mission, 1, kPatrolLaunch, ring, sector),
                       kEventNow, 0);
    }
  }
}

}  // namespace

void CreateInitialAirPatrols() {
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Type != 'S' && g->Type != 'C') continue;
    if (g->Side == EnemySide || (g->Side == FriendlySide && GameOptions[kOptAutoAirPatrols])) PostPatrols(g);
  }
}
