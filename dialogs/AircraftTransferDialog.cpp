/*
 * Asks how many aircraft out of a number available an order is to cover. HandleDialog06 settles
 * the trivial cases without a dialog; otherwise it runs the modal template, whose procedure
 * proposes a count and returns the parsed and limited number as the dialog result. The proposal
 * also depends on the global ActGroupPtr, read when the dialog opens.
 */
#include "dialogs/AircraftTransferDialog.h"

#include <algorithm>
#include <cctype>

#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "state/Records.h"

namespace {

constexpr int kAvailable = 3;
constexpr int kPrompt = 4;
constexpr int kCount = 5;
constexpr int kSpin = 15;

struct Dialog06Params {
  const char* caption;
  int available;
  int kind;
};

}  // namespace

const char* TransferPrompt(int kind) {
  switch (kind) {
    case 0: return "To launch:";
    case 1: return " To ready:";
    case 2: return "To patrol:";
    case 3: return "To remove:";
    default: return "  To move:";
  }
}

int TransferProposal(int kind, int available, bool haveActiveGroup) {
  if (kind == 2) return 1;
  if ((kind == 0 || kind == 3) && !haveActiveGroup) return 1;
  return available;
}

bool TransferCountOf(const char* text, int available, int* count) {
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int64_t v = 0;
  // The clamp at INT32_MAX after each digit keeps the 64-bit product far from overflow, however
  // long the text.
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), INT32_MAX);
  while (*p == ' ' || *p == '\t') ++p;
  // Only blanks may follow the digits, so "3 x" is refused. With 6 available, "9" is accepted and
  // becomes 6.
  if (*p) return false;
  *count = static_cast<int>(std::min<int64_t>(v, std::max(available, 0)));
  return true;
}

INT_PTR Dialog06Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      const auto* p = reinterpret_cast<const Dialog06Params*>(lParam);
      // Kept for OK, which needs the available number. The struct lives on HandleDialog06's stack,
      // which outlasts the modal dialog.
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      CenterDialog(dlg);
      SetWindowText(dlg, p->caption ? p->caption : "");
      SetDlgItemInt(dlg, kAvailable, UINT(p->available), FALSE);
      SetDlgItemText(dlg, kPrompt, TransferPrompt(p->kind));
      SendDlgItemMessage(dlg, kSpin, UDM_SETRANGE32, 0, p->available);
      SendDlgItemMessage(dlg, kSpin, UDM_SETBUDDY, WPARAM(GetDlgItem(dlg, kCount)), 0);
      SetDlgItemInt(dlg, kCount, UINT(TransferProposal(p->kind, p->available, ActGroupPtr != nullptr)), FALSE);
      HWND edit = GetDlgItem(dlg, kCount);
      SetFocus(edit);
      SendMessage(edit, EM_SETSEL, 0, -1);
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          const auto* p = reinterpret_cast<const Dialog06Params*>(GetWindowLongPtr(dlg, DWLP_USER));
          char text[32] = {};
          GetDlgItemText(dlg, kCount, text, sizeof text);
          int n = 0;
          if (!TransferCountOf(text, p ? p->available : 0, &n)) {
            MessageBeep(0);
            return TRUE;
          }
          // The count itself is the dialog result, so typing 0 and pressing Cancel look the same
          // to the caller.
          EndDialog(dlg, n);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

int HandleDialog06(HWND owner, const char* caption, int available, int kind) {
  // One aircraft leaves nothing to choose; a negative number is turned into 0.
  if (available < 2) return std::max(available, 0);
  Dialog06Params p{caption, available, kind};
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(135), owner ? owner : hwndFullScreen, Dialog06Dlg, LPARAM(&p));
  // Covers Cancel (0) and a dialog that failed to open (-1).
  return r > 0 ? int(r) : 0;
}
