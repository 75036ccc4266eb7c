// Default window procedure, invalidation and the paint cycle, the non-client area the layer
// draws (borders, caption, caption buttons, window scroll bars), its hit test, and the nested
// loops for moving, sizing and scroll-bar tracking.
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/WinInternal.h"

using namespace winlayer;

namespace {

QColor Col(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
QColor Sys(int i) { return Col(GetSysColor(i)); }

// One pixel less than SM_CYCAPTION. The row left over lies under the bar: NcPaintDefault fills it
// with the button face colour and NcHitTestDefault still counts it as caption.
int CaptionBarHeight() { return GetSystemMetrics(SM_CYCAPTION) - 1; }

// Rectangles in window coordinates, with the window's top-left corner at 0,0. A box the style does
// not ask for stays a default QRect, which is empty, so painting skips it and no point hits it.
// Painting and hit testing both take their boxes from here, which keeps them in step.
struct CaptionLayout {
  QRect caption;  // the coloured bar
  QRect sysBox, closeBox, maxBox, minBox;
};

// Places the boxes from the right edge leftwards, x being the left side of the next free slot.
// With a 200 pixel wide window, a frame of 4 and all styles set, the close box starts at 200 - 4 -
// 2 - 16 = 178, the maximise box at 160 and the minimise box at 144. Without WS_SYSMENU the
// maximise box moves up to 178.
CaptionLayout LayoutCaption(const Window* w) {
  CaptionLayout L;
  int W = w->rect.right - w->rect.left;
  int f = FrameWidth(w);
  if (!HasCaption(w)) return L;
  L.caption = QRect(f, f, std::max(0, W - 2 * f), CaptionBarHeight());
  int bw = 16, bh = 14;
  int y = f + 2;
  int x = W - f - 2 - bw;
  if (w->style & WS_SYSMENU) {
    L.sysBox = QRect(f + 1, f + 1, 16, 16);
    L.closeBox = QRect(x, y, bw, bh);
    // The two extra pixels separate the close box from the maximise and minimise boxes, which
    // touch each other.
    x -= bw + 2;
  }
  if (w->style & WS_MAXIMIZEBOX) {
    L.maxBox = QRect(x, y, bw, bh);
    x -= bw;
  }
  if (w->style & WS_MINIMIZEBOX) L.minBox = QRect(x, y, bw, bh);
  return L;
}

// Fills the face, then lays one-pixel edges inside r; QRect's right() and bottom() are the last
// pixels within it. The bottom and right edges are drawn after the others and so own the two
// shared corners. Raised boxes get a second, grey line inside the dark edges.
void Bevel(QPainter& p, const QRect& r, bool sunken) {
  p.fillRect(r, Sys(COLOR_BTNFACE));
  QColor tl = sunken ? QColor(128, 128, 128) : QColor(255, 255, 255);
  QColor br = sunken ? QColor(255, 255, 255) : QColor(0, 0, 0);
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), tl);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height()), tl);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
  if (!sunken && r.width() > 2 && r.height() > 2) {
    p.fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 2, 1), QColor(128, 128, 128));
    p.fillRect(QRect(r.right() - 1, r.top() + 1, 1, r.height() - 2), QColor(128, 128, 128));
  }
}

// Stacks four bars of 7, 5, 3 and 1 pixels into a triangle around the centre. For "up" the widest
// bar is one row below the centre and the tip two rows above it.
void Arrow(QPainter& p, const QRect& r, int dir) {  // 0 up, 1 down, 2 left, 3 right
  QPoint c = r.center();
  for (int i = 0; i < 4; ++i) {
    int len = 7 - 2 * i;
    if (len <= 0) break;
    switch (dir) {
      case 0: p.fillRect(QRect(c.x() - len / 2, c.y() + 1 - i, len, 1), Qt::black); break;
      case 1: p.fillRect(QRect(c.x() - len / 2, c.y() - 1 + i, len, 1), Qt::black); break;
      case 2: p.fillRect(QRect(c.x() + 1 - i, c.y() - len / 2, 1, len), Qt::black); break;
      default: p.fillRect(QRect(c.x() - 1 + i, c.y() - len / 2, 1, len), Qt::black); break;
    }
  }
}

// Thumb geometry along a bar of `length` pixels: {offset, size}; size 0 when there is none.
std::pair<int, int> ThumbOf(const ScrollBar& sb, int length, int arrow) {
  // Worked example: length 200, arrow 16, range 0 to 99, page 10 and position 45 give a track of
  // 168, a last position of 90 and a thumb of 168 * 10 / 100 = 16. The offset in the track is (168
  // - 16) * 45 / 90 = 76, so the result is {92, 16}, measured from the start of the bar.
  int track = length - 2 * arrow;
  if (track <= 0 || sb.max <= sb.min) return {0, 0};
  int span = sb.max - sb.min + 1;
  // With a page set, the last position is the one that shows the final full page, not max itself.
  // ClampPos and TrackScrollBar use the same formula, and the three must agree or the thumb and
  // the stored position drift apart.
  int maxPos = sb.page ? std::max(sb.min, sb.max - int(sb.page) + 1) : sb.max;
  // The product is taken in 64 bits because a large page times the track length can exceed an int.
  // The floor of 8 keeps the thumb big enough to grab; without a page it is as long as an arrow
  // button.
  int size = sb.page ? std::max(8, int(std::int64_t(track) * sb.page / span)) : arrow;
  if (size >= track) return {0, 0};
  // During a thumb drag the stored position stays as the window set it, so the thumb is drawn from
  // the drag's own position.
  int pos = sb.tracking ? sb.trackPos : sb.pos;
  pos = std::clamp(pos, sb.min, maxPos);
  int off = maxPos > sb.min ? int(std::int64_t(track - size) * (pos - sb.min) / (maxPos - sb.min)) : 0;
  return {arrow + off, size};
}

