// Test support for the doctrine: one-type groups of afloat units with a top speed, placed at a
// planning range from another group, and contacts held exactly.
#pragma once

#include "tests/combat/WeaponsFixture.h"

namespace doctrine_groups {

class DoctrineGroups : public weapons_fixture::Weapons {
 protected:
  // A group of units of its own type at (lat, 0), each with damage points and a top speed.
  static Group* Make(char type, uint8_t side, int16_t maxKts = 30, int units = 1, int32_t lat = kSliver90 / 2) {
    Group* g = test_records::MakeGroup(type, lat, side);
    for (int i = 0; i < units; ++i) {
      Unit* u = test_records::MakeUnit(g, type);
      u->DamagePoints = 100;
      u->MaxSpeed = maxKts;
    }
    g->MaxSpeed = maxKts;
    return g;
  }
  // Moves the group and its units to tenths of nm from the other group along a course.
  static void PlaceFrom(Group* g, const Group* from, int tenths, int32_t course = kSliver180) {
    weapons_fixture::PositionAt(from->Lat, from->Lon, tenths, course, &g->Lat, &g->Lon);
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      u->Lat = g->Lat;
      u->Lon = g->Lon;
    }
  }
  // A contact the other side holds exactly.
  static void Detected(Group* g) {
    g->Known = 2;
    for (Unit* u = g->Units; u; u = u->GroupNext) u->Contact = 2;
  }
};

}  // namespace doctrine_groups
