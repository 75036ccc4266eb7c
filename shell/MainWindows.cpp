/*
 * Builds the program's window tree and answers its messages: a frame holding a command bar, a
 * status line and an MDI client, with the map and report windows inside that client. DefineWindows
 * registers the classes and creates parents before children; creating the frame runs FrameCreate,
 * which loads the pictures and makes the MDI client the later windows need. Layout follows from
 * size messages, while painting reads shared state such as rcTimeComp, SmallMapRect and
 * NewTimeFactor. Keys go to HandleChar, command-bar buttons mostly become commands to the frame,
 * and FrameDestroy releases the drawing objects and posts the quit message.
 */
#include "shell/MainWindows.h"

#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "dialogs/MiniReport.h"
#include "dialogs/StatusReports.h"
#include "dialogs/UnitDisplays.h"
#include "shell/PackedPictures.h"
#include "shell/MenuCommands.h"
#include "shell/MapDrawing.h"
#include "shell/MapKeys.h"
#include "shell/MapWindows.h"
#include "shell/Settings.h"
#include "shell/GameSetup.h"
#include "shell/DialogHelpers.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "sim/Movement.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/BattlesetParameters.h"
#include "state/BattlesetDatabase.h"

HWND hwndFullScreen, hwndMDIClient, hwndCommand, hwndMessage, hwndGroup, hwndUnit, hwndMiniReport,
    hwndUpperReport, hwndMenuScreen, hwndStrategicMap;
// While either handle is set, UpdateAllowed holds the simulation clock, so a dialog must clear its
// handle when it closes.
HWND hwndModeless, hwndOrdersDlg;

HBITMAP hbmObjects, hbmMapExp, hbmSplash, hbmFire, hbmPattern, hbmOffscreen, hbm105;
uint8_t* pdibObjects;
BITMAPINFO* pbmiOffscreen;
// Points into the memory of hbmOffscreen, so it is valid only as long as that bitmap exists and is
// not freed separately.
void* pbitsOffscreen;
HPEN hpenYellow, hpenRed;

char szMessage[80];
int16_t fMessageCode;
uint32_t OldMessageTime;
RECT rcTimeComp;
int16_t iGroupSensorX, iUnitSensorX, iButtonsY;

namespace {

constexpr DWORD kPushButton = 0;  // a plain push button
constexpr int kIconId = 102, kMenuId = 101, kPatternId = 116;

HFONT ButtonFont() { return static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)); }

// Size of a command-bar button for its text in the button font: 7/4 of the text height high, the
// text width plus 2/3 of that height wide.
SIZE ButtonSize(HWND hwnd, const char* text) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, ButtonFont());
  SIZE t;
  GetTextExtentPoint32(dc, text, int(std::strlen(text)), &t);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  SIZE s;
  // A text 40 wide and 16 high gives a height of 7 * 16 / 4 = 28 and a width of 40 + 56 / 3 = 58.
  s.cy = 7 * t.cy / 4;
  s.cx = t.cx + 2 * s.cy / 3;
  return s;
}

HWND MakeButton(HWND parent, const char* text, int id, int x, int y, SIZE size, bool visible) {
  // For a child window the menu argument carries the control id, which comes back in the low word
  // of wParam with WM_COMMAND.
  HWND b = CreateWindow("BUTTON", text, WS_CHILD | WS_CLIPSIBLINGS | kPushButton | (visible ? WS_VISIBLE : 0),
                        x, y, size.cx, size.cy, parent, reinterpret_cast<HMENU>(std::intptr_t(id)),
                        hInst, nullptr);
  if (b) SendMessage(b, WM_SETFONT, WPARAM(ButtonFont()), 0);
  return b;
}

