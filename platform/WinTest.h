// The layer's test API: a replaceable clock, input injection through the real Qt path, and
// reading back window trees, texts and pixels.
#pragma once

#include <functional>
#include <string>

#include "platform/Win.h"

// The clock: fake time starts at startMs and moves only when told (or by `step` per read).
void WinTestUseFakeClock(DWORD startMs);
void WinTestSetClock(DWORD ms);
void WinTestAdvanceClock(DWORD ms);
void WinTestSetClockAutoAdvance(DWORD step);
void WinTestUseRealClock();

// Runs whenever a loop of the layer waits for input (GetMessage, modal loops, menu tracking,
// move and scroll tracking): a script injects its next input here. NULL removes it.
void WinTestSetIdleHook(std::function<void()> hook);

// Mouse input sent as Qt events to the window's widget (so it takes the real input path).
// Coordinates are relative to the window's top-left corner (window coordinates), so clicks on
// the caption and borders are possible. kind: WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN,
// WM_RBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDBLCLK (the second press of a double click).
// keys: MK_SHIFT | MK_CONTROL.
BOOL WinTestMouse(HWND hwnd, UINT kind, int x, int y, WPARAM keys = 0);
// A turn of the mouse wheel over window coordinates (x, y): delta in WHEEL_DELTA units of 120
// per notch, positive away from the user.
BOOL WinTestWheel(HWND hwnd, int x, int y, int delta);
// A left click at client coordinates.
BOOL WinTestClick(HWND hwnd, int x, int y, WPARAM keys = 0);
// A key (virtual-key code) with FSHIFT / FCONTROL / FALT modifiers, pressed or released.
BOOL WinTestKey(int vk, BYTE modifiers, bool down);
BOOL WinTestKeyPress(int vk, BYTE modifiers = 0);
// Types 8-bit text as key presses (letters, digits, space and punctuation).
BOOL WinTestType(const char* text);
// Clicks an item of the menu that is open (menu bar pop-up or TrackPopupMenu); FALSE when no
// menu is open or the item is not in it.
BOOL WinTestClickMenuItem(UINT id);
// Clicks a top-level item of the window's menu bar (opens its pop-up).
BOOL WinTestClickMenuBar(HWND hwnd, int position);
bool WinTestMenuOpen();

// One line per window: class, "text", window rectangle, client size, flags; children indented.
std::string WinTestDescribe(HWND root);
// The colour at window coordinates of the window's retained surface.
COLORREF WinTestPixel(HWND hwnd, int x, int y);
// Renders the window (with its children, menu bar and controls) and saves it as PNG.
BOOL WinTestSaveWindowPng(HWND hwnd, const char* path);
// A memory DC on a 32-bit bitmap that also logs each drawing call made on it, one line each:
// "Rectangle 2,2,6,5 pen=solid/1/#0000ff brush=#c0c0c0 rop2=13", "TextOut 4,4 \"Hi\" ...".
// Delete it with DeleteDC.
HDC WinTestCreateRecordingDC(int width, int height);
std::string WinTestTakeRecording(HDC hdc);  // the lines so far (and clears them)

// Folder for test output (SEAVANE_TEST_OUTPUT when set, else the temporary folder).
std::string WinTestOutputPath(const char* fileName);
