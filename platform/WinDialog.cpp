// The dialog manager: templates to windows in dialog units, modal and modeless dialogs,
// DefDlgProc, IsDialogMessage and the dialog-item helpers.
#include "platform/WinDialog.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinControlsInternal.h"
#include "platform/WinGdi.h"
#include "platform/WinGdiInternal.h"
#include "platform/WinLog.h"
#include "platform/WinSound.h"

using namespace winlayer;

namespace {

// Per-dialog state, shared by MakeDialog, DefDlgProc and the modal loop. It is held through
// shared_ptr because a dialog procedure may destroy its window while one of them is still using
// the state.
struct DialogData {
  DLGPROC proc = nullptr;
  const DialogTemplate* tpl = nullptr;
  INT_PTR result = 0;
  // Set by EndDialog, or by WM_NCDESTROY when the window goes without it. RunModal hands the
  // address of this flag to the modal loop.
  bool ended = false;
  bool modal = false;
  // Control id of the default push button, 0 when there is none.
  int defId = 0;
  // Child that had the focus when the dialog was last deactivated. It may have been destroyed
  // since, so RestoreFocus checks it before use.
  HWND lastFocus = nullptr;
  int baseX = 6, baseY = 13;
  std::vector<HWND> order;  // controls in template order
};

// Keyed by window handle. MakeDialog adds an entry once the window exists and WM_NCDESTROY removes
// it, so a lookup can fail at both ends of a window's life.
std::map<std::uintptr_t, std::shared_ptr<DialogData>> g_dialogs;
// Non-owning pointers, at most one per template id.
std::vector<const DialogTemplate*> g_templates;
DialogInitHook g_initHook;

std::shared_ptr<DialogData> DataOf(HWND h) {
  auto it = g_dialogs.find(reinterpret_cast<std::uintptr_t>(h));
  return it == g_dialogs.end() ? nullptr : it->second;
}

// Rounded v * num / den, as the dialog units are converted.
int MulDivRound(int v, int num, int den) {
  // Halves round away from zero, the same for both signs: 7 * 6 / 4 is 10.5 and gives (42 + 2) / 4
  // = 11, while -7 gives -11. The product is formed in 64 bits so that it cannot overflow an int.
  const long long p = (long long)v * num;
  return int(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
}

// The base units of the pinned dialog font, measured as the text calls measure it.
void BaseUnits(int* cx, int* cy) {
  // Measured once and kept for the life of the process, so every dialog is laid out with the same
  // units.
  static int bx = 0, by = 0;
  if (!bx) {
    const QFontMetrics fm(WinQFont(GetStockObject(ANSI_VAR_FONT)));
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average width of the 52 letters, rounded: a width of 338 gives 338 / 26 = 13, then (13 + 1)
    // / 2 = 7 for an average of 6.5. The floor of 1 keeps the units usable and also marks the
    // cache as filled.
    bx = std::max(1, (width / 26 + 1) / 2);
    TEXTMETRIC tm;
    winlayer::TextMetricsOf(GetStockObject(ANSI_VAR_FONT), &tm);
    by = std::max(1, int(tm.tmHeight));
  }
  *cx = bx;
  *cy = by;
}

// Climbs out of child windows, so a control or child pane passed as owner is replaced by the
// window that contains it. Null stays null.
HWND TopLevelOf(HWND h) {
  while (h && (StyleOf(h) & WS_CHILD) && GetParent(h)) h = GetParent(h);
  return h;
}

bool ClassIs(HWND h, const char* name) {
  char buf[64] = "";
  GetClassName(h, buf, sizeof buf);
  return EqualNoCase(buf, name);
}

bool Usable(HWND h) { return IsWindow(h) && IsWindowVisible(h) && IsWindowEnabled(h); }

// Passing the message lets a control answer for that particular key; a null message asks for its
// general kind. No window gives 0, meaning no special wishes.
LRESULT DlgCode(HWND h, MSG* m) {
  return h ? SendMessage(h, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LPARAM>(m)) : 0;
}

void FocusControl(HWND ctl) {
  if (!ctl) return;
  SetFocus(ctl);
  // Selects the whole text, so that typing replaces it. Only controls that report DLGC_HASSETSEL
  // are sent this.
  if (DlgCode(ctl, nullptr) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, -1);
}

// Does nothing when the focus is already on the dialog or inside it. Otherwise it goes to the
// remembered control if that is still a child, else to the first tab stop. Plain SetFocus is used,
// so an edit control is not sent a new selection as FocusControl would do.
void RestoreFocus(HWND dlg, DialogData& d) {
  HWND f = GetFocus();
  if (f && (f == dlg || IsChild(dlg, f))) return;
  HWND target = d.lastFocus && IsWindow(d.lastFocus) && IsChild(dlg, d.lastFocus) ? d.lastFocus
                                                                                    : GetNextDlgTabItem(dlg, nullptr, FALSE);
  if (target) SetFocus(target);
}

// Clicks a control reached by its mnemonic: buttons are pressed, a label moves the focus on.
bool Mnemonic(HWND dlg, char ch) {
  ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (!ch) return false;
  // A copy of the order, so the messages sent below cannot disturb the iteration even if they
  // create or destroy controls.
  std::vector<HWND> order = DialogControlOrder(dlg);
  for (std::size_t i = 0; i < order.size(); ++i) {
    HWND c = order[i];
    if (!IsWindow(c) || !IsWindowVisible(c)) continue;
    const bool isStatic = ClassIs(c, "STATIC");
    // With SS_NOPREFIX an ampersand is plain text, so such a label has no mnemonic.
    if (isStatic && (StyleOf(c) & SS_NOPREFIX)) continue;
    if (!isStatic && !ClassIs(c, "BUTTON")) continue;
    if (MnemonicOf(TextOf(c)) != ch) continue;
    const LRESULT code = DlgCode(c, nullptr);
    if (isStatic || (code & DLGC_STATIC)) {  // a label or a group box: the next control
      for (std::size_t k = i + 1; k < order.size(); ++k)
        if (Usable(order[k]) && !(DlgCode(order[k], nullptr) & DLGC_STATIC)) {
          FocusControl(order[k]);
          break;
        }
      // The key counts as used even when no usable control follows the label.
      return true;
    }
    // A disabled button still consumes its mnemonic, so the search does not go on to a later
    // control with the same letter.
    if (!IsWindowEnabled(c)) return true;
    // Push buttons are clicked without taking the focus; check boxes and radio buttons take it
    // first.
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) SetFocus(c);
    SendMessage(c, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

// Builds the window hidden, adds the controls, runs WM_INITDIALOG and the init hook, and only then
// shows it. Calls along the way can run code that destroys the dialog, hence the repeated IsWindow
// checks. Returns null if there is no template, the window cannot be made, or it is gone before
// the end.
HWND MakeDialog(HINSTANCE inst, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  if (!t) return nullptr;
  RegisterControlClasses();
  int bx, by;
  BaseUnits(&bx, &by);
  HWND ownerTop = TopLevelOf(owner);
  // Visibility is held back so that the dialog does not appear before its controls exist and are
  // initialised.
  DWORD style = t->style & ~WS_VISIBLE;
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_POPUP;
  // The template gives the client size, and the frame is added around it. With base units 6 and
  // 13, a 200 by 100 template has a client area of 300 by 163 pixels (162.5 rounded up).
  RECT wr{0, 0, MulDivRound(t->cx, bx, 4), MulDivRound(t->cy, by, 8)};
  AdjustWindowRectEx(&wr, style, FALSE, t->exStyle);
  const int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
  POINT origin{0, 0};
  // Template positions are relative to the owner's client area, unless DS_ABSALIGN makes them
  // screen positions.
  if (ownerTop && !(t->style & DS_ABSALIGN)) ClientToScreen(ownerTop, &origin);
  int x = origin.x + MulDivRound(t->x, bx, 4), y = origin.y + MulDivRound(t->y, by, 8);
  // Centring replaces the template position altogether and uses the screen, not the owner.
  if (t->style & DS_CENTER) {
    x = (GetSystemMetrics(SM_CXSCREEN) - ww) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - wh) / 2;
  }
  HWND dlg = CreateWindowEx(t->exStyle, t->className && *t->className ? t->className : WC_DIALOG,
                            t->caption ? t->caption : "", style, x, y, ww, wh, ownerTop, nullptr, inst, nullptr);
  if (!dlg) {
    PlatformLog(("dialog " + std::to_string(t->id) + " could not be made").c_str());
    return nullptr;
  }
  auto d = std::make_shared<DialogData>();
  d->proc = proc;
  d->tpl = t;
  d->modal = modal;
  d->baseX = bx;
  d->baseY = by;
  // Registered only after CreateWindowEx returns, so DefDlgProc finds no data for messages sent
  // during creation and does not pass them to the dialog procedure.
  g_dialogs[reinterpret_cast<std::uintptr_t>(dlg)] = d;
  HFONT font = GetStockObject(ANSI_VAR_FONT);
  SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (std::size_t i = 0; i < t->count; ++i) {
    const DialogItem& it = t->items[i];
    const DWORD cs = it.style | WS_CHILD | WS_VISIBLE;
    HWND c = CreateWindowEx(it.exStyle, it.className, it.text ? it.text : "", cs, MulDivRound(it.x, bx, 4),
                            MulDivRound(it.y, by, 8), MulDivRound(it.cx, bx, 4), MulDivRound(it.cy, by, 8), dlg,
                            reinterpret_cast<HMENU>(std::intptr_t(it.id)), inst, nullptr);
    if (!IsWindow(dlg)) return nullptr;
    // A control that fails is logged and left out; the rest of the dialog is still built.
    if (!c) {
      PlatformLog(("dialog " + std::to_string(t->id) + ": control " + std::to_string(it.id) + " of class " +
                   (it.className ? it.className : "?") + " could not be made")
                      .c_str());
      continue;
    }
    SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The buddy is the control made just before this one. This must run before the push_back
    // below, while order.back() is still that control.
    if (EqualNoCase(it.className ? it.className : "", UPDOWN_CLASS) && (it.style & UDS_AUTOBUDDY) &&
        !d->order.empty())
      SendMessage(c, UDM_SETBUDDY, reinterpret_cast<WPARAM>(d->order.back()), 0);
    // If the template has several default buttons, the last one wins.
    if (EqualNoCase(it.className ? it.className : "", "BUTTON") && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      d->defId = it.id;
    d->order.push_back(c);
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  const LRESULT focus = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  if (g_initHook) g_initHook(dlg, t);
  if (!IsWindow(dlg)) return nullptr;
  // EndDialog may already have been called during WM_INITDIALOG, and then the dialog is never
  // shown. A modal dialog is shown even if its template lacks WS_VISIBLE, since the user has to
  // answer it.
  if (!d->ended && (modal || (t->style & WS_VISIBLE))) {
    ShowWindow(dlg, SW_SHOW);
    if (!IsWindow(dlg)) return nullptr;
  }
  // A nonzero answer to WM_INITDIALOG leaves the focus to be set here; zero means the procedure
  // has placed it itself.
  if (focus && first && IsWindow(first) && IsWindowVisible(dlg)) FocusControl(first);
  return dlg;
}

// Returns the value given to EndDialog, or -1 when the dialog could not be made or was destroyed
// during its initialisation. If it is destroyed later without EndDialog, the result is still the
// initial 0.
INT_PTR RunModal(HINSTANCE inst, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param) {
  HWND ownerTop = TopLevelOf(owner);
  HWND dlg = MakeDialog(inst, t, owner, proc, param, true);
  if (!dlg) return -1;
  // This reference keeps the ended flag alive for the loop after WM_NCDESTROY has removed the map
  // entry.
  std::shared_ptr<DialogData> d = DataOf(dlg);
  if (!d) return -1;
  // Skipped when the procedure ended the dialog during WM_INITDIALOG; the result is then already
  // set.
  if (!d->ended)
    WinModalLoop(ownerTop, &d->ended, [dlg](MSG& m) { return IsWindow(dlg) && IsDialogMessage(dlg, &m) != 0; });
  // The loop has enabled the owner again (unless it was disabled before) before the dialog goes.
  const INT_PTR result = d->result;
  if (IsWindow(dlg)) {
    ShowWindow(dlg, SW_HIDE);
    DestroyWindow(dlg);
  }
  if (ownerTop && IsWindow(ownerTop) && IsWindowVisible(ownerTop)) SetActiveWindow(ownerTop);
  return result;
}

// Handles what the dialog procedure left unanswered. The data is null for a window of this class
// that has no entry, so each case that needs it checks first.
LRESULT DialogDefault(HWND h, UINT msg, WPARAM wp, LPARAM lp, DialogData* d) {
  switch (msg) {
    // Closing is turned into a Cancel command and does not destroy the window here; the procedure
    // decides by handling IDCANCEL. The command is sent even without a Cancel button, with a null
    // control handle.
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(h, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID:
      return d && d->defId ? LRESULT(MAKELONG(WORD(d->defId), DC_HASDEFID)) : 0;
    case DM_SETDEFID: {
      if (!d) return FALSE;
      auto restyle = [h](int id, DWORD type) {
        HWND b = GetDlgItem(h, id);
        if (!b || !ClassIs(b, "BUTTON")) return;
        const DWORD cur = StyleOf(b) & BS_TYPEMASK;
        // Only plain and default push buttons are switched, so a check box or radio button with
        // this id keeps its type.
        if (cur == BS_PUSHBUTTON || cur == BS_DEFPUSHBUTTON) SendMessage(b, BM_SETSTYLE, type, TRUE);
      };
      // The old default loses its look before the new one gains it, so two buttons are not drawn
      // as default.
      if (d->defId && d->defId != int(wp)) restyle(d->defId, BS_PUSHBUTTON);
      d->defId = int(wp);
      restyle(d->defId, BS_DEFPUSHBUTTON);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // A nonzero low word of lp means wp is the control itself; otherwise wp only gives the
      // direction, nonzero for backwards.
      HWND target = LOWORD(std::uintptr_t(lp)) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(h, GetFocus(), wp != 0);
      if (target && IsChild(h, target)) FocusControl(target);
      return 0;
    }
    case WM_ACTIVATE:
      if (!d) break;
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(h, f)) d->lastFocus = f;
      } else {
        RestoreFocus(h, *d);
      }
      return 0;
    case WM_SETFOCUS:
      if (d) RestoreFocus(h, *d);
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NCDESTROY:
      // Stops a modal loop whose window was destroyed without EndDialog. The data outlives the
      // erase below because DefDlgProc holds its own reference.
      if (d) d->ended = true;
      g_dialogs.erase(reinterpret_cast<std::uintptr_t>(h));
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

namespace winlayer {

// Gives the order used for tabbing, groups and mnemonics: surviving template controls first, then
// the other children. The result is a snapshot, so handles in it can die while a caller sends
// messages.
std::vector<HWND> DialogControlOrder(HWND dlg) {
  std::vector<HWND> order;
  if (auto d = DataOf(dlg)) {
    for (HWND c : d->order)
      if (IsWindow(c)) order.push_back(c);
  }
  // Children made later (or of a window without a template), oldest first.
  std::vector<HWND> later;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (std::find(order.begin(), order.end(), c) == order.end()) later.push_back(c);
  order.insert(order.end(), later.rbegin(), later.rend());
  return order;
}

void RegisterDialogClass() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DefDlgProc;
  // Reserves the window bytes that include DWL_MSGRESULT, which DefDlgProc writes and reads.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_DIALOG;
  WinRegisterControlClass(wc, nullptr);
}

}  // namespace winlayer

// Keeps pointers into the caller's array, so the array must outlive every lookup and every dialog
// made from it. A template with an id already registered replaces the earlier one.
void RegisterDialogTemplates(const DialogTemplate* templates, std::size_t count) {
  for (std::size_t i = 0; templates && i < count; ++i) {
    const DialogTemplate* t = &templates[i];
    auto same = std::find_if(g_templates.begin(), g_templates.end(), [t](const DialogTemplate* o) { return o->id == t->id; });
    if (same != g_templates.end()) *same = t;
    else g_templates.push_back(t);
  }
}

// Accepts an integer resource or a string such as "#120". Any other string leaves the id at 0,
// which never matches.
const DialogTemplate* FindDialogTemplate(LPCSTR name) {
  int id = 0;
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) id = LOWORD(reinterpret_cast<std::uintptr_t>(name));
  else if (name[0] == '#') id = std::atoi(name + 1);
  for (const DialogTemplate* t : g_templates)
    if (t->id == id && id) return t;
  return nullptr;
}

INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const DialogTemplate* t = FindDialogTemplate(name);
  if (!t) {
    PlatformLog("DialogBox: no such dialog template");
    return -1;
  }
  return RunModal(inst, t, owner, proc, param);
}

INT_PTR DialogBox(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(inst, name, owner, proc, 0);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const DialogTemplate* tpl, HWND owner, DLGPROC proc, LPARAM param) {
  return tpl ? RunModal(inst, tpl, owner, proc, param) : -1;
}

HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  return MakeDialog(inst, FindDialogTemplate(name), owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(inst, name, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE inst, const DialogTemplate* tpl, HWND owner, DLGPROC proc, LPARAM param) {
  return MakeDialog(inst, tpl, owner, proc, param, false);
}

// Only marks the dialog as finished and does not destroy it. RunModal hides and destroys a modal
// one after its loop; a modeless one is hidden here and stays alive until its user destroys it.
// Returns FALSE for a window without dialog data.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  std::shared_ptr<DialogData> d = DataOf(dlg);
  if (!d) return FALSE;
  d->result = result;
  d->ended = true;
  if (!d->modal) ShowWindow(dlg, SW_HIDE);
  PostMessage(dlg, WM_NULL, 0, 0);  // wakes a loop waiting for input
  return TRUE;
}

// The procedure sees each message first, and a zero answer passes it on to DialogDefault. A
// nonzero answer means handled, and the value for the sender is then normally taken from
// DWL_MSGRESULT.
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // A local reference, because the procedure may destroy the dialog and so remove its map entry
  // during the call.
  std::shared_ptr<DialogData> d = DataOf(dlg);
  if (d && d->proc) {
    // Cleared first, so a procedure that returns TRUE without setting a result answers 0 and not a
    // value left from an earlier message.
    SetWindowLong(dlg, DWL_MSGRESULT, 0);
    const INT_PTR r = d->proc(dlg, msg, wp, lp);
    // WM_INITDIALOG: TRUE asks for the focus on the first control, FALSE means the procedure
    // set it itself.
    if (!IsWindow(dlg) || msg == WM_INITDIALOG) return r;
    if (r) {
      switch (msg) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
          // For the colour messages the procedure's return value is itself the answer, a brush, so
          // it bypasses DWL_MSGRESULT.
          return r;
        default:
          return GetWindowLong(dlg, DWL_MSGRESULT);
      }
    }
  }
  if (msg == WM_INITDIALOG) return TRUE;  // no procedure: focus the first control
  return DialogDefault(dlg, msg, wp, lp, d.get());
}

// TRUE means the message has been fully dealt with, including translation and dispatch, so the
// caller must not dispatch it again. FALSE is returned only when an argument is unusable or the
// message is not for this dialog or its children.
BOOL IsDialogMessage(HWND dlg, MSG* m) {
  if (!dlg || !m || !IsWindow(dlg) || !(m->hwnd == dlg || IsChild(dlg, m->hwnd))) return FALSE;
  HWND focus = GetFocus();
  // A focus outside the dialog counts as none, so Tab starts from the first or last control.
  if (focus && focus != dlg && !IsChild(dlg, focus)) focus = nullptr;
  if (m->message == WM_KEYDOWN) {
    const LRESULT code = DlgCode(m->hwnd, m);
    if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
      switch (m->wParam) {
        case VK_TAB:
          // Leaves the switch, so the key is dispatched to the control like any ordinary message.
          if (code & DLGC_WANTTAB) break;
          if (HWND next = GetNextDlgTabItem(dlg, focus, GetKeyState(VK_SHIFT) < 0)) FocusControl(next);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          HWND next = GetNextDlgGroupItem(dlg, focus, m->wParam == VK_LEFT || m->wParam == VK_UP);
          if (next && next != focus) {
            SetFocus(next);
            // Moving to an automatic radio button with the arrows also checks it, so the selection
            // follows the focus.
            if ((DlgCode(next, nullptr) & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
              SendMessage(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND ctl = nullptr;
          int id = IDOK;
          // Return presses the focused button if there is one, otherwise the default button,
          // otherwise IDOK. IDOK is sent even if no such control exists.
          if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus) &&
              focus == m->hwnd) {
            ctl = focus;
            id = GetDlgCtrlID(focus);
          } else {
            const LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
            if (HIWORD(std::uintptr_t(def)) == DC_HASDEFID) {
              id = LOWORD(std::uintptr_t(def));
              ctl = GetDlgItem(dlg, id);
              if (ctl && !IsWindowEnabled(ctl)) return TRUE;  // a disabled default does nothing
            } else {
              ctl = GetDlgItem(dlg, IDOK);
            }
          }
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
          return TRUE;
        }
        case VK_ESCAPE: {
          HWND cancel = GetDlgItem(dlg, IDCANCEL);
          if (cancel && !IsWindowEnabled(cancel)) return TRUE;
          SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
          return TRUE;
        }
        default:
          break;
      }
    }
  } else if (m->message == WM_CHAR) {
    const LRESULT code = DlgCode(m->hwnd, m);
    // Space and control characters are excluded, so a space still reaches the focused button.
    if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) && m->wParam > ' ' &&
        Mnemonic(dlg, char(m->wParam)))
      return TRUE;
    if (m->wParam == '\t' || m->wParam == '\r' || m->wParam == 0x1B) {
      // Swallows Tab, Return and Escape characters that the control did not ask for. A control
      // reporting DLGC_WANTTAB still gets its tab character.
      if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | (m->wParam == '\t' ? DLGC_WANTTAB : 0)))) return TRUE;
    }
  } else if (m->message == WM_SYSCHAR) {
    // A mnemonic is the dialog's; anything else goes to the window (Alt+Space opens its system
    // menu, an unknown letter beeps there).
    if (Mnemonic(dlg, char(m->wParam))) return TRUE;
  }
  TranslateMessage(m);
  DispatchMessage(m);
  return TRUE;
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size) {
  // Emptied first, so a missing control leaves a valid empty string in the buffer.
  if (buffer && size > 0) buffer[0] = 0;
  HWND c = GetDlgItem(dlg, id);
  return c ? UINT(GetWindowText(c, buffer, size)) : 0;
}

