/*
 * Turns a weapon mount or aircraft loadout into tab-separated report lines and shows them in a
 * dialog that runs modally or as one modeless sheet. A mount is split into up to four weapon
 * slots; each slot's disk record is made resident and its kind decides which target lines are
 * written. The dialog lists the loadouts of an aircraft type, and selecting a row rebuilds the
 * ammunition list. Loadout and multi-weapon records have their own tables here because weapon
 * tables replace one another in the single resident cache while a report is built. Destroying the
 * dialog gives up both.
 */
#include "dialogs/LoadoutReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "shell/Settings.h"
#include "sim/EventHandlers.h"
#include "state/BattlesetDatabase.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/UnitsFromDatabase.h"

namespace {

constexpr int kAmmoList = 1043;
constexpr int kLoadoutList = 1044;
// Keeps the last line of the text block zeroed, so a reader that stops at the first empty line
// finds one even in a full report.
constexpr int kMaxLines = kDetailLines - 1;

// --- Loadout and multi-weapon mount tables ---------------------------------------------------
// The reports read loadout and multi-weapon mount disk records beside the one-table cache of
// the database; this is their only owner, and ReleaseReportDiskTables their only release.
struct OwnedTable {
  std::vector<uint8_t> bytes;
  uint16_t count = 0;
  // Set before the load is tried: a table that fails to load stays empty and is not read again
  // until ReleaseReportDiskTables resets it.
  bool read = false;
};
OwnedTable g_tables[2];  // loadouts (kind 13), multi-weapon mounts (kind 15)

OwnedTable* TableOf(int kind) {
  if (kind == kLoadoutAnnex) return &g_tables[0];
  if (kind == kMultiAnnex) return &g_tables[1];
  return nullptr;
}

// The disk record of a loadout or multi-weapon mount disk id; null past the end of its table.
const uint8_t* ReportDiskRecord(uint16_t diskId) {
  const int kind = annex_kind(diskId);
  const int index = annex_index(diskId);
  // Uses the database's cached table when it already holds this kind. Such a pointer lasts only
  // until another kind becomes resident, so callers copy what they need before moving on.
  if (ResidentDiskAnnex == kind && AnnexDisk[kind])
    return index < AnnexDiskRecCount[kind] ? AnnexDisk[kind] + size_t(index) * kAnnexDiskSize[kind] : nullptr;
  OwnedTable* t = TableOf(kind);
  if (!t) return nullptr;
  if (!t->read) {
    t->read = true;
    OpenBattleSetResFile();
    if (!ReadWholeResource(kind + kFirstAnnexResource, t->bytes)) t->bytes.clear();
    // Whole records only: 100 bytes of 30-byte records count as 3, and the 10 bytes left over are
    // never indexed.
    t->count = uint16_t(std::min<size_t>(t->bytes.size() / size_t(kAnnexDiskSize[kind]), kMaxAnnexRecords));
  }
  return index < t->count ? t->bytes.data() + size_t(index) * kAnnexDiskSize[kind] : nullptr;
}

// The record of a loadout id for its figures: the resident record, or the disk record.
const uint8_t* LoadoutOrMultiRecord(uint16_t id) {
  if (id == kNoAnnex) return nullptr;
  return annex_is_disk(id) ? ReportDiskRecord(id) : annex_record(id);
}

// n stays 0 when the record can't be found, which yields no weapon lines. With n at 4, single
// slots may still be kNoAnnex and have to be skipped by the reader.
struct Slots {
  uint16_t weapon[4] = {kNoAnnex, kNoAnnex, kNoAnnex, kNoAnnex};
  int count[4] = {0, 0, 0, 0};
  int n = 0;
};

// The weapons and counts of a mount: four slots of a loadout or multi-weapon mount, or the
// weapon itself with the mount's capacity.
Slots SlotsOf(const ReportMount& m) {
  Slots s;
  const int kind = annex_kind(m.Weapon);
  const bool loadout = m.Weapon != kNoAnnex && kind == kLoadoutAnnex;
  const bool multi = m.Weapon != kNoAnnex && kind == kMultiAnnex;
  if (!loadout && !multi) {
    s.weapon[0] = m.Weapon;
    s.count[0] = m.Capacity;
    s.n = 1;
    return s;
  }
  const uint8_t* rec = LoadoutOrMultiRecord(m.Weapon);
  if (!rec) return s;
  const bool disk = annex_is_disk(m.Weapon);
  // Loadouts have one layout in both forms, but a resident multi-weapon record sits 2 bytes later
  // than its disk form. Loadout slot 2 reads its weapon at 2 + 4 = 6 and its count at 13 + 2 = 15.
  const int weapons = loadout ? 2 : (disk ? 0 : 2);
  const int counts = loadout ? 13 : (disk ? 8 : 10);
  for (int i = 0; i < 4; ++i) {
    s.weapon[i] = annex_u16(rec, weapons + 2 * i);
    s.count[i] = rec[counts + i];
  }
  s.n = 4;
  return s;
}

// A damage word is either a plain figure or an annex id. A disk id of the nuclear kind counts at
// once; a resident one is decided by is_nuclear_damage.
bool IsNuclearWord(uint16_t word) {
  if (word == kNoAnnex || annex_kind(word) != kNukeAnnex) return false;
  return annex_is_disk(word) || is_nuclear_damage(word);
}

// Without bit 16 or 32 the target is SEA, whatever the low bits say. 16 | 1 gives SURF and 16
// alone gives LAND.
const char* SurfaceWord(int flags) {
  if (!(flags & (16 | 32))) return "SEA";
  return (flags & (1 | 2)) ? "SURF" : "LAND";
}

const char* TargetWord(char target, int flags) {
  switch (target) {
    case kDetailAir: return " AIR";
    case kDetailSub: return " SUB";
    case kDetailEcm: return "RADAR";
    default: return SurfaceWord(flags);
  }
}

// Lines of one weapon: the first carries its name and counts, any later one neither.
struct LineMaker {
  char (*out)[kDetailLineSize];
  int* lines;
  const char* name;
  int loaded, quantity, channels;
  bool first = true;

