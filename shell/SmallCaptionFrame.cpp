/*
 * Gives dialogs a half-height caption by handling their non-client messages around the platform's
 * default dialog processing. On creation ibDefDlgProc stores the caption height as a window
 * property, and sizing, hit testing and painting read it from there until destruction removes it.
 * WM_NCCALCSIZE takes the caption's rows from the client area, the hit test reports them as
 * caption or menu box, and DrawSmallCaption paints them after the default painting. Alt+Space
 * opens a system menu that is borrowed by setting the style bit for a moment.
 */
#include "shell/SmallCaptionFrame.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSize = "ibSize";
constexpr const char* kFlag = "ibFlag";

// The property holds the number itself cast to a handle. A window without the property yields 0,
// which DrawSmallCaption takes as nothing to draw.
int CaptionSize(HWND hwnd) { return int(reinterpret_cast<std::intptr_t>(GetProp(hwnd, kSize))); }

int BorderOf(HWND hwnd) {
  return (GetWindowLong(hwnd, GWL_STYLE) & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXBORDER);
}

void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  // Tiny windows can give empty or reversed spans; these are skipped before a brush is made.
  if (r <= l || b <= t) return;
  HBRUSH br = CreateSolidBrush(c);
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

// Runs the default processing with the system-menu style bit removed meanwhile.
LRESULT WithoutSystemMenu(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LONG_PTR style = GetWindowLong(hwnd, GWL_STYLE);
  SetWindowLong(hwnd, GWL_STYLE, style & ~LONG_PTR(WS_SYSMENU));
  const LRESULT r = DefDlgProc(hwnd, msg, wParam, lParam);
  // The default processing may destroy the window, so the saved style goes back only if the window
  // still exists.
  if (IsWindow(hwnd)) SetWindowLong(hwnd, GWL_STYLE, style);
  return r;
}

// Takes a rectangle in window coordinates, as SmallCaptionRect gives it, and shifts it by the
// window's top-left corner.
RECT ToScreen(HWND hwnd, RECT r) {
  RECT w;
  GetWindowRect(hwnd, &w);
  OffsetRect(&r, w.left, w.top);
  return r;
}

}  // namespace

SmallCaptionMetrics SmallCaptionOfSize(int size) { return SmallCaptionMetrics{size, size - 3, size >= 20}; }

SmallCaptionMetrics SmallCaptionFor(int platformCaptionHeight) {
  // A platform height of 23 gives size 12 with a title height of 9, not bold. Bold starts at size
  // 20, which takes a platform height of 38.
  return SmallCaptionOfSize(platformCaptionHeight / 2 + 1);
}

RECT SmallCaptionRect(HWND hwnd) {
  RECT w;
  GetWindowRect(hwnd, &w);
  const int b = BorderOf(hwnd);
  // The border width serves as the left, right and top inset. With border 1 and size 12 the
  // caption covers rows 1 to 12, the bottom edge 13 being exclusive.
  return RECT{b, b, w.right - w.left - b, b + CaptionSize(hwnd)};
}

RECT SmallMenuBoxRect(HWND hwnd) {
  const RECT c = SmallCaptionRect(hwnd);
  const int size = CaptionSize(hwnd);
  return RECT{c.left, c.top, c.left + size - 1, c.top + size - 1};
}

