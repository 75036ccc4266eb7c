// The video window: plays a movie file full screen (QtMultimedia) and tells its parent when it
// stops (MCIWNDM_NOTIFYMODE, mode MCI_MODE_STOP). A key or a click stops it. A file that is
// missing or cannot be played reports "stopped" at once.
#pragma once

#include "platform/WinTypes.h"

constexpr DWORD MCIWNDF_NOAUTOSIZEWINDOW = 0x0001;
constexpr DWORD MCIWNDF_NOPLAYBAR = 0x0002;
constexpr DWORD MCIWNDF_NOAUTOSIZEMOVIE = 0x0004;
constexpr DWORD MCIWNDF_NOMENU = 0x0008;
constexpr DWORD MCIWNDF_NOTIFYMODE = 0x0100;
constexpr DWORD MCIWNDF_NOTIFYPOS = 0x0200;
constexpr DWORD MCIWNDF_NOTIFYSIZE = 0x0400;
constexpr DWORD MCIWNDF_NOTIFYMEDIA = 0x0800;
constexpr DWORD MCIWNDF_NOTIFYERROR = 0x1000;
constexpr DWORD MCIWNDF_NOTIFYALL = 0x1F00;
constexpr DWORD MCIWNDF_NOOPEN = 0x8000;

constexpr UINT MCIWNDM_NOTIFYMODE = WM_USER + 200;  // wParam the video window, lParam the mode
constexpr LPARAM MCI_MODE_NOT_READY = 524;
constexpr LPARAM MCI_MODE_STOP = 525;
constexpr LPARAM MCI_MODE_PLAY = 526;
constexpr LPARAM MCI_MODE_OPEN = 530;

inline LPCSTR const MCIWND_WINDOW_CLASS = "MCIWndClass";

// A child (or pop-up) window of parent for the file (found without regard to case).
HWND MCIWndCreate(HWND parent, HINSTANCE inst, DWORD style, LPCSTR file);
// "play", "play fullscreen", "stop", "close"; 0 on success.
LONG MCIWndSendString(HWND video, LPCSTR command);
void MCIWndDestroy(HWND video);