  // Lines beyond kMaxLines are dropped. After the first line the name is null and both counts are
  // -1, which CreateDetailLine prints as blank columns, so several targets read as one weapon.
  void Add(char target, int range, int hit, uint16_t damage, int flags) {
    if (*lines >= kMaxLines) return;
    CreateDetailLine(out[*lines], first ? name : nullptr, first ? loaded : -1, first ? quantity : -1, target,
                     channels, range, hit, damage, flags);
    ++*lines;
    first = false;
  }
  void Plain() { Add(kDetailNone, 0, 0, 0, 0); }
};

// The lines of one weapon from its disk record (its kind's table resident).
void WeaponLines(LineMaker& lm, int kind, const uint8_t* r, bool inLoadout) {
  // The offsets are those of disk records, so a resident id must be converted before it gets here.
  // A zero hit or damage byte usually means the weapon can't engage that target and suppresses its
  // line.
  switch (kind) {
    case kPlaneAnnex:
      if (lm.quantity > 0) lm.Plain();
      break;
    case kGunAnnex:
      if (r[5]) lm.Add(kDetailSurface, annex_u16(r, 0), r[5], r[4], 16 | 1);
      if (r[7]) lm.Add(kDetailAir, annex_u16(r, 2), r[7], 0, 0);
      break;
    case kMissileAnnex:
      if (r[11]) lm.Add(kDetailSurface, annex_u16(r, 2), r[11], annex_u16(r, 0), r[10]);
      // Air hit chance gains 15 points when the missile hangs on an aircraft loadout: a record of
      // 60 shows 75 there and 60 on any other mount.
      if (r[12]) lm.Add(kDetailAir, annex_u16(r, 4), r[12] + (inLoadout ? 15 : 0), annex_u16(r, 0), 0);
      break;
    case kAswAnnex: {
      // This word is a damage figure or the id of a torpedo that the weapon delivers. For a
      // torpedo, hit and damage come from its record while the range stays the carrier weapon's
      // own.
      const uint16_t word = annex_u16(r, 0);
      const int range = annex_u16(r, 2);
      int hit = r[8];
      uint16_t damage = word;
      if (word != kNoAnnex && annex_kind(word) == kTorpAnnex) {
        hit = 0;
        damage = 0;
        if (annex_is_disk(word)) {
          // Making the torpedo table resident can replace the table r points into. Everything
          // needed from r has been copied by now, and r must not be read after this call.
          SetResidentDiskAnnex(kTorpAnnex);
          if (const uint8_t* t = annex_disk_record(word)) {
            hit = t[13];
            damage = annex_u16(t, 0);
          }
        } else if (const uint8_t* t = annex_record(word)) {
          hit = t[15];
          damage = annex_u16(t, 2);
        }
      }
      lm.Add(kDetailSub, range, hit, damage, 0);
      break;
    }
    case kTorpAnnex: {
      // The range at offset 6 is preferred, with offset 4 used when it is zero. A torpedo with
      // both damage values gets a SUB line and a SEA line.
      const int range = annex_u16(r, 6) ? annex_u16(r, 6) : annex_u16(r, 4);
      if (annex_u16(r, 0)) lm.Add(kDetailSub, range, r[13], annex_u16(r, 0), 0);
      if (annex_u16(r, 2)) lm.Add(kDetailSurface, range, r[13], annex_u16(r, 2), 0);
      break;
    }
    case kAtoGAnnex: {
      const char letter = char(r[5]);
      const int range = annex_u16(r, 2), hit = r[4];
      const uint16_t damage = annex_u16(r, 0);
      // The letter selects the targets: F and P have no figures, G gets an air and a surface line,
      // A and C show LAND, and the rest show SURF. The air-to-ground flag makes a zero range print
      // as 0.0 instead of HORIZ.
      if (letter == 'F' || letter == 'P') {
        lm.Plain();
      } else if (letter == 'G') {
        lm.Add(kDetailAir, range, hit, damage, kDetailAirToGround);
        lm.Add(kDetailSurface, 0, hit, damage, kDetailAirToGround);
      } else {
        const int flags = (letter == 'A' || letter == 'C') ? 16 : 16 | 1;
        lm.Add(kDetailSurface, range, hit, damage, flags | kDetailAirToGround);
      }
      break;
    }
    case kEcmAnnex:
      lm.Add(kDetailEcm, annex_u16(r, 0), r[2], 0, 0);
      break;
    case kSonarAnnex:
      lm.Plain();
      break;
    default:
      break;
  }
}

// A line of at most 62 characters.
void CutLine(char* line, const char* whole) {
  const size_t n = std::min(std::strlen(whole), size_t(kDetailLineSize - 1));
  std::memcpy(line, whole, n);
  line[n] = 0;
}

bool HasLines(int kind) { return (kind >= kPlaneAnnex && kind <= kEcmAnnex) || kind == kSonarAnnex; }

// --- The report (template 111) --------------------------------------------------------------

struct ReportState {
  Unit* unit = nullptr;
  uint16_t type = kNoAnnex;
  bool modeless = false;
  bool columnsMade = false;
  LoadoutRows rows;
  int selected = 0;
  // True while rows are being inserted, so that the list's own selection notices are not taken for
  // the user's clicks.
  bool filling = false;
};
// Has to be static: the modeless window keeps a pointer to it long after ShowLoadoutReport has
// returned.
ReportState g_sheet;              // the state of the modeless sheet
HWND g_sheetWindow = nullptr;

// A selection outside the rows, as with a type that has no loadouts, passes kNoAnnex, for which no
// weapon line is made.
void ShowSelectedAmmunition(HWND dlg, ReportState& s) {
  const uint16_t id = s.selected >= 0 && size_t(s.selected) < s.rows.loadouts.size()
                          ? s.rows.loadouts[size_t(s.selected)]
                          : kNoAnnex;
  DetailLoadoutReport(dlg, s.unit, id);
}

// The creation step: columns the first time, then caption, rows and the selected row's lines.
void FillReport(HWND dlg, ReportState& s) {
  // UpdateLoadoutReport runs this again on the open sheet. Repeating this part would add the
  // columns twice and move a sheet the user has placed elsewhere.
  if (!s.columnsMade) {
    CenterDialog(dlg);
    static const ListColumn kLoadouts[] = {{"Loadout", 118}, {"Range", 40}};
    static const ListColumn kAmmo[] = {{"Ammunition", 118}, {"Qty", 40},   {"Target", 40},
                                       {"Range", 40},       {"Hit %", 40}, {"Damage", 40}};
    MakeListColumns(GetDlgItem(dlg, kLoadoutList), kLoadouts, 2, nullptr);
    MakeListColumns(GetDlgItem(dlg, kAmmoList), kAmmo, 6, nullptr);
    s.columnsMade = true;
  }
  SetWindowText(dlg, LoadoutReportCaption(s.unit, s.type).c_str());
  s.rows = MakeLoadoutRows(s.unit, s.type);
  s.selected = s.rows.initial;
  s.filling = true;
  FillListViewRows(GetDlgItem(dlg, kLoadoutList), s.rows.rows, s.selected);
  s.filling = false;
  ShowSelectedAmmunition(dlg, s);
  if (s.modeless) {
    SetDlgItemText(dlg, IDOK, "Close");
    ShowWindow(GetDlgItem(dlg, IDCANCEL), SW_HIDE);
  }
}

INT_PTR LoadoutReportDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores it. Windows sends some messages before that, hence the tests
  // of s below.
  ReportState* s = reinterpret_cast<ReportState*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      s = reinterpret_cast<ReportState*>(lParam);
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      FillReport(dlg, *s);
      return TRUE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
      if (!s || s->filling || n->hdr.idFrom != UINT_PTR(kLoadoutList) || n->hdr.code != LVN_ITEMCHANGED) break;
      // Only a change from unselected to selected counts. Moving the selection also reports the
      // row that loses it, which would otherwise trigger a needless rebuild.
      if (!(n->uNewState & LVIS_SELECTED) || (n->uOldState & LVIS_SELECTED) || n->iItem < 0) break;
      s->selected = n->iItem;
      ShowSelectedAmmunition(dlg, *s);
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) break;
      if (LOWORD(wParam) == IDOK) {
        // A modeless dialog must be destroyed, not ended with EndDialog, which only suits the
        // modal form. The modal form returns the chosen loadout id, or 0 for none.
        if (s->modeless) {
          HideUnitWeaponsReport();
        } else {
          const bool have = s->selected >= 0 && size_t(s->selected) < s->rows.loadouts.size();
          EndDialog(dlg, have ? INT_PTR(s->rows.loadouts[size_t(s->selected)]) : 0);
        }
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        if (s->modeless) HideUnitWeaponsReport();
        else EndDialog(dlg, 0);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      if (dlg == g_sheetWindow) g_sheetWindow = nullptr;
      // A sheet destroyed with its owner must not leave the clock held by a dead window.
      if (dlg == hwndModeless) hwndModeless = nullptr;
      SetResidentDiskAnnex(-1);
      ReleaseReportDiskTables();
      break;
  }
  return FALSE;
}

}  // namespace

