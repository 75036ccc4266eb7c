// Dialog template of the split and join orders (158): the active group's units on the left, the
// other group's on the right, the move button between them. The caption is a format the dialog
// fills with "Join" or "Split"; the lists keep the order their rows are inserted in.
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
constexpr DWORD kList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab;

const DialogItem k158[] = {
    {"LISTBOX", 1242, "", 6, 6, 112, 100, kList},
    {"BUTTON", 1244, "&Move >>", 124, 49, 50, 14, kButton},
    {"LISTBOX", 1243, "", 180, 6, 112, 100, kList},
    {"BUTTON", 1, "OK", 298, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 298, 23, 50, 14, kButton},
};

const DialogTemplate kSplitJoinTemplates[] = {
    {158, "%s Group", kModal, 0, 0, 354, 112, nullptr, nullptr, 0, k158, std::size(k158)},
};

}  // namespace

void RegisterSplitJoinDialogs() { RegisterDialogTemplates(kSplitJoinTemplates, std::size(kSplitJoinTemplates)); }
