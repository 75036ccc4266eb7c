/*
 * Shows the staff message box and flashes the active group on the map. Staff fills a StaffCall on
 * its own stack, takes the button texts from StaffButtonsFor and runs StaffDlg as a modal dialog.
 * StaffDlg reads the call through g_call, and both real clicks and the unattended timer end in
 * PressButton, which picks the number that Staff returns. The Show and Select buttons lead through
 * ShowGroupOf to FlashTheGroup, which works on whatever ActGroupPtr holds at that moment.
 */
#include "shell/StaffDialog.h"

#include <string>

#include "dialogs/GameStatusDialog.h"
#include "shell/PackedPictures.h"
#include "shell/MapDrawing.h"
#include "shell/MapWindows.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "shell/GameSetup.h"
#include "shell/MapSymbols.h"
#include "shell/Sound.h"
#include "shell/DialogHelpers.h"
#include "sim/SimulationUpdate.h"
#include "sim/Movement.h"
#include "sim/Seam.h"
#include "sim/StaffMessages.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

constexpr int kThirdButton = 1139, kPictureButton = 1140, kTextBox = 1141;
constexpr int kShowButton = 1250, kSelectButton = 1256;

// The parameters of the open staff dialog; one at a time, since the dialog is modal.
struct StaffCall {
  uint16_t side = 0, mode = 0, picture = 0;
  const char* text = nullptr;
  Unit* unit = nullptr;
  StaffButtonSet set{};
  // Owned by the open dialog: loaded at WM_INITDIALOG and deleted at WM_DESTROY.
  HBITMAP bitmap = nullptr;
};
// Set at WM_INITDIALOG and put back by Staff. Messages can arrive before the first is handled, so
// the handlers test it for null.
StaffCall* g_call = nullptr;

// The message with CR LF line ends, for the edit control. Built as a string: a long contact
// report does not fit a memory block of the program's own.
std::string WithCrLf(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // A line feed that already follows a carriage return is left as it is: "a\r\nb" stays the
    // same, while "a\nb" gains one byte. The test for the first character keeps p[-1] inside the
    // text.
    if (*p == '\n' && (p == text || p[-1] != '\r')) out += '\r';
    out += *p;
  }
  return out;
}

// Picture 0 comes from the program's own resources, by side. For others the graphics file is
// opened for the read and the battleset file opened again before returning, found or not. The
// result may be null; WM_DRAWITEM then draws nothing.
HBITMAP LoadStaffPicture(uint16_t side, uint16_t picture) {
  if (picture == 0) return LoadDIB(GetModuleHandle(nullptr), side ? 173 : 172, hpalUnit);
  OpenGraphicsResFile();
  HBITMAP bm = ReadBitMap(picture);
  if (!bm && picture == 104) bm = LoadDIB(GetModuleHandle(nullptr), "REDSUB", hpalUnit);
  OpenBattleSetResFile();
  return bm;
}

// A null text hides the button, so a StaffButtonSet leaves a button out by giving it no text.
void SetButton(HWND dlg, int id, const char* text) {
  HWND b = GetDlgItem(dlg, id);
  if (!b) return;
  if (text) SetWindowText(b, text);
  ShowWindow(b, text ? SW_SHOW : SW_HIDE);
}

// Makes the Group window the active map window when the Unit window is.
void ActivateGroupWindow() {
  if (ActiveWindow == 7) svSetActiveWindow(3);
}

// With select the unit's group stays the active one and the menu is brought up to date. Without it
// the group is active only while it is centred and flashed, because FlashTheGroup reads
// ActGroupPtr; then the previous group returns.
void ShowGroupOf(Unit* unit, bool select) {
  if (!unit || !IsValidPtr(unit) || !unit->Group) {
    MessageBeep(0);
    return;
  }
  ActivateGroupWindow();
  Group* previous = ActGroupPtr;
  ActGroupPtr = unit->Group;
  if (select) {
    DisplayOp(nullptr, 0);
    FlashTheGroup();
    FixTheMenu();
  } else {
    CenterWindow();
    FlashTheGroup();
    ActGroupPtr = previous;
  }
}

void EndStaff(HWND dlg, int16_t result) {
  myStopSound();
  EndDialog(dlg, result);
}

// OK answers with the mode, Cancel with 0, and the third button with -1 or, for movement orders,
// with 0 and DoMovementOrders set. The status, Show and Select branches leave the box open. Ids
// without a case are ignored, so notifications of the text box do no harm here.
void PressButton(HWND dlg, int id) {
  const uint16_t mode = g_call->mode;
  const uint16_t bit = g_call->set.bit;
  switch (id) {
    case IDOK:
      if (bit == 0x10) {
        ShowGameStatus(dlg);
        return;
      }
      if (mode & (0x4 | 0x8 | 0x40 | 0x80 | 0x100)) {
        TimeFactor = NewTimeFactor = 1;
        SeamInvalidateTimeReadout();
      }
      EndStaff(dlg, static_cast<int16_t>(mode));
      return;
    case IDCANCEL:
      EndStaff(dlg, 0);
      return;
    case kThirdButton:
      if (bit == 0x8) {
        DoMovementOrders = 1;
        EndStaff(dlg, 0);
      } else if (bit == 0x20) {
        ShowGameStatus(dlg);
      } else if (bit == 0x40 || bit == 0x80 || bit == 0x100) {
        EndStaff(dlg, -1);
      }
      return;
    case kShowButton:
      if (mode & kStaffShowBit) ShowGroupOf(g_call->unit, false);
      return;
    case kSelectButton:
      if (mode & kStaffSelectBit) ShowGroupOf(g_call->unit, true);
      return;
  }
}

