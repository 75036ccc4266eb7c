// The program's own pictures, compiled in from the art builder's output: window icon 102
// (an icon file), the 16 x 16 stipple 116 (1-bit), the staff pictures 172, 173 and "REDSUB" and
// the unit display pictures "f22" and "combat" (8-bit, the map palette). Bitmaps are packed
// pictures as a bitmap resource holds them: the 40-byte information header, the colour table and
// the bottom-up pixels, without the 14-byte file header. A numbered item has a null name; a named
// one has id 0.
#pragma once

#include <cstddef>

#include "platform/ProgramResources.h"

extern const ProgramResource kProgramArt[];
extern const size_t kProgramArtCount;

// Adds the table to the program's own module (once at start-up, before the first
// FindResource on the program).
void RegisterProgramArt();
