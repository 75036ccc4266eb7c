#include "combat/ImpactList.h"

int16_t MissileImpact[kImpactCapacity] = {};
int16_t MissileType[kImpactCapacity] = {};
int16_t MissileNum = 0;
int16_t MissileHeading = 0;

void AddImpact(int16_t position, int16_t kind) {
  int index = MissileNum;
  if (index < 0) index = 0;
  if (index > kImpactCapacity - 1) index = kImpactCapacity - 1;
  MissileImpact[index] = position;
  MissileType[index] = kind;
  MissileNum = static_cast<int16_t>(index + 1);
}
