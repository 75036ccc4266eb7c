// Order of Battle (template 116): the player's groups, and for the chosen group one line per
// unit and per aircraft batch aboard, with damage and counts; its report button opens the
// status report of a group or base, the unit display of a unit or the class browser of a batch.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Group;
struct Unit;
struct PlaneRec;

constexpr int kUnitLineSlot = 36;  // a line is at most 35 characters and its terminator

// Frees *block and makes a new block of the group's lines in slots of kUnitLineSlot; returns
// the number of lines. A null group gives 0 and leaves the block alone.
int16_t BuildUnitScrollList(const Group* group, char** block);
// The record of a line: true with *plane the batch (and *unit its carrier) for a batch line;
// false with *unit the unit for a unit line; false with both null beyond the last line.
bool FindScrollUnit(const Group* group, int line, Unit** unit, PlaneRec** plane);

// Menu command 40026: Order of Battle modally over the frame window.
void OrderOfBattleScroll();
INT_PTR OrderOfBattleDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
