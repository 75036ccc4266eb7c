// Scenario loading: the loader's read position in the scenario stream (or saved-game block)
// being read. The stream's bytes lie from ScenarioResStart up to (not including) ScenarioResEnd;
// readers check every field against ScenarioResEnd.
#pragma once

#include <cstdint>

extern uint8_t* ScenarioResStart;
extern uint8_t* ScenarioResPtr;
extern uint8_t* ScenarioResEnd;
