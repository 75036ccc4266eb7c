// Windows: the handle table, classes, creation and destruction, geometry, visibility, focus,
// activation, capture, properties and window longs, and the Qt widgets that show them.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFontDatabase>
#include <QLockFile>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QScreen>
#include <QStyleFactory>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#ifdef SEAVANE_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include "platform/WinInternal.h"

namespace winlayer {
// Recreates the Win32 window manager on top of Qt: a Window record holds the state behind each
// handle, and a QWidget shows it. W() turns a handle into its record and H() does the reverse.
// Most changes are announced through SendMessage, and a window procedure may destroy the window
// during such a call, so handles are looked up again between steps. CreateWindowEx builds record,
// handle, widget and then sends the creation messages; DestroyWindow unwinds this down to
// FreeWindow, which also clears the shared active, focus and capture pointers. Child lists run
// topmost first, the top-level list topmost last.
void InstallInputFilter();
void KillTimersOf(Window* w);
void NoteWindowGone(Window* w);
void DeleteDeadWidgets();
}  // namespace winlayer

namespace winlayer {
namespace {

HandleTable<Window>& g_windows = *new HandleTable<Window>;  // never destroyed: windows live to the end
// SetActiveWindow and RaiseOwnedWindows move entries to the back, so once windows have been
// activated the last entry is the topmost one. WindowFromPoint and GetTopWindow read the list that
// way.
std::vector<Window*>& g_topLevels = *new std::vector<Window*>;  // creation order
// An atom is an entry's index plus one, so entries must not be erased or reordered;
// UnregisterClass renames an entry and leaves it in place.
std::vector<std::unique_ptr<WndClass>>& g_classes = *new std::vector<std::unique_ptr<WndClass>>;
// A top-level window or null. The focus and capture pointers below may name a window at any depth,
// and FreeWindow clears all three before the record is deleted.
Window* g_active = nullptr;
Window* g_focus = nullptr;
Window* g_capture = nullptr;
// Widgets whose windows are gone. They wait here because a window may be destroyed from inside an
// event handler of its own widget. QPointer is needed since deleting a parent widget also deletes
// its children, which may be queued too.
std::vector<QPointer<QWidget>> g_deadWidgets;
// Finds the layer window of a widget. The pointer serves only as a key, and FreeWindow takes the
// entry out before the widget is queued for deletion.
std::map<const QWidget*, Window*>& g_widgetMap = *new std::map<const QWidget*, Window*>;
bool g_headless = false;
HCURSOR g_cursor = nullptr;
int g_cursorCount = 0;

// Null gives an empty string. The cast to unsigned char matters because tolower is undefined for
// negative values, which bytes above 127 become where char is signed.
std::string Lower(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// The widget that shows a layer window with a retained surface.
class LayerWidget : public QWidget {
 public:
  // The opaque and no-background attributes stop Qt from clearing the area first, so paintEvent
  // has to cover everything it is asked for. Mouse tracking brings move events with no button
  // held.
  LayerWidget(Window* w, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), win_(w) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }
  // Called when the window record is freed. The widget lives on for a while, and without this a
  // late paint would read a deleted Window.
  void Detach() { win_ = nullptr; }

 protected:
  // Copies only the exposed rectangles. Source and target coordinates are the same because the
  // surface covers the whole window, frame included, and not just the client area. With no window
  // or no surface the area is filled grey.
  void paintEvent(QPaintEvent* ev) override {
    QPainter p(this);
    if (win_ && !win_->surface.isNull()) {
      for (const QRect& r : ev->region()) p.drawImage(r.topLeft(), win_->surface, r);
    } else {
      p.fillRect(rect(), QColor(192, 192, 192));
    }
  }

 private:
  // Not owned; null after Detach.
  Window* win_;
};

// Non-null exactly while this process holds the instance lock, since a failed attempt in
// CreateWindowEx deletes it again. FindWindow relies on that.
QLockFile* g_lock = nullptr;

// An empty variable counts as unset. With XDG_CONFIG_HOME unset and HOME=/home/u the result is
// /home/u/.config/seavane97; with neither set, the base is /tmp/.config.
std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  return base + "/seavane97";
}

// Makes the folder first, since a lock file cannot be created in a missing one. The class name is
// lowered so that the lock matches without regard to case, as FindClass does: "MainWnd" gives
// mainwnd.lock.
QString LockPath(const std::string& cls) {
  std::string dir = ConfigFolder();
  QDir().mkpath(QString::fromStdString(dir));
  return QString::fromStdString(dir + "/" + Lower(cls.c_str()) + ".lock");
}

}  // namespace

// ---- Application ----

bool Headless() { return g_headless; }

// Whether a window manager runs on the X display: it names its check window on the root window,
// and that window names itself (the EWMH convention). Without one, nothing maximises, places or
// decorates a top-level window but the program itself.
bool WindowManagerRunning() {
#ifdef SEAVANE_HAVE_XCB
  // There is no connection before the application object exists or when Qt runs on another
  // platform; both count as no window manager.
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  // The 1 asks for the atom only if it already exists. A name no X client has used comes back as
  // XCB_ATOM_NONE and is not created on the server.
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb allocates replies with malloc and leaves them to the caller; a null reply from a failed
    // request is fine for free.
    std::free(r);
    return a;
  };
  // Reads one window id from a property. Type, format and length are checked before the copy, so a
  // missing or oddly formed property, or a failed request, gives XCB_WINDOW_NONE.
  auto checkWindow = [c](xcb_window_t on, xcb_atom_t prop) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, on, prop, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t w = XCB_WINDOW_NONE;
    if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r) >= 4)
      std::memcpy(&w, xcb_get_property_value(r), 4);
    std::free(r);
    return w;
  };
  xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (check == XCB_ATOM_NONE || !screen) return false;
  xcb_window_t wm = checkWindow(screen->root, check);
  // The second lookup matters because a window manager that died can leave its property on the
  // root. The id then names a window that is gone or belongs to someone else, and that window does
  // not name itself.
  return wm != XCB_WINDOW_NONE && checkWindow(wm, check) == wm;
#else
  // Without xcb support an X display cannot be asked, so the answer there is no; other platforms
  // with a real display are taken to manage their windows.
  return !g_headless && QGuiApplication::platformName() != QLatin1String("xcb");
#endif
}

