// Window rectangles and list-view column widths in the settings store.
#include <string>

#include "shell/MainWindows.h"
#include "shell/Settings.h"

namespace {
constexpr UINT kLvmGetColumnWidth = 0x1000 + 29;
constexpr UINT kLvmSetColumnWidth = 0x1000 + 30;

// The rectangle of the window in the coordinates it is stored in, and the area it must stay
// reachable in: the MDI client's client area for its children, else the screen.
RECT StoredRect(HWND window, RECT* area) {
  // Children of the MDI client are placed relative to it, and SetWindowPos expects the same
  // coordinates when the rectangle is restored. An owned dialog has another parent here and keeps
  // screen coordinates.
  RECT r;
  GetWindowRect(window, &r);
  HWND parent = GetParent(window);
  if (parent && parent == hwndMDIClient) {
    // A RECT is laid out as two POINTs, so both corners are converted in one call.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    if (area) GetClientRect(parent, area);
  } else if (area) {
    SetRect(area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  return r;
}

std::string Part(const char* name, const char* edge) { return std::string(name) + "\\" + edge; }
}  // namespace

RECT KeepCaptionReachable(const RECT& r, const RECT& area, int captionHeight) {
  RECT out = r;
  int w = r.right - r.left;
  // At least 32 pixels of the window must show sideways, or all of it when it is narrower.
  int need = w < 32 ? w : 32;
  int dx = 0, dy = 0;
  // Example with a caption of 20 in an area 600 high: a top of 700 gives dy = 600 - 20 - 700 =
  // -120 and so a new top of 580.
  if (r.top + captionHeight <= area.top) dy = area.top - r.top;
  else if (r.top >= area.bottom) dy = area.bottom - captionHeight - r.top;
  if (r.right < area.left + need) dx = area.left + need - r.right;
  else if (r.left > area.right - need) dx = area.right - need - r.left;
  bool captionOff = r.top + captionHeight <= area.top || r.top >= area.bottom ||
                    r.right <= area.left || r.left >= area.right;
  // The shifts count only when the caption lies wholly outside. In an area 800 wide, a window at
  // left = 790 stays although dx is -22, while one at left = 900 moves by -132 to 768. The size
  // does not change.
  if (!captionOff) return out;
  OffsetRect(&out, dx, dy);
  return out;
}

void SaveWindowPosition(HWND window, const char* name) {
  if (!IsWindow(window)) return;
  HKEY key = nullptr;
  // Creates the key on the first save. RestoreWindowPosition only opens it, so without a saved key
  // the window keeps its present rectangle.
  if (RegCreateKey(HKEY_CLASSES_ROOT, kOptionsKey, &key) != ERROR_SUCCESS) return;
  RECT r = StoredRect(window, nullptr);
  SetRegInt(key, Part(name, "left").c_str(), r.left);
  SetRegInt(key, Part(name, "top").c_str(), r.top);
  SetRegInt(key, Part(name, "right").c_str(), r.right);
  SetRegInt(key, Part(name, "bottom").c_str(), r.bottom);
  RegCloseKey(key);
}

void RestoreWindowPosition(HWND window, const char* name) {
  if (!IsWindow(window)) return;
  RECT area;
  RECT r = StoredRect(window, &area);
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_CLASSES_ROOT, kOptionsKey, &key) == ERROR_SUCCESS) {
    // Each present edge is handed in as the default for its own value.
    r.left = GetRegInt(key, Part(name, "left").c_str(), r.left);
    r.top = GetRegInt(key, Part(name, "top").c_str(), r.top);
    r.right = GetRegInt(key, Part(name, "right").c_str(), r.right);
    r.bottom = GetRegInt(key, Part(name, "bottom").c_str(), r.bottom);
    RegCloseKey(key);
  }
  // The stored rectangle may come from a larger screen or main window, so it is checked against
  // the present area before use.
  r = KeepCaptionReachable(r, area, GetSystemMetrics(SM_CYCAPTION));
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void SaveWindowPositions() {
  SaveWindowPosition(hwndUnit, "unit");
  SaveWindowPosition(hwndGroup, "group");
  SaveWindowPosition(hwndMenuScreen, "strategy");
  SaveWindowPosition(hwndMiniReport, "report");
}

// The names have to match those in SaveWindowPositions, since they form the value names in the
// store.
void RestoreWindowPositions() {
  RestoreWindowPosition(hwndUnit, "unit");
  RestoreWindowPosition(hwndGroup, "group");
  RestoreWindowPosition(hwndMenuScreen, "strategy");
  RestoreWindowPosition(hwndMiniReport, "report");
}

namespace {
// Writes (save) or reads and sets each column's width, for every column the list view has.
void ListViewColumns(HWND listView, const char* name, bool save) {
  HKEY key = nullptr;
  // The window is tested first, so no key is opened, and none left to close, for a window that is
  // gone.
  if (!IsWindow(listView) || RegCreateKey(HKEY_CLASSES_ROOT, kOptionsKey, &key) != ERROR_SUCCESS) return;
  for (int column = 0;; ++column) {
    LRESULT width = SendMessage(listView, kLvmGetColumnWidth, WPARAM(column), 0);
    // The columns are not counted beforehand; the first width of 0 or less ends the loop.
    if (width <= 0) break;
    std::string value = "columns\\" + std::string(name) + "\\" + std::to_string(column);
    if (save) {
      SetRegInt(key, value.c_str(), int32_t(width));
    } else {
      int32_t stored = GetRegInt(key, value.c_str(), int32_t(width));
      // The new width travels in the low word of the parameter.
      SendMessage(listView, kLvmSetColumnWidth, WPARAM(column), MAKELPARAM(WORD(stored), 0));
    }
  }
  RegCloseKey(key);
}
}  // namespace

void SaveListViewColumns(HWND listView, const char* name) { ListViewColumns(listView, name, true); }
void RestoreListViewColumns(HWND listView, const char* name) { ListViewColumns(listView, name, false); }
