// Victory conditions and the end of a game.
#pragma once

void CheckVictory();  // phase 19
