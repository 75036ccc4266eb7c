/*
 * Puts airborne sonars to work for a whole group, or for the one unit when no group is given. A
 * towed sonar or a mount of sonar letter D goes to LowerDippingSonar, one of letter S to
 * LaySonobuoys. Laying spends a round of the mount's first load slot and pushes a latitude and
 * longitude box around the unit onto SonobuoyRegionHead.
 */
#include "combat/AirborneSonar.h"

#include <algorithm>

#include "combat/Acoustic.h"
#include "combat/SensorState.h"
#include "sim/SimulationUpdate.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/FixedPoint.h"
#include "state/Records.h"
#include "state/Trig.h"
#include "state/Measures.h"

void AllocateAirborneSonar(Group* group, Unit* unit) {
  Unit* u = group ? group->Units : unit;
  for (; u; u = group ? u->GroupNext : nullptr) {
    if (u->Towed != 0) LowerDippingSonar(u);
    for (MntRec* m = u->Mounts; m; m = m->Next) {
      if (m->Weapon == kNoAnnex || annex_kind(m->Weapon) != kSonarAnnex) continue;
      const uint8_t* rec = annex_record(m->Weapon);
      if (!rec) continue;
      if (sonar_letter(rec) == 'D')
        LowerDippingSonar(u);
      else if (sonar_letter(rec) == 'S')
        LaySonobuoys(u, m, 0);
    }
  }
}

void LaySonobuoys(Unit* unit, MntRec* mount, int32_t) {
  if (!unit || !mount || mount->Loads[0] == 0) return;
  const uint8_t* rec = annex_kind(mount->Weapon) == kSonarAnnex ? annex_record(mount->Weapon) : nullptr;
  if (!rec) return;
  SpecialRegion* field = alloc_SpecialRegion();
  if (!field) return;
  const int tenths = annex_u16(rec, 4);
  int range = tenths / 10;
  // A range below one mile is raised to 1, so 7 tenths gives 1, but a record with 0 keeps 0.
  if (tenths != 0 && range < 1) range = 1;
  range = std::min(range, 255);  // the field keeps its range in one byte
  field->Expiry = static_cast<int32_t>(int64_t{GameTime} + 3600);
  field->Sensitivity = static_cast<uint8_t>(sonar_passive_figure(rec));
  field->Range = static_cast<uint8_t>(range);
  const int32_t d = NM_DU(static_cast<int16_t>(range));
  field->LatMin = static_cast<int32_t>(int64_t{unit->Lat} - d);
  field->LatMax = static_cast<int32_t>(int64_t{unit->Lat} + d);
  // The same distance spans more longitude as this sine falls, so the half width is divided by it;
  // a zero sine is replaced before the division.
  int32_t sine = isin(unit->Lat);
  if (sine == 0) {
    sine = 32000;
    zero_divisor = 1;
  }
  const int32_t half = LongSHL15DivLong(d, sine);
  field->LonMin = static_cast<int32_t>(int64_t{unit->Lon} - half);
  field->LonMax = static_cast<int32_t>(int64_t{unit->Lon} + half);
  field->Side = unit->Group ? unit->Group->Side : 0;
  field->Next = SonobuoyRegionHead;
  SonobuoyRegionHead = field;
  mount->Loads[0] = static_cast<uint16_t>(mount->Loads[0] - 1);
}
