// The Group and Unit map windows: their window procedures, captions with zoom boxes, zooming,
// scrolling, centring, picking groups and units with the mouse, range and bearing between two
// clicks, the rubber band of the path editor, and clicks handed to an open picker.
#pragma once

#include <cstdint>

#include "platform/Win.h"

struct Group;
struct Unit;

inline constexpr int kUnitMenuItem = 40042;  // "&Unit"

// Click memory for range and bearing (longitude and colatitude in slivers).
extern int32_t NewGroupX, NewGroupY, LastGroupX, LastGroupY;
extern int32_t NewUnitX, NewUnitY, LastUnitX, LastUnitY;
extern uint8_t LastClickGroup, LastClickUnit;
extern const int16_t UnitXoff, UnitYoff;  // hit tolerance in pixels
extern uint8_t UnitWindowOpen, UnitWindowWasOpen;
extern uint8_t fGroupActive, fUnitActive;
extern int16_t xGroupOffset;
extern int16_t crossX, crossY;
// Select modes of the pickers: while one is set, a click on the Group map goes to hwndModeless.
extern uint8_t InGroupSelect, InPatrolSelect, InBOAttack;

LRESULT GroupWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT UnitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void Group_OnNCPaint(HWND hwnd, HRGN region);
void Unit_OnNCPaint(HWND hwnd, HRGN region);
void DrawZoomBoxes(HWND hwnd, HDC dc, int16_t scale, const char* title);
void Group_OnNCLButtonDown(HWND hwnd, BOOL dbl, int x, int y, UINT hit);
void Unit_OnNCLButtonDown(HWND hwnd, BOOL dbl, int x, int y, UINT hit);
// A caption click at window coordinates (x, y).
void HandleTitleBar(HWND hwnd, int x, int y, int16_t scale);
// The caption box of zoom box i (0 = "1x") of a map window, in window coordinates; hit: the
// layout used for clicks (the last Group box is narrower than drawn).
RECT ZoomBoxRect(HWND hwnd, int i, bool hit);
// The Group window's centre button and the Unit window's "Lock" box, in window coordinates.
RECT CentreButtonRect(HWND hwnd);
RECT LockBoxRect(HWND hwnd);

void ZoomActiveWindow(int16_t step);
void CenterWindow();
void CenterGroupWindow(int16_t force);
void CenterUnitWindow(Unit* unit, int16_t force);
void FixOurTacWindow();
int16_t DoAnyScroll(int16_t amount, int16_t directions);
void Group_OnHScroll(HWND hwnd, HWND control, UINT code, int pos);
void Group_OnVScroll(HWND hwnd, HWND control, UINT code, int pos);
void Unit_OnHScroll(HWND hwnd, HWND control, UINT code, int pos);
void Unit_OnVScroll(HWND hwnd, HWND control, UINT code, int pos);
Group* FindGroup(int16_t x, int16_t y);
Unit* FindUnit(int16_t x, int16_t y);
void Group_OnLButtonDown(HWND hwnd, BOOL dbl, int x, int y, UINT keys);
void Group_OnMouseMove(HWND hwnd, int x, int y, UINT keys);
void Group_OnLButtonUp(HWND hwnd, int x, int y, UINT keys);
void Group_OnRButtonDown(HWND hwnd, BOOL dbl, int x, int y, UINT keys);
void Unit_OnRButtonDown(HWND hwnd, BOOL dbl, int x, int y, UINT keys);
void Unit_OnLButtonDown(HWND hwnd, BOOL dbl, int x, int y, UINT keys);
void Unit_OnSize(HWND hwnd, UINT state, int width, int height);
void Group_OnGetMinMaxInfo(HWND hwnd, MINMAXINFO* info);
void DrawCrossHairs();
// The range-and-bearing text of the message line between two positions (colatitude, longitude).
void RangeBearingText(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2, char* out, size_t size);
