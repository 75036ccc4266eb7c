// The path editor's map side: its modes for adding and inserting points with the mouse, the
// rubber band that follows the mouse, the new point, and the mark on the marked point.
#pragma once

#include <cstdint>

#include "platform/Win.h"
#include "sim/PathEditorState.h"

struct PathEditRec;

inline constexpr int kPathCmdNewLeg = 1217;   // a new leg was added
inline constexpr int kPathCmdInserted = 1231;  // an insert ended (no point: cancelled)

extern uint8_t NewLegFlag;       // "Enter New &Legs" armed
extern uint8_t ready_to_insert;  // "&Insert" armed

// Erases the band to erase (when given) and draws it to to: lines from prev and (when given)
// next, inverting the pixels under them.
void DoRubberBand(HDC dc, const POINT* prev, const POINT* next, const POINT* to, const POINT* erase);

// Whether the point lies inside the Group window at the present view (kept in its onScreen).
bool PathPointOnScreen(PathEditRec* point);
// Marks CurrentLegPtr: a 6 x 4 pixel frame drawn inverted round it (drawing it again erases it);
// a point off the window re-centres the Group map on it and redraws the map instead.
void DrawLegCircle(HDC dc);
