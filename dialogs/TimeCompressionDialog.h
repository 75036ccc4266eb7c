// The time compression dialog (template 118 "Set Time Compression").
#pragma once

#include <cstdint>

inline constexpr int kFirstFactorButton = 1067;  // radio buttons 1067..1074, factors in table order

#include "platform/Win.h"

// Runs the dialog; 1 on OK, 0 on Cancel.
int16_t HandleDialog20();
// The radio button checked when the dialog opens: the one of NewTimeFactor, 0 when none.
int Dialog20CheckedButton();
// OK with a radio button checked: NewTimeFactor becomes its factor and the readout is redrawn.
void Dialog20Ok(int checkedButton);
INT_PTR Dialog20Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
