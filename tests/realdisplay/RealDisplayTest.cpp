// The program on a real X server: a virtual one (Xvfb, 1600 x 1000, without a window manager and
// with openbox) started by the test, with Qt's xcb platform. The selector chooses VEMO, the default options and "Carrier
// Strike"; then the frame, its command bar, MDI client and status bar and the four MDI windows
// must stand where the window layout puts them, on the X server as in the program, also after
// the window system gives the frame another size. Screenshots go to SEAVANE_TEST_OUTPUT.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "platform/WinModule.h"
#include "platform/WinInternal.h"
#include "platform/WinTest.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/SelectionScreens.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/ScenarioLoad.h"
#include "tests/shell/ScriptedSelector.h"

namespace {

using winlayer::WinWidget;

const std::string kGameDir = std::string(SEAVANE_BINARY_DIR) + "/game";

std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(at, end - at) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

// Runs a program with its output discarded; it goes when this process goes. `keep` stays open
// in the child (the pipe Xvfb writes its display number to).
pid_t Spawn(const std::vector<std::string>& argv, int keep) {
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
  int devnull = open("/dev/null", O_RDWR);
  if (devnull >= 0) {
    dup2(devnull, 1);
    dup2(devnull, 2);
  }
  (void)keep;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Starts Xvfb on a display number it picks itself (-displayfd) and returns that number, or -1.
int StartXvfb(const std::string& program, std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "no pipe";
    return -1;
  }
  pid_t pid = Spawn({program, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24", "-nolisten",
                     "tcp", "-noreset"},
                    fds[1]);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    *why = "cannot fork";
    return -1;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20000) {
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    *why = "Xvfb gave no display number";
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return std::atoi(number.c_str());
}

// Whether a window manager has taken the display (it names its check window on the root).
bool WindowManagerUp(xcb_connection_t* c) {
  const char* name = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(a);
  if (atom == XCB_ATOM_NONE) return false;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  bool up = r && r->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(r) >= 4;
  std::free(r);
  return up;
}

bool ChooseCarrierStrike() {
  std::vector<std::string> list = OpenScenarioScreen();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].find("Carrier Strike") != std::string::npos) return ScenarioNewGame(int(i));
  return false;
}
int ScriptedBattleset() { return scripted_selector::Battleset(); }
bool DefaultOptions() { return true; }
int CarrierStrike() { return ChooseCarrierStrike() ? 1 : 0; }

// Lets the X server, Qt and the program's queue settle: every message is dispatched, for a while.
void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
}

// Settles until the condition holds (at most `ms`), then a little more for the layout to follow.
template <typename Condition>
void SettleUntil(Condition done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) Settle(100);
  Settle(300);
}

// A window's rectangle in its parent's client coordinates, as the program sees it.
RECT InParent(HWND hwnd, HWND parent) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The same rectangle as shown on the X server, from the widget's real place on the screen.
RECT OnServer(HWND hwnd, HWND parent) {
  QWidget* w = WinWidget(hwnd);
  QWidget* p = WinWidget(parent);
  RECT r = {0, 0, 0, 0};
  if (!w || !p) return r;
  POINT clientOrigin = {0, 0};
  ClientToScreen(parent, &clientOrigin);
  QPoint parentWindow = p->mapToGlobal(QPoint(0, 0));
  RECT pw;
  GetWindowRect(parent, &pw);
  // The parent's client origin on the server: its widget's origin plus the client offset.
  int ox = parentWindow.x() + (clientOrigin.x - pw.left), oy = parentWindow.y() + (clientOrigin.y - pw.top);
  QPoint g = w->mapToGlobal(QPoint(0, 0));
  SetRect(&r, g.x() - ox, g.y() - oy, g.x() - ox + w->width(), g.y() - oy + w->height());
  return r;
}

// The frame's place on the X server: its top-level X window translated to the root.
RECT FrameOnServer(xcb_connection_t* c) {
  RECT r = {0, 0, 0, 0};
  QWidget* f = WinWidget(hwndFullScreen);
  if (!f || !c) return r;
  xcb_window_t win = xcb_window_t(f->winId());
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, win, screen->root, 0, 0), nullptr);
  if (g && t) SetRect(&r, t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height);
  std::free(g);
  std::free(t);
  return r;
}

std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