// Skips leading blanks, takes an optional minus when signed, and stops at the first non-digit, so
// "12abc" reads as 12. Failure returns 0, which only the ok flag tells apart from a real zero.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL isSigned) {
  if (ok) *ok = FALSE;
  HWND c = GetDlgItem(dlg, id);
  if (!c) return 0;
  const std::string t = TextOf(c);
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  if (isSigned && i < t.size() && t[i] == '-') {
    neg = true;
    ++i;
  }
  unsigned long long v = 0;
  std::size_t digits = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
    v = v * 10 + unsigned(t[i] - '0');
    // Checked after each digit, so the 64-bit value itself cannot overflow. Negative numbers may
    // reach 2147483648, one more than positive ones.
    if (v > (isSigned ? (neg ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull)) return 0;  // overflow fails
  }
  if (!digits) return 0;
  if (ok) *ok = TRUE;
  // A negative value travels as its 32-bit pattern: "-5" returns 4294967291, which the caller
  // casts back to int.
  return neg ? UINT(0u - UINT(v)) : UINT(v);
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  // The same bits print differently: 4294967295 becomes "-1" when signed.
  const std::string t = isSigned ? std::to_string(int(value)) : std::to_string(value);
  return SetDlgItemText(dlg, id, t.c_str());
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  return c ? UINT(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// Covers the ids from first to last inclusive and skips those without a control. A check id
// outside the range clears every button in it.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  BOOL any = FALSE;
  for (int id = first; id <= last; ++id)
    if (HWND c = GetDlgItem(dlg, id)) {
      SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
      any = TRUE;
    }
  return any;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

// Walks the order circularly and returns the next visible, enabled tab stop. The last step comes
// back to the starting control, so a lone tab stop returns itself.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  const std::vector<HWND> order = DialogControlOrder(dlg);
  const int n = int(order.size());
  if (!n) return nullptr;
  int at = int(std::find(order.begin(), order.end(), ctl) - order.begin());
  if (at >= n) at = previous ? 0 : n - 1;  // from outside: the first (or last) one
  for (int k = 1; k <= n; ++k) {
    // The extra + n keeps the index positive when going backwards: from 0 with four controls, -1 %
    // 4 is -1, and adding 4 gives 3.
    HWND c = order[std::size_t(((at + (previous ? -k : k)) % n + n) % n)];
    if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) return c;
  }
  return ctl && IsChild(dlg, ctl) ? ctl : nullptr;
}

