#include "state/Primitives.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "sim/Seam.h"

namespace {

struct BlockInfo {
  uint32_t size;   // size asked for
  bool record;     // kept as a dead block after DisposPtr
  bool dead;       // a disposed record block, kept until ReleaseDeadRecords
  BlockFinalizer finalizer = nullptr;
  uint8_t mark = 0;  // the owner's mark (SetBlockMark)
};

// Every block handed out and not yet released, keyed by its address: an open-addressed table
// with linear probing, at most half full, so that the validity checks made all through the
// simulation's walks cost one or two probes of a flat array.
class BlockTable {
 public:
  BlockInfo* find(const void* key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.key == key) return &s.info;
      if (!s.key) return nullptr;
    }
  }
  // Adds the block or replaces what is known of it.
  void put(const void* key, const BlockInfo& info) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.key == key) {
        s.info = info;
        return;
      }
      if (!s.key) {
        s = Slot{key, info};
        ++count_;
        return;
      }
    }
  }
  // Removes the block; the entries after it in its run move back, so no probe sequence breaks.
  void erase(const void* key) {
    if (slots_.empty()) return;
    size_t i = Home(key);
    while (slots_[i].key != key) {
      if (!slots_[i].key) return;
      i = (i + 1) & mask_;
    }
    for (size_t j = (i + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
      // The entry at j may fill the hole at i unless its home lies cyclically in (i, j].
      const size_t home = Home(slots_[j].key);
      const bool homeBetween = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (homeBetween) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = Slot{};
    --count_;
  }
  size_t size() const { return count_; }

 private:
  struct Slot {
    const void* key = nullptr;
    BlockInfo info{};
  };
  size_t Home(const void* key) const {
    // Blocks are 16-byte aligned: the low bits carry nothing.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> shift_) & mask_;
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const size_t capacity = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(capacity));
    count_ = 0;
    for (const Slot& s : old)
      if (s.key) put(s.key, s.info);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  unsigned shift_ = 64;
  size_t count_ = 0;
};

BlockTable& Blocks() {
  static BlockTable blocks;
  return blocks;
}
std::vector<void*>& DeadRecords() {
  static std::vector<void*> dead;
  return dead;
}

void DefaultFatal(const char* text, const char* caption) {
  SeamFatalErrorBox(text, caption);
  ExitToShell();
}
FatalHandler gFatal = DefaultFatal;

uint32_t SystemMilliseconds() {
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}
int64_t SystemCalendar() { return static_cast<int64_t>(std::time(nullptr)); }

MillisecondClock gMs = SystemMilliseconds;
CalendarClock gCalendar = SystemCalendar;

uint32_t gRandom = 1;

void* Allocate(uint32_t size, bool record) {
  if (size > kMaxPtrSize) {
    gFatal("Allocation Size Exceeded", "NewPtr");
    return nullptr;
  }
  // malloc(0) may give null or a shared address: every block gets at least one byte.
  void* block = std::malloc(size ? size : 1);
  if (!block) {
    gFatal("Memory Allocation Failure", "NewPtr");
    return nullptr;
  }
  Blocks().put(block, BlockInfo{size, record, false, nullptr});
  return block;
}

}  // namespace

void* NewPtr(uint32_t size) { return Allocate(size, false); }
void* NewRecordPtr(uint32_t size) { return Allocate(size, true); }

void* NewFileBuffer(size_t size, size_t limit) {
  if (size == 0 || size > limit || size > kMaxFileBuffer) return nullptr;
  void* block = std::malloc(size);
  if (!block) return nullptr;
  Blocks().put(block, BlockInfo{static_cast<uint32_t>(size), false, false, nullptr});
  return block;
}

uint64_t BlocksDisposed = 0;

void DisposPtr(void* block) {
  if (!block) return;
  ++BlocksDisposed;
  auto& blocks = Blocks();
  BlockInfo* info = blocks.find(block);
  if (!info || info->dead) return;
  if (BlockFinalizer finalizer = info->finalizer) {
    info->finalizer = nullptr;
    finalizer(block);  // may allocate and free other blocks: look the block up again
    info = blocks.find(block);
    if (!info || info->dead) return;
  }
  if (info->record) {
    info->dead = true;
    DeadRecords().push_back(block);
    return;
  }
  blocks.erase(block);
  std::free(block);
}

