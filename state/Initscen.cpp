/*
 * Defines the scenario stream's three pointers, null at program start.
 */
#include "state/Initscen.h"

uint8_t* ScenarioResStart = nullptr;
uint8_t* ScenarioResPtr = nullptr;
uint8_t* ScenarioResEnd = nullptr;
