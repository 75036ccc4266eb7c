/*
 * Shows a platform's weapon mounts on one modeless sheet: a mount list, the ammunition of the
 * selected mount and a hull picture with its arcs. A caller's mount list is copied into the shared
 * g_sheet, GetReportMountList turns the copy into entries, and the list rows and the picture are
 * made from those entries. After any change of platform or grouping the entries must be rebuilt
 * before the controls are refilled, because the selection is an index into them. The same
 * initialisation path serves both a fresh window and an open sheet that is given another platform.
 */
#include "dialogs/WeaponDetail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/FormationPicture.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/HullDrawings.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/Records.h"

namespace {

constexpr int kGroupButton = 1038, kMountList = 1039, kNameText = 1040, kAmmoList = 1041, kHullItem = 1042;
constexpr int kTemplate = 110;
const char* const button_text[2] = {"&Group", "Un&group"};

// Mount disk record fields.
constexpr int kMountLocation = 0, kMountArcs = 6, kMountRounds = 8, kMountCount = 9, kMountLaunchers = 10,
              kMountChannels = 11, kMountLauncherKind = 14, kMountName = 16;
// Bound for indexing CavityLabel with the record's launcher kind byte; a kind at or above it gets
// no quantity text.
constexpr int kLauncherKinds = 6;

// The parameter block, with the sheet's own copy of the mount list and the name.
struct SheetParams {
  // The Next pointers of these copies point into this vector's own storage, so growing it, or
  // copying it elsewhere, needs a relink.
  std::vector<MntRec> mounts;
  std::string name;
  int hullForm = 0;
  int statusFlag = 0;
  // True for a freshly created window only; InitSheet then also centres it, makes the columns and
  // sets the focus.
  bool isNew = true;
};

struct SheetState {
  SheetParams pp;
  int is_grouped = 1;
  // Index into entries, not a mount position: with grouping, one entry can stand for several
  // mounts.
  int nSelectedWeapon = 0;
  ReportMount entries[kReportMountsMax] = {};
  ReportMountTexts texts = {};
  int count = 0;
  uint32_t allMasks = 0;
  // Set while the mount list is refilled, so that selection notices caused by the refill are not
  // taken for clicks.
  bool filling = false;
};

SheetState g_sheet;
HWND g_sheetWindow = nullptr;

// Copies at most 64 nodes, a limit that also ends a list whose links run in a circle.
void CopyMounts(const MntRec* list, std::vector<MntRec>* out) {
  out->clear();
  for (const MntRec* m = list; m; m = m->Next) {
    out->push_back(*m);
    if (out->size() >= 64) break;
  }
  // Linking waits until every push_back is done, since a reallocation would leave earlier pointers
  // dangling. The last copy gets null, so a list cut at 64 no longer leads into the caller's
  // nodes.
  for (size_t i = 0; i < out->size(); ++i) (*out)[i].Next = i + 1 < out->size() ? &(*out)[i + 1] : nullptr;
}

void SetParams(const MntRec* mounts, const char* name, int hullForm, int statusFlag, bool isNew) {
  CopyMounts(mounts, &g_sheet.pp.mounts);
  g_sheet.pp.name = name ? name : "";
  g_sheet.pp.hullForm = hullForm;
  g_sheet.pp.statusFlag = statusFlag;
  g_sheet.pp.isNew = isNew;
}

const MntRec* SheetMounts() { return g_sheet.pp.mounts.empty() ? nullptr : g_sheet.pp.mounts.data(); }

// Rebuilds the entries from the copied mounts under the current grouping. The selection may be out
// of range afterwards until FillMountList sets it again.
void BuildEntries() {
  g_sheet.count = GetReportMountList(SheetMounts(), g_sheet.entries, g_sheet.texts, g_sheet.is_grouped,
                                     g_sheet.pp.statusFlag);
  g_sheet.allMasks = 0;
  for (int i = 0; i < g_sheet.count; ++i) g_sheet.allMasks |= g_sheet.entries[i].Location;
}

// Each row is the name and the quantity, separated by a tab for the two columns. As notices are
// ignored during the fill, the selection is stored by hand at the end.
void FillMountList(HWND dlg, int keep) {
  std::vector<std::string> rows;
  for (int i = 0; i < g_sheet.count; ++i)
    rows.push_back(std::string(ReportMountName(g_sheet.texts, i)) + "\t" + ReportMountQuantity(g_sheet.texts, i));
  g_sheet.filling = true;
  FillListViewRows(GetDlgItem(dlg, kMountList), rows, keep);
  g_sheet.filling = false;
  g_sheet.nSelectedWeapon = g_sheet.count ? keep : 0;
}

// Null when there are no entries, which the ammunition list and the hull picture both accept.
const ReportMount* SelectedEntry() {
  if (g_sheet.nSelectedWeapon < 0 || g_sheet.nSelectedWeapon >= g_sheet.count) return nullptr;
  return &g_sheet.entries[g_sheet.nSelectedWeapon];
}

// The caption names what a click will do, so it reads "Un&group" while grouped. The button is
// disabled only when grouped with no entry of two or more members, where ungrouping would change
// nothing.
void GroupButton(HWND dlg) {
  HWND b = GetDlgItem(dlg, kGroupButton);
  SetWindowText(b, button_text[g_sheet.is_grouped ? 1 : 0]);
  bool several = false;
  for (int i = 0; i < g_sheet.count; ++i) several = several || g_sheet.entries[i].Members > 1;
  EnableWindow(b, several || !g_sheet.is_grouped);
}

// No background erase is asked for, because DrawWeaponArcs fills the whole rectangle first;
// erasing would only add flicker.
void Repaint(HWND dlg) { InvalidateRect(GetDlgItem(dlg, kHullItem), nullptr, FALSE); }

// False when the lists cannot be made.
bool InitSheet(HWND dlg) {
  // Each platform starts grouped, even if the one shown before it was ungrouped.
  g_sheet.is_grouped = 1;
  const bool isNew = g_sheet.pp.isNew;
  if (isNew) {
    CenterDialog(dlg);
    static const ListColumn kMountColumns[] = {{"Weapon", 118}, {"Quantity", 64}};
    static const ListColumn kAmmoColumns[] = {{"Ammunition", 128}, {"Qty", 68},   {"Target", 72},
                                              {"Range", 80},       {"Hit %", 40}, {"Damage", 68}};
    const bool mounts = MakeListColumns(GetDlgItem(dlg, kMountList), kMountColumns, 2, "Weapons");
    const bool ammo = MakeListColumns(GetDlgItem(dlg, kAmmoList), kAmmoColumns, 6, "Ammo");
    if (!mounts || !ammo) return false;
  }
  BuildEntries();
  SetDlgItemText(dlg, kNameText, g_sheet.pp.name.c_str());
  FillMountList(dlg, 0);
  GroupButton(dlg);
  FillAmmoListBox(dlg, SelectedEntry());
  Repaint(dlg);
  if (isNew) SetFocus(GetDlgItem(dlg, kMountList));
  g_sheet.pp.isNew = false;
  return true;
}

void ToggleGrouping(HWND dlg) {
  const ReportMount* was = SelectedEntry();
  // The weapon id is taken before BuildEntries overwrites the array that was points into. Row
  // numbers shift with grouping: for weapons A, A, B the row of B is 2 ungrouped and 1 grouped.
  // Going back to ungrouped selects the first mount with that weapon.
  const uint16_t weapon = was ? was->Weapon : kNoAnnex;
  g_sheet.is_grouped = g_sheet.is_grouped ? 0 : 1;
  BuildEntries();
  int keep = 0;
  for (int i = 0; i < g_sheet.count; ++i)
    if (g_sheet.entries[i].Weapon == weapon) {
      keep = i;
      break;
    }
  FillMountList(dlg, keep);
  GroupButton(dlg);
  FillAmmoListBox(dlg, SelectedEntry());
  Repaint(dlg);
}

void OnItemChanged(HWND dlg, const NMLISTVIEW* n) {
  if (g_sheet.filling || n->hdr.idFrom != UINT_PTR(kMountList)) return;
  // Only a change from unselected to selected counts; the list also sends this notice for
  // deselection and for focus changes.
  if (!(n->uNewState & LVIS_SELECTED) || (n->uOldState & LVIS_SELECTED) || n->iItem < 0) return;
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = n->iItem;
  if (!ListView_GetItem(n->hdr.hwndFrom, &item)) return;
  // The row's lParam carries the entry index.
  g_sheet.nSelectedWeapon = int(item.lParam);
  FillAmmoListBox(dlg, SelectedEntry());
  Repaint(dlg);
}

// Drawn into the shared 8-bit off-screen bitmap, then copied to the item.
void DrawHullItem(const DRAWITEMSTRUCT* di) {
  const int w = int(di->rcItem.right - di->rcItem.left), h = int(di->rcItem.bottom - di->rcItem.top);
  // The off-screen copy is drawn from its own origin, whatever the item's position in the dialog.
  const RECT local = {0, 0, w, h};
  const ReportMount* e = SelectedEntry();
  // Stands in for a missing selection, so that the drawing code still gets an entry, one without a
  // weapon.
  ReportMount none;
  none.Weapon = kNoAnnex;
  if (!e) e = &none;
  // Without the shared bitmap or a memory DC the picture is drawn straight to the item.
  HDC mem = hbmOffscreen ? CreateCompatibleDC(di->hDC) : nullptr;
  if (!mem) {
    DrawWeaponReportScreen(di->hDC, &di->rcItem, e, g_sheet.allMasks, g_sheet.pp.hullForm);
    return;
  }
  HGDIOBJ old = SelectObject(mem, hbmOffscreen);
  DrawWeaponReportScreen(mem, &local, e, g_sheet.allMasks, g_sheet.pp.hullForm);
  BitBlt(di->hDC, int(di->rcItem.left), int(di->rcItem.top), w, h, mem, 0, 0, SRCCOPY);
  // The shared bitmap must leave this DC before the DC is deleted, as a bitmap can be selected
  // into only one DC at a time.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Returning FALSE from WM_INITDIALOG keeps the focus that InitSheet set. The sheet is modeless, so
// it closes with DestroyWindow, not EndDialog.
INT_PTR WeaponDetailDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      if (!InitSheet(dlg)) DestroyWindow(dlg);
      return FALSE;
    case WM_NOTIFY: {
      const auto* h = reinterpret_cast<const NMHDR*>(lParam);
      if (h && h->code == LVN_ITEMCHANGED) OnItemChanged(dlg, reinterpret_cast<const NMLISTVIEW*>(lParam));
      break;
    }
    case WM_DRAWITEM: {
      const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (di && di->CtlID == UINT(kHullItem)) {
        DrawHullItem(di);
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kGroupButton: ToggleGrouping(dlg); return TRUE;
        case IDOK:
        case IDCANCEL: DestroyWindow(dlg); return TRUE;
      }
      break;
    case WM_DESTROY:
      // The child lists still exist here, since a parent gets WM_DESTROY before its children do;
      // their column widths can still be read.
      SaveListViewColumns(GetDlgItem(dlg, kMountList), "Weapons");
      SaveListViewColumns(GetDlgItem(dlg, kAmmoList), "Ammo");
      SetResidentDiskAnnex(-1);
      // Each handle is cleared only if it still names this dialog, so another modeless window's
      // handle survives.
      if (hwndModeless == dlg) hwndModeless = nullptr;
      if (g_sheetWindow == dlg) g_sheetWindow = nullptr;
      g_sheet.pp.mounts.clear();
      g_sheet.count = 0;
      break;
  }
  return FALSE;
}

// Appends as much of more as fits; the result stays terminated and a full buffer is left
// unchanged.
void AppendText(char* text, size_t size, const char* more) {
  const size_t n = std::strlen(text);
  if (n + 1 < size) std::snprintf(text + n, size - n, "%s", more);
}

}  // namespace