// --- Lines -----------------------------------------------------------------------------------

void CreateDetailLine(char* line, const char* name, int loaded, int quantity, char target, int channels, int range,
                      int hit, uint16_t damage, int flags) {
  char qty[24] = "";
  // A negative quantity leaves the column blank and a negative loaded count prints the quantity
  // alone. Loaded 3 of 8 prints as "  3/8  ".
  if (quantity >= 0) {
    if (loaded < 0) std::snprintf(qty, sizeof qty, "  %3d  ", quantity);
    else std::snprintf(qty, sizeof qty, "%3d/%-3d", loaded, quantity);
  }
  char whole[192];
  if (target == kDetailNone) {
    std::snprintf(whole, sizeof whole, " %-20.20s\t%7s\tN/A\tN/A\tN/A\tN/A", name ? name : "", qty);
    CutLine(line, whole);
    return;
  }
  char tgt[24], rng[24], hitText[24], dmg[24];
  const char* word = TargetWord(target, flags);
  if (channels > 0) std::snprintf(tgt, sizeof tgt, "%4s/%-2d", word, channels);
  else std::snprintf(tgt, sizeof tgt, " %-6s", word);
  // Ranges are in tenths: 125 prints as 12.5.
  if (range == 0 && !(flags & kDetailAirToGround)) std::snprintf(rng, sizeof rng, " HORIZ");
  else std::snprintf(rng, sizeof rng, "%4d.%1d", range / 10, range % 10);
  std::snprintf(hitText, sizeof hitText, " %3d ", hit);
  // The nuclear test comes first, so a nuclear weapon shows NUKE even against air. Other air lines
  // show KILL whatever the damage value is.
  if (IsNuclearWord(damage)) std::snprintf(dmg, sizeof dmg, " NUKE ");
  else if (target == kDetailAir) std::snprintf(dmg, sizeof dmg, " KILL ");
  else if (damage == 0) std::snprintf(dmg, sizeof dmg, " NONE ");
  else std::snprintf(dmg, sizeof dmg, "  %3d ", int(damage));
  std::snprintf(whole, sizeof whole, " %.64s\t%s\t%s\t%s\t%s\t%s ", name ? name : "", qty, tgt, rng, hitText, dmg);
  CutLine(line, whole);
}

