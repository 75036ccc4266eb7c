// Weapon Detail (template 110): the modeless sheet of a platform's weapon mounts, the ammunition
// lines of the selected mount and a plan view of the hull with the mount's firing arcs. While it
// is open it is hwndModeless, so the game clock stands still.
#pragma once

#include <cstdint>

#include "dialogs/LoadoutReport.h"
#include "platform/Win.h"

struct MntRec;

constexpr int kReportMountsMax = 20;
constexpr int kReportNameChars = 30;   // the name at the start of an entry's text
constexpr int kReportTextChars = 60;   // the quantity text from character 30
using ReportMountTexts = char[kReportMountsMax][kReportTextChars];

// Opens the sheet over the frame window for a mount list (a class's disk ids, or a unit's
// resident mounts); the sheet keeps its own copy of the list and the name.
void HandleUnitWeaponReport(HWND owner, const MntRec* mounts, const char* name, int hullForm, int statusFlag);
// Shows another platform on the open sheet.
void UpdateUnitWeaponReport(const MntRec* mounts, const char* name, int hullForm, int statusFlag);
// The open sheet, or null.
HWND WeaponDetailWindow();
// Closes the open sheet (a new game is set up).
void CloseWeaponDetail();

// The sheet's entries of a mount list: one per mount, or per weapon with grouping; at most 20.
// Returns the number of entries. The mount disk table is loaded and freed again.
int GetReportMountList(const MntRec* mounts, ReportMount entries[kReportMountsMax], ReportMountTexts texts,
                       int grouped, int statusFlag);
// The entry's name and quantity texts.
inline const char* ReportMountName(const ReportMountTexts texts, int i) { return texts[i]; }
inline const char* ReportMountQuantity(const ReportMountTexts texts, int i) { return texts[i] + kReportNameChars; }

// Fills the ammunition list view 1041 of the sheet with the lines of an entry.
void FillAmmoListBox(HWND dialog, const ReportMount* entry);
// The arcs of the entry first, then the hull of the form with the entry's positions marked.
void DrawWeaponReportScreen(HDC dc, const RECT* rect, const ReportMount* entry, uint32_t allMasks, int hullForm);
// Blue ground and a yellow sector per run of set arc bits (bit 0: 0 to 30 degrees).
void DrawWeaponArcs(HDC dc, const RECT* rect, const ReportMount* entry);
// The runs of set bits among the twelve arc bits as (start, sweep) degrees; returns how many.
int WeaponArcRuns(uint16_t arcs, int starts[6], int sweeps[6]);
