// The program's message box and the helpers all dialogs share: placing a dialog over the frame,
// line ends for multi-line edit boxes, list views that select the row under a click, up-down
// controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win.h"

// The message box (template 152): title or null, first label, second label or null, an unused
// value, the text. One button: always 1. Two: 1 for the first, 0 for the second and Escape.
int16_t HandleMessageDialog(const char* title, const char* first, const char* second, int reserved,
                            const char* text);
// "Are you sure you want to %s?" with YES and NO: 1 for YES.
int16_t AreYouSureDialog(const char* verb);
// Answers message boxes instead of showing them (tests, unattended tools); null shows them.
// The hook gets the laid-out box (dtitle, dbtn, dtext) and returns the result.
using MessageDialogHook = int16_t (*)(int buttons);
MessageDialogHook SetMessageDialogHook(MessageDialogHook hook);

// Top-left corner that centres a w x h window over the frame rectangle, kept on the screen.
POINT CenterPosition(const RECT& frame, int w, int h, int screenW, int screenH);
void CenterDialog(HWND window);
void BottomRightDialog(HWND window);

// A copy (from NewPtr) with a carriage return before every line feed; FixEOL frees the text.
char* FixEOLStatic(const char* text);
char* FixEOL(char* text);
// Subclasses a list view so that a left press selects the row under it (all list views share
// the one original procedure, wndprocOldListView).
void FixListViewMouse(HWND listView);
extern WNDPROC wndprocOldListView;
// Sets the up-down control's position to the low 16 bits of value (its buddy shows it).
void MuScrollInitPair(HWND dialog, int editId, int upDownId, int32_t value);

// Empties a list view and fills it from tab-separated rows (every field to the next column, the
// row number as item data); selects row keep and scrolls it into view.
void FillListViewRows(HWND listView, const std::vector<std::string>& rows, int keep);
// The same from count rows of a buffer with stride rowLength + 1 (each row ends in a 0), into
// the dialog's list view listId, selecting row 0.
void FillListViewBox(HWND dialog, int listId, const char* rows, int count, int rowLength);
// A plain list box: emptied, each row appended in order (never sorted), row 0 selected.
void FillListBox(HWND dialog, int listId, const char* rows, int count, int rowLength);

// A list view's columns: titles and widths in pixels, the widths the player left restored from
// the settings under key (none: null), and the click fix. False when a column could not be made.
struct ListColumn {
  const char* title;
  int width;
};
bool MakeListColumns(HWND listView, const ListColumn* columns, int n, const char* key);
