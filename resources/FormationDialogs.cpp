// Dialog templates of the formation editor (153) and its zone radii (154).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The select mode: the program's small dialog class, shown as soon as it is made.
constexpr DWORD kSelect = WS_POPUP | WS_CAPTION | WS_VISIBLE;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
constexpr DWORD kNumber = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kTab;

const DialogItem k153[] = {
    {"LISTBOX", 9, "", 6, 6, 87, 104, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab},
    // The two buttons acting on the list and the picture, under the list: their texts are long.
    {"BUTTON", 4, "Set Air &Patrol...", 6, 114, 70, 14, kButton},
    {"BUTTON", 3, "Change &Zone Sizes", 79, 114, 70, 14, kButton},
    {"STATIC", 8, "", 6, 134, 143, 48, SS_LEFT | SS_NOPREFIX},
    {"BUTTON", 1, "&Execute", 99, 6, 50, 14, kDefault},
    {"BUTTON", 2, "&Cancel", 99, 23, 50, 14, kButton},
};

const DialogItem k154[] = {
    {"STATIC", -1, "Zone 1:", 6, 8, 28, 8, SS_LEFT},
    {"EDIT", 3, "", 36, 6, 30, 12, kNumber},
    {"STATIC", -1, "nm", 70, 8, 14, 8, SS_LEFT},
    {"STATIC", -1, "Zone 2:", 6, 25, 28, 8, SS_LEFT},
    {"EDIT", 6, "", 36, 23, 30, 12, kNumber},
    {"STATIC", -1, "nm", 70, 25, 14, 8, SS_LEFT},
    {"STATIC", -1, "Zone 3:", 6, 42, 28, 8, SS_LEFT},
    {"EDIT", 9, "", 36, 40, 30, 12, kNumber},
    {"STATIC", -1, "nm", 70, 42, 14, 8, SS_LEFT},
    {"STATIC", -1, "Zone 4:", 6, 59, 28, 8, SS_LEFT},
    {"EDIT", 12, "", 36, 57, 30, 12, kNumber},
    {"STATIC", -1, "nm", 70, 59, 14, 8, SS_LEFT},
    {"BUTTON", 1, "OK", 90, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 90, 23, 50, 14, kButton},
};

const DialogTemplate kFormationTemplates[] = {
    {153, "Formation Editor", kSelect, 0, 0, 155, 188, nullptr, nullptr, 0, k153, std::size(k153)},
    {154, "Set Zone Radius", kModal, 0, 0, 146, 75, nullptr, nullptr, 0, k154, std::size(k154)},
};

}  // namespace

void RegisterFormationDialogs() { RegisterDialogTemplates(kFormationTemplates, std::size(kFormationTemplates)); }
