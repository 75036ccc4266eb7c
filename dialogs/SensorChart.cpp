/*
 * Draws a chart with one row per radar or sonar of a platform, its ranges turned into pixels on a
 * fixed scale. ReadSensorBars brings resident and disk records to the same units, draw_sensor_box
 * turns one sensor's values into bars, and draw_sensors places the rows and adds names and
 * captions. draw_sensor_labels adds the axes and legend separately and must be given the same
 * chart rectangle and kind to match the rows. Text metrics such as charWidth and charHeight are
 * shared globals that set the whole layout.
 */
#include "dialogs/SensorChart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "combat/Acoustic.h"
#include "dialogs/ReportData.h"
#include "shell/GameSetup.h"
#include "state/BattlesetDatabase.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Records.h"

namespace {

// Chart scales: a radar segment of range x W / 15000 (three of them span 500 nm), a sonar bar
// of range x W / 1250 (125 nm across), ranges in tenths.
constexpr int64_t kRadarScale = 15000;
constexpr int64_t kSonarScale = 1250;
// A radar that records no range but has this search bit stands in with 25 nm.
constexpr uint8_t kStandInBit = 32;
constexpr int kStandInRange = 250;

const COLORREF kBarColor[3] = {RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 255)};

// The product is formed in 64 bits and the quotient cut to whole pixels. At width 600, 250 tenths
// give 250 * 600 / 15000 = 10 pixels on the radar scale and 120 on the sonar scale.
int32_t Scaled(int64_t tenths, int width, int64_t scale) { return int32_t(tenths * width / scale); }

void Bar(HDC dc, int left, int top, int right, int bottom, int color) {
  HBRUSH brush = CreateSolidBrush(kBarColor[color]);
  HGDIOBJ old = SelectObject(dc, brush);
  Rectangle(dc, left, top, right, bottom);
  // The brush must be out of the device context before it is deleted. The outline comes from
  // whatever pen the caller has selected.
  SelectObject(dc, old);
  DeleteObject(brush);
}

void Text(HDC dc, int x, int y, const char* text) { TextOut(dc, x, y, text, int(std::strlen(text))); }

int TextWidth(HDC dc, const char* text) {
  SIZE s{};
  GetTextExtentPoint32(dc, text, int(std::strlen(text)), &s);
  return s.cx;
}

// Draws the zone boxes of one sonar bar; returns the left edge of the first box drawn, or -1.
int ZoneBoxes(HDC dc, int x, int y, int width, int zones, int32_t range, bool labels, bool draw) {
  int first = -1;
  if (CzRange < 1) return first;
  for (int k = 1; k <= zones; ++k) {
    const int32_t nearNm = k * CzRange - CzWidth, farNm = k * CzRange + CzWidth;
    // A zone that begins short of the bar's own end is skipped. With CzRange 30, CzWidth 3 and a
    // range of 280 tenths, zone 1 starts at 270 and is dropped, while zone 2 is drawn from 57 to
    // 63 nm.
    if (int64_t{nearNm} * 10 < range) continue;
    const int left = x + Scaled(int64_t{nearNm} * 10, width, kSonarScale);
    const int right = x + Scaled(int64_t{farNm} * 10, width, kSonarScale);
    // Recorded before the draw test, so a call with draw false only measures where the first box
    // would start.
    if (first < 0) first = left;
    if (!draw) continue;
    Bar(dc, left, y, right, y + charHeight, 2);
    if (labels) {
      char label[16];
      std::snprintf(label, sizeof label, "%d", k * CzRange);
      Text(dc, right + charWidth, y, label);
    }
  }
  return first;
}

// One sonar bar with its range text and zone boxes.
void SonarBar(HDC dc, int x, int y, int width, int32_t range, int color, int zones, bool first) {
  if (range > 0) {
    const int end = x + Scaled(range, width, kSonarScale);
    Bar(dc, x, y, end, y + charHeight, color);
    char text[16];
    get_range_str(text, range);
    // A measuring pass: the range text is left out when its estimated end would reach the first
    // zone box. The estimate allows one average width per character plus one for the gap, so five
    // characters at charWidth 8 end 48 pixels past the bar.
    const int box = zones > 0 ? ZoneBoxes(dc, x, y, width, zones, range, false, false) : -1;
    const int textEnd = end + int(std::strlen(text) + 1) * charWidth;
    if (box < 0 || textEnd < box) Text(dc, end + charWidth, y, text);
  }
  if (range > 0 && zones > 0) ZoneBoxes(dc, x, y, width, zones, range, first, true);
}

}  // namespace

