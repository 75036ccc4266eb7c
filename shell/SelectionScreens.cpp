/*
 * Runs the choices that lead into a game: battleset, options and scenario, and shows the orders
 * windows. BattleSetSelector calls the three screens through a table of function pointers. The
 * dialog procedures pass each choice to model functions, which keep the results in globals such as
 * BattlesetRows, hbmMap and ScenarioScreenTexts. All texts come from two resources of a battleset
 * data file, a directory and a block of text, and are looked up by entry number. That lookup needs
 * the data file to be the open one, so the preview code, which switches to the graphics file,
 * switches back at once.
 */
#include "shell/SelectionScreens.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/WinFiles.h"
#include "shell/Settings.h"
#include "state/ResourceFile.h"

// Both indexes count rows of BattlesetRows, not positions in the list view, which differ once the
// player sorts it.
int16_t nBattleset = -1;
int16_t nSelectedBattleset = -1;
// Filled in step with BattlesetRows, so one index names the same battleset in both.
std::vector<std::string> BattlesetFiles;

std::vector<std::string> ListBattlesetFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder;
  // A separator is added only where the folder lacks one. An empty folder leaves the bare pattern,
  // which searches the current directory.
  if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
  pattern += "*.RES";
  _finddata_t data;
  std::intptr_t handle = _findfirst(pattern.c_str(), &data);
  // No search was opened, so there is no handle to close.
  if (handle == -1) return names;
  do {
    // "TALV.RES" has 8 characters and is kept; "TALV2.RES" has 9 and is passed over. The loop
    // tests the limit before it asks for another name, so the search ends as soon as 36 are held.
    if ((data.attrib & _A_SUBDIR) == 0 && std::strlen(data.name) == 8) names.push_back(data.name);
  } while (names.size() < size_t(kMaxBattlesets) && _findnext(handle, &data) == 0);
  _findclose(handle);
  return names;
}

// Scans from the end, so the last separator decides. "Convoy  North Sea" first meets the space in
// "North Sea", which follows a letter and is skipped, then the second of the two spaces: the
// region is "North Sea" and the description "Convoy". A title without a separator stays whole,
// with an empty region.
void SplitBattlesetTitle(const std::string& title, std::string& description, std::string& region) {
  description = title;
  region.clear();
  if (title.compare(0, 4, "TALV") == 0 || title.compare(0, 4, "KOSR") == 0) return;
  // The body sees i from the last character down to 1, so title[i - 1] is always valid; an empty
  // or one-character title skips the loop.
  for (size_t i = title.size(); i-- > 1;) {
    if (title[i] != ' ') continue;
    char before = title[i - 1];
    if (before != ' ' && before != '-') continue;
    region = title.substr(i + 1);
    // The cut drops the separator as well. In "Convoy - North Sea" the space after the hyphen is
    // at 8, so the description is the first 6 characters, "Convoy".
    size_t end = before == ' ' ? i - 1 : (i >= 2 ? i - 2 : 0);
    description = title.substr(0, end);
    while (!description.empty() && description.back() == ' ') description.pop_back();
    return;
  }
}

namespace {
// Copies a whole resource into a vector and releases the block, so the result stays valid after
// the resource file is closed. A negative count or a null block is a failure and leaves the vector
// as it was.
bool ReadWhole(int id, std::vector<uint8_t>& out) {
  FileOffset = 0;
  FileLen = 0;
  uint8_t* block = nullptr;
  int32_t n = ReadDataToPtr(uint16_t(id), &block);
  if (n < 0 || !block) return false;
  out.assign(block, block + n);
  DisposResBlock(&block);
  return true;
}
}  // namespace

// Both vectors are emptied first. If either read fails, the texts stay empty and every later
// lookup gives an empty string, so callers may go on after a false result.
bool LoadScenTexts(ScenTexts& texts) {
  texts.directory.clear();
  texts.texts.clear();
  return ReadWhole(kTextDirectoryResource, texts.directory) && ReadWhole(kTextsResource, texts.texts);
}

// Entries are grouped by part, not by scenario. With 10 scenarios, part 2 of scenario 3 is entry 2
// x 10 + 3 + 2 = 25. The count must belong to the battleset whose texts are loaded, or the result
// falls in another part.
int get_scen_index(int scenario, int part, int numScenarios) {
  return part * numScenarios + scenario + 2;
}

