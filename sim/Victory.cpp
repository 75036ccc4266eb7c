#include "sim/Victory.h"

#include <new>

#include "state/Primitives.h"

VictoryCondition* VictoryConditionsList = nullptr;
uint8_t CurrentVictoryLevel = 0;
uint8_t WhoFinishedFirst = 0xFF;
uint8_t UnitKillCounts[12] = {};

namespace {
uint8_t gNextVictoryId = 0;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

void CheckVictory() {}

VictoryCondition* AddVictoryCondition(const uint8_t* r) {
  if (!r) return nullptr;
  void* block = NewRecordPtr(sizeof(VictoryCondition));
  if (!block) return nullptr;
  VictoryCondition* c = new (block) VictoryCondition{};
  c->StationTime = static_cast<int32_t>(U16(r + 4) | (static_cast<uint32_t>(U16(r + 6)) << 16));
  c->Match = U16(r + 8);
  for (int i = 0; i < 4; ++i) c->Area[i] = static_cast<int16_t>(U16(r + 10 + 2 * i));
  c->Level = r[19];
  c->Required = r[20];
  c->Side = r[21];
  c->TypeIndex = r[22];
  c->MatchKind = r[23];
  c->DamagePct = r[24];
  c->Count = r[25];
  c->KillCount = r[26];
  c->Spare27 = r[27];
  if (!VictoryConditionsList) gNextVictoryId = 0;
  c->Id = gNextVictoryId++;
  // A kill condition on bases without a kill count: every base counted must be destroyed.
  if (c->TypeIndex == 5 && !(c->MatchKind & 0x80) && c->KillCount == 0) {
    c->KillCount = c->Count;
    c->DamagePct = 100;
  }
  c->Next = VictoryConditionsList;
  VictoryConditionsList = c;
  return c;
}

void FreeVictoryConditions() {
  while (VictoryConditionsList) {
    VictoryCondition* next = VictoryConditionsList->Next;
    DisposPtr(VictoryConditionsList);
    VictoryConditionsList = next;
  }
  gNextVictoryId = 0;
}
