/*
 * Works out the course on which a group meets a moving target and turns it into a short path. The
 * target's position and motion are read first, then the start, then the aim point is drawn back by
 * the lead, and InterceptAngle solves course and time; the path records are built last.
 */
#include "sim/InterceptPath.h"

#include "sim/PathEditorState.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Records.h"

PathRec* MakeInterceptPath(Group* group, Group* targetGroup, Unit* targetUnit, int32_t* course, int32_t* seconds,
                           int16_t lead) {
  if (!group) return nullptr;
  int32_t aimLat = 0, aimLon = 0, targetSpeed = 0, targetCourse = 0;
  if (targetUnit) {
    aimLat = targetUnit->Lat;
    aimLon = targetUnit->Lon;
    // A unit without a group counts as standing still, with speed and course left at 0.
    if (targetUnit->Group) {
      targetSpeed = targetUnit->Group->SpeedDU;
      targetCourse = targetUnit->Group->CourseSliver;
    }
  } else if (targetGroup) {
    aimLat = targetGroup->Lat;
    aimLon = targetGroup->Lon;
    targetSpeed = targetGroup->SpeedDU;
    targetCourse = targetGroup->CourseSliver;
  } else {
    return nullptr;
  }

  const bool editing = InPathEditor && group == ActGroupPtr && CurrentLegPtr;
  const int32_t startLat = editing ? CurrentLegPtr->Lat : group->Lat;
  const int32_t startLon = editing ? CurrentLegPtr->Lon : group->Lon;

  if (lead > 0) {
    int32_t range = 0, bearing = 0;
    FindRangeBearing(aimLat, aimLon, startLat, startLon, &range, &bearing);
    NewPos(&aimLon, &aimLat, bearing, NM_DU(lead));
  }

  int32_t t = 0;
  const int32_t c = InterceptAngle(startLat, startLon, aimLat, aimLon, group->SpeedDU, targetSpeed, targetCourse, &t);
  if (c < 0) return nullptr;
  if (seconds) *seconds = t;
  if (course) *course = c;

  int32_t meetLat = startLat, meetLon = startLon;
  // SpeedDU is per hour, so t = 1800 covers half of it; the 64-bit product cannot overflow.
  NewPos(&meetLon, &meetLat, c, static_cast<int32_t>(int64_t{group->SpeedDU} * t / 3600));
  PathRec* path = nullptr;
  if (!editing) {
    PathRec* start = alloc_PathRec(&path);
    if (!start) return nullptr;
    start->Lat = startLat;
    start->Lon = startLon;
  }
  PathRec* meet = alloc_PathRec(&path);
  // The start record must be freed here, since the caller gets null.
  if (!meet) {
    del_PathRec_list(path);
    return nullptr;
  }
  meet->Lat = meetLat;
  meet->Lon = meetLon;
  return path;
}
