// The file-backed settings store.
//
// File format (text, one item per line):
//   SEAVANE-SETTINGS 1
//   [HKEY_CLASSES_ROOT\Seavane97\Options\GameOptions\3]
//   @=sz:"1"
//   "RingColors"=hex:80,00,00,00
//   "Flags"=dword:00000001
// Text is quoted with \\, \" and \xHH escapes. Reading is permissive: a line that cannot be
// understood is skipped (noted once in the log) and the rest is read.
#include "platform/WinRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/WinLog.h"

namespace fs = std::filesystem;

namespace {

// One named entry of a key. The bytes in data are kept in a single form whatever the type: text
// lacks its NUL, which ValueBytes adds back for readers, and a dword is four bytes, lowest first.
struct Value {
  std::string name;  // "" = the default value
  DWORD type = REG_SZ;
  std::vector<BYTE> data;  // text without its terminating NUL
};

// A node of the tree. Children are held by pointer because each OpenKey keeps a raw Key*: the
// vector may grow when a sibling is created, but the Key itself must stay at its address.
struct Key {
  std::string name;
  std::vector<std::unique_ptr<Key>> children;
  std::vector<Value> values;
};

struct OpenKey {
  Key* key;
};

constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                      "HKEY_LOCAL_MACHINE"};
constexpr std::size_t kRoots = 3;

// Guards all the state below. The helpers in this namespace mostly expect the caller to hold it
// already; the public functions take it before they touch the tree.
std::recursive_mutex g_mutex;
bool g_loaded = false;
// Set by each change to the tree and cleared once a write succeeds, so a failed write leaves it
// set and a later close or flush tries again.
bool g_dirty = false;
bool g_atexit = false;
std::string g_file;            // override; empty = default path
std::string g_resolvedFile;    // the path in use
Key g_roots[kRoots];
// Owns the handles given out, and is the test of whether a handle is valid: a pointer is looked up
// here before it is followed.
std::set<OpenKey*> g_open;

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string DefaultPath() {
  // The first usable setting wins. A variable that is set but empty counts as unset, and
  // XDG_CONFIG_HOME must also be an absolute path. With none of them the file lands in the current
  // directory.
  if (const char* p = std::getenv("SEAVANE_REGISTRY"); p && *p) return p;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
    return (fs::path(x) / "seavane97" / "registry").string();
  if (const char* h = std::getenv("HOME"); h && *h)
    return (fs::path(h) / ".config" / "seavane97" / "registry").string();
  return "seavane97-registry";
}

// Finds a direct child, or adds it when create is set. The spelling used at creation is kept, so
// opening "options" later finds "Options". The created flag is only ever raised here, so a caller
// walking a path starts it at false and learns whether any step was new.
Key* Child(Key* k, const std::string& name, bool create, bool* created = nullptr) {
  for (auto& c : k->children)
    if (EqualNoCase(c->name, name)) return c.get();
  if (!create) return nullptr;
  k->children.push_back(std::make_unique<Key>());
  k->children.back()->name = name;
  if (created) *created = true;
  return k->children.back().get();
}

// The pointer is good only until the next value is added to the key, since that may move the
// vector's contents.
Value* FindValue(Key* k, const std::string& name) {
  for (Value& v : k->values)
    if (EqualNoCase(v.name, name)) return &v;
  return nullptr;
}

// Replaces type and data of an existing value but keeps the name's first spelling. The store
// counts as changed even when the new data equals the old.
void SetValue(Key* k, const std::string& name, DWORD type, std::vector<BYTE> data) {
  Value* v = FindValue(k, name);
  if (!v) {
    k->values.push_back({name, type, {}});
    v = &k->values.back();
  }
  v->type = type;
  v->data = std::move(data);
  g_dirty = true;
}

