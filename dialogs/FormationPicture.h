// The formation picture round the active group on the Group map and its geometry: four zone
// circles, eight 45-degree sectors, a station's ring and sector from its offset, the frame of an
// air patrol region, moving a station by mouse, rescaling stations when the zone radii change,
// and the filled and outlined arcs (also used for weapon firing arcs).
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Group;
struct Unit;
struct PlaneRec;

// One entry of the formation editor (in memory only).
struct FormRec {
  uint32_t spare = 0;
  Unit* unit = nullptr;        // the unit (for an aircraft batch: its carrier)
  PlaneRec* batch = nullptr;   // the carried aircraft batch, or null for a unit
  int16_t x = 0, y = 0;        // position in pixels relative to the picture's centre
  int16_t x0 = 0, y0 = 0;      // the position when the editor opened
  uint8_t ring = 1;            // ring mask (1 main body, 2 AAW, 4 ASW, 8 pickets, 16 beyond)
  uint8_t sector = 0;          // sector mask, one bit per 45 degrees (0 in the main body)
  uint8_t slot = 0;            // loadout role index of a new patrol
  uint8_t kind = 0;            // FormKind
  uint8_t mission = 0;         // 1 ASuW, 2 ASW, 3 AAW, 4 AEW, 5 EW (0 none)
  uint8_t count = 0;           // aircraft of a batch or new patrol
  uint8_t font = 0;            // map symbol font
  uint8_t spare2 = 0;
  FormRec* next = nullptr;
};

enum FormKind : uint8_t {
  kFormUnit = 1,
  kFormPatrolUnit = 2,  // aircraft unit on an air patrol
  kFormNewPatrol = 3,
  kFormBatch = 4,       // ready aircraft batch
  kFormBatchUsed = 5,   // batch used up by new patrols
  kFormRecall = 6,      // patrol to be recalled
};

// Picture geometry in Group window pixels.
extern int16_t x_center, y_center, x_radius, y_radius;
extern RECT form_rect;           // the square round the outer circle
extern RECT zone_rect[4];        // zones 1-3 from CreateFormationRects, zone 4 = form_rect
extern uint8_t zones[4];         // radii in nm: main body, AAW, ASW, pickets
// The editor's entries and selection, and the patrol region being framed.
extern FormRec* FormUnits;
extern FormRec* theForm;
extern uint8_t theRing, theSector;

// The radii the picture works with: zone 4 of 0 becomes zone 3 + 4, then each zone of 0 becomes
// 1 and every zone is at least one more than the one before. The input is not changed.
void CorrectedZones(const uint8_t in[4], int32_t out[4]);
// Zone rectangles round (x_center, y_center) from x_radius, y_radius and the corrected radii.
void CreateFormationRects(const uint8_t zoneRadii[4]);
// The picture: zone circles, axes, diagonals, radius labels; while the editor is open also the
// entries' symbols and the selection's highlight.
void DrawFormationCircle2(HDC dc, int16_t unused = 0);
// The pixel point at a compass angle (degrees clockwise from the top) on the ellipse in rect.
void GetFormationXY(int16_t* x, int16_t* y, int32_t angle, const RECT& rect);
// Ring and sector masks of a station offset in distance units (x right, y down).
void FindShipRingSector(int32_t x, int32_t y, uint8_t* ring, uint8_t* sector, const uint8_t zoneRadii[4]);
// Ring and sector of theForm's picture position; 1 when they lie outside theRing or theSector.
int16_t SettheFormRingSector(uint8_t* ring, uint8_t* sector);
// sectors with bits added, kept one contiguous run round the circle: with two runs the smaller
// gap between them is filled (on a tie the gap after the run holding or following sector 0).
uint8_t AdjustedSectors(uint8_t sectors, uint8_t bits);
void AdjustSector(uint8_t bits);
// Frames a patrol region (yellow when highlighted, else black) with a selected entry of kind 1-3.
void FramePatrolRegion(HDC dc, uint8_t ringMask, uint8_t sectorMask, int16_t highlight);
// The zone circles (indexes into zone_rect) and the compass span that frame a region; false when
// nothing is framed (the main body alone, or no sector). A full circle has sweep 360.
bool PatrolRegionFrame(uint8_t ringMask, uint8_t sectorMask, int* inner, int* outer, int32_t* start,
                       int32_t* sweep);
// Moves theForm to a clicked Group window pixel (the picture is redrawn by the caller); false
// when refused (a shore unit with no mission: it beeps). shift widens the patrol region.
bool MoveFormEntry(FormRec* entry, int16_t x, int16_t y, bool shift);
void MoveAndSetPosition(HWND dialog, int16_t x, int16_t y, bool shift);
// Rescales every entry after the radii changed from oldZones to newZones.
void ResetFormationPositions(FormRec* list, const uint8_t oldZones[4], const uint8_t newZones[4]);
// A station offset in distance units in the given ring scaled for the new radii.
int32_t ScaledStationOffset(int32_t du, uint8_t ring, const uint8_t oldZones[4], const uint8_t newZones[4]);
// Station offsets in distance units and pixels at the picture's outer radius.
int32_t PixelToStation(int32_t pixels, int16_t radius, const uint8_t zoneRadii[4]);
int16_t StationToPixel(int32_t du, int16_t radius, const uint8_t zoneRadii[4]);
bool IsInFormation(int16_t x, int16_t y);
// An entry's picture position from its unit's station offset.
void GetFormXY(FormRec* entry);
// The row-th listed entry (kinds below 5), or null.
FormRec* GetThisForm(int row);
void DrawFormationShip(HDC dc, const FormRec* entry, int16_t draw);
void HiliteActiveUnit(HDC dc);
void BlinkActiveUnit(HDC dc, int16_t draw);
// Filled wedge and outline arc of the ellipse in rect from a compass angle clockwise over sweep
// degrees.
void PaintArc(HDC dc, const RECT& rect, int32_t start, int32_t sweep);
void FrameArc(HDC dc, const RECT& rect, int32_t start, int32_t sweep);
// The picture round the active group on the Group map (the player's ship groups, while "Show
// Formation Grid" is on or the editor is open), with the selection's patrol region framed.
void DrawGroupFormation(HDC dc, Group* group);
