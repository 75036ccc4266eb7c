// Map viewports and the drawing pipeline: the view of the Group window (map pixels) and of the
// Unit window (map units), their composition in the shared 8-bit off-screen bitmap, and the
// repaint entry points the rest of the program calls.
#pragma once

#include <cstdint>

#include "platform/Win.h"

// --- Group window view (map pixels; op_map_minx/op_map_miny and OpScale live in state/Geometry.h) ----
extern int16_t op_map_maxx, op_map_maxy, op_map_midx, op_map_midy;
extern int16_t opx[4], opy[4];  // view extents at OpScale 0..3 (defined with the start-up)
extern int16_t opxminus1, opxminus2, opxminus3, opxminus4;
extern int16_t opyminus1, opyminus2, opyminus3, opyminus4;
extern int16_t op_win_maxx, op_win_maxy, op_win_midx, op_win_midy;  // Group window drawing area

// The Group window's 1-bit land and water picture: rows of 1024 pixels (128 bytes), set bit
// water; it holds bottom + 256 rows.
struct GroupMapBitsRec {
  uint8_t* bits = nullptr;
  int16_t wordsPerRow = 64;
  int16_t left = 0, top = 0, right = 1024, bottom = 0;
};
extern GroupMapBitsRec GroupMapBits;
// The Unit window's drawing bounds.
extern RECT UnitMapBits;

// --- Unit window view (map units; tac_map_minx/tac_map_miny and TacScale live in state/Geometry.h) ---
extern int32_t tac_map_maxx, tac_map_maxy, tac_map_midx, tac_map_midy;
extern const int32_t tacx[4], tacy[4];
extern int32_t MaxX2, MaxY2;  // map extent in map units

// --- Display state --------------------------------------------------------------------------------
extern int16_t PulseRing;      // 0, 1, 2
extern int16_t lastPulseRing;
extern uint8_t FlashingGroup;  // 0 / 1
extern uint8_t LockedOn;       // the Unit window follows the active unit
extern uint8_t ActGroupFlag, ActUnitFlag;
extern int16_t WhichWindowLast;  // window of the latest plain click (3, 7), 0 none
extern int16_t CursorValue;      // 0 the arrow
extern RECT tacR;                // the Unit window's view in Group window pixels
extern uint8_t InFormationEditor;
// Hook drawn at the end of every Group window composition (path editor, aim point).
extern void (*DisplayProc)(HDC dc);

// The view extent (width, height in map pixels) of the Group window at the current OpScale.
void OpExtent(int32_t* w, int32_t* h);
// Size of the whole map at the current OpScale in screen pixels.
int32_t GroupMapWidth();
int32_t GroupMapHeight();
// Land colours of the two maps and the water colour.
COLORREF GroupLandColor();
COLORREF WaterRGB();
// Screen pixels a map pixel counts for at OpScale (negative: that many map pixels a screen pixel).
int16_t OpZoomFactor();

// Repaints a map window's frame: its scroll bars and its own caption.
void RedrawFrame(HWND hwnd);
void svSetActiveWindow(int16_t window);
// The resize of the Group window: new land bitmap, view extents, view.
void Group_OnSize(HWND hwnd, UINT state, int width, int height);
void InitDisplayOp();
void DisplayOp(HDC dc, int16_t full);
void InitAndDisplayOp();
void DisplayOpMiniFix(int16_t full);
void MiniFixMenuClear();
void InitDisplayTac();
void DisplayTac(HDC dc, int16_t flags);
void RedrawEntireScreen();
void CleanUpAfterStaff();
// NewScreen (after every pass) is declared in sim/Seam.h.
void NewScreen();

// The land of the Unit window: squares of land over the client area; x, y the view's top-left in
// map units / 16, zoom = TacScale + 2.
void PolyMapping(HDC dc, int16_t x, int16_t y, int16_t zoom);
// The textured land: GroupMapBits written into the off-screen pixels, water as its palette
// index and land from the texture picture.
void DrawTexturedLand(const uint8_t* texture);
