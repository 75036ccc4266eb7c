/*
 * Runs three dialogs: a list of unit classes, a sheet for one class and a sheet for one unit in
 * play. The list hands its array of disk ids to PlatformDisplay, which opens class sheets one
 * after another and steps by each sheet's result. Both sheets run through SheetDlg over a
 * SheetState on the caller's stack. An Init function turns the disk record into stat lines,
 * pictures and chart data and sets built last; drawing and the weapon and toggle buttons wait for
 * that flag. SetResidentDiskAnnex(kind) precedes the record lookups, and a call with -1 ends a
 * display.
 */
#include "dialogs/UnitDisplays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialogs/LoadoutReport.h"
#include "dialogs/MiniReportPages.h"
#include "dialogs/ReportData.h"
#include "dialogs/SensorChart.h"
#include "dialogs/WeaponDetail.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/PackedPictures.h"
#include "shell/ShipPicture.h"
#include "sim/Seam.h"
#include "sim/StaffWarnings.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

// While nonzero, the class sheet disables both Next and Previous.
int16_t no_next = 0;
// Row of the type list, 0 to 2. It doubles as the annex kind and as the index into kLayouts, so
// the three must keep the same order.
int16_t idUnitType = 0;

namespace {

// Dialog items.
constexpr int kDisplayButton = 1018, kTypeList = 1019, kShowActive = 1020, kShowAll = 1021, kHeading = 1022,
              kClassList = 1023;
constexpr int kPicture = 1024, kDescription = 1026, kWeapons = 1027, kNext = 1029, kPrevious = 1030;
constexpr int kFirstValue = 1031, kFirstLabel = 1042;  // values 1031..1036, labels 1042 down to 1037
constexpr int kChart = 1043, kToggle = 1044;
constexpr int kActiveWeapons = 1060, kActivePicture = 1061, kActiveDescription = 1065, kSensorPanel = 1066,
              kWeaponPanel = 1067;
constexpr int kEffectRadar = 19, kEffectSonar = 17;
constexpr uint16_t kNoPicture = 255;
constexpr uint16_t kFirstUnshownPicture = 768;
constexpr int kClassTextDirectory = 23, kClassTextStore = 0;

// Byte offsets of the fields of the three class records (-1: the record has none).
struct ClassLayout {
  // An offset of -1 must not reach rec[]. DiskClassInfo tests hull, symbol and mounts for it, and
  // keeps the other absent fields apart by branching on the kind.
  int displacement, mounts, mountCount, sensors, sensorCount, damage, cruise, speeds, text, picture, length,
      maxSpeed, nation, type, hull, sort, symbol, name;
};
// Indexed by annex kind: ships, submarines, aircraft. Sensors are 16-bit ids, six in a vessel
// record and three in an aircraft record.
const ClassLayout kLayouts[3] = {
    {0, 4, 20, 44, 6, 56, -1, -1, 58, 60, 62, 69, 72, 74, 75, 76, -1, 87},
    {0, 4, 10, 24, 6, 36, -1, -1, 38, 40, 42, 46, 51, 53, 54, 55, -1, 59},
    {-1, -1, 0, 0, 3, -1, 48, 52, 74, 76, -1, -1, 87, 85, -1, 90, 91, 92},
};

// The name runs from its offset to the end of the record and may fill that room without a closing
// zero, so the scan is bounded by the record size.
std::string RecordName(const uint8_t* rec, int kind) {
  const int off = kLayouts[kind].name;
  const int room = kAnnexDiskSize[kind] - off;
  size_t n = 0;
  while (int(n) < room && rec[off + n]) ++n;
  return std::string(reinterpret_cast<const char*>(rec + off), n);
}

// Returns null for kNoAnnex, for a kind past aircraft and for an id that is not a disk id. The
// kind's disk annex is made resident before the lookup, so callers need not do it themselves.
const uint8_t* DiskClassRecord(uint16_t diskId) {
  const int kind = annex_kind(diskId);
  if (diskId == kNoAnnex || kind > kPlaneAnnex || !annex_is_disk(diskId)) return nullptr;
  SetResidentDiskAnnex(kind);
  return annex_disk_record(diskId);
}

template <typename... A>
void Line(StatLines lines, int i, const char* format, A... args) {
  // lines[i] is a whole row of characters, not a pointer, so sizeof gives its room and longer text
  // is cut.
  std::snprintf(lines[i], sizeof lines[i], format, args...);
}

bool IsAircraftType(char t) { return t == 'A' || t == 'H'; }
// False also for a null unit and for one without a group.
bool IsFriendly(const Unit* u) { return u && u->Group && u->Group->Side == FriendlySide; }

// An enemy unit is shown only when it is detected and fully identified (or everything shows).
bool ShowsToPlayer(const Unit* u) {
  if (IsFriendly(u) || ShowAllFlag) return true;
  // All three bits of 0x70 must be set: Known 0x30 masks to 0x30 and fails, 0xF0 masks to 0x70 and
  // passes.
  return u->Contact != 0 && (u->Known & 0x70) == 0x70;
}

// --- The sheets' shared state ------------------------------------------------------------------

struct SheetState {
  bool active = false;         // Active Unit Display
  uint16_t diskId = kNoAnnex;
  int kind = -1;
  bool aircraft = false;
  // Set last by the Init functions. When one of them returns early it stays false, and the sheet
  // opens without drawn items or working weapon and toggle buttons.
  bool built = false;
  DisplayClassInfo info;
  StatLines lines = {};
  std::string className;
  // Owned by the sheet and deleted in FreeSheet.
  HBITMAP picture = nullptr, flag = nullptr;
  // Mount list built for the class sheet and deleted in FreeSheet. The sheet of a unit in play
  // uses unit->Mounts instead and leaves this null.
  MntRec* mptr = nullptr;
  uint16_t sensors[kSensorSlots] = {kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex};
  // Sensor states for the chart; stays null for a class and for an enemy unit.
  const uint8_t* status = nullptr;
  int sensor_flag = kChartRadars, num_radars = 0, num_sonars = 0, num_sensors = 0;
  bool sound_on = false, can_play_radar_sound = false, can_play_sonar_sound = false;
  // Stands in for a real unit on a class sheet, where the stat and chart title calls want a Unit.
  // Only Class, Subtype and Type are filled in.
  Unit bogus_unit;
  Unit* unit = nullptr;
  std::string unit_name;
};

// Null until WM_INITDIALOG has stored the pointer. Windows sends a dialog some messages before
// that one, hence the null tests in SheetDlg.
SheetState* StateOf(HWND dlg) { return reinterpret_cast<SheetState*>(GetWindowLongPtr(dlg, DWLP_USER)); }

const Unit* ChartUnit(const SheetState& s) { return s.active ? s.unit : &s.bogus_unit; }

// The sound_on test lets FreeSheet call this repeatedly without stopping a sound that the sheet
// did not start.
void StopSheetSound(SheetState& s) {
  if (s.sound_on) myStopSound();
  s.sound_on = false;
}

// Picks the effect by the chart kind on view. The can_play flags are set only for a unit in play,
// so a class sheet stays silent even after a toggle.
void StartSheetSound(SheetState& s) {
  if (s.sensor_flag == kChartRadars && s.can_play_radar_sound) {
    PlayContinuousSound(kEffectRadar);
    s.sound_on = true;
  } else if (s.sensor_flag == kChartSonars && s.can_play_sonar_sound) {
    PlayContinuousSound(kEffectSonar);
    s.sound_on = true;
  } else {
    s.sound_on = false;
  }
}

void SetChartTitles(HWND dlg, SheetState& s) {
  char button[16], caption[96];
  get_sensor_button_and_title(button, sizeof button, caption, sizeof caption, s.sensor_flag, s.active ? 0 : 1,
                              ChartUnit(s));
  SetWindowText(dlg, caption);
  SetDlgItemText(dlg, kToggle, button);
}

void SetUpChart(HWND dlg, SheetState& s) {
  s.sensor_flag = ChooseSensorKind(s.sensors, &s.num_radars, &s.num_sonars);
  s.num_sensors = s.sensor_flag == kChartRadars ? s.num_radars : s.num_sonars;
  SetChartTitles(dlg, s);
  // The toggle is offered only when there is something on both sides: 2 radars and 0 sonars hide
  // it.
  ShowWindow(GetDlgItem(dlg, kToggle), s.num_radars && s.num_sonars ? SW_SHOW : SW_HIDE);
}

// The old sound stops first, and the new one starts only after sensor_flag has changed, because
// StartSheetSound chooses by that flag.
void ToggleChart(HWND dlg, SheetState& s) {
  StopSheetSound(s);
  s.sensor_flag = s.sensor_flag == kChartRadars ? kChartSonars : kChartRadars;
  s.num_sensors = s.sensor_flag == kChartRadars ? s.num_radars : s.num_sonars;
  SetChartTitles(dlg, s);
  InvalidateRect(GetDlgItem(dlg, kChart), nullptr, TRUE);
  StartSheetSound(s);
}

// A picture of the graphics file; the data file, which shares the one file handle, is open again
// afterwards.
HBITMAP GraphicsPicture(uint16_t id) {
  OpenGraphicsResFile();
  HBITMAP b = ReadBitMap(id);
  OpenBattleSetResFile();
  return b;
}

// The class picture and the nation's flag from the graphics file. Some battlesets show two
// pictures from the program's own resources.
void LoadPictures(SheetState& s, bool substitutes) {
  const uint16_t pic = s.info.picture;
  const int bs = BattleSetNumber;
  // The id tested here has already been through DisplayPictureId. Only the class sheet asks for
  // substitutes; the sheet of a unit in play reads the graphics file.
  const bool own = substitutes && (bs == 9 || bs == 13 || bs == 17) && (pic == 200 || pic == 51);
  if (own) s.picture = LoadDIB(hInst, pic == 200 ? "f22" : "combat", hpalUnit);
  else s.picture = GraphicsPicture(uint16_t(pic + 154));
  // Fixed offsets lead to the resource ids: picture 10 is resource 164, nation 3 is resource 111.
  s.flag = GraphicsPicture(uint16_t(s.info.nation + 108));
}

// Runs twice for a sheet, at WM_DESTROY and after the dialog call returns. Each pointer is
// therefore cleared once it is freed, and the second run finds nothing to do.
void FreeSheet(SheetState& s) {
  StopSheetSound(s);
  if (s.mptr) del_MntRec_list(s.mptr);
  s.mptr = nullptr;
  if (s.picture) DeleteObject(s.picture);
  if (s.flag) DeleteObject(s.flag);
  s.picture = s.flag = nullptr;
}

// A null or unreadable bitmap counts as 0 by 0, so callers may ask for the size before they test
// the handle.
SIZE BitmapSize(HBITMAP b) {
  BITMAP bm{};
  if (!b || !GetObject(b, sizeof bm, &bm)) return {0, 0};
  return {bm.bmWidth, bm.bmHeight};
}

void DrawFlag(HDC dc, const RECT& r, HBITMAP flag) {
  const SIZE f = BitmapSize(flag);
  if (flag) WinDrawBitmap(dc, flag, nullptr, POINT{r.right - f.cx, r.top}, 0, 0, 0);
}

// The class picture centred on a black (aircraft) or cyan ground, the flag at the top right.
void DrawClassPicture(HDC dc, const RECT& r, const SheetState& s) {
  // The DC is lent by the WM_DRAWITEM message, so the palette it came with is selected again at
  // the end.
  HPALETTE old = hpalUnit ? SelectPalette(dc, hpalUnit, FALSE) : nullptr;
  if (hpalUnit) RealizePalette(dc);
  HBRUSH ground = CreateSolidBrush(s.aircraft ? RGB(0, 0, 0) : RGB(0, 255, 255));
  FillRect(dc, &r, ground);
  DeleteObject(ground);
  const SIZE p = BitmapSize(s.picture);
  // A picture 100 wide in an item from x = 0 to 300 starts at (0 + 300 - 100) / 2 = 100.
  if (s.picture)
    WinDrawBitmap(dc, s.picture, nullptr,
                  POINT{(r.left + r.right - p.cx) / 2, (r.top + r.bottom - p.cy) / 2}, 0, 0, 0);
  DrawFlag(dc, r, s.flag);
  if (old) SelectPalette(dc, old, FALSE);
}

void DrawChart(HDC dc, const RECT& item, const SheetState& s) {
  FillRect(dc, &item, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // The curves and their labels must share this inner rectangle, or they would not line up.
  const RECT chart = SensorChartRect(item);
  draw_sensors(dc, &chart, s.sensor_flag, s.sensors, s.status, s.num_sensors);
  draw_sensor_labels(dc, &chart, s.sensor_flag);
}

void SetDescription(HWND dlg, int id, uint16_t textId) {
  const std::string text = get_class_text(textId);
  // The converted text is a block of its own, released here once the control has its text. A null
  // result shows as an empty description.
  char* fixed = FixEOLStatic(text.c_str());
  SetDlgItemText(dlg, id, fixed ? fixed : "");
  if (fixed) DisposPtr(fixed);
}

// Keeps an open weapon or loadout sheet on the class shown, or closes it without weapons. The
// sheets are owned by the frame window, so that they outlive the display of each class.
void FollowOpenSheet(HWND dlg, SheetState& s, bool hasWeapons) {
  // Nothing is opened here unless a report was already on screen; hwndModeless serves for both the
  // weapon and the loadout report.
  if (!IsWindow(hwndModeless)) return;
  if (!hasWeapons) {
    HideUnitWeaponsReport();
    return;
  }
  if (s.aircraft) {
    // WeaponDetailWindow() tells which report is open. Going from a ship to an aircraft closes the
    // weapon report and opens a loadout report; going from one aircraft to the next just updates
    // the open loadout report.
    if (WeaponDetailWindow()) {
      HideUnitWeaponsReport();
      ShowLoadoutReport(hwndFullScreen, nullptr, s.diskId);
    } else {
      UpdateLoadoutReport(nullptr, s.diskId);
    }
  } else if (WeaponDetailWindow()) {
    UpdateUnitWeaponReport(s.mptr, s.className.c_str(), s.info.hullForm, 0);
  } else {
    HideUnitWeaponsReport();
    HandleUnitWeaponReport(dlg, s.mptr, s.className.c_str(), s.info.hullForm, 0);
  }
}

// --- Unit Display (107) ------------------------------------------------------------------------

void InitUnitDisplay(HWND dlg, SheetState& s) {
  HCURSOR previous = SetCursor(hcurWait);
  s.kind = annex_kind(s.diskId);
  // get_display_disk_info must come before everything below, which reads s.info. Without a record
  // the sheet stays open but unbuilt.
  if (s.diskId == kNoAnnex || s.kind > kPlaneAnnex || !get_display_disk_info(s.diskId, s.lines, &s.info)) {
    EnableWindow(GetDlgItem(dlg, kWeapons), FALSE);
    ShowWindow(GetDlgItem(dlg, kToggle), SW_HIDE);
    SetCursor(previous);
    return;
  }
  s.aircraft = s.kind == kPlaneAnnex;
  // From picture id 768 up the class is not shown: the function leaves before the stat lines, the
  // description and the pictures are set.
  if (s.info.picture >= kFirstUnshownPicture) {
    EnableWindow(GetDlgItem(dlg, kWeapons), FALSE);
    EnableWindow(GetDlgItem(dlg, kToggle), FALSE);
    SetCursor(previous);
    return;
  }
  if (const uint8_t* rec = DiskClassRecord(s.diskId)) s.className = RecordName(rec, s.kind);
  SetDescription(dlg, kDescription, s.info.textId);
  // Aircraft have no mounts in their record, so mptr stays null for them and their weapon button
  // opens a loadout report instead.
  if (!s.aircraft) get_mount_list(nullptr, &s.mptr, s.info.mounts, s.info.mountCount);
  LoadPictures(s, true);
  std::copy(std::begin(s.info.sensors), std::end(s.info.sensors), s.sensors);
  s.bogus_unit.Class = s.diskId;
  s.bogus_unit.Subtype = s.info.typeIndex;
  // Both vessel kinds become 'S'. Among aircraft the symbol 'H' is kept and any other becomes 'A'.
  s.bogus_unit.Type = s.aircraft ? (s.info.symbol == 'H' ? 'H' : 'A') : 'S';
  ShowUnitStats(dlg, &s.bogus_unit, s.lines);
  SetUpChart(dlg, s);
  const bool hasWeapons = s.aircraft || s.mptr != nullptr;
  EnableWindow(GetDlgItem(dlg, kWeapons), hasWeapons);
  EnableWindow(GetDlgItem(dlg, kNext), !no_next);
  EnableWindow(GetDlgItem(dlg, kPrevious), !no_next);
  // Comes after className and mptr are filled, since both are passed on to the open report.
  FollowOpenSheet(dlg, s, hasWeapons);
  s.built = true;
  SetCursor(previous);
}

// --- Active Unit Display (117) -----------------------------------------------------------------

void InitActiveDisplay(HWND dlg, SheetState& s) {
  Unit* u = s.unit;
  // The unit may carry a resident class id, while the sheet's text comes from the disk record, so
  // the id is translated first.
  s.diskId = annex_id_to_disk_id(u->Class);
  s.kind = annex_kind(u->Class);
  s.aircraft = IsAircraftType(u->Type);
  // The leading space lets OpenActiveWeapons join type and name without a separator. Name may fill
  // its array without a closing zero, hence strnlen.
  s.unit_name = std::string(" ") + std::string(u->Name, strnlen(u->Name, sizeof u->Name));
  if (s.diskId == kNoAnnex || s.kind > kPlaneAnnex || !get_display_disk_info(s.diskId, s.lines, &s.info)) {
    EnableWindow(GetDlgItem(dlg, kActiveWeapons), FALSE);
    ShowWindow(GetDlgItem(dlg, kToggle), SW_HIDE);
    return;
  }
  SetDescription(dlg, kActiveDescription, s.info.textId);
  // Rewrites the class lines in place, so it must run after get_display_disk_info has filled them
  // and before ShowUnitStats copies them to the controls.
  ActiveUnitStatLines(u, s.lines);
  ShowUnitStats(dlg, u, s.lines);
  LoadPictures(s, false);
  // For aircraft only the first three slots are read; the rest become kNoAnnex.
  const int slots = s.aircraft ? 3 : kSensorSlots;
  for (int i = 0; i < kSensorSlots; ++i) s.sensors[i] = i < slots ? u->Sensors[i] : kNoAnnex;
  const bool resident = !annex_is_disk(u->Class) && annex_record(u->Class) != nullptr;
  // The chart gets the sensor states of a friendly unit only, and only when its class record is
  // resident.
  s.status = IsFriendly(u) && resident ? u->SensorState : nullptr;
  SetUpChart(dlg, s);
  if (resident) SensorSoundsAllowed(u, &s.can_play_radar_sound, &s.can_play_sonar_sound);
  // Needs sensor_flag from SetUpChart and the permissions from SensorSoundsAllowed, so it follows
  // both.
  StartSheetSound(s);
  EnableWindow(GetDlgItem(dlg, kActiveWeapons), u->Mounts != nullptr);
  s.built = true;
}

void OpenActiveWeapons(HWND dlg, SheetState& s) {
  Unit* u = s.unit;
  if (!u->Mounts) return;
  if (s.aircraft) {
    ShowLoadoutReport(hwndFullScreen, u, u->Class);
    return;
  }
  char name[80], type[32];
  if (IsFriendly(u)) {
    GetUnitType(type, u);
    std::snprintf(name, sizeof name, "%s%s", type, s.unit_name.c_str());
  } else {
    // An enemy's report is titled by this description. unit_name is not used, because
    // InitActiveDisplay fills it whether or not the player has learned the name.
    MakeTargetDescString(name, u);
  }
  HandleUnitWeaponReport(dlg, u->Mounts, name, s.info.hullForm, IsFriendly(u) ? 1 : 0);
}

// The owner-drawn items of either sheet.
void DrawSheetItem(const DRAWITEMSTRUCT* di, SheetState& s) {
  switch (di->CtlID) {
    case kPicture: DrawClassPicture(di->hDC, di->rcItem, s); break;
    case kActivePicture:
      // In the unit sheet aircraft show their class picture, while vessels are drawn as a ship on
      // water by display_unit_picture.
      if (s.aircraft) DrawClassPicture(di->hDC, di->rcItem, s);
      else display_unit_picture(di->hDC, &di->rcItem, s.unit, s.flag);
      break;
    case kSensorPanel: display_unit_sensors(di->hDC, &di->rcItem, s.unit); break;
    case kWeaponPanel: display_unit_weapons(di->hDC, &di->rcItem, s.unit); break;
    case kChart: DrawChart(di->hDC, di->rcItem, s); break;
  }
}

// Unit Display (107) and Active Unit Display (117). Close and Escape end either with -1.
INT_PTR SheetDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // During WM_INITDIALOG the state comes from lParam, because DWLP_USER is not set until the first
  // statement of that case.
  SheetState* s = msg == WM_INITDIALOG ? reinterpret_cast<SheetState*>(lParam) : StateOf(dlg);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      CenterDialog(dlg);
      if (s->active) InitActiveDisplay(dlg, *s);
      else InitUnitDisplay(dlg, *s);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!s || !s->built || !di) break;
      DrawSheetItem(di, *s);
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) break;
      switch (LOWORD(wParam)) {
        // Results 1 and 2 are used by PlatformDisplay as the step direction, and get_next_disk_id
        // goes backwards on 2.
        case kNext: EndDialog(dlg, 1); return TRUE;
        case kPrevious: EndDialog(dlg, 2); return TRUE;
        case IDCANCEL:
        case IDOK: EndDialog(dlg, -1); return TRUE;
        case kWeapons:
          if (!s->built) return TRUE;
          if (s->aircraft) ShowLoadoutReport(hwndFullScreen, nullptr, s->diskId);
          else HandleUnitWeaponReport(dlg, s->mptr, s->className.c_str(), s->info.hullForm, 0);
          return TRUE;
        case kActiveWeapons:
          if (s->built) OpenActiveWeapons(dlg, *s);
          return TRUE;
        case kToggle:
          if (s->built) ToggleChart(dlg, *s);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      if (!s) break;
      FreeSheet(*s);
      // The sheet of a unit in play resets the disk annex itself. For class sheets PlatformDisplay
      // does it once, after the last sheet, so it is not dropped between classes.
      if (s->active) SetResidentDiskAnnex(-1);
      break;
  }
  return FALSE;
}

