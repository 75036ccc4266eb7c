/*
 * Lets the player type a staff note and pick its delay, then turns both into an event.
 * HandleDialog17 parks the order being edited in edit_event, the dialog procedure fills the field
 * from it, and OK asks HandleDialog26 for the time before GiveStaffNote rewrites that order or
 * posts a new one. The order and the time live in file-level variables, so only one opening can be
 * in progress.
 */
#include "dialogs/StaffNoteDialog.h"

#include <cstring>

#include "dialogs/EventTimeDialog.h"
#include "shell/DialogHelpers.h"
#include "shell/GameSetup.h"
#include "shell/MainWindows.h"
#include "sim/EventQueue.h"
#include "state/Primitives.h"
#include "state/Records.h"

namespace {

// Kept between openings: the order being edited and its time.
SeavaneEvent* edit_event;
uint32_t delta_time;

INT_PTR Dialog17Dlg(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CenterDialog(dlg);
      HWND field = GetDlgItem(dlg, kStaffNoteField);
      SendMessage(field, EM_LIMITTEXT, kStaffNoteLength, 0);
      delta_time = 0;
      if (edit_event) {
        const EventData d = SeavaneEventData(edit_event);
        char text[kStaffNoteLength + 1] = {};
        // Stops at the payload's end, at 63 characters or at the first NUL, whichever comes first;
        // the zeroed array then supplies the terminator.
        for (uint32_t i = 0; d.data && i < d.len && i < uint32_t(kStaffNoteLength) && d.data[i]; ++i)
          text[i] = char(d.data[i]);
        SetWindowText(field, text);
        // A negative time is offered as 0, since delta_time is unsigned and would otherwise turn
        // it into a huge delay.
        delta_time = uint32_t(edit_event->Time < 0 ? 0 : edit_event->Time);
      }
      SetFocus(field);
      SendMessage(field, EM_SETSEL, 0, -1);
      // FALSE tells Windows to keep the focus set by hand above; TRUE would give it to the first
      // control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          char text[kStaffNoteLength + 1] = {};
          GetDlgItemText(dlg, kStaffNoteField, text, sizeof text);
          uint8_t variation = 0;
          // The note is given only when the time dialog reports success.
          if (HandleDialog26(kTimeForGroup, "Get Staff Note Time", &delta_time, &variation)) {
            if (variation) delta_time = VariedEventTime(delta_time, variation, AbsL(Random()));
            GiveStaffNote(ActGroupPtr, edit_event, text, delta_time);
          }
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

uint8_t* NewStaffNote(const char* text) {
  const EventData d = NewPayload(kStaffNoteSize);
  if (!d.data) return nullptr;
  const size_t n = text ? strnlen(text, kStaffNoteLength) : 0;
  std::memcpy(d.data, text, n);
  return d.data;
}

void GiveStaffNote(Group* group, SeavaneEvent* edited, const char* text, uint32_t seconds) {
  if (edited) {
    edited->Time = int32_t(seconds);
    // Keeps the type bits, sets the countdown bit and drops every other flag the order had.
    edited->Flags = uint8_t((edited->Flags & kEventTypeMask) | kEventCountdown);
    set_SeavaneEvent_data(edited, NewStaffNote(text));
    return;
  }
  PostSeavaneEvent(group, int8_t(kWholeGroup), kEvStaffNote, NewStaffNote(text), kEventCountdown, seconds);
}

int32_t HandleDialog17(SeavaneEvent* edited) {
  edit_event = edited;
  const INT_PTR r = DialogBoxParam(hInst, MAKEINTRESOURCE(126), hwndFullScreen, Dialog17Dlg, 0);
  edit_event = nullptr;
  // Only OK yields 1; Cancel and a failed DialogBoxParam (0 or -1) both come back as 0.
  return r == 1 ? 1 : 0;
}