void PaintScrollBar(QPainter& p, const Window* w, int bar) {
  QRect r = ScrollBarRect(w, bar);
  if (r.isEmpty()) return;
  const ScrollBar& sb = bar == SB_HORZ ? w->hs : w->vs;
  bool vert = bar == SB_VERT;
  int len = vert ? r.height() : r.width();
  // A bar shorter than 32 pixels splits evenly between its two arrows: 20 pixels give 10 each.
  // TrackScrollBar computes the same value, and the two must match for clicks to land on what is
  // drawn.
  int a = std::min(16, len / 2);
  // Track: a fine checker of white and light grey.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      p.fillRect(QRect(x, y, 1, 1), ((x + y) & 1) ? QColor(255, 255, 255) : QColor(192, 192, 192));
  QRect first = vert ? QRect(r.left(), r.top(), r.width(), a) : QRect(r.left(), r.top(), a, r.height());
  QRect last = vert ? QRect(r.left(), r.bottom() - a + 1, r.width(), a) : QRect(r.right() - a + 1, r.top(), a, r.height());
  // SB_LINEUP is 0, which is why an idle bar holds -1 in pressedPart. The horizontal left and
  // right codes have the same values as up and down, so one test serves both bars.
  Bevel(p, first, sb.pressedPart == SB_LINEUP);
  Bevel(p, last, sb.pressedPart == SB_LINEDOWN);
  Arrow(p, first, vert ? 0 : 2);
  Arrow(p, last, vert ? 1 : 3);
  auto [off, size] = ThumbOf(sb, len, a);
  if (size > 0) {
    QRect t = vert ? QRect(r.left(), r.top() + off, r.width(), size) : QRect(r.left() + off, r.top(), size, r.height());
    Bevel(p, t, false);
  }
}

}  // namespace

