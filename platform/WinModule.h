// Resource modules: the program's own module and resource libraries loaded by name.
// A library is a folder of files named by type and id: <folder>/<TYPE>/<id>.<ext>.
#pragma once

#include "platform/ProgramResources.h"
#include "platform/WinTypes.h"

// Standard resource types by number, as FindResource takes them.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// The program's own module (also what WinMain receives as its instance).
HMODULE GetModuleHandle(LPCSTR name);

// Opens a resource library. "SEAVANE32.DLL" (any case) opens the art library folder `art/`
// beside the program; a name that is a folder path opens that folder. NULL when the folder
// does not exist.
HMODULE LoadLibrary(LPCSTR name);
BOOL FreeLibrary(HMODULE module);

// Finds a resource by name (MAKEINTRESOURCE(id), "#id" or a string name) and type.
// NULL module or the program's module searches the program's compiled-in resources.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);  // full 32-bit size
BOOL FreeResource(HGLOBAL data);

// The full path of the running program; 0 when it does not fit (the buffer is then cut).
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

// When p lies inside a loaded resource, stores how many bytes follow p in it and returns
// true. Lets players of in-memory data (PlaySound) bound their reads.
bool ResourceExtent(const void* p, std::size_t* available);

// Art library folder used for "SEAVANE32.DLL" instead of the one beside the program
// (nullptr restores the default). For tests and for running from another folder.
void SetArtLibraryFolder(const char* folder);

// ---- Memory status ----
// dwMemoryLoad: the percentage of physical memory in use; dwAvailVirtual: the bytes the
// program could still take (available memory and free swap). Other fields as named.
struct MEMORYSTATUS {
  DWORD dwLength = sizeof(MEMORYSTATUS);
  DWORD dwMemoryLoad = 0;
  std::uint64_t dwTotalPhys = 0;
  std::uint64_t dwAvailPhys = 0;
  std::uint64_t dwTotalPageFile = 0;
  std::uint64_t dwAvailPageFile = 0;
  std::uint64_t dwTotalVirtual = 0;
  std::uint64_t dwAvailVirtual = 0;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);
// Test aid: fixed answers for GlobalMemoryStatus (nullptr returns to the system's).
void WinTestSetMemoryStatus(const MEMORYSTATUS* fixed);
