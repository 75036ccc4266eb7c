// Victory conditions and the end of a game.
#pragma once

#include <cstdint>

struct Group;
struct Unit;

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
constexpr uint8_t kOnStationKind = 0x80;

extern VictoryCondition* VictoryConditionsList;  // newest first
extern uint8_t CurrentVictoryLevel;              // 0 none, 1 minimum, 2 total or game over
extern uint8_t WhoFinishedFirst;                 // side that reached the last level, 0xFF none
extern uint8_t VictoryToggle;                    // set: the next check judges side 0
extern uint8_t UnitKillCounts[12];               // units lost by type index x 2 + side

// Phase 19: every 120 game seconds (every pass once the time is up) one side's conditions are
// judged, the level raised and told, and the game ended when it is over.
void CheckVictory();
// Copies a 28-byte condition record into a new condition at the head of the list.
VictoryCondition* AddVictoryCondition(const uint8_t* record);
// The 28-byte image of a condition (Next written as 0).
void EncodeVictoryCondition(const VictoryCondition& condition, uint8_t out[kVictoryConditionSize]);
// Frees every condition and restarts the ids.
void FreeVictoryConditions();

// Whether side meets its conditions of the level against the other side.
bool CheckVictoryConditions(uint8_t side, uint8_t otherSide, uint8_t level);
// Units of the other side lost that the kill condition counts (at most 255).
uint8_t CheckNumKilled(const VictoryCondition* condition, uint8_t otherSide);
// Whether the unit is of the kind the condition counts (and afloat, unless a base).
bool FoundVictoryMatch(const VictoryCondition* condition, const Unit* unit);
// Aircraft (or 1) the unit counts towards the on-station condition; keeps its claim up to date.
uint8_t CheckOnStation(const VictoryCondition* condition, Unit* unit);
// Whether the unit is inside the condition's area.
bool DoOnStationAreaCheck(const VictoryCondition* condition, Unit* unit);
// 0 when the unit is damaged to less than percent; else its aircraft count, or 1.
uint8_t CheckDamagePercent(const Unit* unit, uint8_t percent);
// The condition with that id, or null (always null for 255).
VictoryCondition* FindVictoryCondition(uint8_t id);
// The side's group with the most damage points left, weapons and spent bases left out; null
// when it has none.
Group* FindMostPowerfulGroup(uint8_t side);
// The victory or defeat message of the winner (group, or null: WhoFinishedFirst) with the text
// of the level, or the given text. False, with nothing shown, when the battleset has no victory
// text for the winner's side.
bool DoVictoryDefeatStaff(Group* group, const char* text);
// The end of the game: the last message, then the way back to the battleset screen.
void GameOverMan(Group* mostPowerful[2]);