void GetDetailReportText(DetailText out, const ReportMount& m) {
  // Sized by the type because out, as an array parameter, is really a pointer and sizeof out would
  // clear only a few bytes.
  std::memset(out, 0, sizeof(DetailText));
  int lines = 0;
  if (m.Status) std::snprintf(out[lines++], kDetailLineSize, "\t*** MOUNT IS DAMAGED ***");
  const Slots slots = SlotsOf(m);
  const int kind = annex_kind(m.Weapon);
  const bool loadout = m.Weapon != kNoAnnex && kind == kLoadoutAnnex;
  const bool group = m.Weapon != kNoAnnex && (loadout || kind == kMultiAnnex);
  for (int i = 0; i < slots.n && lines < kMaxLines; ++i) {
    const uint16_t weapon = slots.weapon[i];
    if (weapon == kNoAnnex) continue;
    // Brings resident weapons to their disk id, so WeaponLines needs to know one layout only.
    const uint16_t disk = annex_is_disk(weapon) ? weapon : annex_id_to_disk_id(weapon);
    const int wk = annex_kind(disk);
    // The order matters: a kind without report lines is rejected before the call that would
    // replace the resident table.
    if (disk == kNoAnnex || !HasLines(wk) || !SetResidentDiskAnnex(wk)) continue;
    const uint8_t* rec = annex_disk_record(disk);
    if (!rec) continue;
    char name[32] = {};
    get_weapon_name(name, disk);
    int quantity = slots.count[i];
    // A multi-weapon count is per member: 2 weapons on 4 members show 8. A loadout is multiplied
    // only when its load status is shown; otherwise the figure is for one aircraft. A plain weapon
    // keeps its capacity.
    if (group && (!loadout || m.ShowStatus)) quantity *= m.Members;
    LineMaker lm{out, &lines, name, m.ShowStatus ? int(m.Loads[i]) : -1, quantity, int(m.Channels)};
    WeaponLines(lm, wk, rec, loadout);
  }
}

