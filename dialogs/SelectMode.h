// Select modes: a modeless dialog (hwndModeless) over the frame that its caller waits for. While
// one runs, the five top-level menus are grey, the command bar is disabled, and left clicks on the
// Group map go to the dialog. The caller's loop hands keys to the dialog and to the path editor.
#pragma once

#include "platform/Win.h"

// The program's small dialog class of the select modes ("SEAVANEDLG"), registered once.
void RegisterSeavaneDialogClass();
// Greys menus 0-4 (by position), disables the command bar and redraws the menu bar.
void BeginSelectMode();
// Enables the command bar and menu 1, and menus 0, 2, 3 and 4 unless the path editor is open.
void EndSelectMode();
// Creates a select-mode dialog from a template as hwndModeless, owned by the frame window.
HWND CreateSelectModeDialog(int templateId, DLGPROC proc, LPARAM param);
// Runs messages until the dialog (a select mode or the path editor) is gone: the main accelerators
// first, then the open select mode, then the path editor, else translated and dispatched. A quit
// message destroys the dialog, ends the loop and is posted again. The handle is cleared at the end.
void RunDialogMessageLoop(HWND* dialog);
// The loop for hwndModeless.
void RunSelectModeLoop();
// Ends a select-mode dialog: destroyed, hwndModeless cleared, the focus back to the frame window.
void CloseSelectModeDialog(HWND dlg);
