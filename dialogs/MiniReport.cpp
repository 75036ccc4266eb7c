// The mini report: caption and button states, the choice of page, the unit pages, the helpers
// every page shares, and the renderer of the text grid.
#include "dialogs/MiniReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dialogs/MiniReportPages.h"
#include "dialogs/ReportData.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MapWindows.h"
#include "sim/Movement.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/Records.h"

// Turns the current selection into a MiniPage and paints that page on a character grid.
// build_mini_report resets the page, sets caption and button flags, then lets the group or unit
// page for the type letter fill buffer lines and direct items; no drawing happens until the model
// is complete. new_mini_report carries the result to the window, either painting at once or
// invalidating. NextStaticLine is shared state: print_damage sets it and the depth and aircraft
// lines read it, so damage has to be built first. Details of other sides are withheld by testing
// bits of Known and Contact.
int32_t fEnableFull = 1, fEnableDisplay = 1;
int16_t start_x = 0;
int16_t NextStaticLine = 0;
const char blank_line[] = "                               ";  // 31 blanks

namespace {

// Truncates to size including the terminator, so every page text stays a valid string however long
// the formatted result is.
void vput(char* out, size_t size, const char* fmt, va_list args) {
  if (size == 0) return;
  std::vsnprintf(out, size, fmt, args);
}

bool is_base_letter(char t) { return t == 'a' || t == 'b' || t == 'c' || t == 'p'; }
bool is_vessel_letter(char t) { return t == 'C' || t == 'S' || t == 'U'; }

void disable_both(MiniPage* page) { page->enableFull = page->enableDisplay = 0; }

// 16-bit counting, wrapping as the counters' width does.
void bump(uint16_t* counter, unsigned by) { *counter = static_cast<uint16_t>(*counter + by); }

// The group page of a group's shown type; false when the type has none.
bool group_page(MiniPage* page, Group* g) {
  // The group's ShownType picks the page here, while unit_page goes by the unit's own Type.
  const char t = g->ShownType;
  if (t == 'A' || t == 'H') {
    air_group_mini(page, g);
  } else if (is_vessel_letter(t)) {
    vessel_group_mini(page, g);
  } else if (t == 'M' || t == 'T') {
    // The first unit stands for the whole group, and missile_mini adds up the salvos of those
    // behind it. An empty group gets no lines, but its buttons are disabled all the same.
    if (g->Units) missile_mini(page, g->Units, 1);
    disable_both(page);
  } else if (is_base_letter(t)) {
    // Only the first base unit in the chain is shown. If there is none the page stays without
    // lines, yet the result is still true, so the caption survives.
    for (Unit* u = g->Units; u; u = u->GroupNext)
      if (is_base_letter(u->Type)) {
        base_mini(page, u);
        break;
      }
  } else {
    // False makes build_mini_report wipe the page, caption included, and disable both buttons.
    return false;
  }
  return true;
}

// The unit page of a unit's type; false when the type has none.
bool unit_page(MiniPage* page, Unit* u) {
  const char t = u->Type;
  if (t == 'A' || t == 'H') {
    air_unit_mini(page, u);
  } else if (is_vessel_letter(t)) {
    vessel_unit_mini(page, u);
  } else if (t == 'M' || t == 'T') {
    missile_mini(page, u, 0);
    disable_both(page);
  } else if (is_base_letter(t)) {
    base_mini(page, u);
    // Only the display button goes off for a base unit; the full report stays available. The group
    // route to the same base page leaves both flags alone.
    page->enableDisplay = 0;
  } else {
    return false;
  }
  return true;
}

// Caption and enabling by the selection: the group unless a unit was clicked on it.
void caption_and_enabling(MiniPage* page, bool groupWindow, bool unitWindow) {
  Group* g = ActGroupPtr;
  Unit* u = ActUnitPtr;
  // A unit clicked while the group window is active moves the caption to the second branch, but
  // that branch then also needs a negative OpScale.
  if (groupWindow && !LastClickUnit && g) {
    // Another side's group needs bit 2 of Known for its buttons, unless ShowAllFlag is set.
    if (g->Side != FriendlySide && !(g->Known & 2) && !ShowAllFlag) disable_both(page);
    // The two id letters are copied because they need a terminator to be printed as a string.
    const char id[3] = {g->IdLetters[0], g->IdLetters[1], 0};
    get_mini_title_bar(page->caption, sizeof page->caption, g->Side, g->ShownType, 1, id);
  } else if ((unitWindow || (LastClickUnit && OpScale < 0)) && u) {
    // All three bits of 0x70 must be set: Known 0x30 still disables the buttons, 0x70 does not.
    if (!mini_friendly(u) && (u->Known & 0x70) != 0x70) disable_both(page);
    char id[8];
    GetUnitId(u, id);
    // A unit without a group passes side -1, which get_mini_title_bar turns into an empty side
    // name.
    get_mini_title_bar(page->caption, sizeof page->caption, u->Group ? u->Group->Side : -1, u->Type, 0, id);
  }
}

}  // namespace

