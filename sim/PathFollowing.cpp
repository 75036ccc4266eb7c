/*
 * Steers groups along their paths and units to stations around their group. On arrival at a path
 * point its orders are queued and the group turns to the next point. Station keeping runs through
 * events: a drawn patrol position is posted as a formation move, and ProcessFormationEditEvent
 * steers the unit by ResetUnitPosition until it is close enough. Station holds the phase between
 * calls: 0 moves with the group, 1 is under way to a station, and 2 to 9 are the phases that
 * eff111 hands to StationVisit.
 */
#include "sim/PathFollowing.h"

#include <cstdlib>

#include "combat/SensorState.h"
#include "combat/AirborneSonar.h"
#include "sim/SimulationUpdate.h"
#include "sim/MovementOrders.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/FixedPoint.h"
#include "state/Records.h"
#include "state/Trig.h"
#include "state/Measures.h"


namespace {

bool IsAirType(char t) { return t == 'A' || t == 'H'; }

int32_t Draw(int32_t n) { return std::abs(Random()) % n; }

// Draws a bit position 0..count-1 until the mask has it.
int DrawAllowed(uint8_t mask, int count) {
  // The mask needs a set bit below count, or the loop never ends; FindRandomPatrol sees to that.
  int r;
  do r = Draw(count); while (!(mask & (1u << r)));
  return r;
}

// Whether the group has reached or passed the point in both coordinates, in its direction of
// travel (longitude grows east, colatitude south).
bool ReachedPoint(const Group* g, const PathRec* p) {
  // A full circle is 0x8000000, so the top two bits give the quarter, clockwise from north: course
  // 0x3000000 (135 degrees) is quarter 1, where the group travels east and south.
  const uint32_t quadrant = (static_cast<uint32_t>(g->CourseSliver) & 0x7FFFFFFu) >> 25;
  switch (quadrant) {
    case 0: return p->Lon <= g->Lon && g->Lat <= p->Lat;
    case 1: return p->Lon <= g->Lon && g->Lat >= p->Lat;
    case 2: return p->Lon >= g->Lon && g->Lat >= p->Lat;
    default: return p->Lon >= g->Lon && g->Lat <= p->Lat;
  }
}

// Posts a station move for one unit of the group.
void PostStationMove(Group* g, Unit* u, bool centred, uint16_t knots, uint8_t mode, uint32_t time) {
  FormationMove m;
  FindRandomPatrol(g, &m.x, &m.y, u->RingMask, u->SectorMask, centred ? 1 : 0);
  m.knots = knots;
  m.ringMask = u->RingMask;
  m.sectorMask = u->SectorMask;
  PostSeavaneEvent(g, static_cast<int8_t>(u->Number), kEvFormationEdit, NewFormationMove(m), mode,
                   time);
}

void SetCourseToPoint(Group* g, const PathRec* p) {
  FindRangeBearing(g->Lat, g->Lon, p->Lat, p->Lon, nullptr, &g->CourseSliver);
  g->Course = static_cast<int16_t>(SliverDegLon(g->CourseSliver));
  for (Unit* u = g->Units; u; u = u->GroupNext) {
    u->Course = g->Course;
    if ((u->Type == 'S' || u->Type == 'U') && u->Speed > 0) BendTowedArray(u);
    if (u->Station != 0) {
      del_Unit_effects(u, kEvFormationEdit);
      u->Station = 1;
      PostStationMove(g, u, true, g->Speed, kEventNow, 0);
    }
  }
}

// Queues the orders of the group's first path point, drops the point and heads for the next.
void ArriveAtPoint(Group* g, PathRec* p) {
  // Orders leave the point before it is deleted, so the deletion cannot take them along; an order
  // without a group gets this one.
  while (SeavaneEvent* e = p->Events) {
    p->Events = e->Next;
    e->Next = nullptr;
    if (!e->Group) e->Group = g;
    QueSeavaneEvent(e);
  }
  g->Path = p->Next;
  if (g->Path) g->Path->Prev = nullptr;
  p->Next = nullptr;
  del_PathRec_list(p);
}

void FollowPath(Group* g, bool refresh) {
  PathRec* p = g->Path;
  if (!p) return;
  if (ReachedPoint(g, p)) {
    ArriveAtPoint(g, p);
    if (g->Path) SetCourseToPoint(g, g->Path);
  } else if (IsAirType(g->Type) || refresh) {
    // Aircraft are aimed anew at every check, other groups only at a refresh.
    SetCourseToPoint(g, p);
  }
}

// A unit's speed setting from an aircraft type's table.
void SetAirSpeed(Unit* u, int setting) {
  const int16_t kts = static_cast<int16_t>(plane_speed(u->Class, setting));
  u->Speed = kts;
  u->SpeedDU = NM_DU(kts);
  if (u->Air) u->Air->SpeedSetting = static_cast<uint8_t>(setting);
}

void StationVisit(Group* g, Unit* u) {
  if (IsAirType(u->Type)) {
    if (u->AirState != 0) return;
    // Arrival sets Station 9, so seven visits count it down to 2 and the eighth sends the aircraft
    // to a new patrol position.
    if (u->Station >= 3) {
      --u->Station;
      return;
    }
    RaiseDippingSonar(nullptr, u);
    SetAirSpeed(u, 1);
    u->Station = 1;
    PostStationMove(g, u, false, g->Speed, kEventCountdown, 5);
    return;
  }
  if (u->Type != 'S' && u->Type != 'U') return;
  if (g->Speed == 0) {
    const int16_t kts = u->MaxSpeed < 5 ? u->MaxSpeed : 5;
    u->Speed = kts;
    u->SpeedDU = NM_DU(kts);
    u->Station = 1;
    PostStationMove(g, u, true, 0, kEventCountdown, 5);
    return;
  }
  // A ship or submarine cycles through 3, 4, 5, 2: it drifts until it leaves its area, sprints
  // back in, keeps that speed until it leaves again, then slows down. With the group at 15 knots
  // the sprint is 19, at 20 it is 25, capped by MaxSpeed.
  if (OutsidePatrolArea(u)) {
    int16_t kts = u->Speed;
    if (u->Station == 3) {
      kts = g->Speed >= 19 ? static_cast<int16_t>(g->Speed + 5) : 19;
      if (kts > u->MaxSpeed) kts = u->MaxSpeed;
      u->Station = 4;
    } else if (u->Station == 5) {
      kts = g->Speed < 5 ? static_cast<int16_t>(g->Speed) : 5;
      u->Station = 2;
    }
    u->Speed = kts;
    u->SpeedDU = NM_DU(kts);
  } else if (u->Station == 2) {
    u->Station = 3;
  } else if (u->Station == 4) {
    u->Station = 5;
  }
}

}  // namespace