// Bit 12 counts as clear, which closes a run that reaches bit 11. For 0x0C3 (bits 0, 1, 6 and 7)
// the runs are (0, 60) and (180, 60). A sector across north stays in two parts: 0x801 gives (0,
// 30) and (330, 30). Twelve bits hold at most six runs, so the arrays suffice.
int WeaponArcRuns(uint16_t arcs, int starts[6], int sweeps[6]) {
  int n = 0, runStart = -1;
  for (int bit = 0; bit <= 12; ++bit) {
    const bool set = bit < 12 && (arcs & (1u << bit));
    if (set && runStart < 0) runStart = bit;
    if (!set && runStart >= 0) {
      if (n < 6) {
        starts[n] = runStart * 30;
        sweeps[n] = (bit - runStart) * 30;
        ++n;
      }
      runStart = -1;
    }
  }
  return n;
}

int GetReportMountList(const MntRec* mounts, ReportMount entries[kReportMountsMax], ReportMountTexts texts,
                       int grouped, int statusFlag) {
  SetResidentDiskAnnex(kMountAnnex);
  // The first mount decides for the whole list whether its ids are resident ids to be converted or
  // disk ids; a list must not mix them.
  const bool unitList = mounts && mounts->Mount != kNoAnnex && !annex_is_disk(mounts->Mount);
  int kinds[kReportMountsMax] = {};
  bool marked[kReportMountsMax] = {};
  int count = 0;
  for (const MntRec* m = mounts; m; m = m->Next) {
    if (m->Mount == kNoAnnex) continue;
    const uint16_t disk = unitList ? annex_id_to_disk_id(m->Mount) : m->Mount;
    const uint8_t* rec = annex_kind(disk) == kMountAnnex ? annex_disk_record(disk) : nullptr;
    if (!rec) continue;
    const bool shown = unitList && statusFlag;
    // Mounts without a weapon are never merged, as their shared kNoAnnex does not make them alike.
    if (grouped && m->Weapon != kNoAnnex) {
      int found = -1;
      for (int i = 0; i < count && found < 0; ++i)
        if (entries[i].Weapon == m->Weapon) found = i;
      if (found >= 0) {
        ReportMount& e = entries[found];
        e.Members = uint8_t(std::min(255, e.Members + 1));
        e.Location |= annex_u32(rec, kMountLocation);
        e.Channels = uint16_t(e.Channels + rec[kMountChannels]);
        e.Capacity = uint16_t(e.Capacity + rec[kMountRounds] * rec[kMountCount]);
        for (int k = 0; k < 4; ++k) e.Loads[k] = uint16_t(e.Loads[k] + m->Loads[k]);
        // One member with status 0 clears the status of the whole entry, and only such members add
        // their arcs when status is shown.
        if (!shown || m->Status == 0) {
          e.Status = 0;
          e.Arcs = uint16_t(e.Arcs | annex_u16(rec, kMountArcs));
        }
        continue;
      }
    }
    // Skips instead of stopping: with all 20 entries used, a later mount can still merge into an
    // existing one.
    if (count >= kReportMountsMax) continue;
    ReportMount& e = entries[count];
    e = ReportMount{};
    e.Weapon = m->Weapon;
    e.Members = 1;
    e.Location = annex_u32(rec, kMountLocation);
    e.Arcs = annex_u16(rec, kMountArcs);
    e.Channels = rec[kMountChannels];
    e.Capacity = uint16_t(rec[kMountRounds] * rec[kMountCount]);
    for (int k = 0; k < 4; ++k) e.Loads[k] = m->Loads[k];
    e.ShowStatus = shown ? 1 : 0;
    e.Status = shown ? m->Status : 0;
    // Starting with no arcs lets members with status 0, merged later, supply the only arcs shown.
    if (e.Status) e.Arcs = 0;
    char* name = texts[count];
    char* quantity = texts[count] + kReportNameChars;
    std::memset(texts[count], 0, kReportTextChars);
    // The precision stops at the end of the disk record, so the name field needs no terminator.
    std::snprintf(name, kReportNameChars, "%.*s", kAnnexDiskSize[kMountAnnex] - kMountName,
                  reinterpret_cast<const char*>(rec + kMountName));
    const int kind = rec[kMountLauncherKind];
    kinds[count] = kind;
    if (kind < kLauncherKinds) {
      const int launchers = rec[kMountLaunchers];
      std::snprintf(quantity, kReportTextChars - kReportNameChars, "  %d %s%s", launchers, CavityLabel[kind],
                    launchers >= 2 ? "s" : "");
      if (rec[kMountRounds] > 1 && kind != 3 && !e.ShowStatus) {
        AppendText(quantity, kReportTextChars - kReportNameChars, " each");
        // Remembers that " each" is already there, so the grouping pass does not add it twice.
        marked[count] = true;
      }
    }
    ++count;
  }
  // Member counts are final only after the whole list is walked, hence a second pass. Three merged
  // mounts get "3 * " before the name; the separate buffer is needed because snprintf must not
  // read and write the same text.
  if (grouped) {
    for (int i = 0; i < count; ++i) {
      if (entries[i].Members < 2) continue;
      char name[kReportNameChars];
      std::snprintf(name, sizeof name, "%d * %s", int(entries[i].Members), texts[i]);
      std::memcpy(texts[i], name, sizeof name);
      if (!entries[i].ShowStatus && kinds[i] != 3 && !marked[i] && kinds[i] < kLauncherKinds)
        AppendText(texts[i] + kReportNameChars, kReportTextChars - kReportNameChars, " each");
    }
  }
  SetResidentDiskAnnex(-1);
  return count;
}

