/*
 * Finds friendly aircraft that can intercept a contact and sends the chosen ones against the
 * target group. InitIntercept flags the candidates first, because CheckInterceptUnit considers
 * flagged units only. Matches go into the global InterceptRecList, which InitIntercept adds to
 * without clearing. SendMarkedInterceptors acts on the records that are both shown and selected,
 * and DelInterceptScrollRecList frees the list.
 */
#include "sim/InterceptChoice.h"

#include "combat/WeaponReach.h"
#include "sim/AirDoctrine.h"
#include "sim/AirOperations.h"
#include "sim/AirPatrols.h"
#include "sim/Doctrine.h"
#include "sim/EventQueue.h"
#include "sim/MovementOrders.h"
#include "sim/Seam.h"
#include "sim/SimulationUpdate.h"
#include "sim/StaffMessages.h"
#include "state/BattlesetDatabase.h"
#include "state/Geometry.h"
#include "state/Measures.h"
#include "state/Options.h"
#include "state/Primitives.h"
#include "state/Records.h"

InterceptScrollRec* InterceptRecList = nullptr;

namespace {

constexpr uint32_t kPatrolState = 5;  // air-patrol order: its state byte
constexpr uint8_t kCandidate = 8;  // Unit.Flags: free to intercept
constexpr int32_t kReachDu = 2484320;  // just under 400 nm

bool IsAir(char t) { return t == 'A' || t == 'H'; }
bool IsBase(char t) { return t == 'a' || t == 'b' || t == 'p' || t == 'c'; }

// Whether the player's group may lend its aircraft: not already sent against something, and
// not a patrol flying home.
bool Eligible(Group* g) {
  if (g->Side != FriendlySide) return false;
  if (IsAir(g->Type)) {
    if (FindOrder(g, nullptr, kEvAirAttack) || FindOrder(g, nullptr, kEvIntercept)) return false;
    if (SeavaneEvent* patrol = FindOrder(g, nullptr, kEvAirPatrol)) {
      uint8_t state = 0;
      // A patrol whose state byte cannot be read does not rule the group out.
      if (data_u8(SeavaneEventData(patrol), kPatrolState, &state) && state == kPatrolGoingHome) return false;
    }
  }
  return true;
}

}  // namespace

// Keeps one record per interceptor and contact group: contacts of the same group at 80 and then 60
// nm leave a single record with range 60.
void AddInterceptScrollRec(Unit* contact, Unit* interceptor, int16_t rangeNm) {
  for (InterceptScrollRec* r = InterceptRecList; r; r = r->next) {
    if (r->interceptor == interceptor && r->contact && r->contact->Group == contact->Group) {
      if (rangeNm < r->range) r->range = rangeNm;
      return;
    }
  }
  auto* rec = new InterceptScrollRec;
  rec->contact = contact;
  rec->interceptor = interceptor;
  rec->range = rangeNm;
  // The new record goes in front of the first one whose range is not smaller, so it precedes an
  // equal range.
  InterceptScrollRec** link = &InterceptRecList;
  while (*link && (*link)->range < rangeNm) link = &(*link)->next;
  rec->next = *link;
  *link = rec;
}

int16_t CheckInterceptUnit(Unit* contact) {
  if (!contact || !IsValidPtr(contact) || contact->Type == 'T' || IsBase(contact->Type)) return 0;
  if (contact->Type == 'M' && contact->AirState >= 8) return 0;
  int16_t n = 0;
  for (Unit* u = Bhead.FirstUnit; u; u = u->Next) {
    if (!(u->Flags & kCandidate) || !u->Air || CheckAirUnitWeapons(u, contact->Type) == 0) continue;
    int32_t range = 0, bearing = 0;
    FindRangeBearing(u->Lat, u->Lon, contact->Lat, contact->Lon, &range, &bearing);
    const int32_t nm = DU_NM(range);
    const uint8_t* ac = PlaneRecord(u->Class);
    const int16_t cruise = ac ? static_cast<int16_t>(annex_u16(ac, 14)) : 0;
    // For a far contact nm may not fit int16_t, but the range limit below then rejects the
    // aircraft whatever t is.
    const int32_t t = TimeToDistance(static_cast<int16_t>(nm), cruise);
    // Fuel must exceed four times the cruise time: with t = 600, more than 2400. The product is
    // taken in 64 bits so that it cannot overflow.
    if (range < kReachDu && u->Air->RefuelFuel > int64_t{4} * t) {
      AddInterceptScrollRec(contact, u, static_cast<int16_t>(nm));
      ++n;
    }
  }
  return n;
}

