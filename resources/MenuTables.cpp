/*
 * Holds the menu bar and the keyboard shortcuts as constant tables and hands them to the platform,
 * followed by the dialog templates of the other resource sources. Menu and keyboard meet only in
 * the command ids: the text after a tab in a menu item is just a caption, and the accelerator row
 * with the same id makes the key work. Attack, for example, shows Ctrl+1 and has id 40008, which
 * the accelerator table ties to Ctrl+1 and also to F1. A changed shortcut therefore has to be
 * edited in both tables.
 */
#include "resources/MenuTables.h"

#include "platform/Win.h"

namespace {

// Menu 101: the frame window's menu bar.
const MenuTemplateItem kMenu101[] = {
    {0, MF_POPUP, 0, "&File"},
    {1, 0, 57600, "&New...\tCtrl+N"},
    {1, 0, 57601, "&Open...\tCtrl+O"},
    {1, 0, 57603, "&Save...\tCtrl+S"},
    {1, 0, 40038, "Save &as..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_GRAYED, 40004, "&Load user scenario...\tCtrl+L"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40005, "&Pause...\tCtrl+P"},
    {1, 0, 40006, "S&tatus...\tCtrl+H"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40007, "E&xit...\tCtrl+Q"},
    {0, MF_POPUP, 0, "&Orders"},
    {1, 0, 40008, "&Attack...\tCtrl+1"},
    {1, 0, 40009, "&Set speed group...\tCtrl+2"},
    {1, 0, 40010, "&Enter group course...\tCtrl+3"},
    {1, 0, 40011, "&Formation editor...\tCtrl+4"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40012, "&Ready aircraft...\tCtrl+5"},
    {1, 0, 40013, "&Launch aircraft...\tCtrl+6"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40014, "&Join group...\tCtrl+7"},
    {1, 0, 40015, "Split &group...\tCtrl+8"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40016, "Sens&ors...\tCtrl+9"},
    {1, 0, 40017, "Enter staff &note...\tCtrl+0"},
    {0, MF_POPUP, 0, "&Settings"},
    {1, 0, 40018, "&Time compression...\tCtrl+T"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40019, "Set &range circles...\tCtrl+R"},
    {1, 0, 40020, "&Game icons...\tCtrl+I"},
    {1, 0, 40021, "Set grid &lines...\tCtrl+G"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40022, "Game &options...\tCtrl+K"},
    {1, 0, 40023, "So&und options...\tCtrl+Y"},
    {1, 0, 40024, "Sta&ff options...\tCtrl+M"},
    {0, MF_POPUP, 0, "Re&ports"},
    {1, 0, 40025, "&Show orders...\tCtrl+E"},
    {1, 0, 40026, "&Order of battle...\tCtrl+B"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40027, "&Platform display...\tCtrl+D"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40028, "&Weather report...\tCtrl+W"},
    {0, MF_POPUP, 0, "&Misc"},
    {1, 0, 40029, "&Calc range && bearing...\tCtrl+F"},
    {1, 0, 40030, "&Staff report...\tCtrl+A"},
    {0, MF_POPUP, 0, "&Windows"},
    {1, 0, 40044, "&Cascade"},
    {1, 0, 40046, "&Tile"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40041, "&Group"},
    {1, 0, 40042, "&Unit"},
    {1, 0, 40043, "&Report"},
    {1, 0, 40045, "&Strategic map"},
    {0, MF_POPUP, 0, "&Help"},
    {1, 0, 40031, "&Contents"},
    {1, 0, 40032, "&Search..."},
    {1, 0, 40033, "&About Seavane..."},
    {-1, 0, 0, nullptr},
};

// Accelerator table 164.
const ACCEL kAccel164[] = {
    {BYTE(FVIRTKEY | FCONTROL), WORD('0'), 40017},
    {BYTE(FVIRTKEY | FCONTROL), WORD('1'), 40008},
    {BYTE(FVIRTKEY | FCONTROL), WORD('2'), 40009},
    {BYTE(FVIRTKEY | FCONTROL), WORD('3'), 40010},
    {BYTE(FVIRTKEY | FCONTROL), WORD('4'), 40011},
    {BYTE(FVIRTKEY | FCONTROL), WORD('5'), 40012},
    {BYTE(FVIRTKEY | FCONTROL), WORD('6'), 40013},
    {BYTE(FVIRTKEY | FCONTROL), WORD('7'), 40014},
    {BYTE(FVIRTKEY | FCONTROL), WORD('8'), 40015},
    {BYTE(FVIRTKEY | FCONTROL), WORD('9'), 40016},
    {BYTE(FVIRTKEY), WORD(VK_F10), 40017},
    {BYTE(FVIRTKEY), WORD(VK_F1 + (1 - 1)), 40008},
    {BYTE(FVIRTKEY), WORD(VK_F1 + (2 - 1)), 40009},
    {BYTE(FVIRTKEY), WORD(VK_F1 + (3 - 1)), 40010},
    {BYTE(FVIRTKEY), WORD(VK_F1 + (4 - 1)), 40011},
    {BYTE(FVIRTKEY), WORD(VK_F1 + (5 - 1)), 40012},
    {BYTE(FVIRTKEY), WORD(VK_F1 + (6 - 1)), 40013},
    {BYTE(FVIRTKEY), WORD(VK_F1 + (7 - 1)), 40014},
    {BYTE(FVIRTKEY), WORD(VK_F1 + (8 - 1)), 40015},
    {BYTE(FVIRTKEY), WORD(VK_F1 + (9 - 1)), 40016},
    {BYTE(FVIRTKEY | FALT), WORD('3'), 40035},
    {BYTE(FVIRTKEY | FALT), WORD(VK_F1 + (3 - 1)), 40035},
    {BYTE(FVIRTKEY | FALT), WORD(VK_F1 + (5 - 1)), 40039},
    {BYTE(FVIRTKEY | FALT), WORD('R'), 40034},
    {BYTE(FVIRTKEY | FALT), WORD('T'), 40036},
    {BYTE(FVIRTKEY | FCONTROL | FALT), WORD('S'), 40040},
    {BYTE(FVIRTKEY | FCONTROL | FALT), WORD('Z'), 40037},
    {BYTE(FVIRTKEY | FCONTROL), WORD('A'), 40030},
    {BYTE(FVIRTKEY | FCONTROL), WORD('B'), 40026},
    {BYTE(FVIRTKEY | FCONTROL), WORD('D'), 40027},
    {BYTE(FVIRTKEY | FCONTROL), WORD('E'), 40025},
    {BYTE(FVIRTKEY | FCONTROL), WORD('F'), 40029},
    {BYTE(FVIRTKEY | FCONTROL), WORD('G'), 40021},
    {BYTE(FVIRTKEY | FCONTROL), WORD('H'), 40006},
    {BYTE(FVIRTKEY | FCONTROL), WORD('I'), 40020},
    {BYTE(FVIRTKEY | FCONTROL), WORD('K'), 40022},
    {BYTE(FVIRTKEY | FCONTROL), WORD('L'), 40004},
    {BYTE(FVIRTKEY | FCONTROL), WORD('M'), 40024},
    {BYTE(FVIRTKEY | FCONTROL), WORD('N'), 57600},
    {BYTE(FVIRTKEY | FCONTROL), WORD('O'), 57601},
    {BYTE(FVIRTKEY | FCONTROL), WORD('P'), 40005},
    {BYTE(FVIRTKEY | FCONTROL), WORD('Q'), 40007},
    {BYTE(FVIRTKEY | FCONTROL), WORD('R'), 40019},
    {BYTE(FVIRTKEY | FCONTROL), WORD('S'), 57603},
    {BYTE(FVIRTKEY | FCONTROL), WORD('T'), 40018},
    {BYTE(FVIRTKEY | FCONTROL), WORD('W'), 40028},
    {BYTE(FVIRTKEY | FCONTROL), WORD('Y'), 40023},
};

}  // namespace

// Commands 40034 to 40037, 40039 and 40040 have accelerator rows but no item in menu 101, so
// searching the menu alone does not show each command the program can receive.
void RegisterProgramResourceTables() {
  // No count is passed here; the table ends with a row of level -1, so new items belong above that
  // row. A level 0 row opens a drop-down, and the level 1 rows after it are its entries up to the
  // next level 0 row. Moving a row can thus move a command to another menu.
  WinRegisterMenuResource(101, kMenu101);
  // This table has no closing row, so its length goes along: 47 rows give 47. The division works
  // only while kAccel164 is a true array in this scope; through a pointer it would give a wrong
  // count.
  WinRegisterAcceleratorResource(164, kAccel164, int(sizeof kAccel164 / sizeof kAccel164[0]));
  // From here on each call hands over one group of dialog templates. A new group needs its
  // declaration in the header and a call in this list, or its dialogs stay unknown to the
  // platform.
  RegisterProgramDialogs();
  RegisterStaffDialogs();
  RegisterAttackDialogs();
  RegisterAircraftDialogs();
  // Unlike the constant tables, the report templates are assembled in vectors on the first call.
  // Each template keeps a pointer into its item vector, so that vector must be complete before its
  // template is added.
  RegisterReportDialogs();
  RegisterSplitJoinDialogs();
  RegisterOrderDialogs();
  RegisterFormationDialogs();
  RegisterSensorDialogs();
  RegisterDisplayDialogs();
  RegisterInterceptDialogs();
  RegisterSettingsDialogs();
}
