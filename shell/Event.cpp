#include "shell/Event.h"

// The map keys come with the menus and the staff; until then keys in the map windows do nothing.
void HandleChar(int, int, int) {}
