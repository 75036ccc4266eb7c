// Walks over the master lists whose handling can free records. Taking the next record before
// handling the current one is not enough: the handling may free other records as well (a
// crashed aircraft takes the missiles aimed at it, a group goes with its last unit). After such
// a call the walk checks its remembered next record; when that one is gone it resumes from the
// head of the list, skipping the records it has already visited.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "state/Primitives.h"

template <typename T>
class ListWalk {
 public:
  // Marks a record as visited by this walk.
  void Visit(const T* record) {
    if (count_ < kInline) {
      inline_[count_++] = record;
    } else {
      more_.push_back(record);
      ++count_;
    }
    sorted_.clear();
  }
  bool Visited(const T* record) const {
    if (sorted_.empty() && count_ != 0) {
      // Walks seldom resume: the visited records are looked up only then, in a sorted copy.
      sorted_.assign(inline_, inline_ + std::min(count_, kInline));
      sorted_.insert(sorted_.end(), more_.begin(), more_.end());
      std::sort(sorted_.begin(), sorted_.end(), std::less<const T*>());
    }
    return std::binary_search(sorted_.begin(), sorted_.end(), record, std::less<const T*>());
  }
  // The record to handle next: next when it is still alive and belongs (stillMember), else the
  // first record from head (following nextOf) that is alive and not yet visited.
  template <typename Member, typename NextOf>
  T* Resume(T* next, T* head, Member stillMember, NextOf nextOf) const {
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
  std::vector<const T*> more_;
  mutable std::vector<const T*> sorted_;
};