std::string get_scen_text(const ScenTexts& texts, int entry) {
  // Entry 25 occupies bytes 150 to 155, so the directory must hold at least 26 x 6 = 156 bytes.
  if (entry < 0 || (size_t(entry) + 1) * 6 > texts.directory.size()) return {};
  const uint8_t* e = texts.directory.data() + size_t(entry) * 6;
  // Both numbers are stored low byte first and put together byte by byte, so neither alignment nor
  // the machine's byte order matters.
  uint32_t offset = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
  uint32_t length = uint32_t(e[4] | e[5] << 8);
  // The sum is made in 64 bits because a large offset plus the length could wrap round in 32 bits
  // and pass the test.
  if (uint64_t(offset) + length > texts.texts.size()) return {};
  const char* p = reinterpret_cast<const char*>(texts.texts.data()) + offset;
  // The stored length is only an upper limit: the text ends at the first NUL, or at the length
  // when there is none.
  size_t n = 0;
  while (n < length && p[n]) ++n;
  return std::string(p, n);
}

// Side 0 takes part 2 and any other value part 3. The line feed is there even when one of the
// texts is empty.
std::string get_scenario_orders(const ScenTexts& texts, int scenario, int side, int numScenarios) {
  return get_scen_text(texts, get_scen_index(scenario, 1, numScenarios)) + "\n" +
         get_scen_text(texts, get_scen_index(scenario, side == 0 ? 2 : 3, numScenarios));
}

// A scenario without a text still gets an empty line, so the position in the list is the scenario
// number.
std::vector<std::string> get_short_desc_list(const ScenTexts& texts, int numScenarios) {
  std::vector<std::string> list;
  for (int s = 0; s < numScenarios; ++s)
    list.push_back(get_scen_text(texts, get_scen_index(s, 0, numScenarios)));
  return list;
}

// The texts are copies, so the file is closed before the entry is looked up, whether or not the
// load worked. On failure the caller's text is unchanged; an entry that does not exist counts as
// success with an empty text.
bool ReadBattlesetText(const std::string& path, int entry, std::string& text) {
  if (OpenResFile(path.c_str()) < 0) return false;
  ScenTexts texts;
  bool ok = LoadScenTexts(texts);
  CloseResFile();
  if (!ok) return false;
  text = get_scen_text(texts, entry);
  return true;
}

// "games/ALPHA.SCN" becomes "games/ALPHA.BLN" for side 0 and "games/ALPHA.RDN" for the other: only
// two characters change, and the rest of the extension stays.
std::string UserOrdersFileName(const std::string& scenarioFile, int side) {
  size_t slash = scenarioFile.find_last_of("/\\");
  size_t dot = scenarioFile.rfind('.');
  // A dot before the last separator belongs to a folder, as in "my.dir/game", and is not an
  // extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  if (scenarioFile.size() < dot + 3) return {};
  std::string name = scenarioFile;
  name[dot + 1] = side == 0 ? 'B' : 'R';
  name[dot + 2] = side == 0 ? 'L' : 'D';
  return name;
}

// Three outcomes share the two output strings: a notice that names the file sought, a notice about
// bad characters, or the file split at its first line.
void UserOrdersTexts(const std::string& bytes, bool opened, const std::string& fileName,
                     std::string& caption, std::string& text) {
  if (!opened) {
    caption = "No orders found for this User Scenario.";
    text = "USER SCENARIO ORDERS\nCould not find the orders text file: " + fileName;
    return;
  }
  std::string content = bytes.substr(0, 20000);
  for (unsigned char c : content) {
    // Accepts 10 to 126, which lets line feeds and carriage returns through but refuses tabs. The
    // unsigned type makes bytes from 128 up fail the upper test instead of turning negative. One
    // bad byte rejects the whole text.
    if (c < 10 || c > 126) {
      caption = text = "Bad characters found in this text file!";
      return;
    }
  }
  // The first line is the window's caption and the rest the orders. Without a line feed everything
  // is orders and the caption is empty.
  size_t lf = content.find('\n');
  if (lf == std::string::npos) {
    caption.clear();
    text = content;
  } else {
    caption = content.substr(0, lf);
    text = content.substr(lf + 1);
  }
}

