// Files with case-insensitive names, folder listings, text reads and temporary files.
#include "platform/WinFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Maps program paths, written with either separator and in any case, onto real files, and builds
// file opening, folder listing, deletion and temporary names on that. ResolvePath splits a path
// and walks it from the root or current folder, matching one component at a time; the other calls
// mostly resolve their path through it before reaching the system. Text streams wrap an ordinary
// FILE in a cookie that filters reads. A listing is gathered whole when it starts and kept in a
// mutex-guarded table, so a handle occupies memory until _findclose erases it.
char Lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// "C:\dir\x" -> "dir/x" pieces; keeps whether the path was absolute.
std::vector<std::string> Split(const char* path, bool* absolute) {
  std::string p = path ? path : "";
  // "C:\Data\x.TXT" loses "C:", is marked absolute and yields "Data" and "x.TXT". "C:x" stays
  // relative, since no separator follows the drive.
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') p.erase(0, 2);
  *absolute = !p.empty() && (p[0] == '/' || p[0] == '\\');
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '/' || c == '\\') {
      // Skipping empty pieces makes doubled, leading and trailing separators harmless, and no
      // piece can start with "/", which would make the later path append discard the folder built
      // so far.
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// One component inside dir: as written when it exists, else the first case-insensitive match.
std::string MatchComponent(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // An exact match wins, so two entries differing only in case both stay reachable by their true
  // names.
  if (name == "." || name == ".." || fs::exists(dir / name, ec)) return name;
  std::vector<std::string> hits;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (EqualNoCase(n, name)) hits.push_back(n);
  }
  if (hits.empty()) return name;
  // Directory order is unspecified; sorting makes the choice among several matches repeatable.
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

// ---- text mode: a FILE whose reads turn CR LF into LF ----

struct TextCookie {
  FILE* f;
  bool pendingCr;  // a CR read at the end of the last chunk
};

// Holds each CR back until the next byte is known: LF swallows it, anything else releases it
// first. "a\r\nb" reads as "a\nb", while "\r\r\n" gives "\r\n". A held CR is not counted in out,
// so the loop goes on and 0 is returned only at the end of input, even for a one-byte request.
ssize_t TextRead(void* c, char* buf, size_t size) {
  auto* t = static_cast<TextCookie*>(c);
  std::size_t out = 0;
  while (out < size) {
    int ch = std::fgetc(t->f);
    if (ch == EOF) {
      // A CR that ends the file has no LF to join, so it is delivered as it is.
      if (t->pendingCr) {
        t->pendingCr = false;
        buf[out++] = '\r';
      }
      break;
    }
    if (t->pendingCr) {
      t->pendingCr = false;
      if (ch == '\n') {
        buf[out++] = '\n';
        continue;
      }
      buf[out++] = '\r';
      if (out == size) {
        // The released CR took the last free place, so the byte after it goes back to the stream
        // for the next call.
        std::ungetc(ch, t->f);
        break;
      }
    }
    if (ch == '\r') {
      t->pendingCr = true;
      continue;
    }
    buf[out++] = char(ch);
  }
  return ssize_t(out);
}

ssize_t TextWrite(void* c, const char* buf, size_t size) {
  auto* t = static_cast<TextCookie*>(c);
  return ssize_t(std::fwrite(buf, 1, size, t->f));
}

// The cookie owns both the inner FILE and itself, so closing the outer stream releases both.
int TextClose(void* c) {
  auto* t = static_cast<TextCookie*>(c);
  const int r = std::fclose(t->f);
  delete t;
  return r;
}

// ---- folder listings ----

struct Search {
  std::vector<_finddata_t> entries;
  std::size_t next = 0;
};
std::mutex g_searchMutex;
std::map<std::intptr_t, Search> g_searches;
// Handles start at 1 and count up, so they never collide with the -1 failure value.
std::intptr_t g_nextSearch = 1;

void Fill(_finddata_t* d, const fs::directory_entry& e) {
  std::error_code ec;
  *d = _finddata_t{};
  const std::string name = e.path().filename().string();
  std::snprintf(d->name, sizeof d->name, "%s", name.c_str());
  d->attrib = e.is_directory(ec) ? _A_SUBDIR : _A_NORMAL;
  if (!e.is_directory(ec)) d->size = (long long)e.file_size(ec);
  struct stat st;
  if (::stat(e.path().c_str(), &st) == 0) {
    d->time_write = (long long)st.st_mtime;
    if (!(st.st_mode & S_IWUSR)) d->attrib |= _A_RDONLY;
  }
}

}  // namespace

std::string ResolvePath(const char* path) {
  bool absolute = false;
  const std::vector<std::string> parts = Split(path, &absolute);
  fs::path dir = absolute ? fs::path("/") : fs::path();
  // Each match is looked up inside the folder already resolved, so a corrected parent name is used
  // for its children. Once a component is missing, later ones find nothing and stay as written.
  for (const std::string& part : parts) dir /= MatchComponent(dir, part);
  if (dir.empty()) return absolute ? "/" : ".";
  return dir.string();
}

FILE* OpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::string m;
  bool text = false;
  for (const char* p = mode; *p; ++p) {
    if (*p == 't') text = true;
    else if (*p != 'b') m += *p;
  }
  FILE* f = std::fopen(ResolvePath(path).c_str(), m.c_str());
  if (!f || !text) return f;
  // Writes pass through unchanged. With no seek function, a text stream cannot be repositioned.
  cookie_io_functions_t io{TextRead, TextWrite, nullptr, TextClose};
  FILE* t = fopencookie(new TextCookie{f, false}, m.c_str(), io);
  if (!t) std::fclose(f);
  return t;
}

