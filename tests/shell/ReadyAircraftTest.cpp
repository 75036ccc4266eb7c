// Ready Aircraft: which batches are listed and how their rows read, readying part or all of a
// batch, the ready-air events OK posts, and the dialog headless with its count and loadout
// dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/ReadyAircraft.h"
#include "sim/EventQueue.h"
#include "sim/SimulationUpdate.h"
#include "tests/shell/AircraftOrdersFixture.h"

namespace {

using aircraft_orders::AircraftOrdersWorld;
using aircraft_orders::ListRows;

// Rows with the blanks that pad each cell taken off.
std::vector<std::string> Trimmed(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (const std::string& row : rows) {
    std::string trimmed, cell;
    // The added tab closes the last cell too, so it is trimmed by the same branch as the others. A
    // row "VF-11  \tReady " becomes "VF-11\tReady"; blanks in front of a cell are kept.
    for (char c : row + '\t') {
      if (c != '\t') {
        cell += c;
        continue;
      }
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      trimmed += cell + '\t';
      cell.clear();
    }
    // Takes off the tab that came from the one added above. Even an empty row has produced that
    // tab, so the string is not empty here.
    trimmed.pop_back();
    out.push_back(trimmed);
  }
  return out;
}

// Gives the tests a carrier, numbered 3, and a plane with two loadouts: intercept of kind 1 and
// strike of kind 5. A test adds its batches first and then builds list, which holds copies and
// would not show batches added later.
class ReadyAircraft : public AircraftOrdersWorld {
 protected:
  void SetUp() override {
    AircraftOrdersWorld::SetUp();
    plane = Plane({});
    intercept = Loadout(plane, 1, 500);
    strike = Loadout(plane, 5, 300);
    Save();
    carrier = Carrier("Resolute", 3);
    ActGroupPtr = carrier->Group;
  }
  void TearDown() override {
    // The fixture owns list, so a test that fills it must not free it. It goes before the base
    // class clears the world, and is still null in tests that never build it.
    FreePlaneAllocList(list);
    AircraftOrdersWorld::TearDown();
  }
  std::vector<std::string> Rows() { return CreatePlaneList(list, true); }
  // Counts the queued events of one type; the comparison adds 1 or 0.
  static int Events(uint8_t type) {
    int n = 0;
    for (const SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) n += SeavaneEventType(e) == type;
    return n;
  }
  uint16_t plane = 0, intercept = 0, strike = 0;
  Unit* carrier = nullptr;
  PlaneAlloc* list = nullptr;
};

// The status decides what is listed: 32 and 64 are left out, and 1 is left out too when ready
// batches alone are asked for. The flight in the carrier's own group is passed over because its
// aircraft are not aboard the ship.
TEST_F(ReadyAircraft, ListsTheShipsBatchesExceptThoseLaunchingOrLanding) {
  Batch(carrier, plane, intercept, 6, 8, "Ready");
  Batch(carrier, plane, intercept, 2, 32, "Launching");
  Batch(carrier, plane, intercept, 2, 64, "Landing");
  Batch(carrier, plane, intercept, 4, 1, "Readying");
  Batch(carrier, plane, intercept, 0, 8, "Empty");
  Unit* flight = test_records::MakeUnit(carrier->Group, 'A');
  Batch(flight, plane, intercept, 3, 8, "Aloft");
  struct Case {
    int readyOnly;
    std::vector<std::string> names;
  } cases[] = {{0, {"Ready", "Readying", "Empty"}}, {1, {"Ready", "Empty"}}};
  for (const Case& c : cases) {
    PlaneAlloc* l = CreatePlaneAllocList(carrier->Group, c.readyOnly);
    std::vector<std::string> names;
    for (PlaneAlloc* e = l; e; e = e->next) names.push_back(e->copy.Name);
    EXPECT_EQ(names, c.names) << c.readyOnly;
    // Rows are made for batches with aircraft only, and counted as they are made.
    EXPECT_EQ(CreatePlaneList(l, true).size(), c.names.size() - 1) << c.readyOnly;
    // Row numbers count from 0 and skip the empty batch. With three names the rows are 0 and 1, so
    // row 1 is the last batch with aircraft and row 2 gives null.
    EXPECT_EQ(GetPlane(l, int(c.names.size()) - 2)->copy.Name, c.names[c.names.size() - 2]);
    EXPECT_EQ(GetPlane(l, int(c.names.size()) - 1), nullptr) << "the empty batch has no row";
    FreePlaneAllocList(l);
  }
}

TEST_F(ReadyAircraft, RowsInTheLongAndShortForm) {
  Batch(carrier, plane, intercept, 6, 8, "VF-11 Red Rippers");
  // Minutes are rounded down: 1799 seconds are 29 full minutes, one second short of 30.
  Batch(carrier, plane, strike, 2, 1, "VA-35")->ReadyTime = GameTime + 1799;
  Batch(carrier, plane, strike, 1, 1, "VA-36")->ReadyTime = INT32_MAX;
  list = CreatePlaneAllocList(carrier->Group, 0);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], " 6\tFtr \tVF-11 Red Rippers\tIntercept  \tReady   \t 0\t  ");
  EXPECT_EQ(rows[1], " 2\tFtr \tVA-35            \tStrike     \tReadying\t29\tmin");
  EXPECT_EQ(rows[2], " 1\tFtr \tVA-36            \tStrike     \tReadying\t35789727\tmi")
      << "a far ready time is cut at the row's end";
  // The short form has four cells and narrower ones, so the name is cut to ten characters and the
  // status and time are gone.
  EXPECT_EQ(CreatePlaneList(list, false)[0], " 6\tFtr \tVF-11 Red \tIntercept ");
}

