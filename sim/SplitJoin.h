// Splitting and joining groups.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Unit;

// One unit of the split and join lists: its aircraft (or 1 for other units) at the start and now.
struct SplitItem {
  SplitItem* next = nullptr;
  Unit* unit = nullptr;
  uint8_t countStart = 0;
  int8_t countNow = 0;
};

// Posts a split event (type 4) of the active group for every item with aircraft or a unit now,
// as a countdown of 2 s; nothing when there is none.
void CreateSplitEvent(SplitItem* rightList);

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
void ProcessSplitGroupEvent(SeavaneEvent* event, EventData data);
void ProcessJoinGroupEvent(SeavaneEvent* event, EventData data);
