/*
 * Turns a staff mode word into dialog buttons or an automatic answer, and reports newly detected
 * contacts to the player. NewContactScroll drives the report: it builds the text and sound from
 * NewContactList, shows the dialog, may pass the list to HandleNewContacts for intercepts, and
 * frees the list last because both earlier steps walk it. Bit 0 of Unit.Flags serves as a scratch
 * mark while the text is built, and TarGroupPtr carries the group being offered for intercept.
 */
#include "sim/StaffMessages.h"

#include <cstdio>

#include "sim/SimulationUpdate.h"
#include "sim/InterceptChoice.h"
#include "sim/Seam.h"
#include "state/Geometry.h"
#include "state/Primitives.h"
#include "state/Options.h"
#include "state/Records.h"
#include "state/DisplayNames.h"

Group* TarGroupPtr = nullptr;
// CheckGroupStaff reads this after a group's message and then clears it, so the request does not
// carry over to the next group.
uint8_t DoMovementOrders = 0;
uint8_t fDefaultClose = 0;
uint8_t WantMenuBar = 0;

namespace {

constexpr const char* kRealTime = "1:1 Time";
constexpr const char* kContinue = "Continue";

// In the order the dialog looks for them.
const StaffButtonSet kButtonSets[] = {
    {0x001, "Close", nullptr, nullptr, StaffButton::Ok, -1, false},
    {0x010, "Status", "Close", nullptr, StaffButton::Cancel, -1, false},
    {0x002, "Yes", "No", nullptr, StaffButton::Ok, -1, false},
    {0x004, kRealTime, kContinue, nullptr, StaffButton::Cancel, -1, true},
    {0x008, kRealTime, kContinue, "&Orders...", StaffButton::Cancel, -1, true},
    {0x040, kRealTime, kContinue, "&Radar On", StaffButton::Third, 19, true},
    {0x080, kRealTime, kContinue, "&Sonar On", StaffButton::Third, 17, true},
    {0x020, "Yes", "No", "&Status", StaffButton::None, -1, false},
    {0x100, kRealTime, kContinue, "&Intercept...", StaffButton::Third, -1, true},
};

// Sound classes of a contact, lowest first; the report plays the highest met.
enum SoundClass { kNoClass, kVisual, kPassive, kActive, kRadar, kMissile };
// Indexed by SoundClass, so its entries must stay in the order of that enum.
constexpr int16_t kClassSound[] = {-1, 18, 16, 17, 19, 15};

// The tests run from the highest class down, so a unit seen both by radar (0x10) and visually
// (0x01) counts as radar. Type 'M' wins whatever the methods are.
SoundClass ContactClass(const Unit* u) {
  const uint16_t m = u->Methods;
  if (u->Type == 'M') return kMissile;
  if (m & 0x10) return kRadar;
  if (m & (0x100 | 0x400 | 0x1000)) return kActive;
  if (m & (0x200 | 0x800 | 0x4000 | 0x2000 | 0x80)) return kPassive;
  if (m & (0x01 | 0x20 | 0x04 | 0x08)) return kVisual;
  return kNoClass;
}

bool IsBase(char type) { return type == 'a' || type == 'b' || type == 'c' || type == 'p'; }

void Append(std::string& s, const char* format, auto... args) {
  // snprintf cuts a longer line to 159 characters; the rest is lost.
  char line[160];
  std::snprintf(line, sizeof line, format, args...);
  s += line;
}

// A walk that showed a dialog stops when the game was changed or ended meanwhile.
bool GameChangedMeanwhile() { return EventBreakFlag || StartOverAgain; }

}  // namespace

StaffButtonSet StaffButtonsFor(uint16_t mode) {
  // Table order decides, not bit value: 0x012 gives the Status set, since 0x010 stands before
  // 0x002. The show and select bits match no row, so 0x604 is read as 0x004.
  for (const StaffButtonSet& set : kButtonSets)
    if (mode & set.bit) return set;
  return {0, "Close", nullptr, nullptr, StaffButton::Ok, -1, false};
}

int16_t StaffRuleAnswer(uint16_t mode) {
  switch (StaffButtonsFor(mode).automatic) {
    case StaffButton::Cancel: return 0;
    case StaffButton::Third: return -1;
    case StaffButton::Ok:
    case StaffButton::None: break;
  }
  // An Ok or None row returns the whole word, extra bits included: 0x602 answers 0x602, while
  // 0x604 answers 0.
  return static_cast<int16_t>(mode);
}

int16_t StaffAsk(uint8_t askingSide, uint16_t mode, uint16_t picture, const char* text, Unit* unit) {
  if (askingSide != FriendlySide) return StaffRuleAnswer(mode);
  return Staff(FriendlySide, mode, picture, text, unit);
}

