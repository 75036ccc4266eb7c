#include "sim/StaffWarnings.h"

#include <algorithm>

#include "sim/AirOperations.h"
#include "sim/ReturnToBase.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Records.h"

int16_t GlobalPercent = 100;

// The staff warnings come with the staff's doctrine; until then the staff has nothing to say.
void CheckGroupStaff() {}
int16_t CheckStaff(Group* group, Unit*) { return group ? 1 : 0; }

namespace {

// DU flown at kts in the seconds of flight that a fuel count gives (4 units a second).
int64_t FuelRange(int64_t kts, int64_t fuel) { return int64_t{kDuPerNm} * (kts * (fuel >> 2) / 3600); }

}  // namespace

int32_t GetAirborneEndurance(Group* group, Unit* unit, uint16_t* percent) {
  int64_t best = 0x7FFFFFFF;
  if (percent) {
    *percent = 100;
    GlobalPercent = 100;
  }
  Unit* only = group ? nullptr : unit;
  for (Unit* u = group ? group->Units : unit; u; u = only ? nullptr : u->GroupNext) {
    AirRec* air = u->Air;
    if (!air) continue;
    const uint8_t* ac = PlaneRecord(u->Class);
    const int64_t kts = ac ? annex_u16(ac, 14) : 0;
    const int64_t rangeAll = FuelRange(kts, int64_t{air->RefuelFuel} + air->Fuel);
    const int64_t rangeFirst = FuelRange(kts, air->RefuelFuel);
    int64_t range = rangeAll;
    if (percent) {
      if (!IsLiveUnit(air->Home)) air->Home = FindClosestBase(group ? group : u->Group);
      int32_t d = 0, bearing = 0;
      if (air->Home) FindRangeBearing(u->Lat, u->Lon, air->Home->Lat, air->Home->Lon, &d, &bearing);
      if (!air->Home || rangeFirst <= d || rangeFirst < 1) {
        *percent = 0;
        GlobalPercent = 0;
        return 0;
      }
      const int64_t pct = (rangeFirst - d) * 100 / rangeFirst;
      if (pct < GlobalPercent) {
        GlobalPercent = static_cast<int16_t>(pct);
        *percent = static_cast<uint16_t>(pct);
      }
      range = rangeFirst - d;
    }
    best = std::min(best, range);
  }
  return static_cast<int32_t>(std::min<int64_t>(best, 0x7FFFFFFF));
}