uint8_t* NewFormationMove(const FormationMove& move) {
  const EventData d = NewPayload(kFormationMoveSize);
  if (!d.data) return nullptr;
  put_u32(d, 0, static_cast<uint32_t>(move.x));
  put_u32(d, 4, static_cast<uint32_t>(move.y));
  put_u16(d, 8, move.knots);
  put_u8(d, 10, move.ringMask);
  put_u8(d, 11, move.sectorMask);
  return d.data;
}

bool ReadFormationMove(EventData data, FormationMove* move) {
  return data_i32(data, 0, &move->x) && data_i32(data, 4, &move->y) &&
         data_u16(data, 8, &move->knots) && data_u8(data, 10, &move->ringMask) &&
         data_u8(data, 11, &move->sectorMask);
}

void eff200(int16_t force) {
  bool refresh = false;
  if (!force) {
    if (static_cast<int64_t>(GameTime) - AirTime < 30) return;
    AirTime = GameTime;
    // The refresh comes once more than 1800 seconds have gone by since the last one.
    if (static_cast<int64_t>(GameTime) - MoveTime > 1800) {
      MoveTime = GameTime;
      refresh = true;
    }
    for (Group* g = Bhead.FirstGroup; g; g = g->Next) FollowPath(g, refresh);
  } else if (IsValidPtr(ActGroupPtr)) {
    FollowPath(ActGroupPtr, false);
  }
}

void FindRandomPatrol(Group* group, int32_t* x, int32_t* y, uint8_t ringMask, uint8_t sectorMask,
                      uint8_t centred) {
  // Only the four rings exist: higher bits would never be drawn.
  ringMask &= 0x0F;
  // An empty mask falls back to its first bit, which also lets DrawAllowed end.
  if (ringMask == 0) ringMask = 1;
  if (sectorMask == 0) sectorMask = 1;
  const int r = DrawAllowed(ringMask, 4);
  const int s = DrawAllowed(sectorMask, 8);
  // Zones are ring limits in nm and the radius is in tenths: limits 5 and 10 give 50 and 100, so a
  // centred radius of 75.
  const int32_t inner = 10 * (r == 0 ? 0 : group->Zones[r - 1]);
  const int32_t outer = 10 * group->Zones[r];
  int32_t bearing, radius;
  if (centred) {
    bearing = s * 45 + 22;
    radius = (inner + outer) >> 1;
  } else {
    bearing = s * 45 + Draw(45);
    radius = inner + short_rand(static_cast<int16_t>(outer - inner));
  }
  const int32_t du = radius * 621;
  const int32_t a = DegSliver(static_cast<int16_t>(bearing));
  *x = LongXLongSHR24(du, isinl(a));
  *y = -LongXLongSHR24(du, icosl(a));
}

