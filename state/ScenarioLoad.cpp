#include "combat/Detection.h"
#include "state/ScenarioLoad.h"

#include "sim/AirDoctrine.h"
#include "sim/AirOperations.h"

#include <cstdio>
#include <cstring>

#include "combat/Acoustic.h"
#include "combat/DamageControl.h"
#include "combat/SensorState.h"
#include "sim/AirStrikes.h"
#include "sim/SimulationUpdate.h"
#include "sim/PathFollowing.h"
#include "sim/Weather.h"
#include "sim/EventHandlers.h"
#include "sim/Seam.h"
#include "sim/EventQueue.h"
#include "sim/Victory.h"
#include "state/BattlesetDatabase.h"
#include "state/UnitsFromDatabase.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/ResourceFile.h"
#include "state/BattlesetParameters.h"
#include "state/DisplayNames.h"

uint8_t* ScenarioResStart = nullptr;
uint8_t* ScenarioResPtr = nullptr;
uint8_t* ScenarioResEnd = nullptr;
uint8_t* ScenarioGroupList = nullptr;
uint8_t* ScenarioUnitList = nullptr;
uint32_t ParentPathOffset = 0;
int16_t InAlternatePath = 0;
bool ResetAlternatePathVars = false;
uint16_t NUM_GROUPS = 0;
uint16_t NUM_UNITS = 0;
uint16_t NUM_PLANES = 0;
uint16_t NUM_SVA_EVENTS = 0;
int32_t ExtraTime = 0;
char UserScenFileName[260] = {};
char szScenarioError[200] = {};
int16_t die_roll = 0;
int16_t accumulated_percent = 0;