// A null unit or one without a group counts as not friendly, so callers then take the restricted
// path.
bool mini_friendly(const Unit* unit) { return unit && unit->Group && unit->Group->Side == FriendlySide; }

const char* mini_band_name(int band) { return band >= 0 && band < kBandCount ? alt_band_str[band] : ""; }

char* mini_band_word(char* out, size_t size, int band) {
  const char* name = mini_band_name(band);
  const char* blank = std::strchr(name, ' ');
  // The length up to the first blank becomes the precision of the format below. The field width
  // only pads: a three-letter word gets two blanks, while a word longer than five letters is kept
  // whole.
  const int n = blank ? static_cast<int>(blank - name) : static_cast<int>(std::strlen(name));
  std::snprintf(out, size, "%-5.*s", n, name);
  return out;
}

char* get_mini_title_bar(char* out, size_t size, int side, char letter, int groupFlag, const char* id) {
  char noun[40];
  myGetObjectType(noun, letter, groupFlag);
  const char* sideName = side >= 0 && side < kSideNames ? SideName[side] : "";
  std::snprintf(out, size, "%s %s, %s", sideName, noun, id ? id : "");
  return out;
}

// Assigning a fresh page also sets both button flags back to 1 and the item count to 0, so flags
// must be cleared after this call, not before it.
void init_mini_report(MiniPage* page) { *page = MiniPage{}; }

void mini_line(MiniPage* page, int line, const char* fmt, ...) {
  if (line < 0 || line >= kMiniLines) return;
  va_list args;
  va_start(args, fmt);
  vput(page->lines[line], sizeof page->lines[line], fmt, args);
  va_end(args);
}

void mini_direct(MiniPage* page, int column, int line, const char* fmt, ...) {
  // Items beyond the 32nd are dropped silently. Unlike mini_line, the line number is not checked,
  // so an item may stand below the eight buffer lines.
  if (page->directCount >= kMiniDirectItems) return;
  MiniItem& item = page->direct[page->directCount++];
  item.column = static_cast<int16_t>(column);
  item.line = static_cast<int16_t>(line);
  item.boxed = true;
  va_list args;
  va_start(args, fmt);
  vput(item.text, sizeof item.text, fmt, args);
  va_end(args);
}

void DoCourseLine(MiniPage* page, int line, int speed, int course) {
  mini_line(page, line, "Speed: %d kts   Course: %d degrees", speed, course);
}

char* print_damage(MiniPage* page, const Unit* unit, int line, char* text, size_t size) {
  // Set before the early returns, so that callers find the line right below the damage text even
  // when no areas are listed.
  NextStaticLine = static_cast<int16_t>(line + 1);
  const bool base = is_base_letter(unit->Type);
  const bool sinking = is_sinking(unit);
  // Without all three low bits of Known, another side's vessel reveals only whether it is sinking.
  // Bases are exempt and go on to the figures.
  if (!mini_friendly(unit) && !base && (unit->Known & 7) < 7) {
    std::snprintf(text, size, "%s", sinking ? "Sinking" : "??  ");
    return text;
  }
  // This return also guards the division below against zero damage points.
  if (unit->DamagePoints <= 0) {
    std::snprintf(text, size, " 0 %%");
    return text;
  }
  if (sinking) {
    std::snprintf(text, size, "%s", base ? "Destroyed" : "Sinking");
    return text;
  }
  // The percentage is truncated: 25 damage on 80 points is 2500 / 80, shown as 31 %.
  std::snprintf(text, size, "%2d %%", int(int32_t(unit->Damage) * 100 / unit->DamagePoints));
  int current = line + 1;
  char buf[kMiniLineChars + 1] = "";
  for (int i = 0; i < 6 && current < kMiniLines; ++i) {
    if (!unit->Areas[i]) continue;
    const size_t used = std::strlen(buf), len = std::strlen(DamageAreas[i]);
    if (used == 0) {
      std::snprintf(buf, sizeof buf, "Other Damage - %s", DamageAreas[i]);
    } else if (len + used + 2 <= 30) {
      // The 2 stands for the comma and blank. With 20 characters used, an area name of 8 gives
      // exactly 30 and joins the line; one of 9 gives 31 and starts a new line.
      std::snprintf(buf + used, sizeof buf - used, ", %s", DamageAreas[i]);
    } else {
      mini_direct(page, 0, current++, "%s", buf);
      std::snprintf(buf, sizeof buf, "%s", DamageAreas[i]);
      if (current >= kMiniLines) buf[0] = 0;
    }
  }
  if (buf[0]) mini_direct(page, 0, current++, "%s", buf);
  // The callers place depth or aircraft lines from here, below however many lines the areas took.
  NextStaticLine = static_cast<int16_t>(current);
  return text;
}

