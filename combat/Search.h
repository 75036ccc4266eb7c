// Detection sweep.
#pragma once

#include <cstdint>

int16_t Search();  // phase 4; 1 when EventBreakFlag stopped it
