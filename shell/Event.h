// Keyboard commands of the map windows.
#pragma once

// A key pressed in a map or report window (virtual-key code).
void HandleChar(int key, int flags, int unused);
