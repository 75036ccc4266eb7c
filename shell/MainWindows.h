// The program's window set: the frame with its command bar, MDI client and status bar (the
// message line), the Group, Unit, Reports and Strategic Map windows and their two panes.
#pragma once

#include <cstdint>

#include "platform/Win.h"

extern HWND hwndFullScreen, hwndMDIClient, hwndCommand, hwndMessage, hwndGroup, hwndUnit,
    hwndMiniReport, hwndUpperReport, hwndMenuScreen, hwndStrategicMap;
extern HWND hwndModeless;             // an open select mode or modeless sheet
extern HWND hwndOrdersDlg;            // the open path editor

extern HBITMAP hbmObjects, hbmMapExp, hbmSplash, hbmFire, hbmPattern, hbmOffscreen, hbm105;
extern uint8_t* pdibObjects;
extern BITMAPINFO* pbmiOffscreen;
extern void* pbitsOffscreen;
extern HPEN hpenYellow, hpenRed;

extern char szMessage[80];
extern int16_t fMessageCode;
extern uint32_t OldMessageTime;
extern RECT rcTimeComp;
extern int16_t iGroupSensorX, iUnitSensorX, iButtonsY;

// Command ids of the command bar and the Reports window.
inline constexpr int kCmdSlow = 1, kCmdFast = 2, kCmdIntercept = 3;
inline constexpr int kCmdFull = 1016, kCmdDisplay = 1017;

// Registers the classes and creates the windows; 0 at the first failure.
int DefineWindows();
LRESULT FullScreenWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CommandWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MenuScreenWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StrategicMapWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MiniReportWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpperReportWndProc(HWND, UINT, WPARAM, LPARAM);

// The message line: part 0 of the status bar. A text that follows the previous one within 20
// ticks waits 10 ticks first.
void MessageLine(const char* text, int16_t centre);
void ClearMsgLine();
void ShowTimeFactor(HDC dc);
// The readout's text for a time factor: " %2d sec " below 31, else " %2d min ".
void TimeFactorText(int32_t factor, char* out, size_t size);
void DisplayButtonRoutine();
void FullButtonReport();
void HandleStratMap(int x, int y);
// The green frame of the Group window's view in the strategic map pane.
RECT StrategicViewRect(int paneRight, int paneBottom, int groupWidth, int groupHeight);
// Places of the Reports window's buttons for a client size (Full, then Display).
void ReportButtonRects(int w, int h, int cx, int cy, RECT* full, RECT* display);
