// Detection sweep.
#pragma once

#include <cstdint>

int16_t Search();  // phase 4; 1 when EventBreakFlag stopped it

// Detection method bits and knowledge bits found by the sensor test being made.
extern uint16_t Method;
extern uint16_t DataKnown;

struct Group;
struct Unit;
// Refreshes the other side's estimate of a group from its units' contacts.
void CalculateGroupUncertainty(Group* group);
