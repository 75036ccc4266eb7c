// Windows, the message queue, MDI, menus and accelerators, headless.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenuBar>
#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "platform/WinInternal.h"
#include "platform/WinTest.h"

namespace {

// Shared by LogProc, FrameProc and ChildProc and never emptied by them, so a test clears it before
// the part it counts. Entries are in order of arrival at a window, which for sent messages is the
// time of the call.
std::vector<MSG> g_log;

// Records a message when it reaches the window, sent or dispatched, then leaves the work to
// DefWindowProc. A message still waiting in the queue is therefore absent from g_log, and the
// tests use that to tell queued from delivered.
LRESULT LogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  MSG msg;
  msg.hwnd = h;
  msg.message = m;
  msg.wParam = w;
  msg.lParam = l;
  g_log.push_back(msg);
  return DefWindowProc(h, m, w, l);
}

void RegisterLogClass(const char* name, UINT style = 0) {
  WNDCLASS wc;
  wc.style = style;
  wc.lpfnWndProc = LogProc;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

void winlayer_ModalForTest(HWND owner, bool* done) { winlayer::WinModalLoop(owner, done, nullptr); }

int Count(UINT msg, HWND h = nullptr) {
  int n = 0;
  for (const MSG& m : g_log)
    if (m.message == msg && (!h || m.hwnd == h)) ++n;
  return n;
}

TEST(Queue, PostedBeforePaintTimerAndQuitLast) {
  // Layer time now moves by WinTestAdvanceClock and by timed waits, so the timer steps below do
  // not depend on how fast the machine is.
  WinTestUseFakeClock(1000);
  RegisterLogClass("QTest");
  HWND w = CreateWindowEx(0, "QTest", "q", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);  // the first paint
  InvalidateRect(w, nullptr, TRUE);
  PostMessage(w, WM_USER + 1, 1, 0);
  PostMessage(w, WM_USER + 2, 2, 0);
  EXPECT_EQ(SendMessage(w, WM_USER + 3, 0, 0), 0);  // direct call, before anything queued
  EXPECT_EQ(g_log.back().message, WM_USER + 3u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  // A non-removing peek leaves it; a range filter skips what is outside.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  // Paint comes only when nothing else is queued, and stays until validated.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  // PM_REMOVE does not take a WM_PAINT away: it is made from the update region, and reappears
  // until dispatching it validates the window.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  DispatchMessage(&m);  // DefWindowProc validates
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // Timers: every 3000 ms of layer time, coalesced.
  SetTimer(w, 7, 3000, nullptr);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // 9500 ms passes the marks at 3000, 6000 and 9000, yet one WM_TIMER waits. The later step of
  // 3000 completes one more period and gives the next.
  WinTestAdvanceClock(9500);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // three periods passed: one message
  WinTestAdvanceClock(3000);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  // WM_QUIT after the queue is drained; GetMessage returns 0 for it.
  PostQuitMessage(3);
  PostMessage(w, WM_USER + 9, 0, 0);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 9u);
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  KillTimer(w, 7);
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
}

TEST(Queue, WaitWithTimeoutSleepsUntilDue) {
  WinTestUseFakeClock(0);
  DWORD t0 = GetTickCount();
  // Nothing is queued and no one advances the fake clock, so the wait itself must move it on by
  // 250 ms, or it would never end.
  EXPECT_FALSE(WaitMessageTimeout(250));
  EXPECT_GE(GetTickCount() - t0, 250u);
  PostMessage(nullptr, WM_USER, 0, 0);
  EXPECT_TRUE(WaitMessageTimeout(1000));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  // Real clock: a short wait really waits, without spinning through messages.
  WinTestUseRealClock();
  DWORD r0 = GetTickCount();
  EXPECT_FALSE(WaitMessageTimeout(30));
  EXPECT_GE(GetTickCount() - r0, 29u);
}

// b may take the place in the handle table that a left. The handles must still differ, or code
// holding a would act on b without noticing.
TEST(Queue, StaleHandleIsNoWindowAfterSlotReuse) {
  RegisterLogClass("Stale");
  HWND a = CreateWindowEx(0, "Stale", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(a);
  HWND b = CreateWindowEx(0, "Stale", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b));
  EXPECT_NE(a, b);
  DestroyWindow(b);
}

// ---- Input ----

TEST(Input, ClicksAndKeysGoThroughTheQueue) {
  WinTestUseFakeClock(5000);
  RegisterLogClass("InTest", CS_DBLCLKS);
  HWND w = CreateWindowEx(0, "InTest", "in", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60, nullptr, nullptr, nullptr, nullptr);
  SetFocus(w);
  g_log.clear();
  WinTestClick(w, 10, 20);
  EXPECT_EQ(Count(WM_LBUTTONDOWN), 0);  // nothing reaches the window before the app dispatches
  MSG m;
  std::vector<UINT> got;
  // The mouse range leaves other messages, such as the first paint, in the queue. Coordinates are
  // relative to the client area: (10, 20) arrives as such although the window stands at (100,
  // 100).
  while (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    got.push_back(m.message);
    if (m.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(GET_X_LPARAM(m.lParam), 10);
      EXPECT_EQ(GET_Y_LPARAM(m.lParam), 20);
    }
  }
  EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // A second click soon after on a CS_DBLCLKS class is a double click.
  WinTestAdvanceClock(1000);
  WinTestMouse(w, WM_LBUTTONDOWN, 10, 20);
  WinTestMouse(w, WM_LBUTTONUP, 10, 20);
  WinTestAdvanceClock(100);
  WinTestMouse(w, WM_LBUTTONDBLCLK, 10, 20);
  WinTestMouse(w, WM_LBUTTONUP, 10, 20);
  got.clear();
  while (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) got.push_back(m.message);
  EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  // Keys: virtual-key codes with the key state as of the message, and WM_CHAR from TranslateMessage.
  struct Case {
    int vk;
    BYTE mods;
  } cases[] = {{VK_ADD, 0}, {VK_OEM_PLUS, 0}, {VK_CLEAR, 0}, {VK_F11, 0}, {'S', FCONTROL}};
  for (const Case& c : cases) {
    WinTestKeyPress(c.vk, c.mods);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) << c.vk;
    EXPECT_EQ(m.message, WM_KEYDOWN) << c.vk;
    EXPECT_EQ(int(m.wParam), c.vk);
    // A negative result means the key is down. It is read after the message is taken out, as the
    // state follows the messages removed and not the keyboard at that moment.
    EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, (c.mods & FCONTROL) != 0);
    while (PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
  }
  WinTestKeyPress('A', FSHIFT);
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_TRUE(TranslateMessage(&m));
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, WPARAM('A'));
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // Alt+letter is a system key.
  WinTestKeyPress('F', FALT);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_SYSKEYDOWN);
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // A disabled window gets no input.
  EnableWindow(w, FALSE);
  WinTestClick(w, 5, 5);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  DestroyWindow(w);
}

