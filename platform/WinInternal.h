// The layer's internals, shared by its own modules (windows, GDI, menus, controls, dialogs).
// Application code includes platform/Win.h only; this header brings in Qt.
//
// How a built-in control is made (for the control and dialog modules):
// - Register its class with WinRegisterControlClass(wc, factory). The factory makes the Qt widget
//   that hosts each window of the class (a QPushButton, QLineEdit ...); the layer places it at the
//   window's rectangle inside the parent's Qt widget and shows, hides, enables and destroys it.
//   A NULL factory gives an ordinary layer window with a retained surface (owner-draw controls,
//   dialogs) drawn through GetDC / BeginPaint.
// - Qt input never reaches a hosted widget directly: the layer's filter turns it into queued
//   WM_* messages. When such a message reaches DefWindowProc of a hosted window (the control's
//   procedure passes what it does not handle to DefWindowProc), the layer replays the original
//   Qt event into the widget (WinReplayInput). A subclass procedure that eats WM_LBUTTONDOWN
//   therefore keeps the widget from seeing it, as the program expects.
//   Keys: WM_KEYDOWN replays the key without its text; WM_CHAR replays the text alone, so a
//   procedure that eats WM_CHAR keeps the character out of an edit.
// - Qt signals fired during a replay (clicked, textEdited ...) run inside the program's
//   DispatchMessage call; the control turns them into WM_COMMAND / WM_NOTIFY sent to its parent
//   with SendMessage. Programmatic changes must block the widget's signals (QSignalBlocker) so
//   only user actions notify.
// - Modal loops (dialog boxes, the program's select modes) use WinModalLoop; it disables the
//   owner (layer flag only), dispatches until the end flag is set or WM_QUIT arrives (which it
//   posts again for the outer loop), and re-enables the owner.
// - Text crosses between the program's 8-bit strings and Qt with WinToQString / WinFromQString.
// - WinQFont gives the QFont of an HFONT (the pinned DejaVu Sans faces).
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win.h"

class QMenuBar;

namespace winlayer {

// Objects addressed by handles: index + 1 in the low 32 bits, the slot's generation above, so a
// handle of a freed object never resolves again. Freed slots are reused oldest first.
template <class T>
class HandleTable {
 public:
  std::uintptr_t Add(T* obj) {
    std::uint32_t index;
    if (freeHead_ < free_.size()) {
      index = free_[freeHead_++];
      if (freeHead_ > 1024 && freeHead_ * 2 > free_.size()) {
        free_.erase(free_.begin(), free_.begin() + std::ptrdiff_t(freeHead_));
        freeHead_ = 0;
      }
    } else {
      index = std::uint32_t(slots_.size());
      slots_.push_back({nullptr, 1});
    }
    slots_[index].obj = obj;
    return (std::uintptr_t(slots_[index].gen) << 32) | (std::uintptr_t(index) + 1);
  }
  T* Get(std::uintptr_t h) const {
    std::uintptr_t low = h & 0xFFFFFFFFu;
    if (low == 0 || low > slots_.size()) return nullptr;
    const Slot& s = slots_[low - 1];
    if (s.obj == nullptr || s.gen != std::uint32_t(h >> 32)) return nullptr;
    return s.obj;
  }
  void Remove(std::uintptr_t h) {
    if (Get(h) == nullptr) return;
    std::uint32_t index = std::uint32_t((h & 0xFFFFFFFFu) - 1);
    slots_[index].obj = nullptr;
    slots_[index].gen = slots_[index].gen == 0xFFFFFFFFu ? 1 : slots_[index].gen + 1;
    free_.push_back(index);
  }
  template <class F>
  void ForEach(F&& fn) const {
    for (const Slot& s : slots_)
      if (s.obj) fn(s.obj);
  }

