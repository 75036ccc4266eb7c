// Ammunition lines of mounts and aircraft loadouts, and the loadout report (template 111), modal
// to choose a loadout or modeless as a view-only sheet beside the class browser.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Unit;

// What one line of ammunition describes: a mount of a unit, a multi-weapon mount or a loadout.
struct ReportMount {
  uint32_t Location = 0;      // place on the hull drawing (not read by the ammunition lines)
  uint16_t Weapon = 0xFFFF;   // a weapon, a multi-weapon mount (kind 15) or a loadout (kind 13)
  uint16_t Arcs = 0;
  uint16_t Channels = 0;      // guidance channels, shown after the target word when positive
  uint16_t Capacity = 0;      // quantity of a single weapon
  uint16_t Loads[4] = {0, 0, 0, 0};  // rounds loaded per slot (a single weapon uses the first)
  uint8_t ShowStatus = 0;     // 1: the loads are known and shown
  uint8_t Status = 0;         // nonzero: the mount is damaged
  uint8_t Members = 1;        // mounts merged, or aircraft in the flight
};

// Eight lines of 63 bytes; at most 7 are made, so the last stays empty as the end mark.
constexpr int kDetailLines = 8;
constexpr int kDetailLineSize = 63;
using DetailText = char[kDetailLines][kDetailLineSize];

// The ammunition lines of a mount or loadout.
void GetDetailReportText(DetailText out, const ReportMount& mount);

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