// Both slashes separate, and empty parts are dropped: "\Seavane97//Options\" gives "Seavane97" and
// "Options". A null or empty path gives no parts, which callers treat as the key itself.
std::vector<std::string> SplitPath(const char* path) {
  std::vector<std::string> parts;
  std::string cur;
  for (const char* p = path ? path : ""; *p; ++p) {
    if (*p == '\\' || *p == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// ---- reading ----

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted string at s[i] ('"' ... '"'); i ends after the closing quote.
bool ParseQuoted(const std::string& s, std::size_t& i, std::string* out) {
  if (i >= s.size() || s[i] != '"') return false;
  out->clear();
  // Every way out other than the closing quote is a failure, so an unfinished string is refused as
  // a whole; out may then hold a partial text that callers must not use.
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\\') {
      if (++i >= s.size()) return false;
      if (s[i] == 'x') {
        // With i on the x, both digits must lie inside the line. "\x0a" gives 0 * 16 + 10, the
        // newline, and i += 2 leaves i on the last digit for the loop to step past.
        if (i + 2 >= s.size()) return false;
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        *out += char(hi * 16 + lo);
        i += 2;
      } else if (s[i] == '\\' || s[i] == '"') {
        *out += s[i];
      } else {
        return false;
      }
    } else {
      *out += c;
    }
  }
  return false;
}

// Parses the whole line before touching the key, so a line that fails halfway changes nothing.
// Expects a line that is not empty; Load has already skipped those.
bool ParseValueLine(const std::string& line, Key* key) {
  std::size_t i = 0;
  std::string name;
  // For "@" the name stays empty, which is how the default value is stored.
  if (line[0] == '@') {
    i = 1;
  } else if (!ParseQuoted(line, i, &name)) {
    return false;
  }
  if (i >= line.size() || line[i] != '=') return false;
  const std::string rest = line.substr(i + 1);
  std::vector<BYTE> data;
  DWORD type;
  if (rest.rfind("sz:", 0) == 0) {
    std::size_t j = 3;
    std::string text;
    // ParseQuoted stops after the closing quote, so j short of the end means stray text follows,
    // and the line is refused.
    if (!ParseQuoted(rest, j, &text) || j != rest.size()) return false;
    data.assign(text.begin(), text.end());
    type = REG_SZ;
  } else if (rest.rfind("hex:", 0) == 0) {
    type = REG_BINARY;
    // Takes two digits and then a comma at a time. For "hex:80,00" j goes from 4 to 6, over the
    // comma to 7, and ends at 9. Nothing after "hex:" is valid and gives empty data.
    for (std::size_t j = 4; j < rest.size();) {
      if (j + 1 >= rest.size()) return false;
      const int hi = HexDigit(rest[j]), lo = HexDigit(rest[j + 1]);
      if (hi < 0 || lo < 0) return false;
      data.push_back(BYTE(hi * 16 + lo));
      j += 2;
      if (j < rest.size() && rest[j++] != ',') return false;
    }
  } else if (rest.rfind("dword:", 0) == 0 && rest.size() == 14) {
    type = REG_DWORD;
    DWORD v = 0;
    for (std::size_t j = 6; j < 14; ++j) {
      const int d = HexDigit(rest[j]);
      if (d < 0) return false;
      v = (v << 4) | DWORD(d);
    }
    // Stores the lowest byte first, so 00000001 becomes 01 00 00 00. WriteValues puts the bytes
    // together in the same order; the two must change together.
    for (int b = 0; b < 4; ++b) data.push_back(BYTE(v >> (8 * b)));
  } else {
    return false;
  }
  // When a name occurs twice under a key, the later line wins.
  SetValue(key, name, type, std::move(data));
  return true;
}

// Reads the file once per chosen path; KeyOf and RegStoreFile call it, so the first use of any
// handle triggers it. The flag is set before reading, so a missing file also counts as loaded and
// is not looked for again.
void Load() {
  if (g_loaded) return;
  g_loaded = true;
  g_resolvedFile = g_file.empty() ? DefaultPath() : g_file;
  if (!g_atexit) {
    // Registered a single time even if RegSetStoreFile makes the store load again. The handler
    // saves changes still pending at exit, for instance when a key was left open.
    g_atexit = true;
    std::atexit([] { RegFlushStore(); });
  }
  std::ifstream in(g_resolvedFile, std::ios::binary);
  if (!in) return;  // no file yet: an empty store
  bool damaged = false;
  Key* key = nullptr;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so a line ending of CR LF leaves its CR here; without
    // this step the strict end-of-line checks would refuse such lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      // Only the words before the version are compared; the number itself is not looked at. A
      // first line that is no header falls through and is parsed like any other.
      if (line.rfind("SEAVANE-SETTINGS ", 0) == 0) continue;
      damaged = true;  // no header: read on, but note it
    }
    if (line.empty()) continue;
    if (line[0] == '[') {
      // Forget the previous key before checking the new line. Otherwise the values below an
      // unreadable key line would be added to the key above it.
      key = nullptr;
      // The last bracket is taken and must end the line, so a key name may itself contain "]".
      const std::size_t close = line.rfind(']');
      if (close == std::string::npos || close + 1 != line.size()) {
        damaged = true;
        continue;
      }
      std::vector<std::string> parts = SplitPath(line.substr(1, close - 1).c_str());
      // kRoots serves as "no root found"; it also stays so when the path has no parts, as with
      // "[]".
      std::size_t root = kRoots;
      for (std::size_t r = 0; !parts.empty() && r < kRoots; ++r)
        if (EqualNoCase(parts[0], kRootNames[r])) root = r;
      if (root == kRoots) {
        damaged = true;
        continue;
      }
      key = &g_roots[root];
      // Missing keys along the path are created, which is why a parent needs no line of its own in
      // the file.
      for (std::size_t p = 1; p < parts.size(); ++p) key = Child(key, parts[p], true);
      continue;
    }
    if (!key || !ParseValueLine(line, key)) damaged = true;
  }
  // Filling the tree went through SetValue, which marks a change. Reading is not one, so the mark
  // is taken back.
  g_dirty = false;
  if (damaged) {
    const std::string note = "settings file " + g_resolvedFile +
                             " is damaged; what could be read is kept, the rest uses defaults";
    PlatformLog(note.c_str());
  }
}

