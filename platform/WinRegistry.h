// The settings store the program calls "the registry": a tree of keys, each with a default
// text value and named values (text or binary), kept in one file in the user's config folder
// ($SEAVANE_REGISTRY, else $XDG_CONFIG_HOME/seavane97/registry, else
// $HOME/.config/seavane97/registry). Key and value names are compared without regard to case.
// The file is read at the first open and rewritten atomically (temporary file, then rename)
// whenever the last open key of a changed store is closed, and by RegFlushStore.
#pragma once

#include "platform/WinTypes.h"

struct HKEY__;
using HKEY = HKEY__*;

// The predefined roots.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t(0x80000002u));

using REGSAM = DWORD;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// subKey may name nested keys separated by "\" ("Seavane97\Options\GameOptions\3").
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                    REGSAM access, void* security, HKEY* result, DWORD* disposition);
LONG RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result);
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result);
LONG RegCloseKey(HKEY key);

// A NULL or empty name is the key's default value. REG_SZ data is text: the stored value
// ends at the first NUL within cbData. A buffer too small gives ERROR_MORE_DATA with the
// needed size in *cbData and leaves the buffer untouched; text comes back NUL-terminated.
LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* cbData);
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD cbData);
// The default value of a subkey (which must exist to be read; it is created to be written).
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* cbValue);
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD cbData);

// Writes the store to its file now when it has changed. FALSE when the file cannot be written.
BOOL RegFlushStore();
// Writes pending changes, then uses another file from now on (nullptr: the default path).
// The store is read again at the next open; keys still open become invalid. Tests use it to restart the store.
void RegSetStoreFile(const char* path);
// The file the store uses.
const char* RegStoreFile();
