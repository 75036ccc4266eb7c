// General event handlers: attacks, speed and depth orders, reloads, breakdowns, staff notes,
// nuclear release, snorkelling, computer orders, towed arrays and missile avoidance.
#pragma once

#include <cstdint>

#include "sim/EventQueue.h"

// Payload of an altitude, depth and speed order (type 1), 4 bytes: u16 knots for the group, u8
// band 0..16 for every unit, u8 throttle setting 0..9 for an air group. Each field holds its
// keep value when the order leaves it as it is; a submarine group told to keep its band
// changes between intermediate and shallow depth.
constexpr uint32_t kAltSpeedOrderSize = 4;
constexpr uint16_t kKeep16 = 0xFFFF;
constexpr uint8_t kKeep8 = 0xFF;
// A new payload block holding the order (null when none can be had).
uint8_t* NewAltSpeedOrder(uint16_t knots, uint8_t band, uint8_t throttle);

struct Group;
struct Unit;
struct MntRec;
struct MagRec;

// Event handlers, called by the dispatcher; a nonzero result asks to run again.
int16_t ProcessAttackEvent(SeavaneEvent* event, EventData data);
void ProcessAltSpeedEvent(SeavaneEvent* event, EventData data);
void ProcessReloadEvent(SeavaneEvent* event);
int16_t ProcessBreakdownEvent(SeavaneEvent* event);
void ProcessStaffNoteEvent(SeavaneEvent* event, EventData data);
void ProcessNukeFreeEvent(EventData data);
int16_t ProcessSnorkelEvent(SeavaneEvent* event, EventData data);
int16_t ProcessAIEvent(SeavaneEvent* event, EventData data);
void ProcessUnbendTailsEvent(SeavaneEvent* event);
int16_t ProcessOrderAttackEvent(SeavaneEvent* event);
int16_t ProcessMissileAvoidEvent(SeavaneEvent* event);


// Nuclear release of side 0 and side 1.
extern uint8_t BlueNukeFlag;
extern uint8_t RedNukeFlag;

// Reload time in 15-second units of the last magazine that get_reload_qty drew on.
extern uint8_t GlobalReloadTime;

// The mount number ordinal (0-based, in Unit.Mounts order) of the unit, or null past the end;
// *weapon gets its weapon, for a multi-weapon mount the weapon of the load slot.
MntRec* GetMount(Unit* unit, uint16_t ordinal, uint16_t* weapon, uint8_t slot);
// Rounds of weapon the magazines can give towards wanted: the first magazine of that weapon
// that holds any gives what it can (taken from it when take). Every magazine of the weapon
// looked at sets GlobalReloadTime. 0 when none.
uint16_t get_reload_qty(MagRec* magazines, uint16_t weapon, uint16_t wanted, uint8_t take);
// Whether the magazines can top up the working mount's loads (filled when refill): the reload
// time in 15-second units of the last magazine that gave rounds, at least 1; 0 when nothing.
uint8_t check_mount_for_reload(MntRec* mount, MagRec* magazines, uint8_t refill);
// For a ship or base: a reload event per mount its magazines can top up, due after the
// reload time.
void PostReloadEvent(Unit* unit);
// One gun salvo of the mount at the target (the rounds are already taken from the load); 1
// while the target is still afloat after it.
int16_t FireGuns(Unit* attacker, Unit* target, MntRec* mount, uint16_t weapon);

// The deliveries an attack event hands its entries to (weapon group so far, attacker, target,
// mount, weapon, rounds; they return the weapon group). Tests may replace them; a null member
// restores the built-in one. Returns the set in force before.
using DeliveryCall = Group* (*)(Group*, Unit*, Unit*, MntRec*, uint16_t, uint16_t);
struct AttackDeliveries {
  DeliveryCall launch = nullptr;     // missiles, torpedoes, stand-off weapons
  DeliveryCall airToShip = nullptr;  // air-to-ground ordnance
  DeliveryCall asw = nullptr;        // depth charges and mortars
};
AttackDeliveries SetAttackDeliveries(const AttackDeliveries& deliveries);
