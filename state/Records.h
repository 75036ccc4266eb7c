// Game records: units, groups and what hangs on them, the timed event record, the master lists,
// unit numbers, group ids, lookups and the little geometry between units and group centres.
//
// Records are plain structs in memory with real pointers. Their byte images (saved games,
// scenario streams) are produced and read by the codecs in state/RecordImages.h, never by
// copying a struct.
//
// Every game record is allocated with NewRecordPtr (state/Primitives.h) and given back with
// DisposPtr: a freed record stays allocated as a dead block until the next game is set up
// (ReleaseDeadRecords), so IsValidPtr answers false for a stale pointer and no address is
// reused within a game.
#pragma once

#include <cstdint>

struct Unit;
struct Group;
struct PlaneRec;
struct AirRec;
struct MntRec;
struct MagRec;
struct URegion;
struct PathRec;
struct SpecialRegion;
struct SeavaneEvent;
struct MissileRec;
struct NewContact;

// --- Records -------------------------------------------------------------------------------------
// Field order and names follow the byte images; image sizes are in state/RecordImages.h.
// Members that the constructors leave "not set" in the image are zero here.

// One platform, flight, weapon in flight or base (image 235 bytes).
struct Unit {
  struct Group* Group = nullptr;       // owning group
  Unit* Prev = nullptr;                // master unit list
  Unit* Next = nullptr;
  Unit* GroupPrev = nullptr;           // the group's unit list, in order of joining
  Unit* GroupNext = nullptr;
  MntRec* Mounts = nullptr;            // in mount order; an aircraft unit: its loadout's mounts
  MagRec* Mags = nullptr;
  struct AirRec* Air = nullptr;        // aircraft units
  struct MissileRec* Missile = nullptr;  // every unit of Type 'M' or 'T' has one
  PlaneRec* Planes = nullptr;          // carried aircraft, appended at the tail
  int32_t Lon = 0;                     // slivers
  int32_t Lat = 0;                     // colatitude, slivers; master-list key
  int32_t OffsetX = 0;                 // station offset east of the group centre, DU
  int32_t OffsetY = 0;                 // station offset in colatitude, DU (positive = south)
  int32_t SpeedDU = 0;                 // DU per hour
  int32_t MapX = 0;
  int32_t MapY = 0;
  int32_t StationTime = 0;             // game second it entered the area of StationVc
  uint16_t Class = 0;                  // platform annex id (weapon id for a missile or torpedo)
  uint16_t Sensors[6] = {0, 0, 0, 0, 0, 0};  // radar, sonar, ECM annex ids; 0xFFFF empty
  uint16_t Crits = 0;
  uint16_t Fires = 0;                  // eight 2-bit fire levels
  int16_t Damage = 0;
  int16_t DamagePoints = 0;
  int16_t TacX = 0;
  int16_t TacY = 0;
  int16_t MaxSpeed = 0;                // knots
  int16_t Speed = 0;                   // knots
  int16_t Course = 0;                  // degrees
  uint16_t AirRange = 0;               // tenths of a nautical mile
  uint16_t SurfRange = 0;
  uint16_t AswRange = 0;
  URegion* Region = nullptr;           // the other side's uncertainty region of it
  int32_t EstLon = 0;
  int32_t EstLat = 0;
  uint16_t Seen = 0;
  uint16_t SeenNoCz = 0;
  uint16_t Known = 0;
  uint16_t Methods = 0;
  int16_t BrgLo = -1;                  // 0xFFFF none
  int16_t BrgHi = -1;
  int16_t RngMin = 0;
  int16_t RngErr = 0;
  int16_t RngMax = 0;
  uint8_t Contact = 0;                 // 0 undetected, 2 exact, 3 base, 4 uncertain (test & 2, & 4)
  uint8_t Font = 0;
  uint8_t Runway = 0;
  uint8_t Spare143 = 0;
  uint8_t TacShown = 0;
  uint8_t Band = 0;                    // altitude or depth band 0..16
  uint8_t Areas[6] = {0, 0, 0, 0, 0, 0};
  uint16_t Signature = 0;
  uint16_t SearchFlags = 0;
  int16_t AirRadarRange[3] = {0, 0, 0};
  int16_t SurfRadarRange[3] = {0, 0, 0};
  uint16_t SearchLimit = 0;
  uint8_t AirRadar = 0;
  uint8_t SurfRadar = 0;
  uint8_t ActiveSonar = 0;
  uint8_t SensorState[6] = {0, 0, 0, 0, 0, 0};
  uint8_t IrKinds = 0;
  uint8_t ClassFlags = 0;
  uint8_t AirRadarBits = 0;
  uint8_t SurfRadarBits = 0;
  uint8_t AirRadarPct = 0;
  uint8_t SurfRadarPct = 0;
  uint8_t Size = 0;
  uint8_t ActiveSonarRange = 0;
  uint8_t ActiveSonarKind = 0;
  uint8_t PassiveSonarRange = 0;
  uint8_t PassiveSonarKind = 0;
  uint8_t Spare190 = 0;
  uint8_t CzCount = 0;
  uint8_t Spare192 = 0;
  uint8_t CzPct = 0;
  uint8_t Number = 0;                  // 0..99 within the group
  uint8_t RingMask = 1;
  uint8_t SectorMask = 1;
  uint8_t Station = 0;
  uint8_t Spare198 = 0;
  char Type = 0;                       // 'S' 'C' 'U' 'A' 'H' 'M' 'T' 'a' 'b' 'p' 'c'
  uint8_t Category = 0;
  uint8_t Subtype = 0;
  char Name[19] = {};                  // NUL-terminated
  int8_t SizeMod = 0;
  int8_t QuietMod = 0;
  uint8_t Towed = 0;
  uint8_t StationVc = 0xFF;            // victory condition id; 0xFF none
  uint8_t StationState = 0;
  uint8_t DeckCount = 0;
  uint8_t AirState = 0;
  uint8_t Flags = 0;
  uint8_t Noise = 0;
  uint8_t BaseNoise = 0;
  uint8_t SelfNoise = 0;
  uint8_t FlowNoise = 0;
  uint8_t PassiveLevel = 0;
  uint8_t PassiveLevelOld = 0;
};

