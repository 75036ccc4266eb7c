// Least forms of the ammunition lines and the loadout sheet, for the unit displays.
#include <cstdio>
#include <cstring>

#include "dialogs/LoadoutReport.h"
#include "shell/MainWindows.h"
#include "state/DisplayNames.h"

void GetDetailReportText(DetailText out, const ReportMount& mount) {
  std::memset(out, 0, sizeof(DetailText));
  char name[40];
  get_weapon_name(name, mount.Weapon);
  std::snprintf(out[0], kDetailLineSize, " %s\t%d\t\t\t\t ", name, int(mount.Capacity));
}

void ShowLoadoutReport(HWND, Unit*, uint16_t) {}
void UpdateLoadoutReport(Unit*, uint16_t) {}

void HideUnitWeaponsReport() {
  if (IsWindow(hwndModeless)) DestroyWindow(hwndModeless);
  hwndModeless = nullptr;
  if (IsWindow(hwndFullScreen)) SetFocus(hwndFullScreen);
}
