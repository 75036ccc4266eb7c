#include "sim/EventHandlers.h"

#include "combat/AirborneSonar.h"
#include "combat/SensorState.h"
#include "sim/MovementOrders.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

uint8_t BlueNukeFlag = 0;
uint8_t RedNukeFlag = 0;

uint8_t* NewAltSpeedOrder(uint16_t knots, uint8_t band, uint8_t throttle) {
  uint8_t* block = static_cast<uint8_t*>(NewPtr(kAltSpeedOrderSize));
  if (!block) return nullptr;
  EventData d{block, kAltSpeedOrderSize};
  put_u16(d, 0, knots);
  put_u8(d, 2, band);
  put_u8(d, 3, throttle);
  return block;
}

namespace {

bool IsAirType(char t) { return t == 'A' || t == 'H'; }

constexpr uint8_t kHighestBand = 16;
constexpr uint8_t kSnorkelBand = 5;

// Sends a submarine's radars below the surface off: a sensor order for the unit alone, due now,
// that leaves its active sonar as it is.
void PostRadarsOff(Unit* unit) {
  uint8_t* block = static_cast<uint8_t*>(NewPtr(4));
  if (!block) return;
  EventData d{block, 4};
  put_u8(d, 0, 1);
  put_u8(d, 1, kSensorOff);
  put_u8(d, 2, kSensorOff);
  put_u8(d, 3, unit->ActiveSonar);
  PostSeavaneEvent(unit->Group, static_cast<int8_t>(unit->Number), kEvSensorSet, block, kEventNow, 0);
}

// The band a unit takes from an order's band byte, or -1 when it keeps its own. A submarine
// group told to keep its band changes between intermediate and shallow depth.
int OrderedBand(const Group* group, const Unit* unit, uint8_t band) {
  if (band <= kHighestBand) return band;
  if (band == kKeep8 && group->Type == 'U') return unit->Band >= 4 ? 3 : 4;
  return -1;
}

}  // namespace

void ProcessAltSpeedEvent(SeavaneEvent* event, EventData data) {
  if (!event) return;
  Group* group = event->Group;
  if (!IsValidGroup(group)) return;
  uint16_t knots = 0;
  uint8_t band = 0, throttle = 0;
  if (!data_u16(data, 0, &knots) || !data_u8(data, 2, &band) || !data_u8(data, 3, &throttle))
    return;  // too short to be an order: nothing changes
  // A speed or throttle beyond what the unit fields and the speed tables hold is not an order.
  if (knots > 0x7FFF) knots = kKeep16;
  if (throttle > 9) throttle = kKeep8;

  if (knots != kKeep16) {
    group->Speed = knots;
    group->SpeedDU = NM_DU(static_cast<int16_t>(knots));
  }
  const bool air = IsAirType(group->Type);
  // Aircraft that move on raise their dipping sonars; hovering ones dip them and lay buoys.
  // A group that keeps its throttle keeps its sonars as they are.
  if (air && throttle != kKeep8) {
    if (throttle != 0)
      RaiseDippingSonar(group, nullptr);
    else
      AllocateAirborneSonar(group, nullptr);
  }

  bool resetRanges = false;
  for (Unit* u = group->Units; u; u = u->GroupNext) {
    if (!air && IsAirType(u->Type)) continue;
    // A unit keeping a station at a speed of its own keeps it.
    if (!(u->Station != 0 && u->Speed != 0)) {
      u->Speed = static_cast<int16_t>(group->Speed);
      u->SpeedDU = group->SpeedDU;
    }
    const int b = OrderedBand(group, u, band);
    const bool bandChanged = b >= 0 && b != u->Band;
    if (bandChanged) {
      u->Band = static_cast<uint8_t>(b);
      if (air) resetRanges = true;
    }
    if (!air) {
      if (bandChanged) SetUnitSearchRange(u);
      // Sonar figures depend on speed and depth. A unit with a working sonar that the last
      // speed made deaf is reckoned too, or it would stay deaf after slowing down.
      if ((u->SearchFlags & 0x0F00) || u->ActiveSonar > 2)
        RecomputeUnitSensors(u, kSonarFamily, 0);
      else if (bandChanged && u->Type == 'U')
        UpdateUnitSearchFlags(u);  // what can see a submarine changes with its depth
    } else if (throttle != kKeep8) {
      if (u->Air) u->Air->SpeedSetting = throttle;
      const int16_t kts = static_cast<int16_t>(plane_speed(u->Class, throttle));
      group->Speed = static_cast<uint16_t>(kts);
      u->Speed = kts;
      group->SpeedDU = u->SpeedDU = NM_DU(kts);
    }
    if (u->Type == 'U' && u->Band < kSnorkelBand && (u->AirRadar >= 4 || u->SurfRadar >= 4))
      PostRadarsOff(u);
  }
  // Every unit's search range is reckoned again when aircraft change height.
  if (resetRanges) ResetAllUnitSearchRanges();
  FixGroupSensorVariables(group);
}

// Not handled yet: the event is freed when due.
int16_t ProcessAttackEvent(SeavaneEvent*, EventData) { return 0; }
void ProcessReloadEvent(SeavaneEvent*) {}
void PostReloadEvent(Unit*) {}
int16_t ProcessBreakdownEvent(SeavaneEvent*) { return 0; }
void ProcessStaffNoteEvent(SeavaneEvent*, EventData) {}
void ProcessNukeFreeEvent(EventData) {}
int16_t ProcessSnorkelEvent(SeavaneEvent*, EventData) { return 0; }
int16_t ProcessAIEvent(SeavaneEvent*, EventData) { return 0; }
void ProcessUnbendTailsEvent(SeavaneEvent*) {}
int16_t ProcessOrderAttackEvent(SeavaneEvent*) { return 0; }
int16_t ProcessMissileAvoidEvent(SeavaneEvent*) { return 0; }
