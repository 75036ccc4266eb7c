// The Weapons Allocation dialog (template 132): the player moves single rounds from the loads
// of the attacking units onto enemy units; Execute posts them as one attack event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win.h"

struct Group;
struct Unit;
struct MountEntry;

// Row texts of the four lists (columns separated by tabs, at most 35 characters).
std::string AttackerRow(const Unit* unit, bool airGroup);
std::string TargetRow(const Group* attacker, const Unit* target);
// The "Unit Weapons Loaded" rows of an attacker against a target: one per entry with rounds left,
// usable or with the reason why not. Every entry's usable byte is cleared first and set again
// only for the listed entries that can be fired at the target.
std::vector<std::string> MakeSourceList(MountEntry* list, const Unit* attacker, const Unit* target);
// The "Weapons Allocated" rows of a target: one per allocation, in mount-list order.
std::vector<std::string> MakeAllocList(MountEntry* list, const Unit* target);
// "%s attacking %s" of the two groups.
std::string AllocationCaption(const Group* attacker, const Group* target);

// Allocate: one round of the selected row of the attacker's loads onto the selected target.
enum class AllocateResult { Nothing, Moved, ListFull };
AllocateResult AllocateRound(MountEntry* list, Group* attackers, Group* targets, int attackerRow, int targetRow,
                             int sourceRow);
// Deallocate: one round of the selected allocation back to its load; false when there is none.
bool DeallocateRound(MountEntry* list, Group* targets, int targetRow, int allocatedRow);
// The row a list keeps after a refill: lowered to its last row, 0 when empty.
int KeptRow(int selected, int rows);

// Runs the dialog modally over owner for a planned list (from NewPtr, or null; freed here) in
// an allocation mode. Execute posts the allocations as an attack event of the attacking group,
// due now; Cancel posts nothing.
void WeaponAllocation(HWND owner, Group* attacker, Group* target, uint8_t* plan, int8_t mode);
INT_PTR WeaponAllocationDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
