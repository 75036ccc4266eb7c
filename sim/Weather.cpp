#include "sim/Weather.h"

#include "state/Records.h"

Group* WeatherGroups = nullptr;

void eff201(int16_t) {}

int16_t ProcessWeatherEvent(SeavaneEvent*) { return 0; }
