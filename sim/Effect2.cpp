#include "sim/Effect2.h"

Group* WeatherGroups = nullptr;

void eff200(int16_t) {}
void eff111() {}
void eff201(int16_t) {}

// Not handled yet: the event is freed when due.
int16_t ProcessFormationEditEvent(SeavaneEvent*, EventData) { return 0; }
int16_t ProcessWeatherEvent(SeavaneEvent*) { return 0; }