void CreateCommandButtons(HWND bar) {
  int barHeight = 2 * charHeight;
  int x = 6;
  // Adds one button at x and returns its right edge; x itself moves 6 pixels further, ready for
  // the next button. The measured text height depends on the font and not on the words, so
  // iButtonsY comes out the same each time.
  auto place = [&](const char* text, int id, bool visible) {
    SIZE s = ButtonSize(bar, text);
    iButtonsY = int16_t((barHeight - s.cy) / 2);
    MakeButton(bar, text, id, x, iButtonsY, s, visible);
    int end = x + s.cx;
    x = end + 6;
    return end;
  };
  place("- Slow", kCmdSlow, true);
  // The gap of 6 already added becomes 8. If Slow ends at 60, the time box spans 68 to 108 and
  // Fast starts at 114.
  x += 8 - 6;
  SetRect(&rcTimeComp, x, 0, x + 40, barHeight);
  x += 40 + 6;
  int fastEnd = place("+ Fast", kCmdFast, true);
  int afterFast = x;
  place("Attack", 40008, false);
  place("Speed", 40009, false);
  place("Course", 40010, false);
  place("Formation", 40011, false);
  place("Ready Air", 40012, false);
  int launchEnd = place("Launch Air", 40013, false);
  iGroupSensorX = int16_t(launchEnd + 8);
  iUnitSensorX = int16_t(fastEnd + 8);
  // Intercept, and Sensors after it, go back to the place where Attack starts. They share that
  // strip with the group buttons, which is why all of these are created hidden: showing both sets
  // at once would overlap them.
  x = afterFast;
  place("Intercept", kCmdIntercept, false);
  x = afterFast;
  place("Sensors", 40016, false);
}

// The off-screen picture both maps draw into: bottom-up, 8 bits, the screen's full client size,
// with the game palette's colours and the twenty system colours in their places.
void CreateOffscreen() {
  pbmiOffscreen = static_cast<BITMAPINFO*>(NewPtr(sizeof(BITMAPINFO)));
  if (!pbmiOffscreen) return;
  BITMAPINFOHEADER& h = pbmiOffscreen->bmiHeader;
  h = BITMAPINFOHEADER{};
  h.biWidth = GetSystemMetrics(SM_CXFULLSCREEN);
  h.biHeight = GetSystemMetrics(SM_CYFULLSCREEN);
  h.biBitCount = 8;
  h.biClrUsed = 256;
  PALETTEENTRY entries[256] = {};
  if (hpalUnit) GetPaletteEntries(hpalUnit, 0, 256, entries);
  HDC screen = GetDC(nullptr);
  PALETTEENTRY system[256];
  GetSystemPaletteEntries(screen, 0, 256, system);
  // Indices 0 to 9 and 246 to 255 take the system's colours, and the 236 between them keep those
  // of hpalUnit. Without hpalUnit the middle entries stay zero, which is black.
  for (int i = 0; i < 10; ++i) entries[i] = system[i];
  for (int i = 246; i < 256; ++i) entries[i] = system[i];
  for (int i = 0; i < 256; ++i)
    pbmiOffscreen->bmiColors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  hbmOffscreen = CreateDIBSection(screen, pbmiOffscreen, DIB_RGB_COLORS, &pbitsOffscreen, nullptr, 0);
  ReleaseDC(nullptr, screen);
}

void FrameCreate(HWND hwnd) {
  hbmObjects = LoadDIB(hinstArt, 109, hpalUnit);
  // Picture 109 is held twice, as a bitmap and as a raw DIB in memory; FrameDestroy has to release
  // each in its own way.
  pdibObjects = LoadRawDIB(hinstArt, 109);
  hbmMapExp = LoadDIB(hinstArt, 110, hpalUnit);
  hbmSplash = LoadDIB(hinstArt, 111, hpalUnit);
  hbmFire = LoadDIB(hinstArt, 115, hpalUnit);
  hbmPattern = LoadDIB(hInst, kPatternId, nullptr);
  CreateOffscreen();
  ColorMatchDib(pdibObjects, hpalUnit);
  // A COLORREF keeps red in its low byte, so 0x00FFFF is red plus green, which is yellow, and
  // 0x0000FF is pure red.
  hpenYellow = CreatePen(PS_SOLID, 1, 0x00FFFF);
  hpenRed = CreatePen(PS_SOLID, 1, 0x0000FF);
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = nullptr;
  ccs.idFirstChild = 0;
  // Created with no size; FrameSize gives it its place once the heights of the command bar and the
  // status line are known.
  hwndMDIClient = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES,
                               0, 0, 0, 0, hwnd, nullptr, hInst, &ccs);
  hwndMessage = CreateStatusWindow(LONG(WS_CHILD | SBARS_SIZEGRIP), "", hwnd, 0);
}