// 0 means that no button is to be pressed, and the timer handler tests for it.
int AutomaticButtonId(StaffButton b) {
  switch (b) {
    case StaffButton::Ok: return IDOK;
    case StaffButton::Cancel: return IDCANCEL;
    case StaffButton::Third: return kThirdButton;
    case StaffButton::None: break;
  }
  return 0;
}

}  // namespace

INT_PTR StaffDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_call = reinterpret_cast<StaffCall*>(lParam);
      BottomRightDialog(dlg);
      RestoreWindowPosition(dlg, "staff");
      g_call->bitmap = LoadStaffPicture(g_call->side, g_call->picture);
      SetDlgItemText(dlg, kTextBox, WithCrLf(g_call->text).c_str());
      const StaffButtonSet& set = g_call->set;
      SetButton(dlg, IDOK, set.ok);
      SetButton(dlg, IDCANCEL, set.cancel);
      SetButton(dlg, kThirdButton, set.third);
      SetButton(dlg, kShowButton, (g_call->mode & kStaffShowBit) ? "Sho&w..." : nullptr);
      SetButton(dlg, kSelectButton, (g_call->mode & kStaffSelectBit) ? "Selec&t..." : nullptr);
      if (set.loopSound >= 0) PlayContinuousSound(set.loopSound);
      // Posted, not sent: it is handled after WM_INITDIALOG has returned and the dialog manager
      // has set its own default button and focus, which would otherwise override it. With
      // fDefaultClose set the unattended timer is not started.
      if (fDefaultClose) PostMessage(dlg, kStaffDefaultCloseMsg, 0, 0);
      else if (fAutoTest) SetTimer(dlg, kStaffTimer, kStaffTimerMs, nullptr);
      return TRUE;
    }
    case kStaffDefaultCloseMsg: {
      // The two styles change the look, DM_SETDEFID changes what Enter presses, and the focus
      // decides what the space bar presses; all have to agree on Cancel.
      SendDlgItemMessage(dlg, IDOK, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      SendDlgItemMessage(dlg, IDCANCEL, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
      SetFocus(GetDlgItem(dlg, IDCANCEL));
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kStaffTimer && fAutoTest && g_call)
        if (int id = AutomaticButtonId(g_call->set.automatic)) PressButton(dlg, id);
      return TRUE;
    case WM_LBUTTONDOWN:
      myStopSound();
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item || item->CtlID != UINT(kPictureButton) || !g_call || !g_call->bitmap) return FALSE;
      HPALETTE old = SelectPalette(item->hDC, hpalUnit, FALSE);
      RealizePalette(item->hDC);
      WinDrawBitmap(item->hDC, g_call->bitmap, nullptr, POINT{item->rcItem.left, item->rcItem.top}, 0,
                    OPAQUE, 0);
      SelectPalette(item->hDC, old, FALSE);
      return TRUE;
    }
    case WM_COMMAND:
      if (g_call) PressButton(dlg, LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      SaveWindowPosition(dlg, "staff");
      KillTimer(dlg, kStaffTimer);
      if (g_call && g_call->bitmap) {
        DeleteObject(g_call->bitmap);
        g_call->bitmap = nullptr;
      }
      StopSong();
      myStopSound();
      return FALSE;
  }
  return FALSE;
}

int16_t Staff(uint16_t side, uint16_t mode, uint16_t picture, const char* text, Unit* unit) {
  StaffCall call;
  call.side = side;
  call.mode = mode;
  call.picture = picture;
  call.text = text;
  call.unit = unit;
  call.set = StaffButtonsFor(mode);
  StaffCall* outer = g_call;  // a status dialog over this one may not raise another, but be safe
  // The call lives on this stack frame, which is enough because DialogBoxParam returns only after
  // the dialog has ended.
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(128), hwndFullScreen, StaffDlg, LPARAM(&call));
  g_call = outer;
  // -1 is both the third button's answer and the failure code of DialogBoxParam. Only a missing
  // main window makes it count as a failure.
  if (r == -1 && !IsWindow(hwndFullScreen)) return StaffRuleAnswer(mode);  // no window to ask in
  return static_cast<int16_t>(r);
}

void FlashTheGroup() {
  Group* act = ActGroupPtr;
  if (!act || !IsWindow(hwndGroup)) return;
  Group* nearest[3] = {nullptr, nullptr, nullptr};
  FindClosestGroups(nearest);
  HDC dc = GetDC(hwndGroup);
  HPEN pen = CreatePen(PS_SOLID, 1, rgbColorMap[ActiveWindow == 3 ? PActRectColor : SActRectColor]);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  // R2_NOT inverts the pixels beneath, so drawing the same figure twice restores them. The rounds
  // must stay even: six give three flashes and leave the map as it was.
  const int oldRop = SetROP2(dc, R2_NOT);
  int32_t mx = 0, my = 0;
  int16_t ax = 0, ay = 0;
  LatToMap(act->Lon, act->Lat, &mx, &my);
  MapToOpScrn(mx, my, &ax, &ay);
  for (int round = 0; round < 6; ++round) {
    const int x = act->OpX + xGroupOffset, y = act->OpY;
    Rectangle(dc, x - AurXoff, y - AurYoff, x + AurXoff, y + AurYoff);
    for (Group* g : nearest) {
      // With fewer than three friendly groups found, the remaining entries are null.
      if (!g) continue;
      int16_t gx = 0, gy = 0;
      LatToMap(g->Lon, g->Lat, &mx, &my);
      MapToOpScrn(mx, my, &gx, &gy);
      MoveToEx(dc, ax + xGroupOffset, ay, nullptr);
      LineTo(dc, gx + xGroupOffset, gy);
    }
    Delay(4);
  }
  SetROP2(dc, oldRop);
  // The old objects go back first, since a pen still selected into a device context must not be
  // deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(hwndGroup, dc);
}
