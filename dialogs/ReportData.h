// Report data: the words and counts the reports show, read from the game records. Sensor state
// words of a group, yes/no answers about an enemy, short- and long-range weapon tallies per
// warfare area (anti-air, anti-surface, anti-submarine), a base's anti-air strength, and the
// aircraft counts by type and status of the air matrices. Nothing here changes a record.
//
// Words go into a caller's buffer of at least kReportWordSize bytes.
#pragma once

#include <cstdint>

struct Unit;
struct MntRec;
struct PlaneRec;

constexpr int kReportWordSize = 8;
constexpr int kAirTypes = 16;       // aircraft type indexes counted
constexpr int kAirColumns = 6;      // type columns of an air matrix
constexpr int kAirStatusColumns = 5;  // damaged, readying, ready, launching, landing

extern const char cYes[], cNo[], cActive[], cPassive[], cDamaged[];

// The resident record of an annex id of the given kind; null for none (0xFFFF), another kind,
// a disk id, or an index beyond the kind's resident records.
const uint8_t* report_record(uint16_t id, int kind);

// Per sensor kind (0 air search radar, 1 surface search radar, 2 active sonar) the largest
// setting over the units from first on (0 when there are none).
void get_sens_array_group(const Unit* first, uint8_t out[3]);
// The state word of array[kind], seven characters; returns out.
char* get_sens_fr(char* out, const uint8_t* array, int kind);
// question 3 (radar) or 2 (sonar): "YES" when that kind is active, else "NO".
char* get_sens_en(char* out, const uint8_t* array, int question);
char* get_fires_en(char* out, const Unit* first);
char* get_base_dmg_en(char* out, const Unit* unit);

// SAM loads and gun rounds over a base's whole mount list, whatever the mounts' status.
void get_base_weap_fr(const Unit* unit, int16_t* sams, int16_t* guns);
// Short and long tallies per area of the unit (listFlag 0) or of it and every unit after it in
// its group (listFlag 1). Only working mounts count.
void get_weap_fr(const Unit* unit, int16_t* aawShort, int16_t* aawLong, int16_t* asuwShort,
                 int16_t* asuwLong, int16_t* aswShort, int16_t* aswLong, int listFlag);
// Adds one mount list to the six tallies, in the order of get_weap_fr's arguments.
void update_weap_amts(const MntRec* mounts, int16_t tallies[6]);
// The class per area of a weapon: 0 none, 1 short range, 2 long range.
void get_lr(uint16_t weapon, uint8_t* aaw, uint8_t* asuw, uint8_t* asw);

// Counts by type of the batches of a plane list; lists the present types in ascending order
// (at most six) and returns how many.
int get_ac_count_en(const PlaneRec* planes, int16_t counts[kAirTypes], uint8_t types[kAirColumns]);
// The same by type and status column; a batch with no tested status bit counts nowhere.
int get_ac_count_fr(const PlaneRec* planes, int16_t counts[kAirTypes][kAirStatusColumns],
                    uint8_t types[kAirColumns]);
// Completes the n present types (ascending) to six columns with the lowest absent numbers.
void get_ac_print(uint8_t types[kAirColumns], int n);
