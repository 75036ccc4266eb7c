// Test support: the test theatre, an equidistant conic on 49 degrees north, 0.80 nm per map
// pixel, central meridian 0, map 2048 x 1478 pixels (about 39 to 59 degrees north), and the
// projection values in force before it, to be put back.
#pragma once

#include <cstdint>
#include <cstring>

#include "state/BattlesetParameters.h"

namespace test_theatre {

struct Projection {
  int32_t cone24, cone, radius, x17, y17, lon, xdiv, ydiv, table[kPTableCount], width, height;

  static Projection Now() {
    Projection p{cone_constant24, cone_constant, p0, origin_x17, origin_y17, origin_lon, map_x_div,
                 map_y_div, {}, max_x, max_y};
    std::memcpy(p.table, p_table, sizeof p.table);
    return p;
  }
  void Use() const {
    cone_constant24 = cone24;
    cone_constant = cone;
    p0 = radius;
    origin_x17 = x17;
    origin_y17 = y17;
    origin_lon = lon;
    map_x_div = xdiv;
    map_y_div = ydiv;
    std::memcpy(p_table, table, sizeof table);
    max_x = width;
    max_y = height;
  }
};

// Puts the test theatre in force; returns what was in force before.
inline Projection Use() {
  const Projection before = Projection::Now();
  Projection t{12661926, 24730, 239071, 65536, 48180, 0, 16384, 16384, {}, 2048, 1478};
  for (int k = 0; k < kPTableCount; ++k) t.table[k] = 474271 - 4800 * k;
  t.Use();
  return before;
}

}  // namespace test_theatre
