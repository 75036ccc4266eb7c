// Dialog templates of the staff messages (128) and the sound options (124).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

// Lays out two modal dialogs as static item arrays and hands them to the template registry in one
// table. The table stores a pointer to each item array and its length from std::size, so an item
// added to a list is counted without another edit.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_TABSTOP;

// Item 1140 is owner-drawn, so its look comes from the dialog's WM_DRAWITEM handling; without a
// tab stop, the Tab key passes it by.
const DialogItem k128[] = {
    {"BUTTON", 1, "OK", 296, 6, 50, 14, BS_DEFPUSHBUTTON | kTab},
    {"BUTTON", 2, "Cancel", 296, 24, 50, 14, BS_PUSHBUTTON | kTab},
    {"BUTTON", 1139, "button 3", 296, 42, 50, 14, BS_PUSHBUTTON | kTab},
    {"BUTTON", 1250, "button4", 296, 60, 50, 14, BS_PUSHBUTTON | kTab},
    {"BUTTON", 1256, "button 5", 296, 78, 50, 14, BS_PUSHBUTTON | kTab},
    {"BUTTON", 1140, "", 4, 6, 162, 120, BS_OWNERDRAW},
    {"EDIT", 1141, "", 170, 6, 120, 120, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | kTab},
};

// The check boxes toggle themselves on a click.
const DialogItem k124[] = {
    {"BUTTON", 1120, "&Sound", 10, 8, 70, 10, BS_AUTOCHECKBOX | kTab},
    {"BUTTON", 1121, "Son&gs", 10, 22, 70, 10, BS_AUTOCHECKBOX | kTab},
    {"BUTTON", 1122, "&Error Beeps", 10, 36, 70, 10, BS_AUTOCHECKBOX | kTab},
    {"BUTTON", 1, "OK", 90, 8, 50, 14, BS_DEFPUSHBUTTON | kTab},
    {"BUTTON", 2, "Cancel", 90, 26, 50, 14, BS_PUSHBUTTON | kTab},
};

const DialogTemplate kStaffTemplates[] = {
    {128, "Staff Message", kModal, 0, 0, 353, 135, nullptr, nullptr, 0, k128, std::size(k128)},
    {124, "Sound Options", kModal, 0, 0, 150, 54, nullptr, nullptr, 0, k124, std::size(k124)},
};

}  // namespace

void RegisterStaffDialogs() { RegisterDialogTemplates(kStaffTemplates, std::size(kStaffTemplates)); }
