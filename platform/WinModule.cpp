// Resource modules: the program's compiled-in resources and art library folders.
#include "platform/WinModule.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxResourceFile = 64u << 20;  // art files are far smaller

// Identified by type plus either id or name, never both. `data` points into `owned` or at bytes
// held elsewhere, so a copied entry would still point into the original's buffer.
struct ResourceEntry {
  std::string type;  // upper case
  int id = 0;        // 0 when known by name
  std::string name;  // upper case, empty when numbered
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::vector<unsigned char> owned;  // bytes read from a file or converted
};

struct Module {
  bool program = false;
  fs::path folder;
  std::deque<ResourceEntry> entries;  // stable addresses: HRSRC points at an entry
};

// Guards the library set, the art folder and the modules' entry lists. The helpers below take no
// lock themselves, so callers hold it first.
std::recursive_mutex g_mutex;
// Owns the loaded modules. Membership is also the test for whether a library handle is still
// valid.
std::set<Module*> g_libraries;
std::string g_artFolder;  // override of the art library folder

Module& ProgramModule() {
  static Module program{true, {}, {}};
  return program;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// Builds the value byte by byte, low byte first, so neither alignment nor host byte order matters:
// 36 04 00 00 gives 0x436, or 1078.
std::uint32_t U32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// Type names of the numbered standard types.
std::string TypeName(LPCSTR type) {
  if (!type) return {};
  if (IS_INTRESOURCE(type)) {
    switch (LOWORD(reinterpret_cast<std::uintptr_t>(type))) {
      case 1: return "CURSOR";
      case 2: return "BITMAP";
      case 3: return "ICON";
      case 4: return "MENU";
      case 5: return "DIALOG";
      case 6: return "STRING";
      case 9: return "ACCELERATOR";
      case 10: return "RCDATA";
      case 12: return "GROUP_CURSOR";
      case 14: return "GROUP_ICON";
      // Other numbers keep a '#' form: type 24 becomes "#24", which is then also the folder name
      // looked for in a library.
      default: return "#" + std::to_string(LOWORD(reinterpret_cast<std::uintptr_t>(type)));
    }
  }
  return Upper(type);
}

// A resource name as (id, name): MAKEINTRESOURCE(id), "#id" or a string.
bool ParseName(LPCSTR name, int* id, std::string* text) {
  *id = 0;
  text->clear();
  if (!name) return false;
  if (IS_INTRESOURCE(name)) {
    *id = LOWORD(reinterpret_cast<std::uintptr_t>(name));
    return *id != 0;
  }
  // "#123" gives id 123. A non-digit after '#' fails the whole name instead of falling back to
  // text, while a lone "#" is an ordinary name.
  if (name[0] == '#' && name[1]) {
    long v = 0;
    for (const char* p = name + 1; *p; ++p) {
      if (*p < '0' || *p > '9') return false;
      v = v * 10 + (*p - '0');
      // Checked after each digit, so v stays below 655360 and cannot overflow on a long string.
      if (v > 0xFFFF) return false;
    }
    *id = int(v);
    return *id != 0;
  }
  *text = Upper(name);
  return !text->empty();
}

// A .bmp file image as a packed DIB: the 14-byte file header dropped, the pixels taken from
// the offset the header gives (which may leave a gap after the colour table).
std::vector<unsigned char> PackedDib(const unsigned char* d, std::size_t n) {
  // The header fields read next end at byte 18. Anything shorter, or without the "BM" mark, is
  // copied unchanged.
  if (n < 18 || d[0] != 'B' || d[1] != 'M') return std::vector<unsigned char>(d, d + n);
  const std::uint64_t off = U32(d + 10);
  const std::uint64_t hdr = U32(d + 14);
  // Sizes are summed in 64 bits so that huge header values cannot wrap past the checks against n.
  // Zero means the layout was not recognised.
  std::uint64_t tableEnd = 0;
  if (hdr == 12 && n >= 14 + 12) {
    const unsigned bpp = U16(d + 14 + 10);
    // The 12-byte header has three-byte colours: at 8 bits per pixel the table ends at 14 + 12 +
    // 768 = 794.
    tableEnd = 14 + 12 + (bpp <= 8 ? (std::uint64_t(1) << bpp) * 3 : 0);
  } else if (hdr >= 40 && n >= 14 + 40) {
    const unsigned bpp = U16(d + 14 + 14);
    const std::uint32_t compression = U32(d + 14 + 16);
    const std::uint64_t used = U32(d + 14 + 32);
    std::uint64_t colours = used ? used : (bpp <= 8 ? (std::uint64_t(1) << bpp) : 0);
    // Colours take four bytes here, and a used count of 0 means a full palette: 8 bits per pixel
    // gives 14 + 40 + 1024 = 1078. With a 40-byte header, compression 3 puts three 4-byte colour
    // masks after the header, hence the extra 12.
    tableEnd = 14 + hdr + colours * 4 + (hdr == 40 && compression == 3 ? 12 : 0);
  }
  // Joins header and pixels only if both lie inside the file and do not overlap. With a table end
  // of 1078 and pixels at 1080, the two gap bytes are dropped, because a packed DIB's pixels are
  // expected right after the table.
  if (tableEnd != 0 && tableEnd <= n && off >= tableEnd && off <= n) {
    std::vector<unsigned char> out(d + 14, d + tableEnd);
    out.insert(out.end(), d + off, d + n);
    return out;
  }
  return std::vector<unsigned char>(d + 14, d + n);
}

// Needs e.type set beforehand, since only bitmaps with a file header are converted. Other bytes
// are borrowed, not copied, and must outlive the entry.
void SetEntryData(ResourceEntry& e, const unsigned char* data, std::size_t size) {
  e.owned.clear();
  if (e.type == "BITMAP" && size >= 2 && data[0] == 'B' && data[1] == 'M') {
    e.owned = PackedDib(data, size);
    e.data = e.owned.data();
    e.size = e.owned.size();
  } else {
    e.data = data;
    e.size = size;
  }
}

bool ReadFileBytes(const fs::path& path, std::vector<unsigned char>& out) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  // The limit is applied before the buffer is allocated. An empty file still counts as a
  // successful read.
  if (ec || size > kMaxResourceFile) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.resize(std::size_t(size));
  if (size && !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size))) return false;
  return true;
}

