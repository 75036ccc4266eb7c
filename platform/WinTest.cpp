// The test API: input injection through Qt's event path, window trees, texts and pixels.
#include "platform/WinTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <cstdlib>
#include <sstream>

#include "platform/WinInternal.h"

using namespace winlayer;

namespace {

// Only the shift and control bits count. Button bits in keys are dropped, since the held buttons
// come from g_buttons.
Qt::KeyboardModifiers ModsFromKeys(WPARAM keys) {
  Qt::KeyboardModifiers m;
  if (keys & MK_SHIFT) m |= Qt::ShiftModifier;
  if (keys & MK_CONTROL) m |= Qt::ControlModifier;
  return m;
}

// Buttons held down by injected presses, kept between calls so that a move sent between a press
// and its release reports the button as down, as a drag needs. SendMouse updates it and
// WinTestWheel only reads it; the menu click functions leave it alone. A press without its release
// stays held for every later event.
Qt::MouseButtons g_buttons;

// local is in top's coordinates. The target is picked afresh by position for each event, so a
// release over another child goes to that child and not to the one that got the press. sendEvent
// delivers synchronously: the handlers have run when this returns.
void SendMouse(QWidget* top, QPoint local, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  QWidget* target = top->childAt(local);
  if (!target) target = top;
  QPoint tl = target->mapFrom(top, local);
  QPoint global = top->mapToGlobal(local);
  // Updated before the event is built because Qt's buttons() includes the button just pressed and
  // excludes the one just released. With left held, a right press reports left and right; the left
  // release after it reports right only.
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) g_buttons |= button;
  if (type == QEvent::MouseButtonRelease) g_buttons &= ~Qt::MouseButtons(button);
  QMouseEvent ev(type, QPointF(tl), QPointF(tl), QPointF(global), button, g_buttons, mods);
  QCoreApplication::sendEvent(target, &ev);
}

// qt is 0 when the key has no mapping. text is what a press types, empty for keys that produce no
// character.
struct KeyInfo {
  int qt;
  QString text;
};

