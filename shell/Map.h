// Input of the Group and Unit map windows.
#pragma once

#include "platform/Win.h"

LRESULT GroupWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UnitWndProc(HWND, UINT, WPARAM, LPARAM);
void Unit_OnSize(HWND hwnd, UINT state, int width, int height);
void FixOurTacWindow();
