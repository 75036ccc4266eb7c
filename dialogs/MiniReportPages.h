// The mini report's pages of an air group, a surface or submarine group, a base and a missile
// or torpedo, and their text helpers. Each builds a page model (dialogs/MiniReport.h).
#pragma once

#include <cstddef>

struct Group;
struct MiniPage;
struct Unit;

extern const char ac_speed[5][10];     // throttle words
extern const char RunwayDesc[8][17];   // runway classes

void air_group_mini(MiniPage* page, Group* group);
void vessel_group_mini(MiniPage* page, Group* group);
void base_mini(MiniPage* page, Unit* unit);
// groupFlag: the group's first unit shown for the whole group.
void missile_mini(MiniPage* page, Unit* unit, int groupFlag);

// Up to four unit subtypes of the group with their counts, "%s: %d" each, drawn at column 0.
void print_ship_type_breakdown(MiniPage* page, const Group* group, int line);
// The bands the group's units occupy, in band order, joined by commas.
char* GetAllDepths(const Group* group, char* out, size_t size);
// The kinds of sensor the group has emitting, or "None".
char* GetAllActiveSensors(const Group* group, char* out, size_t size);
// The label of the first method, in priority order, by which the group's units were detected.
char* GetAllDetectionMethods(const Group* group, char* out, size_t size);
