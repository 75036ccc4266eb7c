// The frame of the program's small dialogs (class "SEAVANEDLG": the select modes and the path
// editor): a caption half as high as the platform's, drawn by the program, with a menu box at
// its left that opens a small system menu. The dialogs are bordered pop-ups; the caption is
// taken from the top of their client area.
#pragma once

#include "platform/Win.h"

// Sizes of the small caption for a platform caption height: the caption ("ibSize"), the title's
// character height, and whether the title is bold.
struct SmallCaptionMetrics {
  int size, titleHeight;
  bool bold;
};
SmallCaptionMetrics SmallCaptionFor(int platformCaptionHeight);
SmallCaptionMetrics SmallCaptionOfSize(int size);

// In window coordinates: the caption (the window less its border, cut to "ibSize" rows) and the
// menu box (its left square, less a pixel on the right and at the bottom).
RECT SmallCaptionRect(HWND hwnd);
RECT SmallMenuBoxRect(HWND hwnd);
// Draws the caption into the window's context: active or inactive colours, the box inverted
// while its menu is open.
void DrawSmallCaption(HWND hwnd, bool active, bool menuOpen);
// The small system menu at the top-left of the client area: Restore, Move and Size as the
// window's state allows, Minimise and Maximise grey.
void SmallSystemMenu(HWND hwnd);
// Sets the items of a small system menu for a window's style and state.
void SetSmallSystemMenuItems(HMENU menu, LONG_PTR style, bool zoomed, bool iconic);

// The class procedure of "SEAVANEDLG"; it returns what ibDefDlgProc returns.
LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The default procedure of a small-caption dialog: the non-client area here, everything else
// the platform's default dialog processing.
LRESULT ibDefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
