// Menus and accelerators: menu objects, the Qt menu bar that shows them, menu tracking as a
// nested loop, pop-up menus, the system menu, accelerator tables and their gating by menu state.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QMenuBar>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/WinInternal.h"

using namespace winlayer;

namespace {

// MakeItem fills `sub` for an MF_POPUP item and `id` for the others, leaving the other field at
// its default. A submenu belongs to the menu that holds it and is destroyed with it.
struct MenuItem {
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  std::string text;
  HMENU sub = nullptr;
};

struct Menu {
  std::vector<MenuItem> items;
  bool bar = false;
  HWND owner = nullptr;  // the window whose bar this is
};

struct AccelTable {
  std::vector<ACCEL> entries;
};

// The tables are allocated and not deleted, so handles still resolve while other statics are torn
// down at exit.
HandleTable<Menu>& g_menus = *new HandleTable<Menu>;
HandleTable<AccelTable>& g_accels = *new HandleTable<AccelTable>;
// Both resource maps store the registered pointers, not copies, so the arrays must outlive any
// later load.
std::map<int, const MenuTemplateItem*> g_menuRes;
std::map<int, std::pair<const ACCEL*, int>> g_accelRes;
// True while TrackMenuBar or TrackPopupMenuEx runs its loop. It refuses a second tracking and
// makes Changed leave the bars alone.
bool g_tracking = false;
// Set by the Qt actions and read once the loop ends; 0 means nothing was chosen.
UINT g_chosen = 0;

Menu* M(HMENU h) { return g_menus.Get(reinterpret_cast<std::uintptr_t>(h)); }
HMENU AddMenu(Menu* m) { return reinterpret_cast<HMENU>(g_menus.Add(m)); }

// The item addressed by command (searching pop-ups) or by position; `where` is its menu.
MenuItem* Find(HMENU menu, UINT item, UINT flags, Menu** where = nullptr) {
  Menu* m = M(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (where) *where = m;
    return &m->items[item];
  }
  // This level is searched before the pop-ups below it, so with duplicate ids the outer item wins.
  // Pop-ups and separators do not match by command.
  for (MenuItem& it : m->items) {
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (where) *where = m;
      return &it;
    }
  }
  for (MenuItem& it : m->items)
    if (it.flags & MF_POPUP)
      if (MenuItem* r = Find(it.sub, item, flags, where)) return r;
  return nullptr;
}

QString QtText(const std::string& text) {
  QString s = WinToQString(text.c_str());
  return s;
}

// Copies a menu tree into Qt menus, calling itself for each pop-up. The copy is a snapshot: later
// edits reach a shown bar through Changed, which rebuilds it.
void FillQMenu(QMenu* qm, HMENU menu) {
  Menu* m = M(menu);
  if (!m) return;
  for (const MenuItem& it : m->items) {
    if (it.flags & MF_SEPARATOR) {
      qm->addSeparator();
      continue;
    }
    if (it.flags & MF_POPUP) {
      QMenu* sub = qm->addMenu(QtText(it.text));
      sub->menuAction()->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      FillQMenu(sub, it.sub);
      continue;
    }
    QAction* a = qm->addAction(QtText(it.text));
    a->setData(QVariant(uint(it.id)));
    a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    if (it.flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    UINT id = it.id;
    // Choosing an item just records its id; the tracking function delivers the command after the
    // menus have closed. The id is captured by value because the item vector may change in the
    // meantime.
    QObject::connect(a, &QAction::triggered, a, [id]() { g_chosen = id; });
  }
}

void RebuildBar(Window* w) {
  QMenuBar* bar = w->menuBar;
  if (!bar) return;
  bar->clear();
  Menu* m = M(w->menu);
  if (!m) return;
  for (const MenuItem& it : m->items) {
    if (it.flags & MF_SEPARATOR) continue;
    if (it.flags & MF_POPUP) {
      QMenu* qm = bar->addMenu(QtText(it.text));
      qm->menuAction()->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      FillQMenu(qm, it.sub);
    } else {
      QAction* a = bar->addAction(QtText(it.text));
      a->setData(QVariant(uint(it.id)));
      a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      UINT id = it.id;
      QObject::connect(a, &QAction::triggered, a, [id]() { g_chosen = id; });
    }
  }
}

// Keeps a shown menu bar in step with its menu after a change anywhere in it.
void Changed(HMENU menu) {
  // A rebuild would pull the actions and pop-ups out from under the loop that is showing them.
  if (g_tracking) return;
  ForEachWindow([&](Window* w) {
    if (!w->menuBar || !w->menu) return;
    // The changed menu may be nested at any depth, so each window's whole tree is searched for its
    // handle, and only bars that contain it are rebuilt.
    std::function<bool(HMENU)> contains = [&](HMENU h) {
      if (h == menu) return true;
      Menu* m = M(h);
      if (!m) return false;
      for (const MenuItem& it : m->items)
        if ((it.flags & MF_POPUP) && contains(it.sub)) return true;
      return false;
    };
    if (contains(w->menu)) RebuildBar(w);
  });
}

bool PopupOpen() { return QApplication::activePopupWidget() != nullptr; }

void RunMenuLoop() {
  // The pop-up can close during any of these steps, so it is tested after each one; the idle hook
  // and the waiting pump then do not run once the menu is gone.
  while (PopupOpen()) {
    PumpQt(0);
    if (!PopupOpen()) break;
    RunIdleHook();
    if (!PopupOpen()) break;
    PumpQt(10);
  }
}

}  // namespace