#define EXPECT_RECT(actual, l, t, r, b, what)                                                \
  do {                                                                                      \
    RECT expected_ = {LONG(l), LONG(t), LONG(r), LONG(b)};                                  \
    RECT actual_ = (actual);                                                                \
    EXPECT_TRUE(EqualRect(&expected_, &actual_))                                            \
        << what << ": " << Show(actual_) << ", expected " << Show(expected_);               \
  } while (0)

// The layout of the frame's client area and of the MDI windows, in the program and on the server.
void CheckLayout(const char* when) {
  SCOPED_TRACE(when);
  RECT client;
  GetClientRect(hwndFullScreen, &client);
  int w = client.right, h = client.bottom;
  ASSERT_GT(w, 640);
  ASSERT_GT(h, 480);
  RECT status;
  GetWindowRect(hwndMessage, &status);
  int b = status.bottom - status.top;
  EXPECT_GT(b, 0);
  int ch = charHeight;
  struct Expect {
    HWND hwnd, parent;
    RECT rect;
    const char* name;
  } expected[] = {
      {hwndCommand, hwndFullScreen, {-1, -1, w + 1, 2 * ch + 1}, "command bar"},
      {hwndMDIClient, hwndFullScreen, {-1, 2 * ch + 1, w + 1, h - b + 1}, "MDI client"},
      {hwndMessage, hwndFullScreen, {0, h - b, w, h}, "status bar"},
      {hwndMenuScreen, hwndMDIClient, {0, 0, 128, 152}, "Strategic Map window"},
      {hwndUnit, hwndMDIClient, {-1, 23, -1 + 259, 23 + 261}, "Unit window"},
      {hwndGroup, hwndMDIClient, {258, 0, 258 + 544, 516}, "Group window"},
      {hwndMiniReport, hwndMDIClient, {1, 284, 1 + 257, 284 + 231}, "Reports window"},
  };
  for (const Expect& e : expected) {
    EXPECT_TRUE(IsWindowVisible(e.hwnd)) << e.name;
    EXPECT_TRUE(WinWidget(e.hwnd) && WinWidget(e.hwnd)->isVisible()) << e.name << " shown on the server";
    EXPECT_RECT(InParent(e.hwnd, e.parent), e.rect.left, e.rect.top, e.rect.right, e.rect.bottom, e.name);
    EXPECT_RECT(OnServer(e.hwnd, e.parent), e.rect.left, e.rect.top, e.rect.right, e.rect.bottom,
                std::string(e.name) + " on the server");
  }
}

void SaveScreen(const std::string& name) {
  QScreen* s = QGuiApplication::primaryScreen();
  ASSERT_NE(s, nullptr);
  QPixmap shot = s->grabWindow(0);
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SEAVANE_TEST_OUTPUT) + "/" + name)));
}

// A virtual X server of this test's own, and the program started on it with Qt's xcb platform.
class RealDisplay : public ::testing::Test {
 protected:
  void TearDown() override {
    if (hwndFullScreen && IsWindow(hwndFullScreen)) DestroyWindow(hwndFullScreen);
    EndGame();
    delete_old_memory();
    ReleaseDeadRecords();
    if (x_) xcb_disconnect(x_);
  }
  // Starts the server (and openbox as its window manager when asked); false with the reason
  // when there is none to be had, for the test to skip.
  bool StartServer(bool windowManager, std::string* why) {
    if (!std::filesystem::exists(kGameDir + "/VEMO.RES") || !std::filesystem::exists(kGameDir + "/art")) {
      *why = "no compiled battleset in " + kGameDir;
      return false;
    }
    if (QCoreApplication::instance()) {
      *why = "Qt already runs on another platform in this process";
      return false;
    }
    std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
      *why = "no X server: Xvfb is not installed";
      return false;
    }
    int display = StartXvfb(xvfb, why);
    if (display < 0) {
      *why = "no X server could start: " + *why;
      return false;
    }
    std::string name = ":" + std::to_string(display);
    // This connection stays open to the end: it is the test's own view of the server.
    x_ = xcb_connect(name.c_str(), nullptr);
    if (!x_ || xcb_connection_has_error(x_)) {
      *why = "the X server on " + name + " takes no connection";
      return false;
    }
    setenv("DISPLAY", name.c_str(), 1);
    if (windowManager) {
      std::string openbox = FindProgram("openbox");
      if (openbox.empty()) {
        *why = "no window manager: openbox is not installed";
        return false;
      }
      Spawn({openbox}, -1);
      QElapsedTimer t;
      t.start();
      while (!WindowManagerUp(x_) && t.elapsed() < 15000) QThread::msleep(50);
      if (!WindowManagerUp(x_)) {
        *why = "openbox did not start";
        return false;
      }
    }
    return true;
  }
  // The program from its start to "Carrier Strike" of VEMO with the default options.
  void PlayCarrierStrike() {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ASSERT_EQ(chdir(kGameDir.c_str()), 0);
    SetArtLibraryFolder((kGameDir + "/art").c_str());
    SetSelectorScreens({ScriptedBattleset, DefaultOptions, CarrierStrike});
    hInst = GetModuleHandle(nullptr);
    ASSERT_TRUE(InitSystem());
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The first event phase asks about the scenario's repeated air patrol: answered unattended.
    fAutoTest = 1;
    ASSERT_EQ(::SetUp(0), 1);
    fAutoTest = 0;
    Settle(1500);
  }
  xcb_connection_t* x_ = nullptr;
};