// Also resets the read flags, so the next request loads the table again. Record pointers obtained
// earlier are invalid afterwards.
void ReleaseReportDiskTables() {
  for (OwnedTable& t : g_tables) t = OwnedTable{};
}

// --- Loadout report --------------------------------------------------------------------------

LoadoutRows MakeLoadoutRows(const Unit* unit, uint16_t type) {
  LoadoutRows out;
  uint16_t ids[kPlaneLoadoutSlots];
  GetPlaneLoadouts(type, ids);
  const bool resident = type != kNoAnnex && !annex_is_disk(type);
  const bool released = (FriendlySide == 1 ? RedNukeFlag : BlueNukeFlag) != 0;
  const uint16_t current = unit && unit->Mounts ? unit->Mounts->Mount : kNoAnnex;
  for (int role = 0; role < kPlaneLoadoutSlots; ++role) {
    const uint16_t id = ids[role];
    if (id == kNoAnnex) continue;
    // Slot 4 of a resident type is listed only when the friendly side's nuclear flag is set; a
    // disk type lists it regardless.
    if (resident && role == 4 && !released) continue;
    const uint8_t* rec = LoadoutOrMultiRecord(id);
    const int range = rec ? annex_u16(rec, 10) : 0;
    char row[48];
    std::snprintf(row, sizeof row, "%s\t%4d", get_ac_mission(id), range);
    // Taken before the push, so it is the index of the row about to be added. Skipped slots make
    // it differ from role: with slot 1 empty, slot 2 becomes row 1.
    if (id == current) out.initial = int(out.rows.size());
    out.rows.push_back(row);
    out.loadouts.push_back(id);
  }
  return out;
}

std::string LoadoutReportCaption(const Unit* unit, uint16_t type) {
  char text[64];
  if (unit) {
    // The precision limits the copy to the size of the name field, so the name needs no
    // terminating zero.
    std::snprintf(text, sizeof text, "%d %.*s", unit->Air ? int(unit->Air->Count) : 0, int(sizeof unit->Name),
                  unit->Name);
  } else {
    get_weapon_name(text, type);
  }
  return text;
}