namespace winlayer {

bool InMenuTracking() { return g_tracking; }

int MenuBarHeight(const Window* w) { return (w->menu && w->menuBar) ? GetSystemMetrics(SM_CYMENU) : 0; }

void MenuBarHeightChanged(Window* w) {
  if (!w->menuBar) return;
  w->menuBar->setGeometry(0, 0, w->rect.right - w->rect.left, GetSystemMetrics(SM_CYMENU));
  w->menuBar->raise();
}

// Brings the Qt bar in line with w->menu: creates it on first use, refills it later, and deletes
// it once the menu is null or no longer valid. Child windows and windows without a widget get
// none.
void MenuBarAttach(Window* w) {
  if (w->parent || !w->widget) return;
  if (w->menu && M(w->menu)) {
    M(w->menu)->bar = true;
    M(w->menu)->owner = H(w);
    if (!w->menuBar) {
      w->menuBar = new QMenuBar(w->widget.data());
      w->menuBar->setNativeMenuBar(false);
      w->menuBar->setFixedHeight(GetSystemMetrics(SM_CYMENU));
      w->menuBar->show();
    }
    RebuildBar(w);
    MenuBarHeightChanged(w);
  } else if (w->menuBar) {
    delete w->menuBar;
    w->menuBar = nullptr;
  }
}

// Says whether an accelerator may send `id`. A command found in no menu is allowed, while one
// under a greyed top-level pop-up is refused even if its own item is enabled.
bool MenuItemAllowsCommand(HMENU menu, UINT id) {
  Menu* m = M(menu);
  if (!m) return true;
  for (const MenuItem& top : m->items) {
    bool topOff = top.flags & (MF_GRAYED | MF_DISABLED);
    if (!(top.flags & MF_POPUP)) {
      if (!(top.flags & MF_SEPARATOR) && top.id == id) return !topOff;
      continue;
    }
    Menu* where = nullptr;
    if (MenuItem* it = Find(top.sub, id, MF_BYCOMMAND, &where)) {
      return !topOff && !(it->flags & (MF_GRAYED | MF_DISABLED));
    }
  }
  return true;
}

// Runs one menu session: WM_ENTERMENULOOP and WM_INITMENU, the nested loop, WM_EXITMENULOOP, then
// the chosen command. Handlers may destroy the window, so its handle is checked again along the
// way.
void TrackMenuBar(Window* frame, int popupIndex, bool fromKeyboard) {
  if (!frame->menuBar || g_tracking) return;
  HWND hwnd = H(frame);
  QMenuBar* bar = frame->menuBar;
  SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  if (!W(hwnd)) return;
  // Sent before g_tracking is set, so items the handler greys or checks still reach the bar
  // through Changed.
  SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(frame->menu), 0);
  if (!W(hwnd) || !frame->menuBar) return;
  QAction* act = nullptr;
  if (popupIndex >= 0) {
    QList<QAction*> acts = bar->actions();
    if (popupIndex < acts.size()) act = acts[popupIndex];
  } else {
    POINT pt;
    LONG pos = GetMessagePos();
    pt.x = GET_X_LPARAM(pos);
    pt.y = GET_Y_LPARAM(pos);
    act = bar->actionAt(bar->mapFromGlobal(QPoint(pt.x, pt.y)));
  }
  (void)fromKeyboard;
  g_chosen = 0;
  g_tracking = true;
  if (act && act->isEnabled()) {
    bar->setActiveAction(act);
    RunMenuLoop();
  }
  bar->setActiveAction(nullptr);
  g_tracking = false;
  UINT chosen = g_chosen;
  g_chosen = 0;
  if (!W(hwnd)) return;
  SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
  // Posted, not sent, so the command runs after this function has returned. System commands start
  // at 0xF000: SC_CLOSE, 0xF060, goes out as WM_SYSCOMMAND, while 101 goes out as WM_COMMAND.
  if (chosen) PostMessage(hwnd, chosen >= 0xF000 ? WM_SYSCOMMAND : WM_COMMAND, chosen, 0);
}

}  // namespace winlayer

