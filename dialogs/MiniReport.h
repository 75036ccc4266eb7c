// The mini report: the short summary of the current selection in the Reports window, with the
// window's caption and the enabled state of its "&Full.." and "&Display.." buttons.
//
// A page is a model built from the records: the caption, the two button flags, eight buffer
// lines and the items drawn directly on the grid (column, line, text, boxed). One renderer draws
// it on the text grid: column c of line l stands at x = start_x + (c + 1) x charWidth,
// y = (l + 2) x charHeight. Every text is cut at 40 characters.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Group;
struct Unit;

constexpr int kMiniLines = 8;
constexpr int kMiniLineChars = 40;
constexpr int kMiniDirectItems = 32;

struct MiniItem {
  int16_t column = 0;
  int16_t line = 0;
  bool boxed = true;  // digit runs inverted (move_draw_string), else Title_move_draw_string
  char text[kMiniLineChars + 1] = {};
};

struct MiniPage {
  char caption[64] = {};
  int32_t enableFull = 1;
  int32_t enableDisplay = 1;
  char lines[kMiniLines][kMiniLineChars + 1] = {};
  bool plain[kMiniLines] = {};  // buffer lines drawn without digit boxes
  MiniItem direct[kMiniDirectItems];
  int directCount = 0;
};

// Enabled state of "&Full.." and "&Display.." for the current selection (1 or 0); the F and D
// keys obey them.
extern int32_t fEnableFull, fEnableDisplay;
// x origin of the text grid in the Reports window; 0: computed at the next draw.
extern int16_t start_x;
// The first line below the damage lines of the page being built.
extern int16_t NextStaticLine;
extern const char blank_line[];
extern const char DamageAreas[6][14];  // defined with damage control (combat/DamageControl.h)

// Redraws the whole report: dc is the paint context of the Reports window, or null. With null
// the caption, flags and buttons are brought up to date at once and the page is redrawn by the
// window's next paint, so that many calls in one pass draw once.
void new_mini_report(HDC dc);
// The page of the current selection (caption, flags, lines, direct items); also sets
// fEnableFull and fEnableDisplay.
void build_mini_report(MiniPage* page);
// Draws a page on the grid of a client rectangle: light grey fill, direct items, buffer lines.
void draw_mini_page(HDC dc, const RECT* client, const MiniPage* page);

// "<side> <object noun>, <id>".
char* get_mini_title_bar(char* out, size_t size, int side, char letter, int groupFlag, const char* id);

// --- Page building ---------------------------------------------------------------------------
void init_mini_report(MiniPage* page);
// Writes a buffer line (0..7), cut at 40 characters; other lines are ignored.
void mini_line(MiniPage* page, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Adds a direct item drawn with digit boxes, cut at 40 characters.
void mini_direct(MiniPage* page, int column, int line, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
// "Speed: %d kts   Course: %d degrees" into a buffer line.
void DoCourseLine(MiniPage* page, int line, int speed, int course);
// The damage text of a unit; the other-damage lines are drawn from line + 1 on and
// NextStaticLine becomes the line after them.
char* print_damage(MiniPage* page, const Unit* unit, int line, char* text, size_t size);
// Aircraft aboard on NextStaticLine and the line below (listFlag: the unit and those after it).
void print_plane_status(MiniPage* page, const Unit* unit, int listFlag);
void count_all_planes(const Unit* unit, int listFlag, uint16_t* airPlanes, uint16_t* airHelos,
                      uint16_t* readyPlanes, uint16_t* readyHelos, uint16_t* planes, uint16_t* helos);
void count_all_showing_ships(const Group* group, uint16_t* ships, uint16_t* subs, uint16_t* damagedShips,
                             uint16_t* damagedSubs);
void first_two_lines_mini_unit(MiniPage* page, const Unit* unit);
void air_unit_mini(MiniPage* page, const Unit* unit);
void vessel_unit_mini(MiniPage* page, const Unit* unit);
// Whether the unit's (or group's) side is the player's.
bool mini_friendly(const Unit* unit);
// The band name of a band (empty beyond the 17 bands), and its first word in five places.
const char* mini_band_name(int band);
char* mini_band_word(char* out, size_t size, int band);

// --- Drawing ---------------------------------------------------------------------------------
// Draws text at a grid position with each run of digits inverted; Title_ without the boxes.
void move_draw_string(HDC dc, int column, int line, const char* text);
void Title_move_draw_string(HDC dc, int column, int line, const char* text);
// Boxes of the digit runs of a text drawn at (x, y): from the start of the character before a
// run (the text's start for a run at the start) to the end of the character after it, one text
// line high. extent(ctx, text, n) is the size of the first n characters. Returns how many.
using MiniTextExtent = SIZE (*)(void* ctx, const char* text, int count);
int digit_box_rects(const char* text, int x, int y, MiniTextExtent extent, void* ctx, RECT* out, int max);