// Translates a virtual-key code to a Qt key and its text. keypad is an output, set for numeric pad
// keys so that WinTestKey can add KeypadModifier. Punctuation follows the US layout, where shift
// changes both the key and the text.
KeyInfo QtKeyOf(int vk, bool shift, bool ctrl, bool& keypad) {
  keypad = false;
  if (vk >= 'A' && vk <= 'Z') {
    // Letter codes equal the upper-case ASCII letters, so without shift 'C' (67) becomes 67 - 65 +
    // 97 = 99, 'c'.
    QChar c(ushort(shift ? vk : vk - 'A' + 'a'));
    // Control wins over shift and gives the control character: 'C' becomes 67 - 65 + 1 = 3.
    return {Qt::Key_A + (vk - 'A'), ctrl ? QString(QChar(ushort(vk - 'A' + 1))) : QString(c)};
  }
  // Shift is ignored for the text here: a shifted '1' still types "1".
  if (vk >= '0' && vk <= '9') return {Qt::Key_0 + (vk - '0'), ctrl ? QString() : QString(QChar(ushort(vk)))};
  // Qt has no separate codes for pad digits; only the keypad flag tells them from the top row.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    keypad = true;
    return {Qt::Key_0 + (vk - VK_NUMPAD0), QString(QChar(ushort('0' + vk - VK_NUMPAD0)))};
  }
  if (vk >= VK_F1 && vk <= VK_F24) return {Qt::Key_F1 + (vk - VK_F1), QString()};
  switch (vk) {
    case VK_BACK: return {Qt::Key_Backspace, QStringLiteral("\b")};
    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    case VK_TAB: return {shift ? Qt::Key_Backtab : Qt::Key_Tab, QStringLiteral("\t")};
    case VK_RETURN: return {Qt::Key_Return, QStringLiteral("\r")};
    case VK_ESCAPE: return {Qt::Key_Escape, QString(QChar(27))};
    case VK_SPACE: return {Qt::Key_Space, QStringLiteral(" ")};
    case VK_PRIOR: return {Qt::Key_PageUp, QString()};
    case VK_NEXT: return {Qt::Key_PageDown, QString()};
    case VK_END: return {Qt::Key_End, QString()};
    case VK_HOME: return {Qt::Key_Home, QString()};
    case VK_LEFT: return {Qt::Key_Left, QString()};
    case VK_UP: return {Qt::Key_Up, QString()};
    case VK_RIGHT: return {Qt::Key_Right, QString()};
    case VK_DOWN: return {Qt::Key_Down, QString()};
    case VK_INSERT: return {Qt::Key_Insert, QString()};
    case VK_DELETE: return {Qt::Key_Delete, QString()};
    case VK_CLEAR: keypad = true; return {Qt::Key_Clear, QString()};
    case VK_SHIFT: return {Qt::Key_Shift, QString()};
    case VK_CONTROL: return {Qt::Key_Control, QString()};
    case VK_MENU: return {Qt::Key_Alt, QString()};
    case VK_ADD: keypad = true; return {Qt::Key_Plus, QStringLiteral("+")};
    case VK_SUBTRACT: keypad = true; return {Qt::Key_Minus, QStringLiteral("-")};
    case VK_MULTIPLY: keypad = true; return {Qt::Key_Asterisk, QStringLiteral("*")};
    case VK_DIVIDE: keypad = true; return {Qt::Key_Slash, QStringLiteral("/")};
    case VK_DECIMAL: keypad = true; return {Qt::Key_Period, QStringLiteral(".")};
    case VK_OEM_PLUS: return {shift ? Qt::Key_Plus : Qt::Key_Equal, shift ? QStringLiteral("+") : QStringLiteral("=")};
    case VK_OEM_MINUS: return {shift ? Qt::Key_Underscore : Qt::Key_Minus, shift ? QStringLiteral("_") : QStringLiteral("-")};
    case VK_OEM_PERIOD: return {shift ? Qt::Key_Greater : Qt::Key_Period, shift ? QStringLiteral(">") : QStringLiteral(".")};
    case VK_OEM_COMMA: return {shift ? Qt::Key_Less : Qt::Key_Comma, shift ? QStringLiteral("<") : QStringLiteral(",")};
    case VK_OEM_2: return {shift ? Qt::Key_Question : Qt::Key_Slash, shift ? QStringLiteral("?") : QStringLiteral("/")};
    case VK_OEM_1: return {shift ? Qt::Key_Colon : Qt::Key_Semicolon, shift ? QStringLiteral(":") : QStringLiteral(";")};
    default: return {0, QString()};
  }
}

// The layer's own focus window comes first, then its active window, and Qt's focus only when
// neither leads to a widget. May return null, which WinTestKey turns into FALSE.
QWidget* KeyReceiver() {
  Window* f = W(GetFocus());
  if (!f) f = W(GetActiveWindow());
  if (f && f->widget) return f->widget.data();
  if (QWidget* w = QApplication::focusWidget()) return w;
  return QApplication::activeWindow();
}

// Writes one line for w, then recurses into its children, two more spaces of indent per level. A
// rect from (10,20) to (110,70) prints as "10,20 100x50".
void Describe(Window* w, int depth, std::ostringstream& out) {
  RECT r;
  GetWindowRect(H(w), &r);
  out << std::string(size_t(depth) * 2, ' ') << w->cls->name << " \"" << w->text << "\" (" << w->rect.left << ","
      << w->rect.top << " " << (w->rect.right - w->rect.left) << "x" << (w->rect.bottom - w->rect.top) << ") client "
      << (w->client.right - w->client.left) << "x" << (w->client.bottom - w->client.top);
  if (w->parent) out << " id " << w->id;
  out << (w->visible ? " visible" : " hidden");
  if (w->style & WS_DISABLED) out << " disabled";
  if (H(w) == GetFocus()) out << " focus";
  if (H(w) == GetActiveWindow()) out << " active";
  if (w->parent && w->parent->mdiActive == w) out << " mdi-active";
  out << "\n";
  // Walks the vector backwards, so the child stored last is listed first.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) Describe(*it, depth + 1, out);
}

