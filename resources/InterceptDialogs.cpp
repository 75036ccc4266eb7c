// Dialog template of the air intercept choice (159).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_TABSTOP;

// Rows run in Tab order. Ids 1 and 2 are IDOK and IDCANCEL, so Enter and Escape reach the dialog
// as those two buttons.
const DialogItem k159[] = {
    {"STATIC", 1247, "", 6, 6, 203, 9, SS_LEFT | SS_NOPREFIX},
    {WC_LISTVIEW, 1245, "", 6, 16, 249, 137, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | kTab},
    {"BUTTON", 1, "OK", 259, 6, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | kTab},
    {"BUTTON", 2, "Cancel", 259, 23, 50, 14, BS_PUSHBUTTON | kTab},
    {"BUTTON", 1246, "&Intercept", 259, 40, 50, 14, BS_PUSHBUTTON | kTab},
};

// The width leaves a margin of 6 right of the buttons: 259 + 50 + 6 = 315. std::size follows the
// item array when rows are added.
const DialogTemplate kInterceptTemplates[] = {
    {159, "Air Intercept", kModal, 0, 0, 315, 154, nullptr, nullptr, 0, k159, std::size(k159)},
};

}  // namespace

void RegisterInterceptDialogs() { RegisterDialogTemplates(kInterceptTemplates, std::size(kInterceptTemplates)); }
