// Walks over the master lists whose handling can free records. Taking the next record before
// handling the current one is not enough: the handling may free other records as well (a
// crashed aircraft takes the missiles aimed at it, a group goes with its last unit). After such
// a call the walk checks its remembered next record; when that one is gone it resumes from the
// head of the list, skipping the records it has already visited. When nothing was linked,
// unlinked or freed since the last visit (RecordListChanges), the remembered next record is
// known to be alive without a look-up, and a walk that went straight along the unchanged list
// knows it has not visited it.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "state/Primitives.h"
#include "state/Records.h"

template <typename T>
class ListWalk {
 public:
  // Marks a record as visited by this walk. Records are visited along the list: each the
  // successor of the one before (as it was at that visit) or the record Resume gave.
  void Visit(const T* record) {
    if (count_ == 0)
      startedAt_ = RecordListChanges;
    else if (RecordListChanges != startedAt_)
      straight_ = false;
    visitedAt_ = RecordListChanges;
    if (count_ < kInline) {
      inline_[count_++] = record;
      return;
    }
    // Put in address order once a look-up needs it; until then only appended.
    if (ordered_)
      more_.insert(std::lower_bound(more_.begin(), more_.end(), record, std::less<const T*>()), record);
    else
      more_.push_back(record);
    ++count_;
  }
  bool Visited(const T* record) const {
    for (size_t i = 0; i < count_ && i < kInline; ++i)
      if (inline_[i] == record) return true;
    if (!ordered_) {
      std::sort(more_.begin(), more_.end(), std::less<const T*>());
      ordered_ = true;
    }
    return std::binary_search(more_.begin(), more_.end(), record, std::less<const T*>());
  }
  // The record to handle next: next when it is still alive and belongs (stillMember), else the
  // first record from head (following nextOf) that is alive and not yet visited. next is the
  // successor of the record last visited, as it was at that visit.
  template <typename Member, typename NextOf>
  T* Resume(T* next, T* head, Member stillMember, NextOf nextOf) {
    if (next && RecordListChanges == visitedAt_) {
      // A walk that went along the list from record to record, all unchanged since its first
      // visit, has not met the successor of its last record yet.
      const bool fresh = straight_ && RecordListChanges == startedAt_ ? true : !Visited(next);
      if constexpr (kCheckRecordCaches)
        if (fresh && (!IsValidPtr(next) || !stillMember(next) || Visited(next))) RecordCacheMismatch("ListWalk");
      if (fresh) return next;
    }
    if (next && IsValidPtr(next) && stillMember(next) && !Visited(next)) return next;
    straight_ = false;
    for (T* r = head; r; r = nextOf(r))
      if (!Visited(r)) return r;
    return nullptr;
  }

 private:
  // Most walks (a group's units) are short: their records stay out of the heap.
  static constexpr size_t kInline = 16;
  const T* inline_[kInline];
  size_t count_ = 0;
  uint64_t startedAt_ = 0;  // RecordListChanges at the first visit
  uint64_t visitedAt_ = 0;  // RecordListChanges at the last visit
  bool straight_ = true;    // every visit so far the successor of the one before, lists unchanged
  mutable bool ordered_ = false;  // more_ kept in address order (since the first look-up)
  mutable std::vector<const T*> more_;  // the visited records past the first kInline
};
