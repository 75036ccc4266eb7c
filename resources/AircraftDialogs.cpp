// Dialog templates of the aircraft orders: the loadout report (111), the aircraft transfer count
// (135), the patrol point (144), the destination type (145), the repeat air operation (146), Ready
// Aircraft (156) and Launch Aircraft (157).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
constexpr DWORD kListView = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | kTab;

const DialogItem k111[] = {
    {"STATIC", -1, "&Loadouts:", 6, 6, 229, 8, SS_LEFT},
    {WC_LISTVIEW, 1044, "", 6, 16, 229, 62, kListView},
    {"STATIC", -1, "A&mmunition:", 6, 84, 229, 8, SS_LEFT},
    {WC_LISTVIEW, 1043, "", 6, 94, 229, 84, kListView},
    {"BUTTON", 1, "OK", 241, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 241, 23, 50, 14, kButton},
};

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
    {111, "-title-", kModal, 0, 0, 297, 184, nullptr, nullptr, 0, k111, std::size(k111)},
    {135, "Aircraft Transfer", kModal, 0, 0, 185, 43, nullptr, nullptr, 0, k135, std::size(k135)},
};

}  // namespace

void RegisterAircraftDialogs() { RegisterDialogTemplates(kAircraftTemplates, std::size(kAircraftTemplates)); }
