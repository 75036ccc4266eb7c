// The acoustic model of underwater detection: radiated and self noise of units, the reference
// ranges of sonars, convergence zones, target strength and the one probabilistic roll that every
// sonar, sonobuoy and convergence-zone test ends in. Levels are small signed integers in
// decibel-like steps; ranges are in distance units unless said otherwise.
#pragma once

#include <cstdint>

struct Unit;
struct SpecialRegion;

// Sea type of the battleset (0 or 1), convergence-zone range and half width (nm), and the
// biological noise level; set at each new game.
extern int RFiftyTableSeaTypeIndex;
extern int8_t CzRange;
extern int8_t CzWidth;
extern int Biologicals;

constexpr int kMaxSonarLevel = 65;
constexpr int kMaxCzZones = 255;

// Ambient sea noise by sea state 0..9 and sea type 0..1 (index sea state x 2 + sea type).
extern const uint8_t SeaNoiseTable[20];
extern const uint8_t LayerStrengthTable[5];
// Cavitation speed in knots by band 0..11.
extern const uint8_t CavitationSpeedTable[12];
// Range in DU of 50-percent detection by [sea type][level 0..65][column 0..2].
extern const int32_t RFiftyTable[2][66][3];

// Bounded lookups: sea type clamped to 0..1, level to 0..65, column to 0..2, sea state to 0..9.
int32_t RFiftyEntry(int seaType, int level, int column);
int SeaNoise(int seaState);

// Resident sonar record fields (kind 11).
inline int sonar_letter(const uint8_t* s) { return s[9]; }
inline bool sonar_active_capable(const uint8_t* s) { return s[7] != 0; }
inline bool sonar_passive_capable(const uint8_t* s) { return s[8] != 0; }
inline int sonar_active_figure(const uint8_t* s) { return static_cast<int8_t>(s[10]); }
inline int sonar_passive_figure(const uint8_t* s) { return static_cast<int8_t>(s[11]); }
inline int sonar_column(const uint8_t* s) { return s[12] > 2 ? 2 : s[12]; }

// Base radiated noise of a submarine class by the letters of its class name.
int SubNoiseByName(const char* name);

void RecalculateSonarValues(Unit* unit);
bool is_cavitating(const Unit* unit);
int PowerAdd(int a, int b);
// Direct-path reference range in tenths of a nautical mile (unit may be null).
int GetMaxDirect(const Unit* unit, const uint8_t* sonar, int active);
// Number of convergence zones the sonar reaches (unit may be null).
int GetMaxCZ(const Unit* unit, const uint8_t* sonar);
// Convergence zone 1, 2, ... that a range in DU falls in, or 0.
int FindCZ(int32_t range);
int GetTargetStrength(const Unit* target, int32_t bearing, int column);
bool Detection(Unit* target, int level, int32_t range, int draw, int column, int active,
               int convergence);
// Tests every working sonar of the searcher against the target with one draw; ORs the method
// bits into Method and the knowledge bits into DataKnown. The estimates are in nm and are
// written only on a detection of their kind.
void Sonar(Unit* searcher, Unit* target, int* passiveRange, int* zoneMin, int* zoneMax);
bool SonoBuoy(Unit* target, const SpecialRegion* field);
