/*
 * Fills a status dialog with losses and damage by unit category and side, and paints a coloured
 * panel of flags and nation names for each side. On opening, GameStatusContent turns the kill
 * counters and a walk over the group list into control texts. The panels are owner-drawn: each
 * full repaint loads the flags again, measures them, lets GameStatusPanelLayout place them and
 * then frees them.
 */
#include "dialogs/GameStatusDialog.h"

#include <cstring>

#include "dialogs/StatusReports.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/PackedPictures.h"
#include "sim/Victory.h"
#include "state/BattlesetParameters.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {

// The position in this array is the side number handed to draw_panel.
constexpr int kSidePanel[2] = {200, 201};

// A nation's flag from the graphics file. The one resource file handle is switched to the
// graphics file only for the read and back to the data file at once, so that no repaint
// behind the dialog finds the wrong file open.
HBITMAP read_flag(int nation) {
  OpenGraphicsResFile();
  HBITMAP flag = ReadBitMap(uint16_t(kFirstFlagBitmap + nation));
  OpenBattleSetResFile();
  return flag;
}

SIZE bitmap_size(HBITMAP bitmap) {
  // A flag that failed to load measures 0 by 0, so the layout still gets a usable size.
  SIZE s{0, 0};
  BITMAP bm;
  if (bitmap && GetObject(bitmap, sizeof bm, &bm)) s = {bm.bmWidth, bm.bmHeight};
  return s;
}

void draw_panel(const DRAWITEMSTRUCT* d, int side) {
  HDC dc = d->hDC;
  HBRUSH brush = CreateSolidBrush(side == 0 ? RGB(0, 0, 255) : RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  const RECT& r = d->rcItem;
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, RGB(255, 255, 255));
  HBITMAP flags[kPanelNations] = {};
  SIZE sizes[kPanelNations] = {};
  for (int i = 0; i < kPanelNations; ++i) {
    if (CountryName[side * kPanelNations + i][0] == 0) continue;
    // Flags are loaded before the layout because their sizes decide the positions. Both arrays
    // count from 0 within the side, whereas e.nation counts across both sides, hence the
    // subtraction below.
    flags[i] = read_flag(side * kPanelNations + i);
    sizes[i] = bitmap_size(flags[i]);
  }
  for (const PanelEntry& e : GameStatusPanelLayout(side, sizes)) {
    if (HBITMAP flag = flags[e.nation - side * kPanelNations])
      WinDrawBitmap(dc, flag, nullptr, {r.left + e.flagAt.x, r.top + e.flagAt.y}, 0, TRANSPARENT, 0);
    TextOut(dc, r.left + e.nameAt.x, r.top + e.nameAt.y, e.name.c_str(), int(e.name.size()));
  }
  for (HBITMAP b : flags)
    if (b) DeleteObject(b);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  // The old brush goes back first, since a brush still selected must not be deleted.
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

}  // namespace

int HowManyDamagedType(int category, int percent, int side) {
  int n = 0;
  for (const Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Side != side) continue;
    for (const Unit* u = g->Units; u; u = u->GroupNext) {
      // Zero DamagePoints would divide by zero below, and sinking units are left out of the count.
      if (GetTypeIndex(u->Type) != category || u->DamagePoints == 0 || is_sinking(u)) continue;
      // The division truncates: at a threshold of 10, damage 19 of 200 gives 9 and is not counted,
      // while 20 gives 10 and is.
      if (int32_t{u->Damage} * 100 / u->DamagePoints >= percent) ++n;
    }
  }
  return n;
}

DialogContent GameStatusContent() {
  DialogContent c;
  for (int r = 0; r < kStatusCategories; ++r) {
    for (int side = 0; side < 2; ++side) {
      const unsigned counts[2] = {UnitKillCounts[r * 2 + side], unsigned(HowManyDamagedType(r, 10, side))};
      for (int k = 0; k < 2; ++k) {
        // Four controls per category, kills before damaged for each side: category 2, side 1,
        // damaged is 100 + 8 + 2 + 1 = 111. A zero count leaves its control blank.
        const int id = 100 + 4 * r + 2 * side + k;
        if (counts[k]) c.putf(id, "%u", counts[k]);
        else c.empty(id);
      }
    }
  }
  return c;
}

std::vector<PanelEntry> GameStatusPanelLayout(int side, const SIZE flags[kPanelNations]) {
  std::vector<PanelEntry> entries;
  int y = 4;
  for (int i = 0; i < kPanelNations; ++i) {
    const int nation = side * kPanelNations + i;
    if (CountryName[nation][0] == 0) continue;
    const SIZE s = flags[i];
    PanelEntry e;
    e.nation = nation;
    e.flagAt = {4, y};
    e.nameAt = {4 + s.cx + 4, y};
    e.name = CountryName[nation];
    entries.push_back(e);
    // Unnamed nations take no space. A flag of 32 by 20 at (4, 4) puts its name at x 40 and the
    // next row at y 26.
    y += s.cy + 2;
  }
  return entries;
}

void ShowGameStatus(HWND owner) { RunStatusDialog(owner, 160, GameStatusDlg, 0); }

INT_PTR GameStatusDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      ApplyDialogContent(dlg, GameStatusContent());
      return TRUE;
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Pure focus or selection changes are not repainted and fall through to StatusDialogClose.
      if (!d || !(d->itemAction & ODA_DRAWENTIRE)) break;
      for (int side = 0; side < 2; ++side)
        if (int(d->CtlID) == kSidePanel[side]) draw_panel(d, side);
      return TRUE;
    }
  }
  return StatusDialogClose(dlg, msg, wParam);
}
