// The data behind the Weapons Allocation dialog: the usable loads of the attacking group's
// mounts (mount entries), the rounds given to target units (allocations), the planned attack
// that pre-fills them, and the attack list that Execute posts.
#pragma once

#include <cstdint>

struct Group;
struct Unit;
struct Alloc;

// Entry flags (missiles only).
enum : uint8_t {
  kEntryAntiShip = 2,
  kEntryBearingOnly = 8,   // may be fired at a bearing-only aim point
  kEntryShore = 32,        // may attack shore targets
  kEntryNoUncertain = 128, // cannot be fired at an uncertain contact
};

// One usable load of one mount of one attacking unit.
struct MountEntry {
  MountEntry* next = nullptr;
  Alloc* allocs = nullptr;
  Unit* unit = nullptr;
  uint16_t mount = 0;     // ordinal in Unit.Mounts, from 0
  uint16_t rounds = 0;    // still free
  uint16_t maxRange = 0;  // tenths of nm; 0: limited by line of sight
  uint16_t minRange = 0;
  uint16_t losCap = 0;    // cap on the line-of-sight reach of a missile with maxRange 0
  char kind = 0;          // 'S' 'D' 'T' 'M' 'B' 'G' 'A'
  uint8_t usable = 1;
  char name[32] = {};
  uint8_t slot = 0;
  uint8_t flags = 0;
  uint8_t shipCapable = 0;
};

// Rounds of one entry given to one target unit.
struct Alloc {
  MountEntry* owner = nullptr;
  Alloc* next = nullptr;
  Unit* target = nullptr;
  uint16_t rounds = 0;
};

extern Group* WA_AttackGroup;
extern Group* WA_TargetGroup;
extern MountEntry* mountList;
extern char wanted_type;     // 'U', 'B', 'S' or 'A', from the allocation mode
extern Unit* attack_unit;    // the launcher whose activation point is being asked for

// Allocation modes: the attack kinds of the planner (1, 2, 3, 4, 8, 16, 32, 64).
// The entries of every usable load of the group's units in the mode; *count their number.
MountEntry* CreateMountList(Group* group, uint16_t* count, int mode);
bool RightTypeShip(const Unit* unit);
Unit* GetMissileShip(Group* group, int row);
MountEntry* GetSource(MountEntry* list, const Unit* unit, int row);
Alloc* GetAlloc(MountEntry* entry, const Unit* target);
Alloc* MakeNewAlloc(MountEntry* entry, Unit* target);
Alloc* GetThisAlloc(MountEntry* list, const Unit* target, int row);
void DeleteAlloc(Alloc* alloc);
void DeleteMountList(MountEntry* head);
// Allocations of the whole list: one attack record each.
int CountAllocs(const MountEntry* list);
// Whether one more allocation record fits an attack list (at most 127 records).
bool RoomForAnotherAlloc(const MountEntry* list);
// Pre-fills allocations from a planned attack list (from NewPtr, or null) and frees it.
void SetUpPlannedAttack(uint8_t* plan, MountEntry* list);

// Asks where a missile fired at an uncertain contact is to activate: name, rounds, maxRange,
// least and greatest distance (nm). Nonzero with BOsLat/BOsLon set; 0 when cancelled.
using ActivationQuestion = int16_t (*)(const char* name, uint16_t rounds, uint16_t maxRange, uint16_t least,
                                       uint16_t greatest);
// The attack list of the allocations (from NewPtr, owned by the caller), or null when there is
// none. Missile allocations against uncertain contacts ask (default: the Bearing Only Attack
// dialog); a Cancel leaves out the rest of that entry; one whose target has no region is left out.
uint8_t* CreateAttackList(MountEntry* list, ActivationQuestion ask = nullptr);
