// Menu commands of the frame window, the order commands on the active group, and the rule that
// enables, greys, relabels, shows and hides menu items and command-bar buttons for the selection.
// FixTheMenu is declared in sim/Seam.h: the simulation calls it when the selection changes.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct SeavaneEvent;

extern int32_t UserScenarioFlag;  // the game is not one of the battleset's scenarios
extern HWND hwndMain;             // the window that owns help requests (the frame)

// A menu, accelerator or command-bar command sent to the frame window.
void FullScreen_OnCommand(HWND hwnd, int id, HWND control, UINT code);
// The order commands on the active group; edited is the order the path editor re-runs, or null.
void MenuOrders(int id, SeavaneEvent* edited);
// 0 (after telling the player) when the active air group is launching or landing, else 1.
int16_t NotLandingLaunching();
// Shows the command bar's buttons that fit the selection.
void FixTheButtons();
// Shows (without activating) or hides one command-bar button; showing Sensors also moves it.
void _svshow(int id, int show);
// "disable": the command-bar button of the id (id 3 for Intercept: menu item 40008) is
// disabled and the menu item greyed; enable undoes both.
void _cmdenable(HMENU menu, int id);
void _cmddisable(HMENU menu, int id);