// --- The selector ------------------------------------------------------------------------------------

#include "platform/Win.h"
#include "shell/PackedPictures.h"
#include "shell/MainWindows.h"
#include "shell/GameSetup.h"
#include "shell/DialogHelpers.h"
#include "state/ScenarioLoad.h"
#include "state/Options.h"
#include "state/BattlesetParameters.h"

// List view items carry indexes into this vector, so its order must not change while they exist.
// Sorting rearranges only the list view.
std::vector<BattlesetRow> BattlesetRows;
std::string BattlesetDescription;
// Owned here: FreePreview deletes it, and both the battleset and the scenario screen draw from it.
HBITMAP hbmMap;
ScenTexts ScenarioScreenTexts;

namespace {
// BattlesetScreenOk accepts a battleset with 33 scenarios and refuses one with 34.
constexpr int kMaxScenarios = 33;

// The lengths must agree first, so a name never matches a longer one that begins with it. The
// casts keep negative characters away from tolower, which is not defined for them.
bool SameNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The texts use a bare line feed, while Windows edit controls break lines at CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Clearing the handle makes a second call harmless; the close functions and LoadPreview may call
// it one after another.
void FreePreview() {
  if (hbmMap) DeleteObject(hbmMap);
  hbmMap = nullptr;
}

// Reads picture 3 of the battleset's graphics file for the preview, then reopens the data file.
bool LoadPreview() {
  FreePreview();
  if (OpenGraphicsResFile() >= 0) hbmMap = ReadBitMap(3);
  // Runs even when the graphics file could not be opened, because OpenScenarioScreen reads its
  // texts straight after this call.
  OpenBattleSetResFile();
  return hbmMap != nullptr;
}

// --- The three screens as dialogs ---

HWND g_list = nullptr;

// Serves control 1001 of both dialogs. The background is painted first, so without a picture the
// area is plain grey and nothing of an earlier one remains.
void DrawPreview(const DRAWITEMSTRUCT* d) {
  FillRect(d->hDC, &d->rcItem, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  if (!hbmMap) return;
  BITMAP bm;
  GetObject(hbmMap, sizeof bm, &bm);
  // Half of the spare space goes on each side: a picture 120 wide in an area 200 wide starts 40
  // from the left.
  POINT at = {d->rcItem.left + ((d->rcItem.right - d->rcItem.left) - bm.bmWidth) / 2,
              d->rcItem.top + ((d->rcItem.bottom - d->rcItem.top) - bm.bmHeight) / 2};
  WinDrawBitmap(d->hDC, hbmMap, nullptr, at, 0, 0, 0);
}

// The row is selected first because that call replaces the description and the picture which the
// next lines show. Invalidating control 1001 then brings a WM_DRAWITEM that draws the new picture.
void ShowBattlesetChoice(HWND dlg, int entry) {
  bool ok = SelectBattlesetRow(entry);
  EnableWindow(GetDlgItem(dlg, IDOK), ok);
  SetDlgItemText(dlg, 1002, BattlesetDescription.c_str());
  InvalidateRect(GetDlgItem(dlg, 1001), nullptr, TRUE);
}

// The list view passes the lParam of two items, which are indexes into BattlesetRows, and the
// column clicked. Column 0 sorts by description, any other by region, both without regard to case.
int CALLBACK_CompareRows(LPARAM a, LPARAM b, LPARAM column) {
  const BattlesetRow& ra = BattlesetRows[size_t(a)];
  const BattlesetRow& rb = BattlesetRows[size_t(b)];
  const std::string& ta = column == 0 ? ra.description : ra.region;
  const std::string& tb = column == 0 ? rb.description : rb.region;
  return strcasecmp(ta.c_str(), tb.c_str());
}

// Every opening of the screen makes a new list view, and each one gets its two columns.
void MakeBattlesetColumns(HWND list) {
  LVCOLUMN col;
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 242;
  col.pszText = const_cast<char*>("Description");
  ListView_InsertColumn(list, 0, &col);
  col.cx = 100;
  col.pszText = const_cast<char*>("Region");
  ListView_InsertColumn(list, 1, &col);
}

// Runs when the dialog opens and again after a change of folder. The columns must already exist,
// since their widths are restored here.
void FillBattlesetScreen(HWND dlg) {
  g_list = GetDlgItem(dlg, 1000);
  RestoreListViewColumns(g_list, "BattlesetList");
  FixListViewMouse(g_list);
  // The old items hold indexes into the rows that OpenBattlesetScreen is about to clear, so they
  // go first.
  SendMessage(g_list, LVM_DELETEALLITEMS, 0, 0);
  OpenBattlesetScreen();
  for (size_t i = 0; i < BattlesetRows.size(); ++i) {
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = int(i);
    item.pszText = const_cast<char*>(BattlesetRows[i].description.c_str());
    // Keeps the row's index with the item, so the row can still be found after sorting has moved
    // it.
    item.lParam = LPARAM(i);
    ListView_InsertItem(g_list, &item);
    ListView_SetItemText(g_list, int(i), 1, BattlesetRows[i].region.c_str());
  }
  // With nothing to select, OK is disabled and the focus goes to the button that chooses another
  // folder.
  if (BattlesetRows.empty()) {
    EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
    SetFocus(GetDlgItem(dlg, 1253));
    return;
  }
  // With at least one row, OpenBattlesetScreen has set nBattleset to a valid index, falling back
  // to row 0.
  ListView_SetItemState(g_list, nBattleset, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessage(g_list, LVM_ENSUREVISIBLE, WPARAM(nBattleset), 0);
  ShowBattlesetChoice(dlg, nBattleset);
  SetFocus(g_list);
}

// "Battlesets...": a battleset file chosen in another folder makes that folder the battleset
// folder, and the screen is built again from it.
void ChooseBattlesetFolder(HWND dlg) {
  char file[MAX_PATH * 4] = {};
  OPENFILENAME ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = "Battlesets (*.res)\0*.res\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = seavane_path.c_str();
  ofn.lpstrDefExt = "res";
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileName(&ofn)) return;
  std::string chosen = file;
  size_t slash = chosen.find_last_of("/\\");
  // "/data/sets/TALV.RES" gives "/data/sets". A file directly under the root has its slash at 0,
  // and one character is kept so that the folder is "/" and not empty.
  seavane_path = slash == std::string::npos ? std::string(".") : chosen.substr(0, slash ? slash : 1);
  // Saved before the refill, which restores the stored widths and would otherwise undo what the
  // player has dragged.
  SaveListViewColumns(g_list, "BattlesetList");
  CloseBattlesetScreen();
  FillBattlesetScreen(dlg);
}

INT_PTR BattlesetDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      MakeBattlesetColumns(GetDlgItem(dlg, 1000));
      FillBattlesetScreen(dlg);
      // FALSE tells Windows to keep the focus that FillBattlesetScreen has set.
      return FALSE;
    case WM_NOTIFY: {
      const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
      if (!h || h->idFrom != 1000) break;
      if (h->code == LVN_ITEMCHANGED) {
        const NMLISTVIEW* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The notification also comes for focus changes and for the row that loses the selection.
        // Only a change into the selected state loads a battleset, so each choice reads the files
        // once.
        if ((n->uNewState & LVIS_SELECTED) && !(n->uOldState & LVIS_SELECTED) && n->iItem >= 0) {
          LVITEM item;
          item.mask = LVIF_PARAM;
          item.iItem = n->iItem;
          if (ListView_GetItem(g_list, &item)) ShowBattlesetChoice(dlg, int(item.lParam));
        }
      } else if (h->code == NM_DBLCLK) {
        // Posted as an OK command so that a double click passes the same checks as the button, and
        // ignored while OK is disabled.
        if (IsWindowEnabled(GetDlgItem(dlg, IDOK))) PostMessage(dlg, WM_COMMAND, IDOK, 0);
      } else if (h->code == LVN_COLUMNCLICK) {
        const NMLISTVIEW* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
        SendMessage(g_list, LVM_SORTITEMS, WPARAM(n->iSubItem), LPARAM(CALLBACK_CompareRows));
      }
      break;
    }
    case WM_DRAWITEM:
      if (wParam == 1001) {
        DrawPreview(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id != IDOK && id != IDCANCEL && id != 1253) break;
      if (!fMovieDone) return TRUE;  // the buttons wait for the video
      if (id == 1253) {
        ChooseBattlesetFolder(dlg);
        return TRUE;
      }
      SaveListViewColumns(g_list, "BattlesetList");
      EndDialog(dlg, id == IDOK ? 1 : 0);
      return TRUE;
    }
  }
  return FALSE;
}

