// A frame with the Group and Unit map windows, the off-screen bitmap with the game palette and
// the icon sheet, for tests of the map display and input.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "platform/WinTest.h"
#include "shell/PackedPictures.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/MapSymbols.h"
#include "sim/Movement.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/BattlesetParameters.h"
#include "shell/Settings.h"

namespace map_harness {

// Returns the application object that already exists, or makes one on the first call and never
// deletes it. The arguments are static because QApplication keeps references to argc and argv for
// its whole life.
inline QApplication* App() {
  static int argc = 1;
  static char name[] = "maps_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance()
                                 ? qobject_cast<QApplication*>(QApplication::instance())
                                 : new QApplication(argc, argv);
  return app;
}

// A picture file's bytes as a bitmap resource holds them (without the 14-byte file header).
inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b(std::istreambuf_iterator<char>(f), {});
  // The size test comes first, so an empty or short file is never indexed. A file that can't be
  // opened gives an empty vector, which MakeSurfaces takes as "picture not there".
  if (b.size() > 14 && b[0] == 'B' && b[1] == 'M') b.erase(b.begin(), b.begin() + 14);
  return b;
}

inline std::string ArtPath(int id) {
  return std::string(SEAVANE_BINARY_DIR) + "/game/art/BITMAP/" + std::to_string(id) + ".bmp";
}

// Messages that arrive while the frame is being created pass a null MDI client, since MakeWindows
// sets that handle later.
inline LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefFrameProc(h, hwndMDIClient, m, w, l);
}