// ---- Menus ----

HMENU CreateMenu() {
  auto* m = new Menu;
  m->bar = true;
  return AddMenu(m);
}

HMENU CreatePopupMenu() { return AddMenu(new Menu); }

BOOL DestroyMenu(HMENU menu) {
  Menu* m = M(menu);
  if (!m) return FALSE;
  // Submenus go with their parent, so one that is to survive must first be taken out with
  // RemoveMenu.
  for (MenuItem& it : m->items)
    if (it.flags & MF_POPUP) DestroyMenu(it.sub);
  g_menus.Remove(reinterpret_cast<std::uintptr_t>(menu));
  delete m;
  return TRUE;
}

static MenuItem MakeItem(UINT flags, UINT_PTR newItem, LPCSTR text) {
  MenuItem it;
  // Keeps the state and kind bits; addressing bits such as MF_BYPOSITION, which describe the call
  // and not the item, are dropped.
  it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
  if (flags & MF_POPUP) it.sub = reinterpret_cast<HMENU>(newItem);
  else it.id = UINT(newItem);
  if (text && !(flags & MF_SEPARATOR)) it.text = text;
  return it;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text) {
  Menu* m = M(menu);
  if (!m) return FALSE;
  m->items.push_back(MakeItem(flags, newItem, text));
  Changed(menu);
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  Menu* m = M(menu);
  if (!m) return FALSE;
  Menu* where = m;
  // The default is to append, which covers a position past the end and a command that is not
  // found. A command found in a pop-up makes Find point `where` at that pop-up, and the item goes
  // in there.
  size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    if (position < m->items.size()) at = position;
  } else if (MenuItem* it = Find(menu, position, MF_BYCOMMAND, &where)) {
    at = size_t(it - where->items.data());
  }
  where->items.insert(where->items.begin() + std::ptrdiff_t(at), MakeItem(flags, newItem, text));
  Changed(menu);
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  MenuItem* it = Find(menu, position, flags);
  if (!it) return FALSE;
  *it = MakeItem(flags, newItem, text);
  Changed(menu);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Menu* where = nullptr;
  MenuItem* it = Find(menu, position, flags, &where);
  if (!it) return FALSE;
  // Must come before the erase, which invalidates `it`. RemoveMenu differs in leaving the submenu
  // alive for its caller.
  if (it->flags & MF_POPUP) DestroyMenu(it->sub);
  where->items.erase(where->items.begin() + (it - where->items.data()));
  Changed(menu);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Menu* where = nullptr;
  MenuItem* it = Find(menu, position, flags, &where);
  if (!it) return FALSE;
  where->items.erase(where->items.begin() + (it - where->items.data()));
  Changed(menu);
  return TRUE;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = Find(menu, item, flags);
  if (!it) return -1;
  int old = int(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  Changed(menu);
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = Find(menu, item, flags);
  if (!it) return DWORD(-1);
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  Changed(menu);
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = Find(menu, item, flags);
  if (!it) return 0xFFFFFFFFu;
  UINT r = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
  // For a pop-up the item count goes above the low byte: five entries give 0x500, which with
  // MF_POPUP, 0x10, makes 0x510.
  if (it->flags & MF_POPUP) r |= UINT(GetMenuItemCount(it->sub)) << 8;
  return r;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buf, int size, UINT flags) {
  MenuItem* it = Find(menu, item, flags);
  if (!it) return 0;
  if (!buf || size <= 0) return int(it->text.size());
  int n = std::min<int>(int(it->text.size()), size - 1);
  std::memcpy(buf, it->text.data(), size_t(n));
  buf[n] = 0;
  return n;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = M(menu);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = M(menu);
  if (!m || position < 0 || size_t(position) >= m->items.size()) return 0xFFFFFFFFu;
  const MenuItem& it = m->items[size_t(position)];
  return (it.flags & MF_POPUP) ? 0xFFFFFFFFu : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = M(menu);
  if (!m || position < 0 || size_t(position) >= m->items.size()) return nullptr;
  const MenuItem& it = m->items[size_t(position)];
  return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info) {
  MenuItem* it = Find(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it || !info) return FALSE;
  if (info->fMask & MIIM_ID) info->wID = it->id;
  if (info->fMask & MIIM_STATE) info->fState = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it->sub;
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = (it->flags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // cch is the buffer size on entry and the text length on return. A call without a buffer
    // yields the length, and the next needs one byte more than that.
    if (info->dwTypeData && info->cch > 0) {
      UINT n = std::min<UINT>(UINT(it->text.size()), info->cch - 1);
      std::memcpy(info->dwTypeData, it->text.data(), n);
      info->dwTypeData[n] = 0;
      info->cch = n;
    } else {
      info->cch = UINT(it->text.size());
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info) {
  MenuItem* it = Find(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it || !info) return FALSE;
  if (info->fMask & MIIM_ID) it->id = info->wID;
  // Only the three state bits are replaced, so MF_POPUP and MF_SEPARATOR survive.
  if (info->fMask & MIIM_STATE)
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (info->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && info->dwTypeData) it->text = info->dwTypeData;
  Changed(menu);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = W(hwnd);
  return (w && !w->parent) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = W(hwnd);
  if (!w || w->parent) return FALSE;
  w->menu = menu;
  MenuBarAttach(w);
  // Position, size and order stay; SWP_FRAMECHANGED makes the window work out its client area
  // again, now that the bar may have come or gone.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  RebuildBar(w);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = W(hwnd);
  if (!w) return nullptr;
  // Reverting discards the window's own copy and returns null; the next plain call builds a
  // standard menu again.
  if (revert && w->sysMenu) {
    DestroyMenu(w->sysMenu);
    w->sysMenu = nullptr;
    return nullptr;
  }
  if (!w->sysMenu) {
    w->sysMenu = CreatePopupMenu();
    AppendMenu(w->sysMenu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(w->sysMenu, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(w->sysMenu, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(w->sysMenu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(w->sysMenu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(w->sysMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(w->sysMenu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  }
  return w->sysMenu;
}

namespace {
// Eats the clicks that fall in a screen rectangle, so that they do not close the pop-up.
class ExcludedClicks : public QObject {
 public:
  explicit ExcludedClicks(const QRect& r) : r_(r) {}
  // Returning true stops the event before the QMenu sees it. The rectangle is in screen
  // coordinates, hence the global position.
  bool eventFilter(QObject*, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
      return false;
    return r_.contains(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
  }

 private:
  QRect r_;
};
}  // namespace

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  if (!M(menu) || g_tracking) return FALSE;
  EnsureApp();
  Window* ow = W(owner);
  QMenu qm(ow && ow->widget ? ow->widget->window() : nullptr);
  FillQMenu(&qm, menu);
  const RECT ex = params ? params->rcExclude : RECT{0, 0, 0, 0};
  ExcludedClicks excluded(QRect(ex.left, ex.top, ex.right - ex.left, ex.bottom - ex.top));
  if (params) qm.installEventFilter(&excluded);
  // Measured after filling, since alignment needs the real size: at x = 500 and a width of 120,
  // right alignment starts at 380 and centring at 440.
  QSize sz = qm.sizeHint();
  if (flags & TPM_RIGHTALIGN) x -= sz.width();
  else if (flags & TPM_CENTERALIGN) x -= sz.width() / 2;
  if (flags & TPM_BOTTOMALIGN) y -= sz.height();
  else if (flags & TPM_VCENTERALIGN) y -= sz.height() / 2;
  if (W(owner)) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  g_chosen = 0;
  g_tracking = true;
  qm.popup(QPoint(x, y));
  RunMenuLoop();
  qm.hide();
  g_tracking = false;
  UINT chosen = g_chosen;
  g_chosen = 0;
  // With TPM_RETURNCMD the caller gets the command id and nothing is posted; otherwise the result
  // is just whether something was chosen.
  if (flags & TPM_RETURNCMD) return BOOL(chosen);
  if (chosen && W(owner)) PostMessage(owner, WM_COMMAND, chosen, 0);
  return chosen != 0;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  if (QWidget* p = QApplication::activePopupWidget()) p->close();
  return TRUE;
}

// ---- Templates and resources ----

HMENU LoadMenuIndirect(const MenuTemplateItem* items) {
  if (!items) return nullptr;
  HMENU root = CreateMenu();
  // stack[d] is the menu that takes items of depth d. After a pop-up at depth 0 an item of depth 1
  // goes inside it, and the next one of depth 0 cuts the stack back to the root. A negative depth
  // ends the list.
  std::vector<HMENU> stack{root};
  for (const MenuTemplateItem* it = items; it->depth >= 0; ++it) {
    // A depth with no open pop-up above it makes the template invalid; destroying the root also
    // frees the submenus attached so far.
    if (size_t(it->depth) >= stack.size()) {
      DestroyMenu(root);
      return nullptr;
    }
    stack.resize(size_t(it->depth) + 1);
    HMENU parent = stack.back();
    if (it->flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      AppendMenu(parent, (it->flags & ~MF_POPUP) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), it->text);
      stack.push_back(sub);
    } else {
      AppendMenu(parent, it->flags, it->id, it->text);
    }
  }
  return root;
}

void WinRegisterMenuResource(int id, const MenuTemplateItem* items) { g_menuRes[id] = items; }
void WinRegisterAcceleratorResource(int id, const ACCEL* entries, int count) { g_accelRes[id] = {entries, count}; }

// Resources are keyed by number: both an integer packed in the pointer and "#128" work, while
// other names give -1.
static int ResourceId(LPCSTR name) {
  if (!name) return -1;
  if (IS_INTRESOURCE(name)) return int(reinterpret_cast<std::uintptr_t>(name));
  if (name[0] == '#') return std::atoi(name + 1);
  return -1;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  auto it = g_menuRes.find(ResourceId(name));
  return it == g_menuRes.end() ? nullptr : LoadMenuIndirect(it->second);
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
  auto it = g_accelRes.find(ResourceId(name));
  return it == g_accelRes.end() ? nullptr : CreateAcceleratorTable(it->second.first, it->second.second);
}

// ---- Accelerators ----

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto* t = new AccelTable;
  // The entries are copied, so the caller's array need not outlive the call.
  t->entries.assign(entries, entries + count);
  return reinterpret_cast<HACCEL>(g_accels.Add(t));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  AccelTable* t = g_accels.Get(reinterpret_cast<std::uintptr_t>(table));
  if (!t) return FALSE;
  g_accels.Remove(reinterpret_cast<std::uintptr_t>(table));
  delete t;
  return TRUE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count) {
  AccelTable* t = g_accels.Get(reinterpret_cast<std::uintptr_t>(table));
  if (!t) return 0;
  if (!out) return int(t->entries.size());
  int n = std::min<int>(count, int(t->entries.size()));
  for (int i = 0; i < n; ++i) out[i] = t->entries[size_t(i)];
  return n;
}

// Returns nonzero when the message was used up, and the caller must then not translate or dispatch
// it.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  AccelTable* t = g_accels.Get(reinterpret_cast<std::uintptr_t>(table));
  if (!t || !msg || !W(hwnd)) return FALSE;
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!key && !chr) return FALSE;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : t->entries) {
    bool virt = a.fVirt & FVIRTKEY;
    // Virtual-key entries match key-down messages and the others match character messages.
    if (virt != key) continue;
    if (virt) {
      if (a.key != msg->wParam) continue;
      // Modifiers must match exactly, so an entry for Ctrl+S does not fire on Ctrl+Shift+S.
      if (bool(a.fVirt & FSHIFT) != shift || bool(a.fVirt & FCONTROL) != ctrl || bool(a.fVirt & FALT) != alt) continue;
    } else {
      if (a.key != (msg->wParam & 0xFF)) continue;
      // Shift and Ctrl are already part of the character, so just Alt is compared.
      if (bool(a.fVirt & FALT) != alt) continue;
    }
    // Reported as unused, so the key goes on to ordinary handling.
    if (!IsWindowEnabled(hwnd) || GetCapture()) return FALSE;
    if (!MenuItemAllowsCommand(GetMenu(hwnd), a.cmd)) return TRUE;  // greyed: swallowed
    // Sent, not posted, so the command has run by the time this returns. The 1 in the high word
    // marks an accelerator; a menu choice carries 0 there.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return TRUE;
  }
  return FALSE;
}