// The entry of a folder of a case-insensitive name, if any (sorted, so the pick is stable).
bool FindNoCase(const fs::path& folder, const std::string& wanted, bool byStem, fs::path* out) {
  // With the error code, a missing or unreadable folder yields no match instead of an exception.
  std::error_code ec;
  std::vector<fs::path> hits;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    const std::string key = byStem ? p.stem().string() : p.filename().string();
    if (EqualNoCase(key, wanted)) hits.push_back(p);
  }
  if (hits.empty()) return false;
  std::sort(hits.begin(), hits.end());
  *out = hits.front();
  return true;
}

ResourceEntry* FindEntry(Module& m, const std::string& type, int id, const std::string& name) {
  for (ResourceEntry& e : m.entries)
    if (e.type == type && e.id == id && e.name == name) return &e;
  return nullptr;
}

// Null means the program. Other handles are only compared with the known set, so a freed library
// gives null without being dereferenced.
Module* ModuleOf(HMODULE module) {
  Module* m = reinterpret_cast<Module*>(module);
  if (!m || m == &ProgramModule()) return &ProgramModule();
  return g_libraries.count(m) ? m : nullptr;
}

// Compares addresses without reading through res, so a stale handle or one from another module is
// simply not found.
ResourceEntry* EntryOf(Module* m, HRSRC res) {
  if (!m || !res) return nullptr;
  for (ResourceEntry& e : m->entries)
    if (reinterpret_cast<HRSRC>(&e) == res) return &e;
  return nullptr;
}

fs::path ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : exe.parent_path();
}

}  // namespace

void RegisterProgramResources(const ProgramResource* table, std::size_t count) {
  std::lock_guard lock(g_mutex);
  Module& m = ProgramModule();
  for (std::size_t i = 0; table && i < count; ++i) {
    const ProgramResource& r = table[i];
    // Skips rows with no type, with neither a positive id nor a name, or with a size but no data.
    if (!r.type || (r.id <= 0 && !(r.name && *r.name)) || (!r.data && r.size)) continue;
    const std::string type = Upper(r.type);
    const int id = r.id > 0 ? r.id : 0;
    const std::string name = id ? std::string() : Upper(r.name);
    ResourceEntry* e = FindEntry(m, type, id, name);
    if (!e) {
      e = &m.entries.emplace_back();
      e->type = type;
      e->id = id;
      e->name = name;
    }
    // A repeated key refills the existing entry, so its HRSRC stays valid, but pointers locked
    // earlier may refer to the replaced bytes.
    SetEntryData(*e, r.data, r.size);
  }
}

HMODULE GetModuleHandle(LPCSTR name) {
  if (name) return nullptr;  // only the program itself has a module handle of its own
  return reinterpret_cast<HMODULE>(&ProgramModule());
}

// Affects later LoadLibrary calls only, as a loaded module keeps its own folder. Null or ""
// restores the default.
void SetArtLibraryFolder(const char* folder) {
  std::lock_guard lock(g_mutex);
  g_artFolder = folder ? folder : "";
}