// Pixels of the off-screen bitmap as colours (rows counted from the top).
inline COLORREF OffscreenColor(int x, int y) {
  const BITMAPINFOHEADER& h = pbmiOffscreen->bmiHeader;
  // Rows of 8-bit pixels are padded to a multiple of four bytes: a width of 1022 gives a stride of
  // 1024.
  int stride = (h.biWidth + 3) & ~3;
  const uint8_t* p = static_cast<const uint8_t*>(pbitsOffscreen);
  // The bitmap is stored bottom-up, so at a height of 768 the row y = 0 is row 767 in memory.
  // Nothing checks x and y; the caller keeps them inside the bitmap.
  uint8_t index = p[size_t(h.biHeight - 1 - y) * stride + x];
  const RGBQUAD& q = pbmiOffscreen->bmiColors[index];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// hpalUnit and the off-screen colour table are filled from the same 256 entries, so the index
// returned here is also a pixel value that PaletteColor can turn back into a colour.
inline uint8_t NearestIndex(COLORREF c) { return uint8_t(GetNearestPaletteIndex(hpalUnit, c)); }
inline COLORREF PaletteColor(uint8_t i) {
  const RGBQUAD& q = pbmiOffscreen->bmiColors[i];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

class MapWindows : public ::testing::Test {
 protected:
  static constexpr int kOffW = 1024, kOffH = 768;

  // The state and the surfaces come before the windows, because the window procedures already
  // receive messages while MakeWindows creates, shows and pumps them.
  void SetUp() override {

    SetDefaultOptions();
    charWidth = 8;
    charHeight = 16;
    cw1 = 16;
    cw2 = 32;
    chhalf = 8;
    PActRectColor = SActRectColor = 5;
    max_x = 2048;
    max_y = 1478;
    // The limits in units 64 times finer, counting the last cell in full: (2048 + 1) * 64 - 1 =
    // 131135 across and (1478 + 1) * 64 - 1 = 94655 down.
    MaxX2 = (max_x + 1) * 64 - 1;
    MaxY2 = (max_y + 1) * 64 - 1;
    OpScale = 1;
    TacScale = 1;
    ActiveWindow = 3;
    UnitWindowOpen = 1;
    UnitWindowWasOpen = 0;
    WhichWindowLast = 0;
    LockedOn = 0;
    op_win_minx = op_win_miny = 1;
    tac_map_minx = tac_map_miny = tac_map_maxx = tac_map_maxy = 0;  // its outline off the Group map
    MakeSurfaces();
    MakeWindows();
  }

  void TearDown() override {
    // Destroying the frame destroys its child windows too, so one call serves for all five
    // handles. It goes first, while the bitmap, palette and pens that a window procedure might use
    // still exist.
    DestroyWindow(hwndFullScreen);
    hwndFullScreen = hwndMDIClient = hwndGroup = hwndUnit = hwndMessage = nullptr;
    DeleteObject(hbmOffscreen);
    hbmOffscreen = nullptr;
    // The pixels belong to the DIB section and went with it, so the pointer must not outlive the
    // bitmap.
    pbitsOffscreen = nullptr;
    delete pbmiOffscreen;
    pbmiOffscreen = nullptr;
    DeleteObject(hpalUnit);
    DeleteObject(hbrWater);
    DeleteObject(hpenRed);
    DeleteObject(hpenYellow);
    if (pdibObjects) FreeRawDIB(pdibObjects);
    pdibObjects = nullptr;
    ActGroupPtr = nullptr;
    ActUnitPtr = nullptr;
  }

  void MakeSurfaces() {
    pbmiOffscreen = new BITMAPINFO;
    std::vector<uint8_t> pal = ReadFile(ArtPath(320));
    uint8_t* palDib = pal.empty() ? nullptr : MakeRawDIB(pal.data(), pal.size());
    LOGPALETTE lp;
    lp.palNumEntries = 256;
    if (palDib) {
      // Colour table entries are stored blue, green, red, unused, hence the offsets 2, 1, 0 for a
      // palette entry. The table lies inside palDib, which can be freed only after the loop.
      const uint8_t* table = palDib + DibHeaderSize(palDib);
      for (int i = 0; i < 256; i++) {
        lp.palPalEntry[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
      }
      FreeRawDIB(palDib);
    } else {
      // Without the picture the system palette stands in, so the fixture still works when the art
      // is not built.
      GetSystemPaletteEntries(nullptr, 0, 256, lp.palPalEntry);
    }
    for (int i = 0; i < 256; i++)
      pbmiOffscreen->bmiColors[i] = {lp.palPalEntry[i].peBlue, lp.palPalEntry[i].peGreen,
                                     lp.palPalEntry[i].peRed, 0};
    hpalUnit = CreatePalette(&lp);
    pbmiOffscreen->bmiHeader.biWidth = kOffW;
    pbmiOffscreen->bmiHeader.biHeight = kOffH;
    pbmiOffscreen->bmiHeader.biBitCount = 8;
    pbmiOffscreen->bmiHeader.biClrUsed = 256;
    // The section takes its colours from the header block at creation, so the table has to be
    // filled by now. The positive height makes the rows bottom-up, as OffscreenColor expects.
    hbmOffscreen = CreateDIBSection(nullptr, pbmiOffscreen, DIB_RGB_COLORS, &pbitsOffscreen, nullptr, 0);
    hbrWater = CreateSolidBrush(WaterRGB());
    hpenRed = CreatePen(PS_SOLID, 1, RGB(0xFF, 0, 0));
    hpenYellow = CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0));

    std::vector<uint8_t> icons = ReadFile(ArtPath(109));
    pdibObjects = icons.empty() ? nullptr : MakeRawDIB(icons.data(), icons.size());
    if (pdibObjects) {
      const uint8_t* table = pdibObjects + DibHeaderSize(pdibObjects);
      // Maps each colour index of the icon sheet to the nearest index in the off-screen palette,
      // which is why hpalUnit must exist before this step. Entries past the sheet's own colours
      // stay 0.
      uint8_t match[256] = {};
      // A count of zero in a bitmap header means the full 256 colours; the loop's second bound
      // keeps larger counts inside match.
      uint32_t colours = DibClrUsed(pdibObjects) ? DibClrUsed(pdibObjects) : 256;
      for (uint32_t i = 0; i < colours && i < 256; i++)
        match[i] = NearestIndex(RGB(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
      ColorMatchDibTable(pdibObjects, match);
    }
  }

  // Creates parents before children: the frame, then its status bar and MDI client, then the two
  // map windows inside the client.
  void MakeWindows() {
    WNDCLASS fc;
    fc.lpfnWndProc = FrameProc;
    fc.lpszClassName = "MapsFrame";
    RegisterClass(&fc);
    WNDCLASS gc;
    gc.lpfnWndProc = GroupWndProc;
    // Without this class style Windows sends no double-click messages to the window.
    gc.style = CS_DBLCLKS;
    gc.lpszClassName = "MapsGroup";
    RegisterClass(&gc);
    WNDCLASS uc;
    uc.lpfnWndProc = UnitWndProc;
    uc.style = CS_DBLCLKS;
    uc.lpszClassName = "MapsUnit";
    RegisterClass(&uc);
    hwndFullScreen = CreateWindowEx(0, "MapsFrame", "Seavane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                    1024, 740, nullptr, nullptr, nullptr, nullptr);
    hwndMessage = CreateStatusWindow(WS_VISIBLE, "", hwndFullScreen, 2);
    // Right edges of the parts: the first ends at 500 and -1 runs the second to the end of the
    // bar.
    int parts[2] = {500, -1};
    SendMessage(hwndMessage, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    CLIENTCREATESTRUCT ccs;
    hwndMDIClient = CreateWindowEx(0, "mdiclient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 1024,
                                   680, hwndFullScreen, nullptr, nullptr, &ccs);
    // The Group window's client area is 544 x 480 at first.
    hwndGroup = CreateWindowEx(WS_EX_MDICHILD, "MapsGroup", "GROUP",
                               WS_CAPTION | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL | WS_CLIPSIBLINGS, 258, 0,
                               600, 560, hwndMDIClient, nullptr, nullptr, nullptr);
    // At x = 0 and 258 wide, this window ends where the Group window begins, so neither covers the
    // other.
    hwndUnit = CreateWindowEx(WS_EX_MDICHILD, "MapsUnit", "UNIT",
                              WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL | WS_CLIPSIBLINGS,
                              0, 0, 258, 300, hwndMDIClient, nullptr, nullptr, nullptr);
    ShowWindow(hwndFullScreen, SW_SHOW);
    ShowWindow(hwndGroup, SW_SHOWNOACTIVATE);
    ShowWindow(hwndUnit, SW_SHOWNOACTIVATE);
    Pump();
  }

  // Sizes the Group window's client area.
  void SizeGroupClient(int w, int h) {
    RECT wr, cr;
    GetWindowRect(hwndGroup, &wr);
    GetClientRect(hwndGroup, &cr);
    // What the borders, caption and scroll bars add to the client area. At the first size that is
    // 600 - 544 = 56 and 560 - 480 = 80, so a client of 800 x 600 needs a window of 856 x 680.
    int dw = (wr.right - wr.left) - cr.right, dh = (wr.bottom - wr.top) - cr.bottom;
    SetWindowPos(hwndGroup, nullptr, 0, 0, w + dw, h + dh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
  }

  // The text of the message line (part 0 of the status bar).
  static std::string MessageText() {
    // SB_GETTEXT is told no buffer size, so the text must fit in 255 characters and its
    // terminator. Zeroing makes an unanswered request read as empty.
    char buf[256] = {};
    SendMessage(hwndMessage, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    return buf;
  }

  // Handles what is queued for this thread's windows, including messages posted meanwhile, and
  // returns once the queue is empty instead of waiting for more.
  static void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
};

}  // namespace map_harness
