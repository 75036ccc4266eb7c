#include "combat/HitDamage.h"

#include "combat/Sinking.h"
#include "state/Records.h"

namespace {
HitObserver gObserver = nullptr;
}  // namespace

HitObserver SetHitObserver(HitObserver observer) {
  HitObserver old = gObserver;
  gObserver = observer;
  return old;
}

void ApplDmg(Unit* unit, int32_t dp, int16_t kind, int16_t pen, int16_t count) {
  if (!unit || is_sinking(unit)) return;
  if (gObserver) gObserver(unit, dp, kind, pen, count);
  if (CheckDamage(unit, dp)) SinkShip(unit);
}