std::string NewContactText(int16_t* sound) {
  if (sound) *sound = -1;
  // Marks left from earlier would make a new target look already counted, so all are cleared
  // first.
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next) u->Flags &= static_cast<uint8_t>(~1u);
  int total = 0, distinct = 0;
  for (NewContact* c = NewContactList; c; c = c->Next) {
    if (!c->Target) continue;
    ++total;
    // Two detectors reporting one unit give two records but one distinct contact.
    if (!(c->Target->Flags & 1)) {
      c->Target->Flags |= 1;
      ++distinct;
    }
  }
  if (total == 0) return std::string();

  std::string text;
  Append(text, "Sir, we have detected %d new contact%s:\n\n", distinct, distinct < 2 ? "" : "s");
  SoundClass best = kNoClass;
  // Walking the master unit list gives each marked unit one paragraph, with all its detections
  // gathered beneath it.
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    if (!(u->Flags & 1)) continue;
    const SoundClass cls = ContactClass(u);
    if (cls > best) best = cls;
    char desc[128] = {};  // a knowledge level without a text leaves it empty
    text += MakeTargetDescString(desc, u);
    text += "\n";
    for (NewContact* c = NewContactList; c; c = c->Next) {
      if (c->Target != u) continue;
      if (c->Detector) {
        char id[16];
        Append(text, "    from %s %s\n", GetUnitId(c->Detector, id), c->Detector->Name);
      }
      if (c->Known & 1) Append(text, "    at a bearing of %d degrees\n", int(c->Bearing));
      // Range needs all three low bits of Known; a value of 3 prints the bearing alone.
      if ((c->Known & 7) == 7) Append(text, "    and a range of %d nm\n", int(c->Range));
      if ((c->Method & 0x20) && IsBase(u->Type)) {
        text += "    IS USING ACTIVE RADAR\n";
      } else if (const char* label = GetSensorLabel(c->Method, FriendlySide)) {
        Append(text, "    Method: %s\n", label);
      }
    }
    u->Flags &= static_cast<uint8_t>(~1u);
  }
  if (sound) *sound = kClassSound[best];
  return text;
}

void NewContactScroll() {
  if (!NewContactList) return;
  int16_t sound = -1;
  const std::string text = NewContactText(&sound);
  if (!text.empty() && !StaffFunctions[0]) {
    // The first record may have no target, so the dialog gets the first one that has.
    Unit* first = NewContactList->Target;
    for (NewContact* c = NewContactList; c && !first; c = c->Next) first = c->Target;
    if (sound >= 0) PlayContinuousSound(sound);
    DisplayOp(nullptr, 1);
    // InitIntercept runs only when StaffFunctions[6] is on; if either is zero, the plain report is
    // shown instead.
    if (StaffFunctions[6] && InitIntercept(1)) {
      // In 0x700 only bit 0x100 selects a button set, the one with Intercept as third button,
      // which answers -1.
      if (Staff(FriendlySide, 0x700, 0, text.c_str(), first) == -1) {
        HandleNewContacts();
        RedrawEntireScreen();
      } else {
        CleanUpAfterStaff();
      }
      DelInterceptScrollRecList();
    } else {
      Staff(FriendlySide, 0x604, 0, text.c_str(), first);
      CleanUpAfterStaff();
    }
  }
  // Reached even when the text was empty or the report switched off, so old contacts never pile
  // up.
  DelNewContactList();
}

void HandleNewContacts() {
  TarGroupPtr = nullptr;
  bool ordered = false;
  for (NewContact* c = NewContactList; c; c = c->Next) {
    if (!c->Target || !IsValidPtr(c->Target)) continue;
    Group* g = c->Target->Group;
    // Successive records of the group in TarGroupPtr are skipped, so several units of one group in
    // a row bring one offer.
    if (!g || g == TarGroupPtr || g->Type == 'T') continue;
    if (g->Type == 'M' && g->Units && g->Units->AirState >= 8) continue;
    TarGroupPtr = g;
    if (HandleIntercept(0, 1)) ordered = true;
    // Leaves only the loop: an intercept already ordered still brings the menu bar back below.
    if (GameChangedMeanwhile()) break;
  }
  if (ordered) {
    WantMenuBar = 1;
    ShowTheMenuBar();
  }
}

void DelNewContactList() {
  NewContact* c = NewContactList;
  // The head is cleared before any record is freed, so the global never points at freed memory.
  NewContactList = nullptr;
  while (c) {
    NewContact* next = c->Next;
    DisposPtr(c);
    c = next;
  }
}

// Keeps a sorted top three in one pass, shifting farther entries back. Ranges 50, 20, 30 leave 20,
// 30, 50. Without an active group, out is left untouched.
void FindClosestGroups(Group* out[3]) {
  const Group* act = ActGroupPtr;
  if (!act) return;
  int32_t best[3] = {0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF};
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    if (g->Side != FriendlySide) continue;
    int32_t range = 0;
    // The active group keeps range 0, so it takes part in the ranking itself when it is on the
    // player's side.
    if (g != act) FindRangeBearing(act->Lat, act->Lon, g->Lat, g->Lon, &range, nullptr);
    // Strict comparison: at equal range the group met earlier in the list keeps its place.
    if (range < best[0]) {
      best[2] = best[1], out[2] = out[1];
      best[1] = best[0], out[1] = out[0];
      best[0] = range, out[0] = g;
    } else if (range < best[1]) {
      best[2] = best[1], out[2] = out[1];
      best[1] = range, out[1] = g;
    } else if (range < best[2]) {
      best[2] = range, out[2] = g;
    }
  }
}
