// The "Aircraft Transfer" count dialog (template 135): how many aircraft of a batch or unit to
// ready, launch, patrol, remove or move. Shared by Ready Aircraft, Launch Aircraft, the formation
// editor and split and join.
#pragma once

#include <cstdint>

#include "platform/Win.h"

// The prompt shown for a kind: 0 "To launch:", 1 " To ready:", 2 "To patrol:", 3 "To remove:",
// 4 and above "  To move:".
const char* TransferPrompt(int kind);
// The number first proposed: 1 for kind 2, 1 for kinds 0 and 3 without an active group, else
// all available.
int TransferProposal(int kind, int available, bool haveActiveGroup);
// What OK makes of the typed text: false when it is not an unsigned number (the dialog stays
// open); a number above the available one is lowered to it.
bool TransferCountOf(const char* text, int available, int* count);

// Runs template 135 over owner; the number chosen, 0 on Cancel. With fewer than 2 available it
// returns the number available at once, without a dialog.
int HandleDialog06(HWND owner, const char* caption, int available, int kind);
INT_PTR Dialog06Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