// DialogBoxParam gives -1 when the dialog cannot be shown. That must count as Exit, because
// BattleSetSelector answers a negative choice by opening the screen again.
int DialogBattleset() {
  INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(103), hwndFullScreen, BattlesetDlg, 0);
  return r == 1 ? 1 : 0;
}

INT_PTR OptionsDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterDialog(dlg);
      for (int side = 0; side < 2; ++side)
        SendDlgItemMessage(dlg, 1003, CB_ADDSTRING, 0, LPARAM(SideName[side]));
      SendDlgItemMessage(dlg, 1003, CB_SETCURSEL, WPARAM(GameOptions[kOptSide]), 0);
      for (int i = 1; i <= 6; ++i) {
        // Each option has a pair of radio buttons, yes then no: option 3 uses 1008 and 1009. The
        // OK branch counts from 0, so there i = 2 reads 1008.
        int yes = 1004 + 2 * (i - 1);
        CheckRadioButton(dlg, yes, yes + 1, GameOptions[i] ? yes : yes + 1);
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        bool yes[6];
        for (int i = 0; i < 6; ++i) yes[i] = IsDlgButtonChecked(dlg, 1004 + 2 * i) == BST_CHECKED;
        LRESULT side = SendDlgItemMessage(dlg, 1003, CB_GETCURSEL, 0, 0);
        // With nothing selected the combo box reports -1, which becomes side 0.
        ApplyGameOptions(side == 1 ? 1 : 0, yes);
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

bool DialogOptions() {
  return DialogBoxParam(hInst, MAKEINTRESOURCE(104), hwndFullScreen, OptionsDlg, 0) == 1;
}

void ShowScenarioChoice(HWND dlg, int row) {
  SetDlgItemText(dlg, 1002, ScenarioOrdersText(row).c_str());
}

INT_PTR ScenarioDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      std::vector<std::string> list = OpenScenarioScreen();
      // Inserting at -1 appends without sorting, so the row in the list box stays equal to the
      // scenario number.
      for (const std::string& line : list)
        SendDlgItemMessage(dlg, 1000, LB_INSERTSTRING, WPARAM(-1), LPARAM(line.c_str()));
      if (list.empty()) {
        EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
      } else {
        SendDlgItemMessage(dlg, 1000, LB_SETCURSEL, WPARAM(nLastScenario), 0);
        ShowScenarioChoice(dlg, nLastScenario);
      }
      SetFocus(GetDlgItem(dlg, 1000));
      return FALSE;
    }
    case WM_DRAWITEM:
      if (wParam == 1001) {
        DrawPreview(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      LRESULT row = SendDlgItemMessage(dlg, 1000, LB_GETCURSEL, 0, 0);
      if (id == 1000 && code == LBN_SELCHANGE) {
        ShowScenarioChoice(dlg, int(row));
        return TRUE;
      }
      // A double click and OK share this path. With no row selected the list box reports -1,
      // ScenarioNewGame refuses it and the dialog stays open.
      if ((id == 1000 && code == LBN_DBLCLK) || id == IDOK) {
        if (ScenarioNewGame(int(row))) EndDialog(dlg, 1);
        return TRUE;
      }
      if (id == 1006) {
        EndDialog(dlg, 2);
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

int DialogScenario() {
  INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(105), hwndFullScreen, ScenarioDlg, 0);
  return r == 1 || r == 2 ? int(r) : 0;
}

SelectorScreens g_screens = {DialogBattleset, DialogOptions, DialogScenario};
}  // namespace

// A null member falls back to its dialog, so a caller may replace just one screen. Passing the
// returned value back restores the earlier set.
SelectorScreens SetSelectorScreens(const SelectorScreens& screens) {
  SelectorScreens old = g_screens;
  g_screens = screens;
  if (!g_screens.battleset) g_screens.battleset = DialogBattleset;
  if (!g_screens.options) g_screens.options = DialogOptions;
  if (!g_screens.scenario) g_screens.scenario = DialogScenario;
  return old;
}

int OpenBattlesetScreen() {
  BattlesetRows.clear();
  BattlesetFiles.clear();
  nBattleset = -1;
  nSelectedBattleset = -1;
  for (const std::string& name : ListBattlesetFiles(seavane_path)) {
    std::string title;
    // A file that is not a readable battleset file is left out.
    if (!ReadBattlesetText(BattlesetFilePath(seavane_path, name), 0, title)) continue;
    BattlesetRow row;
    row.name = name;
    SplitBattlesetTitle(title, row.description, row.region);
    BattlesetRows.push_back(row);
    BattlesetFiles.push_back(name);
  }
  // Compares the whole file name, extension included, with the one remembered from last time.
  for (size_t i = 0; i < BattlesetRows.size(); ++i)
    if (SameNoCase(BattlesetRows[i].name, szLastBattleset)) {
      nBattleset = int16_t(i);
      break;
    }
  // The remembered scenario number belonged to a battleset that is not in this folder, so it is
  // dropped along with the name.
  if (nBattleset < 0 && !BattlesetRows.empty()) {
    nLastScenario = -1;
    nBattleset = 0;
    std::snprintf(szLastBattleset, sizeof szLastBattleset, "%s", BattlesetRows[0].name.c_str());
  }
  return int(BattlesetRows.size());
}

bool SelectBattlesetRow(int row) {
  if (row < 0 || size_t(row) >= BattlesetRows.size()) return false;
  nSelectedBattleset = int16_t(row);
  // Clearing the whole buffer first leaves a terminator after the four copied characters:
  // "TALV.RES" gives "TALV".
  std::memset(BattleSetResFileName, 0, sizeof BattleSetResFileName);
  std::memcpy(BattleSetResFileName, BattlesetRows[size_t(row)].name.c_str(), 4);
  OpenBattleSetResFile();
  ScenTexts texts;
  // The description is read before LoadPreview moves to the graphics file. Unreadable texts only
  // blank the description; the result depends on the picture alone.
  BattlesetDescription = LoadScenTexts(texts) ? WithCrLf(get_scen_text(texts, 1)) : std::string();
  return LoadPreview();
}

bool BattlesetScreenOk() {
  if (nSelectedBattleset < 0) return false;
  // Choosing the same battleset again keeps nLastScenario, so the scenario screen opens on the
  // scenario played last. A different one starts with none.
  if (nSelectedBattleset != nBattleset) {
    std::snprintf(szLastBattleset, sizeof szLastBattleset, "%s",
                  BattlesetRows[size_t(nSelectedBattleset)].name.c_str());
    nLastScenario = -1;
  }
  HCURSOR previous = SetCursor(hcurWait);
  OpenBattleSetResFile();
  bool ok = SetupAfterBattleSetSelector();
  SetCursor(previous);
  // The count is known only after the tables are read. This check writes its own message into the
  // buffer that the box below shows.
  if (ok && NumScenarios > kMaxScenarios) {
    std::snprintf(szBattleSetError, sizeof szBattleSetError, "The battleset lists more scenarios than it can hold.");
    ok = false;
  }
  if (!ok) HandleMessageDialog("Battleset", "  OK  ", nullptr, 0, szBattleSetError);
  return ok;
}

void CloseBattlesetScreen() { FreePreview(); }

// The two sides always follow from one value: side 1 gives FriendlySide 1 and EnemySide 0.
// ClampSettings derives them the same way after loading.
void ApplyGameOptions(int side, const bool yes[6]) {
  GameOptions[kOptSide] = uint8_t(side == 1 ? 1 : 0);
  for (int i = 0; i < 6; ++i) GameOptions[i + 1] = yes[i] ? 1 : 0;
  FriendlySide = GameOptions[kOptSide];
  EnemySide = uint8_t(1 - FriendlySide);
}

std::vector<std::string> OpenScenarioScreen() {
  if (nLastScenario < 0 || nLastScenario >= int(NumScenarios)) nLastScenario = 0;
  LoadPreview();
  // Texts that cannot be read leave blank lines, but there is still one row per scenario to
  // choose.
  if (!LoadScenTexts(ScenarioScreenTexts)) ScenarioScreenTexts = ScenTexts{};
  if (NumScenarios == 0) return {};
  return get_short_desc_list(ScenarioScreenTexts, NumScenarios);
}

// Uses FriendlySide as it stands, so the options screen has to come before the scenario screen for
// the orders to match the side chosen.
std::string ScenarioOrdersText(int row) {
  if (row < 0 || row >= int(NumScenarios)) return {};
  return WithCrLf(get_scenario_orders(ScenarioScreenTexts, row, FriendlySide, NumScenarios));
}

// A refused row changes neither variable. An accepted one sets the scenario to play and the one to
// preselect next time.
bool ScenarioNewGame(int row) {
  if (row < 0 || row >= int(NumScenarios)) return false;
  ScenarioNumber = int16_t(row);
  nLastScenario = int16_t(row);
  return true;
}

void CloseScenarioScreen() {
  ScenarioScreenTexts = ScenTexts{};
  FreePreview();
}

int BattleSetSelector() {
  for (;;) {
    int choice = g_screens.battleset();
    // A refused battleset becomes -1, which cleans up like any other choice and then shows the
    // screen again.
    if (choice == 1 && !BattlesetScreenOk()) choice = -1;
    CloseBattlesetScreen();
    if (choice == 0) return 0;
    if (choice < 0) continue;
    // The answer is not used: Escape leaves the options as they were and the scenario screen
    // follows all the same.
    g_screens.options();
    int scenario = g_screens.scenario();
    CloseScenarioScreen();
    // Cancel falls through to the top of the loop, back to the battleset screen.
    if (scenario == 1 || scenario == 2) return scenario;
  }
}

namespace {
// The dialog gets no parameter, so its caption and text are handed over here and must be set
// before RunOrdersWindow.
std::string g_ordersCaption, g_ordersText;

INT_PTR OrdersDlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      SetWindowText(dlg, g_ordersCaption.c_str());
      char format[64] = {}, line[96];
      GetDlgItemText(dlg, 3, format, sizeof format);
      // The label's own text in the dialog template is the format, so it may hold one %s and no
      // other conversion. The fixed text serves when the label is empty.
      std::snprintf(line, sizeof line, format[0] ? format : "Battleset: %s", BattleSetResFileName);
      SetDlgItemText(dlg, 3, line);
      SetDlgItemText(dlg, 1055, WithCrLf(g_ordersText).c_str());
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

void RunOrdersWindow() {
  DialogBoxParam(hInst, MAKEINTRESOURCE(115), hwndFullScreen, OrdersDlg, 0);
}
}  // namespace

// Loads the texts afresh because CloseScenarioScreen has emptied the scenario screen's copy. If
// the load fails, the window opens with blank texts.
void ShowOrders() {
  ScenTexts texts;
  OpenBattleSetResFile();
  LoadScenTexts(texts);
  g_ordersCaption = get_scen_text(texts, get_scen_index(ScenarioNumber, 0, NumScenarios));
  g_ordersText = get_scenario_orders(texts, ScenarioNumber, FriendlySide, NumScenarios);
  RunOrdersWindow();
}

void ShowUserOrders(int) {
  std::string name = UserOrdersFileName(UserScenFileName, FriendlySide);
  std::string bytes;
  // The name comes from the game's file name: only a regular file is read (a pipe or a device
  // of that name would hold the program).
  std::error_code error;
  // With the error argument a path that cannot be examined gives false instead of an exception,
  // and the window then says that no orders were found.
  const bool regular = !name.empty() && std::filesystem::is_regular_file(ResolvePath(name.c_str()), error);
  FILE* f = regular ? OpenFile(name.c_str(), "rt") : nullptr;
  if (f) {
    // The same limit as in UserOrdersTexts; a longer file is cut there without notice.
    char buffer[20000];
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    bytes.assign(buffer, n);
  }
  UserOrdersTexts(bytes, f != nullptr, name, g_ordersCaption, g_ordersText);
  RunOrdersWindow();
}
