// Menu commands of the frame window and the state of the menus and the command bar.
#pragma once

#include "platform/Win.h"

// A menu, accelerator or command-bar command sent to the frame window.
void FullScreen_OnCommand(HWND hwnd, int id, HWND control, UINT code);
// Shows the command bar's buttons that fit the selection.
void FixTheButtons();
