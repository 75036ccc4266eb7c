/*
 * Asks the player for a delay and an optional variation, and holds the arithmetic that goes with
 * them. HandleDialog26 passes pointers to the caller's values through the dialog's user data; the
 * procedure fills the fields from them and writes back only when OK finds every field readable.
 * Inside the path editor the fields start from the stored seconds, elsewhere from zero.
 * EventTimeSeconds joins the fields and SplitEventTime takes them apart, while VariedEventTime
 * applies the percentage to a finished time.
 */
#include "dialogs/EventTimeDialog.h"

#include <algorithm>
#include <string>

#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "sim/PathEditorState.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Records.h"

namespace {

struct TimeDialogParams {
  uint32_t kind;
  const char* title;
  uint32_t* seconds;
  uint8_t* variation;
};

// An index outside the table gives an empty name instead of a read past SideName.
const char* SideNameOf(int side) { return side >= 0 && side < kSideNames ? SideName[side] : ""; }

// The name beside the label outside the path editor: the active unit, the active group or a side.
void SetDialog26Text(HWND dlg, const TimeDialogParams& p) {
  std::string name;
  if (p.kind == kTimeForSide) {
    name = SideNameOf(p.variation ? *p.variation : FriendlySide);
  } else if (p.kind == kTimeForUnit && ActUnitPtr) {
    char id[32] = {};
    GetUnitId(ActUnitPtr, id);
    name = id;
  } else if (p.kind == kTimeForGroup && ActGroupPtr) {
    name = ActGroupPtr->Id;
  } else {
    name = SideNameOf(FriendlySide);
  }
  SetDlgItemText(dlg, kTimeName, name.c_str());
}

// The range binds only the spin control. A larger number can still be typed and is held to the
// limit when OK reads the field.
void InitField(HWND dlg, int edit, int spin, uint32_t max, uint32_t value) {
  SendDlgItemMessage(dlg, spin, UDM_SETRANGE32, 0, LPARAM(max));
  MuScrollInitPair(dlg, edit, spin, int32_t(value));
  SetDlgItemInt(dlg, edit, value, FALSE);
}

INT_PTR Dialog26Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) SetWindowLongPtr(dlg, DWLP_USER, lParam);
  auto* p = reinterpret_cast<TimeDialogParams*>(GetWindowLongPtr(dlg, DWLP_USER));
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG has stored the pointer, so they must
  // leave here.
  if (!p) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      SetDlgItemText(dlg, kTimeTitle, p->title ? p->title : "");
      SetDlgItemText(dlg, kTimeNameLabel, EventTimeNameLabel(p->kind));
      uint32_t h = 0, m = 0, s = 0;
      if (InPathEditor) {
        SplitEventTime(*p->seconds, &h, &m, &s);
      } else {
        // The name is set first because for a side the variation byte still holds the side number;
        // the next line clears it for use as a percentage.
        SetDialog26Text(dlg, *p);
        if (p->variation) *p->variation = 0;
      }
      InitField(dlg, kTimeHours, kTimeHoursSpin, kMaxTimeHours, h);
      InitField(dlg, kTimeMinutes, kTimeMinutesSpin, kMaxTimeMinutes, m);
      InitField(dlg, kTimeSeconds, kTimeSecondsSpin, kMaxTimeSeconds, s);
      InitField(dlg, kTimeVariation, kTimeVariationSpin, kMaxVariation, 0);
      if (!p->variation) {
        EnableWindow(GetDlgItem(dlg, kTimeVariation), FALSE);
        EnableWindow(GetDlgItem(dlg, kTimeVariationSpin), FALSE);
      }
      HWND hours = GetDlgItem(dlg, kTimeHours);
      SetFocus(hours);
      SendMessage(hours, EM_SETSEL, 0, -1);
      // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its own
      // default control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          // okV starts TRUE so that a missing variation, whose field is never read, does not block
          // OK.
          BOOL okH = FALSE, okM = FALSE, okS = FALSE, okV = TRUE;
          const UINT h = GetDlgItemInt(dlg, kTimeHours, &okH, FALSE);
          const UINT m = GetDlgItemInt(dlg, kTimeMinutes, &okM, FALSE);
          const UINT s = GetDlgItemInt(dlg, kTimeSeconds, &okS, FALSE);
          const UINT v = p->variation ? GetDlgItemInt(dlg, kTimeVariation, &okV, FALSE) : 0;
          // An empty or non-numeric field beeps and leaves the dialog open with nothing written.
          if (!okH || !okM || !okS || !okV) {
            MessageBeep(0);
            return TRUE;
          }
          *p->seconds = EventTimeSeconds(h, m, s);
          if (p->variation) *p->variation = uint8_t(std::min<UINT>(v, kMaxVariation));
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

}  // namespace

const char* EventTimeNameLabel(uint32_t kind) {
  switch (kind) {
    case kTimeForUnit: return " Unit:";
    case kTimeForSide: return " Side:";
    default: return " Group:";
  }
}

// The limits apply per field, so 24, 60 and 60 are all accepted and give 86400 + 3600 + 60 =
// 90060.
uint32_t EventTimeSeconds(uint32_t hours, uint32_t minutes, uint32_t seconds) {
  return 3600 * std::min(hours, kMaxTimeHours) + 60 * std::min(minutes, kMaxTimeMinutes) +
         std::min(seconds, kMaxTimeSeconds);
}

void SplitEventTime(uint32_t seconds, uint32_t* hours, uint32_t* minutes, uint32_t* secs) {
  *hours = seconds / 3600;
  *minutes = seconds % 3600 / 60;
  *secs = seconds % 60;
}

uint32_t VariedEventTime(uint32_t seconds, uint8_t variation, int32_t draw) {
  // The product is taken in 64 bits so that long times cannot overflow. With 600 seconds and 25
  // percent delta is 150: an even draw gives 750, an odd one 450. The sum stops at INT32_MAX and
  // the difference at 0.
  const uint64_t delta = uint64_t{seconds} * variation / 100;
  if (draw % 2 == 0) return uint32_t(std::min<uint64_t>(uint64_t{seconds} + delta, INT32_MAX));
  return uint32_t(seconds - std::min<uint64_t>(delta, seconds));
}

int16_t HandleDialog26(uint32_t kind, const char* title, uint32_t* seconds, uint8_t* variation) {
  if (!seconds) return 0;
  // A local is enough because DialogBoxParam returns only after the dialog has closed. Its failure
  // results, 0 and -1, both count as cancel.
  TimeDialogParams p{kind, title, seconds, variation};
  HWND owner = GetActiveWindow();
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(140), owner ? owner : hwndFullScreen, Dialog26Dlg, LPARAM(&p));
  return r == 1 ? 1 : 0;
}
