// The Bearing Only Attack dialog (template 141): where a missile fired at an uncertain contact
// is to activate, as a distance from the launcher toward the centre of the contact's region.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win.h"

// The activation distance proposed for a least target distance (nm): eight tenths of it, but
// never more than 5 nm short of it.
uint16_t ProposedActivationDistance(uint16_t least);
// "%d x %s  Max Range: %d NM" with the rounds, the weapon name and maxRange / 10.
std::string ActivationHeader(const char* name, uint16_t rounds, uint16_t maxRange);
// The distance an entered text asks for (below 1 becomes 1); false when it is not a number.
bool ActivationDistanceOf(const char* text, uint16_t* nm);

// Runs template 141 over the frame window for attack_unit; 1 with BOsLat/BOsLon moved to the
// activation point, 0 on Cancel, and 0 at once without a dialog when maxRange is 0xFFFF.
int16_t HandleDialog05(const char* name, uint16_t rounds, uint16_t maxRange, uint16_t least, uint16_t greatest);
INT_PTR Dialog05Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