// ---- writing ----

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// The key's line and its values.
void WriteValues(std::string& out, const Key& k, const std::string& path) {
  out += "[" + path + "]\n";
  for (const Value& v : k.values) {
    out += v.name.empty() ? std::string("@") : Quote(v.name);
    if (v.type == REG_SZ) {
      out += "=sz:" + Quote(std::string(v.data.begin(), v.data.end()));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
      char buf[16];
      const DWORD d = DWORD(v.data[0]) | (DWORD(v.data[1]) << 8) | (DWORD(v.data[2]) << 16) |
                      (DWORD(v.data[3]) << 24);
      std::snprintf(buf, sizeof buf, "%08x", d);
      out += std::string("=dword:") + buf;
    } else {
      out += "=hex:";
      for (std::size_t i = 0; i < v.data.size(); ++i) {
        char buf[4];
        // The comma goes before every byte but the first, giving "80,00,00,00" with none at the
        // end.
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", v.data[i]);
        out += buf;
      }
    }
    out += "\n";
  }
}

// A key with its values and subkeys; an empty key is kept by its line alone.
void WriteKey(std::string& out, const Key& k, const std::string& path) {
  // A key that has only subkeys gets no line, because Load creates it again from the longer paths
  // of its children.
  if (!k.values.empty() || k.children.empty()) WriteValues(out, k, path);
  for (const auto& c : k.children) WriteKey(out, *c, path + "\\" + c->name);
}