int16_t InitIntercept(uint8_t newContacts) {
  int16_t n = 0;
  for (Group* g = Bhead.FirstGroup; g; g = g->Next) {
    const bool eligible = Eligible(g);
    for (Unit* u = g->Units; u; u = u->GroupNext) {
      // Cleared on ineligible groups too, so that no mark from an earlier call lets a unit
      // through.
      u->Flags = static_cast<uint8_t>(u->Flags & ~kCandidate);
      if (eligible && IsAir(u->Type) && u->AirState == 0) {
        u->Flags |= kCandidate;
        ++n;
      }
    }
  }
  if (n != 0) {
    // Up to here n counted candidates; from now on it counts matches. Merged records count as
    // well: three aircraft that each reach two contacts of one group give 6, but only three
    // records.
    n = 0;
    if (newContacts) {
      for (NewContact* c = NewContactList; c; c = c->Next) n = static_cast<int16_t>(n + CheckInterceptUnit(c->Target));
    } else if (TarGroupPtr) {
      for (Unit* u = TarGroupPtr->Units; u; u = u->GroupNext)
        if (u->Contact) n = static_cast<int16_t>(n + CheckInterceptUnit(u));
    }
  }
  if (!newContacts && n == 0)
    HandleMessageDialog(nullptr, "OK", nullptr, 0,
                        "Sir, we do not have any aircraft in flight with the range and weapons to intercept this target");
  return n;
}

void DelInterceptScrollRecList() {
  // The head is detached first, so the global never points at a deleted record.
  InterceptScrollRec* r = InterceptRecList;
  InterceptRecList = nullptr;
  while (r) {
    InterceptScrollRec* next = r->next;
    delete r;
    r = next;
  }
}

void SendMarkedInterceptors() {
  for (InterceptScrollRec* r = InterceptRecList; r; r = r->next) {
    if (!r->shown || !r->selected) continue;
    Unit* u = r->interceptor;
    // Checked again for each record, as units and groups may have gone since the list was built or
    // during an earlier attack order.
    if (!IsValidPtr(u) || !IsValidGroup(u->Group) || !IsValidGroup(TarGroupPtr)) continue;
    Group* send = u->Group;
    if (IsAir(send->Type)) {
      // The order goes to the whole air group, so later records of its other aircraft are
      // deselected to keep it from being sent twice.
      for (InterceptScrollRec* later = r->next; later; later = later->next)
        if (IsValidPtr(later->interceptor) && later->interceptor->Group == send) later->selected = 0;
    } else {
      // A patrol aircraft of a formation: its patrol order (unless recalled) starts over and
      // launches a relief.
      for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
        if (e->Group != send || SeavaneEventType(e) != kEvAirPatrol || e->Unit != u->Number) continue;
        // Only a payload byte changes here, so the queue's links stay intact during the walk.
        EventData d = SeavaneEventData(e);
        uint8_t state = 0;
        if (data_u8(d, kPatrolState, &state) && state != kPatrolGoingHome) put_u8(d, kPatrolState, kPatrolLaunch);
      }
      send = MakeAutoPatrolGroup(u);
      if (!send) continue;
    }
    SetAirGroupThrottle(send, 1);
    AirAttacker(send, TarGroupPtr, 0);
    // The attack order may ask the player, who may give the game up meanwhile.
    if (EventBreakFlag || StartOverAgain) return;
  }
}