void FrameSize(int w, int h) {
  // Starting at -1 with 2 added to each extent pushes the side and top borders just out of view
  // and leaves a client height of 2 * charHeight, the barHeight that CreateCommandButtons centres
  // its buttons in.
  if (IsWindow(hwndCommand)) MoveWindow(hwndCommand, -1, -1, w + 2, 2 * charHeight + 2, TRUE);
  int b = 0;
  if (IsWindow(hwndMessage)) {
    // The numbers are right edges, not widths; -1 runs the second part to the end of the bar.
    int parts[2] = {w - 6 * cw2, -1};
    SendMessage(hwndMessage, SB_SETPARTS, 2, LPARAM(parts));
    // A status bar places itself along the bottom of its parent when it gets WM_SIZE, so its
    // height is read only after this.
    SendMessage(hwndMessage, WM_SIZE, 0, 0);
    RECT r;
    GetWindowRect(hwndMessage, &r);
    b = r.bottom - r.top;
  }
  // With charHeight 16, h 600 and a status line of 20, the command bar ends at 33, where the
  // client area starts; that is 548 high and ends at 581, one row under the status line. Without a
  // status line b stays 0 and the client takes its room.
  if (IsWindow(hwndMDIClient))
    MoveWindow(hwndMDIClient, -1, 2 * charHeight + 1, w + 2, h - 2 * charHeight - b, TRUE);
}

void FrameDestroy() {
  // Comes first, while the child windows still exist: WM_DESTROY reaches a parent before its
  // children are destroyed.
  SaveWindowPositions();
  WinHelp(hwndFullScreen, "winsvan.hlp", HELP_QUIT, 0);
  // Handles are cleared as they are deleted, because painting and sizing code tests some of them
  // for null before use.
  for (HBITMAP* b : {&hbmBox, &hbmObjects, &hbmMapExp, &hbmSplash, &hbmFire, &hbmOffscreen, &hbmPattern})
    if (*b) {
      DeleteObject(*b);
      *b = nullptr;
    }
  FreeRawDIB(pdibObjects);
  pdibObjects = nullptr;
  FreeRawDIB(pdibMap);
  pdibMap = nullptr;
  // Only the header needs freeing here; the pixels went with hbmOffscreen in the loop above.
  DisposPtr(pbmiOffscreen);
  pbmiOffscreen = nullptr;
  pbitsOffscreen = nullptr;
  for (HPEN* p : {&hpenYellow, &hpenRed})
    if (*p) {
      DeleteObject(*p);
      *p = nullptr;
    }
  PostQuitMessage(0);
}

}  // namespace

// --- Placement rules ---------------------------------------------------------------------------------

POINT PicturePlace(int w, int h, int cw, int ch, int shift, bool* covers) {
  POINT p;
  *covers = w >= cw && h >= ch;
  // Shift counts only for a picture that covers the pane both ways. A 640 x 480 picture in an 800
  // x 600 pane is centred at (80, 60); one of 1000 x 300 does not cover it, so it goes to (-100,
  // 150) and loses both sides equally.
  if (*covers) {
    p.x = 0;
    p.y = shift;
  } else {
    p.x = (cw - w) / 2;
    p.y = (ch - h) / 2;
  }
  return p;
}

void TimeFactorText(int32_t factor, char* out, size_t size) {
  // 30 reads as 30 sec, while from 31 on the factor is shown in whole minutes: 60 and 90 both read
  // as 1 min.
  if (factor < 31) std::snprintf(out, size, " %2d sec ", int(factor));
  else std::snprintf(out, size, " %2d min ", int(factor / 60));
}

