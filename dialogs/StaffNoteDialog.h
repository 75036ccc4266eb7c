// "Enter Staff Note" (template 126): a reminder the staff reads out after a time, posted as a
// staff-note order (type 14) of the active group or written into the edited order.
#pragma once

#include <cstdint>

struct Group;
struct SeavaneEvent;

enum : int { kStaffNoteField = 1138 };
inline constexpr uint32_t kStaffNoteSize = 64;  // the payload: up to 63 characters and the end
inline constexpr int kStaffNoteLength = 63;

// The note's payload block: the first 63 characters of the text, zero-filled to 64 bytes.
uint8_t* NewStaffNote(const char* text);
// Gives the note: the edited order gets the time (a countdown) and the text; without one, a new
// note is posted for the group (none: a note of no group), as a countdown of seconds.
void GiveStaffNote(Group* group, SeavaneEvent* edited, const char* text, uint32_t seconds);

// Runs the dialog for the active group (edited: the order of a path point, or null); 1 after OK,
// whether or not the time was given, 0 after Cancel.
int32_t HandleDialog17(SeavaneEvent* edited);