// Creates the Qt application on first use and does nothing later. Public calls that need Qt start
// with it, so a program may call them in whatever order it likes. Calls made during the setup
// below may come back here and return at once, because the instance already exists.
void EnsureApp() {
  if (QApplication::instance()) return;
  // QApplication keeps references to argc and argv for its whole life, so they must be static and
  // not locals.
  static int argc = 1;
  static char name[] = "seavane";
  static char* argv[] = {name, nullptr};
  // Qt reads these while the application object is built, so they must be set before it. With
  // scaling off, one layer unit is one pixel, which the integer rectangles and surfaces rely on.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qputenv("QT_SCALE_FACTOR", "1");
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (!qpa || !*qpa) {
    const char* disp = std::getenv("DISPLAY");
    const char* way = std::getenv("WAYLAND_DISPLAY");
    // With neither an X nor a Wayland display, the usual platform plugin would fail at start and
    // end the program. A platform named by the user is left alone.
    if ((!disp || !*disp) && (!way || !*way)) qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  auto* app = new QApplication(argc, argv);
  // Taken from the platform actually loaded, so it also holds when the user asked for offscreen or
  // minimal.
  g_headless = QGuiApplication::platformName() == QLatin1String("offscreen") ||
               QGuiApplication::platformName() == QLatin1String("minimal");
  // Windows are hidden and destroyed by the program, and the last one closing must not end Qt's
  // event loop by itself.
  app->setQuitOnLastWindowClosed(false);
  if (QStyle* st = QStyleFactory::create(QStringLiteral("Windows"))) app->setStyle(st);
  app->setPalette(app->style()->standardPalette());
  app->setDoubleClickInterval(500);
  // A missing font file makes this call fail without harm; Qt then matches the font set below
  // against what it has.
  QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  QFontDatabase::addApplicationFont(
      QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
  app->setFont(WinQFont(GetStockObject(ANSI_VAR_FONT)));
  InstallInputFilter();
  // The control classes must be in the table before a CreateWindowEx looks one up, and before the
  // program registers classes of its own.
  RegisterBuiltinClasses();
}

// ---- Handles ----

Window* W(HWND hwnd) { return g_windows.Get(reinterpret_cast<std::uintptr_t>(hwnd)); }
// Null gives a null handle, so the shared pointers such as g_focus can be passed without a test.
HWND H(const Window* w) { return w ? reinterpret_cast<HWND>(w->handle) : nullptr; }

// Climbs to the nearest widget that is in the map, so an inner part of a hosted control resolves
// to the control's window.
Window* WindowOfWidget(const QWidget* widget) {
  for (const QWidget* p = widget; p; p = p->parentWidget()) {
    auto it = g_widgetMap.find(p);
    if (it != g_widgetMap.end()) return it->second;
    if (p->isWindow()) return nullptr;  // Qt's own pop-ups and dialogs are no layer windows
  }
  return nullptr;
}

// Follows parents but not owners, so an owned dialog is its own top level.
Window* TopLevel(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

// Visits a window before its children, and the children from back to front. The list is copied
// because fn may reorder it, but the copy holds plain pointers, so fn must not destroy windows.
static void ForEachIn(Window* w, const std::function<void(Window*)>& fn) {
  fn(w);
  std::vector<Window*> kids(w->children.rbegin(), w->children.rend());
  for (Window* c : kids) ForEachIn(c, fn);
}

void ForEachWindow(const std::function<void(Window*)>& fn) {
  std::vector<Window*> tops = g_topLevels;
  for (Window* t : tops) ForEachIn(t, fn);
}

QWidget* WinWidget(HWND hwnd) {
  Window* w = W(hwnd);
  return w ? w->widget.data() : nullptr;
}
HWND WinWindowFromWidget(const QWidget* widget) { return H(WindowOfWidget(widget)); }

QPoint ClientOriginInWindow(const Window* w) { return QPoint(w->client.left, w->client.top); }

// Each step outward adds the ancestor's client origin and its position. A child at (10, 20) in a
// top-level window at (100, 50) whose client starts at (4, 23) lies at (10+4+100, 20+23+50) =
// (114, 93).
QPoint WindowOriginOnScreen(const Window* w) {
  QPoint p(w->rect.left, w->rect.top);
  for (const Window* a = w->parent; a; a = a->parent) {
    p += ClientOriginInWindow(a);
    p += QPoint(a->rect.left, a->rect.top);
  }
  return p;
}

// ---- Classes ----

static WndClass* FindClass(LPCSTR name) {
  // The name may be a string, compared without case, or a small integer holding the atom that
  // RegisterClass returned.
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    std::uintptr_t atom = reinterpret_cast<std::uintptr_t>(name);
    // Atom 1 is the first entry; 0 and numbers past the end find nothing.
    if (atom >= 1 && atom <= g_classes.size()) return g_classes[atom - 1].get();
    return nullptr;
  }
  std::string key = Lower(name);
  for (auto& c : g_classes)
    if (Lower(c->name.c_str()) == key) return c.get();
  return nullptr;
}

// Returns 0 when the name or procedure is missing or the name is already taken. The strings are
// copied into the entry, so the caller's WNDCLASS and its buffers need not outlive the call.
static ATOM AddClass(const WNDCLASS& wc, WidgetFactory factory, bool builtin) {
  if (!wc.lpszClassName || !wc.lpfnWndProc) return 0;
  if (FindClass(wc.lpszClassName)) return 0;
  auto c = std::make_unique<WndClass>();
  c->name = wc.lpszClassName;
  c->wc = wc;
  // The caller's pointer could dangle later, so it is dropped; the name is kept in c->name.
  c->wc.lpszClassName = nullptr;
  // A menu given as text is copied and its pointer dropped likewise. One given as a resource
  // number is no pointer and stays in wc.
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    c->menuName = wc.lpszMenuName;
    c->wc.lpszMenuName = nullptr;
  }
  c->factory = factory;
  c->builtin = builtin;
  g_classes.push_back(std::move(c));
  return ATOM(g_classes.size());
}

// The factory makes the Qt widget for windows of the class. The builtin mark keeps a program from
// unregistering it.
ATOM WinRegisterControlClass(const WNDCLASS& wc, WidgetFactory factory) {
  return AddClass(wc, factory, true);
}

}  // namespace winlayer

using namespace winlayer;

ATOM RegisterClass(const WNDCLASS* wc) {
  // Starting the application first registers the built-in classes, so a program class with the
  // name of one of them is refused with 0.
  EnsureApp();
  return wc ? AddClass(*wc, nullptr, false) : 0;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  WndClass* c = FindClass(className);
  // A class still used by some window is kept as well, since each window points at its WndClass.
  if (!c || c->builtin) return FALSE;
  bool used = false;
  ForEachWindow([&](Window* w) { used = used || w->cls == c; });
  if (used) return FALSE;
  // Without a procedure, CreateWindowEx and GetClassInfo refuse the class even when asked by atom.
  // The new name frees the old one for registering again, and keeping the entry leaves the other
  // atoms valid.
  c->wc.lpfnWndProc = nullptr;
  c->name = std::string("\x01gone:") + c->name;
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out) {
  EnsureApp();
  WndClass* c = FindClass(className);
  if (!c || !c->wc.lpfnWndProc || !out) return FALSE;
  *out = c->wc;
  // The stored copy has no name pointer, so the caller's own is returned; it lasts only as long as
  // the caller's string does.
  out->lpszClassName = className;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int size) {
  Window* w = W(hwnd);
  if (!w || !buf || size <= 0) return 0;
  // Cuts the name to leave room for the terminator and returns the length without it: "Button" in
  // a buffer of 4 gives "But" and 3.
  int n = std::min<int>(int(w->cls->name.size()), size - 1);
  std::memcpy(buf, w->cls->name.data(), size_t(n));
  buf[n] = 0;
  return n;
}

// ---- Geometry helpers ----

