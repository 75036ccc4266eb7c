// A read-only multi-line edit with a vertical scroll bar, as the selection screens' description
// boxes use it: the mouse wheel and the scroll bar's arrows scroll the text and move the thumb,
// and a wheel turned over a window that is no control goes on to its parent.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "platform/WinControls.h"
#include "platform/WinDialog.h"
#include "platform/WinInternal.h"
#include "platform/WinTest.h"

namespace {

// The edit's own bar comes from WS_VSCROLL and is part of control 41. Control 42 is a separate
// scroll bar beside it, which answers to the dialog.
const DialogItem kItems[] = {
    {"EDIT", 41, "", 7, 7, 120, 40, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER},
    {"BUTTON", IDOK, "OK", 140, 5, 45, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"SCROLLBAR", 42, "", 140, 25, 10, 30, SBS_VERT},
};
const DialogTemplate kBox{901, "Description", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                          10, 10, 200, 60, nullptr, "MS Sans Serif", 8, kItems,
                          sizeof kItems / sizeof kItems[0]};

// Wheel and scroll messages that reached the dialog itself, in order of arrival.
std::vector<std::string> g_seen;

// Records but does not claim: the result is true for WM_INITDIALOG alone, so the dialog's default
// handling still follows for the other messages.
INT_PTR BoxProc(HWND, UINT msg, WPARAM wp, LPARAM) {
  // The wheel distance is signed. Without the SHORT cast a notch of -120 would read as 65416.
  if (msg == WM_MOUSEWHEEL) g_seen.push_back("wheel " + std::to_string(SHORT(HIWORD(wp))));
  if (msg == WM_VSCROLL) g_seen.push_back("vscroll " + std::to_string(LOWORD(wp)));
  return msg == WM_INITDIALOG;
}

// Stops after 1000 messages, so a window that keeps posting to itself fails a test and does not
// hang it. IsWindow is asked each time because a message may have destroyed the dialog.
void Pump(HWND dlg) {
  MSG m;
  for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (dlg && IsWindow(dlg) && IsDialogMessage(dlg, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

class MultiLineEdit : public ::testing::Test {
 protected:
  // The control classes must be registered before the dialog is created, as its template names
  // them. Pump then lets the layout settle, so that the scroll range can be read. The range has to
  // exceed 6 lines to leave the tests room to scroll without reaching the end.
  void SetUp() override {
    InitCommonControls();
    RegisterControlClasses();
    dlg = CreateDialogIndirectParam(nullptr, &kBox, nullptr, BoxProc, 0);
    ShowWindow(dlg, SW_SHOW);
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Line " + std::to_string(i) + "\r\n";
    SetDlgItemText(dlg, 41, text.c_str());
    Pump(dlg);
    edit = GetDlgItem(dlg, 41);
    auto* widget = qobject_cast<QPlainTextEdit*>(winlayer::WinWidget(edit));
    ASSERT_NE(widget, nullptr);
    bar = widget->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 6);
  }
  void TearDown() override { DestroyWindow(dlg); }
  // The point of the scroll bar's part at (x, y) of the bar, in the edit's window coordinates.
  POINT OnBar(int x, int y) const {
    // mapTo needs the edit's widget to be an ancestor of the bar, which holds for a bar the edit
    // owns.
    QPoint p = bar->mapTo(winlayer::WinWidget(edit), QPoint(x, y));
    return {p.x(), p.y()};
  }
  HWND dlg = nullptr, edit = nullptr;
  QScrollBar* bar = nullptr;
};

TEST_F(MultiLineEdit, TheWheelScrollsTheTextAndMovesTheThumb) {
  RECT r;
  GetClientRect(edit, &r);
  // A third of the way across lies over the text, well away from the bar at the right edge.
  ASSERT_TRUE(WinTestWheel(edit, r.right / 3, r.bottom / 2, -120));  // one notch towards the user
  Pump(dlg);
  const int down = bar->value();
  EXPECT_GT(down, 0);
  // Qt keeps the value and the slider's position apart, so both are checked: the text may scroll
  // while the thumb lags behind.
  EXPECT_EQ(bar->sliderPosition(), down);
  ASSERT_TRUE(WinTestWheel(edit, r.right / 3, r.bottom / 2, 120));
  Pump(dlg);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(MultiLineEdit, TheArrowsScrollOneLineAndMoveTheThumb) {
  // Three pixels in from either end falls on the arrow buttons, not on the track between them.
  const POINT downArrow = OnBar(bar->width() / 2, bar->height() - 3);
  const POINT upArrow = OnBar(bar->width() / 2, 3);
  for (int clicks = 1; clicks <= 3; ++clicks) {
    WinTestMouse(edit, WM_LBUTTONDOWN, downArrow.x, downArrow.y);
    WinTestMouse(edit, WM_LBUTTONUP, downArrow.x, downArrow.y);
    Pump(dlg);
    // The bar counts in lines, so the value equals the number of clicks: 1, 2, 3. The single click
    // on the up arrow afterwards gives 2.
    EXPECT_EQ(bar->value(), clicks);
    EXPECT_EQ(bar->sliderPosition(), clicks);
  }
  WinTestMouse(edit, WM_LBUTTONDOWN, upArrow.x, upArrow.y);
  WinTestMouse(edit, WM_LBUTTONUP, upArrow.x, upArrow.y);
  Pump(dlg);
  EXPECT_EQ(bar->value(), 2);
}

// A scroll bar control moves only when the program moves it: the wheel goes to its parent.
TEST_F(MultiLineEdit, AWheelOverAScrollBarControlGoesToItsParent) {
  HWND sb = GetDlgItem(dlg, 42);
  // Position 50 leaves room on both sides, so a bar that wrongly took the wheel would show it.
  SendMessage(sb, SBM_SETPOS, 50, TRUE);
  g_seen.clear();
  RECT r;
  GetClientRect(sb, &r);
  ASSERT_TRUE(WinTestWheel(sb, r.right / 2, r.bottom / 2, -120));
  Pump(dlg);
  // Exactly one entry: the dialog gets the wheel itself and no WM_VSCROLL made from it.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"wheel -120"}));
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 50);
  EXPECT_EQ(qobject_cast<QScrollBar*>(winlayer::WinWidget(sb))->sliderPosition(), 50);
}

std::vector<std::string> g_wheels;

// WM_MOUSEWHEEL carries the pointer in screen coordinates, whichever window receives it.
LRESULT ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEWHEEL)
    g_wheels.push_back(std::to_string(SHORT(HIWORD(wp))) + " at " + std::to_string(GET_X_LPARAM(lp)) + "," +
                       std::to_string(GET_Y_LPARAM(lp)));
  return DefWindowProc(h, msg, wp, lp);
}

TEST(MouseWheel, OverAPlainChildItGoesOnToTheParentWithTheScreenPoint) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ParentProc;
  wc.lpszClassName = "WheelParent";
  RegisterClass(&wc);
  WNDCLASS child{};
  child.lpfnWndProc = DefWindowProc;
  child.lpszClassName = "WheelChild";
  RegisterClass(&child);
  HWND parent = CreateWindowEx(0, "WheelParent", "Wheel", WS_POPUP | WS_VISIBLE, 40, 30, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
  HWND pane = CreateWindowEx(0, "WheelChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, parent, nullptr,
                             nullptr, nullptr);
  Pump(nullptr);
  g_wheels.clear();
  // Two notches in one message must arrive as one message of -240. The point is in the child's
  // client area: with the borderless parent at 40,30 and the child at 10,10 inside it, the parent
  // should see 70,65.
  ASSERT_TRUE(WinTestWheel(pane, 20, 25, -240));
  Pump(nullptr);
  POINT screen = {20, 25};
  ClientToScreen(pane, &screen);
  EXPECT_EQ(g_wheels, (std::vector<std::string>{"-240 at " + std::to_string(screen.x) + "," +
                                                 std::to_string(screen.y)}));
  DestroyWindow(parent);
}

}  // namespace
