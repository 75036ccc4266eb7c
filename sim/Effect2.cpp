#include "sim/Effect2.h"

Group* WeatherGroups = nullptr;

void eff200(int16_t) {}
void eff111() {}
void eff201(int16_t) {}