// --- Platform Display (106) --------------------------------------------------------------------

struct ListState {
  int idShow = kShowActive;
  // Ids in the order of the list box rows. BuildUnitClassScroll allocates the block and frees the
  // previous one; WM_DESTROY frees the last.
  uint16_t* disk_id_list = nullptr;
  int count = 0;
};

void RebuildClassList(HWND dlg, ListState& l) {
  SetDlgItemText(dlg, kHeading, l.idShow == kShowActive ? "Active Classes Only" : "All Unit Classes");
  l.count = BuildUnitClassScroll(dlg, idUnitType, l.idShow == kShowActive, &l.disk_id_list);
  EnableWindow(GetDlgItem(dlg, kDisplayButton), l.count > 0);
}

void DisplaySelected(HWND dlg, ListState& l) {
  const int sel = int(SendDlgItemMessage(dlg, kClassList, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL gives -1 when no row is selected. The row is also checked against count because
  // it indexes disk_id_list.
  if (sel < 0 || sel >= l.count || !l.disk_id_list) return;
  // Passes the row, not the id, so that Next and Previous follow the order of the list.
  PlatformDisplay(dlg, uint16_t(sel), l.disk_id_list, int16_t(l.count));
}

INT_PTR PlatformListDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListState* l = reinterpret_cast<ListState*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      l = reinterpret_cast<ListState*>(lParam);
      CenterDialog(dlg);
      for (const char* t : {"Ships", "Subs", "Aircraft"})
        SendDlgItemMessage(dlg, kTypeList, LB_ADDSTRING, 0, LPARAM(t));
      idUnitType = 0;
      SendDlgItemMessage(dlg, kTypeList, LB_SETCURSEL, 0, 0);
      l->idShow = kShowActive;
      CheckRadioButton(dlg, kShowActive, kShowAll, kShowActive);
      RebuildClassList(dlg, *l);
      SetFocus(GetDlgItem(dlg, kTypeList));
      // FALSE keeps the focus set just above; TRUE would let Windows move it to a default control.
      return FALSE;
    }
    case WM_COMMAND:
      if (!l) break;
      switch (LOWORD(wParam)) {
        case kTypeList:
          if (HIWORD(wParam) == LBN_SELCHANGE) {
            const int sel = int(SendDlgItemMessage(dlg, kTypeList, LB_GETCURSEL, 0, 0));
            // Choosing the same type again does not rebuild the list, so the selected class is
            // kept.
            if (sel >= 0 && sel <= 2 && sel != idUnitType) {
              idUnitType = int16_t(sel);
              RebuildClassList(dlg, *l);
            }
          }
          return TRUE;
        case kShowActive:
        case kShowAll:
          if (l->idShow != LOWORD(wParam)) {
            l->idShow = LOWORD(wParam);
            RebuildClassList(dlg, *l);
          }
          return TRUE;
        case kClassList:
          if (HIWORD(wParam) == LBN_DBLCLK) DisplaySelected(dlg, *l);
          return TRUE;
        case kDisplayButton: DisplaySelected(dlg, *l); return TRUE;
        case IDOK:
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      break;
    case WM_DESTROY:
      if (l && l->disk_id_list) DisposPtr(l->disk_id_list);
      // Cleared so that PlatformDisplayScroll does not free the block again after the dialog
      // returns.
      if (l) l->disk_id_list = nullptr;
      break;
  }
  return FALSE;
}

