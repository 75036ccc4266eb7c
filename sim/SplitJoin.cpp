#include "sim/SplitJoin.h"

#include <vector>

#include "state/Primitives.h"
#include "state/Records.h"

void CreateSplitEvent(SplitItem* rightList) {
  std::vector<uint8_t> entries;
  for (const SplitItem* item = rightList; item && entries.size() < 2 * 255; item = item->next) {
    if (item->countNow == 0 || !item->unit) continue;
    entries.push_back(item->unit->Number);
    entries.push_back(static_cast<uint8_t>(item->countNow));
  }
  if (entries.empty()) return;
  uint8_t* data = static_cast<uint8_t*>(NewPtr(static_cast<uint32_t>(1 + entries.size())));
  if (!data) return;
  data[0] = static_cast<uint8_t>(entries.size() / 2);
  for (size_t i = 0; i < entries.size(); ++i) data[1 + i] = entries[i];
  PostSeavaneEvent(ActGroupPtr, -1, kEvSplitGroup, data, kEventCountdown, 2);
}

// Not handled yet: the event is freed when due.
void ProcessSplitGroupEvent(SeavaneEvent*, EventData) {}
void ProcessJoinGroupEvent(SeavaneEvent*, EventData) {}
