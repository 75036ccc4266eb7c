// Scenario loading and the new-game reset.
//
// A scenario is a byte stream (resource 30 + n of the battleset data file, or a whole user
// scenario file): the database lists, the groups, units and carried aircraft, the time limit,
// the victory conditions, the groups' paths with the orders of each point, and further timed
// orders. The loader checks every field against the end of the stream as it reads; a stream
// that cannot be read to its end is refused whole, leaving no game behind.
//
// The stream's bytes lie from ScenarioResStart up to (not including) ScenarioResEnd.
#pragma once

#include <cstdint>

struct Group;
struct PathRec;

extern uint8_t* ScenarioResStart;
extern uint8_t* ScenarioResPtr;
extern uint8_t* ScenarioResEnd;
extern uint8_t* ScenarioGroupList;     // first group record
extern uint8_t* ScenarioUnitList;      // first unit record
extern uint32_t ParentPathOffset;      // end offset of the path being read
extern int16_t InAlternatePath;        // nesting depth of alternate paths being read
extern bool ResetAlternatePathVars;    // set at each new path point
extern int16_t die_roll;               // draw of the alternate paths of the current point
extern int16_t accumulated_percent;    // their chances so far

// Counts of the scenario (saved globals).
extern uint16_t NUM_GROUPS;
extern uint16_t NUM_UNITS;
extern uint16_t NUM_PLANES;
extern uint16_t NUM_SVA_EVENTS;

extern int32_t ExtraTime;              // calendar seconds at GameTime 0
extern char UserScenFileName[260];     // the user scenario file of LoadScenario(4)
// Why the last LoadScenario failed, for the player's message box.
extern char szScenarioError[200];

constexpr int kScenarioResourceBase = 30;
constexpr int kUnitNameResource = 29;
constexpr int kGroupRecordSize = 14;
constexpr int kUnitRecordSize = 28;
constexpr int kLegRecordSize = 10;
constexpr int kEventHeaderSize = 14;
constexpr int kMaxUnitName = 18;
// Alternate paths inside alternate paths: deeper nesting than this is refused as damage (no
// real scenario comes near it, and each level is a level of the reader's recursion).
constexpr int kMaxAlternatePathDepth = 16;
constexpr int16_t kLoadBattlesetScenario = 1;
constexpr int16_t kLoadUserScenario = 4;

// Frees the whole previous game.
void delete_old_memory();
// Resets the clock, the phase timers and the global counters for a new game.
void init_global_variables();
// Builds the game from a scenario (flags 1: battleset scenario ScenarioNumber; 4: the user
// file UserScenFileName). False, with szScenarioError and no game left, when the scenario
// cannot be read or is damaged.
bool LoadScenario(int16_t flags);

// The loader's steps (the saved-game reader shares CreatePath and CreateSeavaneEvent; with
// InLoadGame set they skip the scenario rules).
bool init_scen_loader(int16_t flags);
// CreateGroup and CreateUnit append their records to the master lists; LoadScenario sorts each
// list once its records are all in (sort_group_list, sort_unit_list).
void CreateGroup(const uint8_t* record);
void CreateUnit(const uint8_t* record);
void CreateVictoryConditions();
void CreatePath();
// Reads one event at ScenarioResPtr: 0 when it took an alternate path (the path being read
// ends), else 1.
int16_t CreateSeavaneEvent(PathRec* point, Group* group);
// Makes [start, start + length) the stream being read (a block the caller owns until it calls
// this again with null) and clears the damage mark; the saved-game reader reads its path and
// event blocks through CreatePath and CreateSeavaneEvent this way.
void SetScenarioStream(uint8_t* start, uint32_t length);
// True once a read ran past the stream or met an inconsistent length or offset.
bool ScenarioStreamDamaged();