// Looks in this menu only, skipping entries that open a submenu. The isValid test matters for id
// 0: an action without data would convert to 0 and match.
QAction* FindAction(QMenu* m, UINT id) {
  for (QAction* a : m->actions())
    if (!a->menu() && a->data().isValid() && a->data().toUInt() == id) return a;
  return nullptr;
}

}  // namespace

// TRUE means the event was sent, not that anything reacted to it. An unknown kind is refused
// before any event is sent.
BOOL WinTestMouse(HWND hwnd, UINT kind, int x, int y, WPARAM keys) {
  Window* w = W(hwnd);
  if (!w || !w->widget) return FALSE;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  switch (kind) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_MOUSEMOVE: break;
    default: return FALSE;
  }
  // Window coordinates to the widget of the window's top-level window.
  Window* top = TopLevel(w);
  // With the window's origin at (150,120) on screen and the top-level one at (100,100), point
  // (5,5) becomes (55,25).
  QPoint local = WindowOriginOnScreen(w) - WindowOriginOnScreen(top) + QPoint(x, y);
  SendMouse(top->widget.data(), local, type, button, ModsFromKeys(keys));
  return TRUE;
}

BOOL WinTestWheel(HWND hwnd, int x, int y, int delta) {
  Window* w = W(hwnd);
  if (!w || !w->widget) return FALSE;
  Window* top = TopLevel(w);
  QPoint local = WindowOriginOnScreen(w) - WindowOriginOnScreen(top) + QPoint(x, y);
  QWidget* target = top->widget->childAt(local);
  if (!target) target = top->widget.data();
  // Qt's angle delta also counts 120 per notch, so delta passes through unscaled, as vertical
  // movement.
  QWheelEvent ev(QPointF(target->mapFrom(top->widget.data(), local)), QPointF(top->widget->mapToGlobal(local)),
                 QPoint(), QPoint(0, delta), g_buttons, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &ev);
  return TRUE;
}

// Shifts client coordinates by the client area's offset within the window, as WinTestMouse
// expects. The release is sent only if the press succeeded, and after the press handlers have
// returned.
BOOL WinTestClick(HWND hwnd, int x, int y, WPARAM keys) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  QPoint c = ClientOriginInWindow(w);
  return WinTestMouse(hwnd, WM_LBUTTONDOWN, c.x() + x, c.y() + y, keys) &&
         WinTestMouse(hwnd, WM_LBUTTONUP, c.x() + x, c.y() + y, keys);
}

// The modifiers exist only in this one event; no separate shift, control or alt key event is sent.
// FALSE if the key has no mapping or no widget can receive it.
BOOL WinTestKey(int vk, BYTE modifiers, bool down) {
  EnsureApp();
  bool shift = modifiers & FSHIFT, ctrl = modifiers & FCONTROL, alt = modifiers & FALT;
  bool keypad = false;
  KeyInfo k = QtKeyOf(vk, shift, ctrl, keypad);
  if (!k.qt) return FALSE;
  Qt::KeyboardModifiers m;
  if (shift) m |= Qt::ShiftModifier;
  if (ctrl) m |= Qt::ControlModifier;
  if (alt) m |= Qt::AltModifier;
  if (keypad) m |= Qt::KeypadModifier;
  QWidget* target = KeyReceiver();
  if (!target) return FALSE;
  QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, k.qt, m, down ? k.text : QString());
  QCoreApplication::sendEvent(target, &ev);
  return TRUE;
}

// The receiver is looked up again for the release, so a press that moves the focus sends its
// release to the new window.
BOOL WinTestKeyPress(int vk, BYTE modifiers) { return WinTestKey(vk, modifiers, true) && WinTestKey(vk, modifiers, false); }