namespace winlayer {

// Without a real display, or when Qt reports no screen, a fixed 1024x768 is used, so headless
// layouts do not depend on the machine.
static QRect ScreenRect() {
  if (!Headless()) {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry();
  }
  return QRect(0, 0, 1024, 768);
}

// Moves the widget to match w->rect. A child's rect is relative to its parent's client area, but
// the parent widget covers the whole window, so the client origin is added. Top-level widgets get
// at least 1x1 pixel.
static void PlaceWidget(Window* w) {
  QWidget* wid = w->widget.data();
  if (!wid) return;
  int cw = std::max(0, int(w->rect.right - w->rect.left));
  int ch = std::max(0, int(w->rect.bottom - w->rect.top));
  if (w->parent) {
    QPoint o = ClientOriginInWindow(w->parent) + QPoint(w->rect.left, w->rect.top);
    wid->setGeometry(o.x(), o.y(), cw, ch);
  } else {
    wid->setGeometry(w->rect.left, w->rect.top, std::max(cw, 1), std::max(ch, 1));
  }
}

// Needed when the client origin of w moves: the children's own rects stay the same, but their
// widget positions include that origin.
static void PlaceChildren(Window* w) {
  for (Window* c : w->children) PlaceWidget(c);
  if (w->menuBar) MenuBarHeightChanged(w);
}

// Keeps the retained image at the full window size, at least 1x1. Hosted windows have none, as
// their Qt widget draws itself. An image that already fits is kept with its contents.
static void EnsureSurface(Window* w) {
  if (w->hosted) return;
  int cw = std::max(1, int(w->rect.right - w->rect.left));
  int ch = std::max(1, int(w->rect.bottom - w->rect.top));
  if (!w->surface.isNull() && w->surface.width() == cw && w->surface.height() == ch) return;
  QImage img(cw, ch, QImage::Format_RGB32);
  img.fill(QColor(255, 255, 255));
  // The old picture stays at the top left. Growing from 100x80 to 120x80 leaves 20 white columns
  // on the right; shrinking cuts the picture.
  if (!w->surface.isNull()) {
    QPainter p(&img);
    p.drawImage(0, 0, w->surface);
  }
  // Window DCs are released before the image is replaced, so none is carried over from the old
  // surface.
  ReleaseWindowDCs(w);
  w->surface = img;
}

// WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Both must be set; a plain non-zero
// test would also accept a window with just a border.
bool HasCaption(const Window* w) { return (w->style & WS_CAPTION) == WS_CAPTION; }

// Tests the thickest frame first, as styles can be combined: 4 pixels for a sizing frame, 3 for a
// dialog frame, 1 for a border. A caption includes the WS_DLGFRAME bit, so a captioned window
// without a sizing frame gets 3. Native frames lie outside the window's rect and count as 0.
int FrameWidth(const Window* w) {
  if (w->hosted || w->nativeFrame) return 0;
  if (w->style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME))
    return GetSystemMetrics(SM_CXDLGFRAME);
  if (w->style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

bool ScrollBarShown(const Window* w, int bar) {
  if (w->hosted) return false;
  return (w->style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

// Takes frame, caption, menu and scroll bars off r and answers in the same coordinates as r. A
// 200x100 popup at (0, 0) with a caption and no sizing frame, menu or scroll bars loses 3 pixels
// on each side and 19 more at the top: (3, 22, 197, 97), a client of 194x75.
RECT DefaultClientRect(const Window* w, const RECT& r) {
  RECT c = r;
  if (w->hosted) return c;
  if (w->nativeFrame) {
    c.top += MenuBarHeight(w);
  } else {
    int f = FrameWidth(w);
    InflateRect(&c, -f, -f);
    if (HasCaption(w)) c.top += GetSystemMetrics(SM_CYCAPTION);
    if (w->menu && !w->parent) c.top += MenuBarHeight(w);
    if (ScrollBarShown(w, SB_VERT)) c.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (ScrollBarShown(w, SB_HORZ)) c.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  }
  // A window smaller than its own frame gets an empty client area and not an inverted one.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

// Asks the window procedure for the client area through WM_NCCALCSIZE. The rectangles go out in
// the parent's coordinates and the answer comes back in the first one.
void RecalcNonClient(Window* w) {
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = w->rect;
  p.rgrc[1] = w->rect;
  p.rgrc[2] = w->rect;
  SendMessage(H(w), WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
  if (!W(H(w))) return;
  RECT c = p.rgrc[0];
  // w->client is kept relative to the window's own top left corner, which is also the origin of
  // the surface.
  OffsetRect(&c, -w->rect.left, -w->rect.top);
  int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
  // A procedure may return anything, so the result is held inside the window and right and bottom
  // never fall below left and top.
  c.left = std::clamp<LONG>(c.left, 0, std::max(0, ww));
  c.top = std::clamp<LONG>(c.top, 0, std::max(0, wh));
  c.right = std::clamp<LONG>(c.right, c.left, std::max<LONG>(c.left, ww));
  c.bottom = std::clamp<LONG>(c.bottom, c.top, std::max<LONG>(c.top, wh));
  // Child rects are relative to the client origin, so only a shifted origin, not a new size, means
  // moving their widgets.
  bool moved = c.left != w->client.left || c.top != w->client.top;
  w->client = c;
  if (moved) PlaceChildren(w);
}

// Skips windows hidden by themselves or by an ancestor; SetVisible calls this again when the
// window itself is shown. The 1 in wParam means the whole frame.
void SendNcPaint(Window* w) {
  if (!w || w->hosted || !IsWindowVisible(H(w))) return;
  w->ncPending = false;
  SendMessage(H(w), WM_NCPAINT, 1, 0);
}

// Only asks for a repaint. Qt joins such requests and calls paintEvent later from its event loop.
void SurfaceChanged(Window* w) {
  if (w && w->widget) w->widget->update();
}

// Does nothing while WinReplaying holds, leaving the queue for a later call. The list is swapped
// out first so that the loop does not run over a vector that changes under it.
void DeleteDeadWidgets() {
  if (WinReplaying()) return;
  std::vector<QPointer<QWidget>> dead;
  dead.swap(g_deadWidgets);
  for (auto& p : dead)
    if (p) delete p.data();
}

}  // namespace winlayer

// ---- Creation ----

static Window* ParentForCreate(HWND parent, DWORD style) {
  Window* p = W(parent);
  // A window without WS_CHILD has no parent; CreateWindowEx then uses the same handle to find its
  // owner.
  if (!(style & WS_CHILD)) return nullptr;
  return p;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  // Returns null when the class is unknown, a child has no valid parent, WM_NCCREATE answers 0,
  // WM_CREATE answers -1, or the window is destroyed by one of its own handlers on the way.
  EnsureApp();
  DeleteDeadWidgets();
  WndClass* cls = FindClass(className);
  if (!cls || !cls->wc.lpfnWndProc) return nullptr;
  // Must come before the parent is looked up, because ParentForCreate goes by WS_CHILD.
  if (exStyle & WS_EX_MDICHILD) style |= WS_CHILD | WS_CLIPSIBLINGS;
  Window* pw = ParentForCreate(parent, style);
  if ((style & WS_CHILD) && !pw) return nullptr;
  auto* w = new Window;
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  w->style = style;
  w->exStyle = exStyle;
  w->inst = inst;
  w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
  // The extra bytes for GetWindowLong and SetWindowLong start as zero; a negative count in the
  // class means none.
  w->extra.assign(size_t(std::max(0, cls->wc.cbWndExtra)), 0);
  w->hosted = cls->factory != nullptr;
  if (exStyle & WS_EX_MDICHILD) {
    w->mdiChild = true;
    w->style |= WS_CHILD | WS_CLIPSIBLINGS;
  }
  if (pw) {
    w->parent = pw;
    // For a child the menu argument carries the control id and is no menu.
    w->id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    // An owner is a top-level window: if a control is passed, the window it sits in is taken.
    w->owner = W(parent) ? TopLevel(W(parent)) : nullptr;
    w->menu = menu;
    // A top-level window created without a menu gets the one its class names, by text or by
    // resource number.
    if (!w->menu && (cls->wc.lpszMenuName || !cls->menuName.empty()))
      w->menu = LoadMenu(inst, cls->menuName.empty() ? cls->wc.lpszMenuName : cls->menuName.c_str());
    // A top-level window that is no popup gets its frame and caption from the system around the Qt
    // window, so the layer draws neither.
    w->nativeFrame = !(style & WS_POPUP);
  }
  QRect scr = ScreenRect();
  // A default x sets y as well, and a default width sets the height. On a 1024x768 screen a
  // top-level window then starts at (64, 48) with a size of 768x576.
  if (x == CW_USEDEFAULT) {
    x = pw ? 0 : scr.width() / 16;
    y = pw ? 0 : scr.height() / 16;
  }
  if (width == CW_USEDEFAULT) {
    width = pw ? 100 : scr.width() * 3 / 4;
    height = pw ? 100 : scr.height() * 3 / 4;
  }
  SetRect(&w->rect, x, y, x + std::max(0, width), y + std::max(0, height));
  w->restoreRect = w->rect;
  // The handle and the place among the siblings must exist before the first message, as the
  // procedure may already look the window up.
  w->handle = g_windows.Add(w);
  HWND hwnd = H(w);
  if (pw) {
    // The front is the top of the z-order, so a new child covers its older siblings. Walking the
    // list backwards gives creation order until something is restacked.
    pw->children.insert(pw->children.begin(), w);
  } else {
    g_topLevels.push_back(w);
  }
  // Instance lock for the program's main window class (one instance per user).
  if (w->nativeFrame && !g_lock) {
    g_lock = new QLockFile(LockPath(cls->name));
    // Zero switches off expiry by age; otherwise another process could take the lock from a
    // program that simply runs for long.
    g_lock->setStaleLockTime(0);
    if (g_lock->tryLock(0)) {
      w->holdsInstanceLock = true;
    } else {
      // If another process holds the lock, the window is still created, only without it. Setting
      // g_lock back to null keeps its meaning of "held here".
      delete g_lock;
      g_lock = nullptr;
    }
  }

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = LONG(w->style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // The Qt widget.
  QWidget* parentWidget = pw ? pw->widget.data() : (w->owner ? w->owner->widget.data() : nullptr);
  QWidget* wid = nullptr;
  if (cls->factory) {
    wid = cls->factory(hwnd, cs, parentWidget);
  }
  // A class without a factory, or a factory that made nothing, gets a LayerWidget. Clearing hosted
  // makes the layer give it a surface and do its frame and painting.
  if (!wid) {
    w->hosted = false;
    Qt::WindowFlags flags = Qt::Widget;
    if (!pw) {
      flags = Qt::Window;
      if (w->style & WS_POPUP) flags |= Qt::FramelessWindowHint;
      // An owned popup becomes a tool window, which Qt keeps above its parent window.
      if (w->owner && (w->style & WS_POPUP)) flags |= Qt::Tool;
    }
    wid = new LayerWidget(w, parentWidget, flags);
  } else if (pw && wid->parentWidget() != parentWidget) {
    // A factory may ignore the parent it was given; child coordinates only work if the widget sits
    // directly in the parent window's widget.
    wid->setParent(parentWidget);
  }
  w->widget = wid;
  g_widgetMap[wid] = w;
  // Stays hidden through the creation messages, so nothing half built is seen; a WS_VISIBLE window
  // is shown at the very end.
  wid->hide();
  if (!pw) wid->setWindowTitle(WinToQString(w->text.c_str()));
  if (w->menu) MenuBarAttach(w);
  if (w->style & WS_DISABLED) {
    if (w->hosted) wid->setEnabled(false);
  }

  if (!pw && !(w->style & WS_CHILD)) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {scr.width(), scr.height()};
    mmi.ptMaxTrackSize = {scr.width(), scr.height()};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  if (!W(hwnd)) return nullptr;
  // Answering 0 refuses the window. DestroyWindow then frees what has been built so far.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!W(hwnd)) return nullptr;
  // Until WM_NCCALCSIZE is answered, the client area is taken to be the whole window. Surface and
  // client area are then ready before WM_CREATE, in which programs may measure and create
  // children.
  w->client = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  EnsureSurface(w);
  RecalcNonClient(w);
  PlaceWidget(w);
  if (!W(hwnd)) return nullptr;
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!W(hwnd)) return nullptr;
  if (pw && !(exStyle & WS_EX_NOPARENTNOTIFY) && !w->mdiChild)
    SendMessage(H(pw), WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, WORD(w->id)),
                reinterpret_cast<LPARAM>(hwnd));
  if (!W(hwnd)) return nullptr;
  // Sizes the program sees first.
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
  if (!W(hwnd)) return nullptr;
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.left), WORD(w->rect.top)));
  if (!W(hwnd)) return nullptr;
  if (w->style & WS_VISIBLE) {
    // SetVisible sets the bit again once WM_SHOWWINDOW has gone out, so the style does not claim a
    // window is shown before it is. Ordinary children are shown without activation, so creating a
    // control does not activate its dialog.
    w->style &= ~WS_VISIBLE;
    int cmd = (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW;
    if (pw && !w->mdiChild) cmd = SW_SHOWNA;
    ShowWindow(hwnd, cmd);
  }
  return W(hwnd) ? hwnd : nullptr;
}

namespace winlayer {

// Removes every link to the record that this code keeps, then deletes it. WM_NCDESTROY has to be
// sent before, while the handle still works.
static void FreeWindow(Window* w) {
  HWND hwnd = H(w);
  KillTimersOf(w);
  ReleaseWindowDCs(w);
  NoteWindowGone(w);
  // A top-level window owns its menu and takes it along.
  if (w->menu && !w->parent) {
    DestroyMenu(w->menu);
    w->menu = nullptr;
  }
  if (w->sysMenu) DestroyMenu(w->sysMenu);
  if (w->parent) {
    auto& v = w->parent->children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
    if (w->parent->mdiActive == w) w->parent->mdiActive = nullptr;
  } else {
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), w), g_topLevels.end());
  }
  // Windows that still name this one as owner lose the link, so no owner pointer is left dangling.
  for (Window* t : g_topLevels)
    if (t->owner == w) t->owner = nullptr;
  // The lock goes with the window that took it, and another process can then become the running
  // instance.
  if (w->holdsInstanceLock && g_lock) {
    g_lock->unlock();
    delete g_lock;
    g_lock = nullptr;
  }
  if (g_active == w) g_active = nullptr;
  if (g_focus == w) g_focus = nullptr;
  if (g_capture == w) g_capture = nullptr;
  if (QWidget* wid = w->widget.data()) {
    g_widgetMap.erase(wid);
    // The widget outlives the record, so it has to forget it first. A hosted control's widget is
    // no LayerWidget and is only hidden and queued.
    if (auto* lw = dynamic_cast<LayerWidget*>(wid)) lw->Detach();
    wid->hide();
    g_deadWidgets.push_back(wid);
  }
  g_windows.Remove(reinterpret_cast<std::uintptr_t>(hwnd));
  delete w;
}

