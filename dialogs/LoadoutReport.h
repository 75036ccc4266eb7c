// Ammunition lines of mounts and aircraft loadouts, and the loadout report (template 111), modal
// to choose a loadout or modeless as a view-only sheet beside the class browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "shell/DialogHelpers.h"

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

// Target kinds of an ammunition line; kDetailNone makes a line without figures.
enum : char {
  kDetailNone = 0,
  kDetailAir = 'A',
  kDetailSub = 'U',
  kDetailEcm = 'E',
  kDetailSurface = 'S',
};
// Flags of a line: the missile flag byte's bits (1, 2, 16, 32 choose "LAND" and "SURF" for a
// surface target) and the air-to-ground mark, whose range 0 is a number, not " HORIZ".
constexpr int kDetailAirToGround = 0x100;

// The ammunition lines of a mount or loadout.
void GetDetailReportText(DetailText out, const ReportMount& mount);
// One line, at most 62 characters: name (null: none), loaded rounds (negative: unknown),
// quantity (negative: none), target kind, guidance channels, range in tenths of a mile, hit
// chance, damage word and flags.
void CreateDetailLine(char* line, const char* name, int loaded, int quantity, char target, int channels, int range,
                      int hit, uint16_t damage, int flags);
// Frees the loadout and multi-weapon mount tables read from the battleset file for the reports.
void ReleaseReportDiskTables();

// The rows of the loadout report of an aircraft type ("role\trange"), the loadout id of each row
// and the row first selected (the loadout of the unit's first mount when listed, else 0).
struct LoadoutRows {
  std::vector<std::string> rows;
  std::vector<uint16_t> loadouts;
  int initial = 0;
};
LoadoutRows MakeLoadoutRows(const Unit* unit, uint16_t aircraftType);
// The report's caption: the type's name, or "%d %s" with the unit's aircraft count and name.
std::string LoadoutReportCaption(const Unit* unit, uint16_t aircraftType);
// The ReportMount DetailLoadoutReport shows for a loadout of a unit (or of no unit).
ReportMount LoadoutReportMount(const Unit* unit, uint16_t loadoutId);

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