namespace winlayer {

// The bars lie just outside the client rectangle, in window coordinates: client.right and
// client.bottom are exclusive and so are the first column and row beyond it. An empty result means
// the bar is not shown, and callers use it as that test.
QRect ScrollBarRect(const Window* w, int bar) {
  if (!ScrollBarShown(w, bar)) return QRect();
  const RECT& c = w->client;
  if (bar == SB_VERT) return QRect(c.right, c.top, GetSystemMetrics(SM_CXVSCROLL), c.bottom - c.top);
  return QRect(c.left, c.bottom, c.right - c.left, GetSystemMetrics(SM_CYHSCROLL));
}

// Paints the frame, caption and bars straight into the window's surface, outside the client
// rectangle. Hosted windows, windows with a native frame and those without a surface yet are left
// alone.
void NcPaintDefault(Window* w) {
  if (w->hosted || w->surface.isNull() || w->nativeFrame) return;
  QPainter p(&w->surface);
  int W = w->rect.right - w->rect.left, Hh = w->rect.bottom - w->rect.top;
  int f = FrameWidth(w);
  // A one-pixel frame is a plain line. A thicker one is filled with the face colour and then gets
  // two one-pixel rings; the dark sides come after the light ones in each ring and so take the
  // shared corners.
  if (f == 1) {
    p.fillRect(QRect(0, 0, W, 1), Sys(COLOR_WINDOWFRAME));
    p.fillRect(QRect(0, Hh - 1, W, 1), Sys(COLOR_WINDOWFRAME));
    p.fillRect(QRect(0, 0, 1, Hh), Sys(COLOR_WINDOWFRAME));
    p.fillRect(QRect(W - 1, 0, 1, Hh), Sys(COLOR_WINDOWFRAME));
  } else if (f > 1) {
    QRect all(0, 0, W, Hh);
    p.fillRect(QRect(0, 0, W, f), Sys(COLOR_BTNFACE));
    p.fillRect(QRect(0, Hh - f, W, f), Sys(COLOR_BTNFACE));
    p.fillRect(QRect(0, 0, f, Hh), Sys(COLOR_BTNFACE));
    p.fillRect(QRect(W - f, 0, f, Hh), Sys(COLOR_BTNFACE));
    // Outer light grey / black, inner white / dark grey.
    p.fillRect(QRect(0, 0, W, 1), QColor(192, 192, 192));
    p.fillRect(QRect(0, 0, 1, Hh), QColor(192, 192, 192));
    p.fillRect(QRect(0, Hh - 1, W, 1), QColor(0, 0, 0));
    p.fillRect(QRect(W - 1, 0, 1, Hh), QColor(0, 0, 0));
    p.fillRect(QRect(1, 1, W - 2, 1), QColor(255, 255, 255));
    p.fillRect(QRect(1, 1, 1, Hh - 2), QColor(255, 255, 255));
    p.fillRect(QRect(1, Hh - 2, W - 2, 1), QColor(128, 128, 128));
    p.fillRect(QRect(W - 2, 1, 1, Hh - 2), QColor(128, 128, 128));
    (void)all;
  }
  if (HasCaption(w)) {
    CaptionLayout L = LayoutCaption(w);
    bool active = w->ncActive;
    p.fillRect(L.caption, Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    p.fillRect(QRect(L.caption.left(), L.caption.bottom() + 1, L.caption.width(), 1), Sys(COLOR_BTNFACE));
    int textLeft = L.caption.left() + 2;
    if (!L.sysBox.isEmpty()) {
      Bevel(p, L.sysBox, false);
      p.fillRect(QRect(L.sysBox.left() + 3, L.sysBox.center().y() - 1, L.sysBox.width() - 6, 3), Qt::white);
      p.setPen(Qt::black);
      // drawRect with a one-pixel pen covers one pixel more than the given width and height. The 9
      // by 2 rectangle therefore outlines exactly the 10 by 3 white bar filled just before,
      // leaving its middle row white.
      p.drawRect(QRect(L.sysBox.left() + 3, L.sysBox.center().y() - 1, L.sysBox.width() - 7, 2));
      textLeft = L.sysBox.right() + 4;
    }
    int textRight = L.caption.right() - 2;
    if (!L.closeBox.isEmpty()) {
      Bevel(p, L.closeBox, false);
      p.setPen(Qt::black);
      // The uneven margins cut the 16 by 14 box down to a 7 by 7 square, so both strokes of the
      // cross run at 45 degrees.
      QRect b = L.closeBox.adjusted(4, 3, -5, -4);
      p.drawLine(b.topLeft(), b.bottomRight());
      p.drawLine(b.topRight(), b.bottomLeft());
      textRight = L.closeBox.left() - 2;
    }
    if (!L.maxBox.isEmpty()) {
      Bevel(p, L.maxBox, false);
      p.setPen(Qt::black);
      p.drawRect(L.maxBox.adjusted(3, 2, -4, -3));
      // The title has to end left of the leftmost box present, whichever of the three that is.
      textRight = std::min(textRight, L.maxBox.left() - 2);
    }
    if (!L.minBox.isEmpty()) {
      Bevel(p, L.minBox, false);
      p.fillRect(QRect(L.minBox.left() + 4, L.minBox.bottom() - 4, 6, 2), Qt::black);
      textRight = std::min(textRight, L.minBox.left() - 2);
    }
    if (textRight > textLeft) {
      LOGFONT lf{};
      // A negative height asks for the character height in pixels, not the cell height.
      lf.lfHeight = -11;
      lf.lfWeight = FW_BOLD;
      HFONT f2 = CreateFontIndirect(&lf);
      p.setFont(WinQFont(f2));
      // QPainter keeps its own copy of the font, so the handle can be freed before the text is
      // drawn.
      DeleteObject(f2);
      p.setPen(Sys(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      // Stops a long title from running over the boxes. The clip is lifted again afterwards, since
      // the scroll bars are painted with the same painter.
      p.setClipRect(QRect(textLeft, L.caption.top(), textRight - textLeft, L.caption.height()));
      p.drawText(QRect(textLeft, L.caption.top(), textRight - textLeft, L.caption.height()),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, WinToQString(w->text.c_str()));
      p.setClipping(false);
    }
  }
  PaintScrollBar(p, w, SB_VERT);
  PaintScrollBar(p, w, SB_HORZ);
  // With both bars shown there is a square beyond the client's bottom-right corner that neither
  // bar covers. NcHitTestDefault tests the same 16 by 16 square.
  if (ScrollBarShown(w, SB_VERT) && ScrollBarShown(w, SB_HORZ))
    p.fillRect(QRect(w->client.right, w->client.bottom, 16, 16), Sys(COLOR_BTNFACE));
  // The painter is closed first, so nothing is still drawing on the surface when the change is
  // announced.
  p.end();
  SurfaceChanged(w);
}

// Repaints one bar after its state changed, without touching the frame or caption. It can be
// called for a bar that is not shown and then does nothing.
void NcPaintScrollBar(Window* w, int bar) {
  if (w->hosted || w->surface.isNull() || w->nativeFrame) return;
  if (ScrollBarRect(w, bar).isEmpty()) return;
  QPainter p(&w->surface);
  PaintScrollBar(p, w, bar);
  p.end();
  SurfaceChanged(w);
}

// Takes a screen point, shifts it to window coordinates and tests from the inside outwards:
// client, bars, caption, then frame. The order matters where areas meet, because the first match
// wins. A hosted window reports its whole area as client.
LRESULT NcHitTestDefault(Window* w, POINT sp) {
  QPoint o = WindowOriginOnScreen(w);
  QPoint p(sp.x - o.x(), sp.y - o.y());
  int W = w->rect.right - w->rect.left, Hh = w->rect.bottom - w->rect.top;
  if (p.x() < 0 || p.y() < 0 || p.x() >= W || p.y() >= Hh) return HTNOWHERE;
  const RECT& c = w->client;
  if (p.x() >= c.left && p.x() < c.right && p.y() >= c.top && p.y() < c.bottom) return HTCLIENT;
  if (w->hosted) return HTCLIENT;
  // Under a native frame the only part told apart here is the strip above the client area, which
  // is the menu bar.
  if (w->nativeFrame) return p.y() < c.top ? HTMENU : HTNOWHERE;
  if (ScrollBarRect(w, SB_VERT).contains(p)) return HTVSCROLL;
  if (ScrollBarRect(w, SB_HORZ).contains(p)) return HTHSCROLL;
  if (ScrollBarShown(w, SB_VERT) && ScrollBarShown(w, SB_HORZ) &&
      QRect(c.right, c.bottom, 16, 16).contains(p))
    return (w->style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTGROWBOX;
  if (HasCaption(w)) {
    CaptionLayout L = LayoutCaption(w);
    QRect capZone(L.caption.left(), L.caption.top(), L.caption.width(), CaptionBarHeight() + 1);
    if (capZone.contains(p)) {
      if (L.sysBox.contains(p)) return HTSYSMENU;
      if (L.closeBox.contains(p)) return HTCLOSE;
      if (L.maxBox.contains(p)) return HTMAXBUTTON;
      if (L.minBox.contains(p)) return HTMINBUTTON;
      return HTCAPTION;
    }
  }
  int f = FrameWidth(w);
  // A maximised window offers no sizing edges; its frame falls through to the plain border test
  // below.
  if ((w->style & WS_THICKFRAME) && !w->zoomed) {
    // Corners reach further along an edge than the frame is thick, which makes them easier to
    // catch. With a frame of 4, a caption height of 19 and a window 300 wide, the point 10,1 is
    // HTTOPLEFT while 100,1 is HTTOP.
    int k = GetSystemMetrics(SM_CYCAPTION);
    bool left = p.x() < f, right = p.x() >= W - f, top = p.y() < f, bottom = p.y() >= Hh - f;
    if (top || bottom) {
      if (p.x() < k) return top ? HTTOPLEFT : HTBOTTOMLEFT;
      if (p.x() >= W - k) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
      return top ? HTTOP : HTBOTTOM;
    }
    if (left || right) {
      if (p.y() < k) return left ? HTTOPLEFT : HTTOPRIGHT;
      if (p.y() >= Hh - k) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
      return left ? HTLEFT : HTRIGHT;
    }
  }
  // Only the border itself is border; other non-client parts are the window's own to name.
  if (f > 0 && (p.x() < f || p.y() < f || p.x() >= W - f || p.y() >= Hh - f)) return HTBORDER;
  return HTNOWHERE;
}

// Waits for the next mouse message of a tracking loop (the capture sends them all to `w`).
static bool NextTrackMessage(MSG* m, DWORD timeoutMs) {
  // Only mouse messages are taken; the rest stay queued. The queue is looked at again after the
  // idle hook, since the hook may have brought in input, and only then does it wait. False means
  // no mouse message came in time, which gives the calling loop a chance to check its window and
  // timers.
  if (PeekMessage(m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) return true;
  RunIdleHook();
  if (PeekMessage(m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) return true;
  WaitMessageTimeout(timeoutMs);
  return PeekMessage(m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE) != 0;
}

// The smallest and largest size the window takes: the system's defaults as the window's
// WM_GETMINMAXINFO leaves them.
static MINMAXINFO TrackLimits(HWND hwnd) {
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  mmi.ptMaxSize = mmi.ptMaxTrackSize;
  // The handler is the window's own code and may do anything, even destroy the window, so a caller
  // must check the handle before using its Window pointer again.
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  return mmi;
}

// A sizable window stays within its limits however it is placed (SetWindowPos, MoveWindow,
// tiling, stored positions), not only while the user drags it. The frame's size is the window
// system's to give, and a minimised window keeps its small size.
static void KeepWithinLimits(Window* w, WINDOWPOS* wp) {
  // With SWP_NOSIZE the cx and cy fields carry no size, so there is nothing to limit.
  if (!wp || (wp->flags & SWP_NOSIZE) || !(w->style & WS_THICKFRAME) || w->nativeFrame) return;
  MINMAXINFO mmi = TrackLimits(H(w));
  if (!W(wp->hwnd)) return;
  // The maximum is applied before the minimum, so if a window reports limits that contradict each
  // other, the minimum wins.
  wp->cx = std::min<int>(wp->cx, mmi.ptMaxTrackSize.x);
  wp->cy = std::min<int>(wp->cy, mmi.ptMaxTrackSize.y);
  if (!w->iconic) {
    wp->cx = std::max<int>(wp->cx, mmi.ptMinTrackSize.x);
    wp->cy = std::max<int>(wp->cy, mmi.ptMinTrackSize.y);
  }
}

// Runs a nested message loop and returns only when the button is released or the window is gone.
// Each step starts again from the original rectangle plus the whole mouse distance, not from the
// last step, so a size held at its limit follows the mouse again at the right point when the mouse
// comes back. If the button is already up, nothing happens.
void TrackMoveSize(Window* w, WPARAM cmd, POINT start) {
  HWND hwnd = H(w);
  if (GetKeyState(VK_LBUTTON) >= 0) return;
  int edge = int(cmd & 0x0F);  // SC_SIZE: 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right
  // The low four bits hold the edge, or HTCAPTION for a move, and must be masked off before the
  // command is compared.
  bool sizing = (cmd & 0xFFF0) == SC_SIZE;
  RECT orig = w->rect;
  MINMAXINFO mmi = TrackLimits(hwnd);
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  HWND oldCapture = GetCapture();
  // Capture keeps the mouse messages coming when the pointer leaves the window. The earlier holder
  // gets it back at the end if it still exists.
  SetCapture(hwnd);
  MSG m;
  for (;;) {
    if (!W(hwnd)) return;
    if (!NextTrackMessage(&m, 50)) continue;
    int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
    RECT r = orig;
    if (!sizing) {
      OffsetRect(&r, dx, dy);
    } else {
      bool L = edge == 1 || edge == 4 || edge == 7, R = edge == 2 || edge == 5 || edge == 8;
      bool T = edge == 3 || edge == 4 || edge == 5, B = edge == 6 || edge == 7 || edge == 8;
      if (L) r.left += dx;
      if (R) r.right += dx;
      if (T) r.top += dy;
      if (B) r.bottom += dy;
      int ww = std::clamp<int>(r.right - r.left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
      int hh = std::clamp<int>(r.bottom - r.top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
      // The limited size is put back on the side being dragged, so the opposite edge stays still.
      // With left 100, right 300 and a minimum width of 112, dragging the left edge by 150 gives a
      // width of 50, which becomes 112, and left ends at 188 instead of 250.
      if (L) r.left = r.right - ww;
      else r.right = r.left + ww;
      if (T) r.top = r.bottom - hh;
      else r.bottom = r.top + hh;
    }
    if (!EqualRect(&r, &w->rect))
      SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Tested after the window has been placed, so the point of release counts as the final
    // position.
    if (m.message == WM_LBUTTONUP) break;
  }
  if (!W(hwnd)) return;
  ReleaseCapture();
  if (W(oldCapture)) SetCapture(oldCapture);
  SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// Runs a nested loop until the button is released. A thumb drag sends SB_THUMBTRACK on each change
// and SB_THUMBPOSITION at the end; an arrow or the track sends its step at once and then repeats.
// Both finish with SB_ENDSCROLL. The stored position is not changed here: the window's scroll
// handler has to do that, for example with SetScrollPos.
void TrackScrollBar(Window* w, int bar, POINT sp) {
  HWND hwnd = H(w);
  // This refers into the Window itself, so it is valid only as long as the window exists. That is
  // why the handle is checked after messages have been sent.
  ScrollBar& sb = bar == SB_HORZ ? w->hs : w->vs;
  UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
  QRect r = ScrollBarRect(w, bar);
  if (r.isEmpty()) return;
  bool vert = bar == SB_VERT;
  QPoint o = WindowOriginOnScreen(w);
  auto along = [&](POINT p) { return vert ? p.y - o.y() - r.top() : p.x - o.x() - r.left(); };
  int len = vert ? r.height() : r.width();
  int a = std::min(16, len / 2);
  // Works out the thumb anew on each call, so it follows position changes made by the scroll
  // handler. With a length of 200, arrows of 16 and the thumb at {92, 16}, 50 is SB_PAGEUP, 100
  // the thumb and 150 SB_PAGEDOWN. A point on a track without a thumb gives -1, and the click is
  // ignored.
  auto partAt = [&](int at) {
    auto [off, size] = ThumbOf(sb, len, a);
    if (at < a) return SB_LINEUP;
    if (at >= len - a) return SB_LINEDOWN;
    if (size > 0 && at >= off && at < off + size) return SB_THUMBTRACK;
    if (size > 0 && at < off) return SB_PAGEUP;
    if (size > 0) return SB_PAGEDOWN;
    return -1;
  };
  int part = partAt(along(sp));
  if (part < 0) return;
  HWND oldCapture = GetCapture();
  SetCapture(hwnd);
  int startAt = along(sp);
  int startPos = sb.pos;
  if (part == SB_THUMBTRACK) {
    sb.tracking = true;
    sb.trackPos = sb.pos;
  } else {
    sb.pressedPart = part;
    NcPaintScrollBar(w, bar);
    // The first step is sent before the loop, so even a click whose button is already up scrolls
    // once.
    SendMessage(hwnd, msg, MAKEWPARAM(WORD(part), 0), 0);
  }
  std::int64_t nextRepeat = Now64() + 400;
  MSG m;
  bool held = GetKeyState(VK_LBUTTON) < 0;
  while (held && W(hwnd)) {
    // For a repeating part the wait ends when the next repeat is due, with a floor of one
    // millisecond in case that time has passed.
    DWORD wait = part == SB_THUMBTRACK ? 50 : DWORD(std::max<std::int64_t>(1, nextRepeat - Now64()));
    bool got = NextTrackMessage(&m, wait);
    if (!W(hwnd)) return;
    if (got && m.message == WM_LBUTTONUP) break;
    if (part == SB_THUMBTRACK) {
      if (!got || m.message != WM_MOUSEMOVE) continue;
      auto [off, size] = ThumbOf(sb, len, a);
      (void)off;
      // The distance the thumb can travel: bar length less both arrows and the thumb itself.
      int track = len - 2 * a - size;
      int maxPos = sb.page ? std::max(sb.min, sb.max - int(sb.page) + 1) : sb.max;
      int np = startPos;
      // The move is measured from the point of the press, so the thumb does not jump to the
      // pointer. With a range of 0 to 90 and 152 pixels of travel, a drag of 38 pixels from
      // position 10 adds 38 * 90 / 152 = 22 and gives 32.
      if (track > 0) np = startPos + int(std::int64_t(along(m.pt) - startAt) * (maxPos - sb.min) / track);
      np = std::clamp(np, sb.min, maxPos);
      if (np != sb.trackPos) {
        sb.trackPos = np;
        NcPaintScrollBar(w, bar);
        // The message has room for only the low 16 bits of the position. The full value is stored
        // in trackPos beforehand, and a handler can read it with GetScrollInfo and SIF_TRACKPOS.
        SendMessage(hwnd, msg, MAKEWPARAM(WORD(SB_THUMBTRACK), WORD(np)), 0);
      }
    } else if (Now64() >= nextRepeat) {
      POINT cur;
      GetCursorPos(&cur);
      // Repeats only while the pointer is over the part first pressed. Paging thus stops by itself
      // once the thumb has reached the pointer.
      if (partAt(along(got ? m.pt : cur)) == part) SendMessage(hwnd, msg, MAKEWPARAM(WORD(part), 0), 0);
      // Counted from the end of the handler, so a slow handler does not leave a backlog of
      // repeats.
      nextRepeat = Now64() + 100;
    }
  }
  if (!W(hwnd)) return;
  ReleaseCapture();
  if (W(oldCapture)) SetCapture(oldCapture);
  if (part == SB_THUMBTRACK) {
    int np = sb.trackPos;
    // Cleared before the message goes out, so from here on the thumb is drawn from the stored
    // position. If the handler does not store the new one, the thumb returns to where it was.
    sb.tracking = false;
    SendMessage(hwnd, msg, MAKEWPARAM(WORD(SB_THUMBPOSITION), WORD(np)), 0);
  } else {
    sb.pressedPart = -1;
  }
  if (!W(hwnd)) return;
  NcPaintScrollBar(w, bar);
  SendMessage(hwnd, msg, MAKEWPARAM(WORD(SB_ENDSCROLL), 0), 0);
}

}  // namespace winlayer

// ---- Window scroll bars ----

static ScrollBar* BarOf(HWND hwnd, int bar, Window** wout) {
  Window* w = W(hwnd);
  // Only the two window bars are served; any other bar code yields null, and *wout is then left
  // unset.
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  *wout = w;
  return bar == SB_HORZ ? &w->hs : &w->vs;
}

static void ShowBar(Window* w, int bar, bool show) {
  DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  // Returning early when nothing changes avoids a needless recalculation of the frame.
  if (bool(w->style & bit) == show) return;
  if (show) w->style |= bit;
  else w->style &= ~bit;
  // SWP_FRAMECHANGED has the client area worked out again, so that the bar gains or gives up its
  // room; nothing else about the window's placement changes.
  SetWindowPos(H(w), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

static void ClampPos(ScrollBar& sb) {
  int maxPos = sb.page ? std::max(sb.min, sb.max - int(sb.page) + 1) : sb.max;
  // The inner max covers a range whose max lies below its min, since std::clamp needs its bounds
  // in order. A page larger than the range, such as 120 for 0 to 99, pins the position to min.
  sb.pos = std::clamp(sb.pos, sb.min, std::max(sb.min, maxPos));
}

// Stores the fields the mask names and then clamps the position, even if only the range or page
// changed. It returns the position after clamping, which may differ from the one asked for.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw) {
  Window* w = nullptr;
  ScrollBar* sb = BarOf(hwnd, bar, &w);
  if (!sb || !si) return 0;
  if (si->fMask & SIF_RANGE) {
    sb->min = si->nMin;
    sb->max = si->nMax;
  }
  if (si->fMask & SIF_PAGE) sb->page = si->nPage;
  if (si->fMask & SIF_POS) sb->pos = si->nPos;
  ClampPos(*sb);
  if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A bar is needed only if the range holds more than one page. For 0 to 9, a page of 10 hides
    // it and a page of 9 shows it. SIF_DISABLENOSCROLL leaves the bar's visibility as it is.
    bool need = sb->max > sb->min && (sb->page == 0 || int(sb->page) <= sb->max - sb->min);
    if (!(si->fMask & SIF_DISABLENOSCROLL)) ShowBar(w, bar, need);
  }
  if (redraw && W(hwnd)) NcPaintScrollBar(w, bar);
  return sb->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
  Window* w = nullptr;
  ScrollBar* sb = BarOf(hwnd, bar, &w);
  if (!sb || !si) return FALSE;
  if (si->fMask & SIF_RANGE) {
    si->nMin = sb->min;
    si->nMax = sb->max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = sb->page;
  if (si->fMask & SIF_POS) si->nPos = sb->pos;
  // The two positions differ only during a thumb drag; at other times the stored position is
  // reported.
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = sb->tracking ? sb->trackPos : sb->pos;
  return TRUE;
}

// Returns the position from before the call, whereas SetScrollInfo returns the new one.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  Window* w = nullptr;
  ScrollBar* sb = BarOf(hwnd, bar, &w);
  if (!sb) return 0;
  int old = sb->pos;
  sb->pos = pos;
  ClampPos(*sb);
  if (redraw) NcPaintScrollBar(w, bar);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  Window* w = nullptr;
  ScrollBar* sb = BarOf(hwnd, bar, &w);
  return sb ? sb->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  Window* w = nullptr;
  // Checked here because SetScrollInfo's result is a position, and its 0 cannot be told from a
  // failure.
  if (!BarOf(hwnd, bar, &w)) return FALSE;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  Window* w = nullptr;
  ScrollBar* sb = BarOf(hwnd, bar, &w);
  if (!sb) return FALSE;
  if (minPos) *minPos = sb->min;
  if (maxPos) *maxPos = sb->max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  // Only the style bits change; range, page and position are kept while a bar is hidden.
  if (bar == SB_HORZ || bar == SB_BOTH) ShowBar(w, SB_HORZ, show);
  if (bar == SB_VERT || bar == SB_BOTH) ShowBar(w, SB_VERT, show);
  return TRUE;
}

// ---- Invalidation and painting ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  // A null handle means every window. Hosted ones are left out of this sweep.
  if (!hwnd) {
    ForEachWindow([&](Window* w) {
      if (!w->hosted) InvalidateRect(H(w), nullptr, erase);
    });
    return TRUE;
  }
  Window* w = W(hwnd);
  if (!w) return FALSE;
  // A hosted window is repainted by Qt, so it keeps no update region here.
  if (w->hosted) {
    if (w->widget) w->widget->update();
    return TRUE;
  }
  QRect cl(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
  QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) : cl;
  r = r.intersected(cl);
  // Adds to what is already due, clipped to the client area. Nothing is painted yet; the region
  // waits for WM_PAINT.
  if (!r.isEmpty()) w->update += r;
  // Erasing is only ever switched on here, so a later call without it does not cancel an earlier
  // request.
  if (erase) w->erase = true;
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    w->update = QRegion();
    w->internalPaint = false;
    w->erase = false;
  } else {
    // Only the area is removed. Requests for erasing and for an internal paint stand until a call
    // without a rectangle or a BeginPaint clears them.
    w->update -= QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  QRect b = w->update.boundingRect();
  // A RECT's right and bottom are exclusive while QRect's are the last pixel inside: a QRect at 10
  // with width 30 has right() 39, but the RECT needs 40. Hence left plus width.
  if (rect) SetRect(rect, b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return !b.isEmpty();
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  // The frame goes first, and its handler may destroy the window, so the handle is checked before
  // w is used again.
  if (w->ncPending) SendNcPaint(w);
  if (W(hwnd) && IsWindowVisible(hwnd) && (!w->update.isEmpty() || w->internalPaint))
    SendMessage(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (flags & RDW_FRAME) w->ncPending = true;
  // Children are marked whole and without RDW_UPDATENOW, so the entire tree is marked before the
  // first window paints. The loop runs over a copy of the child list.
  if (flags & RDW_ALLCHILDREN)
    for (Window* c : std::vector<Window*>(w->children))
      RedrawWindow(H(c), nullptr, nullptr, flags & ~RDW_UPDATENOW);
  if (flags & RDW_UPDATENOW) {
    // Handles are gathered before painting because paint handlers may create or destroy windows.
    // UpdateWindow looks each one up and skips those that are gone. Parents come before their
    // children.
    std::vector<HWND> all;
    std::function<void(Window*)> walk = [&](Window* x) {
      all.push_back(H(x));
      if (flags & RDW_ALLCHILDREN)
        for (Window* c : x->children) walk(c);
    };
    walk(w);
    for (HWND h : all) UpdateWindow(h);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = W(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT();
  if (w->ncPending) SendNcPaint(w);
  if (!W(hwnd)) return nullptr;
  QRect cl(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
  // The pending state is taken and cleared before any drawing. An area invalidated while the
  // window erases or paints then counts towards the next paint instead of being lost.
  QRegion region = w->update.intersected(cl);
  bool erase = w->erase;
  w->update = QRegion();
  w->erase = false;
  w->internalPaint = false;
  QRect b = region.boundingRect();
  SetRect(&ps->rcPaint, b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  HDC hdc = MakeWindowDC(w, false, &region);
  ps->hdc = hdc;
  // fErase tells the painting code whether it must still erase the background itself: TRUE when
  // the handler returned 0, as DefWindowProc does for a class without a brush.
  if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  return hdc;
}

// Has only the DC to give back, because BeginPaint has already cleared the update region.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  Window* w = W(hwnd);
  // A null handle is allowed, but a handle that names no window fails.
  if (!w && hwnd) return nullptr;
  return MakeWindowDC(w, false, nullptr);  // no window: the screen's DC (fonts, metrics, formats)
}

HDC GetWindowDC(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return nullptr;
  return MakeWindowDC(w, true, nullptr);
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- DefWindowProc ----

static LRESULT DefSysCommand(Window* w, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = H(w);
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // The low four bits carry an edge or hit-test code, as in SC_SIZE plus 8, and are masked off so
  // the command still matches.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case SC_MOVE:
    case SC_SIZE:
      // Without a point in lParam, the drag is measured from the present cursor position.
      if (!pt.x && !pt.y) GetCursorPos(&pt);
      TrackMoveSize(w, wParam, pt);
      return 0;
    case SC_MINIMIZE:
      if (w->nativeFrame && w->widget) {
        w->widget->showMinimized();
        w->iconic = true;
        SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        return 0;
      }
      if (!w->iconic) {
        // Saved only from the normal state. A maximised window already holds its normal rectangle
        // here, and overwriting it would lose the size to restore.
        if (!w->zoomed) w->restoreRect = w->rect;
        // Set before SetWindowPos: KeepWithinLimits would otherwise stretch the small bar to the
        // minimum tracking size.
        w->iconic = true;
        w->zoomed = false;
        // Only caption and frame remain, at the parent's bottom left. With a caption of 19, a
        // frame of 4 and a parent client height of 600, the bar is 27 high and sits at 573.
        int cw = 160, ch = GetSystemMetrics(SM_CYCAPTION) + 2 * FrameWidth(w);
        int y = w->parent ? (w->parent->client.bottom - w->parent->client.top) - ch : w->rect.top;
        SetWindowPos(hwnd, nullptr, 0, y, cw, ch, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case SC_MAXIMIZE: {
      if (w->nativeFrame) {
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        return 0;
      }
      if (!w->iconic && !w->zoomed) w->restoreRect = w->rect;
      w->iconic = false;
      w->zoomed = true;
      RECT r{0, 0, 0, 0};
      if (w->parent) GetClientRect(H(w->parent), &r);
      else SetRect(&r, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
      int f = FrameWidth(w);
      // The window is made larger than the area by its frame on each side, so the borders fall
      // outside it. An 800 by 600 area with a frame of 4 gives -4, -4 to 804, 604.
      InflateRect(&r, f, f);
      if (HasCaption(w) && w->parent) r.top -= 0;
      MINMAXINFO mmi{};
      mmi.ptMaxSize = {r.right - r.left, r.bottom - r.top};
      mmi.ptMaxPosition = {r.left, r.top};
      mmi.ptMaxTrackSize = mmi.ptMaxSize;
      // The window may change the proposed size and position; what it leaves in the structure is
      // used.
      SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
      SetWindowPos(hwnd, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case SC_RESTORE:
      if (w->nativeFrame && w->widget && w->widget->isMinimized()) {
        w->widget->showNormal();
        w->iconic = false;
        return 0;
      }
      if (w->iconic || w->zoomed) {
        w->iconic = false;
        w->zoomed = false;
        RECT r = w->restoreRect;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case SC_KEYMENU: {
      Window* top = TopLevel(w);
      // The character picks the action: a space opens the system menu, a letter the menu bar item
      // with that mnemonic, and 0 the first item of the bar.
      int ch = int(lParam & 0xFF);
      if (ch == ' ') {
        HMENU sys = GetSystemMenu(hwnd, FALSE);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        TrackPopupMenu(sys, TPM_LEFTALIGN, wr.left, wr.top + GetSystemMetrics(SM_CYCAPTION), 0, hwnd, nullptr);
        return 0;
      }
      if (ch && !(top && top->menu && top->menuBar)) {
        MessageBeep(0);  // no menu bar to take the letter
        return 0;
      }
      if (top && top->menu && top->menuBar) {
        int index = -1;
        if (ch) {
          int n = GetMenuItemCount(top->menu);
          for (int i = 0; i < n && index < 0; ++i) {
            char buf[256];
            GetMenuString(top->menu, UINT(i), buf, sizeof buf, MF_BYPOSITION);
            // A doubled ampersand is a literal one, so the pair is stepped over. In "R&&D &Tools"
            // the letter t skips the pair and matches the T, whatever its case.
            for (char* p = buf; *p; ++p)
              if (*p == '&' && p[1] != '&' && p[1] && std::tolower(static_cast<unsigned char>(p[1])) == std::tolower(ch)) {
                index = i;
                break;
              } else if (*p == '&' && p[1] == '&') {
                ++p;
              }
          }
          // A letter that no item claims leaves the menu closed.
          if (index < 0) return 0;
        }
        TrackMenuBar(top, index < 0 ? 0 : index, true);
      }
      return 0;
    }
    case SC_MOUSEMENU:
      if (w->menuBar) TrackMenuBar(w, -1, false);
      return 0;
    default:
      return 0;
  }
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      // Zero would abort the window's creation.
      return TRUE;
    case WM_NCCALCSIZE:
      if (lParam) {
        // rgrc[0] comes in as the window rectangle and leaves as the client rectangle. It is
        // shifted to 0,0 for DefaultClientRect and then back to where it was.
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        RECT r = p->rgrc[0];
        RECT local = r;
        OffsetRect(&local, -r.left, -r.top);
        RECT c = DefaultClientRect(w, local);
        OffsetRect(&c, r.left, r.top);
        p->rgrc[0] = c;
      }
      return 0;
    case WM_NCHITTEST:
      return NcHitTestDefault(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      NcPaintDefault(w);
      return 0;
    case WM_NCACTIVATE:
      // Stored before painting, since NcPaintDefault picks the caption colours from it.
      w->ncActive = wParam != 0;
      NcPaintDefault(w);
      return TRUE;
    case WM_NCLBUTTONDOWN: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      switch (LRESULT(wParam)) {
        case HTCAPTION:
          // Dragging goes through WM_SYSCOMMAND instead of starting here, so the window's own
          // procedure can see or refuse it.
          return SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
          // Turns the hit code into the edge number TrackMoveSize expects: HTLEFT, 10, gives 1 and
          // HTBOTTOMRIGHT, 17, gives 8.
          return SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
        case HTVSCROLL:
          TrackScrollBar(w, SB_VERT, pt);
          return 0;
        case HTHSCROLL:
          TrackScrollBar(w, SB_HORZ, pt);
          return 0;
        case HTSYSMENU:
          // The space sent as lParam makes SC_KEYMENU open the system menu.
          return SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        case HTMENU:
          return SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
        case HTCLOSE:
        case HTMINBUTTON:
        case HTMAXBUTTON: {
          // The command comes when the button is released over the box.
          MSG m;
          bool released = GetKeyState(VK_LBUTTON) >= 0;
          // If the button is already up, the loop is skipped and the point of the press serves as
          // the point of release.
          POINT up = pt;
          HWND oldCap = GetCapture();
          SetCapture(hwnd);
          while (!released && W(hwnd)) {
            if (!PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
              RunIdleHook();
              WaitMessageTimeout(50);
              continue;
            }
            if (m.message == WM_LBUTTONUP) {
              released = true;
              up = m.pt;
            }
          }
          if (!W(hwnd)) return 0;
          ReleaseCapture();
          if (W(oldCap)) SetCapture(oldCap);
          // The release point is tested again, so letting go outside the box cancels the command.
          if (NcHitTestDefault(w, up) == LRESULT(wParam)) {
            WPARAM cmd = wParam == WPARAM(HTCLOSE) ? SC_CLOSE : wParam == WPARAM(HTMINBUTTON) ? SC_MINIMIZE
                         : (w->zoomed ? SC_RESTORE : SC_MAXIMIZE);
            SendMessage(hwnd, WM_SYSCOMMAND, cmd, lParam);
          }
          return 0;
        }
        default:
          return 0;
      }
    }
    case WM_NCLBUTTONDBLCLK:
      if (wParam == WPARAM(HTSYSMENU)) return SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      if (wParam == WPARAM(HTCAPTION) && (w->style & WS_MAXIMIZEBOX))
        return SendMessage(hwnd, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SYSCOMMAND:
      return DefSysCommand(w, wParam, lParam);
    case WM_SYSKEYDOWN:
      if (wParam == WPARAM(VK_F4) && (lParam & (1 << 29))) {
        Window* top = TopLevel(w);
        // Posted, not sent, so this key message is finished before the window begins to close.
        PostMessage(H(top), WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      // Alt or F10 pressed and released alone (seen here, so no accelerator took it) opens
      // the menu bar.
      if ((wParam == WPARAM(VK_MENU) || wParam == WPARAM(VK_F10)) && !(lParam & (1 << 30)))
        WinSetMenuKeyPending(int(wParam));
      return 0;
    case WM_SYSKEYUP:
      if ((wParam == WPARAM(VK_MENU) || wParam == WPARAM(VK_F10)) && WinTakeMenuKeyPending(int(wParam))) {
        Window* top = TopLevel(w);
        // An lParam of 0 names no letter, so the menu bar opens at its first item.
        if (top && top->menuBar) SendMessage(H(top), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR: {
      // Alt+Space in a child is its parent's (up to the window whose system menu it is).
      if (wParam == ' ' && (w->style & WS_CHILD) && w->parent) return SendMessage(H(w->parent), msg, wParam, lParam);
      Window* target = w;
      // Letters go to the top-level window, which has the menu bar; a space stays with this one
      // for its own system menu.
      if (wParam != ' ') target = TopLevel(w);
      return SendMessage(H(target), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam & 0xFF));
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH b = w->cls->wc.hbrBackground;
      if (!b) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, b);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair is needed even though nothing is drawn: BeginPaint erases the background and
      // clears the update region, without which the window would stay due for painting.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lParam);
      w->text = t ? t : "";
      if (!w->parent && w->widget) w->widget->setWindowTitle(WinToQString(w->text.c_str()));
      if (HasCaption(w) && IsWindowVisible(hwnd)) NcPaintDefault(w);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      int size = int(wParam);
      if (!buf || size <= 0) return 0;
      // One byte is kept for the terminator: a buffer of 5 receives "Wind" from "Window" and 4 is
      // returned.
      int n = std::min<int>(int(w->text.size()), size - 1);
      std::memcpy(buf, w->text.data(), size_t(n));
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (w->hosted && w->widget) w->widget->setFont(WinQFont(w->font));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_MOUSEACTIVATE:
      if (w->parent) {
        // The parent is asked first, and any nonzero answer from it decides.
        LRESULT r = SendMessage(H(w->parent), WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) {
        HWND f = GetFocus();
        // Focus already on this window or inside it is left where it is.
        if (!f || (f != hwnd && !IsChild(hwnd, f))) SetFocus(hwnd);
      }
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && w->cls->wc.hCursor) {
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
      }
      return FALSE;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_WINDOWPOSCHANGING:
      // The limits are applied here, so a window that handles this message without passing it on
      // is not held to them.
      KeepWithinLimits(w, reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW:
    case WM_PARENTNOTIFY:
    case WM_ENABLE:
    case WM_SIZE:
    case WM_MOVE:
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      if (w->hosted) return WinReplayInput(hwnd, msg, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      // A control scrolls itself; any other child passes the wheel on to its parent.
      if (w->hosted) return WinReplayInput(hwnd, msg, wParam, lParam);
      if (w->parent && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
        return SendMessage(H(w->parent), msg, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}
