// The range chart of a platform's radars or sonars (owner-drawn item 1043 of the unit displays):
// one row per sensor of the shown kind with its name and range bars to a fixed scale, zone
// boxes for sonars, status captions, and below the bars the scale and a colour legend.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Win.h"

struct Unit;

constexpr int kSensorSlots = 6;
constexpr int kChartRadars = 10;  // annex kind of radars, the chart's kind flag
constexpr int kChartSonars = 11;

// Counts the radars and sonars of a sensor list (slots of other kinds or none count for
// neither) and returns the kind the chart shows first: radars when there are at least as many
// radars as sonars.
int ChooseSensorKind(const uint16_t ids[kSensorSlots], int* radars, int* sonars);

// The dialog caption " Radar Report for <type> <name> " (or Sonar) and the toggle's text, which
// names the other kind. A database class (diskFlag) is named by its class name, a friendly unit
// by its own name, an enemy by its contact description.
void get_sensor_button_and_title(char* button, size_t buttonSize, char* caption, size_t captionSize, int kind,
                                 int diskFlag, const Unit* unit);

// The rows: names, bars and, with a status list (Unit.SensorState values per slot), captions.
void draw_sensors(HDC dc, const RECT* chart, int kind, const uint16_t ids[kSensorSlots], const uint8_t* status,
                  int rows);
// One sensor's bars with their left end at x, on the line starting at y. 0 for a sonar without
// an active range, else 1.
int draw_sensor_box(HDC dc, const RECT* chart, int x, int y, uint16_t id, int kind);
// Axes, scale and legend.
void draw_sensor_labels(HDC dc, const RECT* chart, int kind);

// What the bars of one sensor stand for, read from its record (resident or disk): a radar's
// range in tenths of nm (the stand-in range of a radar that records none), a sonar's passive and
// active ranges in tenths and its zone count. Nothing in the record is changed.
struct SensorBars {
  int32_t radar = 0;
  int32_t passive = 0;
  int32_t active = 0;
  int zones = 0;
};
SensorBars ReadSensorBars(uint16_t id, int kind);
// The chart rectangle of an owner-drawn item: less 22 average character widths at the left and
// 3 line heights at the bottom.
RECT SensorChartRect(const RECT& item);
