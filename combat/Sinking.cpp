#include "combat/Sinking.h"

#include <cstdio>

#include "combat/Losses.h"
#include "sim/EventQueue.h"
#include "sim/Seam.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {
bool IsBase(char type) { return type == 'a' || type == 'b' || type == 'c' || type == 'p'; }
}  // namespace

bool CheckDamage(Unit* unit, int32_t dp) {
  if (!unit) return false;
  int64_t sum = int64_t{unit->Damage} + dp;
  if (sum >= unit->DamagePoints) sum = unit->DamagePoints;
  if (sum < 0) sum = 0;
  unit->Damage = static_cast<int16_t>(sum);
  return is_sinking(unit);
}

void SinkShip(Unit* unit) {
  if (!unit) return;
  unit->Damage = unit->DamagePoints;
  for (MntRec* m = unit->Mounts; m; m = m->Next) m->Status = 1;
  KilledOff(unit);
  if (IsBase(unit->Type)) {
    unit->Runway = 0;
    return;
  }
  Group* group = unit->Group;
  if (!group) return;
  int32_t delay = short_rand(static_cast<int16_t>(unit->DamagePoints > 6553 ? 32767 : unit->DamagePoints * 5)) + 120;
  uint8_t* payload = static_cast<uint8_t*>(NewPtr(4));
  if (payload) payload[0] = payload[1] = payload[2] = payload[3] = 0;
  PostSeavaneEvent(group, static_cast<int8_t>(unit->Number), kEvSinkingShip, payload, kEventCountdown,
                   static_cast<uint32_t>(delay));
}

void BaseDamageMessage(Unit* base) {
  if (!base) return;
  const bool sinking = is_sinking(base);
  if (sinking) base->Runway = 0;
  if (!base->Group || base->Group->Side != FriendlySide) return;
  char type[64];
  GetUnitType(type, sizeof type, base);
  char text[160];
  std::snprintf(text, sizeof text, "Sir, %s %s has just been %s!", type, base->Name, sinking ? "destroyed" : "damaged");
  Staff(FriendlySide, 0x604, 0, text, base);
  CleanUpAfterStaff();
}