ReportMount LoadoutReportMount(const Unit* unit, uint16_t loadout) {
  ReportMount m;
  m.Weapon = loadout;
  const bool friendly = unit && unit->Group && unit->Group->Side == FriendlySide;
  if (friendly && unit->Mounts && unit->Mounts->Mount == loadout) {
    // An aircraft's mounts follow its loadout's slot 0, then its non-empty slots 1-3.
    m.ShowStatus = 1;
    Slots slots;
    if (const uint8_t* rec = LoadoutOrMultiRecord(loadout))
      for (int i = 0; i < 4; ++i) slots.weapon[i] = annex_u16(rec, 2 + 2 * i);
    const MntRec* mount = unit->Mounts;
    // Slot 0 takes the first mount even when it is empty; later empty slots take none. With slots
    // 0 and 2 filled, the second mount's load goes to Loads[2], matching the slot index
    // GetDetailReportText uses.
    for (int i = 0; i < 4 && mount; ++i) {
      if (i > 0 && slots.weapon[i] == kNoAnnex) continue;
      m.Loads[i] = mount->Loads[0];
      mount = mount->Next;
    }
  }
  // For other sides the number is used only when all three low bits of Known are set. At least 1,
  // so multiplying never turns a quantity into zero.
  if (unit && unit->Air && (friendly || (unit->Known & 7) == 7)) m.Members = std::max<uint8_t>(unit->Air->CountStart, 1);
  return m;
}

void DetailLoadoutReport(HWND dialog, Unit* unit, uint16_t loadout) {
  DetailText text;
  GetDetailReportText(text, LoadoutReportMount(unit, loadout));
  std::vector<std::string> rows;
  for (int i = 0; i < kDetailLines && text[i][0]; ++i) rows.emplace_back(text[i]);
  HWND lv = GetDlgItem(dialog, kAmmoList);
  // Redrawing is held back while the rows are replaced, to avoid flicker; the invalidation
  // afterwards paints the finished list once.
  SendMessage(lv, WM_SETREDRAW, FALSE, 0);
  FillListViewRows(lv, rows, -1);
  SendMessage(lv, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(lv, nullptr, TRUE);
}

uint16_t HandleLoadoutReport(HWND owner, Unit* unit, uint16_t type) {
  ReportState s;
  s.unit = unit;
  s.type = type;
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(111), owner ? owner : hwndFullScreen, LoadoutReportDlg,
                                   LPARAM(&s));
  // Cancel gives 0 and a dialog that can't be created gives -1; both come back as 0, no choice.
  return r > 0 ? uint16_t(r) : 0;
}

void ShowLoadoutReport(HWND owner, Unit* unit, uint16_t type) {
  // An open sheet points at g_sheet, so it must be gone before that state is reset.
  if (IsWindow(hwndModeless)) HideUnitWeaponsReport();
  g_sheet = ReportState{};
  g_sheet.unit = unit;
  g_sheet.type = type;
  g_sheet.modeless = true;
  g_sheetWindow = CreateDialogParam(hInst, MAKEINTRESOURCE(111), owner ? owner : hwndFullScreen, LoadoutReportDlg,
                                    LPARAM(&g_sheet));
  hwndModeless = g_sheetWindow;
  if (g_sheetWindow) ShowWindow(g_sheetWindow, SW_SHOW);
}

// Refills the open sheet in place, with the selection back on the unit's current loadout; does
// nothing when no sheet is open.
void UpdateLoadoutReport(Unit* unit, uint16_t type) {
  if (!g_sheetWindow || !IsWindow(g_sheetWindow)) return;
  g_sheet.unit = unit;
  g_sheet.type = type;
  FillReport(g_sheetWindow, g_sheet);
}

void HideUnitWeaponsReport() {
  // Destroys whichever window hwndModeless names. For the loadout sheet, WM_DESTROY clears
  // g_sheetWindow and releases the tables during this call.
  if (IsWindow(hwndModeless)) DestroyWindow(hwndModeless);
  hwndModeless = nullptr;
  if (IsWindow(hwndFullScreen)) SetFocus(hwndFullScreen);
}
