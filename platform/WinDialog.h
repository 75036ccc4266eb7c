// Dialog boxes: templates as the program's own tables, modal and modeless dialogs, the dialog
// procedure protocol, the dialog keyboard and the dialog-item helpers.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/WinMessages.h"
#include "platform/WinTypes.h"
#include "platform/WinWindow.h"

// ---- Templates ----
// One control: its window class ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX",
// "SCROLLBAR", UPDOWN_CLASS, WC_LISTVIEW or a class of the program), id, initial text,
// rectangle in dialog units and styles. Every item is made a visible child (WS_CHILD |
// WS_VISIBLE are added).
struct DialogItem {
  const char* className;
  int id;
  const char* text;
  int x, y, cx, cy;
  DWORD style;
  DWORD exStyle = 0;
};

// A dialog: id, caption, styles, rectangle in dialog units, window class (nullptr = the
// standard dialog class; a program class must pass its messages to DefDlgProc), font (face and
// points; nullptr = the pinned dialog font), and its items in tab order.
struct DialogTemplate {
  int id;
  const char* caption;
  DWORD style;
  int x, y, cx, cy;
  const char* className;
  const char* fontName;
  int fontSize;
  const DialogItem* items;
  std::size_t count;
  DWORD exStyle = 0;
};

// Adds templates to the program's own resources (the table is kept, not copied: it must live
// as long as the program). A later template with the same id replaces an earlier one.
void RegisterDialogTemplates(const DialogTemplate* templates, std::size_t count);
const DialogTemplate* FindDialogTemplate(LPCSTR name);  // MAKEINTRESOURCE(id) or "#id"

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;

// The standard dialog class, and the extra bytes a program's dialog class must reserve.
inline LPCSTR const WC_DIALOG = "#32770";
constexpr int DLGWINDOWEXTRA = 30;
constexpr int DWL_MSGRESULT = 0;  // what a dialog procedure returns for a handled message
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;
constexpr int DWLP_MSGRESULT = DWL_MSGRESULT;
constexpr int DWLP_USER = DWL_USER;

// Messages of dialogs.
constexpr UINT WM_NEXTDLGCTL = 0x0028;  // wParam: HWND (lParam TRUE) or 0 next / 1 previous
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- Creating and ending ----
// Modal: runs the dialog's own loop (GetMessage + IsDialogMessage of this dialog, no
// accelerators) with its owner's top-level window disabled, and returns EndDialog's result;
// -1 when the template is missing or the dialog cannot be made. Nests to any depth.
INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBox(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc);
INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const DialogTemplate* tpl, HWND owner,
                               DLGPROC proc, LPARAM param);
// Modeless: returns the dialog, shown when its template has WS_VISIBLE. The program routes its
// messages with IsDialogMessage and ends it with DestroyWindow.
HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE inst, const DialogTemplate* tpl, HWND owner, DLGPROC proc,
                               LPARAM param);
// Sets the result and ends a modal dialog's loop (a modeless dialog is hidden).
BOOL EndDialog(HWND dlg, INT_PTR result);
// The default dialog behaviour; it calls the dialog procedure first. A program's dialog class
// passes every message here. WM_CLOSE becomes WM_COMMAND IDCANCEL.
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The dialog keyboard for dlg (Tab, arrows in radio groups, Enter, Escape, mnemonics); any other
// message for the dialog or its controls is dispatched. FALSE when msg is not for dlg.
BOOL IsDialogMessage(HWND dlg, MSG* msg);

// ---- Items ----
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size);
// Unsigned: leading blanks, then digits up to the first other character; at least one digit;
// no overflow past 32 bits. Signed also takes a leading '-'. *ok tells success (0 returned).
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL isSigned);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned);
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;
constexpr UINT BST_PUSHED = 4;
constexpr UINT BST_FOCUS = 8;
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
// Checks `check` and clears the other buttons with ids first..last (no notifications).
BOOL CheckRadioButton(HWND dlg, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// The next (or previous) enabled, visible WS_TABSTOP control, wrapping around.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
// The next (or previous) enabled, visible control of ctl's WS_GROUP range, wrapping around.
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);

// Dialog units to pixels with the dialog's font: x * cx / 4, y * cy / 8 (rounded).
BOOL MapDialogRect(HWND dlg, RECT* rect);
// The base units of the pinned dialog font: LOWORD cx (average width of A-Z a-z), HIWORD cy.
LONG GetDialogBaseUnits();

// Test aid: called with each dialog right after its WM_INITDIALOG (nullptr removes it). A
// headless test drives a modal dialog from here (or from the idle hook of the window layer).
using DialogInitHook = std::function<void(HWND dlg, const DialogTemplate* tpl)>;
void SetDialogInitHook(DialogInitHook hook);