void Text(HDC dc, int x, int y, const char* text) { TextOut(dc, x, y, text, int(std::strlen(text))); }

}  // namespace

// --- Class records -------------------------------------------------------------------------------

void DiskClassInfo(const uint8_t* rec, int kind, StatLines lines, DisplayClassInfo* info) {
  for (int i = 0; i < kStatLines; ++i) lines[i][0] = 0;
  *info = DisplayClassInfo{};
  if (!rec || kind < 0 || kind > kPlaneAnnex) return;
  const ClassLayout& f = kLayouts[kind];
  info->picture = annex_u16(rec, f.picture);
  info->textId = annex_u16(rec, f.text);
  info->nation = rec[f.nation];
  info->typeIndex = rec[f.type];
  info->hullForm = f.hull >= 0 ? rec[f.hull] : 0;
  info->symbol = f.symbol >= 0 ? rec[f.symbol] : 0;
  for (int i = 0; i < f.sensorCount; ++i) info->sensors[i] = annex_u16(rec, f.sensors + 2 * i);
  if (f.mounts >= 0) {
    info->mountCount = f.mountCount;
    for (int i = 0; i < f.mountCount; ++i) info->mounts[i] = annex_u16(rec, f.mounts + 2 * i);
  }
  // A type index past the end of its name table gives an empty type word.
  const char* type = kind == kPlaneAnnex ? (info->typeIndex < kACTypes ? ACType[info->typeIndex] : "")
                                         : (info->typeIndex < kShipTypes ? ShipType[info->typeIndex] : "");
  Line(lines, 1, "Class: %s  %s", type, RecordName(rec, kind).c_str());
  int speed = 0;
  if (kind == kPlaneAnnex) {
    Line(lines, 3, "Cruise Range:  %d nm", int(annex_u16(rec, f.cruise)));
    // Aircraft records have no single maximum, so the highest of ten speeds is taken: 300, 480 and
    // 450 among them would give 480.
    for (int i = 0; i < 10; ++i) speed = std::max<int>(speed, annex_u16(rec, f.speeds + 2 * i));
  } else {
    Line(lines, 2, "Length:        %d meters", int(annex_u16(rec, f.length)));
    Line(lines, 3, "Displacement:  %ld tons", long(annex_u32(rec, f.displacement)));
    Line(lines, 4, "Damage Points: %d", int(annex_u16(rec, f.damage)));
    speed = rec[f.maxSpeed];
  }
  Line(lines, 5, "Maximum Speed: %d", speed);
}