// WM_DESTROY reaches a parent before its children and WM_NCDESTROY after them, as in Windows. A
// handler can thus still use its child windows during WM_DESTROY.
static void DestroyTree(Window* w) {
  HWND hwnd = H(w);
  w->destroying = true;
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  if (!W(hwnd)) return;
  // Starts again from the front each time, because handlers may change the list. Each turn
  // shortens it: either the child is freed and taken out, or a child already being destroyed is
  // unlinked.
  while (!w->children.empty()) {
    Window* c = w->children.front();
    if (c->destroying) {
      // Destroyed from inside its own WM_DESTROY chain: unlink what remains.
      c->parent->children.erase(c->parent->children.begin());
      continue;
    }
    DestroyTree(c);
  }
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  if (W(hwnd)) FreeWindow(w);
}

}  // namespace winlayer

BOOL DestroyWindow(HWND hwnd) {
  Window* w = W(hwnd);
  // The flag stops a second call from inside the window's own WM_DESTROY or WM_NCDESTROY handler.
  if (!w || w->destroying) return FALSE;
  // Owned windows go first.
  std::vector<Window*> owned;
  for (Window* t : g_topLevels)
    if (t->owner == w) owned.push_back(t);
  for (Window* o : owned)
    if (W(H(o))) DestroyWindow(H(o));
  if (!W(hwnd)) return TRUE;
  bool wasVisible = w->visible;
  // Hiding comes first, while the window is still whole, so its handler can react and the parent's
  // area behind it is invalidated.
  if (wasVisible) ShowWindow(hwnd, SW_HIDE);
  if (!W(hwnd)) return TRUE;
  if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && !w->mdiChild)
    SendMessage(H(w->parent), WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, WORD(w->id)),
                reinterpret_cast<LPARAM>(hwnd));
  if (!W(hwnd)) return TRUE;
  // Focus, capture and activation leave the window and its children.
  for (Window* f = g_focus; f; f = f->parent)
    if (f == w) {
      g_focus = nullptr;
      break;
    }
  for (Window* c = g_capture; c; c = c->parent)
    if (c == w) {
      ReleaseCapture();
      break;
    }
  if (g_active == w) {
    // Cleared before the owner is activated; SetActiveWindow would otherwise send deactivation
    // messages to the window being destroyed.
    g_active = nullptr;
    if (w->owner && W(H(w->owner))) SetActiveWindow(H(w->owner));
  }
  if (!W(hwnd)) return TRUE;
  DestroyTree(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return W(hwnd) != nullptr; }

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* p = W(parent);
  Window* w = W(hwnd);
  // Looks through the ancestors at any depth. A window is not its own child, and owned windows do
  // not count.
  if (!p || !w) return FALSE;
  for (Window* a = w->parent; a; a = a->parent)
    if (a == p) return TRUE;
  return FALSE;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

// ---- Window longs ----