RECT StrategicViewRect(int paneRight, int paneBottom, int gw, int gh) {
  RECT r = {0, 0, 0, 0};
  if (max_x <= 0 || max_y <= 0) return r;
  int64_t ex = max_x, ey = max_y;
  // Turns the map's extent into Group window pixels at the current scale: 32 pixels a map unit at
  // -4, one at 1, a quarter at 3. With max_x 1000 and OpScale 3, ex is 1000 >> 2 = 250, so a Group
  // window 100 wide covers 100 * 128 / 250 = 51 pixels of a small map 128 wide.
  switch (OpScale) {
    case -4: ex *= 32; ey *= 32; break;
    case -3: ex *= 16; ey *= 16; break;
    case -2: ex *= 8; ey *= 8; break;
    case -1: ex *= 4; ey *= 4; break;
    case 0: ex *= 2; ey *= 2; break;
    case 1: break;
    default: ex >>= (OpScale - 1); ey >>= (OpScale - 1); break;
  }
  // The right shifts can bring a small map down to 0, and both values are divisors below.
  if (ex <= 0) ex = 1;
  if (ey <= 0) ey = 1;
  int64_t pw = SmallMapRect.right - SmallMapRect.left, ph = SmallMapRect.bottom - SmallMapRect.top;
  int64_t left = int64_t(op_map_minx) * pw / max_x + SmallMapRect.left;
  int64_t top = int64_t(op_map_miny) * ph / max_y + SmallMapRect.top;
  int64_t width = int64_t(gw) * pw / ex, height = int64_t(gh) * ph / ey;
  r.left = LONG(left);
  r.top = LONG(top);
  // Only the right and bottom edges are cut to the pane, so that the outline stays visible when
  // the view reaches past it.
  r.right = LONG(left + width < paneRight ? left + width : paneRight);
  r.bottom = LONG(top + height < paneBottom ? top + height : paneBottom);
  return r;
}

// For w 200, cx 50 and cy 16 each button is 72 wide and 22 high: Full spans 122 to 194 and Display
// 42 to 114, with 8 between them. At w 150 the two no longer fit (156 > 150), so they shrink to
// the bare text width around the middle: Display 23 to 73, Full 77 to 127.
void ReportButtonRects(int w, int h, int cx, int cy, RECT* full, RECT* display) {
  int bh = 7 * cy / 4 - 6;
  int bw = cx + bh;
  int y = h - bh - 6;
  bool narrow = 2 * bw + 12 > w;
  int fx = narrow ? w / 2 + 2 : w - bw - 6;
  int fw = narrow ? cx : bw;
  int dx = narrow ? w / 2 - 2 - cx : fx - (bw + 8);
  SetRect(full, fx, y, fx + fw, y + bh);
  SetRect(display, dx, y, dx + fw, y + bh);
}

void DrawFramePicture(HWND hwnd, HDC dc, HBITMAP picture, int shift) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  BITMAP bm;
  GetObject(picture, sizeof bm, &bm);
  // The palette has to be selected and realized before the picture is drawn, or its colours would
  // be matched against another palette; the earlier one is put back at the end.
  HPALETTE old = SelectPalette(dc, hpalMain, FALSE);
  RealizePalette(dc);
  bool covers;
  POINT at = PicturePlace(bm.bmWidth, bm.bmHeight, rc.right, rc.bottom, shift, &covers);
  // A covering picture hides the whole background, so the grey fill is needed only around a
  // smaller one.
  if (!covers) FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  WinDrawBitmap(dc, picture, nullptr, at, 0, 0, 0);
  if (old) SelectPalette(dc, old, FALSE);
}

// --- Windows -----------------------------------------------------------------------------------------

