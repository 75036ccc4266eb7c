// Dialog templates of the movement orders and their helpers: the staff note (126), the group
// speed (133), the altitude and speed (136), the depth and speed (138), the range and bearing
// calculator (139), the event time (140) and the path editor (155).
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

// There is no WS_VISIBLE here, because a modal DialogBox call shows the window itself. A modeless
// dialog made with this style would stay hidden until it is shown.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The path editor: the program's small dialog class, shown as soon as it is made.
// The path editor: a bordered pop-up of the program's small dialog class, which draws its caption
// in the top rows of the client area.
constexpr DWORD kEditor = WS_POPUP | WS_BORDER | WS_VISIBLE;
// Tab visits the controls in the order of their rows, not by their position on screen, so moving a
// row changes the keyboard order.
constexpr DWORD kTab = WS_TABSTOP;
// WS_GROUP opens a new radio group, which lasts until the next control with WS_GROUP. Checking one
// button clears the others of its group only.
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
// Carries no WS_GROUP, since that would cut the button off from the ones above it and allow two
// choices at once. The arrow keys reach it from the group's tab stop.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// WS_GROUP on the OK button also closes the radio group in the rows before it.
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_GROUP | kTab;
constexpr DWORD kButton = BS_PUSHBUTTON | kTab;
// ES_NUMBER limits typing to digits, so no minus sign or decimal point can be typed. It sets no
// upper limit; a range has to be checked when the value is read.
constexpr DWORD kNumber = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | kTab;
// Without UDS_AUTOBUDDY the arrows belong to no edit field until one is attached with
// UDM_SETBUDDY. UDS_NOTHOUSANDS makes the control write 1200 and not 1,200, so the text can be
// read back as a plain number.
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
// An ampersand in a label marks its Alt key, and pressing it moves the focus to the next control
// that can take it. A label must therefore stand directly before its field.
constexpr DWORD kLabel = SS_LEFT;
// For text filled in at run time: SS_NOPREFIX shows an ampersand in it as it is and does not turn
// it into an underline.
constexpr DWORD kText = SS_LEFT | SS_NOPREFIX;

// Alt+N lands in edit field 1138 because the label is the row before it. Id 1138 also belongs to a
// check box of dialog 125, so control ids are unique only within one dialog.
const DialogItem k126[] = {
    {"STATIC", -1, "&Note:", 6, 8, 24, 8, kLabel},
    {"EDIT", 1138, "", 32, 6, 170, 12, ES_AUTOHSCROLL | WS_BORDER | kTab},
    {"BUTTON", 1, "OK", 208, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 208, 23, 50, 14, kButton},
};

// The spin control starts at x 68, where the edit field ends (38 + 30). Radios 1156 to 1159 form
// one group, from the WS_GROUP of Stop to that of OK.
const DialogItem k133[] = {
    {"STATIC", -1, "Group:", 6, 8, 30, 8, kLabel},
    {"STATIC", 1154, "", 38, 8, 40, 8, kText},
    {"STATIC", -1, "&Speed:", 6, 22, 30, 8, kLabel},
    {"EDIT", 1203, "", 38, 20, 30, 12, kNumber},
    {UPDOWN_CLASS, 101, "", 68, 20, 10, 12, kSpin},
    {"STATIC", -1, "kts", 80, 22, 14, 8, kLabel},
    {"BUTTON", -1, "Speed", 6, 38, 84, 62, BS_GROUPBOX},
    {"BUTTON", 1156, "S&top", 12, 50, 72, 10, kRadioFirst},
    {"BUTTON", 1157, "&Creep", 12, 62, 72, 10, kRadio},
    {"BUTTON", 1158, "C&ruise", 12, 74, 72, 10, kRadio},
    {"BUTTON", 1159, "&Max Group", 12, 86, 72, 10, kRadio},
    {"BUTTON", 1, "OK", 96, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 96, 23, 50, 14, kButton},
};

