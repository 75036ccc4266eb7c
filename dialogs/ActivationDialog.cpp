/*
 * Lets the player set the activation distance of a bearing-only attack. HandleDialog05 passes its
 * arguments in a struct on its own stack, which the dialog procedure reads while it fills the
 * controls. OK parses the typed distance and calls CalcBOAttackPos with BOsLat and BOsLon for
 * attack_unit, so that global must be set beforehand.
 */
#include "dialogs/ActivationDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "combat/WeaponDelivery.h"
#include "dialogs/MountLists.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"

namespace {

struct Dialog05Params {
  const char* name;
  uint16_t rounds, maxRange, least, greatest;
};

}  // namespace

uint16_t ProposedActivationDistance(uint16_t least) {
  int32_t d = int32_t{least} * 8 / 10;
  // The 5 nm limit takes over from 26 nm up: 20 proposes 16, while 40 gives 32 at first and is
  // raised to 35.
  if (least - d > 5) d = least - 5;
  return static_cast<uint16_t>(d);
}

std::string ActivationHeader(const char* name, uint16_t rounds, uint16_t maxRange) {
  char text[96];
  std::snprintf(text, sizeof text, "%d x %s  Max Range: %d NM", rounds, name ? name : "", maxRange / 10);
  return text;
}

bool ActivationDistanceOf(const char* text, uint16_t* nm) {
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  uint32_t v = 0;
  // Clamping after each digit keeps a long number from overflowing and lets the result fit the
  // int16_t cast on OK. Reading stops at the first other character, so "12.5" counts as 12.
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) v = std::min<uint32_t>(v * 10 + uint32_t(*p - '0'), 32767);
  *nm = static_cast<uint16_t>(v < 1 ? 1 : v);
  return true;
}

INT_PTR Dialog05Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      const auto* p = reinterpret_cast<const Dialog05Params*>(lParam);
      CenterDialog(dlg);
      SetDlgItemText(dlg, 111, ActivationHeader(p->name, p->rounds, p->maxRange).c_str());
      SetDlgItemInt(dlg, 4, p->least, FALSE);
      SetDlgItemInt(dlg, 10, p->greatest, FALSE);
      SetDlgItemInt(dlg, 7, ProposedActivationDistance(p->least), FALSE);
      HWND edit = GetDlgItem(dlg, 7);
      SetFocus(edit);
      SendMessage(edit, EM_SETSEL, 0, -1);
      // FALSE tells Windows that the focus was set here; TRUE would move it to the default
      // control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          char text[32] = {};
          GetDlgItemText(dlg, 7, text, sizeof text);
          uint16_t nm = 0;
          if (!ActivationDistanceOf(text, &nm)) {
            MessageBeep(0);
            return TRUE;
          }
          if (attack_unit) CalcBOAttackPos(attack_unit, BOsLat, BOsLon, static_cast<int16_t>(nm));
          EndDialog(dlg, 1);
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

int16_t HandleDialog05(const char* name, uint16_t rounds, uint16_t maxRange, uint16_t least, uint16_t greatest) {
  if (maxRange == 0xFFFF) return 0;
  Dialog05Params p{name, rounds, maxRange, least, greatest};
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(141), hwndFullScreen, Dialog05Dlg, LPARAM(&p));
  // A dialog that could not be created returns -1, which also ends up as 0, like Cancel.
  return r == 1 ? 1 : 0;
}
