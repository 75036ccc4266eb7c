#include "sim/Doctrine.h"

#include "state/Geometry.h"

void eff115() {}
void eff114() {}
void eff113() {}
void eff112() {}
void eff116() {}

int32_t TimeToDistance(int32_t nm, int32_t kts) {
  if (kts == 0) {
    kts = 1;
    zero_divisor = 22;
  }
  return static_cast<int32_t>(int64_t{nm} * 3600 / kts);
}