void DrawSmallCaption(HWND hwnd, bool active, bool menuOpen) {
  const int size = CaptionSize(hwnd);
  if (size <= 0 || IsIconic(hwnd)) return;
  // The caption lies outside the client area, so a client context would clip it away.
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  const RECT cap = SmallCaptionRect(hwnd);
  const RECT box = SmallMenuBoxRect(hwnd);
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  Fill(dc, cap.left, cap.bottom - 1, cap.right, cap.bottom, frame);
  // Starts one column right of the box; the skipped column gets the frame line below.
  Fill(dc, box.right + 1, cap.top, cap.right, cap.bottom - 1,
       GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  // The title, centred in the caption right of the box.
  const SmallCaptionMetrics m = SmallCaptionOfSize(size);
  LOGFONT lf{};
  lf.lfHeight = m.titleHeight;
  lf.lfWeight = m.bold ? FW_BOLD : FW_NORMAL;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  char title[128] = {};
  GetWindowText(hwnd, title, sizeof title);
  RECT text{box.right + 1, cap.top, cap.right, cap.bottom - 1};
  DrawText(dc, title, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  // The old font goes back first, because a font must not be deleted while it is selected in a
  // context.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  // The menu box: light grey, a frame line on its right, and a raised bar.
  Fill(dc, box.left, box.top, box.right, box.bottom, GetNearestColor(dc, RGB(0xC0, 0xC0, 0xC0)));
  Fill(dc, box.right, cap.top, box.right + 1, cap.bottom - 1, frame);
  if (size > 4) {
    // With border 1 and size 12 the grey shadow covers x 4 to 10 and y 6 to 8, and the white bar
    // with its black outline lies one pixel up and left of it, which makes it look raised. Sizes
    // up to 4 leave no room for it.
    const int x0 = box.left + 3, x1 = box.right - 1, y = box.top + (size - 1) / 2;
    Fill(dc, x0, y, x1, y + 3, RGB(0x80, 0x80, 0x80));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, x0 - 1, y - 1, x1 - 1, y + 2);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
  // Inversion flips the pixels already there, so it has to come after the box is complete.
  if (menuOpen) InvertRect(dc, &box);
  ReleaseDC(hwnd, dc);
}

void SetSmallSystemMenuItems(HMENU menu, LONG_PTR style, bool zoomed, bool iconic) {
  // Items are found by command id, not position. A normal window with a thick frame gets Move and
  // Size, a maximised one gets Restore.
  auto set = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  set(SC_RESTORE, zoomed);
  set(SC_MOVE, !zoomed && !iconic && (style & (WS_BORDER | WS_CAPTION)));
  set(SC_SIZE, !zoomed && !iconic && (style & WS_THICKFRAME));
  set(SC_MINIMIZE, false);
  set(SC_MAXIMIZE, false);
}

void SmallSystemMenu(HWND hwnd) {
  DrawSmallCaption(hwnd, GetActiveWindow() == hwnd, true);
  const LONG_PTR style = GetWindowLong(hwnd, GWL_STYLE);
  // A window without WS_SYSMENU has no system menu to hand out, so the bit is set just for the
  // call. The items are then set from the saved style.
  SetWindowLong(hwnd, GWL_STYLE, style | WS_SYSMENU);
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  SetWindowLong(hwnd, GWL_STYLE, style);
  if (sys) {
    SetSmallSystemMenuItems(sys, style, IsZoomed(hwnd) != FALSE, IsIconic(hwnd) != FALSE);
    POINT at{0, 0};
    ClientToScreen(hwnd, &at);
    TPMPARAMS tpm;
    tpm.rcExclude = ToScreen(hwnd, SmallMenuBoxRect(hwnd));
    TrackPopupMenuEx(sys, TPM_LEFTALIGN, at.x, at.y - 1, hwnd, &tpm);
  }
  // The menu runs its own message loop, in which the window can go away. If it is still there, the
  // box is drawn again without inversion.
  if (IsWindow(hwnd)) DrawSmallCaption(hwnd, GetActiveWindow() == hwnd, false);
}

LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ibDefDlgProc(hwnd, msg, wParam, lParam);
}

LRESULT ibDefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      // Stored this early because WM_NCCALCSIZE and the first painting need the size.
      SetProp(hwnd, kSize, reinterpret_cast<HANDLE>(std::intptr_t(SmallCaptionFor(GetSystemMetrics(SM_CYCAPTION)).size)));
      SetProp(hwnd, kFlag, nullptr);
      break;
    case WM_NCDESTROY:
      RemoveProp(hwnd, kSize);
      RemoveProp(hwnd, kFlag);
      break;
    case WM_NCCALCSIZE: {
      const LRESULT r = DefDlgProc(hwnd, msg, wParam, lParam);
      if (lParam && !IsIconic(hwnd)) {
        RECT* client = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        // The default has already taken off the border; the caption comes off below it. The limit
        // keeps the client height from going negative in a very low window.
        client->top = std::min<LONG>(client->top + CaptionSize(hwnd), client->bottom);
      }
      return r;
    }
    case WM_NCHITTEST: {
      LRESULT r = DefDlgProc(hwnd, msg, wParam, lParam);
      if (r == HTNOWHERE && !IsIconic(hwnd)) {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT cap = ToScreen(hwnd, SmallCaptionRect(hwnd)), box = ToScreen(hwnd, SmallMenuBoxRect(hwnd));
        // The box is tested first, since the caption rectangle contains it. Hits that the default
        // already recognised, such as borders, are left alone.
        if (PtInRect(&box, p)) r = HTSYSMENU;
        else if (PtInRect(&cap, p)) r = HTCAPTION;
      }
      if (r != HTSYSMENU) SetProp(hwnd, kFlag, nullptr);
      return r;
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
      // The default runs first because its painting would otherwise cover the caption. For
      // WM_NCACTIVATE the new state is taken from wParam, not from the active window.
      const LRESULT r = DefDlgProc(hwnd, msg, wParam, lParam);
      if (IsWindow(hwnd) && !IsIconic(hwnd))
        DrawSmallCaption(hwnd, msg == WM_NCACTIVATE ? wParam != 0 : GetActiveWindow() == hwnd, false);
      return r;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == WPARAM(HTSYSMENU)) return 0;  // the box answers a double click and Alt+Space
      break;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == WPARAM(HTSYSMENU) && !IsIconic(hwnd)) {
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_SYSCHAR:
      if (wParam == ' ') {
        SmallSystemMenu(hwnd);
        return 0;
      }
      return WithoutSystemMenu(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return WithoutSystemMenu(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
      // System commands start at 0xF000 (SC_CLOSE is 0xF060). Those that arrive as WM_COMMAND are
      // passed on as WM_SYSCOMMAND, the message that carries them out.
      if (LOWORD(wParam) >= 0xF000) PostMessage(hwnd, WM_SYSCOMMAND, LOWORD(wParam), 0);
      break;
  }
  return DefDlgProc(hwnd, msg, wParam, lParam);
}