TEST_F(ReadyAircraft, ReadyingPartOfABatchSplitsItAndOnlyANewLoadoutCounts) {
  Batch(carrier, plane, intercept, 6, 8, "VF-11");
  list = CreatePlaneAllocList(carrier->Group, 0);
  int rowCount = 1;
  // None of these is a change of loadout: no id at all, in two forms, and the one the batch
  // already carries. A null answer tells the caller that nothing was readied.
  for (uint16_t same : {uint16_t(0), kNoAnnex, intercept}) {
    EXPECT_EQ(ReadyEntry(list, 2, same, &rowCount), nullptr) << same;
  }
  // A count of 0 is refused even with a new loadout, so no entry without aircraft is split off.
  EXPECT_EQ(ReadyEntry(list, 0, strike, &rowCount), nullptr);
  EXPECT_EQ(rowCount, 1);

  // Two of the six aircraft go into a new entry linked behind the old one, which keeps four. The
  // row count goes up by one because the split makes one more row.
  PlaneAlloc* readied = ReadyEntry(list, 2, strike, &rowCount);
  ASSERT_NE(readied, nullptr);
  EXPECT_EQ(readied, list->next) << "the readied part follows the batch";
  EXPECT_EQ(rowCount, 2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{" 4\tFtr \tVF-11            \tIntercept  \tReady   \t 0\t  ",
                                             " 2\tFtr \tVF-11            \tStrike     \tReadying\t30\tmin"}));
  // The entries hold copies, which is what lets the dialog be cancelled; the ship's own batch
  // changes no earlier than OK.
  EXPECT_EQ(carrier->Planes->Count, 6) << "the batch aboard is not touched";

  // The whole rest: the entry itself; a later ready time is kept.
  list->copy.ReadyTime = GameTime + 4000;
  EXPECT_EQ(ReadyEntry(list, 4, strike, &rowCount), list);
  // The new loadout would be ready in 30 minutes, or 1800 seconds. The 4000 already set is later,
  // so it is not shortened.
  EXPECT_EQ(list->copy.ReadyTime, GameTime + 4000);
  EXPECT_EQ(list->copy.Status, 1);
  EXPECT_EQ(rowCount, 2);
}

