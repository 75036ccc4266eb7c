// The full status report of the selection: which status dialog (or weather report, or Active
// Unit Display) the active map window's group or unit gets, and the modal dialogs themselves.
#pragma once

#include "platform/Win.h"

struct Group;
struct Unit;

constexpr int kReportWeather = 6;          // Report's code for the weather report
constexpr int kActiveUnitDisplayChoice = 117;

// The dialog a report opens: a template (0 none; 117 the Active Unit Display) with its group
// (group dialogs and the weather report) or unit (bases and carriers, the unit display).
struct ReportChoice {
  int templateId = 0;
  Group* group = nullptr;
  Unit* unit = nullptr;
};

// The choice for the current selection (ActiveWindow, ActGroupPtr, ActUnitPtr, ShowAllFlag).
ReportChoice ChooseReport(int code);
// Opens the choice's dialog modally over the owner, with the wait cursor while it is made;
// the cursor that was there comes back on every way out.
void Report(HWND owner, int code);

// Runs one of the report templates modally over the owner (centred over the frame).
INT_PTR RunStatusDialog(HWND owner, int templateId, DLGPROC proc, LPARAM param);
// The close handling the report dialogs share: "Close" (1) and Cancel end the dialog.
INT_PTR StatusDialogClose(HWND dlg, UINT msg, WPARAM wParam);
// The status dialogs' procedure; the parameter is the ReportChoice.
INT_PTR StatusReportDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