TEST(Input, CaptureGetsClicksOutsideWithNegativeCoordinates) {
  RegisterLogClass("CapTest");
  HWND a = CreateWindowEx(0, "CapTest", "a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "CapTest", "c", WS_CHILD | WS_VISIBLE, 50, 50, 40, 40, a, reinterpret_cast<HMENU>(5), nullptr, nullptr);
  // Mouse input goes to the child from here on. The point (10, 10) of the parent is (10 - 50, 10 -
  // 50) = (-40, -40) for a child at (50, 50), and GET_X_LPARAM keeps the sign where LOWORD would
  // give 65496.
  SetCapture(child);
  WinTestMouse(a, WM_LBUTTONDOWN, 10, 10);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(m.hwnd, child);
  EXPECT_EQ(m.message, WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(m.lParam), -40);
  EXPECT_EQ(GET_Y_LPARAM(m.lParam), -40);
  ReleaseCapture();
  // A child of a disabled parent keeps its own enabled flag but gets nothing.
  EnableWindow(a, FALSE);
  EXPECT_TRUE(IsWindowEnabled(child));
  // (60, 60) falls inside the child, which covers 50 to 89 each way, so it would get this release
  // if its parent were enabled.
  WinTestMouse(a, WM_LBUTTONUP, 60, 60);
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message != WM_PAINT) {
      EXPECT_NE(m.hwnd, child) << m.message;
    }
    DispatchMessage(&m);
  }
  DestroyWindow(a);
}