// A null entry empties the list. Blank detail lines are dropped, and redrawing is off during the
// fill so the list repaints once.
void FillAmmoListBox(HWND dialog, const ReportMount* entry) {
  HWND lv = GetDlgItem(dialog, kAmmoList);
  if (!lv) return;
  DetailText lines = {};
  if (entry) GetDetailReportText(lines, *entry);
  std::vector<std::string> rows;
  for (int i = 0; i < kDetailLines; ++i) {
    lines[i][kDetailLineSize - 1] = 0;
    if (lines[i][0]) rows.push_back(lines[i]);
  }
  SendMessage(lv, WM_SETREDRAW, FALSE, 0);
  FillListViewRows(lv, rows, -1);
  SendMessage(lv, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(lv, nullptr, TRUE);
}

void DrawWeaponArcs(HDC dc, const RECT* rect, const ReportMount* entry) {
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, rect, blue);
  DeleteObject(blue);
  if (!entry) return;
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  // The null pen leaves the sectors without outlines. Both old objects go back before the brush is
  // deleted, since a selected brush must not be deleted.
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  int starts[6], sweeps[6];
  const int n = WeaponArcRuns(entry->Arcs, starts, sweeps);
  for (int i = 0; i < n; ++i) PaintArc(dc, *rect, starts[i], sweeps[i]);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(yellow);
}

