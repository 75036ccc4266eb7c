#include "shell/Command.h"

#include "dialogs/Dial2.h"
#include "shell/Seavane.h"
#include "shell/Sloader.h"
#include "state/Options.h"
#include "shell/Util.h"
#include "sim/Command.h"
#include "sim/Seam.h"

// The menu commands come with the menus; until then the frame answers the commands that the
// windows, the clock and leaving the game need, and refuses saved games.
void FullScreen_OnCommand(HWND hwnd, int id, HWND, UINT) {
  switch (id) {
    case 40007:  // Exit
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      break;
    case 57600:  // New
      if (AreYouSureDialog("start a new game")) StartOverAgain = 128;
      break;
    case 57601:  // Open
    case 57603:  // Save
    case 40038:  // Save as
      HandleMessageDialog("No Saved Game", "  OK  ", nullptr, 0, "Saved games cannot be opened or written yet.");
      break;
    case 40025:  // Show orders
      if (ScenarioNumber < 0) ShowUserOrders(0);
      else ShowOrders();
      break;
    case 40018:  // Time compression
      HandleDialog20();
      break;
    case 40041: ShowWindow(hwndGroup, SW_SHOW); break;
    case 40042: ShowWindow(hwndUnit, SW_SHOW); break;
    case 40043: ShowWindow(hwndMiniReport, SW_SHOW); break;
    case 40045: ShowWindow(hwndMenuScreen, SW_SHOW); break;
  }
}

void FixTheButtons() {}

void FixTheMenu() {
  FixTheButtons();
  new_mini_report(nullptr);
}