namespace {

constexpr uint8_t kEvAltPath = 20;      // alternate path, read by the loader only
constexpr uint8_t kEvRandomStart = 32;  // random start position, read by the loader only

// The stream is read through these: each read checks that the field lies inside the stream
// and, once one fails, every later read fails too, so the loader can run to its end and
// refuse the whole scenario afterwards.
bool gDamaged = false;

uint32_t StreamOffset() { return static_cast<uint32_t>(ScenarioResPtr - ScenarioResStart); }
uint32_t StreamSize() { return static_cast<uint32_t>(ScenarioResEnd - ScenarioResStart); }

void Damage(const char* what) {
  if (gDamaged) return;
  gDamaged = true;
  std::snprintf(szScenarioError, sizeof szScenarioError,
                "The scenario is damaged: %s (at byte %u of %u).", what,
                ScenarioResStart ? StreamOffset() : 0u, ScenarioResStart ? StreamSize() : 0u);
}

bool Have(size_t n, const char* what) {
  if (gDamaged) return false;
  if (!ScenarioResPtr || static_cast<size_t>(ScenarioResEnd - ScenarioResPtr) < n) {
    Damage(what);
    return false;
  }
  return true;
}

// Reads n bytes (zeroes when the stream is damaged).
bool Take(uint8_t* out, size_t n, const char* what) {
  if (!Have(n, what)) {
    std::memset(out, 0, n);
    return false;
  }
  std::memcpy(out, ScenarioResPtr, n);
  ScenarioResPtr += n;
  return true;
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

uint16_t TakeU16(const char* what) {
  uint8_t b[2];
  Take(b, 2, what);
  return U16(b);
}
uint32_t TakeU32(const char* what) {
  uint8_t b[4];
  Take(b, 4, what);
  return U32(b);
}

// An end offset must lie inside the stream and not behind the reader.
bool CheckEndOffset(uint32_t end, const char* what) {
  if (gDamaged) return false;
  if (end < StreamOffset() || end > StreamSize()) {
    Damage(what);
    return false;
  }
  return true;
}

bool JumpTo(uint32_t end, const char* what) {
  if (!CheckEndOffset(end, what)) return false;
  ScenarioResPtr = ScenarioResStart + end;
  return true;
}

// The groups by their id letters while a scenario is read: the first group on the master list
// holding each pair, as IdtoGroupPtr finds it. No group is made or freed between the group
// records and the end of the loose events, so the index holds for all the records that name
// groups; without it (the saved-game reader) the list is searched.
Group* gGroupById[26][26];
bool gGroupIndexed = false;

void IndexGroups() {
  std::memset(gGroupById, 0, sizeof gGroupById);
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    const int a = g->Id[0] - 'A', b = g->Id[1] - 'A';
    if (a >= 0 && a < 26 && b >= 0 && b < 26 && !gGroupById[a][b]) gGroupById[a][b] = g;
  }
  gGroupIndexed = true;
}

Group* GroupNamed(const uint8_t* id) {
  if (!gGroupIndexed) return IdtoGroupPtr(reinterpret_cast<const char*>(id));
  const int a = id[0] - 'A', b = id[1] - 'A';
  return a >= 0 && a < 26 && b >= 0 && b < 26 ? gGroupById[a][b] : nullptr;
}

bool IsSurfaceOrSub(char t) { return t == 'S' || t == 'U' || t == 'C'; }

void FreeStream() {
  DisposPtr(ScenarioResStart);
  ScenarioResStart = ScenarioResPtr = ScenarioResEnd = nullptr;
  ScenarioGroupList = ScenarioUnitList = nullptr;
}

// Reads the whole user scenario file into a checked buffer.
bool ReadUserFile(const char* path) {
  std::FILE* f = path && *path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size > 0 && std::fseek(f, 0, SEEK_SET) == 0;
  uint8_t* block = ok ? static_cast<uint8_t*>(NewFileBuffer(static_cast<size_t>(size), kMaxFileBuffer)) : nullptr;
  ok = block && std::fread(block, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
  std::fclose(f);
  if (!ok) {
    DisposPtr(block);
    return false;
  }
  SetScenarioStream(block, static_cast<uint32_t>(size));
  return true;
}

// The launch fuel of an aircraft unit: the endurance of its loadout at cruise speed, a tenth of
// it held as reserve; a tanker carries twice the main supply.
void GiveLaunchFuel(Unit* u, uint16_t loadout) {
  if (!u->Air) return;
  const uint8_t* ac = annex_kind(u->Class) == kPlaneAnnex ? annex_record(u->Class) : nullptr;
  const uint8_t* lo = loadout != kNoAnnex && annex_kind(loadout) == kLoadoutAnnex ? annex_record(loadout) : nullptr;
  if (!ac) return;
  const uint32_t range = lo ? annex_u16(lo, 10) : annex_u16(ac, 8);
  uint32_t cruise = annex_u16(ac, 14);
  if (cruise == 0) cruise = 200;
  const uint32_t endurance = static_cast<uint32_t>(uint64_t{range} * 14400 / cruise);
  const uint32_t reserve = static_cast<uint32_t>(uint64_t{endurance} * 10 / 100);
  uint64_t main = endurance - reserve;
  if (lo && lo[12] == 2) main *= 2;
  u->Air->Fuel = static_cast<int32_t>(reserve);
  u->Air->RefuelFuel = static_cast<int32_t>(main > 0x7FFFFFFF ? 0x7FFFFFFF : main);
}

// The unit's own name from resource 29: at most 18 bytes, always terminated. False when the
// name cannot be read there.
bool ReadUnitName(Unit* u, uint32_t offset, int16_t length) {
  char buf[kMaxUnitName + 1] = {};
  FileOffset = offset;
  FileLen = static_cast<uint16_t>(length > kMaxUnitName ? kMaxUnitName : length);
  const int32_t got = ReadData(kUnitNameResource, buf, kMaxUnitName);
  FileOffset = 0;
  FileLen = 0;
  if (got <= 0) return false;
  buf[got > kMaxUnitName ? kMaxUnitName : got] = 0;
  std::memcpy(u->Name, buf, sizeof u->Name);
  u->Name[sizeof u->Name - 1] = 0;
  return true;
}

void ClassName(Unit* u) {
  char buf[sizeof u->Name] = {};
  GetUnitClass(buf, sizeof buf, u);
  std::memcpy(u->Name, buf, sizeof u->Name);
  u->Name[sizeof u->Name - 1] = 0;
}

// Every record the load made, the stream and the database lists: nothing of a refused scenario
// stays behind.
void AbandonScenario() {
  delete_old_memory();
  FreeStream();
  free_all_annexes();
  assign_group_id(nullptr);
}

}  // namespace

bool ScenarioStreamDamaged() { return gDamaged; }

void SetScenarioStream(uint8_t* start, uint32_t length) {
  ScenarioResStart = ScenarioResPtr = start;
  ScenarioResEnd = start ? start + length : nullptr;
  ScenarioGroupList = ScenarioUnitList = nullptr;
  gDamaged = false;
  szScenarioError[0] = 0;
}

// --- New game --------------------------------------------------------------------------------

void delete_old_memory() {
  SetResidentDiskAnnex(-1);
  del_SeavaneEvent_list(SeavaneEventHead);
  SeavaneEventHead = nullptr;
  ActUnitPtr = nullptr;
  ActGroupPtr = nullptr;
  while (Bhead.FirstUnit) free_Unit(Bhead.FirstUnit);
  // Groups whose units were all dropped at load have no unit to take them along.
  while (Bhead.FirstGroup) free_Group(Bhead.FirstGroup);
  Bhead.LastUnit = nullptr;
  Bhead.LastGroup = nullptr;
  StartGroup = EndGroup = nullptr;
  FreeVictoryConditions();
  while (WeatherGroups) {
    Group* next = WeatherGroups->Next;
    DisposPtr(WeatherGroups);
    WeatherGroups = next;
  }
  while (AllDeadUnitsPtr) {
    DeadUnitRec* next = AllDeadUnitsPtr->Next;
    DisposPtr(AllDeadUnitsPtr);
    AllDeadUnitsPtr = next;
  }
  while (SonobuoyRegionHead) {
    SpecialRegion* next = SonobuoyRegionHead->Next;
    DisposPtr(SonobuoyRegionHead);
    SonobuoyRegionHead = next;
  }
  while (NewContactList) {
    NewContact* next = NewContactList->Next;
    DisposPtr(NewContactList);
    NewContactList = next;
  }
  RestartEventSerials();
  RestartPlaneSerials();
  RestartStrikeHandles();
}

void init_global_variables() {
  ExtraTime = static_cast<int32_t>(int64_t{GetDateTime(nullptr)} - 100000);
  GameTime = 100000;
  LastCommandTime = EffectTimeStaff = EffectTimeVic = EffectTime104 = EffectTime103 = 0;
  EffectTime102 = EffectTime101 = SearchTime = WeatherTime = MoveTime = AirTime = 0;
  MaxSearchRange = 0;
  MaxSearchAltBand = 6;
  // The passive-sonar memory restarts with each game, so a game never depends on the one before.
  SonarTimer = 300;
  // So does the air strikes' lost-contact countdown.
  ContinueSearch = 0;
  const int n = BattleSetNumber;
  if (n == 3 || n == 8 || n == 12 || n == 16) {
    RFiftyTableSeaTypeIndex = 1;
    CzRange = static_cast<int8_t>(15 + AbsL(Random()) % 10);
    CzWidth = static_cast<int8_t>(2 + AbsL(Random()) % 3);
  } else {
    RFiftyTableSeaTypeIndex = 0;
    CzRange = static_cast<int8_t>(31 + AbsL(Random()) % 5);
    CzWidth = static_cast<int8_t>(4 + AbsL(Random()) % 3);
  }
  // No biological noise in this game: the level stays 0 and takes no draw.
  Biologicals = 0;
  BlueNukeFlag = RedNukeFlag = 0;
  CurrentVictoryLevel = 0;
  WhoFinishedFirst = 0xFF;
  // Each game judges the second side first, whichever side the last game ended on.
  VictoryToggle = 0;
  std::memset(UnitKillCounts, 0, sizeof UnitKillCounts);
}

// --- The stream ------------------------------------------------------------------------------

bool init_scen_loader(int16_t flags) {
  gDamaged = false;
  szScenarioError[0] = 0;
  FreeStream();
  if (flags & kLoadBattlesetScenario) {
    FileOffset = 0;
    FileLen = 0;
    uint8_t* block = nullptr;
    OpenBattleSetResFile();
    // Scenarios are resources 30 to 62; the parameter block follows them.
    const bool named = ScenarioNumber >= 0 && kScenarioResourceBase + ScenarioNumber < kParamBlockResource;
    const int32_t len =
        named ? ReadDataToPtr(static_cast<uint16_t>(kScenarioResourceBase + ScenarioNumber), &block) : -1;
    if (len <= 0 || !block) {
      DisposPtr(block);
      std::snprintf(szScenarioError, sizeof szScenarioError,
                    "Scenario %d cannot be read from the battleset.", ScenarioNumber + 1);
      return false;
    }
    SetScenarioStream(block, static_cast<uint32_t>(len));
  } else if (flags & kLoadUserScenario) {
    ScenarioNumber = -1;
    if (!ReadUserFile(UserScenFileName)) {
      std::snprintf(szScenarioError, sizeof szScenarioError, "Unable to open the scenario file %.150s.",
                    UserScenFileName);
      return false;
    }
  } else {
    std::snprintf(szScenarioError, sizeof szScenarioError, "No scenario was chosen.");
    return false;
  }

  if (!init_and_read_annexes(flags) || !load_annexes()) {
    std::snprintf(szScenarioError, sizeof szScenarioError, "%s", szAnnexError);
    return false;
  }
  uint8_t counts[8];
  if (!Take(counts, 8, "the stream ends before its counts")) return false;
  NUM_GROUPS = U16(counts);
  NUM_UNITS = U16(counts + 2);
  NUM_PLANES = U16(counts + 4);
  NUM_SVA_EVENTS = U16(counts + 6);
  const size_t groupBytes = size_t{NUM_GROUPS} * kGroupRecordSize;
  const size_t unitBytes = (size_t{NUM_UNITS} + NUM_PLANES) * kUnitRecordSize;
  if (!Have(groupBytes, "more group records than the stream holds")) return false;
  ScenarioGroupList = ScenarioResPtr;
  ScenarioResPtr += groupBytes;
  if (!Have(unitBytes, "more unit records than the stream holds")) return false;
  ScenarioUnitList = ScenarioResPtr;
  ScenarioResPtr += unitBytes;
  return true;
}

bool LoadScenario(int16_t flags) {
  SeamWaitCursor(true);
  gGroupIndexed = false;
  if (!init_scen_loader(flags)) {
    AbandonScenario();
    SeamWaitCursor(false);
    return false;
  }
  const uint16_t looseEvents = NUM_SVA_EVENTS;
  NUM_SVA_EVENTS = 0;

  // The records go to the tail of the master lists and each list is sorted once, by the keys
  // they had when they were made: a base sets its group's position later, and a random start
  // moves a group, neither changing its place.
  for (uint16_t i = 0; i < NUM_GROUPS; ++i) CreateGroup(ScenarioGroupList + size_t{i} * kGroupRecordSize);
  sort_group_list();
  IndexGroups();
  OpenBattleSetResFile();
  const uint32_t units = uint32_t{NUM_UNITS} + NUM_PLANES;
  for (uint32_t i = 0; i < units; ++i) CreateUnit(ScenarioUnitList + size_t{i} * kUnitRecordSize);
  sort_unit_list();

  GameTimeLeft = static_cast<int32_t>(TakeU32("the stream ends before the time limit"));
  CreateVictoryConditions();
  const int16_t paths = static_cast<int16_t>(TakeU16("the stream ends before the paths"));
  if (paths < 0) Damage("a negative path count");
  for (int16_t p = 0; p < paths && !gDamaged; ++p) {
    const uint32_t end = TakeU32("the stream ends inside a path");
    if (!CheckEndOffset(end, "a path ends outside the stream or behind its start")) break;
    ParentPathOffset = end;
    CreatePath();
    JumpTo(ParentPathOffset, "a path runs past its end offset");
  }
  for (uint16_t e = 0; e < looseEvents && !gDamaged; ++e) CreateSeavaneEvent(nullptr, nullptr);
  gGroupIndexed = false;

  if (gDamaged) {
    AbandonScenario();
    SeamWaitCursor(false);
    return false;
  }

  for (Unit* u = Bhead.FirstUnit; u;) {
    Unit* next = u->Next;
    if (u->Flags & 0x80) {
      // Freeing a unit frees at most its own group, never another unit.
      free_Unit(u);
    }
    u = next;
  }
  for (Group* g = Bhead.FirstGroup; g;) {
    Group* next = g->Next;
    if (g->Flags & 0x80) {
      free_Group(g);
    } else {
      init_group(g);
      if (IsValidPtr(g) && g->Path) {
        g->Path->Lat = g->Lat;
        g->Path->Lon = g->Lon;
      }
    }
    g = next;
  }

  FreeStream();
  clean_up_temp_annexes();
  if (GameOptions[kOptWeather])
    PostSeavaneEvent(nullptr, static_cast<int8_t>(kWholeGroup), kEvWeather, nullptr, kEventCountdown, 60);
  eff200(0);
  SetResidentDiskAnnex(-1);
  SeamWaitCursor(false);
  return true;
}

// --- Records ---------------------------------------------------------------------------------

void CreateGroup(const uint8_t* r) {
  Group* g = alloc_Group();
  if (!g) return;
  const int32_t colat = I32(r);
  if (colat >= 0) {
    g->Lat = colat;
    g->Lon = I32(r + 4);
  }
  g->Side = r[8];
  if (!assign_group_id(g)) {
    // Every id of the side is taken: the group cannot be named, so it is not made.
    DisposPtr(g);
    return;
  }
  for (int i = 0; i < 4; ++i) g->Zones[i] = r[9 + i];
  append_group_to_list(g);
  if (AbsL(Random()) % 100 > r[13]) g->Flags |= 0x80;
}

void CreateUnit(const uint8_t* r) {
  const uint16_t cls = disk_id_to_annex_id(U16(r + 8));
  Group* group = r[10] != 0 ? GroupNamed(r + 10) : nullptr;
  if (cls == kNoAnnex || !group) return;
  const uint8_t count = r[22] == 0 ? 1 : r[22];
  const uint8_t chance = r[27];
  const int kind = annex_kind(cls);

  uint16_t loadout = kNoAnnex;
  if (kind == kPlaneAnnex) {
    const int8_t slot = static_cast<int8_t>(r[24]);
    const uint8_t* tmp = annex_temp_record(kPlaneAnnex, annex_index(cls));
    if (slot >= 0 && slot < kPlaneLoadoutSlots && tmp) loadout = annex_u16(tmp, 2 * slot);
    if (r[23] == 0) {
      if (AbsL(Random()) % 100 < chance) copy_annex_to_plane(IdtoUnitPtr(group, r[14]), cls, loadout, count);
      return;
    }
  }

  Unit* u = alloc_Unit();
  if (!u) return;
  if (!add_unit_to_group(u, group)) {
    DisposPtr(u);
    return;
  }
  u->Class = cls;
  u->OffsetX = I32(r);
  u->OffsetY = I32(r + 4);
  u->RingMask = r[25];
  u->SectorMask = r[26];
  if (u->RingMask == 0) {
    u->RingMask = 1;
    u->SectorMask = 0;
  }
  if (kind == kPlaneAnnex) {
    u->Air = alloc_AirRec();
    if (u->Air) u->Air->CountStart = u->Air->Count = count;
    get_loadout_mount(&u->Mounts, loadout == kNoAnnex ? -1 : loadout);
  }
  if (kind != kBaseAnnex) {
    UpdateUnitPosition(u);
    const int16_t length = static_cast<int16_t>(U16(r + 20));
    if (length < 1 || !ReadUnitName(u, U32(r + 16), length)) ClassName(u);
  }
  copy_annex_to_unit(u);
  init_unit(u);
  if (IsSurfaceOrSub(u->Type)) SetSensors(u, kSonarFamily, 0);
  if (kind == kPlaneAnnex) GiveLaunchFuel(u, loadout);
  append_unit_to_list(u);
  if ((group->Flags & 0x80) || AbsL(Random()) % 100 > chance) u->Flags |= 0x80;
}

void CreateVictoryConditions() {
  const int16_t count = static_cast<int16_t>(TakeU16("the stream ends before the victory conditions"));
  if (count < 0) {
    Damage("a negative victory condition count");
    return;
  }
  if (!Have(size_t(count) * kVictoryConditionSize, "more victory conditions than the stream holds")) return;
  for (int16_t i = 0; i < count; ++i) {
    uint8_t rec[kVictoryConditionSize];
    Take(rec, sizeof rec, "a victory condition");
    if ((rec[23] & 3) == 3) {
      const uint16_t id = disk_id_to_annex_id(U16(rec + 8));
      rec[8] = static_cast<uint8_t>(id);
      rec[9] = static_cast<uint8_t>(id >> 8);
    }
    AddVictoryCondition(rec);
  }
}

void CreatePath() {
  uint8_t head[6];
  if (!Take(head, sizeof head, "the stream ends inside a path")) return;
  const uint16_t legs = U16(head);
  Group* group = head[2] != 0 ? GroupNamed(head + 2) : nullptr;
  if (!group) return;
  // Each point goes at the path's tail, kept here rather than walked to for every point.
  PathRec* tail = group->Path;
  while (tail && tail->Next) tail = tail->Next;
  for (uint16_t l = 0; l < legs && !gDamaged; ++l) {
    uint8_t leg[kLegRecordSize];
    if (!Take(leg, sizeof leg, "the stream ends inside a path leg")) return;
    PathRec* point = alloc_PathRec(tail ? &tail->Next : &group->Path);
    if (!point) return;
    point->Prev = tail;
    tail = point;
    point->Lon = I32(leg);
    point->Lat = I32(leg + 4);
    ResetAlternatePathVars = true;
    const int16_t events = static_cast<int16_t>(U16(leg + 8));
    if (events < 0) {
      Damage("a negative event count");
      return;
    }
    for (int16_t e = 0; e < events && !gDamaged; ++e)
      if (CreateSeavaneEvent(point, group) == 0) return;
  }
}

int16_t CreateSeavaneEvent(PathRec* point, Group* group) {
  uint8_t h[kEventHeaderSize];
  if (!Take(h, sizeof h, "the stream ends inside an event")) return 1;
  Group* owner = group;
  bool ownerMissing = false;
  if (!group && h[0] != 0) {
    owner = GroupNamed(h);
    ownerMissing = owner == nullptr;
  }
  const uint8_t unit = h[4];
  int32_t time = I32(h + 6);
  uint8_t flags = h[10];
  const uint8_t type = flags & kEventTypeMask;
  const int16_t length = static_cast<int16_t>(U16(h + 12));
  if (length < 0) {
    Damage("an event with a negative payload length");
    return 1;
  }
  if (!Have(static_cast<size_t>(length), "an event payload runs past the stream")) return 1;
  uint8_t* data = length > 0 ? static_cast<uint8_t*>(NewPtr(static_cast<uint32_t>(length))) : nullptr;
  if (data) std::memcpy(data, ScenarioResPtr, static_cast<size_t>(length));
  ScenarioResPtr += length;

  bool keep = !ownerMissing;
  if (type == kEvAltPath && !InLoadGame) {
    // The chance lies in the payload; a payload too short to hold it takes the path never.
    const int chance = length > 4 ? data[4] : 0;
    DisposPtr(data);
    const uint32_t end = TakeU32("the stream ends before an alternate path");
    if (!CheckEndOffset(end, "an alternate path ends outside the stream or behind its start")) return 1;
    if (!point || ownerMissing) {
      // Only a path point can take another path.
      JumpTo(end, "an alternate path");
      return 1;
    }
    if (ResetAlternatePathVars) {
      die_roll = static_cast<int16_t>(AbsL(Random()) % 100);
      accumulated_percent = 0;
      ResetAlternatePathVars = false;
    }
    accumulated_percent = static_cast<int16_t>(accumulated_percent + chance);
    if (die_roll >= accumulated_percent) {
      JumpTo(end, "an alternate path");
      return 1;
    }
    if (InAlternatePath >= kMaxAlternatePathDepth) {
      Damage("alternate paths nested too deeply");
      return 1;
    }
    const uint32_t parent = ParentPathOffset;
    ParentPathOffset = end;
    ++InAlternatePath;
    CreatePath();
    --InAlternatePath;
    ParentPathOffset = parent;
    JumpTo(parent, "an alternate path runs past its end offset");
    return 0;
  }

  if (keep && !InLoadGame) {
    switch (type) {
      case kEvNukeFree:
        if (!GameOptions[kOptNuclear] || length < 66) {
          keep = false;  // without the option, or without its time variation
        } else {
          const int d = data[65];
          const int r = short_rand(static_cast<int16_t>(2 * d));
          const int64_t varied = int64_t{time} + int64_t{r - d} * time / 100;
          time = static_cast<int32_t>(static_cast<uint32_t>(varied)) >> 1;
        }
        break;
      case kEvAirPatrol:
        if (owner && owner->Side == FriendlySide && !GameOptions[kOptAutoAirPatrols]) keep = false;
        break;
      case kEvRandomStart: {
        keep = false;
        if (!owner || length < 1) break;
        const int n = data[0];
        const int entries = n < (length - 1) / 10 ? n : (length - 1) / 10;
        const int draw = AbsL(Random()) % 100;
        int sum = 0;
        for (int i = 0; i < entries; ++i) {
          const uint8_t* e = data + 1 + 10 * i;
          sum += e[8];
          if (draw < sum) {
            owner->Lon = I32(e);
            owner->Lat = I32(e + 4);
            for (Unit* u = owner->Units; u; u = u->GroupNext) UpdateUnitPosition(u);
            break;
          }
        }
        break;
      }
      default:
        if (owner && owner->Side == FriendlySide) {
          // The player gives his own orders: of the script only those at the start stay.
          if (!point || point != owner->Path || InAlternatePath > 0) {
            keep = false;
          } else if ((flags & kEventModeMask) != kEventNow) {
            if (type == kEvAltSpeed) {
              flags = type;
              time = 0;
            } else {
              keep = false;
            }
          }
        }
        break;
    }
  }

  if (!keep) {
    DisposPtr(data);
    return 1;
  }
  SeavaneEvent* ev = alloc_SeavaneEvent(point);
  if (!ev) {
    DisposPtr(data);
    return 1;
  }
  ev->Group = owner;
  set_SeavaneEvent_data(ev, data);
  ev->Time = time;
  ev->Unit = unit;
  ev->Flags = flags;
  ev->Listed = 0;
  if (!point) QueSeavaneEvent(ev);
  return 1;
}
