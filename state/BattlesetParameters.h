// The battleset parameter block's projection values (resource 63) and the land map's extent.
// The battleset reader fills them; LatToMap and MapToLat read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kPTableCount = 90;

extern int32_t cone_constant24;   // cone constant, 2^24 = 1.0
extern int32_t cone_constant;     // the same, 2^15 = 1.0
extern int32_t p0;                // radius at the origin latitude, map units
extern int32_t origin_lon;        // central meridian, slivers
extern int32_t origin_x17;        // map units of the origin
extern int32_t origin_y17;
extern int32_t map_x_div;         // divisors from radius units to map units (16384 = 1:1)
extern int32_t map_y_div;
extern int32_t p_table[kPTableCount];  // radius at k degrees north, decreasing with latitude

extern int32_t max_x;             // land map width in map pixels (2048)
extern int32_t max_y;             // land map height in map pixels

// --- The battleset's parameter block (resource 63) and names block (resource 22) ---------------
// Read when a battleset is selected (SetupAfterBattleSetSelector). Name tables hold one byte
// more than their entries in the file, so every entry is NUL-terminated even when it fills
// its width there.

struct SpecialRegion;

constexpr int kParamBlockResource = 63;
constexpr int kNamesBlockResource = 22;
constexpr int kLandMapResource = 4;
constexpr int kParamBlockSize = 752;      // the buffer the block is read into
constexpr int kParamBlockMinSize = 749;   // the last field (EndBSVar) is byte 748
constexpr int kNamesBlockSize = 1340;

constexpr int kSideNames = 4, kSideNameLen = 8;
constexpr int kCountryNames = 24, kCountryNameLen = 16;
constexpr int kShipTypes = 40, kShipTypeLen = 8;
constexpr int kACTypes = 16, kACTypeLen = 12;
constexpr int kACShortTypes = 16, kACShortTypeLen = 5;
constexpr int kACStatusStrings = 8, kACStatusStringLen = 10;
constexpr int kLoadoutStrings = 21, kLoadoutStringLen = 12;
constexpr int kSosusLines = 2, kSosusNameLen = 8;
constexpr int kCavityLabels = 6, kCavityLabelLen = 14;

extern char SideName[kSideNames][kSideNameLen + 1];
extern char CountryName[kCountryNames][kCountryNameLen + 1];
extern char ShipType[kShipTypes][kShipTypeLen + 1];
extern char ACType[kACTypes][kACTypeLen + 1];
extern char ACShortType[kACShortTypes][kACShortTypeLen + 1];
extern char ACStatusString[kACStatusStrings][kACStatusStringLen + 1];
extern char LoadoutString[kLoadoutStrings][kLoadoutStringLen + 1];

extern uint8_t StartBSVar2;
extern uint8_t BattleSetNumber;           // after the K??D..K??G rule
extern char SpecialForcesNames[4][21];
extern int32_t BreakDownPercent;
extern char SOSUSNames[kSosusLines][kSosusNameLen + 1];
extern char CavityLabel[kCavityLabels][kCavityLabelLen + 1];
extern SpecialRegion SOSUS[kSosusLines];
extern uint16_t NumScenarios;
extern uint16_t TABLE_SHIFT;
extern int32_t origin_lat;                // not used
extern int32_t origin_x;                  // not used
extern int32_t origin_y;                  // not used
extern int8_t WeatherPoints[8];
extern int8_t WeatherDirection[8];
extern int32_t WeatherStart[8][2];        // longitude, colatitude
// True when a cumulative table of percents (WeatherPoints, WeatherDirection) rises without
// falling back and reaches 100 within its 8 entries; the entries after the 100 are not read.
bool IsCumulativePercentTable(const int8_t table[8]);
extern uint8_t PercentChanceOfFullLoad[2];
extern uint8_t PercentNotLoadedIfNotFull[2];
extern uint8_t PercentChanceOfMaitFailure[2];
extern uint8_t BreakDownRepairTable[8];
extern int8_t BearingOnlyLaunchModifiers[2];
extern uint8_t EndBSVar;

extern int16_t coast;                     // coast records of the land map (resource 4)
extern char BattleSetResFileName[5];      // code of the chosen battleset, set by the selector
// Map height in map pixels by battleset number (before the per-number overrides).
extern const uint16_t aMapYs[24];
// What went wrong when SetupAfterBattleSetSelector returned false (for the message box).
extern char szBattleSetError[160];

// Battleset numbers the program has tables for: 1..4 and 6..21.
bool IsValidBattleSetNumber(int number);
// Reads the selected battleset's trigonometry tables (first battleset of the run only), names
// and parameters, and sets up its map. False, with szBattleSetError, when a block has the wrong
// length, the battleset number is not one of the valid ones or the land map is too short; the
// globals of a refused battleset's blocks are then left as they were.
bool SetupAfterBattleSetSelector();
// Decodes the two blocks into the globals; false (nothing changed) for a wrong length or number.
// code: the battleset code, for the K??D..K??G rule.
bool ApplyBattleSetBlocks(const uint8_t* names, size_t namesLen, const uint8_t* params,
                          size_t paramsLen, const char* code);

// Reads resource id of the open file whole (any storage type) into out; false when missing.
bool ReadWholeResource(int id, std::vector<uint8_t>& out);
