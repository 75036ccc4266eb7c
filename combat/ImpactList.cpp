#include "combat/ImpactList.h"

int16_t MissileImpact[kImpactCapacity] = {};
int16_t MissileType[kImpactCapacity] = {};
int16_t MissileNum = 0;
int16_t MissileHeading = 0;

namespace {
// The slot the next entry goes into: MissileNum held inside the list.
int CappedIndex() {
  int index = MissileNum;
  if (index < 0) index = 0;
  if (index > kImpactCapacity - 1) index = kImpactCapacity - 1;
  return index;
}
}  // namespace

void AddImpact(int16_t position, int16_t kind) {
  const int index = CappedIndex();
  MissileImpact[index] = position;
  MissileType[index] = kind;
  MissileNum = static_cast<int16_t>(index + 1);
}

void PlaceImpact(int16_t position) { MissileImpact[CappedIndex()] = position; }
