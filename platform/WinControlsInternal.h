// Shared by the layer's dialog and control modules (brings in Qt through WinInternal.h).
#pragma once

#include <string>
#include <vector>

#include "platform/WinControls.h"
#include "platform/WinInternal.h"

namespace winlayer {

DWORD StyleOf(HWND h);
std::string TextOf(HWND h);
// WM_COMMAND (id, code) to the parent, sent at once.
void NotifyParent(HWND h, UINT code);
// WM_NOTIFY to the parent; fills hwndFrom and idFrom.
LRESULT NotifyParentHdr(HWND h, NMHDR* hdr);
bool EqualNoCase(const std::string& a, const std::string& b);
int CompareNoCase(const std::string& a, const std::string& b);
// The mnemonic letter of a text ("&Close" -> 'c'), 0 if none.
char MnemonicOf(const std::string& text);
void CopyText(const std::string& s, char* buf, int size);
RECT ChildRectInParent(HWND h);

// The dialog's controls in template order (then any added later); for other windows their
// children in creation order.
std::vector<HWND> DialogControlOrder(HWND dlg);

void RegisterListViewClass();
void RegisterDialogClass();

}  // namespace winlayer