// A group starts at a WS_GROUP control and ends before the next one. With the style on controls 0
// and 3, control 1 belongs to 0 to 2, and moving on from 2 wraps to 0. A control not in the dialog
// falls back to the tab order.
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  const std::vector<HWND> order = DialogControlOrder(dlg);
  auto it = std::find(order.begin(), order.end(), ctl);
  if (it == order.end()) return GetNextDlgTabItem(dlg, nullptr, previous);
  auto start = it;
  while (start != order.begin() && !(StyleOf(*start) & WS_GROUP)) --start;
  auto end = it + 1;
  while (end != order.end() && !(StyleOf(*end) & WS_GROUP)) ++end;
  const std::vector<HWND> group(start, end);
  const int n = int(group.size());
  const int at = int(std::find(group.begin(), group.end(), ctl) - group.begin());
  for (int k = 1; k <= n; ++k) {
    HWND c = group[std::size_t(((at + (previous ? -k : k)) % n + n) % n)];
    if (Usable(c)) return c;
  }
  return ctl;
}

// Converts in place, horizontal values by quarters and vertical ones by eighths of the base units.
// With units 6 and 13, 50 across becomes 75 and 14 down becomes 23 (22.75 rounded).
BOOL MapDialogRect(HWND dlg, RECT* rect) {
  if (!rect) return FALSE;
  int bx, by;
  BaseUnits(&bx, &by);
  if (auto d = DataOf(dlg)) {
    bx = d->baseX;
    by = d->baseY;
  }
  rect->left = MulDivRound(rect->left, bx, 4);
  rect->right = MulDivRound(rect->right, bx, 4);
  rect->top = MulDivRound(rect->top, by, 8);
  rect->bottom = MulDivRound(rect->bottom, by, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  // The application object has to exist before the first font measurement in BaseUnits.
  EnsureApp();
  int bx, by;
  BaseUnits(&bx, &by);
  return LONG(MAKELONG(WORD(bx), WORD(by)));
}

// Replaces any earlier hook; an empty one turns it off. MakeDialog calls it after WM_INITDIALOG
// and before the dialog is shown.
void SetDialogInitHook(DialogInitHook hook) { g_initHook = std::move(hook); }
