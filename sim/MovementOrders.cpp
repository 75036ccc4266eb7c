/*
 * Changes a group's speed, course or throttle and carries the change down to its units, so that
 * the group's dead reckoning and theirs agree. Speeds are stored twice, in knots and in DU per
 * hour, and both are set together. The setters end by refreshing the mini report.
 */
#include "sim/MovementOrders.h"

#include "sim/Movement.h"
#include "state/BattlesetDatabase.h"
#include "state/Records.h"
#include "state/Measures.h"

namespace {
bool IsAirType(char t) { return t == 'A' || t == 'H'; }
}  // namespace

uint16_t plane_speed(uint16_t planeClass, int setting) {
  if (setting < 0 || setting > 9 || annex_kind(planeClass) != kPlaneAnnex) return 0;
  const uint8_t* rec = annex_record(planeClass);
  return rec ? annex_u16(rec, 12 + 2 * setting) : 0;
}

void SetGroupKts(Group* group, int16_t kts) {
  if (!group) return;
  get_maxspeed_group(group);
  if (kts > group->MaxSpeed) kts = group->MaxSpeed;
  if (!(group->Units && is_sinking(group->Units)) && kts < 5) kts = 5;
  if (kts < 0) kts = 0;
  group->Speed = static_cast<uint16_t>(kts);
  group->SpeedDU = NM_DU(kts);
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    // Aircraft fly by their own throttle, and a unit off station has a speed of its own, so both
    // are passed over.
    if (IsAirType(u->Type) || u->Station != 0) continue;
    u->Speed = kts;
    u->SpeedDU = group->SpeedDU;
  }
  UpdateActive_mini_report(group, -1);
}

void SetGroupSlivers(Group* group, int32_t courseSliver) {
  if (!group) return;
  group->CourseSliver = courseSliver;
  group->Course = static_cast<int16_t>(SliverDeg(courseSliver));
  for (Unit* u = group->Units; u; u = u->GroupNext) u->Course = group->Course;
  UpdateActive_mini_report(group, -1);
}

void GetGroupSpeedValues(Group* group, uint16_t out[10]) {
  for (int i = 0; i < 10; ++i) out[i] = 0;
  if (!group) return;
  bool any = false;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    if (annex_kind(u->Class) != kPlaneAnnex || !annex_record(u->Class)) continue;
    for (int i = 0; i < 10; ++i) {
      const uint16_t v = plane_speed(u->Class, i);
      // The first aircraft overwrites the zero fill; without the flag the minimum would stay 0.
      if (!any || v < out[i]) out[i] = v;
    }
    any = true;
  }
}

void SetAirGroupThrottle(Group* group, int16_t throttle) {
  if (!group || !IsAirType(group->Type)) return;
  uint16_t speeds[10];
  GetGroupSpeedValues(group, speeds);
  if (throttle < 0) {
    throttle = 0;
    // The search starts at setting 0, and a tie keeps the lower setting: if 1 and 2 share the top
    // speed, 1 is taken.
    for (int i = 1; i <= 6; ++i)
      if (speeds[i] > speeds[throttle]) throttle = static_cast<int16_t>(i);
  }
  if (throttle > 9) throttle = 9;
  int16_t kts = static_cast<int16_t>(speeds[throttle]);
  // Setting 0 keeps its table speed in knots but covers no distance: the group orbits.
  int32_t perHour = throttle == 0 ? 0 : NM_DU(kts);
  // When the chosen setting gives no speed, the group falls back to setting 1.
  if (kts == 0) {
    kts = static_cast<int16_t>(speeds[1]);
    perHour = NM_DU(kts);
    throttle = 1;
  }
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    u->Speed = kts;
    u->SpeedDU = perHour;
    if (u->Air) u->Air->SpeedSetting = static_cast<uint8_t>(throttle);
  }
  group->SpeedDU = perHour;
  group->Speed = static_cast<uint16_t>(kts);
  UpdateActive_mini_report(group, -1);
}
