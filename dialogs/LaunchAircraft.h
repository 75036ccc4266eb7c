// Launch Aircraft: the destination type (template 145), the target from the group picker or a
// patrol point on the Group map (select mode 144), the aircraft that go (template 157, with fuel
// range and runway checks), the launch-air event and the repeated air operation (template 146).
// Given a launch order of the path editor, the dialogs start from it and rewrite its payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/ReadyAircraft.h"
#include "platform/Win.h"

struct Group;
struct SeavaneEvent;

// One line of the launching group: aircraft of one batch with one loadout.
struct StrikeAsset {
  PlaneAlloc* source = nullptr;
  uint16_t loadout = 0xFFFF;
  uint8_t spare = 0;
  uint8_t count = 0;
  StrikeAsset* next = nullptr;
};

// Kinds of a launch (transfer_type): also the count dialog's kind when moving aircraft in.
enum : int { kLaunchAttack = 0, kLaunchPatrol = 2, kLaunchFerry = 3 };

extern uint8_t SelectPatrolPoint;  // set while the patrol point is being chosen
extern int16_t base_runway;        // longest runway of the ferry destination
extern int16_t cLaunchType;        // the launch type HandleLaunch was given

// The asset of the entry with the entry's present loadout, or a new one with 0 aircraft put at
// the head of the list.
StrikeAsset* FindMatchingAsset(PlaneAlloc* entry, StrikeAsset** list);
StrikeAsset* GetStrikeAsset(StrikeAsset* list, int row);
void FreeStrike(StrikeAsset* list);
// Rows of the launching group: count, batch name and the loadout's role name.
std::vector<std::string> StrikeRows(const StrikeAsset* list);

// Half the longest range (distance units) of the aircraft carried by the group's ships and
// bases: that range in nm times 3105.
int32_t FindBaseAirRange(Group* group);
// Whether a patrol point lies strictly inside the radius (distance units) round the group.
bool PatrolPointAccepted(const Group* group, int32_t lat, int32_t lon, int32_t radius);
// The point a patrol order of the path editor presets: only a patrol record inside the radius.
bool PatrolPreset(SeavaneEvent* edited, const Group* group, int32_t radius, int32_t* lat, int32_t* lon);

// What the dialog works with: the target distance and the fuel range needed (whole nm) and the
// kind of launch, from the launch point to the target group or the patrol point.
struct LaunchRanges {
  int32_t range = 0;
  int32_t needed = 0;
  int kind = kLaunchPatrol;
};
LaunchRanges FindLaunchRanges(const Group* active, const Group* target, int32_t fromLat, int32_t fromLon,
                              int32_t pointLat, int32_t pointLon);
// The three texts of the dialog (mission; target range and fuel range, empty when none is
// needed).
struct LaunchTexts {
  std::string mission, range, fuel;
};
LaunchTexts MakeLaunchTexts(const Group* target, const LaunchRanges& r);

// Moving aircraft into the strike: the refusal, if any.
enum class MoveRefusal { None, RunwayTooShort, NotEnoughFuel, NoInflightRefueling };
// True when the tankers (role-2 loadouts) of the strike can give the others the fuel they lack
// for range nm: sum of tanker range x count against the sum of the shortfalls x count.
bool HaveRefuelResources(PlaneAlloc* planes, StrikeAsset* strike, int32_t range);
// The runway test of a ferry, before any count is asked.
bool RunwayTooShort(const PlaneAlloc* entry, int kind, int16_t runway);
// Moves n aircraft of the entry into the strike; a move whose aircraft lack the fuel range is
// undone and its refusal returned.
MoveRefusal MoveIntoStrike(PlaneAlloc* entry, int n, StrikeAsset** strike, PlaneAlloc* planes,
                           const LaunchRanges& ranges);
// Moves n aircraft of the asset back to their batch (the asset deleted at 0).
void MoveOutOfStrike(StrikeAsset* asset, int n, StrikeAsset** strike);
// The refusal's message box text ("Sir, these planes ..." or "... helos ...").
std::string RefusalText(MoveRefusal refusal, uint16_t plane);

// The launch list (type 3) of the strike against a target group, or to the patrol point.
uint8_t* MakeLaunchList(const StrikeAsset* strike, const Group* target, int32_t lat, int32_t lon);
// The strike rebuilt from an edited launch order; *shortOfRange set when aircraft that matched
// lacked the needed range.
StrikeAsset* CreateStrikeFromEvent(SeavaneEvent* event, PlaneAlloc* planes, int32_t needed, bool* shortOfRange);
// Posts the launch list (a countdown of 1 s) or makes it the edited event's payload; nothing
// without aircraft. The event that holds the list, or null.
SeavaneEvent* LaunchPlanes(StrikeAsset* strike, Group* target, SeavaneEvent* edited);
// Interval and variance of a "Continuous" repeat for one asset: hours of flight on its range.
uint16_t ContinuousInterval(uint16_t plane, uint16_t loadout);
// Posts the repeat list (type 29); the first record's interval and variance set the delay.
SeavaneEvent* MakeRepeatAirOps(StrikeAsset* strike, Group* target, uint16_t interval, uint16_t variance);

// The repeat dialog's reading of its fields: "Continuous" gives 0xFFFF for both; typed values are
// clamped to 0..120 hours and 0..360 minutes, a field that is not a number is 0.
void RepeatValues(bool continuous, const char* intervalText, const char* varianceText, uint16_t* interval,
                  uint16_t* variance);
// The destination proposed for an edited launch order (radio 1189 attack, 1190 ferry, 1191
// patrol) and the group to preselect in the picker (none when its id no longer resolves).
struct DestinationProposal {
  int radio = 1189;
  Group* remembered = nullptr;
};
DestinationProposal ProposeDestination(SeavaneEvent* edited, const Group* active);

int16_t HandleDialog44(SeavaneEvent** edited);
int16_t HandleLaunch(int16_t type, SeavaneEvent** edited);
int16_t SelectPatrolLocation(SeavaneEvent* edited);
int HandleDialog49(HWND owner, uint16_t* interval, uint16_t* variance);
