// Display names and labels: unit ids, class, type and weapon names, aircraft batch words,
// contact descriptions and target lines, detection method labels.
//
// Every function that fills a buffer takes its capacity (the array overloads deduce it), never
// writes past it, and returns the buffer. Texts are 8-bit bytes of the program's character
// set, in which 0xAD is the degree sign; the platform maps them when drawing.
#pragma once

#include <cstddef>
#include <cstdint>

struct Unit;
struct Group;
struct PlaneRec;

// When set, every contact is described and placed as if fully known.
extern bool ShowAllFlag;

constexpr int kBandCount = 17;
constexpr uint8_t kDegreeByte = 0xAD;
// Altitude and depth band names, deepest first.
extern const char alt_band_str[kBandCount][10];

char* GetUnitId(const Unit* unit, char* buf, size_t size);
char* get_range_str(char* buf, size_t size, int tenths);
const char* get_ac_stype(const PlaneRec* plane);
const char* get_ac_status(uint8_t status);
const char* get_ac_mission(uint16_t loadout);
char* get_weapon_name(char* buf, size_t size, uint16_t weapon);
char* get_sensor_name(char* buf, size_t size, uint16_t sensor);
char* GetUnitClass(char* buf, size_t size, const Unit* unit);
char* GetUnitType(char* buf, size_t size, const Unit* unit);
const char* GetObjectName(char letter);
char* myGetObjectType(char* buf, size_t size, char letter, int group);
char* GetContactType(char* buf, size_t size, const Unit* unit);
char* GetUnitSize(char* buf, size_t size, const Unit* unit);
char* MakeTargetDescString(char* buf, size_t size, const Unit* unit);
char* MakeTargetString(char* buf, size_t size, const Group* group, const Unit* unit);
char* GetGroupTarget(char* buf, size_t size, const Group* group);
// Null when the method has none of the labelled bits.
const char* GetSensorLabel(uint16_t method, int index);

template <size_t N> char* GetUnitId(const Unit* u, char (&b)[N]) { return GetUnitId(u, b, N); }
template <size_t N> char* get_range_str(char (&b)[N], int t) { return get_range_str(b, N, t); }
template <size_t N> char* get_weapon_name(char (&b)[N], uint16_t w) {
  return get_weapon_name(b, N, w);
}
template <size_t N> char* get_sensor_name(char (&b)[N], uint16_t s) {
  return get_sensor_name(b, N, s);
}
template <size_t N> char* GetUnitClass(char (&b)[N], const Unit* u) { return GetUnitClass(b, N, u); }
template <size_t N> char* GetUnitType(char (&b)[N], const Unit* u) { return GetUnitType(b, N, u); }
template <size_t N> char* myGetObjectType(char (&b)[N], char l, int g) {
  return myGetObjectType(b, N, l, g);
}
template <size_t N> char* GetContactType(char (&b)[N], const Unit* u) {
  return GetContactType(b, N, u);
}
template <size_t N> char* GetUnitSize(char (&b)[N], const Unit* u) { return GetUnitSize(b, N, u); }
template <size_t N> char* MakeTargetDescString(char (&b)[N], const Unit* u) {
  return MakeTargetDescString(b, N, u);
}
template <size_t N> char* MakeTargetString(char (&b)[N], const Group* g, const Unit* u) {
  return MakeTargetString(b, N, g, u);
}
template <size_t N> char* GetGroupTarget(char (&b)[N], const Group* g) {
  return GetGroupTarget(b, N, g);
}
