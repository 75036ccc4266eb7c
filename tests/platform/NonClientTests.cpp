// Non-client areas: metrics, hit tests, the move loop and window scroll bars; and a screenshot
// of a frame with a menu, an MDI child showing an 8-bit picture, and text.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <vector>

#include "platform/Win.h"
#include "platform/WinTest.h"

namespace {

// Each message NcProc receives, sent or posted, in order. Tests clear it after the window is made,
// so creation messages do not count.
std::vector<MSG> g_nc;

// Logs a message before handling it. For a press on the frame it also logs a marker once
// DefWindowProc has returned, which shows whether a move or scroll loop ran to its end inside that
// call.
LRESULT NcProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  g_nc.push_back(MSG{h, m, w, l, 0, {}});
  if (m == WM_NCLBUTTONDOWN) {
    LRESULT r = DefWindowProc(h, m, w, l);
    g_nc.push_back(MSG{h, WM_USER + 77, 0, 0, 0, {}});  // the program's own handling comes after
    return r;
  }
  return DefWindowProc(h, m, w, l);
}

// The outer size is 200 by 150 at screen point 100,100. The numbers in the tests build on this: a
// frame 4 pixels wide, a caption 19 high and scroll bars 16 thick.
HWND MakeNcWindow() {
  WNDCLASS wc;
  wc.lpfnWndProc = NcProc;
  wc.lpszClassName = "NcTest";
  RegisterClass(&wc);
  return CreateWindowEx(0, "NcTest", "Unit", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE,
                        100, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
}

// Runs until the queue is empty, so paints and posted input have been handled when it returns.
void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

TEST(NonClient, MetricsAndHitTest) {
  HWND w = MakeNcWindow();
  RECT c;
  GetClientRect(w, &c);
  // The client is 176 wide and 107 high: both frame edges and the scroll bar are taken off, and
  // for the height the caption too.
  EXPECT_EQ(c.right, 200 - 2 * 4 - 16);
  EXPECT_EQ(c.bottom, 150 - 19 - 2 * 4 - 16);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  EXPECT_EQ(o.x, 104);
  EXPECT_EQ(o.y, 100 + 4 + 19);
  struct {
    int x, y;
  } cases[] = {{100, 10}, {8, 10}, {50, 60}, {190, 60}, {60, 140}, {1, 60}, {198, 148}, {100, 1}};
  // In the order of the cases above. The client covers x 4 to 179 and y 23 to 129, so 190,60 lies
  // in the vertical bar and 60,140 in the horizontal one, while 198,148 is in the frame's corner.
  LRESULT want[] = {HTCAPTION, HTSYSMENU, HTCLIENT, HTVSCROLL, HTHSCROLL, HTLEFT, HTBOTTOMRIGHT, HTTOP};
  for (size_t i = 0; i < 8; ++i) {
    // WM_NCHITTEST takes screen coordinates, so the window's origin of 100,100 is added to each
    // point.
    LPARAM lp = MAKELPARAM(WORD(100 + cases[i].x), WORD(100 + cases[i].y));
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, lp), want[i]) << cases[i].x << "," << cases[i].y;
  }
  // The default caption is drawn in the active caption colour.
  SetActiveWindow(w);
  // Activation changes the caption colour, so the repaint has to run before the pixel is read.
  Pump();
  EXPECT_EQ(WinTestPixel(w, 100, 10), RGB(0, 0, 128));
  DestroyWindow(w);
}

TEST(NonClient, CaptionDragMovesAndReturnsAtButtonUp) {
  HWND w = MakeNcWindow();
  Pump();
  g_nc.clear();
  // The whole drag is given before Pump, because the default processing of the press stays in its
  // move loop until the button goes up.
  WinTestMouse(w, WM_LBUTTONDOWN, 100, 10);
  WinTestMouse(w, WM_MOUSEMOVE, 130, 30);
  WinTestMouse(w, WM_MOUSEMOVE, 140, 50);
  WinTestMouse(w, WM_LBUTTONUP, 140, 50);
  Pump();
  RECT r;
  GetWindowRect(w, &r);
  // The pointer went from 100,10 to 140,50, so the window moves by 40 each way, from 100 to 140.
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 140);
  // The move happened inside the default processing, before the program's own handling.
  int moveAt = -1, markAt = -1;
  // Takes the first WM_MOVE and the last marker. If the marker is missing, markAt stays -1 and the
  // comparison below fails as well.
  for (size_t i = 0; i < g_nc.size(); ++i) {
    if (g_nc[i].message == WM_MOVE && moveAt < 0) moveAt = int(i);
    if (g_nc[i].message == WM_USER + 77) markAt = int(i);
  }
  ASSERT_GE(moveAt, 0);
  EXPECT_LT(moveAt, markAt);
  DestroyWindow(w);
}

