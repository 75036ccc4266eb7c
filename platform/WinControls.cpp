// Standard controls on Qt widgets: buttons, statics, edits, list boxes, combo boxes, scroll
// bars and up-down controls. Input reaches a widget only through DefWindowProc's replay, so
// the Qt signals handled here fire inside the program's DispatchMessage; programmatic changes
// block the widgets' signals so that only user actions notify.
#include "platform/WinControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinControlsInternal.h"
#include "platform/WinDialog.h"
#include "platform/WinGdi.h"
#include "platform/WinInternal.h"
#include "platform/WinSound.h"

using namespace winlayer;

namespace winlayer {

// The cast cuts the LONG_PTR down to 32 bits, so callers can test style flags without sign
// extension. The style is read afresh on each call, so changes made with SetWindowLong show up at
// once.
DWORD StyleOf(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)); }

// Sizes the buffer to the reported length plus one for the terminator, then trims to the first
// NUL, so the result carries no padding even if fewer characters arrive than were announced. A
// negative length counts as zero.
std::string TextOf(HWND h) {
  const int n = GetWindowTextLength(h);
  std::string s(std::size_t(std::max(0, n)) + 1, '\0');
  GetWindowText(h, s.data(), n + 1);
  s.resize(std::strlen(s.c_str()));
  return s;
}

// The control id goes in the low word and the notification code in the high word, both cut to 16
// bits. SendMessage is synchronous: the parent's handler has finished when this returns, and it
// may have destroyed h, so callers do their state changes first.
void NotifyParent(HWND h, UINT code) {
  HWND p = GetParent(h);
  if (p && IsWindow(h))
    SendMessage(p, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(h)), WORD(code)), reinterpret_cast<LPARAM>(h));
}

// Fills in the sender fields; the caller must already have set hdr->code. The parent's answer is
// passed back, and 0 stands for having no parent, which StepUpDown reads as consent.
LRESULT NotifyParentHdr(HWND h, NMHDR* hdr) {
  HWND p = GetParent(h);
  if (!p) return 0;
  hdr->hwndFrom = h;
  hdr->idFrom = UINT_PTR(GetDlgCtrlID(h));
  return SendMessage(p, WM_NOTIFY, WPARAM(hdr->idFrom), reinterpret_cast<LPARAM>(hdr));
}

// Compares byte by byte after a length check. The cast to unsigned char matters because
// std::tolower is undefined for negative values other than EOF, which plain char can yield for
// bytes above 127.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Three-way comparison that ignores case. When one string is a prefix of the other, the shorter
// sorts first: "ab" against "ABC" gives -1. SortedPosition relies on this order.
int CompareNoCase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Returns the lower-case character after the first single '&', or 0 if there is none. "&File"
// gives 'f'. In "A&&B &C" the doubled pair is skipped as a literal and the result is 'c'. A
// trailing '&' has nothing after it and is ignored.
char MnemonicOf(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// Text for a Qt button: the program's '&' mnemonics are Qt's too ("&&" is a literal &).
QString ButtonText(const std::string& text) { return WinToQString(text.c_str()); }

// Text for a label: '&x' underlines x, '&&' is '&' (unless SS_NOPREFIX); line breaks kept.
QString LabelText(const std::string& raw, bool prefix, bool* rich) {
  // Line breaks are folded first, so both the plain and the rich result see a single '\n' for each
  // break.
  std::string s;
  for (std::size_t i = 0; i < raw.size(); ++i) {  // one break for "\r\r\n", "\r\n" or "\n"
    if (raw[i] == '\r') {
      while (i + 1 < raw.size() && raw[i + 1] == '\r') ++i;
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      s += '\n';
    } else {
      s += raw[i];
    }
  }
  *rich = false;
  if (!prefix) return WinToQString(s.c_str());
  // The rich form is built alongside even though it may be dropped, because whether it is needed
  // is known only after the scan. "&Open" becomes "<u>O</u>pen" and sets *rich.
  QString out;
  const QString q = WinToQString(s.c_str());
  for (int i = 0; i < q.size(); ++i) {
    if (q[i] == '&' && i + 1 < q.size()) {
      if (q[i + 1] == '&') {
        // A doubled '&' becomes one escaped ampersand and does not set *rich, since no underline
        // is needed for it.
        out += "&amp;";
      } else {
        out += "<u>" + QString(q[i + 1]).toHtmlEscaped() + "</u>";
        *rich = true;
      }
      // Skips the character after '&', which has just been written; otherwise it would appear
      // twice.
      ++i;
    } else if (q[i] == '\n') {
      out += "<br>";
    } else {
      out += QString(q[i]).toHtmlEscaped();
    }
  }
  // Markup is returned only when something is underlined. Otherwise the caller gets plain text
  // with "&&" reduced to "&", and characters such as '<' stay unescaped. The caller must set the
  // label's format to match *rich.
  if (*rich) return out;
  QString plain = q;
  plain.replace("&&", "&");
  return plain;
}

// Folds "\r\r\n", "\r\n", "\n" and a lone "\r" into one '\n' for the multi-line widget. This is
// for display only: the window's stored text keeps the breaks the program gave it.
QString EditText(const std::string& raw) {
  std::string s;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      while (i + 1 < raw.size() && raw[i + 1] == '\r') ++i;
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      s += '\n';
    } else {
      s += raw[i];
    }
  }
  return WinToQString(s.c_str());
}