int DefineWindows() {
  struct ClassDef {
    const char* name;
    WNDPROC proc;
    UINT style;
  } classes[] = {
      {"FullScreen", FullScreenWndProc, 0},    {"StrategicMap", StrategicMapWndProc, 0},
      {"Group", GroupWndProc, CS_DBLCLKS},     {"Unit", UnitWndProc, CS_DBLCLKS},
      {"MiniReport", MiniReportWndProc, 0},    {"UpperReport", UpperReportWndProc, 0},
      {"MenuScreen", MenuScreenWndProc, 0},    {"Command", CommandWndProc, 0},
  };
  for (const ClassDef& c : classes) {
    WNDCLASS wc;
    wc.style = c.style;
    wc.lpfnWndProc = c.proc;
    wc.hInstance = hInst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Only the frame class carries the icon and the menu.
    if (std::strcmp(c.name, "FullScreen") == 0) {
      wc.hIcon = LoadIcon(hInst, MAKEINTRESOURCE(kIconId));
      wc.lpszMenuName = MAKEINTRESOURCE(kMenuId);
    }
    wc.lpszClassName = c.name;
    if (!RegisterClass(&wc)) return 0;
  }

  // Picks between two sets of starting positions: a screen 640 wide takes the small layout, one
  // 800 wide the large.
  bool large = GetSystemMetrics(SM_CXSCREEN) >= 641;
  std::string title = WindowTitleFor(SaveGameName);
  // WM_CREATE is handled inside this call, before hwndFullScreen is assigned, so FrameCreate has
  // to work from the handle it is given. On return hwndMDIClient is set, ready to be the parent of
  // the MDI windows below.
  hwndFullScreen = CreateWindow("FullScreen", title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                nullptr, hInst, nullptr);
  if (!hwndFullScreen) return 0;
  hwndCommand = CreateWindow("Command", nullptr, WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS, 0, 200, 640,
                             2 * charHeight, hwndFullScreen, nullptr, hInst, nullptr);
  if (!hwndCommand) return 0;
  // The frame's first size message came before the command bar existed, and the window system
  // may give the frame its final size at any later time (or never change it): lay out now.
  if (!IsIconic(hwndFullScreen)) {
    RECT rc;
    GetClientRect(hwndFullScreen, &rc);
    FrameSize(rc.right, rc.bottom);
  }

  const DWORD child = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  const DWORD mdiChild = WS_CHILD | child;
  hwndMenuScreen = CreateMDIWindow("MenuScreen", "Strategic Map", mdiChild | WS_CAPTION | WS_SYSMENU, 0, 0,
                                   128, 152, hwndMDIClient, hInst, 0);
  if (!hwndMenuScreen) return 0;
  hwndStrategicMap = CreateWindow("StrategicMap", nullptr, WS_CHILD | WS_BORDER | child, 20, 20, 88, 64,
                                  hwndMenuScreen, nullptr, hInst, nullptr);
  if (!hwndStrategicMap) return 0;
  hwndUnit = large ? CreateMDIWindow("Unit", "UNIT",
                                     mdiChild | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL,
                                     -1, 23, 259, 261, hwndMDIClient, hInst, 0)
                   : CreateMDIWindow("Unit", "UNIT",
                                     mdiChild | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL,
                                     0, 20, 193, 204, hwndMDIClient, hInst, 0);
  if (!hwndUnit) return 0;
  hwndGroup = large ? CreateMDIWindow("Group", "GROUP", mdiChild | WS_CAPTION | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL,
                                      258, 0, 544, 516, hwndMDIClient, hInst, 0)
                    : CreateMDIWindow("Group", "GROUP", mdiChild | WS_CAPTION | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL,
                                      192, -2, 450, 394, hwndMDIClient, hInst, 0);
  if (!hwndGroup) return 0;
  hwndMiniReport = large ? CreateMDIWindow("MiniReport", "Reports", mdiChild | WS_CAPTION | WS_THICKFRAME, 1, 284,
                                           257, 231, hwndMDIClient, hInst, 0)
                         : CreateMDIWindow("MiniReport", "Reports", mdiChild | WS_CAPTION | WS_THICKFRAME, 1, 223,
                                           192, 174, hwndMDIClient, hInst, 0);
  if (!hwndMiniReport) return 0;
  hwndUpperReport = CreateWindow("UpperReport", nullptr, WS_CHILD | WS_BORDER | child, -1, -1, 322, 201,
                                 hwndMiniReport, nullptr, hInst, nullptr);
  if (!hwndUpperReport) return 0;

  // The frame was created without WS_VISIBLE, so it first appears here, with its children already
  // in place.
  ShowWindow(hwndFullScreen, SW_SHOWMAXIMIZED);
  UpdateWindow(hwndFullScreen);
  SetFocus(hwndFullScreen);
  return 1;
}