// A group of units moving together; storms of the weather use the same record (image 124 bytes).
struct Group {
  Group* Prev = nullptr;               // master group list
  Group* Next = nullptr;
  Unit* Units = nullptr;               // first unit of the group
  PathRec* Path = nullptr;
  URegion* Region = nullptr;
  int32_t EstLon = 0;
  int32_t EstLat = 0;
  int32_t Lon = 0;                     // centre, slivers
  int32_t Lat = 0;                     // colatitude of the centre; master-list key
  int32_t CourseSliver = 0;
  int32_t SpeedDU = 0;
  int32_t MapX = 0;
  int32_t MapY = 0;
  int16_t Timers[10] = {300, 300, 300, 300, 300, 300, 300, 300, 300, 300};
  uint16_t Advice = 0;
  uint16_t Spare74 = 0;
  uint16_t UnitCountStart = 0;
  uint16_t UnitCount = 0;
  uint16_t Speed = 0;                  // knots
  int16_t Course = 0;                  // degrees
  int16_t MaxSpeed = 0;                // knots, slowest unit
  int16_t OpX = 0;
  int16_t OpY = 0;
  int16_t ClosestFix = 0;              // nm of the closest exact contact; 32767 none
  int16_t AlertTimer = 0;
  int16_t AirRadarRing = 0;
  int16_t SurfRadarRing = 0;
  int16_t SurfWpnRange = 0;
  int16_t AirWpnRange = 0;
  uint8_t Side = 0;
  uint8_t OpShown = 0;
  uint8_t RadarScale = 4;
  uint8_t Spare105 = 17;
  uint8_t Known = 0;                   // 0 nothing, 2 exact, 3 base, 4 region (test & 2, & 4)
  uint8_t Font = 0;
  uint8_t Zones[4] = {4, 8, 12, 16};   // ring radii, nm: main body, AAW, ASW, pickets
  uint8_t Alert = 0;
  uint8_t SeaState = 0;
  uint8_t Weather = 0;
  uint8_t Visibility = 100;
  char Type = 0;
  // Id: the two id letters, the shown type letter, NUL: a printable id string.
  union {
    char Id[4] = {0, 0, 0, 0};
    struct {
      char IdLetters[2];
      char ShownType;                  // third byte of Id
      char IdEnd;
    };
  };
  uint8_t Spare121 = 0;
  uint8_t Flags = 0;                   // 0x80 dropped after scenario load; 1 picked in the group list
  uint8_t Spare123 = 0;
};

