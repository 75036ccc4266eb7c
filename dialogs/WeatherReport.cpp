/*
 * Builds the text of one group's weather report and shows it in a modal dialog. The group's
 * pointer travels as the dialog's lParam, and WM_INITDIALOG turns it into strings once, so the
 * figures stay as they were on opening. Wind is drawn afresh for each report, so two reports on
 * the same group can differ.
 */
#include "dialogs/WeatherReport.h"

#include <algorithm>
#include <cstdlib>

#include "combat/Detection.h"
#include "combat/SensorState.h"
#include "dialogs/StatusReports.h"
#include "shell/DialogHelpers.h"
#include "shell/MapSymbols.h"
#include "sim/MapState.h"
#include "sim/Weather.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Geometry.h"
#include "state/LandWaterMap.h"
#include "state/Measures.h"
#include "state/Primitives.h"
#include "state/Records.h"

const uint8_t SeaState[2 * kSeaStates] = {0, 0, 2,  4,  6,  10, 14, 29, 37, 45,
                                          0, 5, 10, 15, 20, 25, 30, 50, 60, 75};
const char* const SeaDesc[kSeaStates] = {"Glassy",   "Rippled", "Wavelets",   "Slight", "Moderate",
                                         "Rough",    "Very Rough", "High",    "Very High", "Phenomenal"};

namespace {

// Yields 0 to n - 1; abs comes first because % would keep a negative sign.
int32_t draw(int n) { return std::abs(Random()) % n; }

const char* light_word(uint8_t day) {
  if (day == 1) return "Nightfall";
  if (day == 3) return "Daylight";
  return "Twilight";
}

const char* precipitation(uint8_t weather) {
  switch (weather) {
    case 1: return "Light Rain";
    case 2: return "Moderate Rain";
    case 3: return "Heavy Rain";
    default: return "None";
  }
}

// The bearing in slivers from the group to the nearest storm; false when there is none.
bool nearest_storm_bearing(const Group* g, int32_t* bearing) {
  bool found = false;
  int32_t nearest = 0;
  for (const Group* s = WeatherGroups; s; s = s->Next) {
    int32_t range = 0, b = 0;
    FindRangeBearing(g->Lat, g->Lon, s->Lat, s->Lon, &range, &b);
    // The first storm is taken whatever its range; on a tie the earlier one in the list stays.
    if (found && range >= nearest) continue;
    found = true;
    nearest = range;
    *bearing = b;
  }
  return found;
}

bool is_base(char t) { return t == 'a' || t == 'b' || t == 'c' || t == 'p'; }

}  // namespace

DialogContent WeatherContent(const Group* g) {
  DialogContent c;
  char noun[32];
  myGetObjectType(noun, g->Type, 1);
  c.caption = FormatText("Weather Report for %s %s: %s", g->Side < kSideNames ? SideName[g->Side] : "", noun, g->Id);

  // The light follows the hour of the day in either clock mode.
  char time[40];
  ClockText(time, sizeof time);
  // Must run before Day is read, here for the light word and below for visibility.
  UpdateClockState();
  c.putf(17, "%s (%s)", time, light_word(Day));

  // Records give the weather fields; read them within the tables.
  const int sea = std::min<int>(g->SeaState, kSeaStates - 1);
  const int weather = std::min<int>(g->Weather, 3);
  int32_t visibility = 0;
  const int band = g->Units ? g->Units->Band : 0;
  // A group without units, or whose first unit has a lower band, reports 0 nm.
  if (band >= 6) {
    BaseLOS = LosRange(band, 10);
    // The product is formed in 64 bits before the division, which drops fractions: 250000 / 102400
    // gives 2 nm.
    visibility = int32_t(int64_t{VisTable[weather]} * g->Visibility * Day * BaseLOS / 102400);
  }
  c.putf(18, "%d nm", int(visibility));

  int32_t direction, speed, bearing = 0;
  if (nearest_storm_bearing(g, &bearing)) {
    direction = SliverDeg(bearing);
    // The wind half of the table starts at kSeaStates: sea 4 reads entry 14, 20 knots.
    speed = SeaState[kSeaStates + sea];
  } else {
    // Without a storm the direction lies within 10 degrees of north: a draw of 15 gives -5, shown
    // as 355.
    direction = 10 - draw(21);
    if (direction < 0) direction += 360;
    speed = 8;
  }
  // Adds -5 to +4 knots. With a storm at sea state 0 the base is 0, so a draw of 3 gives -2, which
  // becomes 1.
  speed += draw(10) - 5;
  if (speed < 0) speed = 1;
  c.putf(19, "%d deg @ %d kts", int(direction), int(speed));

  c.putf(20, "%s (%d)", SeaDesc[sea], sea);
  c.putf(21, "%d ft", int(SeaState[sea]));
  c.putf(22, "%s", precipitation(g->Weather));

  int depth = CheckLocationDepth(g->MapX, g->MapY);
  if (depth == 0) depth = 1;
  const char* water;
  // Depths above 6 count as land, worded by group type; the clamp keeps the rest inside the name
  // table.
  if (depth > 6) water = (g->Type == 'A' || g->Type == 'H') ? "Over Land" : is_base(g->Type) ? "Land Base" : "Aground";
  else water = alt_band_str[std::clamp(depth, 0, kBandCount - 1)];
  c.putf(23, "%s", water);
  return c;
}

void weather_report(HWND owner) {
  const Group* g = ChooseReport(kReportWeather).group;
  if (g) RunStatusDialog(owner, 165, weather_reportDlg, LPARAM(g));
}

INT_PTR weather_reportDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    CenterDialog(dlg);
    ApplyDialogContent(dlg, WeatherContent(reinterpret_cast<const Group*>(lParam)));
    return TRUE;
  }
  return StatusDialogClose(dlg, msg, wParam);
}