TEST(Input, SubclassingChainsThroughCallWindowProc) {
  RegisterLogClass("SubTest");
  HWND w = CreateWindowEx(0, "SubTest", "s", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  static WNDPROC old;
  static int eaten;
  // The unary plus turns the lambda into a plain function pointer, which a window procedure has to
  // be. Such a lambda cannot capture, hence the statics for the old procedure and the counter.
  // SetWindowLong returns the procedure it replaces.
  old = reinterpret_cast<WNDPROC>(SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_LBUTTONDOWN) {
      ++eaten;
      return 0;
    }
    return CallWindowProc(old, h, m, wp, lp);
  })));
  EXPECT_EQ(old, LogProc);
  g_log.clear();
  SendMessage(w, WM_LBUTTONDOWN, 0, 0);
  SendMessage(w, WM_USER + 5, 0, 0);
  EXPECT_EQ(eaten, 1);
  EXPECT_EQ(Count(WM_LBUTTONDOWN), 0);
  EXPECT_EQ(Count(WM_USER + 5), 1);
  DestroyWindow(w);
}

TEST(Paint, BeginPaintErasesAndClipsToTheUpdateRegion) {
  static int erases;
  static RECT painted;
  WNDCLASS wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_ERASEBKGND) ++erases;
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      painted = ps.rcPaint;
      // Larger than the 40 by 30 window and than the update region invalidated later, so the
      // pixels that stay white show that BeginPaint clips.
      RECT all{0, 0, 100, 100};
      FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "PaintTest";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "PaintTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  UpdateWindow(w);  // the first paint, synchronously
  EXPECT_EQ(WinTestPixel(w, 39, 29), RGB(0, 0, 0));
  HDC dc = GetDC(w);
  RECT all{0, 0, 40, 30};
  FillRect(dc, &all, GetStockObject(WHITE_BRUSH));  // drawing through GetDC stays (retained)
  ReleaseDC(w, dc);
  erases = 0;
  // Right and bottom are exclusive: (9, 7) is the last pixel inside and turns black again, while
  // (10, 7) and (4, 5) lie just outside and keep the white.
  RECT part{5, 5, 10, 8};
  InvalidateRect(w, &part, TRUE);
  UpdateWindow(w);
  EXPECT_EQ(erases, 1);
  EXPECT_TRUE(EqualRect(&painted, &part));
  EXPECT_EQ(WinTestPixel(w, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(WinTestPixel(w, 9, 7), RGB(0, 0, 0));
  EXPECT_EQ(WinTestPixel(w, 10, 7), RGB(255, 255, 255));
  EXPECT_EQ(WinTestPixel(w, 4, 5), RGB(255, 255, 255));
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  DestroyWindow(w);
}

// ---- Stacking ----

// An owned window stays above its owner when the owner is activated (a click on the frame
// under a modeless dialog), as no window manager may be there to keep it so.
TEST(Stacking, OwnedWindowsStayAboveTheirActivatedOwner) {
  RegisterLogClass("StackOwner");
  HWND owner = CreateWindowEx(0, "StackOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND sheet = CreateWindowEx(0, "StackOwner", "sheet", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner, nullptr, nullptr, nullptr);
  HWND hidden = CreateWindowEx(0, "StackOwner", "hidden", WS_POPUP, 10, 10, 50, 50, owner, nullptr, nullptr, nullptr);
  HWND other = CreateWindowEx(0, "StackOwner", "other", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, nullptr, nullptr, nullptr);
  // This order leaves other above the sheet until the owner is activated. That last call has to
  // raise the sheet as well as the owner, or other would stay on top.
  SetActiveWindow(sheet);
  SetActiveWindow(other);
  SetActiveWindow(owner);
  EXPECT_EQ(GetTopWindow(nullptr), sheet);
  EXPECT_EQ(GetWindow(sheet, GW_HWNDPREV), owner) << "the sheet right above its owner";
  EXPECT_EQ(GetActiveWindow(), owner) << "the owner stays the active window";
  for (HWND w : {other, owner}) DestroyWindow(w);
  EXPECT_FALSE(IsWindow(hidden));
}

// ---- Nested modal loops ----

TEST(Modal, NestedLoopKeepsPaintingWhileOwnerDisabled) {
  RegisterLogClass("ModalOwner");
  HWND owner = CreateWindowEx(0, "ModalOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND dlg = CreateWindowEx(0, "ModalOwner", "dlg", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner, nullptr, nullptr, nullptr);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  g_log.clear();
  static bool doneOuter, doneInner;
  static int depthSeen;
  doneOuter = doneInner = false;
  static HWND sOwner, sDlg;
  sOwner = owner;
  sDlg = dlg;
  int step = 0;
  // Runs whenever a loop finds nothing to do, and so drives the test from inside the blocking call
  // below. Step 1 comes in the outer loop and posts the message that starts the inner one, step 3
  // ends the inner, step 5 the outer. WM_NULL does nothing but wake the loop so that it looks at
  // its flag again.
  WinTestSetIdleHook([&]() {
    ++step;
    if (step == 1) {
      EXPECT_FALSE(IsWindowEnabled(sOwner));
      InvalidateRect(sOwner, nullptr, TRUE);  // the owner still repaints under the loop
      PostMessage(sDlg, WM_USER + 50, 0, 0);  // opens a second, nested loop
    } else if (step == 3) {
      doneInner = true;
      PostMessage(sDlg, WM_NULL, 0, 0);
    } else if (step == 5) {
      doneOuter = true;
      PostMessage(sDlg, WM_NULL, 0, 0);
    }
  });
  SetWindowLong(dlg, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_USER + 50) {
      ++depthSeen;
      winlayer_ModalForTest(h, &doneInner);
      return 0;
    }
    return LogProc(h, msg, w, l);
  }));
  winlayer_ModalForTest(owner, &doneOuter);
  // The hook holds step by reference, so it must be gone before this function returns.
  WinTestSetIdleHook(nullptr);
  EXPECT_EQ(depthSeen, 1);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_GE(Count(WM_PAINT, owner), 1);
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(dlg));  // owned windows go with their owner
}

