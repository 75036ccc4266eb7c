// Detection sweep: every pair of opposing units close enough in latitude is tested with the
// sensors each can use against the other; what each side learns about each enemy unit
// accumulates in the unit (histories, knowledge and method bits, bearing bracket, range
// estimates), the sonobuoy fields and fixed arrays are tried, classification is rolled, and
// contacts that are not exactly fixed get their estimated positions and uncertainty regions.
#pragma once

#include <cstdint>

struct Group;
struct Unit;
struct SpecialRegion;

int16_t Search();  // phase 4; 1 when EventBreakFlag stopped it

// Work of the sweeps since the start of the run, for benchmarks: sweeps made, pairs of units
// looked at, pairs whose range and bearing were computed, and sensor tests made.
struct SearchWork {
  uint64_t sweeps = 0;
  uint64_t visited = 0;
  uint64_t ranged = 0;
  uint64_t tested = 0;
};
extern SearchWork SearchWorkDone;

// The sensor test being made: detection method bits, knowledge bits, range (nm) and bearing
// (degrees, searcher to target), and the line-of-sight range of the pair (nm).
extern uint16_t Method;
extern uint16_t DataKnown;
extern uint16_t SearchRange;
extern uint16_t SearchBearing;
extern int32_t BaseLOS;
extern int16_t SonarTimer;  // 300-second countdown of the passive-sonar memory

// Weather factors in 256ths by precipitation 0..3.
extern const int16_t VisTable[4];
extern const int16_t irTable[4];
extern const int16_t esmTable[4];
extern const int16_t RadarTable[4];

bool ClipOnUnitRange(Unit* searcher, Unit* target, int32_t latDiffNm, int32_t* limit);
void DetailSearch(Unit* searcher, Unit* target, int32_t range, int32_t bearing, int targetBand);
int16_t Visual(Unit* searcher, Unit* target, int32_t* visualRange);
void ESM(Unit* target, int32_t* esmRange, int weather);
bool Radar(Unit* searcher, Unit* target, int targetBand);
void IR(Unit* searcher, Unit* target, int targetBand);
void MAD(Unit* searcher, Unit* target, int32_t range);
bool CheckSonobuoys(Unit* target);
bool CheckSosus(Unit* target);
bool CheckSensorRegion(Unit* target, SpecialRegion* region, uint16_t kind);
bool IsInSpecialRegion(int32_t lat, int32_t lon, const SpecialRegion* region);
// True when bearing lies within width degrees of heading either way, across north as well.
bool CourseBracket(int32_t heading, int32_t width, int32_t bearing);
// For the clockwise interval lo..hi (degrees, may wrap): 0 inside, -1 nearer the low end,
// +1 nearer the high end.
int Bracket(int32_t bearing, int32_t lo, int32_t hi);
void SetGroupAlert(Group* group);
// The classification rolls of a unit heard by passive sonar in this sweep.
void ClassifyContact(Unit* unit);
// Adds the current test to the player's new contacts (detector null: a field or a launch).
void AddNewContact(Unit* detector, Unit* target);

// --- Contact estimates -----------------------------------------------------------------------
// Mean of two bearings going clockwise from a to b, degrees.
int32_t AverageBearing(int32_t a, int32_t b);
// Estimated position and uncertainty region of a unit held but not exactly fixed; drops a
// contact that has not been detected for long enough.
void CalculateUnitUncertainty(Unit* unit);
// Refreshes the other side's estimate of a group from its units' contacts.
void CalculateGroupUncertainty(Group* group);
// On the first detection of a torpedo: plans a counter-fire torpedo attack down its bearing.
void ProcessTorpCounterfire(Unit* torpedo);
