// The sections the status dialogs share, and the whole content of each status dialog, built
// from the records (see dialogs/DialogContent.h). Each section fills fixed control ids.
#pragma once

#include <cstdint>

#include "dialogs/DialogContent.h"

struct Group;
struct Unit;
struct PlaneRec;

// Caption "Current Status for <side> <object noun>: <id>".
void get_title_bar(DialogContent& c, int side, char letter, int groupFlag, const char* id);
// 10 speed, 11 course; 30/31 the altitude (air group) or depth (submarine group) of the first unit.
void get_movement(DialogContent& c, const Group* group);
// The sensor words 20, 23, 26 and the weapon tallies 21/22, 24/25, 27/28 over the units from first.
void get_sens_weap_friendly(DialogContent& c, const Unit* first);
// 13 ships, 14 helicopters and 15 planes aboard (carrier groups), 16 submarines.
void get_surf_group_middle_friendly(DialogContent& c, const Group* group);
// 13 mission, 14 target, 15 range and 16 time to the target.
void get_mission_friendly(DialogContent& c, const Group* group);
// 20 planes, 21 helicopters, 23 both, of the detected flights from first.
void get_flying_ac_enemy(DialogContent& c, const Unit* first);
// 24 radar answer; 26 sonar answer for ships and submarines, else 25 and 26 emptied.
void get_sens_active_enemy(DialogContent& c, const uint8_t array[3], char letter);
void get_base_top(DialogContent& c, const Unit* unit, const char* word);
void get_base_bottom_first_scr(DialogContent& c, const Unit* unit, int portFlag);
void get_base_damage_enemy(DialogContent& c, const Unit* unit);
void get_air_matrix_friendly(DialogContent& c, const PlaneRec* planes, int offset);
void get_air_matrix_enemy(DialogContent& c, const PlaneRec* planes, int offset);
void get_vessel_matrix_enemy(DialogContent& c, const Unit* firstDocked);

// The state word of a base radar setting: 5 "ACTIVE", 0 "N/A", 3 or more "OFF", else "DAMAGED".
const char* BaseRadarWord(uint8_t setting);

// Whole dialogs. Groups: 166 friendly surface or submarine, 167 friendly air, 168 enemy air,
// 169 enemy surface or submarine. Base units: 170 friendly airfield or port, 173 enemy airfield,
// 174 enemy port, 175 enemy port and airfield. 172: a friendly carrier unit.
DialogContent StatusContent(int templateId, const Group* group, const Unit* unit);