// ---- The frame: MDI client, four children, menu bar, status bar, accelerators ----

const MenuTemplateItem kMenu101[] = {
    {0, MF_POPUP, 0, "&File"},
    {1, 0, 57600, "&New...\tCtrl+N"},
    {1, 0, 57601, "&Open...\tCtrl+O"},
    {1, 0, 57603, "&Save...\tCtrl+S"},
    {1, 0, 40038, "Save &as..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_GRAYED, 40004, "&Load user scenario...\tCtrl+L"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40005, "&Pause...\tCtrl+P"},
    {1, 0, 40006, "S&tatus...\tCtrl+H"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40007, "E&xit...\tCtrl+Q"},
    {0, MF_POPUP, 0, "&Orders"},
    {1, 0, 40008, "&Attack...\tCtrl+1"},
    {1, 0, 40013, "&Launch aircraft...\tCtrl+6"},
    {0, MF_POPUP, 0, "&Windows"},
    {1, 0, 40044, "&Cascade"},
    {1, 0, 40046, "&Tile"},
    {-1, 0, 0, nullptr},
};
// Ctrl+1 and F1 share 40008. 40004 is greyed in the menu above, and 40034, 40040 and 40017 are not
// in it, so the accelerator tests cover commands with a greyed item, an enabled one and none.
const ACCEL kAccel164[] = {
    {FVIRTKEY | FCONTROL, 'L', 40004}, {FVIRTKEY | FCONTROL, 'Q', 40007}, {FVIRTKEY | FCONTROL, '1', 40008},
    {FVIRTKEY, VK_F1, 40008},          {FVIRTKEY | FALT, 'R', 40034},      {FVIRTKEY | FCONTROL | FALT, 'S', 40040},
    {FVIRTKEY | FCONTROL, 'S', 57603}, {FVIRTKEY, VK_F10, 40017},
};

struct Frame {
  HWND frame = nullptr, client = nullptr, status = nullptr;
  HWND kids[4] = {};
};
// Lets FrameProc, which has no object of its own, find the client and status bar. Null outside a
// FrameTest, which is why FrameProc checks it.
Frame* g_f;

LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  MSG msg{h, m, w, l, 0, {}};
  g_log.push_back(msg);
  // WM_SIZE can arrive while the frame is still being built; until the client exists it goes to
  // DefFrameProc. The status bar is made before the client, so a non-null client means both are
  // there.
  if (m == WM_SIZE && g_f && g_f->client) {
    int cw = LOWORD(l), ch = HIWORD(l);
    // The status bar places itself at the bottom on WM_SIZE, whatever the arguments, so it goes
    // first and its new height is then known for the client.
    SendMessage(g_f->status, WM_SIZE, 0, 0);
    RECT sr;
    GetWindowRect(g_f->status, &sr);
    // The client gets what is left between a 30-pixel strip at the top and the status bar.
    // Returning 0 matters: DefFrameProc would stretch the client over the whole frame again.
    MoveWindow(g_f->client, 0, 30, cw, ch - 30 - (sr.bottom - sr.top), TRUE);
    return 0;
  }
  return DefFrameProc(h, g_f ? g_f->client : nullptr, m, w, l);
}