TEST_F(ReadyAircraft, OkPostsOneReadyOrderPerChangedBatch) {
  Batch(carrier, plane, intercept, 6, 8, "VF-11");
  Batch(carrier, plane, intercept, 4, 8, "VF-12");
  list = CreatePlaneAllocList(carrier->Group, 0);
  // The row count may be left out by passing null.
  ReadyEntry(list, 2, strike, nullptr);
  // The result is the number of orders posted. The four aircraft left in VF-11 and the whole of
  // VF-12 keep their loadout and so add none.
  ASSERT_EQ(ReadyPlanes(list), 1);
  SeavaneEvent* e = SeavaneEventHead;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(SeavaneEventType(e), kEvReadyAir);
  EXPECT_EQ(e->Group, carrier->Group);
  EXPECT_EQ(e->Unit, 3) << "the carrier's number";
  EXPECT_EQ(e->Time, GameTime) << "due now";
  const EventData d = SeavaneEventData(e);
  ASSERT_EQ(d.len, 8u);
  const std::vector<uint8_t> bytes(d.data, d.data + 8);
  // Ids are stored low byte first. The order names the plane and the loadout the batch has now,
  // then the number to ready, 2, and the kind of the new loadout, 5 for strike.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, uint8_t(intercept & 0xFF), uint8_t(plane), uint8_t(plane >> 8),
                                         uint8_t(intercept), uint8_t(intercept >> 8), 2, 5}));
}

TEST_F(ReadyAircraft, TheDialogReadiesWithTheCountAndLoadoutChosen) {
  Batch(carrier, plane, intercept, 6, 8, "VF-11");
  Batch(carrier, plane, intercept, 4, 8, "VF-12");
  struct Run {
    // What the count dialog is given. The 9 is more than the four aircraft of VF-12, so it is cut
    // to 4 and the batch changes as a whole without a split.
    const char* typed;
    int row;
    bool ok;
    std::vector<std::string> after;
    int events;
  } runs[] = {
      {"2", 0, true,
       {" 4\tFtr\tVF-11\tIntercept\tReady\t 0", " 2\tFtr\tVF-11\tStrike\tReadying\t30", " 4\tFtr\tVF-12\tIntercept\tReady\t 0"},
       1},
      {"9", 1, true, {" 6\tFtr\tVF-11\tIntercept\tReady\t 0", " 4\tFtr\tVF-12\tStrike\tReadying\t30"}, 1},
      {"2", 0, false, {}, 0},
  };
  for (const Run& r : runs) {
    del_SeavaneEvent_list(SeavaneEventHead);
    // The events have just been freed, so the head must not go on pointing at them. Each run
    // starts from an empty queue because its events are counted.
    SeavaneEventHead = nullptr;
    NoteSeavaneQueueChange();
    std::vector<std::string> before, after, ammo;
    bool readyEnabled = false;
    // One hook serves all three dialogs: 156 is Ready Aircraft itself, 135 asks for the count and
    // 111 for the loadout, where item 1 is the strike.
    SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
      if (tpl->id == 135) {
        SetDlgItemText(dlg, 5, r.typed);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
      } else if (tpl->id == 111) {
        ListView_SetItemState(GetDlgItem(dlg, 1044), 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
      } else if (tpl->id == 156) {
        HWND planes = GetDlgItem(dlg, 1232);
        before = ListRows(planes);
        readyEnabled = IsWindowEnabled(GetDlgItem(dlg, 1231));
        ListView_SetItemState(planes, r.row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // Sent, not posted: the count and loadout dialogs open and close inside this call, with
        // the hook entered again for each, so the rows read next are the changed ones.
        SendMessage(dlg, WM_COMMAND, 1231, 0);
        after = Trimmed(ListRows(planes));
        PostMessage(dlg, WM_COMMAND, r.ok ? IDOK : IDCANCEL, 0);
      }
    });
    HandleReady();
    // The hook holds references to this run's local variables and must be gone before they are.
    SetDialogInitHook(nullptr);
    EXPECT_EQ(before.size(), 2u);
    EXPECT_TRUE(readyEnabled);
    if (r.ok) {
      EXPECT_EQ(after, r.after) << r.typed;
    }
    EXPECT_EQ(Events(kEvReadyAir), r.events) << r.typed << (r.ok ? " OK" : " Cancel");
  }
}

TEST_F(ReadyAircraft, WithoutAircraftReadyIsOffAndOkPostsNothing) {
  // The start values are the opposite of what is expected, so the checks fail if the hook never
  // ran.
  bool readyEnabled = true;
  int rows = -1;
  SetDialogInitHook([&](HWND dlg, const DialogTemplate* tpl) {
    if (tpl->id != 156) return;
    readyEnabled = IsWindowEnabled(GetDlgItem(dlg, 1231));
    rows = ListView_GetItemCount(GetDlgItem(dlg, 1232));
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  HandleReady();
  EXPECT_FALSE(readyEnabled);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(Events(kEvReadyAir), 0);
}

}  // namespace
