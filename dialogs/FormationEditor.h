// The formation editor: a select mode over the Group window's formation picture (template 153)
// in which the player moves the active group's stations, widens air patrol regions, changes the
// zone radii (template 154), sends ready aircraft on air patrols and recalls patrols. Execute
// posts the station moves and the new patrols.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/FormationPicture.h"
#include "platform/Win.h"

struct Group;
struct Unit;
struct PlaneRec;
struct SeavaneEvent;

constexpr int kFormRowLength = 18;

// Opens the editor for the active group with the entry of first selected; returns when it closes.
void FormationEditor(Unit* first);
// Template 154 over owner on the four radii; 1 on OK (the corrected radii written back).
int16_t HandleDialog04(HWND owner, uint8_t radii[4]);
// The patrol mission of a loadout (1 ASuW, 2 ASW, 3 AAW, 4 AEW, 5 EW) and its role index (its
// slot among the aircraft type's loadouts, 255 when absent).
uint8_t HandleDialog27(uint16_t plane, uint16_t loadout, uint8_t* role);
// The payload of the first queued air patrol event of an aircraft unit, or null.
uint8_t* FindAirPatrolEvent(Unit* unit);
SeavaneEvent* FindAirPatrolOrder(Unit* unit);

// --- The entries -------------------------------------------------------------------------------
// Builds FormUnits for the group (positions at x_radius, y_radius and zones) and selects the
// entry of first (else the first entry).
void BuildFormationEntries(Group* group, Unit* first);
FormRec* AddFormRec(HWND dialog, Unit* unit, PlaneRec* batch);
void FreeFormationEntries();
// A new patrol of count aircraft from a batch entry, inserted after the last unit entry and
// selected; the batch gives up the aircraft.
FormRec* CreateAirPatrol(HWND dialog, FormRec* batch, int count);
// Takes a new patrol out again: its batch regains the aircraft.
void RemoveNewPatrol(FormRec* patrol);
// The list row of an entry and the information text of static 8.
std::string FormRowText(const FormRec* entry);
std::string FormInfoText(const FormRec* entry);
const char* MissionWord(uint8_t mission);
// Row of an entry among the listed ones, -1 when it is not listed.
int FormRowOf(const FormRec* entry);
// Button 4: 0 disabled, 1 "Delete &Patrol", 2 "Set Air &Patrol...".
int PatrolButtonState(const FormRec* entry);
// The first listed entry of kinds 1-3 whose symbol square holds the picture point, or null.
FormRec* FormEntryAt(int16_t x, int16_t y);

// --- Zone radii and the zoom on opening --------------------------------------------------------
// Typed radii (at most 255 each) corrected in order: zone 4 at least 4, each zone below the next,
// zone 1 at least 1, each zone above the one before.
void CorrectTypedZones(const int32_t typed[4], uint8_t out[4]);
// Zoom steps for an outer zone in a window of the given size (both nm): negative zooms in.
int16_t FormationZoomSteps(int32_t windowNm, int32_t outerNm);

// --- Execute -----------------------------------------------------------------------------------
// Stores the radii in the group, slows it while moved units take station, posts a station move
// for every moved unit, recalls the patrols marked for it and posts the new patrols.
void ExecuteFormation(Group* group);