LONG_PTR GetWindowLong(HWND hwnd, int index) {
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->inst);
    case GWL_HWNDPARENT:
      // Children report their parent and top-level windows their owner.
      return reinterpret_cast<LONG_PTR>(H(w->parent ? w->parent : w->owner));
    case GWL_ID:
      return LONG_PTR(w->id);
    case GWL_STYLE:
      // Going through LONG keeps the value that of a signed 32-bit style: with WS_POPUP set, the
      // top bit, the result is negative.
      return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE:
      return LONG_PTR(w->exStyle);
    case GWL_USERDATA:
      return w->userData;
    default:
      break;
  }
  if (index < 0) return 0;
  size_t at = size_t(index);
  // Reads a full LONG_PTR where it fits and a LONG at the end of the block. With 12 extra bytes,
  // an 8-byte LONG_PTR and a 4-byte LONG, index 4 reads eight bytes and index 8 reads four. memcpy
  // is used since the offset need not be aligned.
  if (at + sizeof(LONG) > w->extra.size()) return 0;
  if (at + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    std::memcpy(&v, &w->extra[at], sizeof v);
    return v;
  }
  LONG v;
  std::memcpy(&v, &w->extra[at], sizeof v);
  return v;
}

LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
  Window* w = W(hwnd);
  if (!w) return 0;
  // Read before the change, as each successful case returns the previous value.
  LONG_PTR old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_HINSTANCE:
      w->inst = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWL_ID:
      w->id = UINT_PTR(value);
      return old;
    case GWL_STYLE: {
      // The visible bit must agree with w->visible, which only SetVisible changes, so a new style
      // can neither show nor hide the window.
      DWORD keep = w->style & WS_VISIBLE;
      w->style = (DWORD(value) & ~WS_VISIBLE) | keep;
      return old;
    }
    case GWL_EXSTYLE:
      w->exStyle = DWORD(value);
      return old;
    case GWL_USERDATA:
      w->userData = value;
      return old;
    case GWL_HWNDPARENT:
      // Only the owner of a top-level window can be changed here; a child needs SetParent.
      if (!w->parent) w->owner = W(reinterpret_cast<HWND>(value));
      return old;
    default:
      break;
  }
  if (index < 0) return 0;
  size_t at = size_t(index);
  // Chooses the width by the same rule as GetWindowLong, so a value is read back as it was
  // written. An index outside the block writes nothing.
  if (at + sizeof(LONG_PTR) <= w->extra.size()) {
    std::memcpy(&w->extra[at], &value, sizeof value);
  } else if (at + sizeof(LONG) <= w->extra.size()) {
    LONG v = LONG(value);
    std::memcpy(&w->extra[at], &v, sizeof v);
  }
  return old;
}

