// Game Status (template 160): per category, the units each side has lost and the units it has
// damaged, with a panel per side of its nations' flags and names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/DialogContent.h"
#include "platform/Win.h"

constexpr int kStatusCategories = 6;  // carriers, ships, submarines, aircraft, helicopters, bases
constexpr int kPanelNations = 4;      // nations per side panel
constexpr int kFirstFlagBitmap = 108; // graphics picture of nation 0's flag

// The side's units of a category (GetTypeIndex) with a damage capacity, not sinking, that have
// taken at least the percentage of it.
int HowManyDamagedType(int category, int percent, int side);
// Row r: 100 + 4r side 0 destroyed, 101 + 4r side 0 damaged, 102 + 4r and 103 + 4r side 1.
// A count of 0 is emptied.
DialogContent GameStatusContent();

// What a side panel shows: for each named nation of the side, its flag and its name.
struct PanelEntry {
  int nation = 0;
  POINT flagAt{};
  POINT nameAt{};
  std::string name;
};
// The panel of a side (0: nations 0..3, 1: nations 4..7); flags[i] is the size of the side's
// i-th nation's flag (0 x 0 when it has none).
std::vector<PanelEntry> GameStatusPanelLayout(int side, const SIZE flags[kPanelNations]);

// Shows Game Status modally over the owner window.
void ShowGameStatus(HWND owner);
INT_PTR GameStatusDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
