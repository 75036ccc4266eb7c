// Memory, time and random primitives. The rest of the program never calls the system
// allocator, clock or random generator directly.
#pragma once

#include <cstddef>
#include <cstdint>

// --- Memory ----------------------------------------------------------------------------------------
// Blocks remember the size they were asked for. A size above 65520 bytes, or a block the system
// cannot supply, is fatal: the fatal handler shows the error box and ends the program.
inline constexpr uint32_t kMaxPtrSize = 65520;
inline constexpr int32_t kMaxBlockMove = 60000;

// Allocates size bytes (contents not cleared). Never returns null in the program; only a test's
// fatal handler that returns makes it return null.
void* NewPtr(uint32_t size);
// The same for a game record: after DisposPtr the block stays allocated as a dead block until
// ReleaseDeadRecords, so a stale pointer to it is never a live block and its address is not
// reused within a game.
void* NewRecordPtr(uint32_t size);
// Allocation for buffers sized from file contents: refuses 0, sizes above limit and allocation
// failures by returning null; never fatal. The block is freed with DisposPtr.
void* NewFileBuffer(size_t size, size_t limit);
inline constexpr size_t kMaxFileBuffer = 64u * 1024u * 1024u;

void DisposPtr(void* block);             // null, unknown and dead blocks are ignored
// Counts the calls that may end blocks (DisposPtr, ReleaseDeadRecords): while it stands still,
// a block that was live still is.
extern uint64_t BlocksDisposed;
// A routine DisposPtr calls once with a live block just before freeing it, for blocks that hold
// handles of records owned with them. Null removes it. False when the block is not live.
using BlockFinalizer = void (*)(void* block);
bool SetBlockFinalizer(void* block, BlockFinalizer finalizer);
template <typename T>
void DisposHandle(T** block) {           // DisposPtr, then the variable becomes null
  DisposPtr(static_cast<void*>(*block));
  *block = nullptr;
}
uint32_t GetPtrSize(const void* block);  // 0 when not a live block
// A mark the owner keeps on a live block (0 when the block is made): false when not a live
// block. BlockMark gives 0 for anything but a live block, so a stale pointer never shows a mark.
bool SetBlockMark(const void* block, uint8_t mark);
uint8_t BlockMark(const void* block);
bool IsValidPtr(const void* block);
// Frees every dead record block; called when a new game is set up (no stale pointer may remain).
void ReleaseDeadRecords();
// Number of live blocks and of dead record blocks (for tests and leak checks).
size_t LiveBlockCount();
size_t DeadRecordCount();

// Copies count bytes (source first); the two may overlap. A count above 60000 is fatal;
// a negative count copies nothing.
void BlockMove(const void* source, void* destination, int32_t count);

uint32_t FreeMem();                      // bytes still available in one piece (an estimate)
void CompactMem();
void PurgeMem();

// Fatal path: the default handler shows the system error box through the shell
// (SeamFatalErrorBox) and ends the program with exit code 0. Tests install their own.
using FatalHandler = void (*)(const char* text, const char* caption);
FatalHandler SetFatalHandler(FatalHandler handler);  // null restores the default; returns the old one
[[noreturn]] void ExitToShell();

// --- Time ------------------------------------------------------------------------------------------
// Millisecond source for GetTickCount/TickCount, and the calendar source (seconds since
// 1970-01-01 UTC) for GetDateTime. Null restores the system clocks.
using MillisecondClock = uint32_t (*)();
using CalendarClock = int64_t (*)();
MillisecondClock SetMillisecondClock(MillisecondClock clock);
CalendarClock SetCalendarClock(CalendarClock clock);

uint32_t GetTickCount();                 // milliseconds since start-up, wraps at 32 bits
uint32_t TickCount();                    // GetTickCount() >> 4: ticks of 16 ms
void Delay(uint32_t ticks);              // waits with the wait cursor shown
int32_t GetDateTime(int32_t* seconds);   // calendar seconds; stored through seconds when given

// --- Random ----------------------------------------------------------------------------------------
// The one program-wide generator: r = r * 1103515245 + 12345 (mod 2^32), result (r >> 16) & 0x7FFF.
int32_t Random();                        // 0..32767
void SeedRandom(uint32_t seed);
uint32_t RandomState();                  // current state (for saved tests and diagnostics)
// 0..n-1 for n > 0, -(|n|-1)..0 for n < 0, 0 for n = 0.
int16_t short_rand(int16_t n);

// --- Small helpers ---------------------------------------------------------------------------------
int32_t AbsS(int16_t value);             // -32768 gives 32768
int32_t AbsL(int32_t value);             // the most negative value comes back unchanged

extern uint8_t mBarVisible;              // menu-bar show requests minus hide requests
void ShowTheMenuBar();
void HideTheMenuBar();
void SetStandardCursor();
void PenNormal();