// Builds the complete text in memory, writes it to a second file and renames that over the real
// one. Until the rename the old file is untouched, so a failure at any step loses no settings
// already on disk.
bool WriteStore() {
  std::string text = "SEAVANE-SETTINGS 1\n";
  for (std::size_t r = 0; r < kRoots; ++r) {
    // Values placed directly under a root are written under the root's own line.
    const Key& root = g_roots[r];
    if (!root.values.empty()) WriteValues(text, root, kRootNames[r]);
    for (const auto& c : root.children)
      WriteKey(text, *c, std::string(kRootNames[r]) + "\\" + c->name);
  }
  const fs::path file(g_resolvedFile);
  std::error_code ec;
  // The error code is not examined: if the folder cannot be made, opening the temporary file fails
  // and reports it.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  const std::string tmp = g_resolvedFile + ".tmp";
  // Readable and writable by the user alone. O_TRUNC discards what an interrupted earlier write
  // may have left. The file sits beside the target because rename works only within one file
  // system.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  // write may accept fewer bytes than asked for, so go on from where it stopped.
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) ok = false;
    else done += std::size_t(n);
  }
  // The data must reach the disk before the rename; otherwise a power failure could leave the real
  // name pointing at an incomplete file. The descriptor is closed even after an earlier failure.
  if (::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), g_resolvedFile.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  g_dirty = false;
  return true;
}

// Holds the write back while keys are open, so a run of changes under one open key costs a single
// write when it is closed.
void WriteIfIdle() {
  if (g_dirty && g_open.empty()) WriteStore();
}

// The key a handle stands for, or nullptr.
Key* KeyOf(HKEY h) {
  Load();
  const auto v = reinterpret_cast<std::uintptr_t>(h);
  // Predefined roots are numbers, not pointers: 0x80000001 is index 1 of g_roots. They must be
  // recognised before the value is taken for an OpenKey.
  if (v >= 0x80000000u && v < 0x80000000u + kRoots) return &g_roots[v - 0x80000000u];
  auto* ok = reinterpret_cast<OpenKey*>(h);
  return g_open.count(ok) ? ok->key : nullptr;
}

// Each open yields a handle of its own, even for the same key, so each needs its own RegCloseKey.
HKEY NewHandle(Key* k) {
  auto* ok = new OpenKey{k};
  g_open.insert(ok);
  return reinterpret_cast<HKEY>(ok);
}

// The common body of the four open and create functions. An empty subKey skips the walk and gives
// a second handle to the same key. On failure the caller's handle has already been set to null.
LONG OpenOrCreate(HKEY key, LPCSTR subKey, bool create, HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard lock(g_mutex);
  Key* k = KeyOf(key);
  if (!k) return ERROR_INVALID_HANDLE;
  bool created = false;
  for (const std::string& part : SplitPath(subKey)) {
    k = Child(k, part, create, &created);
    if (!k) return ERROR_FILE_NOT_FOUND;
  }
  // A new key is a change in itself, even if no value is ever put in it.
  if (created) g_dirty = true;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(k);
  return ERROR_SUCCESS;
}

std::vector<BYTE> ValueBytes(const Value& v) {
  std::vector<BYTE> out = v.data;
  if (v.type == REG_SZ) out.push_back(0);
  return out;
}

}  // namespace

// The unnamed parameters are ignored; in particular, the access mask does not limit what the
// handle can do.
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, HKEY* result,
                    DWORD* disposition) {
  return OpenOrCreate(key, subKey, true, result, disposition);
}

LONG RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result) {
  return OpenOrCreate(key, subKey, true, result, nullptr);
}

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, HKEY* result) {
  return OpenOrCreate(key, subKey, false, result, nullptr);
}

LONG RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result) {
  return OpenOrCreate(key, subKey, false, result, nullptr);
}

