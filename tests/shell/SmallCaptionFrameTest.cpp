// The small-caption frame of the program's select dialogs on a real dialog of template 162:
// its caption size, client area, hit test, colours, the drag by the caption, the double click on
// the menu box, and the small system menu from Alt+Space.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/SelectMode.h"
#include "platform/Win.h"
#include "platform/WinModule.h"
#include "platform/WinTest.h"
#include "resources/MenuTables.h"
#include "shell/GameSetup.h"
#include "shell/SmallCaptionFrame.h"

namespace {

// A dialog procedure gets no pointer to the test, so the messages are collected in a global, which
// SetUp empties for each test.
std::vector<MSG> g_seen;

// Returns TRUE only for WM_INITDIALOG, which lets the dialog manager set the first focus. The
// commands are noted but answered with FALSE, so their default handling still takes place.
INT_PTR Recording(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND || msg == WM_SYSCOMMAND) g_seen.push_back(MSG{dlg, msg, wParam, lParam, 0, {}});
  return msg == WM_INITDIALOG;
}

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// Compares the low word only, because WM_COMMAND carries a notification code in the high word.
bool Seen(UINT msg, WPARAM id) {
  for (const MSG& m : g_seen)
    if (m.message == msg && LOWORD(m.wParam) == id) return true;
  return false;
}