LRESULT ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  MSG msg{h, m, w, l, 0, {}};
  g_log.push_back(msg);
  if (m == WM_GETMINMAXINFO) {
    auto* mm = reinterpret_cast<MINMAXINFO*>(l);
    mm->ptMaxTrackSize = {1024, 1024};
  }
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, GetStockObject(WHITE_BRUSH));
    EndPaint(h, &ps);
    return 0;
  }
  return DefMDIChildProc(h, m, w, l);
}

// Builds the frame, status bar, MDI client and four children afresh for each test, through the
// same calls a program makes. A typical test begins with Pump to get the creation messages out of
// the way, then clears g_log, acts, pumps again and reads the result from the windows or from
// Commands.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    WinRegisterMenuResource(101, kMenu101);
    WinRegisterAcceleratorResource(164, kAccel164, int(sizeof kAccel164 / sizeof kAccel164[0]));
    WNDCLASS wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "FullScreen";
    wc.lpszMenuName = MAKEINTRESOURCE(101);
    RegisterClass(&wc);
    WNDCLASS cc;
    cc.lpfnWndProc = ChildProc;
    cc.style = CS_DBLCLKS;
    cc.lpszClassName = "Group";
    RegisterClass(&cc);
    // Set before the frame is created, as FrameProc is called during CreateWindowEx.
    g_f = &f;
    f.frame = CreateWindowEx(0, "FullScreen", "Seavane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(f.frame);
    CLIENTCREATESTRUCT ccs;
    f.status = CreateStatusWindow(SBARS_SIZEGRIP | WS_VISIBLE, "", f.frame, 2);
    f.client = CreateWindowEx(0, "mdiclient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 0, 0, f.frame,
                              nullptr, nullptr, &ccs);
    const char* names[4] = {"GROUP", "UNIT", "Reports", "Strategic Map"};
    DWORD styles[4] = {WS_CAPTION | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL,
                       WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL, WS_CAPTION | WS_THICKFRAME,
                       WS_CAPTION | WS_SYSMENU};
    RECT rects[4] = {{258, 0, 802, 516}, {-1, 23, 258, 284}, {1, 284, 258, 515}, {0, 0, 128, 152}};
    for (int i = 0; i < 4; ++i)
      f.kids[i] = CreateWindowEx(WS_EX_MDICHILD, "Group", names[i], styles[i] | WS_CLIPSIBLINGS, rects[i].left,
                                 rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top,
                                 f.client, nullptr, nullptr, nullptr);
    ShowWindow(f.frame, SW_SHOWMAXIMIZED);
    for (HWND k : f.kids) ShowWindow(k, SW_SHOWNOACTIVATE);
    accel = LoadAccelerators(nullptr, MAKEINTRESOURCE(164));
  }
  void TearDown() override {
    DestroyAcceleratorTable(accel);
    // The children, the client and the status bar go with the frame. g_f is cleared afterwards
    // because FrameProc still runs during the destruction.
    DestroyWindow(f.frame);
    g_f = nullptr;
  }
  void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A key taken as an accelerator must go no further, or the window would get the key press as
      // well as the command.
      if (TranslateAccelerator(f.frame, accel, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  std::vector<WPARAM> Commands() {
    std::vector<WPARAM> v;
    for (const MSG& m : g_log)
      if (m.hwnd == f.frame && m.message == WM_COMMAND) v.push_back(LOWORD(m.wParam));
    return v;
  }
  Frame f;
  HACCEL accel = nullptr;
};

TEST_F(FrameTest, LayoutAfterResize) {
  Pump();
  RECT r;
  GetWindowRect(f.frame, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  RECT c;
  GetClientRect(f.frame, &c);
  EXPECT_EQ(c.bottom, GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYMENU));  // the menu bar
  SetWindowPos(f.frame, nullptr, 0, 0, 700, 500, SWP_NOZORDER);
  Pump();
  GetClientRect(f.frame, &c);
  EXPECT_EQ(c.right, 700);
  EXPECT_EQ(winlayer::WinWidget(f.frame)->findChild<QMenuBar*>()->width(), 700);
  // The menu bar takes 19 of the 500 rows, leaving 481. The frame's rectangle has no caption or
  // border in it, so nothing else is taken off.
  EXPECT_EQ(c.bottom, 500 - 19);
  RECT s;
  GetWindowRect(f.status, &s);
  POINT sp{s.left, s.top};
  ScreenToClient(f.frame, &sp);
  EXPECT_EQ(sp.x, 0);
  EXPECT_EQ(sp.y + (s.bottom - s.top), c.bottom);  // docked at the bottom
  EXPECT_EQ(s.right - s.left, 700);
  RECT m;
  GetWindowRect(f.client, &m);
  EXPECT_EQ(m.right - m.left, 700);
  EXPECT_EQ(m.bottom - m.top, c.bottom - 30 - (s.bottom - s.top));
  // An MDI child's rectangle is in MDI-client coordinates; its client excludes caption, frame
  // and scroll bars.
  RECT g;
  GetWindowRect(f.kids[0], &g);
  POINT gp{g.left, g.top};
  ScreenToClient(f.client, &gp);
  EXPECT_EQ(gp.x, 258);
  EXPECT_EQ(gp.y, 0);
  GetClientRect(f.kids[0], &c);
  // The child is 802 - 258 = 544 wide: less two 4-pixel borders and a 16-pixel scroll bar, 520
  // remain. In height, 516 less caption, borders and scroll bar leaves 473.
  EXPECT_EQ(c.right, 544 - 2 * 4 - 16);
  EXPECT_EQ(c.bottom, 516 - 19 - 2 * 4 - 16);
  // Status bar parts.
  int parts[2] = {700 - 60, -1};
  SendMessage(f.status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SendMessage(f.status, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("12:00"));
  char buf[32];
  SendMessage(f.status, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "12:00");
  RECT p1;
  SendMessage(f.status, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&p1));
  EXPECT_EQ(p1.right, 700);
  EXPECT_GE(p1.left, 640);
}

// Size limits hold however a sizable window is placed (the program's own MoveWindow and
// SetWindowPos: stored positions, tiling), not only while the user drags its border.
TEST_F(FrameTest, SizableWindowsKeepTheirLimitsWhereverPlaced) {
  Pump();
  struct Case {
    // kid is an index into f.kids; wantCx and wantCy are the outer size after the limits, and
    // setWindowPos picks which of the two calls is made. Child 3 has no WS_THICKFRAME, so its 1500
    // by 1200 stands although ChildProc offers 1024 for it too.
    int kid, cx, cy, wantCx, wantCy;
    bool setWindowPos;
  } cases[] = {
      {0, 1500, 1200, 1024, 1024, false},  // past its largest size
      {0, 1300, 700, 1024, 700, true},
      {0, 600, 400, 600, 400, true},  // inside the limits: as asked
      {2, 40, 10, GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK), false},  // below the smallest
      {3, 1500, 1200, 1500, 1200, false},  // no sizing border: no limits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kid);
    HWND k = f.kids[c.kid];
    if (c.setWindowPos) SetWindowPos(k, nullptr, 10, 20, c.cx, c.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    else MoveWindow(k, 10, 20, c.cx, c.cy, TRUE);
    RECT r;
    GetWindowRect(k, &r);
    EXPECT_EQ(r.right - r.left, c.wantCx);
    EXPECT_EQ(r.bottom - r.top, c.wantCy);
    POINT p{r.left, r.top};
    ScreenToClient(f.client, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
  }
}

TEST_F(FrameTest, MdiActivationCascadeTile) {
  Pump();
  g_log.clear();
  SendMessage(f.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(f.kids[0]), 0);
  SendMessage(f.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(f.kids[1]), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(f.client, WM_MDIGETACTIVE, 0, 0)), f.kids[1]);
  // NCACTIVATE(FALSE) to the old, NCACTIVATE(TRUE) to the new, then MDIACTIVATE to both.
  std::vector<std::pair<HWND, UINT>> seq;
  // The log also holds the activation of the first child. Collecting starts at the message that
  // tells it, with wParam 0, that it is losing activation, so the expected list is the second
  // switch alone.
  bool started = false;
  for (const MSG& m : g_log) {
    if (m.message == WM_NCACTIVATE && m.hwnd == f.kids[0] && !m.wParam) started = true;
    if (started && (m.message == WM_NCACTIVATE || m.message == WM_MDIACTIVATE)) seq.push_back({m.hwnd, m.message});
  }
  std::vector<std::pair<HWND, UINT>> want = {{f.kids[0], WM_NCACTIVATE}, {f.kids[1], WM_NCACTIVATE},
                                             {f.kids[0], WM_MDIACTIVATE}, {f.kids[1], WM_MDIACTIVATE}};
  EXPECT_EQ(seq, want);
  // A click on an inactive child activates it and is delivered too.
  g_log.clear();
  WinTestClick(f.kids[2], 20, 20);
  Pump();
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(f.client, WM_MDIGETACTIVE, 0, 0)), f.kids[2]);
  EXPECT_EQ(Count(WM_LBUTTONDOWN, f.kids[2]), 1);
  // Cascade skips a disabled child; tile gives equal heights.
  EnableWindow(f.kids[3], FALSE);
  RECT before;
  GetWindowRect(f.kids[3], &before);
  SendMessage(f.client, WM_MDICASCADE, MDITILE_SKIPDISABLED, 0);
  RECT after;
  GetWindowRect(f.kids[3], &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EnableWindow(f.kids[3], TRUE);
  SendMessage(f.client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  RECT cl;
  GetClientRect(f.client, &cl);
  for (HWND k : f.kids) {
    RECT r;
    GetWindowRect(k, &r);
    EXPECT_EQ(r.right - r.left, cl.right);
    EXPECT_NEAR(r.bottom - r.top, cl.bottom / 4, 1);
  }
}

TEST_F(FrameTest, AcceleratorsRespectGreyedItems) {
  Pump();
  g_log.clear();
  SetFocus(f.frame);
  WinTestKeyPress('L', FCONTROL);  // 40004 is greyed: swallowed
  WinTestKeyPress('Q', FCONTROL);
  WinTestKeyPress(VK_F1, 0);
  WinTestKeyPress('R', FALT);  // no menu item: always passes
  WinTestKeyPress('S', FCONTROL | FALT);
  WinTestKeyPress('S', FCONTROL);
  Pump();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{40007, 40008, 40034, 40040, 57603}));
  EXPECT_EQ(Count(WM_KEYDOWN, f.frame), 0);  // the swallowed Ctrl+L never reaches the window
  // Greying a top-level pop-up gates every item under it; enabling it again lets them through.
  HMENU menu = GetMenu(f.frame);
  // Position counts the top-level entries from 0, so 1 is Orders, which holds 40008. Ctrl+1 is
  // then blocked though its own item is enabled, while 40004 under File is ungreyed by the next
  // call and gets through.
  EnableMenuItem(menu, 1, MF_BYPOSITION | MF_GRAYED);
  EnableMenuItem(menu, 40004, MF_BYCOMMAND | MF_ENABLED);
  g_log.clear();
  WinTestKeyPress('1', FCONTROL);
  WinTestKeyPress('L', FCONTROL);
  Pump();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{40004}));
  // Relabelling keeps the shortcut column.
  ModifyMenu(menu, 40013, MF_BYCOMMAND | MF_STRING, 40013, "&Land aircraft...\tCtrl+6");
  char buf[64];
  GetMenuString(menu, 40013, buf, sizeof buf, MF_BYCOMMAND);
  EXPECT_STREQ(buf, "&Land aircraft...\tCtrl+6");
}

