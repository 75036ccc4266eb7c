// Menus and accelerators. A window's menu bar is shown with Qt (QMenuBar/QMenu) but its items,
// states and texts live here; opening a menu is a nested loop (the program's own loop and clock
// stand still), and the chosen item arrives as a posted WM_COMMAND after the menu closes.
// Item texts use '&' for the mnemonic, "&&" for a literal '&' and '\t' before the shortcut
// label, which is shown in the shortcut column.
#pragma once

#include "platform/WinTypes.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
struct TPMPARAMS {
  UINT cbSize = sizeof(TPMPARAMS);
  RECT rcExclude;  // screen rectangle the menu avoids; a click in it does not close the menu
};

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
struct MENUITEMINFO {
  UINT cbSize = sizeof(MENUITEMINFO);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HANDLE hbmpChecked = nullptr;
  HANDLE hbmpUnchecked = nullptr;
  std::uintptr_t dwItemData = 0;
  LPSTR dwTypeData = nullptr;
  UINT cch = 0;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its pop-ups
// newItem is the command id, or the pop-up's HMENU (cast) with MF_POPUP.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Returns the previous state (MF_GRAYED, MF_DISABLED bits), or -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // 0xFFFFFFFF when there is no such item
int GetMenuString(HMENU menu, UINT item, LPSTR buf, int size, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a pop-up or no item
HMENU GetSubMenu(HMENU menu, int position);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);  // NULL hides the menu bar (the client area grows)
BOOL DrawMenuBar(HWND hwnd);
// The window's system menu: Restore, Move, Size, Minimize, Maximize, -, Close (SC_ ids).
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Runs the pop-up at the screen point as a nested loop. The chosen id is posted to `owner` as
// WM_COMMAND (or returned with TPM_RETURNCMD); returns FALSE / 0 when nothing was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* unused);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
BOOL EndMenu();

// ---- Accelerators ----
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
  BYTE fVirt = 0;  // FVIRTKEY with FSHIFT/FCONTROL/FALT; without FVIRTKEY, key is a character
  WORD key = 0;
  WORD cmd = 0;
};
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count);
// For WM_KEYDOWN / WM_SYSKEYDOWN: when an entry matches the key and exactly its modifiers,
// sends WM_COMMAND(MAKEWPARAM(cmd, 1), 0) to hwnd and returns TRUE. A command whose item in
// hwnd's menu, or that item's top-level pop-up, is greyed or disabled is swallowed (TRUE, no
// command); ids with no menu item always pass. Nothing is translated (FALSE) while hwnd is
// disabled or a window has the capture.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

// ---- The program's own menu and accelerator tables ----
// A menu template is an array of items ending with an entry of depth -1. depth 0 items are the
// bar's pop-ups (or the items of a pop-up menu); deeper items belong to the nearest shallower
// MF_POPUP item above them. text NULL with MF_SEPARATOR is a separator.
struct MenuTemplateItem {
  int depth = 0;
  UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
  UINT id = 0;
  LPCSTR text = nullptr;
};
HMENU LoadMenuIndirect(const MenuTemplateItem* items);
// Registers compiled-in resources under their ids so that LoadMenu / LoadAccelerators and a
// class's lpszMenuName find them. The tables must outlive the program.
void WinRegisterMenuResource(int id, const MenuTemplateItem* items);
void WinRegisterAcceleratorResource(int id, const ACCEL* entries, int count);
HMENU LoadMenu(HINSTANCE inst, LPCSTR name);
HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name);
