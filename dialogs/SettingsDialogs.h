// The settings dialogs of the Settings and Help menus: Game Options (122), Staff Options (125),
// grid lines (121), game icons (120, with 161), range circles (119) and the About box (108).
// Each runs modally, centred over the frame window; OK stores, Cancel and Escape do not (the
// ring colours chosen in the range dialog are kept at once).
#pragma once

#include <cstdint>

#include "platform/Win.h"

// What the dialogs show and store, apart from their controls.
// Land colour 0, 1, 2, 5 and its radio button (1118, 1119, 1121, 1120); other values show Black.
int LandColorButton(int16_t landColor);
int16_t LandColorOfButton(int button);
// Surface SAM fire rate: Light below 0, Heavy above, Normal at 0; stored as -10, 0, 20.
int SamRateButton(int16_t mod);
int16_t SamRateOfButton(int button);
// AAW auto-fire range 0..3 (below shows Optimum, above 3/4 Max).
int AawRangeButton(int16_t range);
// The grid interval button for a stored interval: the allowed interval nearest to it (the
// smaller on a tie), 1 for anything below 1. Latitude 1, 2, 5 (1104..1106); longitude 1, 2, 5,
// 10 (1107..1110).
int LatIntervalButton(int interval);
int LonIntervalButton(int interval);
int IntervalOfButton(int button);
// Range circle check boxes: 1076 + ring x 2 + side; the other of rings 7 and 8 for the same
// side, or 0.
int RingCheckId(int ring, int side);
int ExclusiveRingCheck(int id);

// Makes the water brush again for WaterColor and sets colour 1 to contrast with it.
void ApplyWaterColor();

void HandleDialog40();  // Game Options
void HandleDialog42();  // Staff Options
void HandleDialog37();  // grid lines
void HandleDialog38();  // game icons
void HandleDialog07();  // range circles
void HandleDialog41();  // About
