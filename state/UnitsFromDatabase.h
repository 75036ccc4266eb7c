// Units and groups from the battleset data: a unit created with only its class and group
// becomes a complete platform (type letters, damage capacity, speed, mounts with their loads,
// magazines, carried aircraft, sensors with their initial settings, signature and search
// flags); a group is finished from its units; and a few questions about groups and classes.
#pragma once

#include <cstdint>

struct Unit;
struct Group;
struct MntRec;
struct MagRec;
struct PlaneRec;

constexpr int kMagazineResource = 21;
constexpr int kMagazineEntrySize = 6;
constexpr int kPlaneLoadoutSlots = 21;

void copy_annex_to_unit(Unit* unit);
void init_unit(Unit* unit);
// Finishes a group from its units; a group without units is freed.
void init_group(Group* group);
// known != 0: only the units the other side has detected count.
char get_group_type(Group* group, int known);
uint8_t get_font(char letter);
// Appends one MntRec per mount id (up to count, stopping at the first 0xFFFF) to *list.
void get_mount_list(Unit* unit, MntRec** list, const uint16_t* mountIds, int count);
// Replaces *list with the mounts of a loadout (-1 or 0xFFFF: the list stays empty).
void get_loadout_mount(MntRec** list, int32_t loadout);
PlaneRec* copy_annex_to_plane(Unit* host, uint16_t plane, uint16_t loadout, int count);
int32_t get_default_loadout(uint16_t plane, int32_t subtype);
void GetPlaneLoadouts(uint16_t plane, uint16_t out[kPlaneLoadoutSlots]);
MagRec* get_magazine_list(uint16_t cls);
void get_sensor_list(uint16_t out[6], const uint16_t* ids, int count);
// The same from annex ids stored little-endian in a record.
void get_sensor_list_bytes(uint16_t out[6], const uint8_t* ids, int count);
void get_sensor_stat(Unit* unit);
void InitUnitSearchFlags(Unit* unit);

int8_t GetPlaneNumber(Group* group, int readyOnly);
int16_t FindGroupLongestRunway(Group* group, Unit* aircraft, Unit** best);
int16_t FindLongestRunwayNeeded(Group* group);
int16_t GetUnitNation(uint16_t cls);
// The nation's name of a class; empty when the class's nation has no entry in the names block.
const char* GetUnitNationName(uint16_t cls);
int8_t GetTypeIndex(char letter);
