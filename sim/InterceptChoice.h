// The player's air intercept choice: candidates of airborne aircraft against contacts, and the
// orders given to the aircraft the player marked.
#pragma once

#include <cstdint>

struct Unit;

// One candidate: an interceptor and the contact (the first one of its group) it can reach.
struct InterceptScrollRec {
  InterceptScrollRec* next = nullptr;
  Unit* contact = nullptr;
  Unit* interceptor = nullptr;
  int16_t range = 0;   // whole nm, the lowest over the contact group's units
  uint8_t shown = 1;   // listed in the dialog now
  uint8_t selected = 0;
};

// Candidates in ascending range; at most one for each interceptor and contact group.
extern InterceptScrollRec* InterceptRecList;

// Gathers the candidates against the new contacts (newContacts nonzero) or against
// TarGroupPtr (0); returns the pairs that qualified. Without candidates against TarGroupPtr the
// player is told so.
int16_t InitIntercept(uint8_t newContacts);
// Adds the candidates against one contact; returns the pairs that qualified.
int16_t CheckInterceptUnit(Unit* contact);
void AddInterceptScrollRec(Unit* contact, Unit* interceptor, int16_t rangeNm);
// Frees the candidate list.
void DelInterceptScrollRecList();
// Sends the groups of the shown and marked candidates against TarGroupPtr: an air group once,
// a patrol aircraft of a formation split off into a group of its own first.
void SendMarkedInterceptors();
