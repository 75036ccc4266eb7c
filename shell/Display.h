// Map viewports and the drawing pipeline: view centres and extents of the Group and Unit
// windows, and the repaint entry points.
#pragma once

#include <cstdint>

#include "platform/Win.h"

extern int16_t op_map_midx, op_map_midy;   // Group window centre, map pixels
extern int32_t tac_map_midx, tac_map_midy; // Unit window centre, map units
extern int32_t MaxX2, MaxY2;               // map extent in map units
extern RECT GroupMapBits;
extern int16_t op_win_maxx, op_win_maxy, op_win_midx, op_win_midy;  // Group window drawing area                  // the Group window's land bitmap bounds

void InitDisplayOp();
void InitDisplayTac();
void RedrawEntireScreen();
void CleanUpAfterStaff();
void InitAndDisplayOp();
