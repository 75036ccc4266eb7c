// The report list view on a QTreeWidget. The layer keeps the rows (texts, item data, state) and
// reports every state change as LVN_ITEMCHANGED, made by the program or by the user. Header
// clicks only notify (LVN_COLUMNCLICK); sorting is the program's, through LVM_SORTITEMS.
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/WinControlsInternal.h"
#include "platform/WinDialog.h"

using namespace winlayer;

namespace {

// One line of the list. The state holds LVIS_ bits and travels with the row when rows are
// inserted, deleted or sorted, so a selection follows its row and not its index. There may be
// fewer texts than columns; a text that is not there reads as empty.
struct Row {
  std::vector<std::string> texts;
  LPARAM param = 0;
  UINT state = 0;
};
struct Column {
  std::string text;
  int fmt = LVCFMT_LEFT;
  int width = 0;
};
// The state of one list view window. A row's index in rows must equal the index of its top-level
// item in the Qt tree, because row numbers from one are used directly in the other.
struct ListView {
  std::vector<Column> cols;
  std::vector<Row> rows;
  DWORD exStyle = 0;
  // While this is set, selection and header signals from Qt are ignored. Without it, a change made
  // by the program would come back as if the user had made it.
  bool syncing = false;  // the layer itself is changing the Qt selection
  // A counter and not a flag, because a notification handler can dispatch more input to the same
  // list before the first replay has returned.
  int replaying = 0;     // input is being replayed into the widget
  bool dirty = false;    // the Qt selection changed during the replay
};
std::map<std::uintptr_t, ListView> g_views;

// Creates an empty entry for a handle it has not met. Callbacks that can outlive the window
// therefore check IsWindow first, or they would bring back an entry that WM_NCDESTROY erased.
// References stay valid when other list views are added, as std::map does not move its elements.
ListView& LV(HWND h) { return g_views[reinterpret_cast<std::uintptr_t>(h)]; }
// Null when the window has no widget or hosts one that is not a QTreeWidget. Callers then work on
// the stored rows alone.
QTreeWidget* Tree(HWND h) { return qobject_cast<QTreeWidget*>(WinWidget(h)); }

Qt::Alignment Align(int fmt) {
  // Only the low two bits hold the alignment, so other format flags are masked off before the
  // comparison.
  switch (fmt & 3) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Runs over the columns and not over the texts. A short row gets blank cells, and texts beyond the
// last column stay in the row without being shown.
void FillItem(const ListView& v, QTreeWidgetItem* item, const Row& r) {
  for (int c = 0; c < int(v.cols.size()); ++c) {
    item->setText(c, c < int(r.texts.size()) ? WinToQString(r.texts[std::size_t(c)].c_str()) : QString());
    item->setTextAlignment(c, Align(v.cols[std::size_t(c)].fmt));
  }
}

// Shows the rows' states in the Qt selection.
void MirrorSelection(HWND h) {
  ListView& v = LV(h);
  QTreeWidget* t = Tree(h);
  if (!t) return;
  v.syncing = true;
  QTreeWidgetItem* focused = nullptr;
  for (int i = 0; i < int(v.rows.size()); ++i) {
    QTreeWidgetItem* item = t->topLevelItem(i);
    if (!item) continue;
    item->setSelected(v.rows[std::size_t(i)].state & LVIS_SELECTED);
    if (v.rows[std::size_t(i)].state & LVIS_FOCUSED) focused = item;
  }
  // NoUpdate moves the current item without touching the selection. A plain setCurrentItem would
  // also select the focused row and undo what the loop has just set.
  if (focused) t->setCurrentItem(focused, 0, QItemSelectionModel::NoUpdate);
  v.syncing = false;
}

// Pushes the stored columns into the Qt header. Sizing the sections fires sectionResized, and
// syncing stops that signal from writing passing Qt widths over the stored ones.
void RebuildHeader(HWND h) {
  ListView& v = LV(h);
  QTreeWidget* t = Tree(h);
  if (!t) return;
  v.syncing = true;
  // The tree keeps one column even when the list has none, so a section number from Qt can lie
  // outside cols.
  t->setColumnCount(std::max<int>(1, int(v.cols.size())));
  QStringList labels;
  for (const Column& c : v.cols) labels << WinToQString(c.text.c_str());
  t->setHeaderLabels(labels);
  for (int c = 0; c < int(v.cols.size()); ++c) {
    t->headerItem()->setTextAlignment(c, Align(v.cols[std::size_t(c)].fmt));
    t->header()->resizeSection(c, v.cols[std::size_t(c)].width);
  }
  v.syncing = false;
}

// Makes all items again from the stored rows. Clearing the tree loses the Qt selection, so
// MirrorSelection puts it back from the row states at the end. No LVN_ITEMCHANGED is sent, since
// no row state changes.
void RebuildRows(HWND h) {
  ListView& v = LV(h);
  QTreeWidget* t = Tree(h);
  if (!t) return;
  v.syncing = true;
  t->clear();
  QList<QTreeWidgetItem*> items;
  for (const Row& r : v.rows) {
    auto* item = new QTreeWidgetItem;
    FillItem(v, item, r);
    items << item;
  }
  t->addTopLevelItems(items);
  v.syncing = false;
  MirrorSelection(h);
}

void SendChanged(HWND h, int row, UINT oldState, UINT newState) {
  NMLISTVIEW nm;
  nm.hdr.code = LVN_ITEMCHANGED;
  nm.iItem = row;
  nm.uChanged = LVIF_STATE;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  // The row is looked up when the message is sent, because the handler of an earlier notification
  // may have removed rows. An index that no longer exists reports 0.
  nm.lParam = row >= 0 && row < int(LV(h).rows.size()) ? LV(h).rows[std::size_t(row)].param : 0;
  NotifyParentHdr(h, &nm.hdr);
}

// Moves the rows to new states and reports each change: rows that lose bits first, then the
// rows that gain them.
void ApplyStates(HWND h, const std::vector<UINT>& next) {
  ListView& v = LV(h);
  // A row counts as losing only when it drops bits and gains none; a row that does both is
  // reported with the gaining ones. Moving the selection from row 5 to row 2 therefore reports row
  // 5 first, then row 2.
  std::vector<std::pair<int, std::pair<UINT, UINT>>> losing, gaining;
  for (int i = 0; i < int(v.rows.size()) && i < int(next.size()); ++i) {
    const UINT old = v.rows[std::size_t(i)].state;
    if (old == next[std::size_t(i)]) continue;
    ((old & ~next[std::size_t(i)]) && !(next[std::size_t(i)] & ~old) ? losing : gaining)
        .push_back({i, {old, next[std::size_t(i)]}});
  }
  // All new states are stored and shown before the first notification goes out, so a handler that
  // asks for the selection sees the final result. The sending loops use the local lists and not
  // v.rows, which a handler may change.
  for (auto& [i, s] : losing) v.rows[std::size_t(i)].state = s.second;
  for (auto& [i, s] : gaining) v.rows[std::size_t(i)].state = s.second;
  MirrorSelection(h);
  for (auto& [i, s] : losing) SendChanged(h, i, s.first, s.second);
  for (auto& [i, s] : gaining) SendChanged(h, i, s.first, s.second);
}

// Changes the masked state bits of one row, or of every row when row is -1, and leaves the
// reporting to ApplyStates. Bits outside the mask keep their value.
void SetState(HWND h, int row, UINT state, UINT mask) {
  ListView& v = LV(h);
  std::vector<UINT> next;
  for (const Row& r : v.rows) next.push_back(r.state);
  const bool single = StyleOf(h) & LVS_SINGLESEL;
  for (int i = 0; i < int(next.size()); ++i) {
    if (row == -1 || i == row) {
      // For example, a focused row given state LVIS_SELECTED with mask LVIS_SELECTED |
      // LVIS_FOCUSED ends up selected and without focus, because a masked bit that is absent from
      // state is cleared.
      next[std::size_t(i)] = (next[std::size_t(i)] & ~mask) | (state & mask);
    } else {
      // One focused row; one selected row in a single-selection list.
      if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) next[std::size_t(i)] &= ~LVIS_FOCUSED;
      if (single && (mask & LVIS_SELECTED) && (state & LVIS_SELECTED)) next[std::size_t(i)] &= ~LVIS_SELECTED;
    }
  }
  ApplyStates(h, next);
}

// The user changed the Qt selection: the rows follow it.
void SelectionFromQt(HWND h) {
  ListView& v = LV(h);
  QTreeWidget* t = Tree(h);
  if (!t || v.syncing) return;
  std::vector<UINT> next;
  QTreeWidgetItem* cur = t->currentItem();
  for (int i = 0; i < int(v.rows.size()); ++i) {
    QTreeWidgetItem* item = t->topLevelItem(i);
    UINT s = v.rows[std::size_t(i)].state & ~(LVIS_SELECTED | LVIS_FOCUSED);
    if (item && item->isSelected()) s |= LVIS_SELECTED;
    if (item && item == cur) s |= LVIS_FOCUSED;
    next.push_back(s);
  }
  ApplyStates(h, next);
}

// Takes a point in the widget's coordinates, as mouse messages carry it, and converts it to the
// viewport, which starts below the header. Returns -1 when no item is there.
int RowAt(HWND h, int x, int y) {
  QTreeWidget* t = Tree(h);
  if (!t) return -1;
  QTreeWidgetItem* item = t->itemAt(t->viewport()->mapFrom(t, QPoint(x, y)));
  return item ? t->indexOfTopLevelItem(item) : -1;
}

// Sends a click notification for the point in lp. A click on empty space is reported too, with
// iItem -1, and then no row parameter is looked up.
void SendActivate(HWND h, UINT code, LPARAM lp) {
  NMITEMACTIVATE nm;
  nm.hdr.code = code;
  nm.iItem = RowAt(h, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
  nm.ptAction = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (nm.iItem >= 0) nm.lParam = LV(h).rows[std::size_t(nm.iItem)].param;
  NotifyParentHdr(h, &nm.hdr);
}

QWidget* MakeListView(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent) {
  auto* t = new QTreeWidget(parent);
  t->setRootIsDecorated(false);
  t->setIndentation(0);
  t->setUniformRowHeights(true);
  t->setItemsExpandable(false);
  // Qt must not sort by itself: that would reorder the items without the rows, and the shared
  // index would no longer match.
  t->setSortingEnabled(false);
  t->setAllColumnsShowFocus(true);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode((cs.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
  t->setHeaderHidden(cs.style & LVS_NOCOLUMNHEADER);
  // Stretching would give the last column a width other than the stored one.
  t->header()->setStretchLastSection(false);
  // Sections stay in place, so the order on screen is the order of cols.
  t->header()->setSectionsMovable(false);
  t->header()->setSectionsClickable(!(cs.style & LVS_NOSORTHEADER));
  t->header()->setSortIndicatorShown(false);
  t->setColumnCount(1);
  t->setHeaderLabels(QStringList{QString()});
  if (!(cs.style & WS_BORDER) && !(cs.dwExStyle & WS_EX_CLIENTEDGE)) t->setFrameShape(QFrame::NoFrame);
  // Qt changes the current row and the selection in separate steps; the rows follow once the
  // whole input message has been replayed, so each row reports one change.
  auto changed = [hwnd] {
    // LV would create a new entry for a window that is already gone.
    if (!IsWindow(hwnd)) return;
    if (LV(hwnd).replaying) LV(hwnd).dirty = true;
    else SelectionFromQt(hwnd);
  };
  QObject::connect(t, &QTreeWidget::itemSelectionChanged, changed);
  // One user action can fire both signals. Outside a replay the second call finds the rows already
  // up to date and sends nothing, unless the current item has changed as well.
  QObject::connect(t, &QTreeWidget::currentItemChanged, changed);
  QObject::connect(t->header(), &QHeaderView::sectionClicked, [hwnd](int section) {
    if (!IsWindow(hwnd)) return;
    NMLISTVIEW nm;
    nm.hdr.code = LVN_COLUMNCLICK;
    // No row belongs to a header click; the column is given in iSubItem.
    nm.iItem = -1;
    nm.iSubItem = section;
    NotifyParentHdr(hwnd, &nm.hdr);
  });
  // Stores the width when the user drags a header border, so that LVM_GETCOLUMNWIDTH returns what
  // is on screen.
  QObject::connect(t->header(), &QHeaderView::sectionResized, [hwnd](int section, int, int size) {
    if (!IsWindow(hwnd) || LV(hwnd).syncing) return;
    if (section >= 0 && section < int(LV(hwnd).cols.size())) LV(hwnd).cols[std::size_t(section)].width = size;
  });
  return t;
}

std::string CellText(const ListView& v, int row, int sub) {
  if (row < 0 || row >= int(v.rows.size())) return {};
  const Row& r = v.rows[std::size_t(row)];
  return sub >= 0 && sub < int(r.texts.size()) ? r.texts[std::size_t(sub)] : std::string();
}

// Stores one cell and refreshes the item. The row grows as needed: writing sub 3 into a row with
// one text makes four texts, with 1 and 2 empty. A null text is stored as empty.
void SetCell(HWND h, int row, int sub, const char* text) {
  ListView& v = LV(h);
  if (row < 0 || row >= int(v.rows.size()) || sub < 0) return;
  Row& r = v.rows[std::size_t(row)];
  if (int(r.texts.size()) <= sub) r.texts.resize(std::size_t(sub) + 1);
  r.texts[std::size_t(sub)] = text ? text : "";
  if (QTreeWidget* t = Tree(h))
    if (QTreeWidgetItem* item = t->topLevelItem(row)) FillItem(v, item, r);
}

// Replays an input message into the widget, then lets the rows follow the Qt selection.
LRESULT Replay(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ++LV(h).replaying;
  const LRESULT r = DefWindowProc(h, msg, wp, lp);
  // The replay can run program code that destroys the window, so the entry is looked up again only
  // after this check.
  if (!IsWindow(h)) return r;
  ListView& v = LV(h);
  --v.replaying;
  // Only the outermost replay brings the rows up to date. The flag is cleared first, and v is not
  // used after SelectionFromQt, whose notifications may destroy the window.
  if (v.dirty && !v.replaying) {
    v.dirty = false;
    SelectionFromQt(h);
  }
  return r;
}

// Answers the list view messages from the stored rows and keeps the tree in step. Messages it does
// not handle go to DefWindowProc.
LRESULT ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ListView& v = LV(h);
  QTreeWidget* t = Tree(h);
  // This is the count on entry. It is out of date once a case has inserted or removed rows or let
  // a notification handler run.
  const int n = int(v.rows.size());
  switch (msg) {
    case WM_GETDLGCODE:
      // Asks the dialog code to leave arrow keys and characters to the list instead of using them
      // to move between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LVM_INSERTCOLUMN: {
      const auto* c = reinterpret_cast<const LVCOLUMN*>(lp);
      if (!c) return -1;
      // An index past the end appends and a negative one inserts at the front: with two columns,
      // 10 becomes 2.
      const int at = std::clamp(int(wp), 0, int(v.cols.size()));
      Column col;
      if (c->mask & LVCF_TEXT) col.text = c->pszText ? c->pszText : "";
      if (c->mask & LVCF_FMT) col.fmt = c->fmt;
      col.width = (c->mask & LVCF_WIDTH) ? c->cx : 60;
      v.cols.insert(v.cols.begin() + at, col);
      // Moves the existing cells along with their columns. Rows that end before the new column
      // need no change, as their missing texts already read as empty.
      for (Row& r : v.rows)
        if (int(r.texts.size()) > at) r.texts.insert(r.texts.begin() + at, std::string());
      RebuildHeader(h);
      RebuildRows(h);
      return at;
    }
    case LVM_DELETECOLUMN:
      if (int(wp) < 0 || int(wp) >= int(v.cols.size())) return FALSE;
      v.cols.erase(v.cols.begin() + int(wp));
      for (Row& r : v.rows)
        if (int(r.texts.size()) > int(wp)) r.texts.erase(r.texts.begin() + int(wp));
      RebuildHeader(h);
      RebuildRows(h);
      return TRUE;
    case LVM_GETCOLUMN: {
      auto* c = reinterpret_cast<LVCOLUMN*>(lp);
      if (!c || int(wp) < 0 || int(wp) >= int(v.cols.size())) return FALSE;
      const Column& col = v.cols[std::size_t(wp)];
      if (c->mask & LVCF_WIDTH) c->cx = col.width;
      if (c->mask & LVCF_FMT) c->fmt = col.fmt;
      if (c->mask & LVCF_SUBITEM) c->iSubItem = int(wp);
      if ((c->mask & LVCF_TEXT) && c->pszText) CopyText(col.text, c->pszText, c->cchTextMax);
      return TRUE;
    }
    case LVM_SETCOLUMN: {
      const auto* c = reinterpret_cast<const LVCOLUMN*>(lp);
      if (!c || int(wp) < 0 || int(wp) >= int(v.cols.size())) return FALSE;
      Column& col = v.cols[std::size_t(wp)];
      if (c->mask & LVCF_WIDTH) col.width = c->cx;
      if (c->mask & LVCF_FMT) col.fmt = c->fmt;
      if (c->mask & LVCF_TEXT) col.text = c->pszText ? c->pszText : "";
      RebuildHeader(h);
      // The items carry the column alignment in each cell, so a new format has to reach the rows
      // as well as the header.
      RebuildRows(h);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      return int(wp) >= 0 && int(wp) < int(v.cols.size()) ? v.cols[std::size_t(wp)].width : 0;
    case LVM_SETCOLUMNWIDTH: {
      const int c = int(wp);
      if (c < 0 || c >= int(v.cols.size())) return FALSE;
      // The width arrives as a signed 16-bit value in the low word: -1 is sent as 0xFFFF and
      // becomes -1 again here.
      int width = int(SHORT(LOWORD(std::uintptr_t(lp))));
      // Any negative width fits the column to its contents. Without a widget there is nothing to
      // measure, and the width ends up as 0.
      if (width < 0 && t) {
        t->resizeColumnToContents(c);
        width = t->header()->sectionSize(c);
      }
      v.cols[std::size_t(c)].width = std::max(0, width);
      v.syncing = true;
      if (t) t->header()->resizeSection(c, v.cols[std::size_t(c)].width);
      v.syncing = false;
      return TRUE;
    }
    case LVM_GETITEMCOUNT:
      return n;
    case LVM_INSERTITEM: {
      const auto* it = reinterpret_cast<const LVITEM*>(lp);
      // A row is created through its first column only; the other cells are filled afterwards with
      // LVM_SETITEM or LVM_SETITEMTEXT.
      if (!it || it->iSubItem != 0) return -1;
      const int at = std::clamp(it->iItem, 0, n);
      Row r;
      // At least one text exists even before the first column does, so that texts[0] can be
      // written.
      r.texts.resize(std::max<std::size_t>(1, v.cols.size()));
      if ((it->mask & LVIF_TEXT) && it->pszText) r.texts[0] = it->pszText;
      if (it->mask & LVIF_PARAM) r.param = it->lParam;
      v.rows.insert(v.rows.begin() + at, r);
      if (t) {
        v.syncing = true;
        auto* item = new QTreeWidgetItem;
        FillItem(v, item, v.rows[std::size_t(at)]);
        t->insertTopLevelItem(at, item);
        v.syncing = false;
      }
      // Runs after the item is in the tree, so the selection can be shown at once. A new row
      // starts with no state bits, so a request that only clears bits has nothing to do.
      if ((it->mask & LVIF_STATE) && (it->stateMask & it->state)) SetState(h, at, it->state, it->stateMask);
      return at;
    }
    case LVM_DELETEITEM: {
      const int row = int(wp);
      if (row < 0 || row >= n) return FALSE;
      v.rows.erase(v.rows.begin() + row);
      if (t) {
        v.syncing = true;
        // takeTopLevelItem hands ownership back to the caller, so the item has to be deleted here.
        // The row is already gone from v.rows at this point, and syncing keeps signals from
        // comparing the two while they differ.
        delete t->takeTopLevelItem(row);
        v.syncing = false;
      }
      return TRUE;
    }
    case LVM_DELETEALLITEMS:
      v.rows.clear();
      if (t) {
        v.syncing = true;
        t->clear();
        v.syncing = false;
      }
      return TRUE;
    case LVM_SETITEMTEXT: {
      const auto* it = reinterpret_cast<const LVITEM*>(lp);
      if (!it || int(wp) < 0 || int(wp) >= n) return FALSE;
      SetCell(h, int(wp), it->iSubItem, it->pszText);
      return TRUE;
    }
    case LVM_GETITEMTEXT: {
      auto* it = reinterpret_cast<LVITEM*>(lp);
      if (!it || !it->pszText || it->cchTextMax <= 0) return 0;
      const std::string s = CellText(v, int(wp), it->iSubItem);
      CopyText(s, it->pszText, it->cchTextMax);
      // Returns the number of characters that fit before the terminator: a text of 10 characters
      // with a buffer of 5 gives 4.
      return LRESULT(std::min<std::size_t>(s.size(), std::size_t(it->cchTextMax - 1)));
    }
    case LVM_SETITEM: {
      const auto* it = reinterpret_cast<const LVITEM*>(lp);
      if (!it || it->iItem < 0 || it->iItem >= n) return FALSE;
      if (it->mask & LVIF_TEXT) SetCell(h, it->iItem, it->iSubItem, it->pszText);
      if (it->mask & LVIF_PARAM) v.rows[std::size_t(it->iItem)].param = it->lParam;
      // The state comes last because SetState notifies the parent, and the notification carries
      // the parameter stored just above.
      if (it->mask & LVIF_STATE) SetState(h, it->iItem, it->state, it->stateMask);
      return TRUE;
    }
    case LVM_GETITEM: {
      auto* it = reinterpret_cast<LVITEM*>(lp);
      if (!it || it->iItem < 0 || it->iItem >= n) return FALSE;
      const Row& r = v.rows[std::size_t(it->iItem)];
      if (it->mask & LVIF_PARAM) it->lParam = r.param;
      if (it->mask & LVIF_STATE) it->state = r.state & it->stateMask;
      if ((it->mask & LVIF_TEXT) && it->pszText) CopyText(CellText(v, it->iItem, it->iSubItem), it->pszText, it->cchTextMax);
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      const auto* it = reinterpret_cast<const LVITEM*>(lp);
      // Row -1 is accepted here and means all rows.
      if (!it || int(wp) < -1 || int(wp) >= n) return FALSE;
      SetState(h, int(wp), it->state, it->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return int(wp) >= 0 && int(wp) < n ? LRESULT(v.rows[std::size_t(wp)].state & UINT(lp)) : 0;
    case LVM_GETNEXTITEM: {
      const UINT flags = UINT(lp) & 0xFF;
      // The search starts after the given row, so -1 begins at row 0 and 2 begins at row 3. When
      // both flags are given, a row must match both; with neither, the next row is returned.
      for (int i = std::max(-1, int(wp)) + 1; i < n; ++i) {
        const UINT s = v.rows[std::size_t(i)].state;
        if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
        return i;
      }
      return -1;
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(v.rows.begin(), v.rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lp);
      if (!compare) return FALSE;
      // The compare function receives the row parameters and not the indexes, and rows that
      // compare equal keep their order. It must order consistently and must not query the list,
      // whose rows are being moved while it runs.
      std::stable_sort(v.rows.begin(), v.rows.end(),
                       [&](const Row& a, const Row& b) { return compare(a.param, b.param, LPARAM(wp)) < 0; });
      RebuildRows(h);
      return TRUE;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || !t || int(wp) < 0 || int(wp) >= n) return FALSE;
      QTreeWidgetItem* item = t->topLevelItem(int(wp));
      // On entry, left holds the code for the wanted part. LVIR_BOUNDS gives the whole row; any
      // other code gives the cell in the first column.
      QRect q = r->left == LVIR_BOUNDS ? t->visualItemRect(item) : t->visualRect(t->model()->index(int(wp), 0));
      if (r->left == LVIR_BOUNDS) {
        int total = 0;
        for (int c = 0; c < t->columnCount(); ++c) total += t->header()->sectionSize(c);
        // The left edge is set before the width, because setLeft alone keeps the right edge in
        // place. With sections of 100 and 50 scrolled by 20, the row runs from -20 with a width of
        // 150.
        q.setLeft(-t->header()->offset());
        q.setWidth(total);
      }
      // Moves the result from viewport to widget coordinates, which adds the height of the header.
      // RowAt does the opposite conversion.
      const QPoint tl = t->viewport()->mapTo(t, q.topLeft());
      *r = RECT{tl.x(), tl.y(), tl.x() + q.width(), tl.y() + q.height()};
      return TRUE;
    }
    case LVM_ENSUREVISIBLE:
      if (t && int(wp) >= 0 && int(wp) < n) t->scrollToItem(t->topLevelItem(int(wp)));
      return TRUE;
    case LVM_GETTOPINDEX:
      // indexOfTopLevelItem gives -1 when no item is at the top, and max turns that into 0.
      return t && n ? std::max(0, t->indexOfTopLevelItem(t->itemAt(0, 0))) : 0;
    case LVM_GETCOUNTPERPAGE: {
      if (!t || !n) return 0;
      // The first row stands for all, as the tree uses uniform row heights. The lower limit of 1
      // prevents a division by zero. A viewport of 205 with rows of 20 gives 10 whole rows.
      const int rowH = std::max(1, t->visualItemRect(t->topLevelItem(0)).height());
      return t->viewport()->height() / rowH;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = v.exStyle;
      // A non-zero wp is a mask of the bits to change: 0x21 with mask 0x20 and value 0 becomes
      // 0x01. A zero wp replaces the whole style.
      v.exStyle = wp ? (v.exStyle & ~DWORD(wp)) | (DWORD(lp) & DWORD(wp)) : DWORD(lp);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return v.exStyle;
    case WM_SETREDRAW:
      // Stops only the drawing; rows and items still change while updates are off.
      if (t) t->setUpdatesEnabled(wp != 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      return Replay(h, msg, wp, lp);
    case WM_LBUTTONUP: {
      const LRESULT r = Replay(h, msg, wp, lp);
      // Sent after the replay, so the handler finds the new selection already stored. The replay's
      // own notifications may have destroyed the window, hence the check.
      if (IsWindow(h)) SendActivate(h, NM_CLICK, lp);
      return r;
    }
    case WM_LBUTTONDBLCLK: {
      // Made here from the message, not from Qt: a subclass that eats the press keeps Qt from
      // seeing a double click.
      const LRESULT r = Replay(h, msg, wp, lp);
      if (IsWindow(h)) SendActivate(h, NM_DBLCLK, lp);
      return r;
    }
    case WM_RBUTTONUP: {
      const LRESULT r = Replay(h, msg, wp, lp);
      if (IsWindow(h)) SendActivate(h, NM_RCLICK, lp);
      return r;
    }
    case WM_SETFOCUS: {
      DefWindowProc(h, msg, wp, lp);
      NMHDR hdr;
      hdr.code = NM_SETFOCUS;
      NotifyParentHdr(h, &hdr);
      return 0;
    }
    case WM_KILLFOCUS: {
      DefWindowProc(h, msg, wp, lp);
      NMHDR hdr;
      hdr.code = NM_KILLFOCUS;
      NotifyParentHdr(h, &hdr);
      return 0;
    }
    case WM_NCDESTROY:
      // This ends the life of v, so nothing on the way out may use it; the call below needs only
      // the handle.
      g_views.erase(reinterpret_cast<std::uintptr_t>(h));
      break;
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

namespace winlayer {
// Has to run before the first list view is created. CS_DBLCLKS is what makes the window receive
// WM_LBUTTONDBLCLK, from which NM_DBLCLK is made.
void RegisterListViewClass() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ListViewProc;
  wc.lpszClassName = WC_LISTVIEW;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  WinRegisterControlClass(wc, MakeListView);
}
}  // namespace winlayer

int ListView_InsertColumn(HWND lv, int index, const LVCOLUMN* col) {
  return int(SendMessage(lv, LVM_INSERTCOLUMN, WPARAM(index), reinterpret_cast<LPARAM>(col)));
}
BOOL ListView_GetColumn(HWND lv, int index, LVCOLUMN* col) {
  return BOOL(SendMessage(lv, LVM_GETCOLUMN, WPARAM(index), reinterpret_cast<LPARAM>(col)));
}
int ListView_GetColumnWidth(HWND lv, int index) { return int(SendMessage(lv, LVM_GETCOLUMNWIDTH, WPARAM(index), 0)); }
BOOL ListView_SetColumnWidth(HWND lv, int index, int width) {
  // WORD keeps the low 16 bits, which the message handler reads as signed, so negative widths get
  // through.
  return BOOL(SendMessage(lv, LVM_SETCOLUMNWIDTH, WPARAM(index), MAKELPARAM(WORD(width), 0)));
}
// The position comes from item->iItem, so wParam is not needed.
int ListView_InsertItem(HWND lv, const LVITEM* item) {
  return int(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL ListView_GetItem(HWND lv, LVITEM* item) { return BOOL(SendMessage(lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
BOOL ListView_SetItem(HWND lv, const LVITEM* item) {
  return BOOL(SendMessage(lv, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
void ListView_SetItemText(HWND lv, int row, int sub, LPCSTR text) {
  LVITEM it;
  it.iSubItem = sub;
  // The cast is needed only because the LVITEM field is not const; the handler copies the text and
  // does not write to it.
  it.pszText = const_cast<LPSTR>(text);
  SendMessage(lv, LVM_SETITEMTEXT, WPARAM(row), reinterpret_cast<LPARAM>(&it));
}
void ListView_GetItemText(HWND lv, int row, int sub, LPSTR buffer, int size) {
  // Ends the buffer first, so the caller gets an empty string when the message is not answered.
  if (buffer && size > 0) buffer[0] = 0;
  LVITEM it;
  it.iSubItem = sub;
  it.pszText = buffer;
  it.cchTextMax = size;
  SendMessage(lv, LVM_GETITEMTEXT, WPARAM(row), reinterpret_cast<LPARAM>(&it));
}
void ListView_SetItemState(HWND lv, int row, UINT state, UINT mask) {
  LVITEM it;
  it.mask = LVIF_STATE;
  it.state = state;
  it.stateMask = mask;
  SendMessage(lv, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&it));
}
UINT ListView_GetItemState(HWND lv, int row, UINT mask) { return UINT(SendMessage(lv, LVM_GETITEMSTATE, WPARAM(row), LPARAM(mask))); }
int ListView_GetNextItem(HWND lv, int start, UINT flags) {
  return int(SendMessage(lv, LVM_GETNEXTITEM, WPARAM(start), MAKELPARAM(WORD(flags), 0)));
}
int ListView_GetItemCount(HWND lv) { return int(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0)); }
int ListView_GetSelectedCount(HWND lv) { return int(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0)); }
BOOL ListView_DeleteItem(HWND lv, int row) { return BOOL(SendMessage(lv, LVM_DELETEITEM, WPARAM(row), 0)); }
BOOL ListView_DeleteAllItems(HWND lv) { return BOOL(SendMessage(lv, LVM_DELETEALLITEMS, 0, 0)); }
BOOL ListView_SortItems(HWND lv, PFNLVCOMPARE compare, LPARAM lParamSort) {
  // The program's value travels in wParam and the function in lParam; the handler passes the value
  // on as the third argument of each comparison.
  return BOOL(SendMessage(lv, LVM_SORTITEMS, WPARAM(lParamSort), reinterpret_cast<LPARAM>(compare)));
}
BOOL ListView_EnsureVisible(HWND lv, int row, BOOL partialOk) {
  return BOOL(SendMessage(lv, LVM_ENSUREVISIBLE, WPARAM(row), LPARAM(partialOk)));
}
BOOL ListView_GetItemRect(HWND lv, int row, RECT* rect, int code) {
  if (!rect) return FALSE;
  // Passes the code in through the output rectangle. On failure, left therefore still holds the
  // code and not a coordinate.
  rect->left = code;
  return BOOL(SendMessage(lv, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(rect)));
}
DWORD ListView_SetExtendedListViewStyle(HWND lv, DWORD style) {
  // The zero wParam means no mask, so style replaces all the extended bits. Returns the previous
  // ones.
  return DWORD(SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(style)));
}
