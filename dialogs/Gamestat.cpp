#include "dialogs/Gamestat.h"

#include "shell/Command.h"

// The game status comes with the reports; until then the player is told so.
void ShowGameStatus(HWND) { RefuseUnbuiltCommand("Game Status"); }