bool SetBlockFinalizer(void* block, BlockFinalizer finalizer) {
  if (!block) return false;
  BlockInfo* info = Blocks().find(block);
  if (!info || info->dead) return false;
  info->finalizer = finalizer;
  return true;
}

bool SetBlockMark(const void* block, uint8_t mark) {
  BlockInfo* info = block ? Blocks().find(block) : nullptr;
  if (!info || info->dead) return false;
  info->mark = mark;
  return true;
}

uint8_t BlockMark(const void* block) {
  const BlockInfo* info = block ? Blocks().find(block) : nullptr;
  return !info || info->dead ? 0 : info->mark;
}

uint32_t GetPtrSize(const void* block) {
  if (!block) return 0;
  const BlockInfo* info = Blocks().find(block);
  return !info || info->dead ? 0 : info->size;
}

bool IsValidPtr(const void* block) { return block && GetPtrSize(block) != 0; }

void ReleaseDeadRecords() {
  ++BlocksDisposed;
  auto& blocks = Blocks();
  for (void* block : DeadRecords()) {
    blocks.erase(block);
    std::free(block);
  }
  DeadRecords().clear();
}

size_t LiveBlockCount() { return Blocks().size() - DeadRecords().size(); }
size_t DeadRecordCount() { return DeadRecords().size(); }

void BlockMove(const void* source, void* destination, int32_t count) {
  if (count > kMaxBlockMove) {
    gFatal("Maximum Block Size Exceeded", "BlockMove");
    return;
  }
  if (count <= 0 || !source || !destination) return;
  std::memmove(destination, source, static_cast<size_t>(count));
}

uint32_t FreeMem() {
  // Available physical memory, capped at 32 bits: callers only compare it with thresholds.
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0xFFFFFFFFu;
  const uint64_t bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}
void CompactMem() {}
void PurgeMem() {}

FatalHandler SetFatalHandler(FatalHandler handler) {
  FatalHandler old = gFatal;
  gFatal = handler ? handler : DefaultFatal;
  return old;
}

void ExitToShell() { std::_Exit(0); }

MillisecondClock SetMillisecondClock(MillisecondClock clock) {
  MillisecondClock old = gMs;
  gMs = clock ? clock : SystemMilliseconds;
  return old;
}
CalendarClock SetCalendarClock(CalendarClock clock) {
  CalendarClock old = gCalendar;
  gCalendar = clock ? clock : SystemCalendar;
  return old;
}

// The program links the platform's GetTickCount (the window layer's clock) over this one; the
// shell then points the millisecond source at it, so both clocks are one.
__attribute__((weak)) uint32_t GetTickCount() { return gMs(); }
uint32_t TickCount() { return gMs() >> 4; }

void Delay(uint32_t ticks) {
  SeamWaitCursor(true);
  // The tick counter wraps with the millisecond counter, at 2^28 ticks: count the elapsed
  // ticks modulo that, so a wait across the wrap still ends.
  const uint32_t start = TickCount();
  while (((TickCount() - start) & 0x0FFFFFFFu) < ticks) {
  }
  SeamWaitCursor(false);
}

int32_t GetDateTime(int32_t* seconds) {
  const int32_t now = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(gCalendar())));
  if (seconds) *seconds = now;
  return now;
}

int32_t Random() {
  gRandom = gRandom * 1103515245u + 12345u;
  return static_cast<int32_t>((gRandom >> 16) & 0x7FFF);
}
void SeedRandom(uint32_t seed) { gRandom = seed; }
uint32_t RandomState() { return gRandom; }

int16_t short_rand(int16_t n) {
  if (n == 0) return 0;
  const int32_t m = n < 0 ? -static_cast<int32_t>(n) : n;
  const int32_t r = Random() % m;  // Random() is never negative
  return static_cast<int16_t>(n > 0 ? r : -r);
}

int32_t AbsS(int16_t value) { return value < 0 ? -static_cast<int32_t>(value) : value; }
int32_t AbsL(int32_t value) {
  if (value == INT32_MIN) return value;
  return value < 0 ? -value : value;
}

uint8_t mBarVisible = 0;
void ShowTheMenuBar() { mBarVisible = static_cast<uint8_t>(mBarVisible + 1); }
void HideTheMenuBar() { mBarVisible = static_cast<uint8_t>(mBarVisible - 1); }
void SetStandardCursor() {}
void PenNormal() {}