int OpenFileHandle(const char* path, int flags, int mode) {
  if (!path) return -1;
  return ::open(ResolvePath(path).c_str(), flags | O_CLOEXEC, mode);
}

bool FileExists(const char* path) {
  if (!path || !*path) return false;
  std::error_code ec;
  return fs::is_regular_file(ResolvePath(path), ec);
}

BOOL DeleteFile(LPCSTR path) {
  if (!path || !*path) return FALSE;
  return ::unlink(ResolvePath(path).c_str()) == 0 ? TRUE : FALSE;
}

// After a mismatch the last '*' takes one more character and matching restarts behind it. For
// "*.txt" and "a.b.txt", the first dot fails at "b", then the star grows to "a.b" and the rest
// fits. Both strings must be non-null.
bool MatchPattern(const char* pattern, const char* name) {
  // Iterative wildcard match with one backtrack point for the last '*'.
  const char *p = pattern, *n = name, *star = nullptr, *resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p && Lower(*p) == Lower(*n))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

std::intptr_t _findfirst(const char* pattern, _finddata_t* data) {
  if (!pattern || !data) return -1;
  bool absolute = false;
  std::vector<std::string> parts = Split(pattern, &absolute);
  if (parts.empty()) return -1;
  const std::string mask = parts.back();
  parts.pop_back();
  std::string folder = absolute ? "/" : "";
  for (const std::string& p : parts) folder += p + "/";
  const std::string dir = folder.empty() ? "." : ResolvePath(folder.c_str());
  Search s;
  std::error_code ec;
  std::vector<fs::directory_entry> hits;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (MatchPattern(mask.c_str(), it->path().filename().c_str())) hits.push_back(*it);
  if (hits.empty()) return -1;
  std::sort(hits.begin(), hits.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  // Attributes and sizes are captured here, so later changes in the folder do not show up in
  // _findnext.
  for (const auto& e : hits) Fill(&s.entries.emplace_back(), e);
  *data = s.entries[0];
  s.next = 1;
  std::lock_guard lock(g_searchMutex);
  const std::intptr_t h = g_nextSearch++;
  g_searches[h] = std::move(s);
  return h;
}

int _findnext(std::intptr_t handle, _finddata_t* data) {
  std::lock_guard lock(g_searchMutex);
  auto it = g_searches.find(handle);
  if (it == g_searches.end() || !data || it->second.next >= it->second.entries.size()) return -1;
  *data = it->second.entries[it->second.next++];
  return 0;
}

int _findclose(std::intptr_t handle) {
  std::lock_guard lock(g_searchMutex);
  return g_searches.erase(handle) ? 0 : -1;
}

char* _getcwd(char* buf, int size) {
  if (!buf || size <= 0) return nullptr;
  return ::getcwd(buf, std::size_t(size));
}

int _chdir(const char* path) {
  if (!path) return -1;
  return ::chdir(ResolvePath(path).c_str()) == 0 ? 0 : -1;
}

int _chdrive(int) { return 0; }

DWORD GetTempPath(DWORD size, LPSTR buffer) {
  std::string dir;
  if (const char* t = std::getenv("TMPDIR"); t && t[0] == '/') dir = t;
  else dir = "/tmp";
  if (dir.back() != '/') dir += '/';
  // Too small a buffer is left untouched and the result counts the terminator: "/tmp/" reports 6
  // here but 5 on success.
  if (!buffer || size < dir.size() + 1) return DWORD(dir.size() + 1);
  std::memcpy(buffer, dir.c_str(), dir.size() + 1);
  return DWORD(dir.size());
}

UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer) {
  if (!path || !buffer) return 0;
  std::string dir = ResolvePath(path);
  if (dir.empty() || dir.back() != '/') dir += '/';
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
  auto nameFor = [&](UINT n) {
    char num[16];
    std::snprintf(num, sizeof num, "%X", n & 0xFFFF);
    return dir + pre + num + ".tmp";
  };
  // A caller's own number only builds the name; no file is created or checked for.
  if (unique != 0) {
    const std::string name = nameFor(unique);
    if (name.size() + 1 > MAX_PATH) return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return unique & 0xFFFF;
  }
  static unsigned counter = 0;
  // The process id and a per-call counter spread the starting points: pid 1000 on its first call
  // starts at 38919, hex 9807.
  const UINT start = UINT((unsigned(::getpid()) * 31u + ++counter * 7919u) & 0xFFFF);
  for (UINT i = 0; i < 0x10000; ++i) {
    // Zero is replaced by 1 because a returned 0 means failure.
    const UINT n = ((start + i) & 0xFFFF) ? ((start + i) & 0xFFFF) : 1;
    const std::string name = nameFor(n);
    if (name.size() + 1 > MAX_PATH) return 0;
    // O_EXCL makes the existence check and the creation one step, so two processes cannot both
    // claim a name.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(buffer, name.c_str(), name.size() + 1);
      return n;
    }
    // Only a taken name is worth another try; a missing folder, for example, would fail for every
    // number.
    if (errno != EEXIST) return 0;
  }
  return 0;
}
