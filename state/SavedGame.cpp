#include "state/SavedGame.h"

// Saved games come with their own module; until then no game can be written.
int SaveGame(const char*) { return 0; }