uint16_t DisplayPictureId(int bs, int kind, uint16_t p) {
  if ((bs == 9 || bs == 13 || bs == 17) && kind == kShipAnnex && p == 54) return 53;
  if (bs != 4) return p;
  if (kind == kSubAnnex && p == 153) return 152;
  if (kind != kPlaneAnnex) return p;
  if (p == 92) return 91;
  // In battleset 4, plane pictures 93..105 move down by one, 106, 107 and those from 109 up by
  // two, but 108 only by one. So 105 and 106 both give 104, and 108 and 109 both give 107.
  if (p >= 93 && p <= 105) return uint16_t(p - 1);
  if (p == 106 || p == 107 || p >= 109) return uint16_t(p - 2);
  if (p == 108) return 107;
  return p;
}

bool get_display_disk_info(uint16_t diskId, StatLines lines, DisplayClassInfo* info) {
  const uint8_t* rec = DiskClassRecord(diskId);
  // Called even without a record, with kind -1, to blank the caller's lines and info.
  DiskClassInfo(rec, rec ? annex_kind(diskId) : -1, lines, info);
  if (!rec) return false;
  info->picture = DisplayPictureId(BattleSetNumber, annex_kind(diskId), info->picture);
  return true;
}

std::string ClassTextOf(const std::vector<uint8_t>& directory, const std::vector<uint8_t>& store, uint16_t textId) {
  // Directory entries are 6 bytes, a 32-bit offset and a 16-bit length into the store: text 3 has
  // its entry in bytes 18 to 23. An entry past the end gives an empty text.
  const size_t at = size_t(textId) * 6;
  if (at + 6 > directory.size()) return {};
  const uint32_t offset = annex_u32(directory.data(), int(at));
  const uint32_t length = annex_u16(directory.data(), int(at) + 4);
  // Added in 64 bits, so a large offset plus the length cannot wrap round and pass the test.
  if (uint64_t(offset) + length > store.size()) return {};
  const char* p = reinterpret_cast<const char*>(store.data()) + offset;
  return std::string(p, strnlen(p, length));
}

