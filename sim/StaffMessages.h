// Staff messages: the button sets of the staff dialog by mode word, the answer the computer's
// side takes without a dialog, and the report of new contacts with its sound.
#pragma once

#include <cstdint>
#include <string>

struct Group;
struct Unit;

extern Group* TarGroupPtr;        // target group of the current choice (intercept, picker)
extern uint8_t DoMovementOrders;  // set by a staff message's Orders button
extern uint8_t fDefaultClose;     // set around a Staff call to make Cancel the default button
extern uint8_t WantMenuBar;       // the menu bar is wanted (shown again after a hide)

// Buttons of the staff dialog.
enum class StaffButton : uint8_t { None, Ok, Cancel, Third };

// The button set of a mode word: labels of OK, Cancel and the third button (null = hidden),
// the button pressed in unattended mode, the effect looped while the dialog is up (-1 none),
// and whether OK is a "1:1 Time" button.
struct StaffButtonSet {
  uint16_t bit;                   // the button-set bit the mode was read as (0: none)
  const char* ok;
  const char* cancel;
  const char* third;
  StaffButton automatic;
  int16_t loopSound;
  bool realTime;
};
// The first button-set bit present in the order 1, 0x10, 2, 4, 8, 0x40, 0x80, 0x20, 0x100.
StaffButtonSet StaffButtonsFor(uint16_t mode);
inline constexpr uint16_t kStaffShowBit = 0x200;    // "Sho&w..." button
inline constexpr uint16_t kStaffSelectBit = 0x400;  // "Selec&t..." button

// The answer of a staff question put to the computer's side: the button of the unattended
// table, taken at once and without the dialog's side effects (a mode with no automatic button
// takes OK). OK gives the mode word, Cancel 0, the third button -1.
int16_t StaffRuleAnswer(uint16_t mode);
// Asks the player when the asking side is the player's, else answers by the rule above.
int16_t StaffAsk(uint8_t askingSide, uint16_t mode, uint16_t picture, const char* text, Unit* unit);

// The text of the new-contact report of NewContactList ("" when it has no record with a
// target), and the contact sound of the highest class met (-1 when none): missile 15,
// radar 19, active sonar 17, passive 16, visual 18.
std::string NewContactText(int16_t* sound);
// Reports and empties NewContactList (end of the detection sweep, after an attack event).
void NewContactScroll();
// Offers an air intercept against each new contact group.
void HandleNewContacts();
// Frees every NewContact record and empties the list.
void DelNewContactList();
// The three groups of the player's side nearest to the active group, nearest first; the caller
// clears out[0..2]; slots without a group stay null.
void FindClosestGroups(Group* out[3]);
