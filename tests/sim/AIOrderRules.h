// Test support: the handler of AI order events (type 21) that the doctrine relies on, so that
// doctrine runs over several passes: a doctrine order runs again every 30 s until its state is
// 0; a waiting air strike is launched and then kept at state 2; the end of a torpedo evasion
// gives back the speed (at least 5) and the course the group had.
#pragma once

#include "sim/AirDoctrine.h"
#include "sim/Doctrine.h"
#include "sim/EventQueue.h"
#include "sim/MovementOrders.h"
#include "state/Records.h"

namespace ai_order_rules {

inline int16_t RunAIOrder(SeavaneEvent* event, EventData data) {
  AIOrder r;
  if (!event || !DecodeAIOrder(data, &r) || !IsValidGroup(event->Group)) return 0;
  switch (r.Kind) {
    case kAIAirStrike:
      if (r.State == kAIClose) {
        ExecuteEnemyAirStrike(EnemyStrikeOfOrder(data));
        put_u8(data, kAIOrderState, kAIKeepRange);
        r.State = kAIKeepRange;
      }
      [[fallthrough]];
    case kAIDoctrine:
      if (r.State == kAIDone) return 0;
      event->Time = 30;
      event->Flags = static_cast<uint8_t>((event->Flags & kEventTypeMask) | kEventCountdown);
      return 1;
    case kAITorpedoEvasion:
      SetGroupKts(event->Group, static_cast<int16_t>(r.Knots < 5 ? 5 : r.Knots));
      SetGroupSlivers(event->Group, r.Course);
      return 0;
    default:
      return 0;
  }
}

// Installs the handler for the life of the object.
class Installed {
 public:
  Installed() { old_ = SetSeavaneEventHandler(kEvAI, RunAIOrder); }
  ~Installed() { SetSeavaneEventHandler(kEvAI, old_); }

 private:
  SeavaneEventHandler old_ = nullptr;
};

}  // namespace ai_order_rules