class SmallCaption : public ::testing::Test {
 protected:
  void SetUp() override {
    hInst = GetModuleHandle(nullptr);
    // Tables and class come first, since CreateDialogParam must find the template and the window
    // class when it runs.
    RegisterProgramResourceTables();
    RegisterSeavaneDialogClass();
    g_seen.clear();
    dlg = CreateDialogParam(hInst, MAKEINTRESOURCE(162), nullptr, Recording, 0);
    ASSERT_NE(dlg, nullptr);
    SetWindowText(dlg, "Aim Point");
    // The fixed corner (200, 150) is what the drag test reckons from. SWP_NOSIZE makes the two
    // zeros for the size count for nothing.
    SetWindowPos(dlg, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetActiveWindow(dlg);
    Pump();
  }
  void TearDown() override {
    // A hook set by a test captures that test's local variables by reference, so it must not
    // outlive the test.
    WinTestSetIdleHook(nullptr);
    if (IsWindow(dlg)) DestroyWindow(dlg);
  }
  LRESULT HitAt(int x, int y) {
    RECT w;
    GetWindowRect(dlg, &w);
    // WM_NCHITTEST takes screen coordinates, so the offsets within the window are added to its
    // corner.
    return SendMessage(dlg, WM_NCHITTEST, 0, MAKELPARAM(WORD(w.left + x), WORD(w.top + y)));
  }
  HWND dlg = nullptr;
};

TEST(SmallCaptionSizes, HalfThePlatformCaptionWithATitleThreePixelsLess) {
  struct Case {
    int platform, size, title;
    bool bold;
  } cases[] = {{19, 10, 7, false}, {40, 21, 18, true}, {37, 19, 16, false}, {38, 20, 17, true}};
  // The size is half the platform caption, rounded down, plus 1: 37 gives 18 + 1 = 19, with a
  // title of 16. In these cases bold begins at a title height of 17.
  for (const Case& c : cases) {
    const SmallCaptionMetrics m = SmallCaptionFor(c.platform);
    EXPECT_EQ(m.size, c.size) << c.platform;
    EXPECT_EQ(m.titleHeight, c.title) << c.platform;
    EXPECT_EQ(m.bold, c.bold) << c.platform;
  }
}

TEST_F(SmallCaption, TheCaptionTakesTheTopOfTheClientAndIsHitTested) {
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(GetProp(dlg, "ibSize")), 10);
  POINT origin{0, 0};
  ClientToScreen(dlg, &origin);
  RECT w;
  GetWindowRect(dlg, &w);
  EXPECT_EQ(origin.y - w.top, 1 + 10) << "border, then the small caption";
  EXPECT_EQ(origin.x - w.left, 1);
  struct Case {
    int x, y;
    LRESULT want;
  } cases[] = {{5, 5, HTSYSMENU}, {1, 1, HTSYSMENU}, {60, 5, HTCAPTION}, {11, 1, HTCAPTION},
               {60, 30, HTCLIENT}, {0, 5, HTBORDER}, {60, 0, HTBORDER}};
  // (1, 1) is in the menu box and (11, 1) is not: the box fills the 10 pixels after the 1-pixel
  // border.
  for (const Case& c : cases) EXPECT_EQ(HitAt(c.x, c.y), c.want) << c.x << "," << c.y;
  // Active caption colour right of the box, the light grey box, the frame line under it all.
  EXPECT_EQ(WinTestPixel(dlg, 60, 3), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(WinTestPixel(dlg, 2, 2), RGB(0xC0, 0xC0, 0xC0));
  // Row 10 is the last of the ten caption rows, 1 to 10, so the frame line is part of the caption
  // height and the client area begins at row 11.
  EXPECT_EQ(WinTestPixel(dlg, 60, 10), GetSysColor(COLOR_WINDOWFRAME));
  // Sent directly, this repaints the caption as inactive while the dialog remains the active
  // window.
  SendMessage(dlg, WM_NCACTIVATE, FALSE, 0);
  EXPECT_EQ(WinTestPixel(dlg, 60, 3), GetSysColor(COLOR_INACTIVECAPTION));
}

TEST_F(SmallCaption, ADragByTheCaptionMovesTheDialog) {
  WinTestMouse(dlg, WM_LBUTTONDOWN, 80, 5);
  WinTestMouse(dlg, WM_MOUSEMOVE, 110, 25);
  WinTestMouse(dlg, WM_MOUSEMOVE, 120, 45);
  WinTestMouse(dlg, WM_LBUTTONUP, 120, 45);
  Pump();
  RECT w;
  GetWindowRect(dlg, &w);
  // From press to release the mouse goes 40 right and 40 down, so 200 becomes 240 and 150 becomes
  // 190. The stop at (110, 25) must not add to that.
  EXPECT_EQ(w.left, 240);
  EXPECT_EQ(w.top, 190);
}

TEST_F(SmallCaption, ADoubleClickOnTheMenuBoxIsCancel) {
  WinTestMouse(dlg, WM_LBUTTONDOWN, 4, 4);
  WinTestMouse(dlg, WM_LBUTTONUP, 4, 4);
  // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of another
  // WM_LBUTTONDOWN.
  WinTestMouse(dlg, WM_LBUTTONDBLCLK, 4, 4);
  WinTestMouse(dlg, WM_LBUTTONUP, 4, 4);
  Pump();
  EXPECT_TRUE(Seen(WM_COMMAND, IDCANCEL));
}

TEST_F(SmallCaption, AltSpaceOpensTheSmallSystemMenuAndItsCommandComesBackAsASystemCommand) {
  SetFocus(GetDlgItem(dlg, IDCANCEL));
  UINT move = 0, size = 0, minimise = 0, maximise = 0, restore = 0;
  COLORREF box = 0;
  bool clicked = false;
  // An open menu runs its own message loop and does not return to the test, so its state is read
  // and its item clicked from this hook. If the click fails, clicked stays false and the next idle
  // call tries again.
  WinTestSetIdleHook([&] {
    if (!WinTestMenuOpen() || clicked) return;
    HMENU sys = GetSystemMenu(dlg, FALSE);
    move = GetMenuState(sys, SC_MOVE, MF_BYCOMMAND);
    size = GetMenuState(sys, SC_SIZE, MF_BYCOMMAND);
    minimise = GetMenuState(sys, SC_MINIMIZE, MF_BYCOMMAND);
    maximise = GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND);
    restore = GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND);
    box = WinTestPixel(dlg, 2, 2);
    clicked = WinTestClickMenuItem(SC_MOVE);
  });
  MSG m;
  WinTestKeyPress(VK_SPACE, FALT);
  // The limit of 20 rounds turns a menu that never opens into a failed test instead of an endless
  // loop.
  for (int i = 0; i < 20 && !clicked; ++i)
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && !IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  WinTestSetIdleHook(nullptr);
  Pump();
  ASSERT_TRUE(clicked) << "the menu opened";
  // GetMenuState gives -1 for an item that does not exist, so a clear grey bit also proves that
  // Move is in the menu.
  EXPECT_EQ(move & MF_GRAYED, 0u);
  for (UINT s : {size, minimise, maximise, restore}) EXPECT_NE(s & MF_GRAYED, 0u);
  // Inverting 0xC0 gives 0xFF - 0xC0 = 0x3F.
  EXPECT_EQ(box, RGB(0x3F, 0x3F, 0x3F)) << "the box is inverted while the menu is open";
  EXPECT_EQ(WinTestPixel(dlg, 2, 2), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_TRUE(Seen(WM_SYSCOMMAND, SC_MOVE));
}

}  // namespace
