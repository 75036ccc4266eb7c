/*
 * Decides which status report the current selection gets and runs it as a modal dialog.
 * ChooseReport reads the active window and the selected group or unit and returns a template with
 * its subject; Report sends that choice to the weather report, the unit display or a status
 * template. For a status template, StatusReportDlg fills the controls once from StatusContent, and
 * StatusDialogClose handles the buttons.
 */
#include "dialogs/StatusReports.h"

#include "dialogs/StatusSections.h"
#include "dialogs/UnitDisplays.h"
#include "dialogs/WeatherReport.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "sim/Movement.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

// Falls back to the group's first unit when none has the type, so the result is null only for an
// empty group.
Unit* first_of_type(Group* g, char type) {
  for (Unit* u = g->Units; u; u = u->GroupNext)
    if (u->Type == type) return u;
  return g->Units;
}

// Bit 1 of Known must be set for an opponent to be reported, unless ShowAllFlag opens everything.
bool known(const Group* g) { return (g->Known & 2) || ShowAllFlag; }

// The dialog of a base: by its side and letter; an opponent's base only when known exactly.
int base_template(char type, bool friendly, bool isKnown) {
  if (friendly) return type == 'a' || type == 'b' || type == 'p' ? 170 : 0;
  if (!isKnown) return 0;
  switch (type) {
    case 'a': return 173;
    case 'p': return 174;
    case 'b': return 175;
    default: return 0;
  }
}

// Base groups are reported through their first unit, all others through the group. An empty result
// (template 0) means no dialog opens, as for an opponent that is not known.
ReportChoice group_choice(Group* g) {
  ReportChoice r;
  if (!g || !g->Units) return r;
  const bool friendly = g->Side == FriendlySide;
  const char t = g->Type;
  if (t == 'a' || t == 'b' || t == 'p') {
    r.templateId = base_template(t, friendly, known(g));
    r.unit = g->Units;
    return r;
  }
  r.group = g;
  if (friendly) {
    if (t == 'A' || t == 'H') r.templateId = 167;
    else if (t == 'S' || t == 'U') r.templateId = 166;
    else if (t == 'C') {
      // The carrier dialog is built from a unit, so the first unit of type 'C' goes along with the
      // group.
      r.templateId = 172;
      r.unit = first_of_type(g, 'C');
    }
  } else if (known(g)) {
    if (t == 'A' || t == 'H') r.templateId = 168;
    else if (t == 'S' || t == 'C' || t == 'U') r.templateId = 169;
  }
  // Drops the group again when no template fitted, so a choice without a dialog carries no
  // subject.
  if (!r.templateId) r = ReportChoice{};
  return r;
}

ReportChoice unit_choice(Unit* u) {
  ReportChoice r;
  if (!u || !u->Group) return r;
  const char t = u->Type;
  // Cities have no dialog; missiles and torpedoes neither.
  if (t == 'c' || t == 'M' || t == 'T') return r;
  if (t == 'a' || t == 'b' || t == 'p') {
    r.templateId = base_template(t, u->Group->Side == FriendlySide, known(u->Group));
    if (r.templateId) r.unit = u;
    return r;
  }
  // Every other unit gets the unit display whatever its side; unlike for bases, known() is not
  // asked here.
  r.templateId = kActiveUnitDisplayChoice;
  r.unit = u;
  return r;
}

}  // namespace

ReportChoice ChooseReport(int code) {
  const bool groupWindow = ActiveWindow == kGroupWindowActive;
  if (code == kReportWeather) {
    ReportChoice r;
    // The unit window reports the weather for its unit's group; the group window, or a unit window
    // with no unit, uses the active group.
    r.group = !groupWindow && ActUnitPtr ? ActUnitPtr->Group : ActGroupPtr;
    if (r.group) r.templateId = 165;
    return r;
  }
  return groupWindow ? group_choice(ActGroupPtr) : unit_choice(ActUnitPtr);
}

void Report(HWND owner, int code) {
  HCURSOR previous = SetCursor(hcurWait);
  ReportChoice r = ChooseReport(code);
  if (r.templateId == 165) {
    weather_report(owner);
  } else if (r.templateId == kActiveUnitDisplayChoice) {
    ActiveUnitDisplay(owner, r.unit);
    SetStandardCursor();
  } else if (r.templateId) {
    // Passing the address of a local is sound because the dialog is modal: r outlives it, and the
    // pointer is read only in WM_INITDIALOG.
    RunStatusDialog(owner, r.templateId, StatusReportDlg, LPARAM(&r));
  }
  SetCursor(previous);
}

INT_PTR RunStatusDialog(HWND owner, int templateId, DLGPROC proc, LPARAM param) {
  return DialogBoxParam(hInst, MAKEINTRESOURCE(templateId), owner, proc, param);
}

INT_PTR StatusDialogClose(HWND dlg, UINT msg, WPARAM wParam) {
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // The button's id becomes the result of DialogBoxParam.
    EndDialog(dlg, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

INT_PTR StatusReportDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    CenterDialog(dlg);
    const auto* r = reinterpret_cast<const ReportChoice*>(lParam);
    ApplyDialogContent(dlg, StatusContent(r->templateId, r->group, r->unit));
    return TRUE;
  }
  return StatusDialogClose(dlg, msg, wParam);
}