 private:
  struct Slot {
    T* obj;
    std::uint32_t gen;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t freeHead_ = 0;
};

using WidgetFactory = QWidget* (*)(HWND hwnd, const CREATESTRUCT& cs, QWidget* parentWidget);

struct WndClass {
  std::string name;  // as registered
  WNDCLASS wc;
  std::string menuName;  // string menu name, when not an id
  WidgetFactory factory = nullptr;
  bool builtin = false;
};

struct ScrollBar {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool tracking = false;
  int pressedPart = -1;  // which part is drawn pressed while the mouse holds it
};

struct Window {
  std::uintptr_t handle = 0;
  WndClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  Window* parent = nullptr;  // for children
  Window* owner = nullptr;   // for top-level windows
  std::vector<Window*> children;  // z-order, topmost first
  RECT rect;            // parent client coordinates (children) or screen (top-level)
  RECT client;          // client rectangle relative to the window's top-left corner
  UINT_PTR id = 0;      // child id
  HMENU menu = nullptr;  // menu bar of a top-level window
  HMENU sysMenu = nullptr;
  std::string text;
  std::vector<std::pair<std::string, HANDLE>> props;
  std::vector<std::uint8_t> extra;
  LONG_PTR userData = 0;
  HINSTANCE inst = nullptr;
  HFONT font = nullptr;
  bool visible = false;
  bool destroying = false;
  bool iconic = false;
  bool zoomed = false;
  bool ncActive = false;
  RECT restoreRect;  // before minimising or maximising
  // Painting.
  QRegion update;  // client coordinates
  bool erase = false;
  bool ncPending = false;
  bool internalPaint = false;
  QImage surface;  // the whole window (R4), 32 bits; null for hosted widgets
  // Qt side.
  QPointer<QWidget> widget;
  bool hosted = false;       // the widget is a control's own Qt widget
  bool nativeFrame = false;  // a top-level decorated by the window system (the frame)
  QMenuBar* menuBar = nullptr;
  ScrollBar hs, vs;
  // MDI.
  bool mdiClient = false;
  bool mdiChild = false;
  Window* mdiActive = nullptr;  // for the MDI client
  bool holdsInstanceLock = false;
};

// Handle tables with generation counts: a handle of a freed slot never resolves again.
Window* W(HWND hwnd);  // NULL for a stale or foreign handle
HWND H(const Window* w);
Window* WindowOfWidget(const QWidget* widget);  // the layer window a widget belongs to
Window* TopLevel(Window* w);
void ForEachWindow(const std::function<void(Window*)>& fn);  // tree order, parents first

// The Qt application and the pinned fonts; every entry point that needs Qt calls this.
void EnsureApp();
bool Headless();
// A window manager runs on the display (never when headless).
bool WindowManagerRunning();

// Registers a class of built-in windows (see the top of this header).
ATOM WinRegisterControlClass(const WNDCLASS& wc, WidgetFactory factory);
QWidget* WinWidget(HWND hwnd);
HWND WinWindowFromWidget(const QWidget* widget);
// Delivers the input message to the window's hosted widget (see the top of this header).
// Returns 0; the message is dropped when the window hosts no widget.
LRESULT WinReplayInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// True while the layer itself is sending an event into a widget (the input filter lets it pass).
bool WinReplaying();

// Runs a nested loop: GetMessage, then preTranslate (when it returns true the message is
// consumed), else TranslateMessage + DispatchMessage, until *done is true. The owner (if any)
// is disabled for the duration and enabled again before returning. Returns FALSE when WM_QUIT
// ended the loop (WM_QUIT is posted again for the outer loop).
BOOL WinModalLoop(HWND owner, const bool* done, const std::function<bool(MSG&)>& preTranslate);

QString WinToQString(const char* text, int count = -1);
std::string WinFromQString(const QString& s);
QFont WinQFont(HFONT font);

// Window surfaces and geometry helpers for the layer's modules.
QPoint ClientOriginInWindow(const Window* w);
QPoint WindowOriginOnScreen(const Window* w);
void SurfaceChanged(Window* w);     // schedule presenting the window's surface
void RecalcNonClient(Window* w);    // sends WM_NCCALCSIZE and re-places children
void SendNcPaint(Window* w);        // WM_NCPAINT(1) when the window is visible
RECT DefaultClientRect(const Window* w, const RECT& windowRectLocal);
bool HasCaption(const Window* w);
int FrameWidth(const Window* w);
bool ScrollBarShown(const Window* w, int bar);
QRect ScrollBarRect(const Window* w, int bar);  // window coordinates
LRESULT NcHitTestDefault(Window* w, POINT screenPt);
void NcPaintDefault(Window* w);
void NcPaintScrollBar(Window* w, int bar);  // only that bar's rectangle, as a redraw after a change
void TrackScrollBar(Window* w, int bar, POINT screenPt);
void TrackMoveSize(Window* w, WPARAM cmd, POINT screenPt);
void TrackMenuBar(Window* frame, int popupIndex, bool fromKeyboard);
void MenuBarAttach(Window* w);   // builds or removes the Qt menu bar of w->menu
void MenuBarHeightChanged(Window* w);
int MenuBarHeight(const Window* w);
bool MenuItemAllowsCommand(HMENU menu, UINT id);  // accelerator gating (menu module)
LRESULT MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StatusBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void MdiActivate(Window* client, Window* child);
void MdiChildShown(Window* child, bool activate);
void MdiChildHidden(Window* child);
void RegisterBuiltinClasses();

// Alt / F10 alone opens the menu bar: DefWindowProc marks the key at its WM_SYSKEYDOWN; any
// other key retrieved before its release clears the mark.
void WinSetMenuKeyPending(int vk);
bool WinTakeMenuKeyPending(int vk);

// Idle hook of the test API: runs when a loop waits for input.
void RunIdleHook();
// Waits for Qt events up to ms milliseconds (0: just process what is pending).
void PumpQt(int ms);
std::int64_t Now64();  // the layer clock, 64 bits

// Surfaces, for the GDI module: a window DC draws on the window's surface.
HDC MakeWindowDC(Window* w, bool wholeWindow, const QRegion* paintClip);
void ReleaseWindowDCs(Window* w);

}  // namespace winlayer
