/*
 * Derives the daylight level from the game clock and sets the flags that mark bases as exactly
 * located.
 */
#include "sim/MapState.h"

#include "sim/SimulationUpdate.h"
#include "state/ScenarioLoad.h"
#include "state/Records.h"

uint8_t Day = 3;

uint8_t DaylightOfHour(int32_t hour) {
  if (hour < 5 || hour > 19) return 1;
  if (hour <= 8 || hour >= 17) return 2;
  return 3;
}

void UpdateClockState() {
  int64_t t = int64_t{GameTime} + ExtraTime;
  // The second modulo step keeps times before zero in range: t = -1 gives 86399, hour 23, so Day
  // becomes 1.
  int64_t secondsOfDay = ((t % 86400) + 86400) % 86400;
  Day = DaylightOfHour(int32_t(secondsOfDay / 3600));
}

bool IsBaseType(char type) { return type == 'a' || type == 'b' || type == 'p' || type == 'c'; }

void MarkBaseKnown(Group* group) {
  if (group && IsBaseType(group->Type)) group->Known |= 2;
}

void MarkBaseKnown(Unit* unit) {
  if (unit && IsBaseType(unit->Type)) unit->Contact |= 2;
}

void MarkBasesExact() {
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    MarkBaseKnown(g);
    for (Unit* u = g->Units; u; u = u->GroupNext) MarkBaseKnown(u);
  }
}
