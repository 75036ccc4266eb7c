// Map symbols and overlays: group and unit symbols with their frames, course arrows, towed-array
// tails, range rings and labels; uncertainty areas; storms; the latitude and longitude grid; the
// path being edited; and the game clock in the status bar.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Group;
struct Unit;

extern COLORREF rgbColorMap[16];
extern const int16_t SideColors[2];
extern const int16_t AurXoff, AurYoff;
extern char gLastTimeString[40];
extern const char* const Month[12];
extern Group* GlobalGroupPtr;  // the group the group picker highlights
extern uint8_t Show_Tails;     // "Show Active Towed Arrays", on at every start

// Column of an icon in the sheet: the style, the side, and the zoomed-in group symbols.
int IconColumn(int side, bool alternate);
// Colour 1 contrasts with the water: blue on light water, yellow on dark.
void FixColorMap();

void DrawGroup(HDC dc, Group* group, int16_t decorations);
void DrawUnit(HDC dc, Unit* unit, int16_t decorations);
void DrawObjectDib(int16_t row, int16_t x, int16_t y, int16_t side, int16_t faded, int16_t alternate);
void DrawObject(HDC dc, int16_t row, int16_t x, int16_t y, int16_t side, int16_t faded);
void FrameActive(HDC dc, int16_t window, int16_t x, int16_t y);
void DrawArrow(HDC dc, int16_t octant, int16_t x, int16_t y, int16_t side);
void DrawTail(HDC dc, int16_t octant, int16_t x, int16_t y, int16_t colour);
void DrawOpOval(HDC dc, Group* group, int32_t radius, COLORREF colour, int16_t dx);
void DrawTacOval(HDC dc, Unit* unit, int32_t radius, COLORREF colour);
void CheckedEllipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
void ShowTrack(HDC dc, Group* group);
void DisplayUncertainGroup(HDC dc, Group* group);
void DisplayUncertainUnit(HDC dc, Unit* unit);
void DrawWeatherGroup(HDC dc, Group* storm);
void DrawLines(HDC dc);
void DrawPath(HDC dc);
// The clock text for the status bar (date mode or time to go), as DisplayTime writes it.
void ClockText(char* out, size_t size);
void DisplayTime(HDC dc);

// Grid limits in whole degrees after the interval rounding (for the grid and its tests).
struct GridLimits {
  int32_t west, east, north, south;
};
GridLimits RoundGridLimits(GridLimits raw, int8_t lonIntvl, int8_t latIntvl);
