// The path editor's map side: its modes for adding and inserting points with the mouse, the
// rubber band that follows the mouse, and the new point.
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
