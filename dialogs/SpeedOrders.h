// The speed orders of a group, by its type: "Set Altitude and Speed" (air), "Set Speed" (ships)
// and "Set Speed and Depth" (submarines). Each ends in an altitude and speed order (type 1),
// posted for the whole group or written into the edited order of a path point.
#pragma once

#include <cstdint>

struct Group;
struct Unit;
struct SeavaneEvent;

// The fields of an altitude and speed order; 0xFF (0xFFFF for knots) keeps the unit's own.
struct AltSpeed {
  uint16_t knots = 0;
  uint8_t band = 0;
  uint8_t throttle = 0;
};
// The order of an event: false when the payload is too short to hold one.
bool ReadAltSpeed(const SeavaneEvent* event, AltSpeed* order);
// Writes the order into the event's payload, or posts it for the whole group as due at once
// (in the path editor it becomes an order of the marked point).
void GiveAltSpeedOrder(Group* group, SeavaneEvent* edited, const AltSpeed& order);

// --- "Set Altitude and Speed" (template 136) -----------------------------------------------
enum : int {
  kAirGroupId = 3, kAirSpeedField = 5,
  kAirLoiter = 7, kAirCruise = 8, kAirMilitary = 9, kAirAfterburner = 10,
  kAirVLow = 12, kAirLow = 13, kAirMedium = 14, kAirHigh = 15, kAirVHigh = 16,
};

struct AirSpeedDialog {
  uint16_t speeds[10] = {};
  bool helicopter = false;
  bool enabled[17] = {};  // by button id 7..16
  AltSpeed start;         // the order the dialog began with
  uint8_t band = 0;       // the band and throttle the buttons have chosen
  uint8_t throttle = 0;
  uint16_t shown = 0;     // the speed the dialog last wrote into its field
};
// Altitude index of a band: 0 for 11 and 12 (and below), 1 for 13, 2 from 14.
int AirAltitudeIndex(int band);
int AirSpeedButton(uint8_t throttle);
// Speeds, enabled buttons and start values for the group, from the edited order when given.
AirSpeedDialog AirSpeedSetup(Group* group, const SeavaneEvent* edited);
// A speed button (7..10) or an altitude button (12..16) pressed: the throttle and band it chooses
// and the table speed shown.
void AirButtonPressed(AirSpeedDialog* d, int id);
// OK with the field's speed: false when nothing changed (no order), else the order. A speed the
// player typed chooses the setting with the highest table speed not above it and that setting's
// altitude.
bool AirSpeedOk(const AirSpeedDialog& d, uint16_t field, AltSpeed* order);

// --- "Set Speed" (template 133) --------------------------------------------------------------
enum : int {
  kShipGroupId = 1154, kShipSpeedField = 1203, kShipSpeedSpin = 101,
  kShipStop = 1156, kShipCreep = 1157, kShipCruise = 1158, kShipMax = 1159,
};
struct SurfaceSpeeds {
  int16_t stop = 0, creep = 0, cruise = 0, max = 0;
};
SurfaceSpeeds SurfaceSpeedTable(const Group* group);
int SurfaceSpeedButton(const SurfaceSpeeds& s, int speed);
int16_t SurfaceButtonSpeed(const SurfaceSpeeds& s, int id);
// OK with the typed speed: false when it equals the start speed, else the knots, 0..max group.
bool SurfaceSpeedOk(const SurfaceSpeeds& s, int start, int64_t field, uint16_t* knots);

// --- "Set Speed and Depth" (template 138) ----------------------------------------------------
enum : int {
  kSubGroupId = 3, kSubSpeedField = 5, kSubSpeedSpin = 101,
  kSubStop = 7, kSubCreep = 8, kSubCruise = 9, kSubMax = 10,
  kSubSurf = 11, kSubPeri = 12, kSubShallow = 13, kSubInter = 14, kSubDeep = 15, kSubVDeep = 16,
};
// The group's smallest submarine speed figures at a band (the submerged set below band 6, else
// the surface set): undamaged, for each unit's damage class, and the quiet speed; and the
// deepest band any of its units can reach. False when the group has no submarine.
struct SubSpeedFigures {
  uint16_t undamaged = 0, damaged = 0, quiet = 0;
  uint8_t deepest = 0;
};
bool get_maxspeed_submarine(const Group* group, int band, SubSpeedFigures* out);
// 0 below 25 percent of the damage capacity, 1 below 50, 2 below 75, else 3.
int SubDamageClass(const Unit* unit);
// out: stop 0, creep (the quiet speed), cruise (6/10 of undamaged), max; creep and cruise at
// most max.
void GetKnotsAtDepth(uint16_t out[4], const SubSpeedFigures& f);
int SubSpeedButton(const uint16_t table[4], int speed);
// The depth button of a band (0 none) and the band of a depth button.
int SubDepthButton(int band);
uint8_t SubDepthBand(int id);
bool SubDepthEnabled(int id, uint8_t deepest);
// OK with the typed speed and the chosen band: false when both are unchanged, else the order.
bool SubSpeedOk(const uint16_t table[4], const AltSpeed& start, int64_t field, uint8_t band, AltSpeed* order);

// The dialogs, for the active group; edited: the order of a path point to change, or null.
// 1 when an order was made or changed.
int16_t HandleDialog01(SeavaneEvent* edited);
int16_t HandleDialog02(SeavaneEvent* edited);
int16_t HandleDialog03(SeavaneEvent* edited);
