// Keyboard commands of the map and report windows.
#pragma once

#include <cstdint>

// A key pressed in the frame, a map or a report window (virtual-key code): the command of the
// key. With scrollZoomOnly set only the scroll and zoom keys act. 1 when a scroll or zoom key
// was handled.
int HandleChar(int key, int flags, int scrollZoomOnly);
// Writes the memory figures at the top left of the Group window until its next redraw.
void ShowMemory();
// Space and Backspace: the next or previous group (Group window) or unit (Unit window) the
// player may see; the search stops after one full round when none qualifies.
void SelectNextOrPrevious(bool next);
