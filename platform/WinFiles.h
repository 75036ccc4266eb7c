// Files: names matched without regard to case, folder listing with patterns, the current
// folder, text-mode reading and temporary files.
// Paths may use "\" or "/" as separators; a leading drive ("C:") is dropped. When a path
// component does not exist as written, an entry of the same name in another case is used.
#pragma once

#include <cstdio>
#include <string>

#include "platform/WinTypes.h"

constexpr DWORD MAX_PATH = 260;

// The native path for a program path: separators made "/", each missing component matched
// without regard to case (the first match in sorted order). Components that match nothing
// are kept as written, so the result can name a file to be created.
std::string ResolvePath(const char* path);

// fopen on the resolved path. A mode with 't' reads text: CR LF (and a lone CR before LF)
// becomes LF; Ctrl-Z is an ordinary character. Without 't' files are binary.
FILE* OpenFile(const char* path, const char* mode);
// open(2) on the resolved path; -1 on failure.
int OpenFileHandle(const char* path, int flags, int mode = 0644);
bool FileExists(const char* path);
BOOL DeleteFile(LPCSTR path);

// Folder listing: the pattern's folder part is resolved as above and its last component is
// matched with '*' and '?' without regard to case. Entries come in sorted order.
constexpr unsigned _A_NORMAL = 0x00;
constexpr unsigned _A_RDONLY = 0x01;
constexpr unsigned _A_SUBDIR = 0x10;
struct _finddata_t {
  unsigned attrib = 0;
  long long time_write = 0;
  long long size = 0;
  char name[MAX_PATH] = {};
};
// A search handle, or -1 when nothing matches.
std::intptr_t _findfirst(const char* pattern, _finddata_t* data);
int _findnext(std::intptr_t handle, _finddata_t* data);  // 0, or -1 at the end
int _findclose(std::intptr_t handle);
// Case-insensitive wildcard match of one name ('*' any run, '?' one character).
bool MatchPattern(const char* pattern, const char* name);

// The current folder ("/" separators) into buf; nullptr when it does not fit.
char* _getcwd(char* buf, int size);
int _chdir(const char* path);  // 0 or -1
int _chdrive(int drive);       // no drives here: always 0

// The temporary folder with a trailing "/"; the length, or the size needed when it does not fit.
DWORD GetTempPath(DWORD size, LPSTR buffer);
// Makes <path>/<first 3 of prefix><hex>.tmp. With unique 0 a new empty file is created under a
// name not yet used; the number used is returned (0 on failure). buffer holds MAX_PATH.
UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer);
