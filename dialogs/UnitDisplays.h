// Platform Display (the class browser), Unit Display and Active Unit Display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win.h"

struct Unit;

// Menu command 40027: Platform Display modally over the frame window.
void PlatformDisplayScroll();
// The class browser. With a list, start is a position in it and the list gives disk ids;
// without one, start is a disk id.
void PlatformDisplay(HWND owner, uint16_t start, const uint16_t* ids, int16_t count);
// Runs Active Unit Display modally for a unit in play.
void ActiveUnitDisplay(HWND owner, Unit* unit);

// Set by a caller of the class browser to disable Next and Previous.
extern int16_t no_next;
// The kind Platform Display opens with (0 ships, 1 submarines, 2 aircraft).
extern int16_t idUnitType;

// Runs Unit Display modally for a class: 1 Next, 2 Previous, -1 closed.
int non_active_unit_display(HWND owner, uint16_t diskId);

// --- Class records --------------------------------------------------------------------------------
constexpr int kStatLines = 6;
constexpr int kStatChars = 40;
using StatLines = char[kStatLines][kStatChars + 1];

// What a class record gives the displays.
struct DisplayClassInfo {
  uint16_t picture = 0, textId = 0;
  uint8_t hullForm = 0, typeIndex = 0, nation = 0, symbol = 0;
  uint16_t sensors[6] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint16_t mounts[20] = {};
  int mountCount = 0;
};
// The statistics lines and fields of a disk record of kind 0, 1 or 2 (the picture as stored).
void DiskClassInfo(const uint8_t* record, int kind, StatLines lines, DisplayClassInfo* info);
// The picture shown for a stored picture id of a kind in a battleset.
uint16_t DisplayPictureId(int battleSetNumber, int kind, uint16_t picture);
// Reads a class record (loading its kind's disk table) and fills the lines and the fields, the
// picture fixed up for the battleset. False for a kind other than 0..2 or a missing record.
bool get_display_disk_info(uint16_t diskId, StatLines lines, DisplayClassInfo* info);
// A class description: entry textId of the text directory (resource 23) into the text store
// (resource 0); empty when the entry or its text lies outside them.
std::string ClassTextOf(const std::vector<uint8_t>& directory, const std::vector<uint8_t>& store, uint16_t textId);
std::string get_class_text(uint16_t textId);

// A statistics line split at its first ':' (the label keeps it) or, without one, its first
// blank; the value without leading blanks.
void SplitStatLine(const char* line, std::string* label, std::string* value);
// Shows the six lines in the label and value statics of the dialog.
void ShowUnitStats(HWND dialog, const Unit* unit, const StatLines lines);
// The class lines adjusted for a unit in play (its name, damage, speed, aircraft count and range).
void ActiveUnitStatLines(const Unit* unit, StatLines lines);

// --- The class list -------------------------------------------------------------------------------
struct ClassListEntry {
  std::string name;
  uint16_t diskId;
};
// The classes of a kind with a unit in play (active), or every class of the battleset database
// listed in the browser, in sort order.
std::vector<ClassListEntry> ClassListEntries(int type, bool active);
// Fills list 1023 of the dialog; *list gets the disk ids (the previous list is freed). Returns
// the number of entries.
int BuildUnitClassScroll(HWND dialog, int type, int active, uint16_t** list);
uint8_t get_class_sort_index(uint16_t diskId);
// The next position of a list of count entries (wrapping), or, without a list (count 0), the disk
// id of the class at the next sort position, 0xFFFF when none has it. direction: 1 Next, 2 Previous.
uint16_t get_next_disk_id(uint16_t current, int direction, int16_t count);

// --- The sheets -----------------------------------------------------------------------------------
// Sounds a unit's sheet may play: its radar when it radiates and is friendly or was heard by
// electronic support; its active sonar when it pings and is friendly or was heard on sonar.
void SensorSoundsAllowed(const Unit* unit, bool* radar, bool* sonar);
// The four rows of the sensor panel: label, range column, percent column.
struct SensorPanelRow {
  const char* label;
  std::string range, percent;
};
std::vector<SensorPanelRow> SensorPanelRows(const Unit* unit);

void display_unit_picture(HDC dc, const RECT* rect, Unit* unit, HBITMAP flag);
void display_unit_sensors(HDC dc, const RECT* rect, const Unit* unit);
void display_unit_weapons(HDC dc, const RECT* rect, const Unit* unit);
// Text centred on x, or ending at x.
void CenterText(HDC dc, int x, int y, const char* text);
void RightText(HDC dc, int x, int y, const char* text);