TEST_F(FrameTest, MenuIsANestedLoopAndPostsAfterClosing) {
  Pump();
  g_log.clear();
  int idles = 0;
  bool sawCommandWhileOpen = false;
  // Called while the menu's own loop is idle. The log is searched before the item is clicked, so a
  // WM_COMMAND seen here would have come with the menu still open. The click makes the menu close,
  // which lets the waiting calls return.
  WinTestSetIdleHook([&]() {
    if (!WinTestMenuOpen()) return;
    ++idles;
    for (const MSG& m : g_log)
      if (m.message == WM_COMMAND) sawCommandWhileOpen = true;
    WinTestClickMenuItem(40007);
  });
  WinTestClickMenuBar(f.frame, 0);
  Pump();
  WinTestSetIdleHook(nullptr);
  EXPECT_GE(idles, 1);
  EXPECT_FALSE(sawCommandWhileOpen);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{40007}));
}

TEST_F(FrameTest, KeyboardMenuAccess) {
  Pump();
  SetFocus(f.frame);
  // Items still to be clicked, one for each idle call with a menu open. A case that expects a menu
  // fills it first; otherwise nothing would close that menu.
  std::vector<UINT> clicks;
  WinTestSetIdleHook([&]() {
    if (!WinTestMenuOpen() || clicks.empty()) return;
    WinTestClickMenuItem(clicks.front());
    clicks.erase(clicks.begin());
  });
  // Alt pressed and released alone opens the bar.
  g_log.clear();
  clicks = {57600};
  WinTestKey(VK_MENU, FALT, true);
  WinTestKey(VK_MENU, 0, false);
  Pump();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{57600}));
  // Alt with another key between does not; the accelerator runs instead.
  g_log.clear();
  clicks = {};
  WinTestKey(VK_MENU, FALT, true);
  WinTestKeyPress('R', FALT);
  WinTestKey(VK_MENU, 0, false);
  Pump();
  EXPECT_FALSE(WinTestMenuOpen());
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{40034}));
  // F10 is an accelerator here: its command, and no menu.
  g_log.clear();
  WinTestKeyPress(VK_F10, 0);
  Pump();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{40017}));
  // Alt + a mnemonic opens that pop-up.
  g_log.clear();
  clicks = {40046};
  // W is the mnemonic of &Windows, and 40046 is &Tile inside it. No accelerator uses Alt+W, so the
  // key gets past TranslateAccelerator.
  WinTestKeyPress('W', FALT);
  Pump();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{40046}));
  WinTestSetIdleHook(nullptr);
}

