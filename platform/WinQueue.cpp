// The message queue: posted messages and input in arrival order, WM_PAINT and WM_TIMER made by
// the queue, the clock, timers, dispatch, nested loops, and the Qt input filter that turns Qt
// events into queued input (nothing reaches a layer window's widget unless the layer replays it).
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <deque>
#include <thread>

#include "platform/WinInternal.h"
#include "platform/WinTest.h"

namespace winlayer {
Window* DeepestAt(Window* w, QPoint screen);
void DeleteDeadWidgets();
bool InMenuTracking();
}  // namespace winlayer

using namespace winlayer;

namespace {

// One Qt input event copied out of Qt, because the message is only built when the program
// retrieves it and the Qt event is gone by then. The `key` flag tells which half of the fields is
// filled in.
struct InputRec {
  bool key = false;
  // Keys.
  int qtKey = 0;
  Qt::KeyboardModifiers mods;
  QString text;
  bool autoRepeat = false;
  bool release = false;
  int vk = 0;
  quint32 scan = 0;
  // Mouse.
  QEvent::Type type = QEvent::None;
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons;
  QPoint global;
  // A QPointer reads as null once its widget is deleted, so a record that waits in the queue
  // cannot hold a dangling receiver.
  QPointer<QWidget> receiver;
  bool menuBar = false;  // pressed on the frame's menu bar
  int wheel = 0;         // wheel turn: multiples of 120 (WHEEL_DELTA) per notch, away from the user positive
};

// One queue entry. A posted message has no `in` and is complete at once. Input starts raw with
// just its time and position, and Resolve fills in the window, message and parameters at
// retrieval.
struct Item {
  MSG msg;
  std::shared_ptr<InputRec> in;
  bool raw = false;  // input not yet turned into a message (target found at retrieval)
  // Identifies the entry while the queue changes around it. Resolving can run window procedures
  // that add or remove entries, so neither an index nor an iterator can be kept across it.
  std::uint64_t serial = 0;
};

// A timer is identified by the pair of `hwnd` and `id`. No WM_TIMER is stored for it; PeekMessage
// makes one when `due` has passed.
struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  // Absolute milliseconds on the Now64 clock, not a remaining time.
  std::int64_t due = 0;
};

// A message with the input it came from, so that Qt details which do not fit in wParam and lParam
// (the Qt key, all modifiers, the text) can be found again.
struct Current {
  MSG msg;
  std::shared_ptr<InputRec> in;
};

// Entries stand in arrival order, except that TranslateMessage puts characters at the front.
std::deque<Item> g_queue;
std::uint64_t g_serial = 0;
// Quit is a flag and not a queue entry, so PeekMessage reports it only after the queued messages
// that match the filter.
bool g_quit = false;
int g_quitCode = 0;
std::vector<Timer> g_timers;
UINT_PTR g_nextTimerId = 0x7F00;
// A stack with one entry for each window procedure call made by DispatchMessage that is still
// running; the innermost is last. Nested loops make it grow.
std::vector<Current> g_dispatching;
// A counter rather than a flag because replays can nest. While it is above zero the input filter
// lets events through to the widgets.
int g_replaying = 0;
std::function<void()> g_idleHook;
bool g_inIdleHook = false;
// One byte per virtual key: 0x80 is down, 0x01 is the toggle. It changes when input is retrieved,
// not when it arrives, so GetKeyState agrees with the message being handled.
BYTE g_keyState[256] = {};
DWORD g_msgTime = 0;
POINT g_msgPos;
Current g_lastKey;  // the last key message retrieved, for TranslateMessage
// Frames whose widget geometry no longer matches their `rect`. The filter only notes them;
// ApplyPendingGeometry does the work outside Qt's event delivery. One handle may be listed several
// times.
std::vector<HWND> g_geometryPending;
// A virtual key remembered between messages. Retrieving the press of a different key clears it,
// and WinTakeMenuKeyPending consumes it.
int g_menuKeyPending = 0;

// Clock.
bool g_fake = false;
std::int64_t g_fakeNow = 0;
DWORD g_fakeStep = 0;
QElapsedTimer& RealTimer() {
  static QElapsedTimer t;
  if (!t.isValid()) t.start();
  return t;
}
// Measured on RealTimer directly, without the 1000 ms that Now64 adds, so the two must not be
// compared.
std::int64_t g_lastPresent = 0;

// Double clicks.
struct LastClick {
  HWND hwnd = nullptr;
  // The button-down message of the last press, so a left press followed by a right press does not
  // pair up.
  UINT kind = 0;
  DWORD time = 0;
  QPoint pos;
  bool nc = false;
} g_lastClick;

// Tells whether the filter `first` to `last` overlaps `lo` to `hi`, ends included; 0 and 0 means
// no filter. A filter of 5 to 9 overlaps 8 to 12, while 5 to 7 does not.
bool RangeHas(UINT first, UINT last, UINT lo, UINT hi) {
  if (first == 0 && last == 0) return true;
  return !(hi < first || lo > last);
}