// ---- Text ----

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  return W(hwnd) ? BOOL(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")))
                 : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  // The buffer holds a valid empty string even if the window is gone or its procedure leaves the
  // buffer alone.
  buf[0] = 0;
  if (!W(hwnd)) return 0;
  return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND hwnd) {
  return W(hwnd) ? int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// ---- Hierarchy ----

HWND GetParent(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return nullptr;
  // A top-level window reports its owner only if it is a popup; a framed window with an owner
  // gives null, and GW_OWNER is the way to find it.
  if (w->parent) return H(w->parent);
  return (w->style & WS_POPUP) ? H(w->owner) : nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  Window* w = W(hwnd);
  Window* np = W(newParent);
  // Works only for windows that already have a parent. The result is the old parent.
  if (!w || !w->parent || !np) return nullptr;
  Window* old = w->parent;
  auto& v = old->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  w->parent = np;
  np->children.insert(np->children.begin(), w);
  if (w->widget && np->widget) {
    // Qt hides a widget when its parent changes, so visibility is noted before and put back after.
    // It is asked relative to the old parent, so a child of a hidden window still counts as shown.
    bool vis = w->widget->isVisibleTo(old->widget);
    w->widget->setParent(np->widget);
    PlaceWidget(w);
    w->widget->setVisible(vis);
  }
  return H(old);
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = W(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : H(w->children.front());
  if (cmd == GW_OWNER) return H(w->owner);
  // Child lists start with the topmost window, so for a child GW_HWNDNEXT leads to the sibling
  // just below it.
  const std::vector<Window*>& sib = w->parent ? w->parent->children : g_topLevels;
  auto it = std::find(sib.begin(), sib.end(), w);
  if (it == sib.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST:
      return H(sib.front());
    case GW_HWNDLAST:
      return H(sib.back());
    case GW_HWNDNEXT:
      return it + 1 == sib.end() ? nullptr : H(*(it + 1));
    case GW_HWNDPREV:
      return it == sib.begin() ? nullptr : H(*(it - 1));
    default:
      return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  Window* w = W(hwnd);
  // With a null handle the topmost top-level window is wanted, which is the last in its list;
  // child lists have it first.
  if (!hwnd) return g_topLevels.empty() ? nullptr : H(g_topLevels.back());
  return (w && !w->children.empty()) ? H(w->children.front()) : nullptr;
}

// Null stands for the screen; MapWindowPoints gives a null handle the origin (0, 0).
HWND GetDesktopWindow() { return nullptr; }

int GetDlgCtrlID(HWND hwnd) {
  Window* w = W(hwnd);
  return (w && w->parent) ? int(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id) {
  Window* p = W(parent);
  if (!p) return nullptr;
  // Looks only at direct children. If an id occurs twice, the one higher in the z-order is found.
  for (Window* c : p->children)
    if (int(c->id) == id) return H(c);
  return nullptr;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Window* p = W(parent);
  if (!p || !proc) return FALSE;
  // Handles are gathered from the whole subtree before the first callback. The callback may then
  // destroy or restack windows; each handle is checked again before its turn.
  std::vector<HWND> all;
  std::function<void(Window*)> walk = [&](Window* w) {
    for (Window* c : w->children) {
      all.push_back(H(c));
      walk(c);
    }
  };
  walk(p);
  for (HWND h : all)
    if (W(h) && !proc(h, lParam)) break;
  // TRUE even when the callback ended the walk early.
  return TRUE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  EnsureApp();
  // An unknown class gives null here, which matches no window. The title, unlike the class name,
  // is compared with case.
  WndClass* cls = className ? FindClass(className) : nullptr;
  for (Window* t : g_topLevels) {
    if (t->destroying) continue;
    if (className && t->cls != cls) continue;
    if (windowName && t->text != windowName) continue;
    return H(t);
  }
  // The lock file tells only about a class, so a search that also names a title ends with this
  // process.
  if (!className || windowName) return nullptr;
  // Another process of this user holding the class's lock.
  if (g_lock) return nullptr;  // this process holds it and has no such window
  QLockFile probe(LockPath(className));
  probe.setStaleLockTime(0);
  // Getting the lock proves that no other process holds it. It is given back at once, so the probe
  // does not claim the instance.
  if (probe.tryLock(0)) {
    probe.unlock();
    return nullptr;
  }
  if (probe.error() == QLockFile::LockFailedError)
    return reinterpret_cast<HWND>(std::uintptr_t(0xFFFF0000FFFFull));
  return nullptr;
}

// ---- Visibility ----

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  // A window counts as visible only if its ancestors are visible too, although its own flag can be
  // set under a hidden parent.
  for (Window* a = w; a; a = a->parent)
    if (!a->visible) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  // The user can minimise a native frame through the window manager without the layer's flag
  // changing, so both are asked.
  if (w->nativeFrame && w->widget) return w->widget->isMinimized() || w->iconic;
  return w->iconic;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = W(hwnd);
  return w ? BOOL(w->zoomed) : FALSE;
}

namespace winlayer {

static void InvalidateParentArea(Window* w) {
  if (w->parent && w->parent->visible) {
    // The rect is already in the parent's client coordinates, so it can be invalidated as it is.
    RECT r = w->rect;
    InvalidateRect(H(w->parent), &r, TRUE);
  }
}

static void SetVisible(Window* w, bool show, bool activate) {
  HWND hwnd = H(w);
  // A repeated show or hide sends no message and repaints nothing.
  if (w->visible == show) return;
  SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
  if (!W(hwnd)) return;
  w->visible = show;
  if (show) {
    w->style |= WS_VISIBLE;
  } else {
    w->style &= ~WS_VISIBLE;
  }
  if (QWidget* wid = w->widget.data()) {
    if (show) {
      // Qt looks at this attribute during show(), so it must be set before.
      wid->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
      wid->show();
    } else {
      wid->hide();
    }
  }
  if (w->parent) {
    // Keep the Qt stacking in step with the layer's z-order.
    for (auto it = w->parent->children.rbegin(); it != w->parent->children.rend(); ++it)
      if ((*it)->widget) (*it)->widget->raise();
    if (w->parent->menuBar) MenuBarHeightChanged(w->parent);
  }
  if (show) {
    if (!w->hosted) {
      // The whole client area is marked for painting and erasing. Hosted controls are left to Qt.
      w->update = QRegion(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
      w->erase = true;
      SendNcPaint(w);
    }
  } else {
    InvalidateParentArea(w);
    // Focus and capture leave a hidden window.
    for (Window* f = g_focus; f; f = f->parent)
      if (f == w) {
        // When a child is hidden the focus goes to its top-level window, so keys still have a
        // target.
        if (w->parent) SetFocus(H(TopLevel(w)));
        else g_focus = nullptr;
        break;
      }
    if (g_capture == w) ReleaseCapture();
  }
}

}  // namespace winlayer

BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  // The return value tells whether the window was visible before, not whether the call worked.
  BOOL was = w->visible;
  QRect scr = ScreenRect();
  switch (cmd) {
    case SW_HIDE:
      if (w->mdiChild && w->visible) {
        SetVisible(w, false, false);
        if (W(hwnd)) MdiChildHidden(w);
      } else {
        SetVisible(w, false, false);
      }
      if (W(hwnd) && g_active == w) {
        g_active = nullptr;
        // Activation goes back to the owner, such as from a closed dialog to its frame.
        if (w->owner) SetActiveWindow(H(w->owner));
      }
      break;
    case SW_SHOWMAXIMIZED:
      if (!w->parent) {
        // Saved only on the way in; a second maximise would otherwise store the full-screen rect
        // as the one to restore.
        if (!w->zoomed) w->restoreRect = w->rect;
        w->zoomed = true;
        w->iconic = false;
        SetVisible(w, true, true);
        if (!W(hwnd)) return was;
        if (w->nativeFrame && !Headless() && w->widget && WindowManagerRunning()) {
          // The window manager maximises the frame when it gets to it; the size it gives comes
          // back through the queue as a size message (ApplyPendingGeometry).
          w->widget->showMaximized();
          QRect g = w->widget->geometry();
          // Brings the layer's rect in line with the geometry Qt reports right now and sends the
          // size messages for it.
          SetWindowPos(hwnd, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
          // Headless, or no window manager to do it: the frame takes the screen itself.
          // A minimised native frame leaves that state too, as it does when the window manager maximises it.
          if (w->nativeFrame && w->widget && w->widget->isMinimized())
            w->widget->setWindowState(w->widget->windowState() & ~Qt::WindowMinimized);
          SetWindowPos(hwnd, nullptr, scr.x(), scr.y(), scr.width(), scr.height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (W(hwnd)) SetActiveWindow(hwnd);
      } else {
        // A child is maximised by its own procedure, which gets the same command as from its
        // system menu.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        if (W(hwnd)) SetVisible(w, true, true);
        if (W(hwnd) && w->mdiChild) MdiChildShown(w, true);
      }
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      // A minimised window still counts as visible, but is shown without being activated.
      if (W(hwnd)) SetVisible(w, true, false);
      break;
    case SW_RESTORE:
      if (w->iconic || w->zoomed) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      if (W(hwnd)) SetVisible(w, true, true);
      if (W(hwnd) && !w->parent) SetActiveWindow(hwnd);
      if (W(hwnd) && w->mdiChild) MdiChildShown(w, true);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      SetVisible(w, true, false);
      if (W(hwnd) && w->mdiChild) MdiChildShown(w, false);
      break;
    default:  // SW_SHOW, SW_SHOWNORMAL
      SetVisible(w, true, true);
      if (!W(hwnd)) return was;
      if (!w->parent) {
        SetActiveWindow(hwnd);
      } else if (w->mdiChild) {
        MdiChildShown(w, true);
      }
      break;
  }
  return was;
}

// ---- Geometry ----

namespace winlayer {

// For a top-level window only the Qt stacking changes here; the layer's own list follows in
// SetActiveWindow.
static void RaiseInParent(Window* w, HWND after) {
  if (!w->parent) {
    if (after == HWND_BOTTOM) {
      if (w->widget) w->widget->lower();
    } else if (w->widget) {
      w->widget->raise();
    }
    return;
  }
  auto& v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    v.insert(v.begin(), w);
  } else if (after == HWND_BOTTOM) {
    v.push_back(w);
  } else {
    Window* a = W(after);
    auto it = std::find(v.begin(), v.end(), a);
    // Goes right behind the given sibling, that is just below it: in [A, B, C], placing C after A
    // gives [A, C, B]. If the sibling is not in the list, the window goes to the top.
    v.insert(it == v.end() ? v.begin() : it + 1, w);
  }
  // Raising from back to front leaves the first child on top, so Qt's stacking ends up the same as
  // the list.
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if ((*it)->widget) (*it)->widget->raise();
  if (w->parent->menuBar) MenuBarHeightChanged(w->parent);
}

}  // namespace winlayer

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  // The old rect is kept to find out later what really changed, as the procedure may alter the
  // request.
  RECT old = w->rect;
  RECT nr = w->rect;
  if (!(flags & SWP_NOMOVE)) OffsetRect(&nr, x - nr.left, y - nr.top);
  if (!(flags & SWP_NOSIZE)) {
    nr.right = nr.left + std::max(0, cx);
    nr.bottom = nr.top + std::max(0, cy);
  }
  WINDOWPOS wp{hwnd, insertAfter, int(nr.left), int(nr.top), int(nr.right - nr.left),
               int(nr.bottom - nr.top), flags};
  // The procedure can adjust position and size in wp before they take effect, for instance to keep
  // a minimum size. They are read back below, unless the flags exclude moving or sizing.
  SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!W(hwnd)) return FALSE;
  if (!(flags & SWP_NOMOVE)) OffsetRect(&nr, wp.x - nr.left, wp.y - nr.top);
  if (!(flags & SWP_NOSIZE)) {
    nr.right = nr.left + std::max(0, wp.cx);
    nr.bottom = nr.top + std::max(0, wp.cy);
  }
  bool moved = nr.left != old.left || nr.top != old.top;
  bool sized = (nr.right - nr.left) != (old.right - old.left) ||
               (nr.bottom - nr.top) != (old.bottom - old.top);
  // Must run before w->rect changes, since it invalidates the area the window is about to leave.
  if (w->visible && (moved || sized)) InvalidateParentArea(w);
  w->rect = nr;
  if (!(flags & SWP_NOZORDER)) RaiseInParent(w, insertAfter);
  RECT oldClient = w->client;
  if (sized || (flags & SWP_FRAMECHANGED)) {
    // The surface gets its new size before the client area is worked out, so later painting has an
    // image that fits.
    EnsureSurface(w);
    RecalcNonClient(w);
    if (!W(hwnd)) return FALSE;
  }
  PlaceWidget(w);
  if (sized && w->menuBar) MenuBarHeightChanged(w);
  if (sized || (flags & SWP_FRAMECHANGED)) {
    if (!w->hosted && !(flags & SWP_NOREDRAW)) {
      w->update = QRegion(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
      w->erase = true;
      SendNcPaint(w);
      if (!W(hwnd)) return FALSE;
    }
  }
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (!W(hwnd)) return FALSE;
  if (moved) {
    // WM_MOVE carries the client area's corner and not the window's: a popup at (100, 50) whose
    // client starts at (3, 22) reports (103, 72).
    POINT cp{w->rect.left + w->client.left, w->rect.top + w->client.top};
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(cp.x), WORD(cp.y)));
    if (!W(hwnd)) return FALSE;
  }
  // A frame change can alter the client area while the window keeps its size, and WM_SIZE is due
  // then as well.
  bool clientSized = (w->client.right - w->client.left) != (oldClient.right - oldClient.left) ||
                     (w->client.bottom - w->client.top) != (oldClient.bottom - oldClient.top);
  if (sized || clientSized) {
    WPARAM kind = w->iconic ? SIZE_MINIMIZED : (w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED);
    SendMessage(hwnd, WM_SIZE, kind,
                MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
    if (!W(hwnd)) return FALSE;
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // Only a visible top-level window whose stacking was meant to change becomes active.
  if (W(hwnd) && !(flags & SWP_NOACTIVATE) && !(flags & SWP_NOZORDER) && !w->parent && w->visible)
    SetActiveWindow(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  // SWP_NOACTIVATE is left out, so a visible top-level window is activated as well as raised.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = W(hwnd);
  if (!w || !rect) return FALSE;
  // Child rects are stored relative to the parent's client area and are turned into screen
  // coordinates here.
  QPoint o = WindowOriginOnScreen(w);
  SetRect(rect, o.x(), o.y(), o.x() + (w->rect.right - w->rect.left), o.y() + (w->rect.bottom - w->rect.top));
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = W(hwnd);
  if (!w || !rect) return FALSE;
  SetRect(rect, 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
  return TRUE;
}

static QPoint ClientOriginOnScreen(const Window* w) {
  return WindowOriginOnScreen(w) + ClientOriginInWindow(w);
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  Window* w = W(hwnd);
  if (!w || !pt) return FALSE;
  QPoint o = ClientOriginOnScreen(w);
  pt->x -= o.x();
  pt->y -= o.y();
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  Window* w = W(hwnd);
  if (!w || !pt) return FALSE;
  QPoint o = ClientOriginOnScreen(w);
  pt->x += o.x();
  pt->y += o.y();
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  // A null or unknown handle stands for the screen, with origin (0, 0). From a client at (114, 93)
  // to the screen the shift is (114, 93), so (5, 5) becomes (119, 98). The result packs the x
  // shift in the low word and the y shift in the high word.
  QPoint a = W(from) ? ClientOriginOnScreen(W(from)) : QPoint();
  QPoint b = W(to) ? ClientOriginOnScreen(W(to)) : QPoint();
  QPoint d = a - b;
  for (UINT i = 0; i < count; ++i) {
    pts[i].x += d.x();
    pts[i].y += d.y();
  }
  return int(MAKELONG(WORD(SHORT(d.x())), WORD(SHORT(d.y()))));
}

namespace winlayer {
// The deepest visible window at a screen point below `w` (w itself when no child has it).
Window* DeepestAt(Window* w, QPoint screen) {
  QPoint co = ClientOriginOnScreen(w);
  QPoint local = screen - co;
  // Points on the frame or outside the client area stop at w. Right and bottom edges are
  // exclusive, so neighbouring windows do not both claim a pixel. Children are tried topmost
  // first, and the first hit decides.
  if (local.x() >= 0 && local.y() >= 0 && local.x() < w->client.right - w->client.left &&
      local.y() < w->client.bottom - w->client.top) {
    for (Window* c : w->children) {
      if (!c->visible) continue;
      if (local.x() >= c->rect.left && local.x() < c->rect.right && local.y() >= c->rect.top &&
          local.y() < c->rect.bottom)
        return DeepestAt(c, screen);
    }
  }
  return w;
}
}  // namespace winlayer

HWND WindowFromPoint(POINT p) {
  QPoint s(p.x, p.y);
  // Runs backwards, because the topmost window is last in the list.
  for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
    Window* t = *it;
    if (!t->visible) continue;
    QRect r(t->rect.left, t->rect.top, t->rect.right - t->rect.left, t->rect.bottom - t->rect.top);
    if (r.contains(s)) return H(DeepestAt(t, s));
  }
  return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* p = W(parent);
  if (!p) return nullptr;
  if (pt.x < 0 || pt.y < 0 || pt.x >= p->client.right - p->client.left ||
      pt.y >= p->client.bottom - p->client.top)
    return nullptr;
  // Unlike WindowFromPoint, this takes client coordinates, looks just one level down and also
  // finds hidden children. A point in the client area but over no child gives the parent itself.
  for (Window* c : p->children)
    if (pt.x >= c->rect.left && pt.x < c->rect.right && pt.y >= c->rect.top && pt.y < c->rect.bottom)
      return H(c);
  return parent;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // A bare record that is never entered in the tables, used so that FrameWidth and HasCaption
  // decide as they do for real windows. This reverses DefaultClientRect: for a popup with a
  // caption, (0, 0, 194, 75) becomes (-3, -22, 197, 78), which is 200x100.
  Window probe;
  probe.style = style;
  probe.exStyle = exStyle;
  probe.nativeFrame = !(style & (WS_POPUP | WS_CHILD));
  int f = FrameWidth(&probe);
  InflateRect(rect, f, f);
  if (!probe.nativeFrame && HasCaption(&probe)) rect->top -= GetSystemMetrics(SM_CYCAPTION);
  if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

// ---- Enable, focus, activation, capture ----

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  // No change, no WM_ENABLE. As in Windows, the result tells whether the window was disabled
  // before.
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // The focus may be on a child of the disabled window, so the ancestors of the focus window are
    // searched too.
    for (Window* f = g_focus; f; f = f->parent)
      if (f == w) {
        HWND old = H(g_focus);
        g_focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
        break;
      }
    if (g_capture == w) ReleaseCapture();
  }
  if (!W(hwnd)) return wasDisabled;
  // A hosted control is drawn and driven by Qt, which must know the state as well; for other
  // windows the style bit is what counts.
  if (w->hosted && w->widget) w->widget->setEnabled(enable);
  SendMessage(hwnd, WM_ENABLE, enable, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = W(hwnd);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

HWND GetFocus() { return H(g_focus); }
HWND GetActiveWindow() { return H(g_active); }
HWND GetForegroundWindow() { return H(g_active); }
// SetActiveWindow returns the window that was active before, which is null if there was none, so a
// valid handle also counts as success.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) != nullptr || W(hwnd); }

namespace {

bool OwnedBy(const Window* w, const Window* owner) {
  // Follows the whole chain, so a dialog owned by another dialog also belongs to the main frame.
  for (const Window* o = w->owner; o; o = o->owner)
    if (o == owner) return true;
  return false;
}

// Raises the visible windows the given one owns, in their top-level order, and moves them to the
// top of that order.
void RaiseOwnedWindows(Window* owner) {
  // Gathered first, because the second loop rearranges the list being read. Their order among
  // themselves stays the same.
  std::vector<Window*> owned;
  for (Window* t : g_topLevels)
    if (t != owner && t->visible && OwnedBy(t, owner)) owned.push_back(t);
  for (Window* t : owned) {
    if (t->widget) t->widget->raise();
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), t), g_topLevels.end());
    g_topLevels.push_back(t);
  }
}

}  // namespace

HWND SetActiveWindow(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return nullptr;
  Window* top = TopLevel(w);
  Window* old = g_active;
  // Activating a child of the active window changes nothing and sends no messages.
  if (top == old) return H(old);
  HWND oldH = H(old), topH = H(top);
  // Set before the messages go out, so handlers that call GetActiveWindow see the new window, and
  // a nested call for the same window returns at once.
  g_active = top;
  if (old && W(oldH)) {
    SendMessage(oldH, WM_NCACTIVATE, FALSE, 0);
    if (W(oldH)) SendMessage(oldH, WM_ACTIVATE, MAKEWPARAM(WORD(WA_INACTIVE), 0), reinterpret_cast<LPARAM>(topH));
  }
  if (!W(topH)) return oldH;
  if (top->widget && top->visible) {
    top->widget->raise();
    top->widget->activateWindow();
  }
  // Keep the layer's top-level order (last = topmost) in step.
  g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), top), g_topLevels.end());
  g_topLevels.push_back(top);
  // Owned windows stay above their owner: without a window manager nothing else keeps a
  // modeless dialog from going under the frame that was just raised.
  RaiseOwnedWindows(top);
  SendMessage(topH, WM_NCACTIVATE, TRUE, 0);
  if (W(topH)) SendMessage(topH, WM_ACTIVATE, MAKEWPARAM(WORD(WA_ACTIVE), 0), reinterpret_cast<LPARAM>(oldH));
  return oldH;
}

