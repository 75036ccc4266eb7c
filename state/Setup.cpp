/*
 * Holds the projection and map-extent globals, starting with 1:1 divisors and a zero height.
 */
#include "state/Setup.h"

int32_t cone_constant24 = 0;
int32_t cone_constant = 0;
int32_t p0 = 0;
int32_t origin_lon = 0;
int32_t origin_x17 = 0;
int32_t origin_y17 = 0;
int32_t map_x_div = 16384;
int32_t map_y_div = 16384;
int32_t p_table[kPTableCount] = {};

int32_t max_x = 2048;
int32_t max_y = 0;