TEST_F(RealDisplay, CarrierStrikeLayoutHoldsWithoutWindowManagerAndAfterResize) {
  std::string why;
  if (!StartServer(false, &why)) GTEST_SKIP() << why;
  PlayCarrierStrike();
  if (HasFatalFailure()) return;

  // No window manager maximises the frame here: it takes the whole screen itself.
  RECT frame;
  GetWindowRect(hwndFullScreen, &frame);
  EXPECT_RECT(frame, 0, 0, 1600, 1000, "frame");
  EXPECT_RECT(FrameOnServer(x_), 0, 0, 1600, 1000, "frame on the server");
  CheckLayout("maximised");
  SaveScreen("real-display-carrier-strike.png");

  // The window system gives the frame another place and size.
  WinWidget(hwndFullScreen)->setGeometry(100, 80, 1200, 760);
  SettleUntil(
      [] {
        RECT r;
        GetWindowRect(hwndFullScreen, &r);
        return r.left == 100 && r.right - r.left == 1200;
      },
      10000);
  GetWindowRect(hwndFullScreen, &frame);
  EXPECT_RECT(frame, 100, 80, 1300, 840, "frame after the resize");
  EXPECT_RECT(FrameOnServer(x_), 100, 80, 1300, 840, "frame on the server after the resize");
  CheckLayout("resized");
  SaveScreen("real-display-carrier-strike-resized.png");
}

TEST_F(RealDisplay, CarrierStrikeLayoutHoldsUnderAWindowManagerMaximisedAndRestored) {
  std::string why;
  if (!StartServer(true, &why)) GTEST_SKIP() << why;
  PlayCarrierStrike();
  if (HasFatalFailure()) return;

  // The window manager maximises the frame: the screen's width, its height less the decoration.
  SettleUntil(
      [] {
        RECT r;
        GetWindowRect(hwndFullScreen, &r);
        return IsZoomed(hwndFullScreen) && r.right - r.left == 1600;
      },
      10000);
  RECT frame;
  GetWindowRect(hwndFullScreen, &frame);
  EXPECT_TRUE(IsZoomed(hwndFullScreen));
  EXPECT_EQ(frame.right - frame.left, 1600);
  EXPECT_GT(frame.bottom - frame.top, 900);
  RECT maxOnServer = FrameOnServer(x_);
  EXPECT_TRUE(EqualRect(&frame, &maxOnServer)) << Show(frame) << " on the server " << Show(maxOnServer);
  CheckLayout("maximised by the window manager");
  SaveScreen("real-display-carrier-strike-window-manager.png");

  // Restored, the frame goes back to its size before maximising.
  WinWidget(hwndFullScreen)->showNormal();
  SettleUntil(
      [] {
        RECT r;
        GetWindowRect(hwndFullScreen, &r);
        return !IsZoomed(hwndFullScreen) && r.right - r.left < 1600;
      },
      10000);
  RECT restored;
  GetWindowRect(hwndFullScreen, &restored);
  EXPECT_FALSE(IsZoomed(hwndFullScreen));
  EXPECT_LT(restored.right - restored.left, 1600);
  RECT onServer = FrameOnServer(x_);
  EXPECT_TRUE(EqualRect(&restored, &onServer)) << Show(restored) << " on the server " << Show(onServer);
  CheckLayout("restored by the window manager");
}

}  // namespace