void count_all_planes(const Unit* unit, int listFlag, uint16_t* airPlanes, uint16_t* airHelos,
                      uint16_t* readyPlanes, uint16_t* readyHelos, uint16_t* planes, uint16_t* helos) {
  *airPlanes = *airHelos = *readyPlanes = *readyHelos = *planes = *helos = 0;
  // With listFlag 0 the loop ends after the given unit. A null unit leaves all six counters at
  // zero.
  for (const Unit* u = unit; u; u = listFlag ? u->GroupNext : nullptr) {
    const char t = u->Type;
    // In a list walk only these types contribute aircraft aboard; a single unit is counted
    // whatever its type.
    const bool carrier = !listFlag || t == 'C' || t == 'S' || t == 'a' || t == 'b' || t == 'p';
    if (carrier) {
      for (const PlaneRec* p = u->Planes; p; p = p->Next) {
        const uint8_t* rec = report_record(p->Plane, kPlaneAnnex);
        if (!rec || (rec[47] != 'A' && rec[47] != 'H')) continue;
        const bool plane = rec[47] == 'A';
        bump(plane ? planes : helos, p->Count);
        // Ready aircraft are a subset of those aboard: a record of 4 with status bit 8 and one of
        // 6 without it give 10 landed and 4 ready.
        if (p->Status & 8) bump(plane ? readyPlanes : readyHelos, p->Count);
      }
    }
    // Airborne counts come only from a list walk, so they stay zero for a single unit.
    if (listFlag && u->Air && (t == 'A' || t == 'H')) bump(t == 'A' ? airPlanes : airHelos, u->Air->Count);
  }
}

void count_all_showing_ships(const Group* group, uint16_t* ships, uint16_t* subs, uint16_t* damagedShips,
                             uint16_t* damagedSubs) {
  *ships = *subs = *damagedShips = *damagedSubs = 0;
  if (!group) return;
  const bool enemy = group->Side != FriendlySide;
  for (const Unit* u = group->Units; u; u = u->GroupNext) {
    const bool ship = u->Type == 'S' || u->Type == 'C', sub = u->Type == 'U';
    if (!ship && !sub) continue;
    // Units of another side count only with a contact, except in a group whose type is a base
    // letter.
    if (!enemy || u->Contact != 0 || is_base_letter(group->Type)) bump(ship ? ships : subs, 1);
    if (u->Damage != 0) bump(ship ? damagedShips : damagedSubs, 1);
  }
}

void print_plane_status(MiniPage* page, const Unit* unit, int listFlag) {
  uint16_t airPlanes, airHelos, readyPlanes, readyHelos, planes, helos;
  count_all_planes(unit, listFlag, &airPlanes, &airHelos, &readyPlanes, &readyHelos, &planes, &helos);
  // Takes this line and the next but does not advance NextStaticLine, so anything placed after it
  // must choose its own line.
  const int line = NextStaticLine;
  if (planes || readyPlanes) mini_direct(page, 0, line, "Planes Landed: %2d  Ready: %2d", planes, readyPlanes);
  else mini_direct(page, 0, line, "%s", blank_line);
  if (helos || readyHelos) mini_direct(page, 0, line + 1, "Helos Landed:  %2d  Ready: %2d", helos, readyHelos);
  else mini_direct(page, 0, line + 1, "%s", blank_line);
}

