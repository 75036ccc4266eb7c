// Attack orders: the target chosen with the group picker and classified into an attack code,
// the target type of a mixed group (template 134), the attack-kind dialogs (142, 143, 131) that
// plan and open the Weapons Allocation, and the bearing-only attack at a point clicked on the
// Group map (select mode 162) against a temporary target there.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Group;
struct SeavaneEvent;

// Attack codes (also stored in an order-attack event given at a path point).
enum : int16_t {
  kAttackCodeNone = 0,
  kAttackCodeAirInEditor = 22,
  kAttackCodeSubmarine = 25,  // a submarine against a ship or submarine
  kAttackCodeAsw = 28,        // a ship or base against a submarine
  kAttackCodeSurface = 29,    // against a ship or base
};
// What SelectTarget does for an attacker and a target group type, before any dialog.
enum class AttackChoice { Code, AskTargetType, AirAttack, Refuse };
struct AttackClass {
  AttackChoice choice;
  int16_t code;  // for Code
};
AttackClass ClassifyAttack(char attackerType, char targetType);
// The code of a surface attacker's attack once the target type is chosen (-1: cancelled gives
// 0); Refuse for an air target.
AttackClass ClassifyChosenType(int16_t chosenType);

// Target type dialog: which kinds the detected units of the target group hold.
struct TargetKinds {
  bool surface = false, submarine = false, air = false;
  int Count() const { return int(surface) + int(submarine) + int(air); }
};
TargetKinds DetectedKinds(const Group* target);
// The letter OK gives for a radio (1160 surface, 1161 submarine, 1162 aircraft) and the type
// letter the player sees.
int16_t TargetTypeOfChoice(int radio, char seen);

// Radio states of the attack-kind dialogs from the weapon request's in-range flag and class.
struct TwoRadios {
  bool enabled6 = true, enabled7 = true;
  int checked = 6;
};
TwoRadios SubAttackRadios(uint8_t inRange, uint8_t inRangeClass);   // template 142
TwoRadios ShipVsSubRadios(uint8_t inRange, uint8_t inRangeClass);   // template 143
struct ShipVsShipRadios {
  bool missilesEnabled = true, gunsEnabled = true, fuseEnabled = true;
  int weapon = 1145;  // 1145 missiles, 1146 guns
  int fuse = 0;       // 1147 impact, 1148 airburst, 0 none
};
ShipVsShipRadios ShipVsShipStart(uint8_t inRange, uint8_t inRangeClass);  // template 131
// The allocation mode of template 131's choice: 16 guns with airburst, 32 guns with impact, 8 missiles.
int8_t ShipVsShipMode(bool guns, bool airburst);

// Whether a point (colatitude, longitude) may be the aim point of a bearing-only attack of the
// group: strictly nearer than range (distance units).
bool AimPointInRange(const Group* group, int32_t lat, int32_t lon, int32_t rangeDU);

extern uint8_t DialMouseFlag;         // set while the Group map is used to aim
extern int32_t DialMouseLat, DialMouseLon;

int16_t SelectTarget(SeavaneEvent* edited);
int16_t HandleDialog25();
int16_t HandleDialog28();
int16_t HandleDialog29();
void DoBO_Attack();
int16_t TrueBOAttack(int32_t* lat, int32_t* lon);
void DrawBOActivationLocation(HDC dc);