// Maximising a minimised frame maximises it and it is no longer minimised, with no restore between.
TEST_F(FrameTest, ShowMaximizedOnAMinimisedFrameClearsIt) {
  Pump();
  ShowWindow(f.frame, SW_MINIMIZE);
  Pump();
  ASSERT_TRUE(IsIconic(f.frame));
  ShowWindow(f.frame, SW_SHOWMAXIMIZED);
  Pump();
  EXPECT_FALSE(IsIconic(f.frame));
  EXPECT_TRUE(IsZoomed(f.frame));
  EXPECT_FALSE(winlayer::WinWidget(f.frame)->isMinimized());
  RECT r;
  GetWindowRect(f.frame, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(FrameTest, WindowManagerClosePostsSysCommand) {
  Pump();
  // Qt's close() stands for the close button of the window manager. It must not destroy the frame,
  // but post SC_CLOSE so the program can decide.
  winlayer::WinWidget(f.frame)->close();
  MSG m;
  bool sawClose = false;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.hwnd == f.frame && m.message == WM_SYSCOMMAND && m.wParam == SC_CLOSE) {
      sawClose = true;
      // Leaves the loop before dispatching the message, since its default handling goes on to
      // close the window and the last check needs it alive.
      break;
    }
    DispatchMessage(&m);
  }
  EXPECT_TRUE(sawClose);
  EXPECT_TRUE(IsWindow(f.frame));
}