// A batch of identical aircraft carried by a unit (image 36 bytes).
struct PlaneRec {
  PlaneRec* Next = nullptr;
  int32_t ReadyTime = 0;               // game second at which readying ends
  uint16_t Plane = 0xFFFF;             // aircraft annex id
  uint16_t Loadout = 0xFFFF;           // loadout annex id, 0xFFFF none
  uint8_t Status = 0;                  // 1 readying, 8 ready, 16 damaged, 32 launching, 64 landing
  char Name[19] = {};
  uint8_t Count = 0;
  uint8_t Committed = 0;
  uint16_t Spare34 = 0;
  // In memory only: names the batch in payload slots (found again in its host's Planes);
  // 0 until a payload first names it, never reused within a run; a copied batch starts at 0.
  uint32_t Serial = 0;
};

// The flight record of an aircraft unit (image 18 bytes).
struct AirRec {
  Unit* Home = nullptr;                // base or carrier unit
  int32_t RefuelFuel = 0;              // main fuel, burn units, burned first
  int32_t Fuel = 0;                    // reserve fuel
  uint8_t CountStart = 0;
  uint8_t Count = 0;
  uint8_t Spare14 = 0;                 // cannon bursts
  uint8_t SpeedSetting = 0;            // 0..9
  uint16_t Spare16 = 0;
};

// One weapon mount of a unit (image 33 bytes).
struct MntRec {
  MntRec* Next = nullptr;
  uint16_t Mount = 0;                  // mount annex id (aircraft: loadout id)
  uint16_t Weapon = 0;                 // weapon or multi-mount annex id
  uint16_t Loads[4] = {0, 0, 0, 0};
  uint16_t Spare16 = 0;
  uint8_t Status = 0;                  // 0 working, 2 damaged, 4 destroyed or broken down
  uint8_t Spare19 = 0;
  uint8_t RoundsPerMount = 0;
  uint8_t Spare21[8] = {};
  int16_t Fired = 0;                   // rounds fired in the current 15-second period
  int8_t Channels = 0;                 // guidance channels in use in the current period
  uint8_t Spare32 = 0;                 // channels held by command-guided salvos
};

// One magazine entry of a unit (image 10 bytes).
struct MagRec {
  MagRec* Next = nullptr;
  uint16_t Weapon = 0;
  uint16_t Quantity = 0;
  uint8_t ReloadTime = 0;              // 15-second units
  uint8_t Spare9 = 0;
};

// The four corners of an uncertainty region (image 32 bytes).
struct URegion {
  int32_t Lon[4] = {0, 0, 0, 0};
  int32_t Lat[4] = {0, 0, 0, 0};
};

// A sonobuoy field or a fixed sonar line (image 28 bytes).
struct SpecialRegion {
  SpecialRegion* Next = nullptr;
  int32_t LatMin = 0;
  int32_t LatMax = 0;
  int32_t LonMin = 0;
  int32_t LonMax = 0;
  int32_t Expiry = 0;
  uint8_t Side = 0;
  uint8_t Sensitivity = 0;
  uint8_t Range = 0;                   // nm, at least 1
  uint8_t Spare27 = 0;
};

// One point of a group's path (image 20 bytes).
struct PathRec {
  PathRec* Next = nullptr;
  PathRec* Prev = nullptr;
  int32_t Lon = 0;
  int32_t Lat = 0;
  SeavaneEvent* Events = nullptr;      // orders queued when the group reaches the point
};

