#include "dialogs/GameStatusDialog.h"

#include "shell/MenuCommands.h"

// The game status comes with the reports; until then the player is told so.
void ShowGameStatus(HWND) { RefuseUnbuiltCommand("Game Status"); }