std::string get_class_text(uint16_t textId) {
  // The data file must be the open one before the two resources are read. Both are read whole on
  // every call, and a failure gives an empty text.
  OpenBattleSetResFile();
  std::vector<uint8_t> directory, store;
  if (!ReadWholeResource(kClassTextDirectory, directory) || !ReadWholeResource(kClassTextStore, store)) return {};
  return ClassTextOf(directory, store, textId);
}

// The label keeps its colon: "Length:        120 meters" splits into "Length:" and "120 meters".
// Without a colon the cut is at the first space, and without a space the whole line is the label.
// A null line gives two empty strings.
void SplitStatLine(const char* line, std::string* label, std::string* value) {
  const std::string s = line ? line : "";
  size_t cut = s.find(':');
  size_t start;
  if (cut != std::string::npos) {
    start = cut + 1;
    cut = cut + 1;
  } else {
    cut = s.find(' ');
    if (cut == std::string::npos) cut = s.size();
    start = cut;
  }
  *label = s.substr(0, cut);
  while (start < s.size() && s[start] == ' ') ++start;
  *value = s.substr(start);
}

void ShowUnitStats(HWND dialog, const Unit*, const StatLines lines) {
  for (int i = 0; i < kStatLines; ++i) {
    std::string label, value;
    if (lines[i][0]) SplitStatLine(lines[i], &label, &value);
    SetDlgItemText(dialog, kFirstLabel - i, label.c_str());
    SetDlgItemText(dialog, kFirstValue + i, value.c_str());
  }
}