// Stores a window's text without the control's own WM_SETTEXT handling.
void StoreText(HWND h, const std::string& text) {
  // Calling DefWindowProc directly, not SendMessage, bypasses EditProc. Its WM_SETTEXT case would
  // put the text back into the widget the user is typing in and send EN_UPDATE and EN_CHANGE
  // again.
  DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Copies at most size - 1 bytes and then terminates, so a longer string is cut: "hello" into a
// buffer of 4 gives "hel". With a null buffer or a size of zero or less, nothing is written.
void CopyText(const std::string& s, char* buf, int size) {
  if (!buf || size <= 0) return;
  const std::size_t n = std::min<std::size_t>(s.size(), std::size_t(size - 1));
  std::memcpy(buf, s.data(), n);
  buf[n] = 0;
}

// GetWindowRect answers in screen coordinates, while MoveWindow on a child expects the parent's
// client coordinates. Mapping both corners from the screen (nullptr) to the parent bridges the
// two.
RECT ChildRectInParent(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(nullptr, GetParent(h), pts, 2);
  return RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

}  // namespace winlayer

namespace {

// Per-control state kept by the layer (Qt widgets hold only what they show).
struct ListItem {
  // One entry of a list or combo box. Its index in ControlState::items must equal the row in the
  // Qt widget, so both are changed together in ItemMessage.
  std::string text;
  LPARAM data = 0;
};
// One structure serves several control classes, and each uses just the fields of its own group. A
// default-constructed value is a usable starting state.
struct ControlState {
  // Buttons.
  bool pressed = false;   // owner-draw: drawn selected while the mouse holds it
  // This is what BM_GETCHECK returns. SetCheckShown and ClickedByUser keep it in step with the Qt
  // widget.
  UINT check = BST_UNCHECKED;
  HBITMAP image = nullptr;  // static pictures
  // List and combo boxes.
  std::vector<ListItem> items;
  // Index of the selected item, or -1 for none. Insertions and deletions before it must shift it.
  int cur = -1;
  // Scroll bars and up-downs.
  int min = 0, max = 100, pos = 0;
  // Size of the visible page in scroll units; 0 means no page, so the position can then reach max
  // itself.
  UINT page = 0;
  // The window paired with an up-down control. It is just a handle and may outlive its window, so
  // it is checked with IsWindow before its text is read or written.
  HWND buddy = nullptr;
};
// Keyed by handle value. std::map keeps references to other entries valid while controls come and
// go, which the window procedures count on when they hold a ControlState& during a nested message.
// A reference ends when Forget erases its own entry.
std::map<std::uintptr_t, ControlState> g_state;

// Creates a default entry on first use, so controls need no set-up step. The same applies after
// Forget: a late call would bring the entry back.
ControlState& St(HWND h) { return g_state[reinterpret_cast<std::uintptr_t>(h)]; }
// Called on WM_NCDESTROY, so that a later window given the same handle value does not inherit old
// state.
void Forget(HWND h) { g_state.erase(reinterpret_cast<std::uintptr_t>(h)); }

// Serves as a type test as well as an accessor: the result is null both when there is no widget
// and when the widget is of another kind. Callers use this to tell Qt-backed controls from those
// the layer draws.
template <class T>
T* Widget(HWND h) {
  return qobject_cast<T*>(WinWidget(h));
}

// Read from the live style, so a type changed through BM_SETSTYLE applies from the next message
// on.
DWORD ButtonType(HWND h) { return StyleOf(h) & BS_TYPEMASK; }
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

// Qt check boxes and radio buttons whose click behaviour the layer decides: a non-automatic
// button never changes itself; an automatic radio button only ever becomes checked.
class LayerCheckBox : public QCheckBox {
 public:
  LayerCheckBox(const QString& text, QWidget* parent, bool automatic)
      : QCheckBox(text, parent), automatic_(automatic) {}

 protected:
  // Qt calls this on a click before it emits clicked. Doing nothing leaves the mark unchanged
  // while the click is still reported, so the parent can set the check itself with BM_SETCHECK.
  void nextCheckState() override {
    if (automatic_) QCheckBox::nextCheckState();
  }

 private:
  bool automatic_;
};

class LayerRadioButton : public QRadioButton {
 public:
  LayerRadioButton(const QString& text, QWidget* parent, bool automatic)
      : QRadioButton(text, parent), automatic_(automatic) {
    // Qt's own exclusivity would uncheck all sibling radio buttons under the same parent. Here
    // groups are bounded by WS_GROUP, so ClickedByUser does the unchecking instead.
    setAutoExclusive(false);
  }

 protected:
  void nextCheckState() override {
    // Sets the mark and does not toggle it, so clicking a radio button that is already checked
    // leaves it checked.
    if (automatic_) setChecked(true);
  }

 private:
  bool automatic_;
};

// Records the check state and shows it without notifying the parent. It is used for BM_SETCHECK as
// well as for the buttons a radio click changes.
void SetCheckShown(HWND h, UINT check) {
  St(h).check = check;
  if (auto* b = Widget<QAbstractButton>(h)) {
    // Without the block, setting the state in code would emit Qt's toggle signals as if the user
    // had acted.
    const QSignalBlocker block(b);
    if (auto* cb = qobject_cast<QCheckBox*>(b); cb && cb->isTristate())
      cb->setCheckState(check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                   : (check ? Qt::Checked : Qt::Unchecked));
    else
      b->setChecked(check == BST_CHECKED);
  }
}

// The automatic radio buttons of h's WS_GROUP range, in creation order.
std::vector<HWND> RadioGroupOf(HWND h) {
  // The returned range covers all controls from the group's start to its end, whatever their type,
  // so callers must filter by button type themselves.
  std::vector<HWND> order = DialogControlOrder(GetParent(h));
  std::vector<HWND> group;
  auto it = std::find(order.begin(), order.end(), h);
  // A control not found in the dialog order yields an empty group, and then no other button is
  // unchecked.
  if (it == order.end()) return group;
  // Walks back to the nearest control with WS_GROUP, or to the first control if none has it. With
  // A (group), B, C, D (group) and h = C, the start is A and the range is A, B, C.
  auto start = it;
  while (start != order.begin() && !(StyleOf(*start) & WS_GROUP)) --start;
  for (auto c = start; c != order.end(); ++c) {
    // The start usually carries WS_GROUP itself, so it is exempt from the test; otherwise the
    // range would end before it began.
    if (c != start && (StyleOf(*c) & WS_GROUP)) break;
    group.push_back(*c);
  }
  return group;
}

// Common end of a click, whether from Qt's clicked signal or from BM_CLICK. The check states are
// settled before BN_CLICKED goes out, so a handler that asks for BM_GETCHECK gets the new value.
void ClickedByUser(HWND h) {
  const DWORD type = ButtonType(h);
  if (type == BS_AUTORADIOBUTTON) {
    SetCheckShown(h, BST_CHECKED);
    for (HWND o : RadioGroupOf(h))
      if (o != h && ButtonType(o) == BS_AUTORADIOBUTTON) SetCheckShown(o, BST_UNCHECKED);
  } else if (IsCheck(type)) {
    // By now the widget has already moved to its next state, or stayed put if it is not automatic,
    // so the stored value is read back from it and not computed here.
    if (auto* b = Widget<QCheckBox>(h))
      St(h).check = b->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                              : (b->isChecked() ? BST_CHECKED : BST_UNCHECKED);
  }
  NotifyParent(h, BN_CLICKED);
}

// Builds the Qt widget for a button style. A null result means that the control has no widget and
// ButtonProc must handle its painting and mouse input.
QWidget* MakeButton(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent) {
  const DWORD type = DWORD(cs.style) & BS_TYPEMASK;
  // lpszName can hold a small resource number in place of a pointer; reading that as a string
  // would crash, so it is replaced by empty text.
  const QString text = ButtonText(cs.lpszName && !IS_INTRESOURCE(cs.lpszName) ? cs.lpszName : "");
  QAbstractButton* b = nullptr;
  switch (type) {
    case BS_OWNERDRAW:
      return nullptr;  // a layer window: the parent draws it on WM_DRAWITEM
    case BS_GROUPBOX: {
      auto* g = new QGroupBox(text, parent);
      // A group box only frames the controls that lie over its area. It must not catch the mouse
      // or take focus; ButtonProc answers WM_NCHITTEST with HTTRANSPARENT for the same reason.
      g->setAttribute(Qt::WA_TransparentForMouseEvents);
      g->setFocusPolicy(Qt::NoFocus);
      return g;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      auto* c = new LayerCheckBox(text, parent, type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE);
      c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
      b = c;
      break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      b = new LayerRadioButton(text, parent, type == BS_AUTORADIOBUTTON);
      break;
    // Plain and default push buttons land here, as does any type not named above.
    default: {
      auto* p = new QPushButton(text, parent);
      // Qt's auto-default would let a focused button become the default by itself. The default is
      // decided by BS_DEFPUSHBUTTON alone, at creation and in BM_SETSTYLE.
      p->setAutoDefault(false);
      p->setDefault(type == BS_DEFPUSHBUTTON);
      b = p;
      break;
    }
  }
  b->setFocusPolicy(Qt::StrongFocus);
  // The lambda keeps the handle, not the widget, and checks it first because the window may
  // already be gone when the signal arrives.
  QObject::connect(b, &QAbstractButton::clicked, [hwnd] {
    if (IsWindow(hwnd)) ClickedByUser(hwnd);
  });
  return b;
}

// Asks the parent to draw the button through WM_DRAWITEM. The state bits come from St(h).pressed,
// the focus and the enabled flag, so callers must update those before calling. The parent may use
// the DC only during the call.
void DrawOwnerButton(HWND h, HDC dc, UINT action) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = UINT(GetDlgCtrlID(h));
  dis.itemAction = action;
  dis.itemState = (St(h).pressed ? ODS_SELECTED : 0) | (GetFocus() == h ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
  dis.hwndItem = h;
  dis.hDC = dc;
  GetClientRect(h, &dis.rcItem);
  SendMessage(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Draws at once through a window DC and does not wait for WM_PAINT, so the parent learns which
// action (select or focus) caused the drawing.
void RedrawOwnerButton(HWND h, UINT action) {
  HDC dc = GetDC(h);
  if (!dc) return;
  DrawOwnerButton(h, dc, action);
  ReleaseDC(h, dc);
}


// Owner-draw buttons have no Qt widget, so their mouse, space key, focus and paint messages are
// handled here. For other types these cases break out to DefWindowProc, whose replay lets the
// widget react and emit clicked.
LRESULT ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const DWORD type = ButtonType(h);
  const bool owner = type == BS_OWNERDRAW;
  switch (msg) {
    // Dialog keyboard handling uses these codes to tell which controls can carry the
    // default-button mark and which are radio buttons or mere labels.
    case WM_GETDLGCODE:
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || owner) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case BM_GETCHECK:
      return St(h).check;
    case BM_SETCHECK:
      // Push buttons and group boxes ignore the message, so their stored check stays
      // BST_UNCHECKED.
      if (IsCheck(type) || IsRadio(type)) SetCheckShown(h, UINT(wp));
      return 0;
    case BM_GETSTATE:
      return LRESULT(St(h).check | (St(h).pressed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0));
    case BM_SETSTATE:
      // The flag is set before the drawing because DrawOwnerButton reads it. Button types with a
      // Qt widget show it with setDown.
      St(h).pressed = wp != 0;
      if (owner) RedrawOwnerButton(h, ODA_SELECT);
      else if (auto* b = Widget<QAbstractButton>(h)) b->setDown(wp != 0);
      return 0;
    case BM_CLICK:
      if (!IsWindowEnabled(h)) return 0;
      // This message does not pass through Qt's click handling, so nextCheckState never runs. The
      // box is therefore flipped here, before ClickedByUser reads the widget and notifies.
      if (type == BS_AUTOCHECKBOX) SetCheckShown(h, St(h).check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      ClickedByUser(h);
      return 0;
    case BM_SETSTYLE: {
      // Replaces just the type bits; flags such as WS_GROUP and WS_TABSTOP in the same word must
      // survive.
      const DWORD style = (StyleOf(h) & ~BS_TYPEMASK) | (DWORD(wp) & BS_TYPEMASK);
      SetWindowLong(h, GWL_STYLE, LONG_PTR(style));
      if (auto* p = Widget<QPushButton>(h)) p->setDefault((wp & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_SETTEXT: {
      // The window's text is stored first and then shown by whatever the control has: a button, a
      // group box title, or a repaint by the parent.
      DefWindowProc(h, msg, wp, lp);
      const std::string t = lp ? reinterpret_cast<const char*>(lp) : "";
      if (auto* b = Widget<QAbstractButton>(h)) b->setText(ButtonText(t));
      else if (auto* g = Widget<QGroupBox>(h)) g->setTitle(ButtonText(t));
      else InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (owner) {
        DefWindowProc(h, msg, wp, lp);
        // An owner-draw button has no focus mark of its own, so each focus change has to go to the
        // parent as ODA_FOCUS.
        RedrawOwnerButton(h, ODA_FOCUS);
        return 0;
      }
      break;
    case WM_ENABLE:
      if (owner) InvalidateRect(h, nullptr, FALSE);
      break;
    case WM_PAINT:
      if (owner) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        DrawOwnerButton(h, dc, ODA_DRAWENTIRE);
        EndPaint(h, &ps);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      if (owner) return 1;  // the owner paints all of it
      break;
    case WM_LBUTTONDOWN:
    // The class is registered with CS_DBLCLKS, so the second of two quick presses arrives as a
    // double click. Treating it as a press keeps fast clicking from losing every other click.
    case WM_LBUTTONDBLCLK:
      if (owner) {
        SetFocus(h);
        // Capture keeps mouse messages coming after the pointer leaves the button. The move and
        // release cases test it to know that a press is in progress.
        SetCapture(h);
        St(h).pressed = true;
        RedrawOwnerButton(h, ODA_SELECT);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (owner && GetCapture() == h) {
        RECT r;
        GetClientRect(h, &r);
        const bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // Redraws only when the pointer crosses the edge, not on each move. Dragging out raises
        // the button and dragging back in presses it again.
        if (inside != St(h).pressed) {
          St(h).pressed = inside;
          RedrawOwnerButton(h, ODA_SELECT);
        }
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (owner && GetCapture() == h) {
        ReleaseCapture();
        // The flag is saved before it is cleared. It is false if the pointer was outside at the
        // last move, so releasing there cancels the click.
        const bool click = St(h).pressed;
        St(h).pressed = false;
        RedrawOwnerButton(h, ODA_SELECT);
        // Sent last, once capture, state and drawing are settled, because the parent's handler may
        // destroy the button or open a dialog.
        if (click) NotifyParent(h, BN_CLICKED);
        return 0;
      }
      break;
    // Space acts on release, so holding the key down with auto-repeat still gives one click.
    case WM_KEYUP:
      if (owner && wp == VK_SPACE) {
        NotifyParent(h, BN_CLICKED);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      Forget(h);
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// ---- Statics ----

bool StaticIsLayerDrawn(DWORD style) {
  // MakeStatic and StaticProc must agree on which statics have no Qt widget, and this is the
  // shared test. The range check relies on the three filled and three framed styles having
  // consecutive values.
  const DWORD type = style & SS_TYPEMASK;
  return type == SS_OWNERDRAW || type == SS_BITMAP || type == SS_ICON ||
         (type >= SS_BLACKRECT && type <= SS_WHITEFRAME);
}

void ShowLabelText(QLabel* l, HWND h, const std::string& text) {
  bool rich = false;
  const QString t = LabelText(text, !(StyleOf(h) & SS_NOPREFIX), &rich);
  // The format is set explicitly because QLabel's default guesses from the content, and a plain
  // caption that looks like markup would be rendered as such.
  l->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
  l->setText(t);
}

QWidget* MakeStatic(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent) {
  const DWORD style = DWORD(cs.style);
  const DWORD type = style & SS_TYPEMASK;
  if (StaticIsLayerDrawn(style)) return nullptr;
  if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
    auto* f = new QFrame(parent);
    f->setFrameShape(type == SS_ETCHEDHORZ ? QFrame::HLine : type == SS_ETCHEDVERT ? QFrame::VLine : QFrame::Box);
    f->setFrameShadow(QFrame::Sunken);
    return f;
  }
  auto* l = new QLabel(parent);
  Qt::Alignment a = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  // SS_CENTERIMAGE centres text vertically; without it the text starts at the top edge.
  a |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
  l->setAlignment(a);
  // Static text wraps unless one of the two single-line styles is used.
  l->setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
  if (style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setFocusPolicy(Qt::NoFocus);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  Q_UNUSED(hwnd);
  // The text is set by WM_CREATE, once the style can be read through the handle.
  return l;
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const DWORD style = StyleOf(h);
  const DWORD type = style & SS_TYPEMASK;
  switch (msg) {
    case WM_CREATE:
      if (auto* l = Widget<QLabel>(h)) ShowLabelText(l, h, TextOf(h));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the static is invisible to the mouse, and clicks go to whatever lies
      // beneath it, usually the parent.
      return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (style & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
      return 0;
    case WM_SETTEXT:
      DefWindowProc(h, msg, wp, lp);
      // The text is read back from the window, so lp may be null here.
      if (auto* l = Widget<QLabel>(h)) ShowLabelText(l, h, TextOf(h));
      else InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case STM_SETIMAGE: {
      // The previous handle goes back to the sender and nothing here deletes either bitmap.
      // Ownership stays with the program, which must keep the new one alive while it is shown.
      HBITMAP old = St(h).image;
      St(h).image = reinterpret_cast<HBITMAP>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(St(h).image);
    case WM_ERASEBKGND:
      if (type == SS_OWNERDRAW) return 1;
      break;
    case WM_PAINT: {
      // Statics with a Qt widget are left to DefWindowProc; the drawing below is for the styles
      // StaticIsLayerDrawn names.
      if (WinWidget(h) && !StaticIsLayerDrawn(style)) break;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_STATIC;
        dis.CtlID = UINT(GetDlgCtrlID(h));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = r;
        SendMessage(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      } else if (type == SS_BITMAP && St(h).image) {
        BITMAP bm{};
        if (GetObject(St(h).image, sizeof bm, &bm)) {
          HDC mem = CreateCompatibleDC(dc);
          HGDIOBJ old = SelectObject(mem, St(h).image);
          // The bitmap is copied at its own size from the top left corner, without scaling or
          // centring.
          BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
          // The bitmap has to be selected out before the memory DC is deleted, since it belongs to
          // the program and a bitmap can be selected into just one DC at a time.
          SelectObject(mem, old);
          DeleteDC(mem);
        }
      } else if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
        const int colour = (type == SS_BLACKRECT || type == SS_BLACKFRAME)   ? BLACK_BRUSH
                           : (type == SS_GRAYRECT || type == SS_GRAYFRAME) ? GRAY_BRUSH
                                                                             : WHITE_BRUSH;
        // The filled styles come before the framed ones in value, so this one comparison separates
        // FillRect from FrameRect.
        if (type <= SS_WHITERECT) FillRect(dc, &r, GetStockObject(colour));
        else FrameRect(dc, &r, GetStockObject(colour));
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      Forget(h);
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// Passes a focus change on, then tells the parent with the control's own code.
LRESULT FocusChanged(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT gained, UINT lost) {
  DefWindowProc(h, msg, wp, lp);
  NotifyParent(h, msg == WM_SETFOCUS ? gained : lost);
  return 0;
}

// ---- Edits ----

QWidget* MakeEdit(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent) {
  const DWORD style = DWORD(cs.style);
  const bool frame = (style & WS_BORDER) || (cs.dwExStyle & WS_EX_CLIENTEDGE);
  // The low two bits of an edit style hold the alignment as a number, not as flags, so they are
  // masked and compared.
  const Qt::Alignment a = (style & 3) == ES_CENTER ? Qt::AlignHCenter : (style & 3) == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  if (style & ES_MULTILINE) {
    auto* e = new QPlainTextEdit(parent);
    e->setReadOnly(style & ES_READONLY);
    e->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A horizontal scroll bar makes sense only for long lines, so its presence turns wrapping off;
    // otherwise lines wrap at the widget's width.
    e->setLineWrapMode((style & WS_HSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    if (!frame) e->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next field and does not insert a tab character.
    e->setTabChangesFocus(true);
    // textChanged fires for changes made in code too. ShowEditText and EM_REPLACESEL therefore
    // block signals around theirs, leaving this handler to the user's typing.
    QObject::connect(e, &QPlainTextEdit::textChanged, [hwnd, e] {
      if (!IsWindow(hwnd)) return;
      // The stored text is updated before the notifications, so a parent that calls GetWindowText
      // while handling EN_CHANGE gets the new content.
      StoreText(hwnd, WinFromQString(e->toPlainText()));
      NotifyParent(hwnd, EN_UPDATE);
      NotifyParent(hwnd, EN_CHANGE);
    });
    return e;
  }
  auto* e = new QLineEdit(parent);
  e->setReadOnly(style & ES_READONLY);
  e->setAlignment(a | Qt::AlignVCenter);
  e->setFrame(frame);
  if (style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
  // textEdited, unlike textChanged, is not emitted by setText, so filling the field from the
  // program does not come back through here.
  QObject::connect(e, &QLineEdit::textEdited, [hwnd](const QString& text) {
    if (!IsWindow(hwnd)) return;
    StoreText(hwnd, WinFromQString(text));
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
  });
  return e;
}

void ShowEditText(HWND h, const std::string& text) {
  if (auto* e = Widget<QLineEdit>(h)) {
    const QSignalBlocker block(e);
    e->setText(WinToQString(text.c_str()));
  } else if (auto* m = Widget<QPlainTextEdit>(h)) {
    // Without the block, textChanged would store the widget's folded line breaks over the text the
    // program set and notify the parent a second time.
    const QSignalBlocker block(m);
    m->setPlainText(EditText(text));
  }
}

LRESULT EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const DWORD style = StyleOf(h);
  // At most one of these two is non-null, depending on ES_MULTILINE at creation. The cases below
  // test them instead of the style.
  auto* line = Widget<QLineEdit>(h);
  auto* multi = Widget<QPlainTextEdit>(h);
  switch (msg) {
    case WM_CREATE:
      ShowEditText(h, TextOf(h));
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const MSG* m = reinterpret_cast<const MSG*>(lp);
      // Enter would normally press the dialog's default button. A multi-line edit with
      // ES_WANTRETURN claims that one key message for itself. lp may be null when the caller asks
      // in general and not about a message.
      if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && m && m->message == WM_KEYDOWN &&
          m->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETTEXT:
      // The text is stored as given (GetWindowText returns it); EN_CHANGE follows every set,
      // also of the same text.
      DefWindowProc(h, msg, wp, lp);
      ShowEditText(h, TextOf(h));
      NotifyParent(h, EN_UPDATE);
      NotifyParent(h, EN_CHANGE);
      return TRUE;
    case WM_CHAR:
      // Codes below 0x20 pass, so Backspace and Enter keep working in a numeric field. A letter
      // such as 'a' (0x61) is swallowed with a beep.
      if ((style & ES_NUMBER) && wp >= 0x20 && (wp < '0' || wp > '9')) {
        MessageBeep(0xFFFFFFFF);
        return 0;
      }
      break;
    case EM_LIMITTEXT: {
      // Zero asks for the largest limit, and greater requests are capped to it: both 0 and 40000
      // give 32767, while 20 stays 20.
      const int limit = wp == 0 || wp > 32767 ? 32767 : int(wp);
      if (line) line->setMaxLength(limit);
      return 0;
    }
    case EM_GETLIMITTEXT:
      return line ? line->maxLength() : 32767;
    case EM_SETSEL: {
      const int start = int(wp), end = int(lp);
      const int len = line ? int(line->text().size()) : multi ? int(multi->toPlainText().size()) : 0;
      // A negative start means "remove the selection", and a negative end means "to the end of the
      // text". For "hello", (0, -1) gives s = 0 and e = 5, which selects everything. Larger values
      // are cut to the length.
      const int s = start < 0 ? -1 : std::min(start, len);
      const int e = end < 0 ? len : std::min(end, len);
      if (line) {
        // start and end may come in either order: (4, 1) selects 3 characters from position 1.
        if (s < 0) line->deselect();
        else line->setSelection(std::min(s, e), std::abs(e - s));
      } else if (multi) {
        QTextCursor c = multi->textCursor();
        if (s < 0) {
          c.clearSelection();
        } else {
          // The first call places the anchor and the second drags the caret with KeepAnchor, which
          // is how QTextCursor makes a selection. The caret ends at the higher position.
          c.setPosition(std::min(s, e));
          c.setPosition(std::max(s, e), QTextCursor::KeepAnchor);
        }
        multi->setTextCursor(c);
      }
      return 0;
    }
    case EM_GETSEL: {
      int s = 0, e = 0;
      if (line) {
        // With no selection both ends report the caret position, so equal values tell the caller
        // that nothing is selected.
        s = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        e = line->hasSelectedText() ? line->selectionEnd() : s;
      } else if (multi) {
        s = multi->textCursor().selectionStart();
        e = multi->textCursor().selectionEnd();
      }
      if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(s);
      if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(e);
      // The packed result holds just 16 bits for each end; the optional pointers above receive the
      // full values.
      return LRESULT(MAKELONG(WORD(s), WORD(e)));
    }
    case EM_REPLACESEL: {
      const QString t = WinToQString(lp ? reinterpret_cast<const char*>(lp) : "");
      if (line) {
        line->insert(t);
        StoreText(h, WinFromQString(line->text()));
      } else if (multi) {
        // With signals blocked, the textChanged handler does not run, so the text is stored here
        // and the parent gets the single EN_CHANGE below.
        const QSignalBlocker block(multi);
        multi->insertPlainText(t);
        StoreText(h, WinFromQString(multi->toPlainText()));
      }
      NotifyParent(h, EN_CHANGE);
      return 0;
    }
    case EM_SETREADONLY:
      if (line) line->setReadOnly(wp != 0);
      if (multi) multi->setReadOnly(wp != 0);
      // The style bit is updated along with the widget, so code that reads the style sees the
      // current read-only state.
      SetWindowLong(h, GWL_STYLE, LONG_PTR(wp ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      return TRUE;
    case EM_GETLINECOUNT:
      return multi ? multi->document()->blockCount() : 1;
    case EM_SCROLLCARET:
      if (multi) multi->ensureCursorVisible();
      return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return FocusChanged(h, msg, wp, lp, EN_SETFOCUS, EN_KILLFOCUS);
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// ---- List boxes and combo boxes: one item store, two widgets ----

int FindItem(const std::vector<ListItem>& items, int start, const std::string& text, bool exact) {
  const int n = int(items.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((start < 0 ? -1 : start) + k) % n;
    const std::string& t = items[std::size_t(i)].text;
    if (exact ? EqualNoCase(t, text) : (t.size() >= text.size() && EqualNoCase(t.substr(0, text.size()), text)))
      return i;
  }
  return -1;
}

// Returns the first index whose text sorts after the new one. Because equal texts are passed over,
// duplicates keep their order of arrival: adding "pear" to "apple", "Pear" gives 2. The list must
// already be in order.
int SortedPosition(const std::vector<ListItem>& items, const std::string& text) {
  int i = 0;
  while (i < int(items.size()) && CompareNoCase(items[std::size_t(i)].text, text) <= 0) ++i;
  return i;
}

// Handles the item messages shared by list boxes and combo boxes (the message numbers differ).
struct ItemMessages {
  // The initialisers in the two tables below are matched by position, so they must follow this
  // field order exactly.
  UINT add, insert, del, reset, setCur, getCur, getText, getTextLen, count, find, findExact,
      select, getData, setData;
  DWORD sortStyle;
};
constexpr ItemMessages kListBoxMsgs{LB_ADDSTRING,  LB_INSERTSTRING,  LB_DELETESTRING,   LB_RESETCONTENT, LB_SETCURSEL,
                                    LB_GETCURSEL,  LB_GETTEXT,       LB_GETTEXTLEN,     LB_GETCOUNT,     LB_FINDSTRING,
                                    LB_FINDSTRINGEXACT, LB_SELECTSTRING, LB_GETITEMDATA, LB_SETITEMDATA, LBS_SORT};
constexpr ItemMessages kComboMsgs{CB_ADDSTRING,  CB_INSERTSTRING,  CB_DELETESTRING,   CB_RESETCONTENT, CB_SETCURSEL,
                                  CB_GETCURSEL,  CB_GETLBTEXT,     CB_GETLBTEXTLEN,   CB_GETCOUNT,     CB_FINDSTRING,
                                  CB_FINDSTRINGEXACT, CB_SELECTSTRING, CB_GETITEMDATA, CB_SETITEMDATA, CBS_SORT};

// Mirrors an insertion into the item store. Signals are blocked because an insertion can move Qt's
// current row, which would otherwise be reported as a user's choice.
void WidgetInsert(HWND h, int index, const std::string& text) {
  if (auto* l = Widget<QListWidget>(h)) {
    const QSignalBlocker block(l);
    l->insertItem(index, WinToQString(text.c_str()));
  } else if (auto* c = Widget<QComboBox>(h)) {
    const QSignalBlocker block(c);
    c->insertItem(index, WinToQString(text.c_str()));
  }
}
void WidgetRemove(HWND h, int index) {
  if (auto* l = Widget<QListWidget>(h)) {
    const QSignalBlocker block(l);
    // takeItem only detaches the item and hands its ownership to the caller, so it has to be
    // deleted here.
    delete l->takeItem(index);
  } else if (auto* c = Widget<QComboBox>(h)) {
    const QSignalBlocker block(c);
    c->removeItem(index);
  }
}
void WidgetClear(HWND h) {
  if (auto* l = Widget<QListWidget>(h)) {
    const QSignalBlocker block(l);
    l->clear();
  } else if (auto* c = Widget<QComboBox>(h)) {
    const QSignalBlocker block(c);
    c->clear();
  }
}
void WidgetSetCurrent(HWND h, int index) {
  if (auto* l = Widget<QListWidget>(h)) {
    const QSignalBlocker block(l);
    // The selection model is a separate object with its own signals, so blocking the list widget
    // alone does not silence it.
    const QSignalBlocker blockSel(l->selectionModel());
    if (index < 0) {
      // The current row and the selection are separate things in Qt; both are cleared so that no
      // row stays highlighted.
      l->clearSelection();
      l->setCurrentRow(-1);
    } else {
      l->setCurrentRow(index);
      l->scrollToItem(l->item(index));
    }
  } else if (auto* c = Widget<QComboBox>(h)) {
    const QSignalBlocker block(c);
    c->setCurrentIndex(index);
  }
}

// Returns false for a message that is not in the table, and the caller then goes on with its own
// cases. Otherwise the answer is in *out, errors included: "return *out = LB_ERR, true" means
// handled, but failed. LB_ERR and CB_ERR are both -1, so one constant serves both classes.
bool ItemMessage(HWND h, const ItemMessages& m, UINT msg, WPARAM wp, LPARAM lp, LRESULT* out) {
  ControlState& s = St(h);
  const int n = int(s.items.size());
  const int index = int(wp);
  // lp is a string only for the add, insert and find messages. For the others it is a buffer or
  // item data, and this pointer is not read.
  const char* text = lp ? reinterpret_cast<const char*>(lp) : "";
  if (msg == m.add || msg == m.insert) {
    int at;
    // Adding respects the sort style, while inserting uses the given index even in a sorted box.
    // An insert index of -1 appends, and an index equal to n is still valid.
    if (msg == m.add) at = (StyleOf(h) & m.sortStyle) ? SortedPosition(s.items, text) : n;
    else if (index == -1) at = n;
    else if (index < 0 || index > n) return *out = LB_ERR, true;
    else at = index;
    s.items.insert(s.items.begin() + at, ListItem{text, 0});
    // Keeps the same item selected: with cur = 2, an insertion at 1 or at 2 moves it to 3. With no
    // selection cur is -1 and stays so.
    if (s.cur >= at) ++s.cur;
    WidgetInsert(h, at, text);
    *out = at;
    return true;
  }
  if (msg == m.del) {
    if (index < 0 || index >= n) return *out = LB_ERR, true;
    s.items.erase(s.items.begin() + index);
    // Deleting the selected item leaves nothing selected; deleting one before it moves the index
    // down by one.
    if (s.cur == index) s.cur = -1;
    else if (s.cur > index) --s.cur;
    WidgetRemove(h, index);
    // Qt may choose a neighbour as the current row after a removal, so the stored choice is
    // applied again.
    WidgetSetCurrent(h, s.cur);
    *out = n - 1;
    return true;
  }
  if (msg == m.reset) {
    s.items.clear();
    s.cur = -1;
    WidgetClear(h);
    *out = 0;
    return true;
  }
  if (msg == m.setCur) {
    // An index out of range, including -1, clears the selection and also makes the message return
    // LB_ERR.
    s.cur = index >= 0 && index < n ? index : -1;
    WidgetSetCurrent(h, s.cur);
    *out = s.cur < 0 ? LB_ERR : s.cur;
    return true;
  }
  if (msg == m.getCur) return *out = s.cur < 0 ? LB_ERR : s.cur, true;
  if (msg == m.count) return *out = n, true;
  if (msg == m.getText || msg == m.getTextLen) {
    if (index < 0 || index >= n) return *out = LB_ERR, true;
    const std::string& t = s.items[std::size_t(index)].text;
    // The message carries no buffer size, so the sender must provide room for the length reported
    // by the text length message plus the terminator copied here.
    if (msg == m.getText && lp) std::memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
    *out = LRESULT(t.size());
    return true;
  }
  if (msg == m.find || msg == m.findExact || msg == m.select) {
    // wp is the index to search after, with -1 for the start of the list. Only the select message
    // changes the selection, and a failed search leaves it as it was.
    const int found = n ? FindItem(s.items, index, text, msg == m.findExact) : -1;
    if (msg == m.select && found >= 0) {
      s.cur = found;
      WidgetSetCurrent(h, found);
    }
    *out = found < 0 ? LB_ERR : found;
    return true;
  }
  if (msg == m.getData || msg == m.setData) {
    if (index < 0 || index >= n) return *out = LB_ERR, true;
    if (msg == m.setData) {
      s.items[std::size_t(index)].data = lp;
      *out = 0;
    } else {
      *out = s.items[std::size_t(index)].data;
    }
    return true;
  }
  return false;
}

QWidget* MakeListBox(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent) {
  const DWORD style = DWORD(cs.style);
  auto* l = new QListWidget(parent);
  // Sorting is done in ItemMessage. If Qt sorted the rows too, they would no longer match the
  // indexes in ControlState::items.
  l->setSortingEnabled(false);
  l->setUniformItemSizes(true);
  l->setSelectionMode((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? QAbstractItemView::ExtendedSelection
                                                                      : QAbstractItemView::SingleSelection);
  l->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (!(style & WS_BORDER) && !(cs.dwExStyle & WS_EX_CLIENTEDGE)) l->setFrameShape(QFrame::NoFrame);
  QObject::connect(l, &QListWidget::currentRowChanged, [hwnd](int row) {
    if (!IsWindow(hwnd)) return;
    // The stored selection is updated first and regardless of LBS_NOTIFY, so LB_GETCURSEL is right
    // inside the handler and for boxes that do not notify.
    St(hwnd).cur = row;
    if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_SELCHANGE);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, [hwnd](QListWidgetItem*) {
    if (IsWindow(hwnd) && (StyleOf(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, LBN_DBLCLK);
  });
  return l;
}

LRESULT ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  // The shared item messages are tried first; what remains below concerns scrolling, multiple
  // selection and focus.
  if (ItemMessage(h, kListBoxMsgs, msg, wp, lp, &r)) return r;
  auto* l = Widget<QListWidget>(h);
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_GETTOPINDEX:
      // When no item lies at the top left corner, row() yields -1, which std::max turns into 0.
      return l && l->count() ? std::max(0, l->row(l->itemAt(0, 0))) : 0;
    case LB_SETTOPINDEX:
      if (!l || int(wp) < 0 || int(wp) >= l->count()) return LB_ERR;
      l->scrollToItem(l->item(int(wp)), QAbstractItemView::PositionAtTop);
      return 0;
    case LB_GETSEL:
      if (!l || int(wp) < 0 || int(wp) >= l->count()) return LB_ERR;
      return l->item(int(wp))->isSelected() ? 1 : 0;
    // Here wp is the new state and lp the index, with -1 for all items. An index out of range
    // changes nothing.
    case LB_SETSEL:
      if (l) {
        const QSignalBlocker block(l);
        if (int(lp) == -1) {
          for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(wp != 0);
        } else if (int(lp) >= 0 && int(lp) < l->count()) {
          l->item(int(lp))->setSelected(wp != 0);
        }
      }
      return 0;
    case LB_GETSELCOUNT:
      return l ? LRESULT(l->selectedItems().size()) : 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return FocusChanged(h, msg, wp, lp, LBN_SETFOCUS, LBN_KILLFOCUS);
    case WM_NCDESTROY:
      Forget(h);
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

QWidget* MakeCombo(HWND hwnd, const CREATESTRUCT&, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setEditable(false);
  c->setMaxVisibleItems(12);
  // Unlike currentIndexChanged, activated is emitted for user choices only, and also when the same
  // item is picked again.
  QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [hwnd](int index) {
    if (!IsWindow(hwnd)) return;
    St(hwnd).cur = index;
    // The pop-up list is Qt's own window: a choice made there is reported through the queue.
    const WPARAM wp = MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), WORD(CBN_SELCHANGE));
    if (WinReplaying()) SendMessage(GetParent(hwnd), WM_COMMAND, wp, reinterpret_cast<LPARAM>(hwnd));
    else PostMessage(GetParent(hwnd), WM_COMMAND, wp, reinterpret_cast<LPARAM>(hwnd));
  });
  return c;
}

LRESULT ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (ItemMessage(h, kComboMsgs, msg, wp, lp, &r)) return r;
  switch (msg) {
    case WM_CREATE: {
      // The template's height includes the drop-down list: the window is the field only.
      RECT rc;
      GetClientRect(h, &rc);
      // The field is the font height plus 8 pixels, but never taller than the window already is.
      // With a 16 pixel font a 100 pixel template shrinks to 24, while one of 20 stays 20.
      const int field = std::min<int>(rc.bottom, QFontMetrics(WinQFont(GetStockObject(ANSI_VAR_FONT))).height() + 8);
      SetWindowPos(h, nullptr, 0, 0, rc.right, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case CB_SHOWDROPDOWN:
      if (auto* c = Widget<QComboBox>(h)) {
        if (wp) c->showPopup();
        else c->hidePopup();
      }
      return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return FocusChanged(h, msg, wp, lp, CBN_SETFOCUS, CBN_KILLFOCUS);
    case WM_NCDESTROY:
      Forget(h);
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// ---- Scroll bar controls ----

void ShowScroll(HWND h) {
  ControlState& s = St(h);
  if (auto* b = Widget<QScrollBar>(h)) {
    const QSignalBlocker block(b);
    // In a SCROLLINFO range max is the last unit shown, not the last position. With 0 to 99 and a
    // page of 10 the thumb can reach 90, where units 90 to 99 are visible. A page larger than the
    // range leaves only min.
    const int qmax = s.page ? std::max(s.min, s.max - int(s.page) + 1) : s.max;
    b->setRange(s.min, qmax);
    // The page can be 0 here, so the step is raised to at least 1.
    b->setPageStep(std::max(1, int(s.page)));
    b->setValue(s.pos);
    b->setSliderPosition(s.pos);
  }
}

int ClampScroll(const ControlState& s, int pos) {
  // Must use the same upper limit as ShowScroll, or the stored position and the thumb would drift
  // apart.
  const int hi = s.page ? std::max(s.min, s.max - int(s.page) + 1) : s.max;
  // std::clamp requires its lower bound not to exceed the upper, so the two are put in order first
  // in case the program gives min greater than max.
  return std::clamp(pos, std::min(s.min, hi), std::max(s.min, hi));
}

QWidget* MakeScrollBar(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent) {
  auto* b = new QScrollBar((cs.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  b->setTracking(true);
  QObject::connect(b, &QAbstractSlider::actionTriggered, [hwnd, b](int action) {
    if (!IsWindow(hwnd)) return;
    const int pos = St(hwnd).pos;
    // Qt emits actionTriggered after moving sliderPosition but before adopting it as the value.
    // The wanted position is read here, because the next line takes the move back. The thumb moves
    // for good when the parent answers with a new position.
    const int track = b->sliderPosition();
    b->setSliderPosition(pos);  // only the program moves the thumb
    if (!WinReplaying()) return;  // Qt's own auto-repeat: not a user message
    int code = -1;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
      default: break;
    }
    // Actions without a scroll code are not reported.
    if (code < 0) return;
    const UINT msg = (StyleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // Only thumb tracking carries a position, cut to 16 bits; the other codes send 0 and leave the
    // parent to work out the new position.
    SendMessage(GetParent(hwnd), msg, MAKEWPARAM(WORD(code), WORD(code == SB_THUMBTRACK ? track : 0)),
                reinterpret_cast<LPARAM>(hwnd));
  });
  QObject::connect(b, &QAbstractSlider::sliderReleased, [hwnd, b] {
    if (!IsWindow(hwnd) || !WinReplaying()) return;
    const UINT msg = (StyleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // Reports where the thumb was dropped. The line after it shows the stored position, which the
    // parent may have changed while handling this message; if it did not, the thumb goes back.
    SendMessage(GetParent(hwnd), msg, MAKEWPARAM(WORD(SB_THUMBPOSITION), WORD(b->sliderPosition())),
                reinterpret_cast<LPARAM>(hwnd));
    b->setSliderPosition(St(hwnd).pos);
  });
  return b;
}

LRESULT ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ControlState& s = St(h);
  switch (msg) {
    case WM_MOUSEWHEEL:  // the bar moves only when its owner moves it
      return SendMessage(GetParent(h), msg, wp, lp);
    case WM_CREATE:
      s.min = 0;
      s.max = 100;
      s.pos = 0;
      ShowScroll(h);
      return 0;
    case SBM_SETPOS: {
      const int old = s.pos;
      s.pos = ClampScroll(s, int(wp));
      ShowScroll(h);
      return old;
    }
    case SBM_GETPOS:
      return s.pos;
    case SBM_SETRANGE:
      s.min = int(wp);
      s.max = int(lp);
      // A new range may leave the old position outside it, so it is clamped again before being
      // shown.
      s.pos = ClampScroll(s, s.pos);
      ShowScroll(h);
      return 0;
    case SBM_GETRANGE:
      if (wp) *reinterpret_cast<int*>(wp) = s.min;
      if (lp) *reinterpret_cast<int*>(lp) = s.max;
      return 0;
    case SBM_SETSCROLLINFO: {
      const auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
      if (!si) return s.pos;
      if (si->fMask & SIF_RANGE) {
        s.min = si->nMin;
        s.max = si->nMax;
      }
      if (si->fMask & SIF_PAGE) s.page = si->nPage;
      if (si->fMask & SIF_POS) s.pos = si->nPos;
      // Clamped once after all fields are taken over, so the position is judged by the new range
      // and page. With 0 to 99, a page of 10 and position 95, the result is 90.
      s.pos = ClampScroll(s, s.pos);
      ShowScroll(h);
      return s.pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lp);
      if (!si) return FALSE;
      if (si->fMask & SIF_RANGE) {
        si->nMin = s.min;
        si->nMax = s.max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = s.page;
      if (si->fMask & SIF_POS) si->nPos = s.pos;
      if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = Widget<QScrollBar>(h) ? Widget<QScrollBar>(h)->sliderPosition() : s.pos;
      return TRUE;
    }
    case WM_LBUTTONUP: {
      // DefWindowProc comes first so that the widget handles the release and sends
      // SB_THUMBPOSITION before SB_ENDSCROLL closes the sequence.
      const LRESULT res = DefWindowProc(h, msg, wp, lp);
      const UINT m = (StyleOf(h) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
      SendMessage(GetParent(h), m, MAKEWPARAM(WORD(SB_ENDSCROLL), 0), reinterpret_cast<LPARAM>(h));
      return res;
    }
    case WM_NCDESTROY:
      Forget(h);
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// ---- Up-down controls ----

bool ParseInt(const std::string& text, int* out) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  long long v = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    v = v * 10 + (text[i] - '0');
    if (v > 0x7FFFFFFFLL) return false;
  }
  if (!digits) return false;
  *out = int(neg ? -v : v);
  return true;
}

// The range of an up-down control may run backwards (min above max), so the bounds are ordered
// before clamping.
int ClampUpDown(const ControlState& s, int pos) {
  return std::clamp(pos, std::min(s.min, s.max), std::max(s.min, s.max));
}

void WriteBuddy(HWND h) {
  ControlState& s = St(h);
  // Only a control with UDS_SETBUDDYINT writes to its buddy; otherwise the parent has to show the
  // value.
  if (s.buddy && IsWindow(s.buddy) && (StyleOf(h) & UDS_SETBUDDYINT))
    SetWindowText(s.buddy, std::to_string(s.pos).c_str());  // the edit sends EN_CHANGE
}

// The position as the buddy shows it (typed digits count), else the stored one.
int CurrentUpDown(HWND h, bool* error) {
  ControlState& s = St(h);
  int v = s.pos;
  bool ok = true;
  // A number typed by the user counts without being stored or clamped here. If the text cannot be
  // read as a number, *error is set and the last stored position is returned.
  if (s.buddy && IsWindow(s.buddy) && (StyleOf(h) & UDS_SETBUDDYINT)) ok = ParseInt(TextOf(s.buddy), &v);
  if (error) *error = !ok;
  return ok ? v : s.pos;
}

// Performs one arrow click: asks the parent with UDN_DELTAPOS, moves the position, updates the
// buddy and then sends the scroll message.
void StepUpDown(HWND h, bool up) {
  if (!IsWindow(h) || !IsWindowEnabled(h)) return;
  ControlState& s = St(h);
  const int cur = CurrentUpDown(h, nullptr);
  // "Up" moves towards max, whichever way the range runs. With 0 to 100 it adds 1; with min = 100
  // and max = 0 it subtracts 1.
  const int delta = (s.max >= s.min) == up ? 1 : -1;
  NMUPDOWN nm;
  nm.hdr.code = UDN_DELTAPOS;
  nm.iPos = cur;
  nm.iDelta = delta;
  if (NotifyParentHdr(h, &nm.hdr)) return;  // the parent refused the step
  // Uses the delta from the structure and not the local one, because the parent may have changed
  // it while handling UDN_DELTAPOS.
  int next = cur + nm.iDelta;
  const int lo = std::min(s.min, s.max), hi = std::max(s.min, s.max);
  if (StyleOf(h) & UDS_WRAP) {
    // With a range of 0 to 100, stepping up from 100 gives 101, which wraps to 0, and stepping
    // down from 0 wraps to 100.
    if (next > hi) next = lo;
    if (next < lo) next = hi;
  }
  // Without wrapping this stops at the ends. It also brings back a typed number that lay outside
  // the range.
  s.pos = std::clamp(next, lo, hi);
  // The buddy is written before the scroll message, so a handler that reads the field finds the
  // new number.
  WriteBuddy(h);
  const UINT msg = (StyleOf(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  SendMessage(GetParent(h), msg, MAKEWPARAM(WORD(SB_THUMBPOSITION), WORD(s.pos)), reinterpret_cast<LPARAM>(h));
}

QWidget* MakeUpDown(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const bool horz = cs.style & UDS_HORZ;
  auto* up = new QToolButton(box);
  auto* down = new QToolButton(box);
  up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
  down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
  for (QToolButton* b : {up, down}) {
    // Clicking an arrow must not take the keyboard focus away from the edit beside it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Each click makes one step; holding the button down does not repeat.
    b->setAutoRepeat(false);
  }
  up->setObjectName("up");
  down->setObjectName("down");
  layout->addWidget(up);
  layout->addWidget(down);
  // The widget outliving its window is not a concern here, because StepUpDown checks the handle
  // itself.
  QObject::connect(up, &QToolButton::clicked, [hwnd] { StepUpDown(hwnd, true); });
  QObject::connect(down, &QToolButton::clicked, [hwnd] { StepUpDown(hwnd, false); });
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

void AttachBuddy(HWND h, HWND buddy) {
  // Stored before the checks below, so a buddy that is not aligned still exchanges its number with
  // the control.
  St(h).buddy = buddy;
  // Alignment works in the parent's coordinates, so it is meaningful only when both windows share
  // the same parent.
  if (!buddy || !IsWindow(buddy) || GetParent(buddy) != GetParent(h)) return;
  const DWORD style = StyleOf(h);
  if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  RECT b = ChildRectInParent(buddy);
  RECT me;
  GetWindowRect(h, &me);
  const int w = std::max<int>(8, me.right - me.left);
  if (style & UDS_ALIGNRIGHT) {
    // The control takes its width out of the buddy's right end. With a buddy from 10 to 110 and w
    // = 16, the buddy becomes 84 wide and the control starts at 94. Each aligned attachment takes
    // that width again.
    MoveWindow(buddy, b.left, b.top, std::max<int>(0, b.right - b.left - w), b.bottom - b.top, TRUE);
    MoveWindow(h, b.right - w, b.top, w, b.bottom - b.top, TRUE);
  } else {
    MoveWindow(buddy, b.left + w, b.top, std::max<int>(0, b.right - b.left - w), b.bottom - b.top, TRUE);
    MoveWindow(h, b.left, b.top, w, b.bottom - b.top, TRUE);
  }
}

LRESULT UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ControlState& s = St(h);
  switch (msg) {
    case WM_MOUSEWHEEL:  // steps only by its arrows and keys
      return SendMessage(GetParent(h), msg, wp, lp);
    case WM_CREATE:
      s.min = 0;  // "up" means more
      s.max = 100;
      s.pos = 0;
      return 0;
    case UDM_SETRANGE:
      // The low word is the maximum and the high word the minimum. The SHORT casts restore the
      // sign, so 0xFFFF is read as -1. UDM_GETRANGE packs them the same way.
      s.max = SHORT(LOWORD(std::uintptr_t(lp)));
      s.min = SHORT(HIWORD(std::uintptr_t(lp)));
      return 0;
    case UDM_SETRANGE32:
      s.min = int(wp);
      s.max = int(lp);
      return 0;
    case UDM_GETRANGE:
      return LRESULT(MAKELONG(WORD(s.max), WORD(s.min)));
    case UDM_GETRANGE32:
      if (wp) *reinterpret_cast<int*>(wp) = s.min;
      if (lp) *reinterpret_cast<int*>(lp) = s.max;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = s.pos;
      // UDM_SETPOS carries a signed 16-bit position in the low word, while UDM_SETPOS32 uses the
      // whole value. The result is the previously stored position, not a number typed in the
      // buddy.
      s.pos = ClampUpDown(s, msg == UDM_SETPOS ? SHORT(LOWORD(std::uintptr_t(lp))) : int(lp));
      WriteBuddy(h);
      return old;
    }
    case UDM_GETPOS: {
      bool error = false;
      const int v = CurrentUpDown(h, &error);
      // The high word is 1 when the buddy's text is not a number; the low word then holds the last
      // stored position.
      return LRESULT(MAKELONG(WORD(v), WORD(error ? 1 : 0)));
    }
    case UDM_GETPOS32: {
      bool error = false;
      const int v = CurrentUpDown(h, &error);
      if (lp) *reinterpret_cast<BOOL*>(lp) = error ? TRUE : FALSE;
      return v;
    }
    case UDM_SETBUDDY: {
      // Saved first because AttachBuddy overwrites the same state entry that s refers to.
      HWND old = s.buddy;
      AttachBuddy(h, reinterpret_cast<HWND>(wp));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s.buddy);
    case WM_NCDESTROY:
      Forget(h);
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

void Register(const char* name, WNDPROC proc, WidgetFactory factory, bool background) {
  WNDCLASS wc;
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive; the button and static procedures both handle
  // it.
  wc.style = CS_DBLCLKS | CS_PARENTDC;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  if (background) wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  WinRegisterControlClass(wc, factory);
}

}  // namespace

void RegisterControlClasses() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a nested call made during them returns at once and does not
  // register twice.
  done = true;
  EnsureApp();
  Register("BUTTON", ButtonProc, MakeButton, true);
  Register("STATIC", StaticProc, MakeStatic, true);
  Register("EDIT", EditProc, MakeEdit, false);
  Register("LISTBOX", ListBoxProc, MakeListBox, false);
  Register("COMBOBOX", ComboProc, MakeCombo, false);
  Register("SCROLLBAR", ScrollBarProc, MakeScrollBar, false);
  Register(UPDOWN_CLASS, UpDownProc, MakeUpDown, false);
  RegisterListViewClass();
  RegisterDialogClass();
}

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst,
                         HWND buddy, int upper, int lower, int pos) {
  RegisterControlClasses();
  HWND h = CreateWindowEx(0, UPDOWN_CLASS, "", style, x, y, cx, cy, parent,
                          reinterpret_cast<HMENU>(std::intptr_t(id)), inst, nullptr);
  if (!h) return nullptr;
  // The order matters. WM_CREATE has set the range to 0 to 100, so a position of 500 sent before
  // the real range would be cut to 100. The buddy is attached before the position so that
  // UDM_SETPOS32 also writes the number into it.
  SendMessage(h, UDM_SETRANGE32, WPARAM(lower), LPARAM(upper));
  if (buddy) SendMessage(h, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessage(h, UDM_SETPOS32, 0, LPARAM(pos));
  return h;
}