int ChooseSensorKind(const uint16_t ids[kSensorSlots], int* radars, int* sonars) {
  int r = 0, s = 0;
  for (int i = 0; i < kSensorSlots; ++i) {
    if (ids[i] == kNoAnnex) continue;
    if (annex_kind(ids[i]) == kChartRadars) ++r;
    else if (annex_kind(ids[i]) == kChartSonars) ++s;
  }
  if (radars) *radars = r;
  if (sonars) *sonars = s;
  // A tie goes to radars, and so does a list with neither kind.
  return r >= s ? kChartRadars : kChartSonars;
}

void get_sensor_button_and_title(char* button, size_t buttonSize, char* caption, size_t captionSize, int kind,
                                 int diskFlag, const Unit* unit) {
  const bool radar = kind == kChartRadars;
  if (button && buttonSize) std::snprintf(button, buttonSize, "&%s", radar ? "Sonar" : "Radar");
  if (!caption || !captionSize) return;
  char type[32] = {}, name[64] = {};
  if (unit) {
    GetUnitType(type, unit);
    // The unit's own name is printed with its field size as the precision, so it need not be
    // null-terminated. Without a unit both strings stay empty and the caption ends after "for".
    if (diskFlag) GetUnitClass(name, unit);
    else if (unit->Group && unit->Group->Side == FriendlySide) std::snprintf(name, sizeof name, "%.*s", int(sizeof unit->Name), unit->Name);
    else MakeTargetDescString(name, unit);
  }
  std::string who = type;
  if (name[0]) who += (who.empty() ? "" : " ") + std::string(name);
  std::snprintf(caption, captionSize, " %s Report for %s ", radar ? "Radar" : "Sonar", who.c_str());
}

SensorBars ReadSensorBars(uint16_t id, int kind) {
  SensorBars b;
  if (id == kNoAnnex || annex_kind(id) != kind) return b;
  const bool disk = annex_is_disk(id);
  const uint8_t* rec = nullptr;
  if (disk) {
    // annex_disk_record is given no kind, so the kind is selected first.
    SetResidentDiskAnnex(kind);
    rec = annex_disk_record(id);
  } else {
    rec = annex_record(id);
  }
  if (!rec) return b;
  if (kind == kChartRadars) {
    // The disk radar record has its range and search bits two bytes earlier than the resident one:
    // offsets 0 and 2 against 2 and 4.
    const int32_t range = annex_u16(rec, disk ? 0 : 2);
    const uint8_t bits = rec[disk ? 2 : 4];
    b.radar = (bits & kStandInBit) && range == 0 ? kStandInRange : range;
  } else if (kind == kChartSonars) {
    if (disk) {
      // The disk record keeps whole miles; a range whose percentage is 0 is not usable.
      b.active = rec[5] ? int32_t{annex_u16(rec, 0)} * 10 : 0;
      b.passive = rec[6] ? int32_t{annex_u16(rec, 2)} * 10 : 0;
      b.zones = rec[4];
    } else {
      // Resident ranges are used as tenths already, so 120 here equals 12 in a disk record.
      b.active = annex_u16(rec, 2);
      b.passive = annex_u16(rec, 4);
      b.zones = rec[6];
    }
  }
  return b;
}

RECT SensorChartRect(const RECT& item) {
  RECT r = item;
  // The left margin holds the sensor names. The bottom margin holds the scale and, from two lines
  // below the axis, the legend, which ends exactly at the item's edge.
  r.left += 22 * charWidth;
  r.bottom -= 3 * charHeight;
  return r;
}

int draw_sensor_box(HDC dc, const RECT* chart, int x, int y, uint16_t id, int kind) {
  const SensorBars b = ReadSensorBars(id, kind);
  const int width = int(chart->right - chart->left) - charWidth;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  int result = 1;
  if (kind == kChartRadars) {
    // Each segment is a third of the radar's range. At width 600 a range of 2500 tenths (250 nm)
    // gives three segments of 100 pixels, 300 in all, half of the 500 nm scale.
    const int seg = Scaled(b.radar, width, kRadarScale);
    for (int i = 0; i < 3; ++i) Bar(dc, x + i * seg, y, x + (i + 1) * seg, y + charHeight, i);
    char text[16];
    get_range_str(text, b.radar);
    Text(dc, x + 3 * seg + charWidth, y, text);
  } else {
    // The active bar goes on the line below the passive one. Both have the same zones, so only the
    // passive line carries the distance labels.
    SonarBar(dc, x, y, width, b.passive, 0, b.zones, true);
    SonarBar(dc, x, y + charHeight, width, b.active, 1, b.zones, false);
    // Tells draw_sensors to caption the row as passive only, whatever its status above 2.
    if (b.active == 0) result = 0;
  }
  SelectObject(dc, oldPen);
  return result;
}

