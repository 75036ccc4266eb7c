#include "sim/AirFuel.h"

int16_t GlobalPercent = 100;

// The fuel computation comes with the staff warnings; until then no air group shows an
// airborne-range ring and none counts as short of fuel.
int32_t GetAirborneEndurance(Group*, Unit*, uint16_t* percent) {
  if (percent) *percent = 100;
  return 0;
}
