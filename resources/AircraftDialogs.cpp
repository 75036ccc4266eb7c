// Dialog templates of the aircraft orders: the aircraft transfer count (135).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;

const DialogItem k135[] = {
    {"STATIC", -1, "Available aircraft:", 6, 8, 66, 8, SS_LEFT},
    {"STATIC", 3, "", 74, 8, 30, 8, SS_LEFT | SS_NOPREFIX},
    {"STATIC", 4, "", 6, 25, 66, 8, SS_LEFT | SS_NOPREFIX},
    {"EDIT", 5, "", 74, 23, 36, 12, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kTab},
    {UPDOWN_CLASS, 15, "", 110, 23, 10, 12, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS},
    {"BUTTON", 1, "OK", 129, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 129, 23, 50, 14, kButton},
};

const DialogTemplate kAircraftTemplates[] = {
    {135, "Aircraft Transfer", kModal, 0, 0, 185, 43, nullptr, nullptr, 0, k135, std::size(k135)},
};

}  // namespace

void RegisterAircraftDialogs() { RegisterDialogTemplates(kAircraftTemplates, std::size(kAircraftTemplates)); }
