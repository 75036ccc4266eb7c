// Walks over the master lists whose handling can free records. Taking the next record before
// handling the current one is not enough: the handling may free other records as well (a
// crashed aircraft takes the missiles aimed at it, a group goes with its last unit). After such
// a call the walk checks its remembered next record; when that one is gone it resumes from the
// head of the list, skipping the records it has already visited.
#pragma once

#include <unordered_set>

#include "state/Primitives.h"

template <typename T>
class ListWalk {
 public:
  // Marks a record as visited by this walk.
  void Visit(const T* record) { visited_.insert(record); }
  bool Visited(const T* record) const { return visited_.count(record) != 0; }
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
  std::unordered_set<const T*> visited_;
};