HWND SetFocus(HWND hwnd) {
  HWND oldH = H(g_focus);
  if (!hwnd) {
    // A null handle takes the focus away without giving it to another window.
    if (g_focus) {
      g_focus = nullptr;
      SendMessage(oldH, WM_KILLFOCUS, 0, 0);
    }
    return oldH;
  }
  Window* w = W(hwnd);
  if (!w) return nullptr;
  Window* top = TopLevel(w);
  if (top != g_active) {
    SetActiveWindow(H(top));
    if (!W(hwnd)) return oldH;
    // Handlers run during activation may have moved the focus, so the window losing it is looked
    // up again.
    oldH = H(g_focus);
  }
  if (g_focus == w) return oldH;
  g_focus = w;
  if (W(oldH)) SendMessage(oldH, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have set the focus elsewhere or destroyed the target; a
  // WM_SETFOCUS sent now would contradict g_focus.
  if (g_focus != w || !W(hwnd)) return oldH;
  // Qt's focus follows, so a control shows its caret; keys reach the layer either way.
  if (w->hosted && w->widget) {
    w->widget->setFocus(Qt::OtherFocusReason);
  } else if (top->widget) {
    top->widget->setFocus(Qt::OtherFocusReason);
  }
  SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(oldH), 0);
  return oldH;
}

