// What the shot being fired shares with delivery and the hit picture: the aim point of a shot
// on a bearing and the impact list.
#pragma once

#include <cstdint>

extern int32_t BOsLat;  // aim point of a shot on a bearing; 0/0 none
extern int32_t BOsLon;
constexpr int kImpactEntries = 29;
extern int16_t MissileImpact[kImpactEntries];  // hit positions 0..7 of the picture's entries