void ActiveUnitStatLines(const Unit* u, StatLines lines) {
  const bool friendly = IsFriendly(u);
  std::string label, damageValue, speedValue;
  // The class values are taken out before the lines are overwritten: "Damage Points: 40" yields
  // "40", which can then return as "25/40". The label is not needed.
  SplitStatLine(lines[4], &label, &damageValue);
  SplitStatLine(lines[5], &label, &speedValue);
  const std::string name = std::string(" ") + std::string(u->Name, strnlen(u->Name, sizeof u->Name));
  if (IsAircraftType(u->Type)) {
    if (friendly) {
      char classLine[kStatChars + 1], speedLine[kStatChars + 1];
      std::memcpy(classLine, lines[1], sizeof classLine);
      std::memcpy(speedLine, lines[5], sizeof speedLine);
      for (int i = 0; i < kStatLines; ++i) lines[i][0] = 0;
      std::memcpy(lines[0], classLine, sizeof classLine);
      const int present = u->Air ? u->Air->Count : 0, start = u->Air ? u->Air->CountStart : 0;
      Line(lines, 2, "Quantity:      %d/%d", present, start);
      const int32_t left = GetAirborneEndurance(nullptr, const_cast<Unit*>(u), nullptr);
      Line(lines, 3, "Cruise Range:  %d nm", int(DU_NM(left)));
      const uint8_t* ac = annex_record(u->Class);
      // The byte is capped at 7 to stay within RunwayDesc; without a class record entry 0 is used.
      const int runway = ac ? std::min<int>(ac[46], 7) : 0;
      Line(lines, 4, "Runway Needed: %.16s", RunwayDesc[runway]);
      std::memcpy(lines[5], speedLine, sizeof speedLine);
    } else if ((u->Known & 7) == 7) {
      Line(lines, 3, "Quantity      %d", u->Air ? int(u->Air->Count) : 0);
    }
    return;
  }
  // Naming an enemy vessel takes all four bits of 0xF0, one more than ShowsToPlayer asks for. With
  // Known 0x70 it is listed but not named.
  if (friendly || (u->Known & 0xF0) == 0xF0) Line(lines, 0, "Name: %s", name.c_str());
  if (!friendly) return;
  // Damage beyond the unit's points shows as 0 left, not as a negative number.
  const int left = std::max(0, int(u->DamagePoints) - int(u->Damage));
  Line(lines, 4, "Damage Points: %d/%s", left, damageValue.c_str());
  Line(lines, 5, "Maximum Speed: %d/%s kts", int(u->MaxSpeed), speedValue.c_str());
}

// --- The class list ------------------------------------------------------------------------------