HWND SetCapture(HWND hwnd) {
  Window* w = W(hwnd);
  HWND old = H(g_capture);
  // Null does not end a capture here; ReleaseCapture does that.
  if (!w) return old;
  if (g_capture == w) return old;
  Window* prev = g_capture;
  g_capture = w;
  if (prev) SendMessage(H(prev), WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  if (w->widget && !Headless()) w->widget->grabMouse();
  return old;
}

BOOL ReleaseCapture() {
  Window* w = g_capture;
  if (!w) return TRUE;
  // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing to do.
  g_capture = nullptr;
  if (w->widget && !Headless()) w->widget->releaseMouse();
  SendMessage(H(w), WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return H(g_capture); }

// ---- Properties ----

static bool SameName(const std::string& a, LPCSTR b) {
  // Names given as small integers are kept as text with a number sign, so the number 5 and the
  // string "#5" mean the same property.
  if (IS_INTRESOURCE(b)) return a == "#" + std::to_string(reinterpret_cast<std::uintptr_t>(b));
  return Lower(a.c_str()) == Lower(b);
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = W(hwnd);
  if (!w || !name) return FALSE;
  for (auto& p : w->props)
    if (SameName(p.first, name)) {
      p.second = data;
      return TRUE;
    }
  std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name)) : name;
  w->props.emplace_back(key, data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  Window* w = W(hwnd);
  if (!w || !name) return nullptr;
  for (auto& p : w->props)
    if (SameName(p.first, name)) return p.second;
  return nullptr;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = W(hwnd);
  if (!w || !name) return nullptr;
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (SameName(it->first, name)) {
      HANDLE h = it->second;
      // Only the entry is removed; the data goes back to the caller, who has to release it.
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

// ---- Cursors and icons ----

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  std::uintptr_t id = reinterpret_cast<std::uintptr_t>(name);
  // A cursor handle is just its resource number, and SetCursor turns that into a Qt shape. Cursors
  // named by text share one number.
  if (!IS_INTRESOURCE(name)) id = 32512;
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  EnsureApp();
  HCURSOR old = g_cursor;
  if (old == cursor) return old;
  g_cursor = cursor;
  // Qt stacks override cursors, so the old ones are taken off first and at most one remains. A
  // number without a shape below leaves the widgets' own cursor showing, unless the show count is
  // negative.
  std::uintptr_t id = reinterpret_cast<std::uintptr_t>(cursor);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  if (id == 32514) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else if (id == 32515) QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  else if (id == 32513) QApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
  else if (id == 32646) QApplication::setOverrideCursor(QCursor(Qt::SizeAllCursor));
  else if (!cursor || g_cursorCount < 0) QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

int ShowCursor(BOOL show) {
  g_cursorCount += show ? 1 : -1;
  HCURSOR c = g_cursor;
  // SetCursor ignores the cursor that is already set, so a different value is put in first to make
  // it apply the current one again with the new count.
  g_cursor = reinterpret_cast<HCURSOR>(std::uintptr_t(1));
  SetCursor(c);
  return g_cursorCount;
}

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  EnsureApp();
  QPoint p = QCursor::pos();
  pt->x = p.x();
  pt->y = p.y();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  EnsureApp();
  QCursor::setPos(x, y);
  return TRUE;
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  return reinterpret_cast<HICON>(IS_INTRESOURCE(name) ? reinterpret_cast<std::uintptr_t>(name) : 32512);
}

// ---- Metrics and colours ----

int GetSystemMetrics(int index) {
  // The screen size comes from Qt, so the application must exist first. The other sizes are fixed
  // and match what DefaultClientRect and AdjustWindowRectEx work with.
  EnsureApp();
  QRect s = ScreenRect();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CXMAXTRACK:
      return s.width();
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYMAXTRACK:
      return s.height();
    case SM_CXFULLSCREEN:
      return s.width();
    case SM_CYFULLSCREEN:
      // The screen less one caption: 768 - 19 = 749.
      return s.height() - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
      return 19;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMINTRACK:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    default:
      return 0;
  }
}

DWORD GetSysColor(int index) {
  switch (index) {
    case COLOR_ACTIVECAPTION:
      return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION:
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT:
    case COLOR_APPWORKSPACE:
      return RGB(128, 128, 128);
    case COLOR_CAPTIONTEXT:
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
    case COLOR_HIGHLIGHTTEXT:
      return RGB(255, 255, 255);
    case COLOR_INACTIVECAPTIONTEXT:
    case COLOR_BTNFACE:
    case COLOR_MENU:
    case COLOR_SCROLLBAR:
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER:
    case COLOR_3DLIGHT:
      return RGB(192, 192, 192);
    case COLOR_BACKGROUND:
      return RGB(0, 128, 128);
    case COLOR_HIGHLIGHT:
      return RGB(0, 0, 128);
    default:  // frame, texts, dark shadow
      return RGB(0, 0, 0);
  }
}

HBRUSH GetSysColorBrush(int index) {
  // One brush for each index, made on first use and shared from then on. Callers must not delete
  // it, or later calls would return a dead handle.
  static std::map<int, HBRUSH> brushes;
  auto it = brushes.find(index);
  if (it != brushes.end()) return it->second;
  HBRUSH b = CreateSolidBrush(GetSysColor(index));
  brushes[index] = b;
  return b;
}

// ---- Rectangles ----

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = {left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
// Null and inverted rectangles count as empty too.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL PtInRect(const RECT* r, POINT pt) {
  // Left and top belong to the rectangle, right and bottom do not.
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  // Grows on each side, so the width changes by 2 * dx; negative values shrink and can turn a
  // small rectangle inside out.
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Worked out in a local first, so dst may be the same rectangle as a or b. Rectangles that
  // merely touch have no common area and give FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (r.right <= r.left || r.bottom <= r.top) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle is left out, as its corner would otherwise stretch the union.
  if (IsRectEmpty(a)) {
    *dst = *b;
  } else if (IsRectEmpty(b)) {
    *dst = *a;
  } else {
    *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  }
  if (IsRectEmpty(dst)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  return TRUE;
}
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a;
  RECT i;
  // A cut is made only when b covers the full height or width of a and reaches one of its edges,
  // since the rest must be a rectangle again. From (0, 0, 10, 10), b = (6, -5, 20, 20) leaves (0,
  // 0, 6, 10), while b = (3, 0, 5, 10) lies in the middle and leaves a whole.
  if (IntersectRect(&i, a, b)) {
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  *dst = r;
  if (IsRectEmpty(dst)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  return TRUE;
}

// The built-in classes are registered when the application starts, so starting it is enough.
void InitCommonControls() { EnsureApp(); }