TEST(NonClient, ScrollBarClicksSendCodesAndTheThumbWaitsForTheProgram) {
  HWND w = MakeNcWindow();
  SetScrollRange(w, SB_VERT, 0, 100, TRUE);
  Pump();
  g_nc.clear();
  // The down arrow is the bottom 16 pixels of the vertical bar.
  RECT c;
  GetClientRect(w, &c);
  // In window coordinates this is 188,122: the middle of the bar's width and of its lowest 16
  // pixels.
  int x = 4 + c.right + 8, y = 4 + 19 + c.bottom - 8;
  WinTestMouse(w, WM_LBUTTONDOWN, x, y);
  WinTestMouse(w, WM_LBUTTONUP, x, y);
  Pump();
  std::vector<int> codes;
  for (const MSG& m : g_nc)
    if (m.message == WM_VSCROLL) codes.push_back(LOWORD(m.wParam));
  EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  // The codes are requests: NcProc sets no position, so it stays at 0.
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  // Dragging the thumb: SB_THUMBTRACK with positions, then SB_THUMBPOSITION and SB_ENDSCROLL;
  // the position is still the program's to set.
  g_nc.clear();
  // The thumb's top is at 4 + 19 + 16 = 39, so 47 grabs it 8 pixels down. The drag then ends at
  // 67.
  int thumbY = 4 + 19 + 16 + 8;  // the thumb sits right below the up arrow at position 0
  WinTestMouse(w, WM_LBUTTONDOWN, x, thumbY);
  WinTestMouse(w, WM_MOUSEMOVE, x, thumbY + 20);
  WinTestMouse(w, WM_LBUTTONUP, x, thumbY + 20);
  Pump();
  codes.clear();
  int tracked = -1, final = -1;
  for (const MSG& m : g_nc)
    if (m.message == WM_VSCROLL) {
      // The low word holds the code. The high word holds the thumb's position for the two thumb
      // codes.
      codes.push_back(LOWORD(m.wParam));
      if (LOWORD(m.wParam) == SB_THUMBTRACK) tracked = HIWORD(m.wParam);
      if (LOWORD(m.wParam) == SB_THUMBPOSITION) final = HIWORD(m.wParam);
    }
  // A single mouse move gives a single SB_THUMBTRACK.
  EXPECT_EQ(codes, (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  // How far 20 pixels scroll depends on the thumb's size, so the test asks only for movement and
  // for the same position at release.
  EXPECT_GT(tracked, 0);
  EXPECT_EQ(final, tracked);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 100;
  si.nPage = 25;
  si.nPos = 90;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  // With a page, the last position is the one that shows the end of the range: 100 - 25 + 1 = 76.
  // The 90 asked for is cut to that.
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 76);
  // An empty range hides the bar and the client grows.
  SetScrollRange(w, SB_HORZ, 0, 0, TRUE);
  RECT c2;
  GetClientRect(w, &c2);
  // The bar's 16 pixels go to the client, whose height becomes 123.
  EXPECT_EQ(c2.bottom, c.bottom + 16);
  DestroyWindow(w);
}

// A program that paints its own caption in WM_NCPAINT keeps it when a scroll bar is redrawn:
// the redraw covers that bar's rectangle and nothing else.
LRESULT OwnCaptionProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Lets the default frame be drawn first, then covers all of it with red. Any later default
  // drawing shows up as a pixel that is no longer red.
  if (m == WM_NCPAINT) {
    DefWindowProc(h, m, w, l);
    // A window DC has its origin at the window's outer corner, so the screen rectangle is shifted
    // to start at 0,0.
    HDC dc = GetWindowDC(h);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT wr;
    GetWindowRect(h, &wr);
    RECT all{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    FillRect(dc, &all, red);  // caption, frame and both bars
    DeleteObject(red);
    ReleaseDC(h, dc);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(NonClient, ScrollBarRedrawLeavesTheProgramsCaption) {
  WNDCLASS wc;
  wc.lpfnWndProc = OwnCaptionProc;
  wc.lpszClassName = "OwnCaption";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "OwnCaption", "Map", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE,
                          100, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
  // The ranges are set without redraw, and a full WM_NCPAINT follows, so the test starts with
  // everything red.
  SetScrollRange(w, SB_VERT, 0, 100, FALSE);
  SetScrollRange(w, SB_HORZ, 0, 100, FALSE);
  SendMessage(w, WM_NCPAINT, 1, 0);
  Pump();
  const COLORREF red = RGB(255, 0, 0);
  // One point each in the caption, the vertical bar and the horizontal bar. They must be red at
  // first, or the checks after the redraws would prove nothing.
  ASSERT_EQ(WinTestPixel(w, 100, 10), red);
  ASSERT_EQ(WinTestPixel(w, 188, 70), red);
  ASSERT_EQ(WinTestPixel(w, 90, 138), red);
  // Each redraw paints its own bar only: the caption, the frame and the other bar stay.
  SetScrollPos(w, SB_VERT, 50, TRUE);
  EXPECT_NE(WinTestPixel(w, 188, 70), red);
  EXPECT_EQ(WinTestPixel(w, 90, 138), red);
  SCROLLINFO si;
  // Only the position is given; the range of 0 to 100 stays, so 30 is valid.
  si.fMask = SIF_POS;
  si.nPos = 30;
  SetScrollInfo(w, SB_HORZ, &si, TRUE);
  EXPECT_NE(WinTestPixel(w, 90, 138), red);
  EXPECT_EQ(WinTestPixel(w, 100, 10), red);
  EXPECT_EQ(WinTestPixel(w, 1, 60), red);
  // Without redraw nothing is painted.
  SendMessage(w, WM_NCPAINT, 1, 0);
  // The frame was just painted red again. The position changes, but with FALSE the red must still
  // cover the bar.
  SetScrollPos(w, SB_VERT, 10, FALSE);
  EXPECT_EQ(WinTestPixel(w, 188, 70), red);
  DestroyWindow(w);
}

TEST(NonClient, SystemMenuPopupPostsTheChosenCommand) {
  HWND w = MakeNcWindow();
  Pump();
  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_TRUE(sys);
  // Restore, Move, Size, Minimize, Maximize, a separator and Close.
  EXPECT_EQ(GetMenuItemCount(sys), 7);
  EnableMenuItem(sys, SC_RESTORE, MF_BYCOMMAND | MF_GRAYED);
  bool clicked = false;
  // TrackPopupMenu does not return while the menu is open, so the click has to come from the idle
  // hook. The flag lets the hook try again until a click succeeds, and then no more.
  WinTestSetIdleHook([&]() {
    if (WinTestMenuOpen() && !clicked) clicked = WinTestClickMenuItem(SC_MOVE);
  });
  EXPECT_TRUE(TrackPopupMenu(sys, TPM_LEFTALIGN, 110, 120, 0, w, nullptr));
  // The hook refers to locals of this test, so it is removed as soon as the menu has closed.
  WinTestSetIdleHook(nullptr);
  EXPECT_TRUE(clicked);
  MSG m;
  // The choice is posted, not sent, so it waits in the queue and is taken out there before NcProc
  // sees it.
  ASSERT_TRUE(PeekMessage(&m, w, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, SC_MOVE);
  // With TPM_RETURNCMD the id comes back instead.
  clicked = false;
  WinTestSetIdleHook([&]() {
    if (WinTestMenuOpen() && !clicked) clicked = WinTestClickMenuItem(SC_CLOSE);
  });
  EXPECT_EQ(UINT(TrackPopupMenu(sys, TPM_RETURNCMD, 110, 120, 0, w, nullptr)), UINT(SC_CLOSE));
  WinTestSetIdleHook(nullptr);
  // With TPM_RETURNCMD the result is the only answer; nothing may be posted as well.
  EXPECT_FALSE(PeekMessage(&m, w, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  DestroyWindow(w);
}

// ---- Screenshot ----

const MenuTemplateItem kShotMenu[] = {
    {0, MF_POPUP, 0, "&File"},   {1, 0, 57600, "&New...\tCtrl+N"}, {0, MF_POPUP, 0, "&Orders"},
    {1, 0, 40008, "&Attack...\tCtrl+1"}, {0, MF_POPUP | MF_GRAYED, 0, "&Settings"}, {1, 0, 40018, "&Time compression..."},
    {0, MF_POPUP, 0, "&Help"},   {1, 0, 40031, "&Contents"},       {-1, 0, 0, nullptr},
};
// The MDI client that ShotFrame passes to DefFrameProc. It is null while the frame is being
// created, since the client is made as the frame's child afterwards.
HWND g_client;

LRESULT ShotFrame(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProc(h, g_client, m, w, l); }

// An MDI child that shows an 8-bit off-screen picture with shapes and text.
LRESULT ShotChild(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    BITMAPINFO bmi;
    bmi.bmiHeader.biWidth = r.right;
    // A positive height makes the DIB bottom-up: its first row in memory is the lowest on screen.
    bmi.bmiHeader.biHeight = r.bottom;
    bmi.bmiHeader.biBitCount = 8;
    PALETTEENTRY sys[256];
    GetSystemPaletteEntries(nullptr, 0, 256, sys);
    // The first and last ten entries are the system colours, the rest a bluish ramp. RGBQUAD
    // starts with blue and PALETTEENTRY with red, so the parts are copied by name.
    for (int i = 0; i < 256; ++i)
      bmi.bmiColors[i] = (i < 10 || i >= 246) ? RGBQUAD{sys[i].peBlue, sys[i].peGreen, sys[i].peRed, 0}
                                              : RGBQUAD{BYTE(80 + i / 2), BYTE(40 + i / 3), BYTE(i / 4), 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows are padded to a multiple of 4 bytes: a width of 277 gives a stride of 280.
    int stride = (r.right + 3) & ~3;
    auto* p = static_cast<BYTE*>(bits);
    // Fills diagonal stripes with the indexes 10 to 245, so the background uses the ramp and none
    // of the system entries. The row is flipped because the DIB is bottom-up.
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) p[(r.bottom - 1 - y) * stride + x] = BYTE(10 + (x + y) % 236);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, dib);
    HPEN yellow = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ op = SelectObject(mem, yellow);
    HGDIOBJ ob = SelectObject(mem, red);
    Ellipse(mem, 20, 20, 90, 70);
    Rectangle(mem, 110, 30, 170, 80);
    MoveToEx(mem, 0, 0, nullptr);
    LineTo(mem, r.right, r.bottom);
    SelectObject(mem, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, RGB(255, 255, 255));
    // The count of 14 is in bytes, with \xAD as one of them. The space after it ends the escape; a
    // digit there would be read as part of it.
    TextOut(mem, 20, 90, "Group 12 \xAD 045", 14);
    // The earlier pen, brush and later the bitmap are selected back first, since an object should
    // not be deleted while a DC holds it.
    SelectObject(mem, op);
    SelectObject(mem, ob);
    DeleteObject(yellow);
    DeleteObject(red);
    BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    EndPaint(h, &ps);
    return 0;
  }
  return DefMDIChildProc(h, m, w, l);
}

TEST(Screenshot, FrameWithMenuMdiChildPictureAndText) {
  // The menu has to be registered before the frame is created, because the class refers to it by
  // number.
  WinRegisterMenuResource(901, kShotMenu);
  WNDCLASS fc;
  fc.lpfnWndProc = ShotFrame;
  fc.lpszClassName = "ShotFrame";
  fc.lpszMenuName = MAKEINTRESOURCE(901);
  RegisterClass(&fc);
  WNDCLASS cc;
  cc.lpfnWndProc = ShotChild;
  cc.lpszClassName = "ShotChild";
  RegisterClass(&cc);
  HWND frame = CreateWindowEx(0, "ShotFrame", "Seavane", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  CLIENTCREATESTRUCT ccs;
  g_client = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 640, 400, frame, nullptr, nullptr, &ccs);
  HWND status = CreateStatusWindow(WS_VISIBLE | SBARS_SIZEGRIP, "Ready", frame, 2);
  HWND child = CreateWindowEx(WS_EX_MDICHILD, "ShotChild", "GROUP", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL,
                              20, 10, 300, 220, g_client, nullptr, nullptr, nullptr);
  HWND other = CreateWindowEx(WS_EX_MDICHILD, "ShotChild", "UNIT", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 340, 40, 200, 160,
                              g_client, nullptr, nullptr, nullptr);
  ShowWindow(frame, SW_SHOW);
  ShowWindow(other, SW_SHOW);
  ShowWindow(child, SW_SHOW);
  // DefFrameProc fits the MDI client to the whole frame on WM_SIZE. The status bar is placed next,
  // and the client is then shortened to end above it; in another order the client would cover the
  // bar.
  SendMessage(frame, WM_SIZE, 0, 0);
  RECT fcr;
  GetClientRect(frame, &fcr);
  SendMessage(status, WM_SIZE, 0, 0);
  RECT sr;
  GetWindowRect(status, &sr);
  MoveWindow(g_client, 0, 0, fcr.right, fcr.bottom - (sr.bottom - sr.top), TRUE);
  // Right edges, not widths: the first part ends 80 pixels before the frame's edge, and -1 runs
  // the second to the end.
  int parts[2] = {fcr.right - 80, -1};
  SendMessage(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SendMessage(status, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("Sir, new contact bearing 045"));
  SendMessage(status, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("Day 1 06:00"));
  Pump();
  // The picture reached the child's surface through the 8-bit DIB's colour table.
  COLORREF px = WinTestPixel(child, 4 + 150, 4 + 19 + 2);
  EXPECT_NE(px, CLR_INVALID);
  // The ellipse spans 20 to 90 by 20 to 70, so 55,45 is its centre. The yellow diagonal passes
  // about ten pixels above, so the pixel shows the red fill.
  EXPECT_EQ(WinTestPixel(child, 4 + 55, 4 + 19 + 45), RGB(255, 0, 0));  // inside the ellipse
  std::string path = WinTestOutputPath("platform-frame.png");
  ASSERT_TRUE(WinTestSaveWindowPng(frame, path.c_str()));
  EXPECT_GT(QFileInfo(QString::fromStdString(path)).size(), 1000);
  DestroyWindow(frame);
}

}  // namespace