std::vector<ClassListEntry> ClassListEntries(int type, bool active) {
  std::vector<ClassListEntry> out;
  if (type < kShipAnnex || type > kPlaneAnnex) return out;
  if (active) {
    // The active list keeps the order of the resident records; the full list further down is
    // sorted instead.
    for (int i = 0; i < AnnexMemRecCount[type] && annex_disk_id_list[type]; ++i) {
      // The kind sits above the low 12 bits: kind 2, record 5 gives 0x2005, the form that unit and
      // plane records hold.
      const uint16_t resident = uint16_t(type << 12 | i);
      const uint16_t disk = annex_disk_id_list[type][i];
      std::string name;
      bool found = false;
      for (const Unit* u = Bhead.FirstUnit; u && !found; u = u->Next) {
        // Only units the player may see count, so the list does not reveal the class of an
        // unidentified enemy.
        if (!u->Group || !ShowsToPlayer(u)) continue;
        if (u->Class == resident) {
          found = true;
          name = type == kPlaneAnnex ? std::string(u->Name, strnlen(u->Name, sizeof u->Name)) : "";
        } else if (type == kPlaneAnnex) {
          // Planes held by a visible unit also make their class active, even when no unit of that
          // class is in play itself. The first match supplies the name.
          for (const PlaneRec* p = u->Planes; p && !found; p = p->Next)
            if (p->Plane == resident) {
              found = true;
              name = std::string(p->Name, strnlen(p->Name, sizeof p->Name));
            }
        }
      }
      if (!found) continue;
      if (type != kPlaneAnnex) {
        const uint8_t* rec = annex_record(resident);
        // Vessel names come from the resident record, whose name offset differs from the disk
        // offsets in kLayouts.
        const int off = type == kShipAnnex ? 19 : 18;
        if (rec) {
          const char* p = reinterpret_cast<const char*>(rec + off);
          name = std::string(p, strnlen(p, size_t(kAnnexResidentSize[type] - off)));
        }
      }
      out.push_back({name, disk});
    }
    return out;
  }
  if (!SetResidentDiskAnnex(type)) return out;
  struct Sorted {
    uint8_t sort;
    ClassListEntry entry;
  };
  std::vector<Sorted> all;
  for (int i = 0; i < AnnexDiskRecCount[type] && i < kMaxAnnexRecords; ++i) {
    const uint16_t id = uint16_t(type << 12 | i | kAnnexDiskFlag);
    const uint8_t* rec = annex_disk_record(id);
    // Records with picture 255 are left out of the full list.
    if (!rec || annex_u16(rec, kLayouts[type].picture) == kNoPicture) continue;
    all.push_back({rec[kLayouts[type].sort], {RecordName(rec, type), id}});
  }
  // The stable sort keeps records with equal sort bytes in record order.
  std::stable_sort(all.begin(), all.end(), [](const Sorted& a, const Sorted& b) { return a.sort < b.sort; });
  for (const Sorted& s : all) out.push_back(s.entry);
  return out;
}

int BuildUnitClassScroll(HWND dialog, int type, int active, uint16_t** list) {
  // The caller's old block is freed first, so *list must hold null or a block from an earlier
  // call. It stays null when the list is empty or memory runs out.
  if (list && *list) DisposPtr(*list);
  if (list) *list = nullptr;
  const std::vector<ClassListEntry> entries = ClassListEntries(type, active != 0);
  HWND lb = GetDlgItem(dialog, kClassList);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  if (entries.empty()) return 0;
  auto* ids = static_cast<uint16_t*>(NewPtr(int32_t(entries.size() * sizeof(uint16_t))));
  if (!ids) return 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    ids[i] = entries[i].diskId;
    // LB_INSERTSTRING at -1 appends without sorting, which keeps row n matched to ids[n];
    // LB_ADDSTRING could reorder the rows in a sorted box.
    SendMessage(lb, LB_INSERTSTRING, WPARAM(-1), LPARAM(entries[i].name.c_str()));
  }
  SendMessage(lb, LB_SETCURSEL, 0, 0);
  // The block now belongs to the caller.
  if (list) *list = ids;
  else DisposPtr(ids);
  return int(entries.size());
}

uint8_t get_class_sort_index(uint16_t diskId) {
  const uint8_t* rec = DiskClassRecord(diskId);
  return rec ? rec[kLayouts[annex_kind(diskId)].sort] : 0;
}

uint16_t get_next_disk_id(uint16_t current, int direction, int16_t count) {
  if (count > 0) {
    // With a count, current is a position and both directions wrap round: of 5 entries, 0 steps
    // back to 4 and 4 steps on to 0.
    if (direction == 2) return current == 0 || current >= uint16_t(count) ? uint16_t(count - 1) : uint16_t(current - 1);
    return current + 1 >= uint16_t(count) ? 0 : uint16_t(current + 1);
  }
  // Without a count, current is a disk id, and the step is made on the sort byte of its record.
  const int kind = annex_kind(current);
  if (current == kNoAnnex || kind > kPlaneAnnex) return kNoAnnex;
  int pos = get_class_sort_index(current);
  if (pos == 255) pos = 0;
  // The cycle has one position fewer than there are records: 40 records give positions 0 to 38,
  // and the step after 38 is 0.
  const int positions = int(AnnexDiskRecCount[kind]) - 1;
  if (positions < 1) return kNoAnnex;
  pos = direction == 2 ? (pos == 0 ? positions - 1 : pos - 1) : (pos + 1 >= positions ? 0 : pos + 1);
  for (int i = 0; i < AnnexDiskRecCount[kind]; ++i) {
    // Relies on get_class_sort_index having just made this kind's annex resident. The first record
    // with the wanted sort byte wins, and if none has it the result is kNoAnnex, which ends the
    // display.
    const uint8_t* rec = annex_disk_record(uint16_t(kind << 12 | i | kAnnexDiskFlag));
    if (rec && rec[kLayouts[kind].sort] == pos) return uint16_t(kind << 12 | i | kAnnexDiskFlag);
  }
  return kNoAnnex;
}

// --- The dialogs ---------------------------------------------------------------------------------

void PlatformDisplayScroll() {
  ListState l;
  DialogBoxParam(hInst, MAKEINTRESOURCE(106), hwndFullScreen, PlatformListDlg, LPARAM(&l));
  if (l.disk_id_list) DisposPtr(l.disk_id_list);
}

int non_active_unit_display(HWND owner, uint16_t diskId) {
  SheetState s;
  s.diskId = diskId;
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(107), owner ? owner : hwndFullScreen, SheetDlg,
                                   LPARAM(&s));
  FreeSheet(s);
  // Anything but Next or Previous becomes -1, including the 0 or -1 of a dialog that could not be
  // created, so the loop in PlatformDisplay ends.
  return r == 1 || r == 2 ? int(r) : -1;
}

