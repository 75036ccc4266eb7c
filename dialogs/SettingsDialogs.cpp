/*
 * Shows the settings dialogs and moves their values between global settings and controls. A
 * HandleDialog function at the end runs a template modally; its procedure loads the globals on
 * WM_INITDIALOG, and OK writes them back. Small conversion functions tie stored values to radio
 * button ids in both directions, and each pair must agree. Two dialogs act before OK: the icon
 * style changes the maps as it is clicked and is put back on Cancel, and a ring colour is stored
 * as soon as it is picked. Settings that alter the maps are followed by a redraw after the globals
 * are set.
 */
#include "dialogs/SettingsDialogs.h"

#include <cstdio>
#include <cstdlib>

#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/MapDrawing.h"
#include "shell/MapSymbols.h"
#include "state/BattlesetParameters.h"
#include "state/Geometry.h"
#include "state/Options.h"
#include "state/Records.h"

namespace {

// Listed in button order: the offset from kFirstLat or kFirstLon is the index into the table.
constexpr int kLatIntervals[] = {1, 2, 5};
constexpr int kLonIntervals[] = {1, 2, 5, 10};
constexpr int kFirstLat = 1104, kFirstLon = 1107;

// Picks the button whose interval lies closest, so a stored value without a button still shows
// one: latitude 4 is 2 away from 2 and 1 away from 5, which gives 1104 + 2 = 1106.
template <size_t N>
int NearestButton(int interval, const int (&allowed)[N], int first) {
  int best = 0;
  for (size_t i = 1; i < N; ++i)
    if (std::abs(allowed[i] - interval) < std::abs(allowed[best] - interval)) best = int(i);
  return first + best;
}

bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
void Check(HWND dlg, int id, bool on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The first checked button of ids first..last, or 0.
int CheckedOf(HWND dlg, int first, int last) {
  // Walks the ids one by one, so the buttons of a group must be numbered consecutively.
  for (int id = first; id <= last; ++id)
    if (Checked(dlg, id)) return id;
  return 0;
}

void RedrawMaps(int16_t full) {
  DisplayOp(nullptr, full);
  DisplayTac(nullptr, full);
}

// No state is passed in lParam; the procedures work on globals.
INT_PTR Run(int templateId, DLGPROC proc, HWND owner = nullptr) {
  return DialogBoxParam(hInst, MAKEINTRESOURCE(templateId), owner ? owner : hwndFullScreen, proc, 0);
}

// ---- Game Options ----

struct CheckSetting {
  int id;
  // Points straight at the global byte, so one loop loads the boxes and another saves them; a new
  // option needs just a table entry.
  uint8_t* value;
};

const CheckSetting kGameChecks[] = {
    {1111, &AnimationFlags[0]}, {1113, &AnimationFlags[1]}, {1114, &AnimationFlags[2]}, {1115, &KilledShipFlag}};

INT_PTR GameOptionsDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      for (const CheckSetting& c : kGameChecks) Check(dlg, c.id, *c.value != 0);
      CheckRadioButton(dlg, 1116, 1117, 1116 + (GameTimeFlag ? 1 : 0));
      CheckRadioButton(dlg, 1118, 1121, LandColorButton(LandColor));
      CheckRadioButton(dlg, 1122, 1123, 1122 + (WaterColor ? 1 : 0));
      // MAKELONG takes the upper limit first: the spinner runs from 0 to 100 minutes.
      SendDlgItemMessage(dlg, 101, UDM_SETRANGE, 0, MAKELONG(100, 0));
      // A negative stored value is shown as 0, and OK then saves that 0.
      SendDlgItemMessage(dlg, 101, UDM_SETPOS, 0, MAKELONG(nAutoSaveMinutes < 0 ? 0 : nAutoSaveMinutes, 0));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        for (const CheckSetting& c : kGameChecks) *c.value = Checked(dlg, c.id) ? 1 : 0;
        GameTimeFlag = uint8_t(CheckedOf(dlg, 1116, 1117) == 1117);
        // With no button checked the result is 0 and the present colour is kept.
        if (const int land = CheckedOf(dlg, 1118, 1121)) LandColor = LandColorOfButton(land);
        const int16_t water = int16_t(CheckedOf(dlg, 1122, 1123) == 1123);
        const LRESULT pos = SendDlgItemMessage(dlg, 101, UDM_GETPOS, 0, 0);
        // A nonzero high word means the control could not give a valid position, so the old
        // interval stays.
        if (!HIWORD(pos)) nAutoSaveMinutes = int16_t(LOWORD(pos));
        // Compared before it is stored, so the water brush is rebuilt just when the choice
        // differs.
        if (water != WaterColor) {
          WaterColor = water;
          ApplyWaterColor();
        }
        EndDialog(dlg, 1);
        // Done on every OK, changed or not, once all the settings above are in place.
        InitTextureMap();
        RedrawMaps(1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---- Staff Options ----

const CheckSetting kStaffChecks[] = {
    {1123, &StaffFunctions[0]}, {1124, &StaffFunctions[1]}, {1125, &StaffFunctions[2]}, {1126, &StaffFunctions[3]},
    {1127, &StaffFunctions[4]}, {1128, &StaffFunctions[5]}, {1129, &StaffFunctions[6]}, {1130, &ShowSonobuoys},
    {1258, &Show_Tails},        {1138, &LostContact},       {1259, &StaffPulse},        {1260, &StaffFormation}};

INT_PTR StaffOptionsDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      // Ids belong to their own template: 1123 is a check box here but a water colour radio in
      // Game Options.
      for (const CheckSetting& c : kStaffChecks) Check(dlg, c.id, *c.value != 0);
      CheckRadioButton(dlg, 1131, 1133, SamRateButton(AAW_SAM_Mod));
      CheckRadioButton(dlg, 1134, 1137, AawRangeButton(AAW_AAM_Range));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        for (const CheckSetting& c : kStaffChecks) *c.value = Checked(dlg, c.id) ? 1 : 0;
        // The three buttons show the sign of the value, so OK replaces an in-between one: a stored
        // 5 shows as 1133 and is saved as 20.
        if (const int sam = CheckedOf(dlg, 1131, 1133)) AAW_SAM_Mod = SamRateOfButton(sam);
        if (const int aaw = CheckedOf(dlg, 1134, 1137)) AAW_AAM_Range = int16_t(aaw - 1134);
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---- Grid lines ----

void EnableIntervals(HWND dlg, bool on) {
  // Covers both radio groups in one run, 1104 to 1106 for latitude and 1107 to 1110 for longitude.
  for (int id = kFirstLat; id <= 1110; ++id) EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE);
}

INT_PTR GridDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      // Corrects the globals themselves, so the raised value remains even after Cancel.
      if (LatIntvl < 1) LatIntvl = 1;
      if (LonIntvl < 1) LonIntvl = 1;
      CheckRadioButton(dlg, 1102, 1103, GridFlag ? 1102 : 1103);
      CheckRadioButton(dlg, 1104, 1106, LatIntervalButton(LatIntvl));
      CheckRadioButton(dlg, 1107, 1110, LonIntervalButton(LonIntvl));
      EnableIntervals(dlg, GridFlag != 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1102:
        case 1103:
          // The intervals can be chosen just while the grid is switched on.
          EnableIntervals(dlg, Checked(dlg, 1102));
          return TRUE;
        case IDOK:
          GridFlag = Checked(dlg, 1102) ? 1 : 0;
          // Disabled radios keep their check marks, so the intervals are saved even with the grid
          // off. With none checked, IntervalOfButton turns 0 into 1.
          LatIntvl = int8_t(IntervalOfButton(CheckedOf(dlg, 1104, 1106)));
          LonIntvl = int8_t(IntervalOfButton(CheckedOf(dlg, 1107, 1110)));
          EndDialog(dlg, 1);
          RedrawMaps(1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          RedrawMaps(1);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---- Game icons ----

uint8_t gStoredStyle = 0;

// Icons centred in count cells of equal width across the sample, at height y.
void IconRow(HDC dc, const RECT& r, int first, int count, int side, int y) {
  // Integer division drops the remainder: a sample 100 wide with 7 icons has cells of 14, centred
  // at 7, 21, 35 and so on.
  const int w = (r.right - r.left) / count;
  for (int i = 0; i < count; ++i)
    DrawObject(dc, int16_t(first + i), int16_t(r.left + w * i + w / 2), int16_t(y), int16_t(side), 0);
}

void FillSample(const DRAWITEMSTRUCT* di) {
  FillRect(di->hDC, &di->rcItem, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

// The sample storm: a weather system of radius 10 drawn as the Group map draws one, at the
// Group window's largest scale, centred at (x, y).
void SampleStorm(HDC dc, int x, int y) {
  // The map scale is a global that the conversions and the drawing share, so it is kept here and
  // put back at the end.
  const int16_t scale = OpScale;
  OpScale = 3;
  int32_t lon = 0, lat = 0, mx = 0, my = 0;
  // Takes the map position under screen point (0, 0) and projects it back, so the storm's position
  // and its screen point belong together at this scale.
  OpScrnToMap(0, 0, &mx, &my);
  MapToLat(mx, my, &lon, &lat);
  Group storm;
  storm.Type = 'W';
  storm.Alert = 10;
  storm.Lon = lon;
  storm.Lat = lat;
  int16_t sx = 0, sy = 0;
  LatToMap(lon, lat, &mx, &my);
  MapToOpScrn(mx, my, &sx, &sy);
  storm.OpX = sx;
  storm.OpY = sy;
  POINT old;
  // Shifts the origin so that logical (sx, sy) lands on (x, y): with sx = 2 and x = 200 the origin
  // is 198, and 198 + 2 = 200.
  SetViewportOrgEx(dc, x - sx, y - sy, &old);
  DrawWeatherGroup(dc, &storm);
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
  OpScale = scale;
}

INT_PTR OtherIconsDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!di || di->CtlID != 1099) break;
      FillSample(di);
      const RECT& r = di->rcItem;
      const int y = r.top + (r.bottom - r.top) / 4, w = (r.right - r.left) / 5;
      // Four of the five cells go to the icons, hence a rectangle of 4 * w; the storm takes the
      // fifth.
      IconRow(di->hDC, RECT{r.left, r.top, r.left + 4 * w, r.bottom}, 7, 4, 0, y);
      // Keeps the storm from painting outside the sample. A clip region is in device units, so the
      // shifted origin in SampleStorm does not move it.
      HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
      SelectClipRgn(di->hDC, clip);
      SampleStorm(di->hDC, r.left + 4 * w + w / 2, y);
      SelectClipRgn(di->hDC, nullptr);
      // SelectClipRgn works on a copy, so the region still has to be deleted here.
      DeleteObject(clip);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR IconsDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      // Remembers the style at opening, because clicks change font_flag at once and Cancel needs
      // the old value.
      gStoredStyle = font_flag;
      SetDlgItemText(dlg, 1095, SideName[0]);
      SetDlgItemText(dlg, 1094, SideName[1]);
      CheckRadioButton(dlg, 1100, 1101, font_flag ? 1101 : 1100);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!di || di->CtlID != 1099) break;
      FillSample(di);
      const RECT& r = di->rcItem;
      const int h = r.bottom - r.top;
      // One row per side, at a quarter and three quarters of the height: 20 and 60 in a sample 80
      // high.
      IconRow(di->hDC, r, 0, 7, 0, r.top + h / 4);
      IconRow(di->hDC, r, 0, 7, 1, r.top + 3 * h / 4);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1100:
        case 1101:
          // Set before the repaint, so the sample and both maps are redrawn in the clicked style.
          font_flag = uint8_t(LOWORD(wParam) == 1101);
          InvalidateRect(GetDlgItem(dlg, 1099), nullptr, TRUE);
          RedrawMaps(0);
          return TRUE;
        case 1097:
          Run(161, OtherIconsDlg, dlg);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          // OK replaces the remembered style with the checked one; Cancel leaves it, so the next
          // line either confirms or undoes the preview.
          if (LOWORD(wParam) == IDOK) gStoredStyle = uint8_t(Checked(dlg, 1101));
          font_flag = gStoredStyle;
          EndDialog(dlg, LOWORD(wParam) == IDOK);
          RedrawMaps(0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---- Range circles ----

// A colour as the maps show it: the nearest entry of their palette.
COLORREF PaletteColor(COLORREF c) {
  PALETTEENTRY pe{};
  // Without a palette, or if the lookup fails, the colour is used unchanged.
  if (!hpalUnit || GetPaletteEntries(hpalUnit, GetNearestPaletteIndex(hpalUnit, c), 1, &pe) != 1) return c;
  return RGB(pe.peRed, pe.peGreen, pe.peBlue);
}

// A small rounded button, raised (white upper-left, grey lower-right) or sunken while pressed
// (light grey edges), its face the ring's colour.
void DrawColorButton(const DRAWITEMSTRUCT* di, COLORREF colour) {
  HDC dc = di->hDC;
  RECT r = di->rcItem;
  const bool pressed = (di->itemState & ODS_SELECTED) != 0;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, r.left, r.top, r.right, r.bottom, 4, 4);
  InflateRect(&r, -1, -1);
  HPEN light = CreatePen(PS_SOLID, 1, pressed ? RGB(0xC0, 0xC0, 0xC0) : RGB(0xFF, 0xFF, 0xFF));
  HPEN dark = CreatePen(PS_SOLID, 1, pressed ? RGB(0xC0, 0xC0, 0xC0) : RGB(0x80, 0x80, 0x80));
  // LineTo continues from the current point: the light pen runs up the left side and along the
  // top, then the dark pen goes down the right side and back along the bottom.
  SelectObject(dc, light);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, dark);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  // The original pen must be back in the device context before the two created pens are deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(light);
  DeleteObject(dark);
  InflateRect(&r, -1, -1);
  // Moves the face one pixel down and right to make the button look pushed in.
  if (pressed) OffsetRect(&r, 1, 1);
  HBRUSH face = CreateSolidBrush(PaletteColor(colour));
  FillRect(dc, &r, face);
  DeleteObject(face);
}

INT_PTR RangeDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      // RangeCircles holds two flags per ring, one for each side: ring 3, side 1 is entry 7.
      for (int ring = 0; ring < 9; ++ring)
        for (int side = 0; side < 2; ++side) Check(dlg, RingCheckId(ring, side), RangeCircles[ring * 2 + side] != 0);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!di || di->CtlID < 100 || di->CtlID > 108) break;
      DrawColorButton(di, rgbRingColors[di->CtlID - 100]);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= 100 && id <= 108) {
        CHOOSECOLOR cc;
        cc.hwndOwner = dlg;
        cc.rgbResult = rgbRingColors[id - 100];
        cc.lpCustColors = reinterpret_cast<COLORREF*>(rgbCustomColors);
        cc.Flags = CC_RGBINIT;
        if (ChooseColor(&cc)) {
          // Stored at once, so a later Cancel does not bring the old colour back.
          rgbRingColors[id - 100] = cc.rgbResult;
          InvalidateRect(GetDlgItem(dlg, id), nullptr, TRUE);
        }
        return TRUE;
      }
      if (const int other = ExclusiveRingCheck(id)) {
        // Clears the partner just when this box was switched on, so both may be off but not both
        // on.
        if (Checked(dlg, id)) Check(dlg, other, false);
        return TRUE;
      }
      if (id == IDOK) {
        for (int ring = 0; ring < 9; ++ring)
          for (int side = 0; side < 2; ++side)
            RangeCircles[ring * 2 + side] = Checked(dlg, RingCheckId(ring, side)) ? 1 : 0;
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// ---- About ----

// A static whose template text is a format, filled with one number.
template <typename T>
void FillFormat(HWND dlg, int id, T value) {
  // The control's own text serves as the format, so T must match its conversion: int and long need
  // different ones. Filling it replaces the format, which makes this a one-time step per dialog.
  char format[64] = {}, text[96] = {};
  GetDlgItemText(dlg, id, format, sizeof format);
  std::snprintf(text, sizeof text, format, value);
  SetDlgItemText(dlg, id, text);
}

INT_PTR AboutDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      MEMORYSTATUS ms;
      GlobalMemoryStatus(&ms);
      FillFormat(dlg, 100, int(ms.dwMemoryLoad));
      FillFormat(dlg, 101, long(ms.dwAvailVirtual));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

// Buttons do not follow the order of the values: 2 belongs to 1121 and 5 to 1120.
// LandColorOfButton must mirror this table, or a colour would change by opening the dialog and
// pressing OK.
int LandColorButton(int16_t landColor) {
  switch (landColor) {
    case 1: return 1119;
    case 2: return 1121;
    case 5: return 1120;
    default: return 1118;
  }
}

int16_t LandColorOfButton(int button) {
  switch (button) {
    case 1119: return 1;
    case 1121: return 2;
    case 1120: return 5;
    default: return 0;
  }
}

int SamRateButton(int16_t mod) { return mod < 0 ? 1131 : mod > 0 ? 1133 : 1132; }
int16_t SamRateOfButton(int button) { return button == 1131 ? -10 : button == 1133 ? 20 : 0; }
// Held to 0 to 3 to stay within the four buttons; a range of 7 shows as 1137.
int AawRangeButton(int16_t range) { return 1134 + (range < 0 ? 0 : range > 3 ? 3 : range); }

int LatIntervalButton(int interval) { return NearestButton(interval < 1 ? 1 : interval, kLatIntervals, kFirstLat); }
int LonIntervalButton(int interval) { return NearestButton(interval < 1 ? 1 : interval, kLonIntervals, kFirstLon); }

int IntervalOfButton(int button) {
  // 1106 gives 5 and 1110 gives 10; any other id, including 0 for no button, gives 1.
  if (button >= kFirstLat && button < kFirstLat + 3) return kLatIntervals[button - kFirstLat];
  if (button >= kFirstLon && button < kFirstLon + 4) return kLonIntervals[button - kFirstLon];
  return 1;
}

// Two ids per ring, so ring 8, side 1 is 1076 + 16 + 1 = 1093.
int RingCheckId(int ring, int side) { return 1076 + ring * 2 + side; }

// Rings 7 and 8 exclude each other on the same side: 1090 and 1092 are partners, as are 1091 and
// 1093. Other ids return 0, which RangeDlg takes as nothing to do.
int ExclusiveRingCheck(int id) {
  for (int side = 0; side < 2; ++side) {
    if (id == RingCheckId(7, side)) return RingCheckId(8, side);
    if (id == RingCheckId(8, side)) return RingCheckId(7, side);
  }
  return 0;
}

void ApplyWaterColor() {
  // The old brush is released before its handle is overwritten, or it would leak at each change.
  if (hbrWater) DeleteObject(hbrWater);
  // A COLORREF keeps blue in the high byte, so 0xFFFF00 is cyan and 0xFF0000 is pure blue.
  hbrWater = CreateSolidBrush(WaterColor == 0 ? 0xFFFF00 : 0xFF0000);
  FixColorMap();
}

void HandleDialog40() { Run(122, GameOptionsDlg); }
void HandleDialog42() { Run(125, StaffOptionsDlg); }
void HandleDialog37() { Run(121, GridDlg); }
void HandleDialog38() { Run(120, IconsDlg); }
void HandleDialog07() { Run(119, RangeDlg); }
void HandleDialog41() { Run(108, AboutDlg); }
