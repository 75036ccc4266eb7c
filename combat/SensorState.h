// Unit sensor state and search ranges: slot states and family settings of radars and sonars,
// signature and search bits, radar range triples, sonar figures, search-range limits, towed
// arrays and dipping sonars, and the two sensor events.
//
// Whoever changes a sensor's setting or state calls, in this order, SetSensors for the family,
// UpdateUnitSearchFlags, then SetUnitSearchRange.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

struct Unit;
struct Group;
struct SpecialRegion;

// Sensor families (annex kind << 12) and the radar kind masks.
constexpr uint16_t kRadarFamily = 0xA000;
constexpr uint16_t kSonarFamily = 0xB000;
constexpr uint8_t kAirRadarMask = 0x7A;   // 122: kind bits 2, 8, 16, 32, 64
constexpr uint8_t kSurfRadarMask = 0x05;  // kind bits 1 and 4

// Sensor settings of SensorOrder payloads and of Unit.AirRadar, SurfRadar, ActiveSonar.
constexpr uint8_t kSensorOff = 3;
constexpr uint8_t kSensorPassive = 4;
constexpr uint8_t kSensorOn = 5;
constexpr uint8_t kSensorUnchanged = 6;

// Line-of-sight range in nm between two bands, rows and columns 15 - band for bands 15..6.
extern const int16_t LosTable[10][10];
// The one guarded read of LosTable: 0 when either band is below 6; band 16 counts as 15.
int16_t LosRange(int bandA, int bandB);
// Band 5 (snorkel) counts as 7 (periscope) for every search.
inline int EffectiveBand(int band) { return band == 5 ? 7 : band; }

extern uint16_t MaxSearchRange;        // nm: the largest Unit.SearchLimit
extern int16_t ActAirRadar[3];         // radar ring radii of the active group, nm
extern int16_t ActSurfRadar[3];
extern SpecialRegion* SonobuoyRegionHead;  // sonobuoy fields, newest first

// Recomputes one family (kRadarFamily with kAirRadarMask or kSurfRadarMask, or kSonarFamily
// with mask 0), then the unit's noise.
void SetSensors(Unit* unit, uint16_t family, uint8_t mask);
void UpdateUnitSearchFlags(Unit* unit);
// What every direct change of a setting or slot state is followed by: SetSensors for the family,
// UpdateUnitSearchFlags, then SetUnitSearchRange.
void RecomputeUnitSensors(Unit* unit, uint16_t family, uint8_t mask);
void SetUnitSearchRange(Unit* unit);
// Recomputes every unit's search range (after the highest search band changed).
void ResetAllUnitSearchRanges();
void FixGroupSensorVariables(Group* group);

void BendTowedArray(Unit* unit);
// group: every unit of the group, or null for the one unit.
void RaiseDippingSonar(Group* group, Unit* unit);
void LowerDippingSonar(Unit* unit);

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
void ProcessSensorSetEvent(SeavaneEvent* event, EventData data);
int16_t ProcessIntermittentEvent(SeavaneEvent* event, EventData data);
// One on (on != 0) or off switch of one unit by an intermittent-sensor payload; scratch is a
// 4-byte sensor-set payload that it fills and hands to ProcessSensorSetEvent.
void ChangeSensors(Unit* unit, SeavaneEvent* event, EventData payload, EventData scratch, int on);
