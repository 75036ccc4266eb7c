// The MDI client and children (activation, cascade, tile, default procedures) and the status bar.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/WinControls.h"
#include "platform/WinInternal.h"

using namespace winlayer;

namespace {

std::vector<Window*> Children(Window* client, bool skipDisabled) {
  std::vector<Window*> v;
  for (Window* c : client->children)
    if (c->mdiChild && c->visible && !c->iconic && !(skipDisabled && (c->style & WS_DISABLED))) v.push_back(c);
  return v;  // topmost first
}

}  // namespace

namespace winlayer {

// Makes `child` the active MDI child: deactivates the old caption, activates the new one, tells
// both through WM_MDIACTIVATE, then raises the child and may give it focus. A child of another
// parent, or the one already active, is ignored.
void MdiActivate(Window* client, Window* child) {
  if (!client || !child || child->parent != client) return;
  Window* old = client->mdiActive;
  if (old == child) return;
  // The messages below can run application code that destroys a window, so the handles are taken
  // now and looked up again with W() before further sends; the raw pointers alone could dangle.
  HWND oldH = H(old), newH = H(child), clientH = H(client);
  // Set before any message goes out, so that a nested call for the same child, such as from
  // DefMDIChildProc on WM_SETFOCUS, returns at the test above instead of recursing.
  client->mdiActive = child;
  if (old && W(oldH)) SendMessage(oldH, WM_NCACTIVATE, FALSE, 0);
  if (!W(newH)) return;
  SendMessage(newH, WM_NCACTIVATE, TRUE, 0);
  if (old && W(oldH)) SendMessage(oldH, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(oldH), reinterpret_cast<LPARAM>(newH));
  if (!W(newH)) return;
  SendMessage(newH, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(oldH), reinterpret_cast<LPARAM>(newH));
  if (!W(newH) || !W(clientH)) return;
  SetWindowPos(newH, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Window* top = TopLevel(client);
  if (top && H(top) == GetActiveWindow()) SetFocus(newH);
}

void MdiChildShown(Window* child, bool activate) {
  if (!child->parent || !child->parent->mdiClient) return;
  if (activate || !child->parent->mdiActive) MdiActivate(child->parent, child);
}

void MdiChildHidden(Window* child) {
  Window* client = child->parent;
  if (!client || client->mdiActive != child) return;
  // Cleared before the next child is activated: MdiActivate then finds no old child and does not
  // send the hidden one its deactivation messages a second time.
  client->mdiActive = nullptr;
  HWND ch = H(child);
  SendMessage(ch, WM_NCACTIVATE, FALSE, 0);
  Window* next = nullptr;
  for (Window* c : client->children)
    if (c != child && c->mdiChild && c->visible) {
      next = c;
      break;
    }
  if (W(ch)) SendMessage(ch, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(ch), reinterpret_cast<LPARAM>(H(next)));
  if (next) MdiActivate(client, next);
}

LRESULT MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CREATE:
      w->mdiClient = true;
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_APPWORKSPACE + 1)));
      return 1;
    }
    case WM_MDIACTIVATE:
      MdiActivate(w, W(reinterpret_cast<HWND>(wParam)));
      return 0;
    case WM_MDIGETACTIVE:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = w->mdiActive && w->mdiActive->zoomed;
      return reinterpret_cast<LRESULT>(H(w->mdiActive));
    case WM_MDINEXT: {
      std::vector<Window*> v = Children(w, false);
      // v[0] is the topmost window. With lParam zero the bottom one comes up, so A B C becomes C A
      // B, then B C A, and repeated calls go through all of them; a lone child stays as it is.
      if (v.size() > 1) MdiActivate(w, lParam ? v[1] : v.back());
      return 0;
    }
    case WM_MDIDESTROY:
      DestroyWindow(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDIRESTORE:
      ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
      return 0;
    case WM_MDIMAXIMIZE:
      ShowWindow(reinterpret_cast<HWND>(wParam), SW_SHOWMAXIMIZED);
      return 0;
    case WM_MDICREATE: {
      auto* mc = reinterpret_cast<const MDICREATESTRUCT*>(lParam);
      if (!mc) return 0;
      return reinterpret_cast<LRESULT>(CreateWindowEx(WS_EX_MDICHILD, mc->szClass, mc->szTitle, mc->style, mc->x, mc->y,
                                                      mc->cx, mc->cy, hwnd, nullptr, mc->hOwner,
                                                      reinterpret_cast<LPVOID>(mc->lParam)));
    }
    case WM_MDICASCADE: {
      // Back to front, so the topmost window ends in front at the last offset.
      std::vector<Window*> v = Children(w, wParam & MDITILE_SKIPDISABLED);
      RECT r;
      GetClientRect(hwnd, &r);
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      int n = int(v.size());
      int cw = std::max(GetSystemMetrics(SM_CXMIN), int(r.right) * 2 / 3);
      int ch = std::max(GetSystemMetrics(SM_CYMIN), int(r.bottom) * 2 / 3);
      // With three windows and a step of 23, v[2] goes to (0, 0), v[1] to (23, 23) and v[0] to
      // (46, 46).
      for (int i = 0; i < n; ++i) {
        Window* c = v[size_t(n - 1 - i)];
        int off = step * i;
        // An active child still marked zoomed would be maximized again by WM_SIZE below when the
        // client next changes size, undoing the layout.
        c->zoomed = false;
        SetWindowPos(H(c), HWND_TOP, off, off, cw, ch, SWP_NOACTIVATE);
      }
      return n > 0;
    }
    case WM_MDITILE: {
      std::vector<Window*> v = Children(w, wParam & MDITILE_SKIPDISABLED);
      RECT r;
      GetClientRect(hwnd, &r);
      int n = int(v.size());
      if (n == 0) return FALSE;
      bool horizontal = wParam & MDITILE_HORIZONTAL;
      for (int i = 0; i < n; ++i) {
        Window* c = v[size_t(i)];
        c->zoomed = false;
        if (horizontal) {
          // Both edges come from the same formula, so neighbours meet with no gap and the last
          // ends at the border: 100 pixels over three windows give 0-33, 33-66 and 66-100. The
          // 64-bit product keeps the multiplication from overflowing an int.
          int y0 = int(std::int64_t(r.bottom) * i / n), y1 = int(std::int64_t(r.bottom) * (i + 1) / n);
          SetWindowPos(H(c), nullptr, 0, y0, r.right, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
          int x0 = int(std::int64_t(r.right) * i / n), x1 = int(std::int64_t(r.right) * (i + 1) / n);
          SetWindowPos(H(c), nullptr, x0, 0, x1 - x0, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      return TRUE;
    }
    case WM_SETFOCUS:
      // Last step of the focus chain: DefFrameProc hands focus from the frame to the client, and
      // the client hands it to the active child.
      if (w->mdiActive) SetFocus(H(w->mdiActive));
      return 0;
    case WM_SIZE:
      if (w->mdiActive && w->mdiActive->zoomed) SendMessage(H(w->mdiActive), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace winlayer

LRESULT DefFrameProc(HWND frame, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      // The client is stretched over the frame's whole client area, so a frame that keeps room for
      // a status bar must place the client itself and not pass WM_SIZE on to here.
      if (W(mdiClient)) MoveWindow(mdiClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (W(mdiClient) && IsWindowVisible(mdiClient)) SetFocus(mdiClient);
      return 0;
    case WM_NCACTIVATE: {
      LRESULT r = DefWindowProc(frame, msg, wParam, lParam);
      Window* c = W(mdiClient);
      if (c && c->mdiActive) SendMessage(H(c->mdiActive), WM_NCACTIVATE, wParam, 0);
      return r;
    }
    default:
      return DefWindowProc(frame, msg, wParam, lParam);
  }
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE:
      // Closing goes through the client, whose WM_MDIDESTROY calls DestroyWindow; a child
      // procedure can veto it by not passing WM_CLOSE on.
      if (w->parent) SendMessage(H(w->parent), WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    case WM_SETFOCUS:
    case WM_CHILDACTIVATE:
      // MdiActivate itself may set the focus, which leads back here; the test against mdiActive
      // ends that round trip. A hidden child is not activated by focus.
      if (w->parent && w->parent->mdiActive != w && w->visible) MdiActivate(w->parent, w);
      return 0;
    case WM_SYSCOMMAND:
      // Windows reserves the low four bits of a WM_SYSCOMMAND code, so 0xF042 must compare equal
      // to SC_NEXTWINDOW, 0xF040.
      if ((wParam & 0xFFF0) == SC_NEXTWINDOW && w->parent) {
        SendMessage(H(w->parent), WM_MDINEXT, reinterpret_cast<WPARAM>(hwnd), 0);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND mdiClient,
                     HINSTANCE inst, LPARAM lParam) {
  return CreateWindowEx(WS_EX_MDICHILD, className, title, style, x, y, width, height, mdiClient, nullptr, inst,
                        reinterpret_cast<LPVOID>(lParam));
}

BOOL TranslateMDISysAccel(HWND, MSG*) { return FALSE; }

// ---- Status bar ----

namespace {

// The two vectors have equal length, one entry per part, and painting indexes both with one
// counter. An edge is the part's right side in client pixels, and -1 runs to the bar's right end.
// A new bar has one such part.
struct StatusData {
  std::vector<int> edges{-1};
  std::vector<std::string> texts{std::string()};
};
std::map<HWND, StatusData> g_status;

int StatusHeight() {
  TEXTMETRIC tm;
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  GetTextMetrics(dc, &tm);
  DeleteDC(dc);
  return tm.tmHeight + 7;
}

// For edges {100, 200, -1} in a bar 300 wide, the parts span 0-100, 102-200 and 202-300, leaving 2
// pixels between them. `part` must be a valid index.
RECT PartRect(HWND hwnd, const StatusData& s, int part) {
  RECT c;
  GetClientRect(hwnd, &c);
  int left = part == 0 ? 0 : s.edges[size_t(part - 1)] + 2;
  int right = s.edges[size_t(part)] < 0 ? c.right : s.edges[size_t(part)];
  // A part after one that runs to the end starts at the right end, so with an edge inside the bar
  // its width is zero and WM_PAINT skips it.
  if (part > 0 && s.edges[size_t(part - 1)] < 0) left = c.right;
  return RECT{left, 2, std::max(left, right), std::max<LONG>(2, c.bottom)};
}

// Lays the bar along the bottom of its parent at full width, whatever size it was given: in a 400
// by 300 parent with a height of 20 it goes to (0, 280).
void Dock(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  RECT pc;
  if (!W(parent) || !GetClientRect(parent, &pc)) return;
  int h = StatusHeight();
  RECT cur;
  GetWindowRect(hwnd, &cur);
  POINT p{cur.left, cur.top};
  ScreenToClient(parent, &p);
  // SetWindowPos can bring another WM_SIZE, which calls Dock again; stopping when the bar is
  // already in place ends that loop.
  if (p.x == 0 && p.y == pc.bottom - h && cur.right - cur.left == pc.right && cur.bottom - cur.top == h) return;
  SetWindowPos(hwnd, nullptr, 0, pc.bottom - h, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

namespace winlayer {

LRESULT StatusBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      g_status[hwnd] = StatusData();
      if (auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam); cs && cs->lpszName)
        g_status[hwnd].texts[0] = cs->lpszName;
      Dock(hwnd);
      return 0;
    case WM_NCDESTROY:
      g_status.erase(hwnd);
      return 0;
    case WM_SIZE:
      Dock(hwnd);
      return 0;
    case SB_SETPARTS: {
      int n = int(wParam);
      const int* e = reinterpret_cast<const int*>(lParam);
      if (n <= 0 || n > 256 || !e) return FALSE;
      StatusData& s = g_status[hwnd];
      s.edges.assign(e, e + n);
      // Resizing the texts along with the edges keeps the vectors equal in length: surviving parts
      // keep their text and new ones start empty.
      s.texts.resize(size_t(n));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      StatusData& s = g_status[hwnd];
      int* out = reinterpret_cast<int*>(lParam);
      if (out)
        for (size_t i = 0; i < s.edges.size() && int(i) < int(wParam); ++i) out[i] = s.edges[i];
      return LRESULT(s.edges.size());
    }
    case SB_SETTEXT:
    case WM_SETTEXT: {
      StatusData& s = g_status[hwnd];
      // The low byte is the part index; the bits above it, which carry a drawing style in Windows,
      // are dropped. WM_SETTEXT means part 0.
      size_t part = msg == WM_SETTEXT ? 0 : size_t(wParam & 0xFF);
      if (part >= s.texts.size()) return FALSE;
      const char* t = reinterpret_cast<const char*>(lParam);
      s.texts[part] = t ? t : "";
      if (part == 0) {
        if (Window* w = W(hwnd)) w->text = s.texts[0];
      }
      RECT r = PartRect(hwnd, s, int(part));
      InvalidateRect(hwnd, &r, TRUE);
      return TRUE;
    }
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
      StatusData& s = g_status[hwnd];
      size_t part = size_t(wParam & 0xFF);
      if (part >= s.texts.size()) return 0;
      const std::string& t = s.texts[part];
      if (msg == SB_GETTEXT && lParam) std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
      return LRESULT(t.size());
    }
    case SB_GETRECT: {
      StatusData& s = g_status[hwnd];
      int part = int(wParam);
      if (part < 0 || size_t(part) >= s.edges.size() || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = PartRect(hwnd, s, part);
      return TRUE;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1)));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      StatusData& s = g_status[hwnd];
      RECT c;
      GetClientRect(hwnd, &c);
      HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      for (size_t i = 0; i < s.edges.size(); ++i) {
        RECT r = PartRect(hwnd, s, int(i));
        if (r.right <= r.left) continue;
        RECT e = r;
        DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
        RECT t = r;
        InflateRect(&t, -3, -1);
        DrawText(dc, s.texts[i].c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      if (Window* w = W(hwnd); w && (w->style & SBARS_SIZEGRIP)) {
        HPEN light = CreatePen(PS_SOLID, 1, RGB(255, 255, 255)), dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
        for (int k = 0; k < 3; ++k) {
          // Three diagonal grooves at offsets 3, 7 and 11 from the bottom right corner, each a
          // dark line with a light one just up and left of it.
          int o = 4 * k + 3;
          HGDIOBJ old = SelectObject(dc, dark);
          MoveToEx(dc, c.right - o, c.bottom - 1, nullptr);
          LineTo(dc, c.right, c.bottom - 1 - o);
          SelectObject(dc, light);
          MoveToEx(dc, c.right - o - 1, c.bottom - 1, nullptr);
          LineTo(dc, c.right, c.bottom - 2 - o);
          // The pens must be out of the DC before they are deleted below.
          SelectObject(dc, old);
        }
        DeleteObject(light);
        DeleteObject(dark);
      }
      SelectObject(dc, oldFont);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void RegisterBuiltinClasses() {
  WNDCLASS mdi;
  mdi.lpfnWndProc = MdiClientProc;
  mdi.lpszClassName = "MDICLIENT";
  WinRegisterControlClass(mdi, nullptr);
  WNDCLASS sb;
  sb.lpfnWndProc = StatusBarProc;
  sb.lpszClassName = STATUSCLASSNAME;
  sb.style = CS_DBLCLKS;
  WinRegisterControlClass(sb, nullptr);
  // The standard controls and the dialog class, so that every window can make them.
  RegisterControlClasses();
}

}  // namespace winlayer

// The zero position and size do not matter: StatusBarProc docks the bar on WM_CREATE.
HWND CreateStatusWindow(LONG style, LPCSTR text, HWND parent, UINT id) {
  return CreateWindowEx(0, STATUSCLASSNAME, text, DWORD(style) | WS_CHILD, 0, 0, 0, 0, parent,
                        reinterpret_cast<HMENU>(std::uintptr_t(id)), nullptr, nullptr);
}