void PlatformDisplay(HWND owner, uint16_t start, const uint16_t* ids, int16_t count) {
  uint16_t pos = start;
  int direction = 1;
  for (;;) {
    // pos is an index when ids is given and a disk id when it is null. An index past count becomes
    // kNoAnnex and ends the loop.
    const uint16_t id = ids ? (pos < uint16_t(count) ? ids[pos] : kNoAnnex) : pos;
    if ((ids ? pos : id) == kNoAnnex || id == kNoAnnex) break;
    const int r = non_active_unit_display(owner, id);
    if (r == -1) break;
    if (r == 1 || r == 2) direction = r;
    pos = get_next_disk_id(pos, direction, ids ? count : 0);
  }
  // A report outlives the single class sheets, so it is closed only here, after the last one.
  if (IsWindow(hwndModeless)) HideUnitWeaponsReport();
  if (owner) SetFocus(owner);
  SetResidentDiskAnnex(-1);
  SetMountDiskAnnexOff();
}

void ActiveUnitDisplay(HWND owner, Unit* unit) {
  // A unit without a group is refused here, before any state is built.
  if (!unit || !unit->Group) return;
  const int kind = annex_kind(unit->Class);
  if (unit->Class == kNoAnnex || kind > kPlaneAnnex) return;
  SheetState s;
  s.active = true;
  s.unit = unit;
  DialogBoxParam(hInst, MAKEINTRESOURCE(117), owner ? owner : hwndFullScreen, SheetDlg, LPARAM(&s));
  FreeSheet(s);
}

// --- The sheets' panels --------------------------------------------------------------------------

void SensorSoundsAllowed(const Unit* u, bool* radar, bool* sonar) {
  // The mask tests pass when either bit of 0x500 or 0xA00 is set, unlike the Known tests, which
  // need all their bits. An enemy must also have been found by a matching method.
  const bool friendly = IsFriendly(u);
  *radar = (u->Signature & 16) && (friendly || (u->Methods & 32));
  *sonar = (u->Signature & 0x500) && (friendly || (u->Methods & 0xA00));
}

std::vector<SensorPanelRow> SensorPanelRows(const Unit* u) {
  struct Source {
    const char* label;
    int range, second;
  };
  const Source rows[4] = {{"Air Radar:", u->AirRadarRange[2], u->AirRadarPct},
                          {"Surf Radar:", u->SurfRadarRange[2], u->SurfRadarPct},
                          {"Active Sonar:", u->ActiveSonarRange, u->ActiveSonarKind},
                          {"Passive Sonar:", u->PassiveSonarRange, u->PassiveSonarKind}};
  std::vector<SensorPanelRow> out;
  for (const Source& r : rows) {
    // A zero second value means no such sensor and prints dashes. Otherwise range 0 prints as
    // "RH": range 0 with 40 gives "RH" and "40", range 35 with 40 gives "35" and "40".
    if (r.second == 0) {
      out.push_back({r.label, "--", "--"});
      continue;
    }
    out.push_back({r.label, r.range == 0 ? std::string("RH") : std::to_string(r.range), std::to_string(r.second)});
  }
  return out;
}

void CenterText(HDC dc, int x, int y, const char* text) {
  SIZE s{};
  // Measures with the font now in the DC, so the panels select theirs before calling.
  GetTextExtentPoint32(dc, text, int(std::strlen(text)), &s);
  Text(dc, x - s.cx / 2, y, text);
}

void RightText(HDC dc, int x, int y, const char* text) {
  SIZE s{};
  GetTextExtentPoint32(dc, text, int(std::strlen(text)), &s);
  Text(dc, x - s.cx, y, text);
}

void display_unit_picture(HDC dc, const RECT* rect, Unit* unit, HBITMAP flag) {
  FillRect(dc, rect, hbrWater ? hbrWater : HBRUSH(GetStockObject(WHITE_BRUSH)));
  DrawFlag(dc, *rect, flag);
  if (!unit) return;
  const int16_t course = unit->Course;
  // The live unit is turned to course 90 just for the drawing. Nothing may return between here and
  // the line that puts its own course back.
  unit->Course = 90;
  const int16_t hits[1] = {0}, flags[1] = {0};
  ShowShip(dc, unit, hits, 0, flags, -1, int16_t((rect->left + rect->right) / 2), int16_t((rect->top + rect->bottom) / 2));
  unit->Course = course;
}

void display_unit_sensors(HDC dc, const RECT* rect, const Unit* unit) {
  FillRect(dc, rect, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // Three equal columns: in a panel 300 wide, w is 100, labels end at 100 and the figures are
  // centred on 150 and 250.
  const int w = int(rect->right - rect->left) / 3, x0 = int(rect->left);
  int y = int(rect->top);
  CenterText(dc, x0 + w * 3 / 2, y, "Range");
  CenterText(dc, x0 + w * 5 / 2, y, "% Det");
  for (const SensorPanelRow& r : SensorPanelRows(unit)) {
    // y moves down before each row, because the headings take the first line.
    y += charHeight;
    RightText(dc, x0 + w, y, r.label);
    CenterText(dc, x0 + w * 3 / 2, y, r.range.c_str());
    CenterText(dc, x0 + w * 5 / 2, y, r.percent.c_str());
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void display_unit_weapons(HDC dc, const RECT* rect, const Unit* unit) {
  FillRect(dc, rect, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const int w = int(rect->right - rect->left) / 3, x0 = int(rect->left);
  int y = int(rect->top) + charHeight / 2;
  CenterText(dc, x0 + w * 3 / 2, y, "SR");
  CenterText(dc, x0 + w * 5 / 2, y, "LR");
  int16_t t[6] = {};
  // The totals come in pairs, short then long column, one pair for each label: row 1, "ASuW:",
  // prints t[2] and t[3].
  get_weap_fr(unit, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], 0);
  const char* const labels[3] = {"AAW:", "ASuW:", "ASW:"};
  for (int i = 0; i < 3; ++i) {
    y += charHeight;
    RightText(dc, x0 + w, y, labels[i]);
    // Eight characters hold any 16-bit value, "-32768" and its closing zero included.
    char n[8];
    std::snprintf(n, sizeof n, "%d", int(t[2 * i]));
    CenterText(dc, x0 + w * 3 / 2, y, n);
    std::snprintf(n, sizeof n, "%d", int(t[2 * i + 1]));
    CenterText(dc, x0 + w * 5 / 2, y, n);
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}