void first_two_lines_mini_unit(MiniPage* page, const Unit* unit) {
  char a[48], b[48];
  if (!mini_friendly(unit)) {
    mini_line(page, 0, "%s", MakeTargetDescString(a, unit));
    return;
  }
  // Having a plane record for the class is what separates aircraft from the rest here, not the
  // type letter.
  if (report_record(unit->Class, kPlaneAnnex)) {
    mini_line(page, 0, "Class: %s, %s", GetUnitClass(a, unit), unit->Subtype < kACTypes ? ACType[unit->Subtype] : "");
    mini_line(page, 1, "Loadout: %s", unit->Mounts ? get_ac_mission(unit->Mounts->Mount) : "EMPTY");
    return;
  }
  // The precision bounds the read to the field, so a name that fills it without a terminator is
  // printed correctly.
  mini_line(page, 0, "Name: %.*s", int(sizeof unit->Name), unit->Name);
  // Two buffers are needed because both texts must exist at once when the line is formatted.
  mini_line(page, 1, "Class: %s, %s", GetUnitClass(a, unit), GetUnitType(b, unit));
}

void air_unit_mini(MiniPage* page, const Unit* unit) {
  const bool friendly = mini_friendly(unit);
  first_two_lines_mini_unit(page, unit);
  if (friendly || (unit->Contact & 2)) DoCourseLine(page, 2, unit->Speed, unit->Course);
  if (friendly || (unit->Known & 8)) {
    mini_line(page, 3, "Altitude:");
    mini_direct(page, 10, 3, "%s", mini_band_name(unit->Band));
  }
  const bool planes = unit->Type == 'A';
  mini_line(page, 4, "Total %s%s in Unit:", friendly ? "" : "Known ", planes ? "Planes" : "Helos");
  // The column follows the label's length: "Total Planes in Unit:" has 21 characters, so the
  // figure stands at 22, one less for "Helos" and six more for "Known ".
  if (unit->Air) mini_direct(page, (planes ? 22 : 21) + (friendly ? 0 : 6), 4, "%2d", unit->Air->Count);
}

void vessel_unit_mini(MiniPage* page, const Unit* unit) {
  const bool friendly = mini_friendly(unit);
  const bool seen = friendly || (unit->Contact & 2);
  first_two_lines_mini_unit(page, unit);
  if (seen) DoCourseLine(page, 2, unit->Speed, unit->Course);
  char damage[16];
  // This call must precede the depth and aircraft lines, which rely on the NextStaticLine it
  // leaves.
  mini_line(page, 3, "Damage: %s", print_damage(page, unit, 3, damage, sizeof damage));
  // The damaged areas are drawn by print_damage alone; NextStaticLine is the line after them.
  if (seen && unit->Type == 'U' && !is_sinking(unit) && NextStaticLine < kMiniLines) {
    mini_line(page, NextStaticLine, "Current Depth:");
    if (unit->Band == 8) mini_direct(page, 15, NextStaticLine, "Surfaced");
    else mini_direct(page, 15, NextStaticLine, "%-10s", mini_band_name(unit->Band));
  }
  // Depth is for submarines and aircraft for the others, so the two never compete for the same
  // line.
  if (friendly && unit->Type != 'U') print_plane_status(page, unit, 0);
}

void build_mini_report(MiniPage* page) {
  init_mini_report(page);
  const bool groupWindow = ActiveWindow == kGroupWindowActive;
  const bool unitWindow = ActiveWindow == kUnitWindowActive;
  // Runs before the page is chosen, because the pages can only clear the flags further and never
  // set them again.
  caption_and_enabling(page, groupWindow, unitWindow);
  if (groupWindow) {
    if (!ActGroupPtr || !group_page(page, ActGroupPtr)) {
      // Resetting drops the caption and any lines, but also re-enables the buttons, hence the
      // disabling that follows.
      init_mini_report(page);
      disable_both(page);
    }
  } else if (unitWindow) {
    if (!ActUnitPtr || !unit_page(page, ActUnitPtr)) {
      init_mini_report(page);
      disable_both(page);
    }
  }
  if (unitWindow) {
    page->plain[0] = true;
    page->plain[1] = ActUnitPtr && is_vessel_letter(ActUnitPtr->Type);
  }
  fEnableFull = page->enableFull;
  fEnableDisplay = page->enableDisplay;
}

// --- Drawing ---------------------------------------------------------------------------------

