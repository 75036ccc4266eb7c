// Platform Display (the class browser), Unit Display and Active Unit Display.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Unit;

// Menu command 40027: Platform Display modally over the frame window.
void PlatformDisplayScroll();
// The class browser. With a list, start is a position in it and the list gives disk ids;
// without one, start is a disk id.
void PlatformDisplay(HWND owner, uint16_t start, const uint16_t* ids, int16_t count);
// Runs Active Unit Display modally for a unit in play.
void ActiveUnitDisplay(HWND owner, Unit* unit);