void DrawWeaponReportScreen(HDC dc, const RECT* rect, const ReportMount* entry, uint32_t allMasks, int hullForm) {
  DrawWeaponArcs(dc, rect, entry);
  const uint32_t mask = entry ? entry->Location : 0;
  // Form 4 takes no mask of all positions. Any number other than 1 to 5 goes to the form 0
  // routine, which gets the number itself.
  switch (hullForm) {
    case 1: draw_ship_form_1(dc, rect, mask, allMasks); break;
    case 2: draw_ship_form_2(dc, rect, mask, allMasks); break;
    case 3: draw_ship_form_3(dc, rect, mask, allMasks); break;
    case 4: draw_ship_form_4(dc, rect, mask); break;
    case 5: draw_ship_form_5(dc, rect, mask, allMasks); break;
    default: draw_ship_form_0(dc, rect, mask, hullForm, allMasks); break;
  }
}

HWND WeaponDetailWindow() { return g_sheetWindow && IsWindow(g_sheetWindow) ? g_sheetWindow : nullptr; }

void CloseWeaponDetail() {
  if (HWND w = WeaponDetailWindow()) DestroyWindow(w);
}

void HandleUnitWeaponReport(HWND, const MntRec* mounts, const char* name, int hullForm, int statusFlag) {
  if (WeaponDetailWindow()) {
    UpdateUnitWeaponReport(mounts, name, hullForm, statusFlag);
    return;
  }
  if (IsWindow(hwndModeless)) HideUnitWeaponsReport();
  // Must precede CreateDialogParam, which runs WM_INITDIALOG, and so InitSheet, before it returns.
  SetParams(mounts, name, hullForm, statusFlag, true);
  g_sheetWindow = CreateDialogParam(hInst, MAKEINTRESOURCE(kTemplate), hwndFullScreen, WeaponDetailDlg, 0);
  // InitSheet may have destroyed the window during creation, so the returned handle is tested and
  // not just compared with null.
  if (!IsWindow(g_sheetWindow)) {
    g_sheetWindow = nullptr;
    return;
  }
  hwndModeless = g_sheetWindow;
  ShowWindow(g_sheetWindow, SW_SHOW);
}

void UpdateUnitWeaponReport(const MntRec* mounts, const char* name, int hullForm, int statusFlag) {
  HWND w = WeaponDetailWindow();
  if (!w) return;
  SetParams(mounts, name, hullForm, statusFlag, false);
  // Reuses the initialisation path on the open window; with isNew false the position, columns and
  // focus stay as they are.
  SendMessage(w, WM_INITDIALOG, 0, 0);
}