// Maps a Qt key to a virtual key, or 0 when there is none. Qt reports the shifted symbol while a
// virtual key names the physical key, so symbols are led back to their key on a US layout: both
// `:` and `;` give VK_OEM_1, and `!` gives '1'.
int VkFromQt(int key, Qt::KeyboardModifiers mods) {
  bool pad = mods & Qt::KeypadModifier;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  // The keypad flag separates the two rows of digits: 7 on the keypad gives VK_NUMPAD0 + 7, on the
  // main row it gives '7'.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return pad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return pad ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return pad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return pad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period: return pad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash: return pad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

// Keys go to the focus window, or to the active window when the focus handle is not valid. The
// result can be null, and Resolve then drops the key.
Window* KeyTarget() {
  HWND f = GetFocus();
  if (!W(f)) f = GetActiveWindow();
  return W(f);
}

// A window takes input only when neither it nor an ancestor is disabled, so disabling a frame also
// blocks its children.
bool InputEnabled(Window* w) {
  for (Window* a = w; a; a = a->parent)
    if (a->style & WS_DISABLED) return false;
  return true;
}

// Each entry gets a fresh serial here. TranslateMessage does not go through Push and has to number
// its own entries.
void Push(const MSG& m, std::shared_ptr<InputRec> in, bool raw) {
  Item it;
  it.msg = m;
  it.in = std::move(in);
  it.raw = raw;
  it.serial = ++g_serial;
  g_queue.push_back(std::move(it));
}

// Records the event without choosing a window. Capture, hit testing and the disabled state are
// looked at in Resolve, as they stand when the program asks for the message.
void EnqueueMouse(QMouseEvent* ev, QWidget* receiver, bool onMenuBar) {
  auto rec = std::make_shared<InputRec>();
  rec->type = ev->type();
  rec->button = ev->button();
  rec->buttons = ev->buttons();
  rec->mods = ev->modifiers();
  rec->global = ev->globalPosition().toPoint();
  rec->receiver = receiver;
  rec->menuBar = onMenuBar;
  MSG m;
  m.time = GetTickCount();
  m.pt = {rec->global.x(), rec->global.y()};
  // Mouse moves coalesce with a move still waiting at the end of the queue.
  if (rec->type == QEvent::MouseMove && !g_queue.empty() && g_queue.back().raw && g_queue.back().in &&
      !g_queue.back().in->key && g_queue.back().in->type == QEvent::MouseMove) {
    // The newer move replaces the waiting one and keeps its serial. Only the last entry is looked
    // at, so a move never passes a button event: move, move, press, move leaves move, press, move.
    g_queue.back().in = rec;
    g_queue.back().msg = m;
    return;
  }
  Push(m, rec, true);
}

// A turn of the wheel: queued like a button, for the window under the pointer.
void EnqueueWheel(QWheelEvent* ev, QWidget* receiver) {
  // Only vertical turns are queued; a purely horizontal one has a zero delta here and is dropped.
  const int delta = ev->angleDelta().y();
  if (delta == 0) return;
  auto rec = std::make_shared<InputRec>();
  rec->type = QEvent::Wheel;
  rec->wheel = delta;
  rec->buttons = ev->buttons();
  rec->mods = ev->modifiers();
  rec->global = ev->globalPosition().toPoint();
  rec->receiver = receiver;
  MSG m;
  m.time = GetTickCount();
  m.pt = {rec->global.x(), rec->global.y()};
  Push(m, rec, true);
}

// Queues a key press or release together with its text, which TranslateMessage later turns into
// characters. A key without a virtual key is not queued.
void EnqueueKey(QKeyEvent* ev) {
  auto rec = std::make_shared<InputRec>();
  rec->key = true;
  rec->qtKey = ev->key();
  rec->mods = ev->modifiers();
  rec->text = ev->text();
  rec->autoRepeat = ev->isAutoRepeat();
  rec->release = ev->type() == QEvent::KeyRelease;
  rec->scan = ev->nativeScanCode();
  rec->vk = VkFromQt(ev->key(), ev->modifiers());
  if (rec->vk == 0) return;
  MSG m;
  m.time = GetTickCount();
  // A key event carries no position, so the pointer's place at this moment becomes the message's
  // `pt`, which GetMessagePos later reports.
  QPoint c = QCursor::pos();
  m.pt = {c.x(), c.y()};
  Push(m, rec, true);
}

// Changes only the down bit of the three modifiers and leaves their toggle bit alone.
void SetModifierState(Qt::KeyboardModifiers mods) {
  auto set = [](int vk, bool down) {
    if (down) g_keyState[vk] |= 0x80;
    else g_keyState[vk] &= BYTE(~0x80);
  };
  set(VK_SHIFT, mods & Qt::ShiftModifier);
  set(VK_CONTROL, mods & Qt::ControlModifier);
  set(VK_MENU, mods & Qt::AltModifier);
}

// The MK_ flags of a mouse message: the buttons held and Shift and Ctrl.
WPARAM MouseKeyFlags(const InputRec& r) {
  WPARAM mk = 0;
  if (r.buttons & Qt::LeftButton) mk |= MK_LBUTTON;
  if (r.buttons & Qt::RightButton) mk |= MK_RBUTTON;
  if (r.buttons & Qt::MiddleButton) mk |= MK_MBUTTON;
  if (r.mods & Qt::ShiftModifier) mk |= MK_SHIFT;
  if (r.mods & Qt::ControlModifier) mk |= MK_CONTROL;
  return mk;
}

// Turns raw input into its message; false when nobody gets it.
bool Resolve(Item& it) {
  // Keys go to KeyTarget; mouse input goes to the capture window or is hit-tested. The calls below
  // can run window procedures that destroy windows or change the queue, so the caller passes a
  // copy of its item and handles are looked up again after such calls.
  InputRec& r = *it.in;
  if (r.key) {
    Window* t = KeyTarget();
    if (!t || !InputEnabled(t)) return false;
    bool alt = (r.mods & Qt::AltModifier) || r.vk == VK_MENU;
    bool ctrl = r.mods & Qt::ControlModifier;
    // Alt makes a system key unless Ctrl is held too, so Ctrl+Alt combinations stay ordinary keys.
    // F10 counts as a system key by itself.
    bool sys = (alt && !ctrl) || r.vk == VK_F10;
    // Must be read before NoteRetrieved updates the table: it is the state before this event, and
    // goes into bit 30 of lParam.
    bool wasDown = (g_keyState[r.vk & 0xFF] & 0x80) != 0;
    it.msg.hwnd = H(t);
    it.msg.message = r.release ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
    it.msg.wParam = WPARAM(r.vk);
    // The low word is the repeat count (1 here), bits 16 to 23 the scan code, bit 29 Alt, bit 30
    // previously down, bit 31 released. Scan code 0x1E gives 0x001E0001 on a first press and
    // 0xC01E0001 on release.
    DWORD lp = 1 | ((r.scan & 0xFF) << 16);
    if (r.mods & Qt::AltModifier) lp |= 1u << 29;
    if (r.release) lp |= (1u << 30) | (1u << 31);
    else if (wasDown || r.autoRepeat) lp |= 1u << 30;
    it.msg.lParam = LPARAM(lp);
    it.raw = false;
    return true;
  }
  // Mouse.
  Window* target = W(GetCapture());
  LRESULT hit = HTCLIENT;
  QPoint g = r.global;
  if (!target) {
    Window* top = TopLevel(WindowOfWidget(r.receiver.data()));
    if (!top || !top->visible) return false;
    if (r.menuBar) {
      target = top;
      hit = HTMENU;
    } else {
      // Input outside the frame's rectangle is dropped when there is no capture, for example a
      // move that Qt still reports to the pressed widget during a drag.
      QRect tr(WindowOriginOnScreen(top), QSize(top->rect.right - top->rect.left, top->rect.bottom - top->rect.top));
      if (!tr.contains(g)) return false;
      target = DeepestAt(top, g);
      for (;;) {
        HWND th = H(target);
        // Coordinates go through SHORT so that negative ones, as on a monitor left of the main
        // one, survive the packing: -5 becomes 0xFFFB and reads back as -5.
        hit = SendMessage(th, WM_NCHITTEST, 0, MAKELPARAM(WORD(SHORT(g.x())), WORD(SHORT(g.y()))));
        // The hit test ran the window's procedure, which may have destroyed the window; `target`
        // may be used again only when its handle still resolves.
        if (!W(th)) return false;
        if (hit != HTTRANSPARENT) break;
        // The next window below it at the point: a lower sibling, else the parent.
        Window* next = nullptr;
        if (target->parent) {
          auto& sib = target->parent->children;
          auto pos = std::find(sib.begin(), sib.end(), target);
          // The point in the parent's client coordinates, the system in which the siblings' `rect`
          // is compared with it.
          QPoint local = g - WindowOriginOnScreen(target->parent) - ClientOriginInWindow(target->parent);
          for (auto s = pos + 1; s < sib.end(); ++s) {
            Window* c = *s;
            if (c->visible && local.x() >= c->rect.left && local.x() < c->rect.right &&
                local.y() >= c->rect.top && local.y() < c->rect.bottom) {
              next = DeepestAt(c, g);
              break;
            }
          }
          // With no sibling under the point the parent is asked next, so the search moves outwards
          // and ends with false at a window without a parent.
          if (!next) next = target->parent;
        }
        if (!next) return false;
        target = next;
      }
    }
  }
  if (!InputEnabled(target)) return false;
  if (r.type == QEvent::Wheel) {
    const WPARAM mk = MouseKeyFlags(r);
    it.msg.hwnd = H(target);
    it.msg.message = WM_MOUSEWHEEL;
    // The high word is the signed turn and the low word the MK_ flags: one notch towards the user
    // is -120, stored as 0xFF88. This branch returns before the click code, so the wheel neither
    // activates a window nor disturbs double-click detection.
    it.msg.wParam = MAKEWPARAM(WORD(mk), WORD(SHORT(r.wheel)));
    it.msg.lParam = MAKELPARAM(WORD(SHORT(g.x())), WORD(SHORT(g.y())));  // screen coordinates
    it.raw = false;
    return true;
  }
  bool nc = hit != HTCLIENT && !W(GetCapture());
  UINT kind = WM_MOUSEMOVE;
  // Qt's own double-click event counts as a plain press. Whether it is a double click is decided
  // below from message times and positions.
  bool press = r.type == QEvent::MouseButtonPress || r.type == QEvent::MouseButtonDblClick;
  if (press || r.type == QEvent::MouseButtonRelease) {
    if (r.button == Qt::LeftButton) kind = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    else if (r.button == Qt::RightButton) kind = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    else if (r.button == Qt::MiddleButton) kind = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    else return false;
  }
  HWND th = H(target);
  if (press) {
    // Double click: same button and window, within the interval and the distance.
    DWORD now = it.msg.time;
    // Presses at 1000 and 1400 ms within 2 pixels pair up; at 1000 and 1600 they do not. The
    // unsigned subtraction stays right when the tick count wraps. Client double clicks also need
    // CS_DBLCLKS on the class, non-client ones do not.
    bool dbl = g_lastClick.hwnd == th && g_lastClick.kind == kind && g_lastClick.nc == nc &&
               now - g_lastClick.time <= 500 && std::abs(g.x() - g_lastClick.pos.x()) <= 2 &&
               std::abs(g.y() - g_lastClick.pos.y()) <= 2 &&
               (nc || (target->cls->wc.style & CS_DBLCLKS));
    if (dbl) {
      // Each button's messages run down, up, double click, so adding 2 turns 0x0201 into 0x0203.
      kind += 2;  // WM_xBUTTONDBLCLK
      // Forgetting the pair makes a quick third press a plain press and not another double click.
      g_lastClick = {};
    } else {
      g_lastClick = {th, kind, now, g, nc};
    }
    // A press activates the window's top-level window and its MDI child.
    Window* top = TopLevel(target);
    if (top != W(GetActiveWindow()) && InputEnabled(top)) {
      SetActiveWindow(H(top));
      // Activation sends messages to the program, which may have destroyed the pressed window; the
      // press is then dropped.
      if (!W(th)) return false;
    }
    // Going outwards from the pressed window, the first MDI child that is not its parent's active
    // one is activated, and the walk stops there.
    for (Window* a = target; a; a = a->parent) {
      if (a->mdiChild && a->parent && a->parent->mdiActive != a) {
        MdiActivate(a->parent, a);
        break;
      }
    }
    if (!W(th)) return false;
  }
  it.msg.hwnd = th;
  if (nc) {
    // Non-client messages follow the same order as client ones, so shifting the base is enough:
    // 0x0201 - 0x0200 + 0x00A0 = 0x00A1, WM_NCLBUTTONDOWN. They carry the hit code and screen
    // coordinates, while client messages carry MK_ flags and client coordinates.
    it.msg.message = kind - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    it.msg.wParam = WPARAM(hit);
    it.msg.lParam = MAKELPARAM(WORD(SHORT(g.x())), WORD(SHORT(g.y())));
  } else {
    POINT p{g.x(), g.y()};
    ScreenToClient(th, &p);
    const WPARAM mk = MouseKeyFlags(r);
    it.msg.message = kind;
    it.msg.wParam = mk;
    it.msg.lParam = MAKELPARAM(WORD(SHORT(p.x)), WORD(SHORT(p.y)));
  }
  it.raw = false;
  return true;
}

// Makes a removed item the current one for GetMessageTime, GetMessagePos and GetKeyState.
// PeekMessage calls it only when it removes a queued item, so peeking without PM_REMOVE changes
// none of this, nor do the WM_PAINT, WM_TIMER and WM_QUIT it makes.
void NoteRetrieved(const Item& it) {
  g_msgTime = it.msg.time;
  g_msgPos = it.msg.pt;
  if (!it.in) return;
  InputRec& r = *it.in;
  // Runs before the key's own bit is set, so that a press of Shift itself ends as down even if the
  // event's modifiers do not include it yet.
  SetModifierState(r.mods);
  if (r.key) {
    if (!r.release && r.vk != g_menuKeyPending) g_menuKeyPending = 0;
    if (r.release) g_keyState[r.vk & 0xFF] &= BYTE(~0x80);
    else {
      // The toggle flips only on the change from up to down, so auto-repeat does not switch Caps
      // Lock back and forth.
      if (!(g_keyState[r.vk & 0xFF] & 0x80)) g_keyState[r.vk & 0xFF] ^= 0x01;
      g_keyState[r.vk & 0xFF] |= 0x80;
    }
    g_lastKey = {it.msg, it.in};
  } else {
    auto set = [](int vk, bool down) {
      if (down) g_keyState[vk] |= 0x80;
      else g_keyState[vk] &= BYTE(~0x80);
    };
    set(VK_LBUTTON, r.buttons & Qt::LeftButton);
    set(VK_RBUTTON, r.buttons & Qt::RightButton);
    set(VK_MBUTTON, r.buttons & Qt::MiddleButton);
  }
}

// Finds the first visible window, in ForEachWindow's order, that has something to paint. A filter
// admits that window and its descendants. Hosted windows are left out.
Window* PaintCandidate(HWND filter) {
  Window* found = nullptr;
  Window* f = W(filter);
  ForEachWindow([&](Window* w) {
    if (found || w->hosted || w->destroying) return;
    if (filter && w != f && !IsChild(filter, H(w))) return;
    if (!IsWindowVisible(H(w))) return;
    if (!w->update.isEmpty() || w->internalPaint || w->ncPending) found = w;
  });
  return found;
}

// Picks the timer that has been due longest, or the earlier one in the list on a tie. The pointer
// leads into `g_timers` and is valid only until a timer is added or removed.
Timer* DueTimer(HWND filter) {
  std::int64_t now = Now64();
  Timer* best = nullptr;
  for (Timer& t : g_timers) {
    if (t.due > now) continue;
    if (t.hwnd && !W(t.hwnd)) continue;
    if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  return best;
}

// INT64_MAX when no timer is running, which callers test before using it. The result may already
// lie in the past.
std::int64_t NextTimerDue() {
  std::int64_t next = INT64_MAX;
  for (const Timer& t : g_timers)
    if (!t.hwnd || W(t.hwnd)) next = std::min(next, t.due);
  return next;
}

void ApplyPendingGeometry() {
  std::vector<HWND> pend;
  // The list is emptied first, because SetWindowPos can run program code that adds entries; those
  // wait for the next call.
  pend.swap(g_geometryPending);
  for (HWND h : pend) {
    Window* w = W(h);
    if (!w || !w->widget) continue;
    QRect g = w->widget->geometry();
    // Only a real difference is applied, so a handle listed twice does nothing the second time
    // once its `rect` matches the widget.
    if (g.x() != w->rect.left || g.y() != w->rect.top || g.width() != w->rect.right - w->rect.left ||
        g.height() != w->rect.bottom - w->rect.top)
      SetWindowPos(h, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Ignores filters and does not resolve raw input, so true means only that another PeekMessage is
// worthwhile; it may still return nothing.
bool MessageAvailable() {
  if (!g_queue.empty() || g_quit) return true;
  if (PaintCandidate(nullptr)) return true;
  return DueTimer(nullptr) != nullptr;
}

// Flushes drawing at most once every 16 ms, about 60 times a second. With the fake clock on, it
// does nothing.
void PresentIfDue() {
  if (g_fake) return;
  std::int64_t now = RealTimer().elapsed();
  if (now - g_lastPresent < 16) return;
  g_lastPresent = now;
  GdiFlush();
}

// The input filter: every Qt input event aimed at a layer window becomes queued input.
class InputFilter : public QObject {
 public:
  // Installed on the application, so it sees the events of every object. Returning true keeps an
  // event from its receiver, false lets Qt carry on.
  bool eventFilter(QObject* obj, QEvent* ev) override {
    switch (ev->type()) {
      case QEvent::ShortcutOverride:
        if (!g_replaying) {
          // Accepting the override asks Qt to deliver the key as a key press instead of running a
          // shortcut, so the key reaches the queue.
          ev->accept();
          return false;
        }
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
        break;
      case QEvent::Close: {
        auto* wid = qobject_cast<QWidget*>(obj);
        Window* w = wid && wid->isWindow() ? WindowOfWidget(wid) : nullptr;
        if (w && !w->parent && !w->destroying && w->widget == wid) {
          // Ignoring the event and returning true keeps the frame open. The program gets SC_CLOSE
          // through the queue and decides for itself whether to close.
          ev->ignore();
          PostMessage(H(w), WM_SYSCOMMAND, SC_CLOSE, 0);
          return true;
        }
        return false;
      }
      case QEvent::Resize:
      case QEvent::Move:
      case QEvent::WindowStateChange: {
        // The window system moved, sized, maximised or restored the frame: the program hears of
        // it through the queue, as size and move messages.
        auto* wid = qobject_cast<QWidget*>(obj);
        Window* w = wid && wid->isWindow() ? WindowOfWidget(wid) : nullptr;
        if (w && !w->parent && w->nativeFrame && w->widget == wid) {
          if (ev->type() == QEvent::WindowStateChange && !Headless()) {
            w->zoomed = wid->isMaximized();
            w->iconic = wid->isMinimized();
          }
          // When the layer itself moved the widget and `rect` already agrees, nothing is noted and
          // no second round of messages follows.
          QRect g = wid->geometry();
          if (g.x() != w->rect.left || g.y() != w->rect.top || g.width() != w->rect.right - w->rect.left ||
              g.height() != w->rect.bottom - w->rect.top)
            g_geometryPending.push_back(H(w));
        }
        return false;
      }
      default:
        return false;
    }
    // Events sent by WinReplayInput must reach their widget; queueing them again would loop for
    // ever.
    if (g_replaying) return false;
    auto* wid = qobject_cast<QWidget*>(obj);
    if (!wid) return false;
    Window* w = WindowOfWidget(wid);
    bool onMenuBar = false;
    for (QWidget* p = wid; p; p = p->parentWidget()) {
      if (qobject_cast<QMenuBar*>(p)) onMenuBar = true;
      if (p->isWindow()) break;
    }
    // While a menu is being tracked the menu bar handles its own events, so they pass through
    // unqueued.
    if (onMenuBar && InMenuTracking()) return false;
    if (!w) return false;  // Qt's own pop-ups and dialogs run inside a layer call
    if (ev->type() == QEvent::Wheel) {
      EnqueueWheel(static_cast<QWheelEvent*>(ev), wid);
    } else if (ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease) {
      EnqueueKey(static_cast<QKeyEvent*>(ev));
    } else {
      EnqueueMouse(static_cast<QMouseEvent*>(ev), wid, onMenuBar);
    }
    return true;
  }
};

}  // namespace

namespace winlayer {

// Needs the application object to exist. Further calls do nothing, and the filter lives until the
// program ends.
void InstallInputFilter() {
  static InputFilter* filter = nullptr;
  if (filter) return;
  filter = new InputFilter;
  qApp->installEventFilter(filter);
}

bool WinReplaying() { return g_replaying > 0; }

void WinSetMenuKeyPending(int vk) { g_menuKeyPending = vk; }

// Clears the pending key even when `vk` does not match, so each pending key can be asked for once.
bool WinTakeMenuKeyPending(int vk) {
  bool was = g_menuKeyPending == vk;
  g_menuKeyPending = 0;
  return was;
}

// Real time starts at 1000 rather than 0. Unlike GetTickCount this never advances the fake clock,
// so the waiting code can call it freely.
std::int64_t Now64() {
  if (g_fake) return g_fakeNow;
  return RealTimer().elapsed() + 1000;
}

void RunIdleHook() {
  if (!g_idleHook || g_inIdleHook) return;
  g_inIdleHook = true;
  // A copy is run because the hook may replace `g_idleHook` while it works. The flag stops a hook
  // that pumps messages from entering itself.
  auto hook = g_idleHook;
  hook();
  g_inIdleHook = false;
}

// With `ms` of 0 or less it handles the waiting Qt events and returns. Otherwise it sleeps until
// some event arrives.
void PumpQt(int ms) {
  EnsureApp();
  if (ms <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // Waiting for events has no time limit of its own here; this timer's event ends the wait after
  // `ms`.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(ms);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void KillTimersOf(Window* w) {
  HWND h = H(w);
  g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == h; }),
                 g_timers.end());
}

// Forgets a click on the window, so a later window given the same handle cannot receive its second
// half as a double click.
void NoteWindowGone(Window* w) {
  HWND h = H(w);
  if (g_lastClick.hwnd == h) g_lastClick = {};
}

// Passes a message to the Qt widget of a hosted window by building the Qt event again. A program's
// procedure can thus see or swallow input before the widget does. The result is 0 in every case.
LRESULT WinReplayInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w || !w->hosted || !w->widget) return 0;
  QWidget* wid = w->widget.data();
  std::shared_ptr<InputRec> rec;
  // Searches from the innermost dispatch outwards for exactly this message. With no match, `rec`
  // stays null and the event is rebuilt from wParam, lParam and the key state.
  for (auto it = g_dispatching.rbegin(); it != g_dispatching.rend(); ++it)
    if (it->msg.hwnd == hwnd && it->msg.message == msg && it->msg.wParam == wParam && it->msg.lParam == lParam) {
      rec = it->in;
      break;
    }
  ++g_replaying;
  // Handled apart from the other mouse messages because its lParam holds screen coordinates, and
  // theirs client coordinates.
  if (msg == WM_MOUSEWHEEL) {
    const QPoint global(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const QPoint local = wid->mapFromGlobal(global);
    QWidget* t = wid->childAt(local);
    // Hosted widgets may be built of child widgets; the event goes to the one under the point, or
    // to the widget itself when there is none.
    if (!t) t = wid;
    Qt::MouseButtons buttons;
    if (LOWORD(wParam) & MK_LBUTTON) buttons |= Qt::LeftButton;
    if (LOWORD(wParam) & MK_RBUTTON) buttons |= Qt::RightButton;
    if (LOWORD(wParam) & MK_MBUTTON) buttons |= Qt::MiddleButton;
    Qt::KeyboardModifiers mods;
    if (LOWORD(wParam) & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (LOWORD(wParam) & MK_CONTROL) mods |= Qt::ControlModifier;
    // The cast to SHORT restores the sign of the turn: 0xFF88 becomes -120.
    QWheelEvent ev(QPointF(t->mapFrom(wid, local)), QPointF(global), QPoint(), QPoint(0, SHORT(HIWORD(wParam))),
                   buttons, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(t, &ev);
  } else if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    QPoint local(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    QWidget* t = wid->childAt(local);
    if (!t) t = wid;
    QPoint tl = t->mapFrom(wid, local);
    QPoint global = wid->mapToGlobal(local);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (msg) {
      case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
      case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
      case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
      case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
      case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
      case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
      case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
      case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
      default: break;
    }
    Qt::MouseButtons buttons;
    if (wParam & MK_LBUTTON) buttons |= Qt::LeftButton;
    if (wParam & MK_RBUTTON) buttons |= Qt::RightButton;
    if (wParam & MK_MBUTTON) buttons |= Qt::MiddleButton;
    // Qt expects the button in `buttons` during its own press and absent during its release,
    // whatever the message's flags say.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
    if (type == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(button);
    Qt::KeyboardModifiers mods;
    if (wParam & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (wParam & MK_CONTROL) mods |= Qt::ControlModifier;
    if (rec) mods = rec->mods;
    QMouseEvent ev(type, QPointF(tl), QPointF(tl), QPointF(global), button, buttons, mods);
    QCoreApplication::sendEvent(t, &ev);
  } else if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) {
    int qtKey = rec ? rec->qtKey : 0;
    Qt::KeyboardModifiers mods = rec ? rec->mods : Qt::KeyboardModifiers();
    // A message the program made up or altered has no record, so the Qt key is worked out from the
    // virtual key. One outside the ranges and the table leaves `qtKey` at 0.
    if (!rec) {
      int vk = int(wParam);
      if (vk >= 'A' && vk <= 'Z') qtKey = Qt::Key_A + (vk - 'A');
      else if (vk >= '0' && vk <= '9') qtKey = Qt::Key_0 + (vk - '0');
      else if (vk >= VK_F1 && vk <= VK_F24) qtKey = Qt::Key_F1 + (vk - VK_F1);
      else {
        static const std::pair<int, int> map[] = {
            {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},     {VK_RETURN, Qt::Key_Return},
            {VK_ESCAPE, Qt::Key_Escape},  {VK_SPACE, Qt::Key_Space}, {VK_PRIOR, Qt::Key_PageUp},
            {VK_NEXT, Qt::Key_PageDown},  {VK_END, Qt::Key_End},     {VK_HOME, Qt::Key_Home},
            {VK_LEFT, Qt::Key_Left},      {VK_UP, Qt::Key_Up},       {VK_RIGHT, Qt::Key_Right},
            {VK_DOWN, Qt::Key_Down},      {VK_INSERT, Qt::Key_Insert}, {VK_DELETE, Qt::Key_Delete}};
        for (auto& p : map)
          if (p.first == vk) qtKey = p.second;
      }
      if (GetKeyState(VK_SHIFT) < 0) mods |= Qt::ShiftModifier;
      if (GetKeyState(VK_CONTROL) < 0) mods |= Qt::ControlModifier;
      if (GetKeyState(VK_MENU) < 0) mods |= Qt::AltModifier;
    }
    bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    QWidget* t = wid->focusWidget() ? wid->focusWidget() : wid;
    // The event has no text, because characters arrive separately as WM_CHAR; with text here a
    // widget would insert each one twice.
    QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, mods, QString(),
                 rec ? rec->autoRepeat : false);
    QCoreApplication::sendEvent(t, &ev);
  } else if (msg == WM_CHAR || msg == WM_SYSCHAR) {
    QString text(QChar(char16_t(WinCharToUnicode(static_cast<unsigned char>(wParam & 0xFF)))));
    Qt::KeyboardModifiers mods;
    if (GetKeyState(VK_SHIFT) < 0) mods |= Qt::ShiftModifier;
    QWidget* t = wid->focusWidget() ? wid->focusWidget() : wid;
    // A character is sent as a press of an unknown key with just its text, so it inserts the
    // character without acting as a particular key.
    QKeyEvent ev(QEvent::KeyPress, Qt::Key_unknown, mods, text);
    QCoreApplication::sendEvent(t, &ev);
  }
  --g_replaying;
  return 0;
}

// Runs a nested message loop until `*done` is set. The flag is tested only between messages, so
// whatever sets it must do so while a message is handled, or another message must follow.
BOOL WinModalLoop(HWND owner, const bool* done, const std::function<bool(MSG&)>& preTranslate) {
  bool disabledHere = false;
  // The owner is disabled, and later enabled again, only if it was enabled before; in nested loops
  // the inner one thus leaves an owner disabled by the outer one alone.
  if (W(owner) && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabledHere = true;
  }
  BOOL result = TRUE;
  MSG m;
  while (!*done) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // GetMessage has used up the quit request; posting it again lets the outer loops end as
      // well.
      PostQuitMessage(int(m.wParam));
      result = FALSE;
      break;
    }
    if (preTranslate && preTranslate(m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (disabledHere && W(owner)) EnableWindow(owner, TRUE);
  return result;
}

}  // namespace winlayer

// ---- The API ----

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !W(hwnd)) return FALSE;
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  // A posted message takes the position of the last retrieved queue message, not the pointer's
  // present one.
  m.pt = g_msgPos;
  Push(m, nullptr, false);
  return TRUE;
}

// Calls the procedure directly on the caller's stack, past the queue, so it can run before
// messages posted earlier. An unknown handle gives 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  g_quit = true;
  g_quitCode = exitCode;
}

// Looks in a fixed order: queued entries, then quit, then WM_PAINT, then WM_TIMER. Painting and
// timers therefore wait while matching messages are queued. Even without PM_REMOVE it pumps Qt and
// may run window procedures.
BOOL PeekMessage(MSG* out, HWND hwnd, UINT first, UINT last, UINT removeFlags) {
  EnsureApp();
  DeleteDeadWidgets();
  PumpQt(0);
  ApplyPendingGeometry();
  PresentIfDue();
  bool remove = removeFlags & PM_REMOVE;
  auto inRange = [&](UINT m) { return (first == 0 && last == 0) || (m >= first && m <= last); };
  auto hwndOk = [&](HWND h) { return !hwnd || h == hwnd || IsChild(hwnd, h); };
  for (std::size_t i = 0; i < g_queue.size();) {
    if (g_queue[i].raw) {
      bool key = g_queue[i].in->key;
      // Raw input that cannot become a message inside the filter stays raw. Resolving it now would
      // run hit tests and activate windows too early.
      bool possible = key ? RangeHas(first, last, WM_KEYDOWN, WM_SYSKEYUP)
                          : (RangeHas(first, last, WM_MOUSEFIRST, WM_MOUSELAST) ||
                             RangeHas(first, last, WM_NCMOUSEMOVE, WM_NCRBUTTONDBLCLK));
      if (!possible) {
        ++i;
        continue;
      }
      std::uint64_t serial = g_queue[i].serial;
      // Resolve works on a copy because a reference into the queue may not survive the program
      // code it runs.
      Item copy = g_queue[i];
      bool ok = Resolve(copy);
      // Resolving may have run the program (hit tests, activation): find the item again.
      auto pos = std::find_if(g_queue.begin(), g_queue.end(), [&](const Item& x) { return x.serial == serial; });
      if (pos == g_queue.end()) {
        // The entry was taken by a nested loop, so the index means nothing any more and the search
        // starts again at the front.
        i = 0;
        continue;
      }
      i = std::size_t(pos - g_queue.begin());
      if (!ok) {
        g_queue.erase(pos);
        continue;
      }
      *pos = copy;
    }
    // The entry is now a finished message and stays one even if the filter rejects it, so
    // activation and double-click detection are not repeated on the next look.
    Item& it = g_queue[i];
    if (inRange(it.msg.message) && hwndOk(it.msg.hwnd)) {
      *out = it.msg;
      if (remove) {
        Item taken = std::move(it);
        g_queue.erase(g_queue.begin() + std::ptrdiff_t(i));
        NoteRetrieved(taken);
      }
      return TRUE;
    }
    ++i;
  }
  if (g_quit && inRange(WM_QUIT)) {
    *out = MSG();
    out->message = WM_QUIT;
    out->wParam = WPARAM(g_quitCode);
    out->time = GetTickCount();
    if (remove) g_quit = false;
    return TRUE;
  }
  if (inRange(WM_PAINT)) {
    // Nothing is removed here, even with PM_REMOVE: WM_PAINT comes back until the window's pending
    // paint state is cleared.
    if (Window* w = PaintCandidate(hwnd)) {
      *out = MSG();
      out->hwnd = H(w);
      out->message = WM_PAINT;
      out->time = GetTickCount();
      return TRUE;
    }
  }
  if (inRange(WM_TIMER)) {
    if (Timer* t = DueTimer(hwnd)) {
      *out = MSG();
      out->hwnd = t->hwnd;
      out->message = WM_TIMER;
      out->wParam = t->id;
      out->lParam = reinterpret_cast<LPARAM>(t->proc);
      out->time = GetTickCount();
      // The next time counts from now, so a late timer does not fire in a burst: with interval
      // 100, due at 1000 and retrieved at 1350, it is next due at 1450. The minimum of 1 keeps a
      // zero interval from being due without pause.
      if (remove) t->due = Now64() + std::max<UINT>(t->interval, 1);
      return TRUE;
    }
  }
  return FALSE;
}

// Waits until something is available and leaves it in the queue; false means the time ran out.
BOOL WaitMessageTimeout(DWORD timeoutMs) {
  EnsureApp();
  std::int64_t deadline = Now64() + std::int64_t(timeoutMs);
  for (;;) {
    PumpQt(0);
    ApplyPendingGeometry();
    if (MessageAvailable()) return TRUE;
    std::int64_t now = Now64();
    if (now >= deadline) return FALSE;
    std::int64_t next = std::min(deadline, NextTimerDue());
    // Fake time does not pass by itself, so it jumps to the next timer or the deadline: at 1000
    // with a deadline of 2000 and a timer due at 1300, it moves to 1300 and the loop finds the
    // timer.
    if (g_fake) {
      if (next > g_fakeNow) g_fakeNow = next;
      continue;
    }
    PresentIfDue();
    // At least 1, since PumpQt does not wait at 0, and at most 100 so that drawing is presented
    // during a long wait.
    PumpQt(int(std::clamp<std::int64_t>(next - now, 1, 100)));
  }
}

BOOL WaitMessage() {
  while (!WaitMessageTimeout(1000)) {
  }
  return TRUE;
}

// Does not return until a message matches, and gives FALSE only for WM_QUIT.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  for (;;) {
    if (PeekMessage(msg, hwnd, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    // Runs only when nothing matched. The hook may post messages, so availability is checked again
    // before waiting.
    RunIdleHook();
    if (MessageAvailable()) continue;
    std::int64_t next = NextTimerDue();
    std::int64_t now = Now64();
    if (next != INT64_MAX && !g_idleHook) {
      WaitMessageTimeout(DWORD(std::clamp<std::int64_t>(next - now, 0, 1000)));
    } else if (g_idleHook) {
      // Lets timers fire under the fake clock while a hook is set; the short pump then brings the
      // hook round again quickly.
      if (g_fake && next != INT64_MAX && next > g_fakeNow) g_fakeNow = next;
      PumpQt(1);
    } else {
      PresentIfDue();
      PumpQt(50);
    }
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const Current& k = g_lastKey;
  // Only the key message retrieved last has its text at hand. One altered by the program or
  // translated late gives FALSE and no characters.
  if (!k.in || k.msg.hwnd != msg->hwnd || k.msg.message != msg->message || k.msg.wParam != msg->wParam ||
      k.msg.lParam != msg->lParam)
    return FALSE;
  QString text = k.in->text;
  bool sys = msg->message == WM_SYSKEYDOWN;
  // Alt with a letter or digit may come without text, so it is derived from the virtual key: 'F'
  // gives "f". Other system keys without text produce no character.
  if (sys && text.isEmpty()) {
    int vk = int(msg->wParam);
    if (vk >= 'A' && vk <= 'Z') text = QString(QChar(vk - 'A' + 'a'));
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE) text = QString(QChar(vk));
  }
  if (text.isEmpty()) return FALSE;
  std::string bytes = WinFromQString(text);
  // The characters come next, before anything queued later.
  std::vector<Item> chars;
  // One message per byte, so a character that takes two bytes in the program's encoding arrives as
  // two WM_CHAR messages in order.
  for (unsigned char c : bytes) {
    Item it;
    it.msg = *msg;
    it.msg.message = sys ? WM_SYSCHAR : WM_CHAR;
    it.msg.wParam = WPARAM(c);
    it.serial = ++g_serial;
    chars.push_back(it);
  }
  g_queue.insert(g_queue.begin(), chars.begin(), chars.end());
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a procedure is called directly and its window's procedure is not; this also
  // serves timers without a window.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  Window* w = W(msg->hwnd);
  if (!w || !w->proc) return 0;
  Current c;
  c.msg = *msg;
  // Ties the message to its key record so that WinReplayInput can find it during the call.
  // Messages that do not match the last key get no record.
  if (g_lastKey.in && g_lastKey.msg.hwnd == msg->hwnd && g_lastKey.msg.message == msg->message &&
      g_lastKey.msg.wParam == msg->wParam && g_lastKey.msg.lParam == msg->lParam)
    c.in = g_lastKey.in;
  g_dispatching.push_back(c);
  LRESULT r = w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  g_dispatching.pop_back();
  return r;
}

DWORD GetMessageTime() { return g_msgTime; }
// Each coordinate is packed as a signed 16-bit value, x in the low word and y in the high word.
LONG GetMessagePos() { return LONG(MAKELONG(WORD(SHORT(g_msgPos.x)), WORD(SHORT(g_msgPos.y)))); }

SHORT GetKeyState(int vk) {
  BYTE s = g_keyState[vk & 0xFF];
  // Down sets the sign bit, so callers can test for a value below 0; a state byte of 0x81 gives
  // 0x8001.
  return SHORT(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

// Shift, Ctrl and Alt are read live from Qt. Other keys fall back to the state at the last
// retrieved input, without the toggle bit.
SHORT GetAsyncKeyState(int vk) {
  EnsureApp();
  Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  if (vk == VK_SHIFT) return (m & Qt::ShiftModifier) ? SHORT(0x8000) : 0;
  if (vk == VK_CONTROL) return (m & Qt::ControlModifier) ? SHORT(0x8000) : 0;
  if (vk == VK_MENU) return (m & Qt::AltModifier) ? SHORT(0x8000) : 0;
  return GetKeyState(vk) < 0 ? SHORT(0x8000) : 0;
}

// ---- Timers and time ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (hwnd && !W(hwnd)) return 0;
  // Without a window the caller's id is replaced by a new one, so each such call adds a timer and
  // the returned id is the only way to stop it.
  if (!hwnd) id = ++g_nextTimerId;
  for (Timer& t : g_timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapseMs;
      t.proc = proc;
      // Setting an existing timer again restarts its wait from now and does not add a second one.
      t.due = Now64() + std::max<UINT>(elapseMs, 1);
      return hwnd ? 1 : id;
    }
  g_timers.push_back({hwnd, id, elapseMs, proc, Now64() + std::max<UINT>(elapseMs, 1)});
  return hwnd ? (id ? id : 1) : id;
}

// Since WM_TIMER is made only on retrieval, no message of a killed timer can be left in the queue.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == g_timers.end()) return FALSE;
  g_timers.erase(it);
  return TRUE;
}

DWORD GetTickCount() {
  // Programs that poll the clock in a loop without fetching messages still get their drawing
  // shown.
  PresentIfDue();
  // Keeps the low 32 bits, so the count wraps after about 49.7 days; compare times by unsigned
  // subtraction.
  DWORD v = DWORD(std::uint64_t(Now64()) & 0xFFFFFFFFu);
  if (g_fake) g_fakeNow += g_fakeStep;  // auto-advance: busy waits on the clock end
  return v;
}

void Sleep(DWORD ms) {
  if (g_fake) {
    // Under the fake clock sleeping just moves the time forward and returns at once. Neither
    // branch handles messages.
    g_fakeNow += ms;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- Test clock and idle hook ----

void WinTestUseFakeClock(DWORD startMs) {
  g_fake = true;
  g_fakeNow = startMs;
  // Starting the fake clock here also ends auto-advance; WinTestSetClock and WinTestAdvanceClock
  // keep the step.
  g_fakeStep = 0;
}
void WinTestSetClock(DWORD ms) {
  g_fake = true;
  g_fakeNow = ms;
}
void WinTestAdvanceClock(DWORD ms) {
  g_fake = true;
  // Counts from the last fake time, even when the real clock was in use until now.
  g_fakeNow += ms;
}
void WinTestSetClockAutoAdvance(DWORD step) { g_fakeStep = step; }
// Running timers keep the due times they got from the fake clock and are now compared with real
// time.
void WinTestUseRealClock() { g_fake = false; }
void WinTestSetIdleHook(std::function<void()> hook) { g_idleHook = std::move(hook); }