LONG RegCloseKey(HKEY key) {
  std::lock_guard lock(g_mutex);
  const auto v = reinterpret_cast<std::uintptr_t>(key);
  // Roots are not in g_open, so closing one succeeds and does nothing.
  if (v >= 0x80000000u && v < 0x80000000u + kRoots) return ERROR_SUCCESS;
  auto* ok = reinterpret_cast<OpenKey*>(key);
  // Removing by pointer value refuses unknown and already closed handles without reading through
  // them. It also comes before WriteIfIdle, which must see the set empty after the last close.
  if (!g_open.erase(ok)) return ERROR_INVALID_HANDLE;
  delete ok;
  WriteIfIdle();
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* cbData) {
  std::lock_guard lock(g_mutex);
  Key* k = KeyOf(key);
  if (!k) return ERROR_INVALID_HANDLE;
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  Value* v = FindValue(k, name ? name : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  const std::vector<BYTE> bytes = ValueBytes(*v);
  if (type) *type = v->type;
  // The size counts the NUL: the text "1" needs 2 bytes, so a 1-byte buffer gets ERROR_MORE_DATA
  // and 2 in *cbData. With data null only the size and type are reported.
  if (data && *cbData < bytes.size()) {
    *cbData = DWORD(bytes.size());
    return ERROR_MORE_DATA;
  }
  if (data && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  if (cbData) *cbData = DWORD(bytes.size());
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD cbData) {
  std::lock_guard lock(g_mutex);
  Key* k = KeyOf(key);
  if (!k) return ERROR_INVALID_HANDLE;
  if (!data && cbData) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes(data, data + cbData);
  if (type == REG_SZ) {  // text ends at its first NUL
    // "AB", NUL, "CD" is stored as "AB". Without any NUL all cbData bytes are kept.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == 0) {
        bytes.resize(i);
        break;
      }
  } else if (type == REG_DWORD && cbData != 4) {
    return ERROR_INVALID_PARAMETER;
  }
  SetValue(k, name ? name : "", type, std::move(bytes));
  // A write through a predefined root may happen with no key open, and then no later close would
  // save it.
  WriteIfIdle();
  return ERROR_SUCCESS;
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* cbValue) {
  std::lock_guard lock(g_mutex);
  Key* k = KeyOf(key);
  if (!k) return ERROR_INVALID_HANDLE;
  if (value && !cbValue) return ERROR_INVALID_PARAMETER;
  for (const std::string& part : SplitPath(subKey)) {
    k = Child(k, part, false);
    if (!k) return ERROR_FILE_NOT_FOUND;
  }
  Value* v = FindValue(k, "");
  // A key without a text default value reads as the empty string, one NUL byte, with success; only
  // a missing key is an error.
  std::vector<BYTE> bytes = v && v->type == REG_SZ ? ValueBytes(*v) : std::vector<BYTE>{0};
  // The size is signed here. A negative one is caught first, as the cast would turn it into a huge
  // buffer size.
  if (value && (*cbValue < 0 || std::size_t(*cbValue) < bytes.size())) {
    *cbValue = LONG(bytes.size());
    return ERROR_MORE_DATA;
  }
  if (value) std::memcpy(value, bytes.data(), bytes.size());
  if (cbValue) *cbValue = LONG(bytes.size());
  return ERROR_SUCCESS;
}

LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) {
  // The length comes from the text's own NUL; the size argument is ignored.
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(g_mutex);
  Key* k = KeyOf(key);
  if (!k) return ERROR_INVALID_HANDLE;
  for (const std::string& part : SplitPath(subKey)) k = Child(k, part, true);
  SetValue(k, "", REG_SZ, std::vector<BYTE>(data, data + std::strlen(data)));
  WriteIfIdle();
  return ERROR_SUCCESS;
}

BOOL RegFlushStore() {
  std::lock_guard lock(g_mutex);
  // Unlike WriteIfIdle, this writes even while keys are open. Nothing to save counts as success.
  if (!g_loaded || !g_dirty) return TRUE;
  return WriteStore() ? TRUE : FALSE;
}

void RegSetStoreFile(const char* path) {
  std::lock_guard lock(g_mutex);
  if (g_loaded && g_dirty) WriteStore();
  // The handles go before the trees they point into. A handle kept by a caller is then no longer
  // in g_open, so KeyOf refuses it.
  for (OpenKey* ok : g_open) delete ok;
  g_open.clear();
  for (Key& r : g_roots) {
    r.children.clear();
    r.values.clear();
  }
  g_file = path ? path : "";
  g_loaded = false;
  g_dirty = false;
}

// Loads if needed, because the path is settled only then. The text belongs to g_resolvedFile and
// may change when the store is next loaded after RegSetStoreFile.
const char* RegStoreFile() {
  std::lock_guard lock(g_mutex);
  Load();
  return g_resolvedFile.c_str();
}
