// The weather report of a group (template 165): time and light, visibility, wind, sea state,
// wave height, precipitation and water depth.
#pragma once

#include <cstdint>

#include "dialogs/DialogContent.h"
#include "platform/Win.h"

struct Group;

constexpr int kSeaStates = 10;
// Wave heights in feet by sea state 0..9, then the wind in knots by sea state.
extern const uint8_t SeaState[2 * kSeaStates];
extern const char* const SeaDesc[kSeaStates];

// The content for a group. Sets Day from the clock and, when the first unit flies or floats
// (band 6 or above), BaseLOS; draws the wind's jitter from Random.
DialogContent WeatherContent(const Group* group);

// Runs template 165 modally over the owner for the Unit window's active unit's group or the
// active group; nothing without one.
void weather_report(HWND owner);
INT_PTR weather_reportDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
