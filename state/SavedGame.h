// Saved games: writing the current game to a file.
#pragma once

// Writes the game to the file; 0 on failure.
int SaveGame(const char* fileName);