// Stops with FALSE at the first character it can't map, with the earlier ones already delivered.
// An empty string succeeds. "Hi" is sent as 'H' with FSHIFT, then 'I' without.
BOOL WinTestType(const char* text) {
  if (!text) return FALSE;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    int vk = 0;
    BYTE mods = 0;
    if (c >= 'a' && c <= 'z') vk = c - 'a' + 'A';
    else if (c >= 'A' && c <= 'Z') {
      vk = c;
      mods = FSHIFT;
    } else if (c >= '0' && c <= '9') vk = c;
    else if (c == ' ') vk = VK_SPACE;
    else if (c == '.') vk = VK_OEM_PERIOD;
    else if (c == ',') vk = VK_OEM_COMMA;
    else if (c == '-') vk = VK_OEM_MINUS;
    else if (c == '=') vk = VK_OEM_PLUS;
    else if (c == '/') vk = VK_OEM_2;
    else if (c == '\r' || c == '\n') vk = VK_RETURN;
    else return FALSE;
    if (!WinTestKeyPress(vk, mods)) return FALSE;
  }
  return TRUE;
}

// True for any Qt pop-up, not just a menu; WinTestClickMenuItem checks for a QMenu itself.
bool WinTestMenuOpen() { return QApplication::activePopupWidget() != nullptr; }

// Searches the active pop-up only, so an item in a submenu can be clicked only once that submenu
// is open. TRUE means press and release were sent; a disabled item gives TRUE too.
BOOL WinTestClickMenuItem(UINT id) {
  auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!m) return FALSE;
  QAction* a = FindAction(m, id);
  if (!a) return FALSE;
  QPoint c = m->actionGeometry(a).center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(c), QPointF(c), QPointF(m->mapToGlobal(c)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c), QPointF(c), QPointF(m->mapToGlobal(c)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m, &release);
  return TRUE;
}

// position is a zero-based index into the bar's actions.
BOOL WinTestClickMenuBar(HWND hwnd, int position) {
  Window* w = W(hwnd);
  if (!w || !w->menuBar) return FALSE;
  QList<QAction*> acts = w->menuBar->actions();
  if (position < 0 || position >= acts.size()) return FALSE;
  QPoint c = w->menuBar->actionGeometry(acts[position]).center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(c), QPointF(c), QPointF(w->menuBar->mapToGlobal(c)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->menuBar, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c), QPointF(c), QPointF(w->menuBar->mapToGlobal(c)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->menuBar, &release);
  return TRUE;
}

// When root gives no window, every window without a parent is described, one tree after another.
std::string WinTestDescribe(HWND root) {
  std::ostringstream out;
  if (Window* w = W(root)) {
    Describe(w, 0, out);
  } else {
    ForEachWindow([&](Window* t) {
      if (!t->parent) Describe(t, 0, out);
    });
  }
  return out.str();
}

// CLR_INVALID marks a missing window, an empty surface or a point outside it.
COLORREF WinTestPixel(HWND hwnd, int x, int y) {
  Window* w = W(hwnd);
  if (!w || w->surface.isNull() || x < 0 || y < 0 || x >= w->surface.width() || y >= w->surface.height())
    return CLR_INVALID;
  // COLORREF keeps red in the low byte and QRgb keeps blue there, so the channels are moved one by
  // one: pure red 0xFFFF0000 becomes 0x000000FF.
  QRgb p = w->surface.pixel(x, y);
  return RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p)));
}

BOOL WinTestSaveWindowPng(HWND hwnd, const char* path) {
  Window* w = W(hwnd);
  if (!w || !w->widget || !path) return FALSE;
  // Pending drawing has to be finished before the picture is grabbed.
  GdiFlush();
  QPixmap pm = w->widget->grab();
  QString p = QString::fromLocal8Bit(path);
  // Saving doesn't create missing folders, so they are made first. If that fails, the save fails
  // and returns FALSE.
  QDir().mkpath(QFileInfo(p).absolutePath());
  return pm.save(p, "PNG");
}

// The environment variable wins, then the compile-time SEAVANE_TEST_OUTPUT, then /tmp; an empty
// variable counts as unset. With neither set, a null fileName gives "/tmp/out.png". The folder
// isn't created here.
std::string WinTestOutputPath(const char* fileName) {
  const char* env = std::getenv("SEAVANE_TEST_OUTPUT");
  std::string dir = env && *env ? env : "/tmp";
#ifdef SEAVANE_TEST_OUTPUT
  if (!(env && *env)) dir = SEAVANE_TEST_OUTPUT;
#endif
  return dir + "/" + (fileName ? fileName : "out.png");
}