// Two independent choices: speed is 7 to 10 and altitude 12 to 16, with 11 left out. The WS_GROUP
// on 12 separates them; without it, picking an altitude would clear the speed. Unlike dialogs 133
// and 138, the speed field here has no spin control.
const DialogItem k136[] = {
    {"STATIC", -1, "Group:", 6, 8, 30, 8, kLabel},
    {"STATIC", 3, "", 38, 8, 40, 8, kText},
    {"STATIC", -1, "&Speed:", 6, 22, 30, 8, kLabel},
    {"EDIT", 5, "", 38, 20, 30, 12, kNumber},
    {"STATIC", -1, "kts", 70, 22, 14, 8, kLabel},
    {"BUTTON", -1, "Speed", 6, 38, 70, 62, BS_GROUPBOX},
    {"BUTTON", 7, "&Loiter", 12, 50, 58, 10, kRadioFirst},
    {"BUTTON", 8, "&Cruise", 12, 62, 58, 10, kRadio},
    {"BUTTON", 9, "&Military", 12, 74, 58, 10, kRadio},
    {"BUTTON", 10, "After&burner", 12, 86, 58, 10, kRadio},
    {"BUTTON", -1, "Altitude", 82, 38, 70, 74, BS_GROUPBOX},
    {"BUTTON", 12, "VLow", 88, 50, 58, 10, kRadioFirst},
    {"BUTTON", 13, "Low", 88, 62, 58, 10, kRadio},
    {"BUTTON", 14, "Medium", 88, 74, 58, 10, kRadio},
    {"BUTTON", 15, "High", 88, 86, 58, 10, kRadio},
    {"BUTTON", 16, "VHigh", 88, 98, 58, 10, kRadio},
    {"BUTTON", 1, "OK", 158, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 158, 23, 50, 14, kButton},
};

// The speed ids match those of dialog 136, but the second group does not: depth runs from 11 to
// 16, so 12 is Peri here and VLow there. Code serving both dialogs must not share that mapping. A
// group box is 12 high per radio plus 14, so six depths give 86 and four speeds give 62.
const DialogItem k138[] = {
    {"STATIC", -1, "Group:", 6, 8, 30, 8, kLabel},
    {"STATIC", 3, "", 38, 8, 40, 8, kText},
    {"STATIC", -1, "&Speed:", 6, 22, 30, 8, kLabel},
    {"EDIT", 5, "", 38, 20, 30, 12, kNumber},
    {UPDOWN_CLASS, 101, "", 68, 20, 10, 12, kSpin},
    {"STATIC", -1, "kts", 80, 22, 14, 8, kLabel},
    {"BUTTON", -1, "Speed", 6, 38, 70, 62, BS_GROUPBOX},
    {"BUTTON", 7, "Stop", 12, 50, 58, 10, kRadioFirst},
    {"BUTTON", 8, "Creep", 12, 62, 58, 10, kRadio},
    {"BUTTON", 9, "Cruise", 12, 74, 58, 10, kRadio},
    {"BUTTON", 10, "Max Group", 12, 86, 58, 10, kRadio},
    {"BUTTON", -1, "Depth", 82, 38, 70, 86, BS_GROUPBOX},
    {"BUTTON", 11, "Surf", 88, 50, 58, 10, kRadioFirst},
    {"BUTTON", 12, "Peri", 88, 62, 58, 10, kRadio},
    {"BUTTON", 13, "Shallow", 88, 74, 58, 10, kRadio},
    {"BUTTON", 14, "Inter", 88, 86, 58, 10, kRadio},
    {"BUTTON", 15, "Deep", 88, 98, 58, 10, kRadio},
    {"BUTTON", 16, "VDeep", 88, 110, 58, 10, kRadio},
    {"BUTTON", 1, "OK", 158, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 158, 23, 50, 14, kButton},
};

