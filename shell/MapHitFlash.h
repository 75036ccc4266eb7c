// The small explosion on the two maps at a unit: the art library's explosion sheet (24 x 18
// frames stacked 18 pixels apart, masks 24 pixels to the right) put down with its mask over a
// saved background at the unit's Group map and Unit map symbols, then the background put back.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Unit;

// The places of one unit's map explosion, with their saved backgrounds.
struct MapExplosion {
  struct Spot {
    HWND window = nullptr;
    HDC dc = nullptr;
    HDC saved = nullptr;
    HBITMAP bits = nullptr;
    HGDIOBJ old = nullptr;
    int x = 0, y = 0;  // top-left of the 24 x 18 area
  };
  Spot spots[2];
  int count = 0;
};

// Finds the unit's symbols that are shown and lie inside their windows' client areas (the Group
// map at its group's symbol, the Unit map at its own) and saves the background at each.
void OpenMapExplosion(Unit* unit, MapExplosion* e);
// Puts the backgrounds back, then draws frame (0..7) of the sheet over them; a frame outside
// the sheet only puts the backgrounds back.
void DrawMapExplosionFrame(MapExplosion* e, int frame);
// Puts the backgrounds back and releases everything.
void CloseMapExplosion(MapExplosion* e);

// Polls the tick count until at least ticks have passed since start (animation phases).
void WaitTicksSince(uint32_t start, uint32_t ticks);

// MapHit (declared in sim/Seam.h): six frames, each for at least one tick.