namespace {

// Adapts the device context to the extent callback, so that digit_box_rects itself depends on no
// drawing context.
SIZE dc_extent(void* ctx, const char* text, int count) {
  SIZE s = {0, 0};
  GetTextExtentPoint32(static_cast<HDC>(ctx), text, count, &s);
  return s;
}

// With start_x 20 and charWidth 8, column 10 lies at 20 + 11 x 8 = 108.
int grid_x(int column) { return start_x + (column + 1) * charWidth; }
int grid_y(int line) { return (line + 2) * charHeight; }

}  // namespace

int digit_box_rects(const char* text, int x, int y, MiniTextExtent extent, void* ctx, RECT* out, int max) {
  const int len = static_cast<int>(std::strlen(text));
  const int height = extent(ctx, text, len).cy;
  int n = 0;
  auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9'; };
  for (int i = 0; i < len && n < max;) {
    if (!digit(i)) {
      ++i;
      continue;
    }
    int end = i;
    while (end < len && digit(end)) ++end;
    // For "Ab 12 c" at 8 pixels a character, the run starts at index 3 and ends before 5: the left
    // edge is the width of 2 characters, 16, and the right edge that of 6, 48.
    const int left = i > 0 ? extent(ctx, text, i - 1).cx : 0;
    // A run at the end of the text is closed by a blank's width, as a run inside it is by the
    // character after it.
    const int right = end < len ? extent(ctx, text, end + 1).cx : extent(ctx, text, len).cx + extent(ctx, " ", 1).cx;
    out[n++] = RECT{x + left, y, x + right, y + height};
    // The character at end is known not to be a digit, so the scan can step over it.
    i = end + 1;
  }
  return n;
}

void Title_move_draw_string(HDC dc, int column, int line, const char* text) {
  TextOut(dc, grid_x(column), grid_y(line), text, static_cast<int>(std::strlen(text)));
}

void move_draw_string(HDC dc, int column, int line, const char* text) {
  Title_move_draw_string(dc, column, line, text);
  RECT boxes[kMiniLineChars];
  const int n = digit_box_rects(text, grid_x(column), grid_y(line), dc_extent, dc, boxes, kMiniLineChars);
  // Inverting flips pixels already drawn, so the text must come first. Inverting the same box
  // twice would undo it.
  for (int i = 0; i < n; ++i) InvertRect(dc, &boxes[i]);
}

void draw_mini_page(HDC dc, const RECT* client, const MiniPage* page) {
  // The fill covers the whole client area, since new_mini_report invalidates without erasing and
  // old text would otherwise remain.
  FillRect(dc, client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  // Puts the origin 16 characters left of the centre: a client 400 wide with charWidth 8 gives 200
  // - 128 = 72. The value is kept for later draws until something sets start_x to 0 again.
  if (start_x == 0) start_x = static_cast<int16_t>((client->left + client->right) / 2 - 16 * charWidth);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, RGB(0, 0, 0));
  for (int i = 0; i < page->directCount; ++i) {
    const MiniItem& item = page->direct[i];
    if (item.boxed) move_draw_string(dc, item.column, item.line, item.text);
    else Title_move_draw_string(dc, item.column, item.line, item.text);
  }
  for (int l = 0; l < kMiniLines; ++l) {
    if (!page->lines[l][0]) continue;
    if (page->plain[l]) Title_move_draw_string(dc, 0, l, page->lines[l]);
    else move_draw_string(dc, 0, l, page->lines[l]);
  }
  // The caller's device context gets back its colour, mode and font; the stock objects used need
  // no deletion.
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void new_mini_report(HDC dc) {
  MiniPage page;
  // Built before the window test, so the flags that the F and D keys obey are current even when
  // the window does not exist.
  build_mini_report(&page);
  if (!IsWindow(hwndMiniReport)) return;
  char shown[sizeof page.caption] = {};
  GetWindowText(hwndMiniReport, shown, sizeof shown);
  // The caption is set only when it differs, which avoids needless title bar repaints on frequent
  // calls.
  if (std::strcmp(shown, page.caption) != 0) SetWindowText(hwndMiniReport, page.caption);
  if (HWND full = GetDlgItem(hwndMiniReport, kCmdFull)) EnableWindow(full, page.enableFull ? TRUE : FALSE);
  if (HWND display = GetDlgItem(hwndMiniReport, kCmdDisplay)) EnableWindow(display, page.enableDisplay ? TRUE : FALSE);
  if (dc) {
    RECT client;
    GetClientRect(hwndMiniReport, &client);
    draw_mini_page(dc, &client, &page);
  } else {
    InvalidateRect(hwndMiniReport, nullptr, FALSE);
  }
}
