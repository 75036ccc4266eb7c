// The split and join orders (template 158): the checks that an order is possible, the marking of
// the units that may move, the two lists the player moves units and aircraft between, and the
// dialog that hands them to the split or join event on OK.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win.h"
#include "sim/SplitJoin.h"

struct Group;
struct Unit;

// Row of a list: at most 22 characters and the NUL.
constexpr int kMoverRowLength = 22;

// What UnitMover makes of an order before the dialog: open it with the marked units, say why not
// (a message box with title and text), or do nothing at all.
struct MoverCheck {
  enum Result { Open, Refused, Silent } result = Open;
  const char* title = nullptr;
  std::string text;
  // The dialog's parameter: marked units of both groups, of the active group, of the target.
  uint16_t total = 0;
  uint8_t marked = 0;
  uint8_t targetMarked = 0;
};

// Whether two groups are of kinds that can never join.
bool JoinTypesRefused(const Group* a, const Group* b);
// The distance (DU) within which two groups may join, and the one measured between them.
void JoinDistances(const Group* active, const Group* target, int32_t* allowed, int32_t* measured);
// Sets Unit.Flags bit 0 on the units of a group that may move and clears it on the others
// (no other bit changes); returns their number. targetSide: the group is the target of a join.
uint8_t MarkMovingUnits(Group* group, bool targetSide, bool targetIsAir);
// The checks of a join (target set) or a split (target null), marking the units as it goes.
MoverCheck CheckUnitMover(Group* active, Group* target);

// The two parallel lists of the marked units: the active group's in group order, then the
// target's; in its own group's list a unit counts its aircraft (1 without an air record), in the
// other 0.
void MakeSplitLists(Group* active, Group* target, SplitItem** left, SplitItem** right);
void FreeSplitList(SplitItem** list);
// One row per item with a count now, in list order, into rows of kMoverRowLength + 1 bytes;
// returns their number.
uint8_t MakeShipList2(const SplitItem* list, char* rows);
// The row-th item (from 0) among those with a count now, or null.
SplitItem* GetThisListItem(SplitItem* list, int16_t row);
// The item of the other list with the same unit, or null.
SplitItem* FindMatchingSplitItem(const SplitItem* item, SplitItem* other);
// The item a move of the row would take from the list: null below row 0, beyond the shown rows,
// or for a base, which never moves.
SplitItem* MovableListItem(SplitItem* from, int16_t row);
// Moves n (at most what the item has) from the item to its match in the other list; returns
// the number moved.
int16_t ShiftSplitCount(SplitItem* item, SplitItem* to, int n);
// Moves the row's unit, or for a flight the number of aircraft the player chooses, from one
// list to the other; returns the number moved (0 or less: nothing moved).
int16_t SwapListItem(HWND dialog, SplitItem* from, SplitItem* to, int16_t row);

// "Join group..." (TarGroupPtr set) or "Split group..." (TarGroupPtr null) for ActGroupPtr: a
// refusal, or the dialog modal over the frame. Returns the message box's or the dialog's result.
int32_t UnitMover();
INT_PTR UnitMoverDlg(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
void UnitMover_OnCommand(HWND dialog, int id, HWND control, UINT code);
