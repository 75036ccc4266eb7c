/*
 * Shows the range and bearing between two groups and converts between speed and travel time for
 * that range. Opening the dialog stores the range in r, fills the fields and shows the time for
 * the active group's speed. A change of a field is noted in lastHit, and OK uses it to choose the
 * input: a speed gives the time, anything else takes the time and gives the speed. OK leaves the
 * dialog open; IDCANCEL closes it.
 */
#include "dialogs/RangeBearingDialog.h"

#include <algorithm>
#include <cstdio>

#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "sim/Seam.h"
#include "sim/StaffMessages.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Records.h"

namespace {

// Kept between openings: the field changed last and the range (DU).
int lastHit;
int32_t r;

// Writes a template text that is a format with one number.
void SetFormatted(HWND dlg, int id, int value) {
  char format[64] = {}, text[80] = {};
  // The control's own text is the format and the result replaces it, so this works once per
  // opening.
  GetDlgItemText(dlg, id, format, sizeof format);
  std::snprintf(text, sizeof text, format, value);
  SetDlgItemText(dlg, id, text);
}

void ShowTime(HWND dlg, int32_t speed) {
  int32_t hours = 0, minutes = 0;
  // A speed of 0 or less leaves the time fields as they were.
  if (!TravelTime(r, speed, &hours, &minutes)) return;
  SetDlgItemInt(dlg, kRangeHours, UINT(hours), FALSE);
  SetDlgItemInt(dlg, kRangeMinutes, UINT(minutes), FALSE);
}

UINT FieldValue(HWND dlg, int id) {
  BOOL ok = FALSE;
  const UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
  // An empty or unreadable field counts as 0.
  return ok ? v : 0;
}

void Recalc(HWND dlg) {
  if (lastHit == kRangeSpeed) {
    // The value is capped before the cast to 16 bits: 40000 becomes 32767 instead of turning
    // negative.
    const int32_t speed = NM_DU(int16_t(std::min<UINT>(FieldValue(dlg, kRangeSpeed), INT16_MAX)));
    ShowTime(dlg, speed);
    return;
  }
  const int32_t speed = SpeedForTime(r, FieldValue(dlg, kRangeHours), FieldValue(dlg, kRangeMinutes));
  SetDlgItemInt(dlg, kRangeSpeed, UINT(DU_NM(speed)), FALSE);
}

INT_PTR Dialog19Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      const RangeAndBearing rb = GroupRangeBearing(ActGroupPtr, TarGroupPtr);
      r = rb.range;
      SetFormatted(dlg, kRangeNm, DU_NM(r));
      SetFormatted(dlg, kRangeBearing, rb.degrees);
      char format[64] = {}, text[80] = {};
      GetDlgItemText(dlg, kRangeFromTo, format, sizeof format);
      std::snprintf(text, sizeof text, format, ActGroupPtr ? ActGroupPtr->Id : "", TarGroupPtr ? TarGroupPtr->Id : "");
      SetDlgItemText(dlg, kRangeFromTo, text);
      const int32_t speed = ActGroupPtr ? ActGroupPtr->SpeedDU : 0;
      // A negative speed is shown as 0, since as an unsigned number it would be huge.
      SetDlgItemInt(dlg, kRangeSpeed, UINT(std::max(DU_NM(speed), 0)), FALSE);
      ShowTime(dlg, speed);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) == EN_CHANGE && (id == kRangeHours || id == kRangeMinutes || id == kRangeSpeed)) {
        lastHit = id;
        return TRUE;
      }
      if (id == IDOK) {
        Recalc(dlg);
        return TRUE;
      }
      if (id == IDCANCEL) {
        new_mini_report(nullptr);
        EndDialog(dlg, -1);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

RangeAndBearing GroupRangeBearing(const Group* from, const Group* to) {
  RangeAndBearing rb;
  if (!from || !to) return rb;
  int32_t bearing = 0;
  FindRangeBearing(from->Lat, from->Lon, to->Lat, to->Lon, &rb.range, &bearing);
  rb.degrees = SliverDegLon(bearing);
  return rb;
}

// Range 250 at speed 100 gives 2 hours, and 250 * 60 / 100 = 150 minutes in all, of which 150 % 60
// = 30 remain. The product is formed in 64 bits because range * 60 can exceed 32.
bool TravelTime(int32_t range, int32_t speed, int32_t* hours, int32_t* minutes) {
  if (speed <= 0) return false;
  *hours = range / speed;
  *minutes = int32_t(int64_t{range} * 60 / speed % 60);
  return true;
}

int32_t SpeedForTime(int32_t range, int64_t hours, int64_t minutes) {
  const int64_t m = 60 * hours + minutes;
  if (m <= 0) return 0;
  // Range 30000 in 2 h 30 min is 30000 / 150 * 60 = 12000. A very short time for a long range can
  // pass 32 bits, so the result is capped.
  return int32_t(std::min<int64_t>(range / m * 60, INT32_MAX));
}

int16_t HandleDialog19() {
  const INT_PTR res = DialogBoxParam(hInst, MAKEINTRESOURCE(139), hwndFullScreen, Dialog19Dlg, 0);
  return int16_t(res);
}
