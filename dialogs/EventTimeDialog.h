// "Enter Time Delta for Event" (template 140): hours, minutes and seconds until an order runs,
// and a variation in percent.
#pragma once

#include <cstdint>

enum : int {
  kTimeTitle = 3, kTimeNameLabel = 1182, kTimeName = 1183,
  kTimeHours = 5, kTimeMinutes = 7, kTimeSeconds = 9, kTimeVariation = 12,
  kTimeHoursSpin = 15, kTimeMinutesSpin = 17, kTimeSecondsSpin = 19, kTimeVariationSpin = 22,
};
// Whom the time is for: the label beside the name.
enum : uint32_t { kTimeForUnit = 1, kTimeForGroup = 2, kTimeForSide = 3 };

// The fields' ranges: hours 0..24, minutes and seconds 0..60, variation 0..100.
inline constexpr uint32_t kMaxTimeHours = 24, kMaxTimeMinutes = 60, kMaxTimeSeconds = 60, kMaxVariation = 100;

const char* EventTimeNameLabel(uint32_t kind);
// Seconds of the typed fields, each held to its range first.
uint32_t EventTimeSeconds(uint32_t hours, uint32_t minutes, uint32_t seconds);
void SplitEventTime(uint32_t seconds, uint32_t* hours, uint32_t* minutes, uint32_t* secs);
// The time moved by the variation (percent): added or taken off by the parity of the draw.
uint32_t VariedEventTime(uint32_t seconds, uint8_t variation, int32_t draw);

// Runs the dialog: kind (unit, group, side), the title, the seconds (read in the path editor,
// written on OK) and the variation (null: the field is disabled; for kind 3 it names the side on
// entry). 1 on OK, else 0.
int16_t HandleDialog26(uint32_t kind, const char* title, uint32_t* seconds, uint8_t* variation);