// One timed order, on the timed queue or on a path point's Events (image 19 bytes).
// Data is a byte block from NewPtr owned by the event; DataLen is its length (GetPtrSize of it).
// Serial names the event in payload pointer slots; it is unique within a run and never reused.
struct SeavaneEvent {
  struct Group* Group = nullptr;       // owner group, or null for a global event
  uint8_t* Data = nullptr;             // payload, owned by the event
  SeavaneEvent* Next = nullptr;
  int32_t Time = 0;                    // due time; its meaning depends on the mode
  uint8_t Unit = 0xFF;                 // unit number in the owner, 0xFF the whole group
  uint8_t Flags = 0;                   // bits 0-5 type, bits 6-7 mode (0 now, 0x40 absolute, 0x80 countdown)
  uint8_t Listed = 0;                  // shown in the path editor's order list
  uint32_t DataLen = 0;
  uint32_t Serial = 0;
};

// The targeting record of a missile or torpedo unit (image 42 bytes; saved games keep 37).
struct MissileRec {
  struct Unit* Target = nullptr;       // null: no target unit (bearing-only shot, lost target)
  struct Unit* Launcher = nullptr;     // cleared when the launching unit is removed
  MntRec* LauncherMount = nullptr;
  int32_t AimLat = 0;
  int32_t AimLon = 0;
  int32_t Expiry = 0;
  int32_t SeekerDelay = 0;
  int16_t TargetKts = 0;
  uint8_t Salvo = 0;                   // weapons still in the salvo
  uint8_t SalvoStart = 0;              // weapons launched in the salvo
  uint8_t Targets = 0;                 // guidance channels the salvo holds on the launcher mount
  uint8_t TargetCourse = 0;
  uint8_t TargetBand = 0;
  uint8_t Seeker = 0;                  // seeker mode or state
  uint8_t Crossing = 0;
  uint8_t Pattern = 0;
  uint8_t Expanding = 0;
  uint8_t Legs = 0;
  uint16_t LegTimer = 0;
};

// One new detection of the player in the current sweep (image 20 bytes; list NewContactList).
struct NewContact {
  NewContact* Next = nullptr;
  struct Unit* Target = nullptr;
  struct Unit* Detector = nullptr;     // null for sonobuoys, surveillance regions, launches
  uint16_t Range = 0;                  // nm
  uint16_t Bearing = 0;                // degrees
  uint16_t Method = 0;
  uint16_t Known = 0;
};

// --- Master lists and shared game globals ----------------------------------------------------------

// Heads of the two master lists, both in ascending colatitude (north first).
struct MasterListHeads {
  Unit* FirstUnit = nullptr;
  Unit* LastUnit = nullptr;
  Group* FirstGroup = nullptr;
  Group* LastGroup = nullptr;
};
extern MasterListHeads Bhead;

// Counts every change of the master lists and of the groups' unit lists: a record linked,
// unlinked or put in another place, or a unit that became another kind. Walks that keep the
// records they need between calls take them again when the count has moved.
extern uint64_t RecordListChanges;
inline void NoteRecordListChange() { ++RecordListChanges; }
// Whether kept records and the plain walk are compared on every use (the sanitized test build).
#ifdef SEAVANE_CHECK_CACHES
inline constexpr bool kCheckRecordCaches = true;
#else
inline constexpr bool kCheckRecordCaches = false;
#endif
// A kept list of records that disagrees with the plain walk: a fault of the program. Ends it
// with the name of the walk, so that the test that met it fails there.
[[noreturn]] void RecordCacheMismatch(const char* walk);

extern SeavaneEvent* SeavaneEventHead;  // the timed queue, ordered by due time
// Counts every change of the timed queue made outside the queue's own functions (sim/EventQueue):
// an event linked or unlinked, or the due time of a queued event written. The insertion walk
// forgets the place it remembered when the count has moved.
extern uint64_t SeavaneQueueChanges;
inline void NoteSeavaneQueueChange() { ++SeavaneQueueChanges; }
// The event whose handler the dispatcher is running, or null. Deletions unlink it without
// freeing it and set RunningSeavaneEventRemoved; the dispatcher frees it when its handler returns.
extern SeavaneEvent* RunningSeavaneEvent;
extern bool RunningSeavaneEventRemoved;