void ResetUnitPosition(Unit* unit) {
  if (!IsValidPtr(unit) || !IsValidPtr(unit->Group)) return;
  Group* g = unit->Group;
  // East-west offsets are divided by the cosine of latitude because meridians close up toward the
  // poles; there it can be 0, so 1 takes its place.
  int32_t c = icos(0x2000000 - g->Lat);
  if (c == 0) {
    c = 1;
    zero_divisor = 1;
  }
  const int32_t stationLat = static_cast<int32_t>(static_cast<int64_t>(g->Lat) + unit->OffsetY);
  const int32_t stationLon = static_cast<int32_t>(
      static_cast<uint32_t>(g->Lon) + static_cast<uint32_t>(LongXLongDivLong(unit->OffsetX, 32768, c)));

  const bool air = IsAirType(unit->Type);
  int16_t kts = unit->MaxSpeed;
  if (air) {
    kts = static_cast<int16_t>(plane_speed(unit->Class, 1));
  } else if (unit->Type == 'U') {
    kts = static_cast<int16_t>(g->Speed + 5);
    if (kts > unit->MaxSpeed) kts = unit->MaxSpeed;
  }
  if (g->Speed == 0 && !air) kts = g->MaxSpeed < 5 ? g->MaxSpeed : 5;

  const int32_t course = InterceptAngle(unit->Lat, unit->Lon, stationLat, stationLon, NM_DU(kts),
                                        g->SpeedDU, g->CourseSliver, nullptr);
  // Without an intercept course an aircraft keeps what it has, while other units give up the
  // station and move with the group.
  if (course == -1) {
    if (air) return;
    unit->Course = g->Course;
    unit->SpeedDU = g->SpeedDU;
    unit->Speed = static_cast<int16_t>(g->Speed);
    unit->Station = 0;
    return;
  }
  unit->Course = static_cast<int16_t>(SliverDeg(course));
  unit->SpeedDU = NM_DU(kts);
  unit->Speed = kts;
  unit->Station = 1;
}

bool OutsidePatrolArea(Unit* unit) {
  const Group* g = unit->Group;
  if (!g) return false;
  int32_t range = 0, bearing = 0;
  FindRangeBearing(g->Lat, g->Lon, unit->Lat, unit->Lon, &range, &bearing);
  const int32_t nm = DU_NM(range);
  uint8_t ring = 1;
  // With Zones 5, 10, 20, 40 a range of 12 nm gives ring bit 4; at 40 or beyond the bit is 16,
  // outside the four rings.
  for (int i = 0; i < 4 && g->Zones[i] <= nm; ++i) ring = static_cast<uint8_t>(ring << 1);
  const int sector = static_cast<int>((static_cast<uint32_t>(bearing) & 0x7FFFFFFu) / 0x1000000u);
  return !(ring & unit->RingMask) || !((1u << sector) & unit->SectorMask);
}

void eff111() {
  // EndGroup itself is not visited. Stations 0 and 1 are skipped, being in place or still under
  // way.
  for (Group* g = StartGroup; g && g != EndGroup; g = g->Next)
    for (Unit* u = g->Units; u; u = u->GroupNext)
      if (u->Station >= 2 && u->Station <= 9) StationVisit(g, u);
}

int16_t ProcessFormationEditEvent(SeavaneEvent* event, EventData data) {
  FormationMove move;
  if (!ReadFormationMove(data, &move)) return 0;
  Group* g = event->Group;
  Unit* unit = IsValidPtr(g) ? IdtoUnitPtr(g, event->Unit) : nullptr;
  if (!unit) return 0;

  const int64_t distance = std::llabs(static_cast<int64_t>(unit->OffsetX) - move.x) +
                           std::llabs(static_cast<int64_t>(unit->OffsetY) - move.y);
  // The unit counts as arrived within the distance it covers in 10 seconds, or in 30 at TimeFactor
  // 30 or more.
  int32_t threshold = NM_DU(unit->Speed) / (TimeFactor < 30 ? 360 : 120);
  // A unit that makes no way still arrives once it stands on its station.
  if (threshold < 1) threshold = 1;
  // ResetUnitPosition steers by these offsets, so they are set before that call.
  unit->OffsetX = move.x;
  unit->OffsetY = move.y;
  if (distance >= threshold) {
    unit->RingMask = move.ringMask;
    unit->SectorMask = move.sectorMask;
    ResetUnitPosition(unit);
    ResetUnitOffsets(unit);
    // Until the unit arrives, the event is armed again as a countdown and 1 is returned.
    event->Flags = static_cast<uint8_t>((event->Flags & kEventTypeMask) | kEventCountdown);
    event->Time = IsAirType(unit->Type) ? 1 : 10;
    return 1;
  }

  unit->Course = g->Course;
  if (IsAirType(unit->Type)) {
    unit->Speed = static_cast<int16_t>(plane_speed(unit->Class, 0));
    unit->Station = 9;
    unit->SpeedDU = 0;
    if (unit->Air) unit->Air->SpeedSetting = 0;
    AllocateAirborneSonar(nullptr, unit);
  } else if (unit->RingMask & 12) {
    // Bits 4 and 8 are the two outer rings: there the unit starts the drift and sprint cycle of
    // StationVisit.
    unit->Station = 3;
    unit->Speed = g->Speed < 5 ? static_cast<int16_t>(g->Speed) : 5;
    unit->SpeedDU = NM_DU(unit->Speed);
  } else {
    unit->Station = 0;
    unit->Speed = static_cast<int16_t>(g->Speed);
    unit->SpeedDU = g->SpeedDU;
  }
  // The group takes the ordered speed once no other formation move is pending; 0 leaves its speed
  // alone.
  if (move.knots != 0 && !HaveOrders(g, event, kEvFormationEdit))
    SetGroupKts(g, static_cast<int16_t>(move.knots));
  return 0;
}
