#include "combat/WeaponFlight.h"

#include "combat/WeaponDelivery.h"
#include "combat/WeaponMounts.h"
#include "state/BattlesetDatabase.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

bool IsAircraft(const Unit* u) { return u && (u->Type == 'A' || u->Type == 'H'); }

int32_t WrapDegrees(int32_t d) {
  while (d < 0) d += 360;
  while (d >= 360) d -= 360;
  return d;
}

}  // namespace

void Set_Search_Pattern(Unit* w) {
  if (!w || !w->Missile) return;
  MissileRec* r = w->Missile;
  const uint16_t cls = w->Class & 0xF000;
  const uint8_t* rec = annex_record(w->Class);
  if (cls == kMissileClass) {
    if (rec && rec[20] != 0) {
      r->Expanding = 1;
      r->Pattern = short_rand(100) >= 50 ? 8 : 9;
    }
  } else if (cls == kAswClass) {
    r->Expanding = 1;
    r->Pattern = AbsL(Random()) % 100 >= 50 ? 6 : 7;
  } else if (cls == kTorpClass) {
    const Unit* t = r->Target;
    if (t && (t->Contact & 2)) {
      r->Pattern = 4;
    } else if (IsAircraft(r->Launcher)) {
      r->Expanding = 1;
      r->Pattern = short_rand(100) >= 50 ? 6 : 7;
    } else {
      r->Pattern = short_rand(100) >= 50 ? 8 : 9;
    }
  }
  r->LegTimer = 15;
  r->Legs = 0;
}

void Update_Search_Leg(Unit* w, int32_t step) {
  if (!w || !w->Missile) return;
  MissileRec* r = w->Missile;
  if (r->Pattern == 0) return;
  int32_t leg = int32_t{r->LegTimer} - step;
  r->SeekerDelay -= step;
  if (leg >= 1) {
    r->LegTimer = static_cast<uint16_t>(leg);
    return;
  }
  const bool torpedo = w->Type == 'T';
  const uint8_t* rec = annex_record(w->Class);
  int32_t course = w->Course;
  // Leg length of circles and ladders: 30 s, growing by 5 s a leg when expanding.
  auto nextLeg = [&]() {
    if (r->Expanding) {
      leg = 30 + 5 * r->Legs;
      if (r->Legs < 128) ++r->Legs;
    } else {
      leg = 30;
    }
  };
  switch (r->Pattern) {
    case 4:
      if (r->SeekerDelay < 1) {
        const bool straight = torpedo && rec && (rec[17] == 'X' || rec[17] == 'x');
        if (!straight) {
          Set_Search_Pattern(w);
          return;
        }
      }
      leg = 15;
      break;
    case 6:
    case 7:
      nextLeg();
      course += r->Pattern == 6 ? -60 : 60;
      break;
    case 8:
    case 9: {
      const bool eight = r->Pattern == 8;
      if (r->Legs == 0) course += eight ? 45 : -45;
      leg = 30;
      if (r->Expanding) leg = 30 + 5 * r->Legs;
      if (r->Legs < 128) ++r->Legs;
      course += eight ? -90 : 90;
      r->Pattern = eight ? 9 : 8;
      break;
    }
    default:
      leg = 15;
      break;
  }
  r->LegTimer = static_cast<uint16_t>(leg < 0 ? 0 : leg);
  course = WrapDegrees(course);
  w->Course = static_cast<int16_t>(course);
  if (w->Group) {
    w->Group->Course = static_cast<int16_t>(course);
    if (r->Pattern == 8 || r->Pattern == 9) w->Group->CourseSliver = DegSliver(static_cast<int16_t>(course));
  }
  if (torpedo && r->Pattern != 4) w->Band = w->Band <= 3 ? 4 : 3;
}

void eff100() {}
