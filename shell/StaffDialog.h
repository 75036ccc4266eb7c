// The staff message dialog (template 128) and the map flash of a group with its nearest
// friends. Staff itself is declared in sim/Seam.h: the simulation calls it.
#pragma once

#include "platform/Win.h"

inline constexpr UINT kStaffDefaultCloseMsg = 2024;  // makes Cancel the default button
inline constexpr UINT_PTR kStaffTimer = 1;           // the unattended-mode timer
inline constexpr UINT kStaffTimerMs = 3000;

INT_PTR StaffDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Flashes the active group and lines to its three nearest friendly groups on the Group window.
void FlashTheGroup();
