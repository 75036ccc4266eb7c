// Victory conditions and the end of a game.
#pragma once

#include <cstdint>

// One victory condition of a side (the 28-byte scenario record; Next is the list link).
struct VictoryCondition {
  VictoryCondition* Next = nullptr;
  int32_t StationTime = 0;   // on-station kind: seconds a unit must stay in the area
  uint16_t Match = 0;        // value compared by the match kind
  int16_t Area[4] = {0, 0, 0, 0};  // on-station area: left, top, right, bottom, map pixels
  uint8_t Id = 0;
  uint8_t Level = 0;         // 0 minimum, 1 total
  uint8_t Required = 0;      // bit 0: must be met for its level
  uint8_t Side = 0;
  uint8_t TypeIndex = 0;     // GetTypeIndex column of the units counted
  uint8_t MatchKind = 0;     // bits 0-1 what Match compares; bit 7 on-station kind
  uint8_t DamagePct = 0;
  uint8_t Count = 0;
  uint8_t KillCount = 0;
  uint8_t Spare27 = 0;
};
constexpr int kVictoryConditionSize = 28;

extern VictoryCondition* VictoryConditionsList;  // newest first
extern uint8_t CurrentVictoryLevel;              // 0 none, 1 minimum, 2 total or game over
extern uint8_t WhoFinishedFirst;                 // side that reached the last level, 0xFF none
extern uint8_t UnitKillCounts[12];               // units lost by type index x 2 + side

void CheckVictory();  // phase 19
// Copies a 28-byte condition record into a new condition at the head of the list.
VictoryCondition* AddVictoryCondition(const uint8_t* record);
// Frees every condition and restarts the ids.
void FreeVictoryConditions();