LRESULT FullScreenWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      FrameCreate(hwnd);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (hbmBox) DrawFramePicture(hwnd, dc, hbmBox, 0);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SIZE:
      // A minimised frame keeps its last layout. The message must not go on to DefFrameProc, which
      // would stretch the MDI client over the whole frame, command bar and status line included.
      if (wParam != SIZE_MINIMIZED) FrameSize(LOWORD(std::uintptr_t(lParam)), HIWORD(std::uintptr_t(lParam)));
      return 0;
    case WM_KEYDOWN:
      HandleChar(int(wParam), 0, 0);
      return 0;
    case WM_CLOSE:
      // The default handling would destroy the window unasked; here a nonzero answer, the YES
      // button, is needed first.
      if (HandleMessageDialog("Quit Game", "YES", "NO", 0, "Are You Sure You Want to QUIT?"))
        DestroyWindow(hwnd);
      return 0;
    case WM_COMMAND:
      FullScreen_OnCommand(hwnd, LOWORD(wParam), nullptr, HIWORD(wParam));
      // Commands go on to DefFrameProc as well, which handles those belonging to the MDI child
      // windows.
      break;
    case MCIWNDM_NOTIFYMODE:
      if (lParam == MCI_MODE_STOP && m_hMCIWnd) {
        MCIWndDestroy(m_hMCIWnd);
        m_hMCIWnd = nullptr;
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        fMovieDone = 1;
        MSG key;
        // Removes the key messages still queued from the time the film played, so they do not act
        // as game commands afterwards.
        while (PeekMessage(&key, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        }
      }
      return 0;
    case WM_DESTROY:
      FrameDestroy();
      return 0;
  }
  return DefFrameProc(hwnd, hwndMDIClient, msg, wParam, lParam);
}

