#include "combat/Losses.h"

#include "sim/Victory.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

// The kill counts only: the dead-unit records are not kept yet.
void KilledOff(Unit* unit) {
  if (!unit || !unit->Group || unit->Group->Side > 1) return;
  const int index = GetTypeIndex(unit->Type);
  if (index < 0 || index * 2 + 1 >= static_cast<int>(sizeof UnitKillCounts)) return;
  uint8_t& count = UnitKillCounts[index * 2 + unit->Group->Side];
  if (count < 255) ++count;
}

// The loss records are not kept yet: nothing is counted.
void KilledOffPlane(uint16_t, int16_t, uint8_t) {}
