// The game status dialog.
#pragma once

#include "platform/Win.h"

// Shows the state of the game over the owner window.
void ShowGameStatus(HWND owner);