LRESULT CommandWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      CreateCommandButtons(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
      ShowTimeFactor(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // Slow and Fast act at once; Intercept sends 40008, the same command as Attack, and other
      // ids pass to the frame unchanged.
      if (id == kCmdSlow) DecreaseTimeFactor();
      else if (id == kCmdFast) IncreaseTimeFactor();
      else if (id == kCmdIntercept) SendMessage(hwndFullScreen, WM_COMMAND, 40008, 0);
      else SendMessage(hwndFullScreen, WM_COMMAND, WPARAM(id), 0);
      // Clicking a button takes the keyboard focus, which has to return to the frame for its keys
      // to work. While hwndOrdersDlg is open the focus is left alone.
      if (!hwndOrdersDlg) SetFocus(hwndFullScreen);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void ShowTimeFactor(HDC dc) {
  char text[16];
  TimeFactorText(NewTimeFactor, text, sizeof text);
  // The text is drawn without a background, so a caller must have erased the old figures; WM_PAINT
  // does so with its grey fill.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, ButtonFont());
  RECT r = rcTimeComp;
  DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  SetBkMode(dc, oldMode);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  const RECT& c = rcTimeComp;
  // One-pixel strips, dark at the top and left and light at the right and bottom, make the box
  // look sunken. FillRect leaves out the right and bottom edges, hence the -1 on those sides.
  RECT top = {c.left, c.top + 1, c.right, c.top + 2}, left = {c.left, c.top + 1, c.left + 1, c.bottom};
  RECT right = {c.right - 1, c.top + 1, c.right, c.bottom}, bottom = {c.left, c.bottom - 1, c.right, c.bottom};
  FillRect(dc, &top, black);
  FillRect(dc, &left, black);
  FillRect(dc, &right, white);
  FillRect(dc, &bottom, white);
}

void MessageLine(const char* text, int16_t centre) {
  if (!text) text = "";
  // Text beyond 79 characters is cut off to leave room for the final zero.
  std::snprintf(szMessage, sizeof szMessage, "%s", text);
  fMessageCode = centre;
  // Gives the previous message time to be read. After one at tick 1000, a message at 1015 waits
  // first (995 < 1000), while one at 1020 appears at once.
  if (TickCount() - 20 < OldMessageTime) Delay(10);
  if (IsWindow(hwndMessage)) SendMessage(hwndMessage, SB_SETTEXT, 0, LPARAM(szMessage));
  OldMessageTime = TickCount();
}

void ClearMsgLine() {
  szMessage[0] = 0;
  if (IsWindow(hwndMessage)) SendMessage(hwndMessage, SB_SETTEXT, 0, LPARAM(""));
}

LRESULT MenuScreenWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      hbm105 = LoadDIB(hinstArt, 105, hpalUnit);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SIZE:
      // Fits the map window to its bitmap, with 2 extra pixels for the border, and centres it. An
      // 88 x 64 bitmap in a 128 x 152 client area puts the window at (19, 42), 90 x 66 in size.
      if (hbmStrategicMap && hbm105) {
        BITMAP bm;
        GetObject(hbmStrategicMap, sizeof bm, &bm);
        int w = LOWORD(std::uintptr_t(lParam)), h = HIWORD(std::uintptr_t(lParam));
        MoveWindow(hwndStrategicMap, (w - bm.bmWidth) / 2 - 1, (h - bm.bmHeight - 2) / 2 - 1,
                   bm.bmWidth + 2, bm.bmHeight + 2, TRUE);
      }
      // DefMDIChildProc must see size messages too, since it does the MDI bookkeeping for
      // maximised children.
      break;
    case WM_CLOSE:
      // Closing only hides the window, so hwndMenuScreen and the map inside it stay valid and can
      // be shown again.
      ShowWindow(hwnd, SW_HIDE);
      return 0;
    case WM_KEYDOWN:
      HandleChar(int(wParam), 0, 0);
      return 0;
    case WM_DESTROY:
      if (hbm105) DeleteObject(hbm105);
      hbm105 = nullptr;
      break;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

void HandleStratMap(int x, int y) {
  int64_t w = SmallMapRect.right - SmallMapRect.left, h = SmallMapRect.bottom - SmallMapRect.top;
  // The added ones keep a click off the map's borders: with a width of 100 and max_x 1010, the
  // first pixel gives 1 * 1010 / 101 = 10 and the last 100 * 1010 / 101 = 1000. The product is
  // taken in 64 bits.
  op_map_midx = int16_t(int32_t((int64_t(x) - SmallMapRect.left + 1) * max_x / (w + 1)));
  op_map_midy = int16_t(int32_t((int64_t(y) - SmallMapRect.top + 1) * max_y / (h + 1)));
  InitAndDisplayOp();
}

LRESULT StrategicMapWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (max_x > 0 && max_y > 0 && hbmStrategicMap) {
        WinDrawBitmap(dc, hbmStrategicMap, nullptr, POINT{0, 0}, 0, 0, 0);
        RECT pane, group = {0, 0, 0, 0};
        GetClientRect(hwnd, &pane);
        if (IsWindow(hwndGroup)) GetClientRect(hwndGroup, &group);
        // The group rectangle stays zero when the Group window is gone, and the outline then
        // shrinks to nothing.
        RECT v = StrategicViewRect(pane.right, pane.bottom, group.right, group.bottom);
        HPEN green = CreatePen(PS_SOLID, 1, 0x008000);
        HGDIOBJ oldPen = SelectObject(dc, green);
        // A null brush leaves the map visible inside the outline. The pen can be deleted only
        // after the old one is selected back.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, v.left, v.top, v.right, v.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(green);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT r = {SmallMapRect.left, SmallMapRect.top, SmallMapRect.right, SmallMapRect.bottom};
      if (PtInRect(&r, p)) HandleStratMap(p.x, p.y);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT r = {SmallMapRect.left, SmallMapRect.top, SmallMapRect.right, SmallMapRect.bottom};
      int32_t mx, my;
      // The centre of the tac map moves only if the click lies on the map and StratToMap accepts
      // it; otherwise both coordinates stay as they were.
      if (PtInRect(&r, p) && StratToMap(int16_t(p.x), int16_t(p.y), &mx, &my)) {
        tac_map_midx = mx;
        tac_map_midy = my;
        FixOurTacWindow();
      }
      return 0;
    }
    case WM_KEYDOWN:
      HandleChar(int(wParam), 0, 0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT MiniReportWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Being static, the button handles are shared by all windows of this class, so it supports just
  // one at a time.
  static HWND full, display;
  switch (msg) {
    case WM_CREATE: {
      SIZE none = {0, 0};
      full = MakeButton(hwnd, "&Full..", kCmdFull, 0, 0, none, true);
      display = MakeButton(hwnd, "&Display..", kCmdDisplay, 0, 0, none, true);
      break;
    }
    case WM_SIZE: {
      int w = LOWORD(std::uintptr_t(lParam)), h = HIWORD(std::uintptr_t(lParam));
      HDC dc = GetDC(hwnd);
      SIZE t;
      // The longer of the two captions, all 10 characters with the ampersand counted, sets the
      // width for both buttons.
      GetTextExtentPoint32(dc, "&Display..", 10, &t);
      ReleaseDC(hwnd, dc);
      RECT f, d;
      ReportButtonRects(w, h, t.cx, t.cy, &f, &d);
      if (full) MoveWindow(full, f.left, f.top, f.right - f.left, f.bottom - f.top, TRUE);
      if (display) MoveWindow(display, d.left, d.top, d.right - d.left, d.bottom - d.top, TRUE);
      // Size messages also arrive while DefineWindows is still creating this window, before the
      // upper pane exists.
      if (hwndUpperReport) MoveWindow(hwndUpperReport, -1, -1, w + 2, h + 2, TRUE);
      start_x = 0;  // the report's grid is placed again at the next draw
      InvalidateRect(hwnd, nullptr, TRUE);
      if (full) InvalidateRect(full, nullptr, TRUE);
      if (display) InvalidateRect(display, nullptr, TRUE);
      break;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      new_mini_report(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      HandleChar(int(wParam), 0, 0);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCmdDisplay) DisplayButtonRoutine();
      else if (LOWORD(wParam) == kCmdFull) FullButtonReport();
      return 0;
    case WM_DESTROY:
      full = display = nullptr;
      break;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

LRESULT UpperReportWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, hbrWater);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The class browser on the active unit's class (Unit window), else Platform Display.
void DisplayButtonRoutine() {
  Unit* u = ActUnitPtr;
  if (ActiveWindow != 3 && u) {
    WantMenuBar = 0;
    HideTheMenuBar();
    idUnitType = int16_t(annex_kind(u->Class) + 1);
    // no_next is set only for the length of the PlatformDisplay call. The menu bar comes back
    // before the redraw, so the screen is drawn with its final layout.
    no_next = 1;
    PlatformDisplay(hwndFullScreen, annex_id_to_disk_id(u->Class), nullptr, 0);
    no_next = 0;
    WantMenuBar = 1;
    ShowTheMenuBar();
    RedrawEntireScreen();
    return;
  }
  PlatformDisplayScroll();
}

// The full report of the selection: until the status reports come, a unit of the Unit window
// that is not a base, city or weapon gets its Active Unit Display.
void FullButtonReport() {
  Report(hwndFullScreen, -1);
  // Window 3 has its own clean-up after a report; from the others the whole screen is redrawn.
  if (ActiveWindow == 3) CleanUpAfterStaff();
  else RedrawEntireScreen();
}
