// The plan-view silhouette of a ship or submarine class from the battleset's outlines (resource
// 72), turned to the unit's course, with the unit's name lines.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Unit;

// Draws the unit's silhouette centred at (cx, cy) on dc. This form draws the still picture the
// unit displays ask for (count -1): the hull, the deck shapes and the name lines; shells, hits
// and fires are not animated.
void ShowShip(HDC dc, Unit* unit, const int16_t* hits, int16_t bearing, const int16_t* flags, int16_t count,
              int16_t cx, int16_t cy);
// The outline picture number of a ship or submarine class, with the battleset fix-ups; -1 none.
int ShipOutlineNumber(const Unit* unit);
