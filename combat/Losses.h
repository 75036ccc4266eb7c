// Losses: the kill counts and dead-unit records of units and aircraft lost by each side,
// aircraft lost on board, and airborne aircraft whose home was lost.
#pragma once

#include <cstdint>

struct Unit;

// Losses of one platform by one side (list AllDeadUnitsPtr, new records appended at the end).
struct DeadUnitRec {
  DeadUnitRec* Next = nullptr;
  uint16_t Platform = 0;   // class annex id, or the aircraft type
  uint16_t Count = 0;
  uint8_t Side = 0;
  uint8_t TypeIndex = 0;   // GetTypeIndex of the platform
  uint8_t Subtype = 0;     // Unit.Subtype (aircraft: the short-type index)
  uint8_t Category = 0;    // Unit.Category (aircraft: the category byte)
};
extern DeadUnitRec* AllDeadUnitsPtr;

// The 12-byte image of a record (saved games): next (written as 0), platform, count, side,
// type index, subtype, category. Decode reads all but the link.
constexpr int kDeadUnitRecSize = 12;
void EncodeDeadUnitRec(const DeadUnitRec& rec, uint8_t out[kDeadUnitRecSize]);
void DecodeDeadUnitRec(const uint8_t in[kDeadUnitRecSize], DeadUnitRec* rec);
// The record of a platform and side, or null.
DeadUnitRec* FindDeadUnitRec(uint16_t platform, uint8_t side);

// Counts one lost unit of a side (0 or 1): its kill count and its class's dead-unit record.
void KilledOff(Unit* unit);
// Counts n aircraft of a type (aircraft annex id) lost by a side (0 or 1).
void KilledOffPlane(uint16_t type, int16_t n, uint8_t side);
// Loses percent of the aircraft carried by the unit (at least one), one at a time; returns the
// damage points of the fires they start.
int32_t KillAc(Unit* unit, int16_t percent);
// Airborne aircraft of the lost unit's side whose home it was get a new home or go home.
void HandleOrphanAircraft(Unit* lost);
