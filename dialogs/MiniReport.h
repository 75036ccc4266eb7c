// The mini report of the current selection in the Reports window.
#pragma once

#include "platform/Win.h"

// Draws the mini report into dc; with no device context the Reports window is invalidated.
void new_mini_report(HDC dc);
