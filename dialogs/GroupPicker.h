// The group picker: a select mode listing the groups an order may name (template 130), placed
// in the frame's bottom-right corner; the Group map's clicks pick a group by its symbol too.
#pragma once

#include "sim/ReturnToBase.h"  // CanLandHere, SelectedLandingUnit

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win.h"

struct Group;
struct Unit;

// Filter byte: side bits 0-2 (0 or 1 that side, 4 either side) and these flags.
enum : uint8_t {
  kPickEitherSide = 4,
  kPickMissiles = 64,     // missile groups in flight are eligible
  kPickActiveGroup = 128, // the active group itself is eligible
};


// Marks the eligible groups (Group.Flags bit 0) and returns their number. *initialRow: the row of
// GlobalGroupPtr or of the nearest group, the last such row in master-list order. With a list box
// the rows are appended to it (row 0 selected); with rows they are given there too.
int16_t BuildGroupScrollList(HWND list, uint8_t filter, Group* landing, int16_t* initialRow, uint16_t runwayFlag,
                             std::vector<std::string>* rows = nullptr);
// The row-th marked group in master-list order, or null.
Group* FindScrollGroup(int row);
// The row of a marked group, or -1.
int FindScrollRow(const Group* group);
// The first marked group whose symbol holds the Group map point (x without the window's offset).
Group* PickerGroupAt(int x, int y);
// The picker's title: for landing, for an enemy target (filter equal to EnemySide), or plain.
const char* PickerTitle(uint8_t filter, const Group* landing);

// Runs the picker and returns the chosen group, or null (cancelled, or nothing eligible: then the
// staff says so for a landing or an enemy filter).
Group* GroupDialogScroll(uint8_t filter, Group* landing, uint16_t runwayFlag);
INT_PTR GroupScrollDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
