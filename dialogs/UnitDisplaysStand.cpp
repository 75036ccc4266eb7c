// Least versions of the class browser and the Active Unit Display: a message box naming what
// would be shown.
#include <cstdio>

#include "dialogs/UnitDisplays.h"
#include "shell/DialogHelpers.h"
#include "state/Records.h"

void PlatformDisplay(HWND, uint16_t start, const uint16_t*, int16_t) {
  char text[64];
  std::snprintf(text, sizeof text, "Class %04X", unsigned(start));
  HandleMessageDialog("Platform Display", "Close", nullptr, 0, text);
}

void ActiveUnitDisplay(HWND, Unit* unit) {
  if (!unit) return;
  char text[64];
  std::snprintf(text, sizeof text, "%.*s", int(sizeof unit->Name), unit->Name);
  HandleMessageDialog("Active Unit Display", "Close", nullptr, 0, text);
}
