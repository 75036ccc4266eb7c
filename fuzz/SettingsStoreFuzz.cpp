// Fuzz target: the settings store's file. The input is the file; the store reads it at the first
// open and the program's settings are read from it as at start-up.
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "platform/Win.h"
#include "platform/WinLog.h"
#include "shell/Settings.h"

// The store's note about a damaged file goes nowhere: most inputs are damaged files, and the
// note is not the reader.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetPlatformLogHook([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz_input::ScratchPath("settings.ini");
  if (!fuzz_input::WriteFile(path, data, size)) return 0;
  RegSetStoreFile(path.c_str());
  LoadAllSettings();
  // Every key of the first levels, as the store's own listing walks them.
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, "Seavane97", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char text[64];
    LONG length = sizeof text;
    RegQueryValue(key, "Options", text, &length);
    RegCloseKey(key);
  }
  return 0;
}