HMODULE LoadLibrary(LPCSTR name) {
  if (!name || !*name) return nullptr;
  std::lock_guard lock(g_mutex);
  fs::path folder;
  // Only the file name part is compared, so a directory in front of it is ignored. Any other name
  // is taken as the folder itself.
  if (EqualNoCase(fs::path(name).filename().string(), "SEAVANE32.DLL"))
    folder = g_artFolder.empty() ? ProgramFolder() / "art" : fs::path(g_artFolder);
  else
    folder = name;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return nullptr;
  // There is no reference count: loading one folder twice gives two modules, each needing its own
  // FreeLibrary.
  Module* m = new Module;
  m->folder = folder;
  g_libraries.insert(m);
  return reinterpret_cast<HMODULE>(m);
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard lock(g_mutex);
  Module* m = reinterpret_cast<Module*>(module);
  // Erasing first rejects unknown handles, repeated frees and the program's own handle. Deleting
  // the module ends its HRSRCs and locked pointers.
  if (!m || !g_libraries.erase(m)) return FALSE;
  delete m;
  return TRUE;
}

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
  std::lock_guard lock(g_mutex);
  Module* m = ModuleOf(module);
  int id = 0;
  std::string text;
  const std::string typeName = TypeName(type);
  if (!m || typeName.empty() || !ParseName(name, &id, &text)) return nullptr;
  // Library files are read once and then served from here with the same handle. Failed lookups are
  // not remembered, so a file added later is found.
  if (ResourceEntry* e = FindEntry(*m, typeName, id, text)) return reinterpret_cast<HRSRC>(e);
  if (m->program) return nullptr;
  // A library: <folder>/<TYPE>/<id or name>.<any extension>, matched without regard to case.
  fs::path typeFolder, file;
  if (!FindNoCase(m->folder, typeName, false, &typeFolder)) return nullptr;
  if (!FindNoCase(typeFolder, id ? std::to_string(id) : text, true, &file)) return nullptr;
  std::vector<unsigned char> bytes;
  if (!ReadFileBytes(file, bytes)) return nullptr;
  // Added only after the file was read, so a failure leaves no half-filled entry behind.
  ResourceEntry& e = m->entries.emplace_back();
  e.type = typeName;
  e.id = id;
  e.name = text;
  if (typeName == "BITMAP") {
    e.owned = PackedDib(bytes.data(), bytes.size());
  } else {
    e.owned = std::move(bytes);
  }
  e.data = e.owned.data();
  e.size = e.owned.size();
  return reinterpret_cast<HRSRC>(&e);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  std::lock_guard lock(g_mutex);
  return reinterpret_cast<HGLOBAL>(EntryOf(ModuleOf(module), resource));
}

LPVOID LockResource(HGLOBAL data) {
  if (!data) return nullptr;
  std::lock_guard lock(g_mutex);
  // Only handles made by LoadResource are entries; look it up rather than trust the cast.
  auto* e = reinterpret_cast<ResourceEntry*>(data);
  for (Module* m : g_libraries)
    if (EntryOf(m, reinterpret_cast<HRSRC>(e))) return const_cast<unsigned char*>(e->data);
  if (EntryOf(&ProgramModule(), reinterpret_cast<HRSRC>(e)))
    return const_cast<unsigned char*>(e->data);
  return nullptr;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  std::lock_guard lock(g_mutex);
  ResourceEntry* e = EntryOf(ModuleOf(module), resource);
  return e ? DWORD(std::min<std::size_t>(e->size, 0xFFFFFFFFu)) : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }  // resources live as long as their module

// Accepts a pointer into the middle of a resource: 40 bytes into a 1000-byte one reports 960. On
// false, *available is left untouched.
bool ResourceExtent(const void* p, std::size_t* available) {
  std::lock_guard lock(g_mutex);
  auto inside = [&](const Module& m) {
    for (const ResourceEntry& e : m.entries) {
      const auto* b = static_cast<const unsigned char*>(p);
      if (e.data && b >= e.data && b < e.data + e.size) {
        *available = std::size_t(e.data + e.size - b);
        return true;
      }
    }
    return false;
  };
  if (inside(ProgramModule())) return true;
  for (Module* m : g_libraries)
    if (inside(*m)) return true;
  return false;
}

DWORD GetModuleFileName(HMODULE, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  char path[4096];
  // readlink does not terminate the string, so one byte is kept back for the zero.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) {
    buffer[0] = 0;
    return 0;
  }
  path[n] = 0;
  const std::size_t len = std::size_t(n);
  // Too small a buffer gets a cut, terminated path and the return value size: a 20-character path
  // with size 10 copies 9 characters and returns 10.
  if (len + 1 > size) {
    std::memcpy(buffer, path, size - 1);
    buffer[size - 1] = 0;
    return size;
  }
  std::memcpy(buffer, path, len + 1);
  return DWORD(len);
}