extern Group* ActGroupPtr;               // the selected group
extern Group* GlobalGroupPtr;            // the group the group picker highlights; cleared when freed
extern Unit* ActUnitPtr;                 // the selected unit
extern NewContact* NewContactList;       // new contacts of the current sweep, newest first
extern uint8_t MaxSearchAltBand;         // highest band counted as normal by the search sweep
extern bool InLoadGame;                  // set while a saved game is being restored

// Group id counters (saved globals).
extern uint16_t current_id_friendly;
extern uint16_t current_id_enemy;
extern uint16_t current_id_other;

// --- Constructors (records from NewRecordPtr, linked nowhere unless said) -------------------------
Unit* alloc_Unit();
Group* alloc_Group();
PlaneRec* alloc_PlaneRec();
AirRec* alloc_AirRec();
URegion* alloc_URegion();
SpecialRegion* alloc_SpecialRegion();
MntRec* alloc_MntRec();
MagRec* alloc_MagRec();
MissileRec* alloc_MissileRec();
NewContact* alloc_NewContact();
// head: address of a path head or null; the point is appended at its tail.
PathRec* alloc_PathRec(PathRec** head);
// point: a path point or null; the event is appended to its Events and not queued.
SeavaneEvent* alloc_SeavaneEvent(PathRec* point);
// A new game, with no event left from the old one, numbers its events from 1 again, so that the
// handles payloads hold do not depend on the games played before.
void RestartEventSerials();
// Hands a payload to an event (frees any payload it held): data from NewPtr, or null.
// A payload taken from the event being dispatched is kept until its handler returns, since the
// handler may still hold it; the dispatcher then frees it (DisposDeferredEventPayloads).
void set_SeavaneEvent_data(SeavaneEvent* event, uint8_t* data);
void DisposDeferredEventPayloads();

// --- List operations -------------------------------------------------------------------------------
void add_group_to_list(Group* group);
void add_unit_to_list(Unit* unit);
// Appends the unit to the group and numbers it. Returns false (and changes nothing) when the
// group is null or already holds all 100 unit numbers.
bool add_unit_to_group(Unit* unit, Group* group);
void add_plane_to_unit(PlaneRec* plane, Unit* unit);
void re_sort_unit_list();
void re_sort_group_list();
// Bulk building (the scenario loader): append_*_to_list puts a record at the tail of its master
// list without regard to its key, and sort_*_list then sorts the list once, stably by Lat. The
// order is the one that adding the same records in turn with add_*_to_list gives, in
// O(n log n) instead of O(n^2).
void append_group_to_list(Group* group);
void append_unit_to_list(Unit* unit);
void sort_group_list();
void sort_unit_list();

// --- Destructors -----------------------------------------------------------------------------------
void free_Unit(Unit* unit);
void free_Group(Group* group);
void free_PlaneRec(PlaneRec** head, PlaneRec* plane);
void free_AirRec(AirRec* air);
void free_URegion(URegion* region);
void free_MissileRec(MissileRec* missile);
void free_SeavaneEvent(SeavaneEvent** head, SeavaneEvent* event);
void del_PlaneRec_list(PlaneRec* first);
void del_MntRec_list(MntRec* first);
void del_MagRec_list(MagRec* first);
void del_PathRec_list(PathRec* first);
void del_SeavaneEvent_list(SeavaneEvent* first);
void del_Group_effects(Group* group, uint8_t type);  // type 255: all types
void del_Unit_effects(Unit* unit, uint8_t type);
void free_TargetedMissiles(Unit* target, Unit* skip);

// --- Lookups and queries ---------------------------------------------------------------------------
Group* IdtoGroupPtr(const char* id);     // the two bytes at id
Unit* IdtoUnitPtr(Group* group, uint8_t number);
int16_t IsValidGroup(const Group* group);
bool is_sinking(const Unit* unit);
void get_maxspeed_group(Group* group);
// Gives a group its id letters; null resets the counters. Returns false (id left empty) when
// the side has no free pair left or is not 0 or 1.
bool assign_group_id(Group* group);

// --- Group geometry --------------------------------------------------------------------------------
void ResetUnitOffsets(Unit* unit);
void ResetGroupCenter(Group* group);
Unit* UpdateUnitPosition(Unit* unit);
