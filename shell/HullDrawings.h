// Plan views of the ship hulls for the weapon detail sheet: six fixed drawings (hull forms 0 to
// 5), each with its own table of mount positions, and a yellow dot at each position of the
// selected mount.
//
// A position mask has position 0 in its most significant bit, position 31 in bit 0. Drawings are
// placed by the item rectangle: cx = width / 2, cy = height / 2, offsets from the rectangle's own
// origin (the sheet draws into a bitmap whose origin is the item's).
#pragma once

#include <cstdint>

#include "platform/Win.h"

// The bit of a position in a position mask.
constexpr uint32_t HullPositionBit(int position) { return 1u << (31 - position); }

// The form 0 hull (the default): variant A for a nonzero form number (32 positions for form 6,
// else 30), variant B for form 0.
void draw_ship_form_0(HDC dc, const RECT* item, uint32_t selected, int form, uint32_t allMounts);
void draw_ship_form_1(HDC dc, const RECT* item, uint32_t selected, uint32_t allMounts);
void draw_ship_form_2(HDC dc, const RECT* item, uint32_t selected, uint32_t allMounts);
void draw_ship_form_3(HDC dc, const RECT* item, uint32_t selected, uint32_t allMounts);
void draw_ship_form_4(HDC dc, const RECT* item, uint32_t selected);
void draw_ship_form_5(HDC dc, const RECT* item, uint32_t selected, uint32_t allMounts);

// A 4 x 4 yellow dot at (x + ox, y + oy) for each of the first count positions set in selected.
void draw_mount_locations1(HDC dc, const POINT* positions, int count, uint32_t selected, int ox, int oy);
// Three hollow rectangles: r, r narrowed by 1 at each side, r narrowed by 2 and 1 taller.
void draw_ship_bridge(HDC dc, const RECT* r);
// For each elevator i with bit i of bits set: its outer rectangle white, then its inner light
// grey, both without an outline. Rectangles are {inner, outer} pairs, offset by (ox, oy).
void draw_elevators(HDC dc, const RECT (*pairs)[2], int count, uint32_t bits, int ox, int oy);
void SetR(RECT* r, int left, int top, int right, int bottom);

// Number of mount positions the drawing of a hull form number shows.
int HullPositionCount(int form);
// The position table of a hull form number (form 0's variant by the number), null for none.
const POINT* HullPositions(int form);