void draw_sensors(HDC dc, const RECT* chart, int kind, const uint16_t ids[kSensorSlots], const uint8_t* status,
                  int rows) {
  // Also keeps the row height below from dividing by zero.
  if (rows <= 0 || !ids) return;
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const int h = int(chart->bottom - chart->top) / rows;
  // Centres the first text line in its row: a chart 300 high with 3 rows has h = 100, and at
  // charHeight 16 the text starts 42 below the top.
  int y = int(chart->top) + h / 2 - charHeight / 2;
  int drawn = 0;
  for (int slot = 0; slot < kSensorSlots && drawn < rows; ++slot) {
    // Slots of the other kind take up no row, so status is indexed by slot and not by the row
    // drawn.
    if (ids[slot] == kNoAnnex || annex_kind(ids[slot]) != kind) continue;
    char name[40];
    get_sensor_name(name, ids[slot]);
    Text(dc, cw1, y, name);
    // Without a status list 5 stands in, so the bars are drawn, but the captions stay off because
    // they need the list. A status of 0 leaves just the name.
    const int s = status ? status[slot] : 5;
    if (s > 2) {
      const int box = draw_sensor_box(dc, chart, int(chart->left), y, ids[slot], kind);
      if (status) {
        const char* caption = box == 0  ? "*** PASSIVE ONLY ***"
                              : s >= 5  ? "*** ACTIVE ***"
                              : kind == kChartSonars ? "*** ACTIVE OFF ***"
                                                     : "*** TURNED OFF ***";
        Text(dc, cw1, y + charHeight + 2, caption);
      }
    } else if (s == 1 || s == 2) {
      Text(dc, int(chart->left) + cwhalf, y, s == 1 ? "*** DESTROYED ***" : "*** DAMAGED ***");
    }
    ++drawn;
    y += h;
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
}

void draw_sensor_labels(HDC dc, const RECT* chart, int kind) {
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const int left = int(chart->left), bottom = int(chart->bottom), width = int(chart->right - chart->left);
  MoveToEx(dc, left, int(chart->top), nullptr);
  LineTo(dc, left, bottom);
  LineTo(dc, int(chart->right), bottom);

  const bool radar = kind == kChartRadars;
  const int tick = charHeight / 4;
  for (int i = 1; i <= 5; ++i) {
    const int x = left + i * width / 5;
    MoveToEx(dc, x, bottom, nullptr);
    LineTo(dc, x, bottom + tick);
    char label[8];
    std::snprintf(label, sizeof label, "%d", radar ? 100 * i : 25 * i);
    const int w = TextWidth(dc, label);
    // The last label ends at its tick instead of being centred on it, so it does not run past the
    // chart's right edge.
    Text(dc, i == 5 ? x - w : x - w / 2, bottom + tick, label);
  }
  Text(dc, left, bottom + tick, "NM");

  // The words follow the order of kBarColor, since the legend boxes below use the same index for
  // colour and word.
  const char* const words[3] = {radar ? "V SMALL" : cPassive, radar ? "SMALL" : cActive, radar ? "LARGE" : "CZ"};
  const int y = bottom + 2 * charHeight;
  if (radar) Text(dc, left - 8 * charWidth, y, "Target:");
  int sum = 0;
  for (const char* w : words) sum += TextWidth(dc, w);
  const int n = 3;
  // The three boxes share what the words and ten character widths of gaps leave. With width 600,
  // words of 150 and charWidth 8 each box is (600 - 150 - 80) / 3 = 123 wide; the minimum of 1
  // covers a chart too narrow for the words.
  const int box = std::max(1, (width - sum - (4 * n - 2) * charWidth) / n);
  int x = left;
  for (int i = 0; i < n; ++i) {
    Bar(dc, x, y, x + box, y + charHeight, i);
    const int wx = x + box + charWidth / 4;
    Text(dc, wx, y, words[i]);
    x = wx + TextWidth(dc, words[i]) + 4 * charWidth;
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
}
