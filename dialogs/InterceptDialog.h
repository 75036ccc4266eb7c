// The air intercept dialog (template 159). HandleIntercept, which runs it, is declared in
// sim/Seam.h: the core calls it from the new-contact report.
#pragma once

#include <cstdint>

#include "platform/Win.h"

INT_PTR InterceptDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// The list view's notifications: the selected row, and a double click marking it.
int16_t Intercept_OnNotify(HWND dlg, int id, const NMHDR* notify);
