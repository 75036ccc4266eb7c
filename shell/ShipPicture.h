// The ship picture: a ship's or submarine's plan-view silhouette from the battleset's outlines,
// turned to the unit's course, with its name lines and the animation of the shots it fires or
// takes, shown in the Reports window's picture pane (hwndUpperReport) or on a given context.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Unit;
struct ShipOutline;

// The turn of the outline being drawn: cosine and sine of the heading (2^15 = 1) and the centre.
struct ShipTurn {
  int32_t c = 32768, s = 0;
  int16_t cx = 0, cy = 0;
};
extern ShipTurn gShipTurn;
// Sets gShipTurn for a course in degrees and a centre.
void SetShipTurn(int16_t courseDegrees, int16_t cx, int16_t cy);
// An outline point turned by the current heading and placed about the centre.
void ConvertPoint(int16_t x, int16_t y, int16_t* outX, int16_t* outY);
// The eight hit positions along a hull whose y - 127 spans minY..maxY, under the current turn.
void HitPositions(int minY, int maxY, int16_t hx[8], int16_t hy[8]);
// Draws the hull (light grey) and the deck shapes (dark or light grey) in the DC's current pen;
// the pen is black afterwards.
void DrawShipOutline(HDC dc, const ShipOutline& outline);

// The silhouette of a unit centred at (cx, cy): on dc, or with shots and no dc in the picture
// pane, which is shown for the animation and hidden after it. count: the shots (at most 29, five
// animated); -1 the single still phase of the unit displays (fires, no shell).
void ShowShip(HDC dc, Unit* unit, const int16_t* hits, int16_t bearing, const int16_t* flags, int16_t count,
              int16_t cx, int16_t cy);
// ShowShipAnim (declared in sim/Seam.h): ShowShip with no context, centred in the pane.