// One instance per user: a second process sees the first one's frame.
TEST_F(FrameTest, SecondProcessFindsTheFirst) {
  EXPECT_EQ(FindWindow("FullScreen", nullptr), f.frame);
  QProcess child;
  QStringList args{QStringLiteral("--gtest_filter=SingleInstance.ChildProbe")};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("SEAVANE_KEEP_CONFIG"), QStringLiteral("1"));
  // Without this variable the probe skips itself, and a skipped test also exits with 0, so the
  // check below would pass without testing anything.
  env.insert(QStringLiteral("SEAVANE_PROBE"), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), args);
  ASSERT_TRUE(child.waitForFinished(60000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

TEST(SingleInstance, ChildProbe) {
  if (!std::getenv("SEAVANE_PROBE")) GTEST_SKIP() << "run by SecondProcessFindsTheFirst";
  // The window belongs to the parent process: FindWindow reports that it exists with a non-null
  // handle, but it is no window of this process, so IsWindow says no.
  HWND other = FindWindow("FullScreen", nullptr);
  EXPECT_NE(other, nullptr);
  EXPECT_FALSE(IsWindow(other));
}

// Holds once each FrameTest has destroyed its frame, and provided that no other process of the
// same user has one open.
TEST(SingleInstance, NoOtherInstance) { EXPECT_EQ(FindWindow("FullScreen", nullptr), nullptr); }

}  // namespace
