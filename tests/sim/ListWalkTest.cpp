// The walk over a list whose handling can free records: the records it visited are found again
// however many there are and in whatever order of addresses they were visited, and a resumed
// walk goes on from the first record it has not visited.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sim/ListWalk.h"
#include "state/Records.h"
#include "tests/fakes/GameRecords.h"

namespace {

TEST(ListWalk, VisitedRecordsAreFoundAgainPastTheShortWalks) {
  test_records::ClearGame();
  std::vector<Group*> groups;
  for (int i = 0; i < 60; ++i) {
    Group* g = alloc_Group();
    add_group_to_list(g);
    groups.push_back(g);
  }
  // Visited neither in list order nor in address order.
  std::vector<Group*> order = groups;
  std::reverse(order.begin(), order.begin() + 30);
  std::rotate(order.begin(), order.begin() + 7, order.end());
  for (size_t visited : {size_t{0}, size_t{5}, size_t{16}, size_t{17}, size_t{45}, size_t{60}}) {
    SCOPED_TRACE(visited);
    ListWalk<Group> walk;
    for (size_t i = 0; i < visited; ++i) walk.Visit(order[i]);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(walk.Visited(order[i]), i < visited) << i;
    // Resumed from the head: the first listed record not yet visited.
    Group* first = nullptr;
    for (Group* g = Bhead.FirstGroup; g && !first; g = g->Next)
      if (std::find(order.begin(), order.begin() + std::ptrdiff_t(visited), g) == order.begin() + std::ptrdiff_t(visited))
        first = g;
    EXPECT_EQ(walk.Resume(nullptr, Bhead.FirstGroup, [](Group*) { return true; },
                          [](Group* g) { return g->Next; }),
              first);
  }
  test_records::ClearGame();
}

}  // namespace