// Recalc is the default button; Close (and Escape) end the calculator.
const DialogItem k139[] = {
    {"STATIC", 3, "From Group %s to Group %s", 6, 6, 140, 8, kText},
    {"STATIC", -1, "Range:", 6, 20, 40, 8, kLabel},
    {"STATIC", 15, "%d nm", 48, 20, 60, 8, kText},
    {"STATIC", -1, "Bearing:", 6, 32, 40, 8, kLabel},
    {"STATIC", 7, "%d degrees", 48, 32, 60, 8, kText},
    {"STATIC", -1, "&Time:", 6, 48, 40, 8, kLabel},
    {"EDIT", 10, "", 48, 46, 24, 12, kNumber},
    {"STATIC", -1, "h", 74, 48, 8, 8, kLabel},
    {"EDIT", 12, "", 84, 46, 24, 12, kNumber},
    {"STATIC", -1, "min", 110, 48, 16, 8, kLabel},
    {"STATIC", -1, "&Speed:", 6, 64, 40, 8, kLabel},
    {"EDIT", 18, "", 48, 62, 30, 12, kNumber},
    {"STATIC", -1, "kts", 80, 64, 16, 8, kLabel},
    {"BUTTON", 1, "Recalc", 152, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Close", 152, 23, 50, 14, kButton},
};

// Each spin control has the id of its edit field plus 10: 5 and 15, 7 and 17, 9 and 19, 12 and 22.
// The group label has an id of its own, 1182, and not -1, so that code can address it as well as
// its value 1183.
const DialogItem k140[] = {
    {"STATIC", 3, "", 6, 6, 140, 8, kText},
    {"STATIC", 1182, " Group:", 6, 20, 30, 8, kLabel},
    {"STATIC", 1183, "", 38, 20, 60, 8, kText},
    {"STATIC", -1, "&Hours:", 6, 36, 44, 8, kLabel},
    {"EDIT", 5, "", 52, 34, 28, 12, kNumber},
    {UPDOWN_CLASS, 15, "", 80, 34, 10, 12, kSpin},
    {"STATIC", -1, "&Minutes:", 6, 52, 44, 8, kLabel},
    {"EDIT", 7, "", 52, 50, 28, 12, kNumber},
    {UPDOWN_CLASS, 17, "", 80, 50, 10, 12, kSpin},
    {"STATIC", -1, "&Seconds:", 6, 68, 44, 8, kLabel},
    {"EDIT", 9, "", 52, 66, 28, 12, kNumber},
    {UPDOWN_CLASS, 19, "", 80, 66, 10, 12, kSpin},
    {"STATIC", -1, "&Variation %:", 6, 84, 44, 8, kLabel},
    {"EDIT", 12, "", 52, 82, 28, 12, kNumber},
    {UPDOWN_CLASS, 22, "", 80, 82, 10, 12, kSpin},
    {"BUTTON", 1, "OK", 152, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 152, 23, 50, 14, kButton},
};

// The path editor: the path on the left with the marked point's orders, the point commands in
// the middle column, OK and Cancel on the right.
const DialogItem k155[] = {
    {"STATIC", 1216, "", 6, 6, 177, 8, kText},
    {"STATIC", 1230, "", 6, 16, 177, 8, kText},
    {"BUTTON", 1220, "Enter New &Legs", 6, 27, 90, 10, BS_AUTOCHECKBOX | kTab},
    {"STATIC", 1254, "", 6, 39, 177, 16, kText},
    {"STATIC", 1217, "Path Point Order List", 6, 58, 84, 8, kLabel},
    {"STATIC", 1215, "", 92, 58, 91, 8, kText},
    {"LISTBOX", 1214, "", 6, 68, 121, 62, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | kTab},
    {"BUTTON", 1218, "&Edit Order", 133, 68, 50, 14, kButton},
    {"BUTTON", 1219, "&Delete Order", 133, 85, 50, 14, kButton},
    {"BUTTON", 1221, "&Next", 189, 6, 50, 14, kButton},
    {"BUTTON", 1222, "&Prev", 189, 23, 50, 14, kButton},
    {"BUTTON", 1223, "&Insert", 189, 40, 50, 14, kButton},
    {"BUTTON", 1224, "Dele&te", 189, 57, 50, 14, kButton},
    {"BUTTON", 1225, "&Clear", 189, 74, 50, 14, kButton},
    {"BUTTON", 1227, "&Revert", 189, 91, 50, 14, kButton},
    {"BUTTON", 1, "OK", 245, 6, 50, 14, kDefault},
    {"BUTTON", 2, "Cancel", 245, 23, 50, 14, kButton},
};

// A null class name selects the standard dialog class. Template 155 names SEAVANEDLG, and that
// window class must be registered before the path editor is created, or the creation fails. Its
// caption is empty because kEditor has no WS_CAPTION.
const DialogTemplate kOrderTemplates[] = {
    {126, "Enter Staff Note", kModal, 0, 0, 264, 43, nullptr, nullptr, 0, k126, std::size(k126)},
    {133, "Set Speed", kModal, 0, 0, 152, 106, nullptr, nullptr, 0, k133, std::size(k133)},
    {136, "Set Altitude and Speed", kModal, 0, 0, 214, 118, nullptr, nullptr, 0, k136, std::size(k136)},
    {138, "Set Speed and Depth", kModal, 0, 0, 214, 130, nullptr, nullptr, 0, k138, std::size(k138)},
    {139, "Find Range Bearing", kModal, 0, 0, 208, 80, nullptr, nullptr, 0, k139, std::size(k139)},
    {140, "Enter Time Delta for Event", kModal, 0, 0, 208, 100, nullptr, nullptr, 0, k140, std::size(k140)},
    {155, "", kEditor, 0, 0, 301, 142, "SEAVANEDLG", nullptr, 0, k155, std::size(k155)},
};

}  // namespace

// The table and the item arrays it points to have static storage, so those pointers stay valid
// after this call returns.
void RegisterOrderDialogs() { RegisterDialogTemplates(kOrderTemplates, std::size(kOrderTemplates)); }
