// The program's own compiled-in resources: icons, bitmaps, waves and other data the program
// finds through FindResource on its own module. Generated tables register themselves here.
// No Qt and no other platform header: generated sources include only this file.
#pragma once

#include <cstddef>

// One resource of the program.
// - type: the resource type by name, compared without regard to case: "BITMAP", "ICON",
//   "CURSOR", "MENU", "DIALOG", "ACCELERATOR", "RCDATA", or a name of the program's own
//   ("WAVE", "MIDI", ...). The numbered standard types (RT_BITMAP ...) map to these names.
// - id: the numeric id (1..65535), or 0 when the resource is known by name only.
// - name: the string name ("REDSUB", "f22", "combat"), or nullptr for a numbered resource.
// - data, size: the bytes, which must stay valid for the life of the program.
//   A bitmap may be given as a packed DIB (info header, colour table, pixels) or as a
//   whole .bmp file; FindResource serves it as a packed DIB either way.
struct ProgramResource {
  const char* type;
  int id;
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

// Adds a table of resources to the program's module. May be called several times (one
// table per generated source); a later entry with the same type and id or name replaces
// an earlier one. The table itself is copied; the data it points to is not.
void RegisterProgramResources(const ProgramResource* table, std::size_t count);
