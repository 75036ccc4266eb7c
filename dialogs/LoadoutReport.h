// Ammunition lines of mounts and aircraft loadouts, and the loadout report (template 111), modal
// to choose a loadout or modeless as a view-only sheet beside the class browser.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Unit;

// Runs template 111 modally over owner for an aircraft type; the chosen loadout id, 0 on Cancel.
uint16_t HandleLoadoutReport(HWND owner, Unit* unit, uint16_t aircraftType);
// Opens template 111 modeless as hwndModeless (view only) and returns.
void ShowLoadoutReport(HWND owner, Unit* unit, uint16_t aircraftType);
// Refills the open modeless report for another aircraft type.
void UpdateLoadoutReport(Unit* unit, uint16_t aircraftType);
// Destroys the modeless report, clears hwndModeless and gives the focus to the frame window.
void HideUnitWeaponsReport();
// Fills list view 1043 of the dialog with the lines of one loadout.
void DetailLoadoutReport(HWND dialog, Unit* unit, uint16_t loadoutId);
