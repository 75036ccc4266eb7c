// Damage control: repairs, fires and the record of losses.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

// Losses of one platform by one side (list AllDeadUnitsPtr, appended at the end).
struct DeadUnitRec {
  DeadUnitRec* Next = nullptr;
  uint16_t Platform = 0;   // class annex id, or the aircraft type
  uint16_t Count = 0;
  uint8_t Side = 0;
  uint8_t TypeIndex = 0;
  uint8_t Subtype = 0;
  uint8_t Category = 0;
};
extern DeadUnitRec* AllDeadUnitsPtr;

struct Group;
// Damage points left in the group's units that are not bases (capacity - damage, summed).
int32_t GroupTotalDp(const Group* group);

void eff103();  // phase 8: repair tries, every 3600 s
void eff104();  // phase 9: fires, every 600 s

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessSinkingShipEvent(SeavaneEvent* event);
