// The test programs' operator new and delete, and the checks they make
// (HeapCheck.h). Two ways of keeping blocks:
// - Poisoned: a block carries a mark before it and a guard after it; a
//   freed block is poisoned and held back for a while before it goes back
//   to the system, so that a second free or a write into it is seen.
// - On pages of their own (the sweep, VANTREL_SWEEP_PLAN set, and a run
//   the program's way, VANTREL_PROGRAM_WAY set): every block lies alone on
//   pages of a region reserved for them. A freed block's pages wait for a
//   block of their size, but from a sweep's run's free (HeapArmGuard) to
//   the end of its test, and for the memory that a loop's top gives back
//   (HeapReturning), a freed block's pages are decommitted and never used
//   again, so that any read or write of it faults at once, on every
//   thread, also in a later run of the program. A run the program's way
//   holds at most kPagedBudget pages of blocks (live or waiting for
//   reuse): a program that holds more at a time (a list of a million
//   rows) gets poisoned blocks beyond that, as do the heap check's own
//   tests while they say so (THeapPoisonedBlocks).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tests/support/HeapCheck.h"
#include "tests/support/Sweep.h"

namespace {

constexpr std::uint64_t kLive = 0x4C495645424C4B31ull;   // "LIVEBLK1"
constexpr std::uint64_t kFreed = 0x4652454542444B31ull;  // "FREEBDK1"
constexpr std::size_t kHeader = 32;                      // keeps 16-byte alignment
constexpr std::size_t kGuard = 16;
constexpr unsigned char kGuardByte = 0xFB;
constexpr unsigned char kPoison = 0xDD;

struct THeader {
  std::uint64_t Mark;
  std::uint64_t Size;
  std::uint64_t Check;  // Size scrambled: a header that was overwritten shows
  std::uint64_t Pages;  // on pages of their own: the block's pages
};
static_assert(sizeof(THeader) == kHeader);

std::uint64_t Scramble(std::uint64_t Size) { return ~Size ^ 0x5A5AA5A5C3C33C3Cull; }

unsigned char* UserBytes(THeader* H) { return reinterpret_cast<unsigned char*>(H) + kHeader; }

volatile LONG gFaults = 0;
int gExpected = 0;
char gLastFault[256];

void Fault(const char* What, const void* Block, std::uint64_t Size) {
  InterlockedIncrement(&gFaults);
  std::snprintf(gLastFault, sizeof gLastFault, "%s (block %p, %llu bytes)", What, Block,
                static_cast<unsigned long long>(Size));
}

bool GuardWhole(THeader* H) {
  const unsigned char* g = UserBytes(H) + H->Size;
  for (std::size_t i = 0; i < kGuard; ++i)
    if (g[i] != kGuardByte) return false;
  return true;
}

bool PoisonWhole(THeader* H) {
  const unsigned char* p = UserBytes(H);
  for (std::uint64_t i = 0; i < H->Size; ++i)
    if (p[i] != kPoison) return false;
  return true;
}

// The thread whose allocations are counted (0: none), and its count.
volatile DWORD gCountedThread = 0;
std::size_t gCounted = 0;

SRWLOCK gLock = SRWLOCK_INIT;

// ---------------------------------------------------------------------------
// Poisoned blocks

// Freed blocks of up to 4 KiB (objects, where a use after the free is
// likely) wait here, poisoned, before they go back to the system. The queue
// is small, so that it does not stand out in the memory figures that tests
// take.
constexpr std::size_t kHeldBlocks = 8192;
constexpr std::size_t kHeldBytes = 2u << 20;
constexpr std::size_t kHeldBlockSize = 4096;
THeader* gHeld[kHeldBlocks];
std::size_t gHeldFirst = 0, gHeldCount = 0, gHeldSize = 0;
// The newest held blocks, freed since the held blocks were last looked at.
std::size_t gHeldFresh = 0;

// Under the lock: the oldest held block goes back to the system, checked.
void ReleaseOldest() {
  THeader* h = gHeld[gHeldFirst];
  gHeldFirst = (gHeldFirst + 1) % kHeldBlocks;
  --gHeldCount;
  if (gHeldFresh > gHeldCount) gHeldFresh = gHeldCount;
  gHeldSize -= h->Size;
  if (!PoisonWhole(h)) Fault("a freed block was written to", UserBytes(h), h->Size);
  std::free(h);
}

// ---------------------------------------------------------------------------
// Blocks on pages of their own

constexpr std::size_t kPage = 4096;
// The region: 32 GiB of addresses, never more than the blocks use
// committed (wine keeps a byte for every page of a reservation).
constexpr std::size_t kRegionPages = std::size_t(1) << 23;
// Pages are committed ahead in runs of this many.
constexpr std::size_t kCommitRun = 256;
// Freed blocks of up to this many pages wait for reuse until armed.
constexpr std::size_t kPooledPages = 32;
// The pages a run the program's way may hold (512 MiB).
constexpr std::size_t kPagedBudget = std::size_t(1) << 17;

// kGone: freed and decommitted; kReturned: so, given back at a loop's top.
enum : unsigned char { kUnused = 0, kStart, kInner, kPooled, kGone, kRefilled, kReturned };

enum class TMode { Undecided, Poisoned, Paged };
TMode gMode = TMode::Undecided;
unsigned char* gRegion = nullptr;
unsigned char* gPageState = nullptr;  // one byte a page of the region
int* gPageRun = nullptr;              // for a gone page: the sweep's run that freed it
std::size_t gNextPage = 0;            // the first page never handed out
std::size_t gCommitted = 0;           // pages committed from the start
THeader* gPool[kPooledPages + 1];     // freed blocks by their page count, linked through Size
volatile LONG gArmed = 0;
volatile LONG gRun = -1;  // the sweep's run under way
bool gBudgeted = false;        // a run the program's way: at most kPagedBudget pages held
std::size_t gPagesHeld = 0;    // pages of live blocks and of blocks waiting for reuse
volatile LONG gPoisonedOnly = 0;  // THeapPoisonedBlocks alive
// The memory kept for freed objects goes back on this thread (nested).
thread_local int tReturning = 0;

// Decides the way once, at the first allocation (static construction runs
// on one thread).
TMode Mode() {
  if (gMode != TMode::Undecided) return gMode;
  gMode = TMode::Poisoned;
  char value[8];
  if (GetEnvironmentVariableA("VANTREL_SWEEP_PLAN", value, sizeof value) > 0 ||
      GetEnvironmentVariableA("VANTREL_PROGRAM_WAY", value, sizeof value) > 0) {
    gRegion = static_cast<unsigned char*>(VirtualAlloc(nullptr, kRegionPages * kPage, MEM_RESERVE, PAGE_NOACCESS));
    gPageState = static_cast<unsigned char*>(VirtualAlloc(nullptr, kRegionPages, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    gPageRun = static_cast<int*>(
        VirtualAlloc(nullptr, kRegionPages * sizeof(int), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (gRegion && gPageState && gPageRun) {
      gMode = TMode::Paged;
      gBudgeted = GetEnvironmentVariableA("VANTREL_SWEEP_PLAN", value, sizeof value) == 0;
    } else {
      std::fprintf(stderr, "heap check: no room for blocks on pages of their own\n");
      std::abort();
    }
  }
  return gMode;
}

std::size_t PageOf(const void* P) {
  return static_cast<std::size_t>(static_cast<const unsigned char*>(P) - gRegion) / kPage;
}

bool InRegion(const void* P) {
  return gRegion && P >= gRegion && static_cast<const unsigned char*>(P) < gRegion + kRegionPages * kPage;
}

// Under the lock: Pages fresh pages, committed.
THeader* FreshPages(std::size_t Pages) {
  if (gNextPage + Pages > kRegionPages) return nullptr;
  std::size_t first = gNextPage;
  if (first + Pages > gCommitted) {
    std::size_t upTo = first + Pages + kCommitRun;
    if (upTo > kRegionPages) upTo = kRegionPages;
    if (!VirtualAlloc(gRegion + gCommitted * kPage, (upTo - gCommitted) * kPage, MEM_COMMIT, PAGE_READWRITE))
      return nullptr;
    gCommitted = upTo;
  }
  gNextPage += Pages;
  return reinterpret_cast<THeader*>(gRegion + first * kPage);
}

void* AllocatePaged(std::size_t Size) {
  if (Size > kRegionPages * kPage - kHeader - kGuard) return nullptr;
  const std::size_t pages = (kHeader + Size + kGuard + kPage - 1) / kPage;
  THeader* h = nullptr;
  AcquireSRWLockExclusive(&gLock);
  if (pages <= kPooledPages && gPool[pages]) {
    h = gPool[pages];
    gPool[pages] = reinterpret_cast<THeader*>(static_cast<std::uintptr_t>(h->Size));
  } else if (!gBudgeted || gPagesHeld + pages <= kPagedBudget) {
    h = FreshPages(pages);
    if (h) gPagesHeld += pages;
  }
  if (h) {
    const std::size_t first = PageOf(h);
    gPageState[first] = kStart;
    for (std::size_t i = 1; i < pages; ++i) gPageState[first + i] = kInner;
  }
  ReleaseSRWLockExclusive(&gLock);
  if (!h) return nullptr;
  h->Mark = kLive;
  h->Size = Size;
  h->Check = Scramble(Size);
  h->Pages = pages;
  std::memset(UserBytes(h) + Size, kGuardByte, kGuard);
  return UserBytes(h);
}

void ReleasePaged(void* P) {
  auto* h = reinterpret_cast<THeader*>(static_cast<unsigned char*>(P) - kHeader);
  const std::size_t first = PageOf(h);
  if ((reinterpret_cast<std::uintptr_t>(P) & (kPage - 1)) != kHeader || gPageState[first] != kStart) {
    // Its header may lie on pages that are gone: the sweep reports it
    // with the stack of this call, as a touch of freed memory would be.
    const unsigned char state = gPageState[first];
    if (sweep::ReportBadFree(P, state == kGone || state == kReturned || state == kPooled || state == kRefilled))
      return;
    Fault("a block was freed twice, or one that operator new did not hand out", P, 0);
    return;
  }
  if (h->Mark != kLive || h->Check != Scramble(h->Size)) {
    Fault("a block's header was overwritten", P, 0);
    return;
  }
  if (!GuardWhole(h)) Fault("a write ran past the end of a block", P, h->Size);
  const std::size_t pages = static_cast<std::size_t>(h->Pages);
  AcquireSRWLockExclusive(&gLock);
  const bool returning = tReturning > 0;
  if (!gArmed && !returning && pages <= kPooledPages) {
    for (std::size_t i = 0; i < pages; ++i) gPageState[first + i] = kPooled;
    h->Mark = kFreed;
    h->Size = reinterpret_cast<std::uintptr_t>(gPool[pages]);
    gPool[pages] = h;
  } else {
    for (std::size_t i = 0; i < pages; ++i) {
      gPageState[first + i] = returning ? kReturned : kGone;
      gPageRun[first + i] = gRun;
    }
    VirtualFree(h, pages * kPage, MEM_DECOMMIT);
    gPagesHeld -= pages;
  }
  ReleaseSRWLockExclusive(&gLock);
}

// ---------------------------------------------------------------------------

void* Allocate(std::size_t Size) {
  if (gCountedThread != 0 && GetCurrentThreadId() == gCountedThread) ++gCounted;
  if (Mode() == TMode::Paged && !gPoisonedOnly) {
    void* p = AllocatePaged(Size);
    // A run the program's way past its budget goes on with poisoned blocks.
    if (p || !gBudgeted) return p;
  }
  if (Size > SIZE_MAX - kHeader - kGuard) return nullptr;
  auto* h = static_cast<THeader*>(std::malloc(kHeader + Size + kGuard));
  if (!h) return nullptr;
  h->Mark = kLive;
  h->Size = Size;
  h->Check = Scramble(Size);
  h->Pages = 0;
  std::memset(UserBytes(h) + Size, kGuardByte, kGuard);
  return UserBytes(h);
}

void* AllocateOrThrow(std::size_t Size) {
  for (;;) {
    if (void* p = Allocate(Size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void Release(void* P) {
  if (!P) return;
  if (InRegion(P)) {
    ReleasePaged(P);
    return;
  }
  auto* h = reinterpret_cast<THeader*>(static_cast<unsigned char*>(P) - kHeader);
  if (h->Mark == kFreed) {
    // Left as it is: freeing it again would hand it out twice.
    Fault("a block was freed twice", P, h->Size);
    return;
  }
  if (h->Mark != kLive || h->Check != Scramble(h->Size)) {
    Fault(
        "a block was freed that operator new did not hand out, or its header "
        "was overwritten",
        P, 0);
    return;
  }
  if (!GuardWhole(h)) Fault("a write ran past the end of a block", P, h->Size);
  h->Mark = kFreed;
  std::memset(P, kPoison, h->Size);
  if (h->Size > kHeldBlockSize) {
    // Not held back: only its own checks apply.
    std::free(h);
    return;
  }
  AcquireSRWLockExclusive(&gLock);
  while (gHeldCount == kHeldBlocks || (gHeldCount && gHeldSize + h->Size > kHeldBytes)) ReleaseOldest();
  gHeld[(gHeldFirst + gHeldCount) % kHeldBlocks] = h;
  ++gHeldCount;
  ++gHeldFresh;
  gHeldSize += h->Size;
  ReleaseSRWLockExclusive(&gLock);
}

int ValidateHeaps() {
  HANDLE heaps[256];
  DWORD n = GetProcessHeaps(256, heaps);
  int faults = 0;
  for (DWORD i = 0; i < n && i < 256; ++i) {
    if (!HeapValidate(heaps[i], 0, nullptr)) {
      Fault("a process heap did not validate", heaps[i], 0);
      ++faults;
    }
  }
  return faults;
}

}  // namespace

int HeapFaults() { return static_cast<int>(gFaults); }

int HeapFaultsExpected() { return gExpected; }

std::size_t HeapBlockSize(const void* Start) {
  if (InRegion(Start)) {
    if ((reinterpret_cast<std::uintptr_t>(Start) & (kPage - 1)) != kHeader) return 0;
    const std::size_t page = PageOf(Start);
    if (gPageState[page] != kStart) return 0;
    const auto* h = reinterpret_cast<const THeader*>(static_cast<const unsigned char*>(Start) - kHeader);
    return h->Mark == kLive ? static_cast<std::size_t>(h->Size) : 0;
  }
  const auto at = reinterpret_cast<std::uintptr_t>(Start);
  if (at < kHeader) return 0;
  const void* header = static_cast<const unsigned char*>(Start) - kHeader;
  // A header on another page than the start may lie in memory that is not
  // there when the address is no block of ours.
  if ((at & 0xFFF) < kHeader) {
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(header, &info, sizeof info) || info.State != MEM_COMMIT ||
        (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || !info.Protect)
      return 0;
  }
  const auto* h = static_cast<const THeader*>(header);
  return h->Mark == kLive && h->Check == Scramble(h->Size) ? static_cast<std::size_t>(h->Size) : 0;
}

bool HeapPaged() { return Mode() == TMode::Paged; }

void HeapArmGuard(int Run) {
  InterlockedExchange(&gRun, Run);
  InterlockedExchange(&gArmed, 1);
}

void HeapDisarmGuard() {
  InterlockedExchange(&gArmed, 0);
  InterlockedExchange(&gRun, -1);
}

double HeapPagesUsed() {
  return gRegion ? static_cast<double>(gNextPage) / static_cast<double>(kRegionPages) : 0.0;
}

bool HeapGone(const void* Address) {
  if (!InRegion(Address)) return false;
  const unsigned char state = gPageState[PageOf(Address)];
  return state == kGone || state == kReturned;
}

bool HeapReturned(const void* Address) { return InRegion(Address) && gPageState[PageOf(Address)] == kReturned; }

void HeapReturning(bool Begins) {
  if (Mode() != TMode::Paged) return;
  tReturning += Begins ? 1 : -1;
}

int HeapGoneRun(const void* Address) { return HeapGone(Address) ? gPageRun[PageOf(Address)] : -1; }

bool HeapRefill(const void* Address) {
  if (!HeapGone(Address)) return false;
  const std::size_t page = PageOf(Address);
  if (!VirtualAlloc(gRegion + page * kPage, kPage, MEM_COMMIT, PAGE_READWRITE)) return false;
  gPageState[page] = kRefilled;
  return true;
}

std::string LastHeapFault() { return HeapFaults() ? std::string(gLastFault) : std::string(); }

void ExpectHeapFaults(int N) { gExpected = N; }

namespace {
// Looks at the held blocks, all of them or only those freed since the last
// look.
void CheckHeld(bool FreshOnly) {
  AcquireSRWLockExclusive(&gLock);
  for (std::size_t i = FreshOnly ? gHeldCount - gHeldFresh : 0; i < gHeldCount; ++i) {
    THeader* h = gHeld[(gHeldFirst + i) % kHeldBlocks];
    if (h->Mark != kFreed || !PoisonWhole(h)) {
      Fault("a freed block was written to", UserBytes(h), h->Size);
      // Checked once: the block is poisoned again so that the fault is not
      // counted at every later check.
      h->Mark = kFreed;
      std::memset(UserBytes(h), kPoison, h->Size);
    }
  }
  gHeldFresh = 0;
  ReleaseSRWLockExclusive(&gLock);
}
}  // namespace

int CheckHeapNow() {
  int before = HeapFaults();
  CheckHeld(false);
  ValidateHeaps();
  return HeapFaults() - before;
}

int CheckNewlyFreedBlocksNow() {
  int before = HeapFaults();
  CheckHeld(true);
  return HeapFaults() - before;
}

THeapPoisonedBlocks::THeapPoisonedBlocks() { InterlockedIncrement(&gPoisonedOnly); }

THeapPoisonedBlocks::~THeapPoisonedBlocks() { InterlockedDecrement(&gPoisonedOnly); }

TAllocationCounter::TAllocationCounter() {
  gCounted = 0;
  gCountedThread = GetCurrentThreadId();
}

TAllocationCounter::~TAllocationCounter() { gCountedThread = 0; }

std::size_t TAllocationCounter::Count() const { return gCounted; }

TUncounted::TUncounted() : FThread(gCountedThread) {
  if (FThread == GetCurrentThreadId()) gCountedThread = 0;
}

TUncounted::~TUncounted() {
  if (FThread == GetCurrentThreadId()) gCountedThread = FThread;
}

// The program's own operator new and delete: every C++ allocation of a test
// program goes through the checks above.
void* operator new(std::size_t Size) { return AllocateOrThrow(Size); }
void* operator new[](std::size_t Size) { return AllocateOrThrow(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void operator delete(void* P) noexcept { Release(P); }
void operator delete[](void* P) noexcept { Release(P); }
void operator delete(void* P, std::size_t) noexcept { Release(P); }
void operator delete[](void* P, std::size_t) noexcept { Release(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Release(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Release(P); }
