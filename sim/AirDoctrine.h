// Computer air doctrine: answers to detected player groups by intercepts, patrol aircraft
// split off their formations and air strikes from carriers and bases; air groups kept out of
// the player's air defences; and the helpers other code shares (the intercept test, the split
// of a patrolling aircraft, the redirection of attacks at a unit that changed group).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/EventQueue.h"

struct Group;
struct Unit;
struct PlaneRec;

void eff112();  // phase 15: over the group slice
void eff116();  // phase 16: computer air groups from StartGroup to the end of the list

// --- Computer air strike ---------------------------------------------------------------------
// In memory only. It belongs to the AI order (kind 2) that waits for it: the order's payload
// holds its handle and the strike is freed with that payload, however the payload goes.
struct StrikeItem {
  uint8_t HostUnit = 0;
  uint16_t Plane = 0;
  uint8_t Mission = 0;  // mission slot of the chosen loadout (loadout byte 12)
  uint8_t Count = 0;
  StrikeItem* Next = nullptr;
};
struct EnemyStrike {
  char HostId[4] = {0, 0, 0, 0};
  char TargetId[4] = {0, 0, 0, 0};
  StrikeItem* Items = nullptr;
};
// A batch chosen for a strike, while the strike is being made.
struct StrikeCandidate {
  PlaneRec* Batch = nullptr;
  uint16_t Loadout = 0xFFFF;
  uint8_t HostUnit = 0;
  uint8_t Count = 0;
  StrikeCandidate* Next = nullptr;
};

// The strike a handle names (an AI order's +12), or null when it was launched or freed.
EnemyStrike* EnemyStrikeOfHandle(uint32_t handle);
// The strike held by an AI order payload, or null.
EnemyStrike* EnemyStrikeOfOrder(EventData order);
// Number of strikes alive (for tests).
int EnemyStrikeCount();

// Plans a strike from host's carried aircraft against target; true when one was made.
bool MakeAirStrike(Group* host, Group* target);
void CreateAirStrikeForEnemy(Group* host, Group* target, StrikeCandidate* candidates);
// Launches the strike and frees it.
void ExecuteEnemyAirStrike(EnemyStrike* strike);
// Posts the launch order (type 3) of the strike for its host; null when the host is gone.
SeavaneEvent* LaunchAirStrike(EnemyStrike* strike);

// --- Helpers ---------------------------------------------------------------------------------
// The group of side (any side for 4), not target, nearest to target beyond *floor (DU); *floor
// becomes its range (0x7FFFFFF when none). A group at exactly the previous range is passed over.
Group* FindClosestGroup(Group* target, int32_t* floor, int8_t side);
// The groups FindClosestGroup gives one call after another from a zero floor, with each range
// worked out once: the candidates are put in order of range (list order among equal ranges) and
// put in order again when the record lists changed between two calls (a split-off group, a
// group re-centred on the units it kept). Positions and sides are read when the order is made:
// between two calls the caller moves no group without a list change.
struct GroupsByRange {
  struct Entry {
    int32_t Range;
    uint32_t Place;  // in the master list
    Group* Candidate;
  };
  Group* Target = nullptr;
  int8_t Side = 0;
  int32_t Floor = 0;
  uint64_t MadeAt = 0;
  bool Made = false;
  size_t At = 0;
  uint32_t Place = 0;  // of the group given last, in the master list
  std::vector<Entry> Order;
};
void StartGroupsByRange(GroupsByRange* walk, Group* target, int8_t side);
// The next group, as FindClosestGroup(target, &floor, side) would give it now; null at the end.
Group* NextGroupByRange(GroupsByRange* walk);
// A queued air-attack or intercept event names the group.
bool IsSomebodyAttacking(Group* group);
// 1 when the unit (or the group, at its slowest air unit's endurance) can meet the target at
// its top speed within its endurance, else 0.
int16_t CanIntercept(Group* group, Unit* unit, Group* target);
// Longest reach in whole nm of the air unit's working loaded weapons against a target type.
int32_t CheckAirUnitWeapons(Unit* unit, char targetType);
// Splits an aircraft or helicopter off its formation into a new air group; returns it (null
// when no group id is free).
Group* MakeAutoPatrolGroup(Unit* unit);
// Attack lists and intercept payloads aimed at oldUnit of group oldId now aim at newUnit of newId.
void Change_Unit_effect_targets(const char* oldId, const char* newId, uint8_t oldUnit, uint8_t newUnit);
// The target of the group's first queued air-attack or intercept event: its id goes to out
// (5 bytes at least) and the group is returned; with none "NONE" and null.
Group* GetGroupTargetPtr(char* out, Group* group);

// A new game numbers its strike orders from the start again (none may be held then).
void RestartStrikeHandles();
