// Sensor orders: air search radars, surface search radars and active sonars of the active group
// or unit switched off, on, per formation ring, or to an intermittent cycle. Set Unit Sensors
// (147) and Set Group Sensors (148) post a sensor-set event; Set Intermittent Interval (149)
// queues an intermittent-sensor event; the mixed per-ring dialog (150) changes the units at once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win.h"

struct Group;
struct Unit;
struct SeavaneEvent;

// Sensor kinds: air search radar, surface search radar, active sonar; -1 any kind.
enum : int { kAirSensors = 0, kSurfSensors = 1, kSonarSensors = 2, kAnySensors = -1 };
constexpr uint32_t kSensorOrderSize = 4;
constexpr uint32_t kIntermittentSize = 10;

// Radio choices of the dialogs: 0 none (disabled), 1 Off, 2 Active or On, 3 Mixed (group, ring)
// or Intermittent (unit), 4 Intermittent (ring).
enum : int { kChoiceNone = 0, kChoiceOff = 1, kChoiceOn = 2, kChoiceMixed = 3, kChoiceIntermittent = 4 };

// The sensors command: Set Unit Sensors with the Unit window active, else Set Group Sensors for
// the active group, editing event when one is given.
void HandleDialog11(SeavaneEvent* event);
void HandleDialog00();
// The mixed dialog for one kind of the active group; 1 on OK.
int16_t HandleDialog39(HWND owner, int kind);
// Set Intermittent Interval for a kind and ring mask: edits *event when it holds one, else makes
// one and queues it on OK. *event and *payload are cleared on return. 1 on OK.
int16_t HandleDialog33(HWND owner, int kind, uint8_t rings, SeavaneEvent** event, uint8_t** payload);

// The first queued intermittent event of the group that cycles the kind on the rings: with a unit
// one addressed to it, without one a group-wide one. 1 found (both outs set), 0 not (both null).
int16_t SearchIntermittent(SeavaneEvent** event, uint8_t** payload, Group* group, Unit* unit, int kind,
                           uint8_t rings);
// One kind over the active group's units in the rings: 0 none capable, 1 all off, 2 all on, 3
// mixed or cycling.
int16_t CheckUnitSensorRing(int kind, uint8_t rings);

// --- What the dialogs show and order, apart from their controls ----------------------------------
uint8_t SensorSetting(const Unit* unit, int kind);
// The radars of a submarine below band 5 cannot be switched.
bool SensorKindUsable(const Unit* unit, int kind);
// Set Unit Sensors at opening: the choice of each kind (0 when its radios are disabled).
void UnitSensorChoices(Unit* unit, int choice[3]);
// The order of Set Unit Sensors for the choices: Active 5, Intermittent the present setting,
// else 3.
void UnitSensorOrder(const Unit* unit, const int choice[3], uint8_t order[3]);
// Set Group Sensors at opening (0 when a kind's radios are disabled).
void GroupSensorChoices(Group* group, bool pathEditor, int choice[3]);
// The order of Set Group Sensors: Off 3 for the radars and 4 for the sonar, Active 5, Mixed (and
// a kind with nothing to choose) 6.
void GroupSensorOrder(const int choice[3], uint8_t order[3]);
// The mixed dialog at opening, per ring main body, AAW, ASW, pickets.
void MixedRingChoices(Group* group, int kind, int choice[4]);
// The mixed dialog's OK for the units: Off 4, On 5 by each unit's innermost ring; the units
// changed have their sensors recomputed at once.
void ApplyMixedRings(Group* group, int kind, const int choice[4]);
// A sensor-set payload.
uint8_t* NewSensorOrderPayload(uint8_t scope, const uint8_t order[3]);
// An intermittent setting written for a kind on the rings (period and duration at least 1,
// at most 65535; variance at most 255).
void StoreIntermittentSetting(uint8_t* payload, int kind, uint8_t rings, uint32_t period, uint32_t variance,
                              uint32_t duration);
// First due time of a new setting: period minutes ahead, moved by a random part of the variance.
int32_t FirstIntermittentDue(uint32_t period, uint32_t variance);
// The subject line of the interval dialog.
std::string IntermittentSubject(bool groupWindow, const Group* group, const Unit* unit, uint8_t rings);
const char* SensorKindName(int kind);
