// Walks over the master lists whose handling can free records. Taking the next record before
// handling the current one is not enough: the handling may free other records as well (a
// crashed aircraft takes the missiles aimed at it, a group goes with its last unit). After such
// a call the walk checks its remembered next record; when that one is gone it resumes from the
// head of the list, skipping the records it has already visited. When nothing was linked,
// unlinked or freed since the last visit (RecordListChanges), the remembered next record is
// known to be alive without a look-up.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "state/Primitives.h"
#include "state/Records.h"

template <typename T>
class ListWalk {
 public:
  // Marks a record as visited by this walk.
  void Visit(const T* record) {
    visitedAt_ = RecordListChanges;
    if (count_ < kInline) {
      inline_[count_++] = record;
      return;
    }
    // Kept in address order, so that a look-up never sorts.
    more_.insert(std::lower_bound(more_.begin(), more_.end(), record, std::less<const T*>()), record);
    ++count_;
  }
  bool Visited(const T* record) const {
    for (size_t i = 0; i < count_ && i < kInline; ++i)
      if (inline_[i] == record) return true;
    return std::binary_search(more_.begin(), more_.end(), record, std::less<const T*>());
  }
  // The record to handle next: next when it is still alive and belongs (stillMember), else the
  // first record from head (following nextOf) that is alive and not yet visited. next is the
  // successor of the record last visited, as it was at that visit.
  template <typename Member, typename NextOf>
  T* Resume(T* next, T* head, Member stillMember, NextOf nextOf) const {
    if (next && RecordListChanges == visitedAt_ && !Visited(next)) {
      if constexpr (kCheckRecordCaches)
        if (!IsValidPtr(next) || !stillMember(next)) RecordCacheMismatch("ListWalk");
      return next;
    }
    if (next && IsValidPtr(next) && stillMember(next) && !Visited(next)) return next;
    for (T* r = head; r; r = nextOf(r))
      if (!Visited(r)) return r;
    return nullptr;
  }

 private:
  // Most walks (a group's units) are short: their records stay out of the heap.
  static constexpr size_t kInline = 16;
  const T* inline_[kInline];
  size_t count_ = 0;
  uint64_t visitedAt_ = 0;  // RecordListChanges at the last visit
  std::vector<const T*> more_;  // the visited records past the first kInline, in address order
};
