#include "tests/support/HeapCheck.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A block as operator new makes it: the header, the caller's bytes, the
// guard. The header keeps the size and a mark that tells a live block from
// a freed one; the guard shows a write past the end.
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
  std::uint64_t Spare;
};
static_assert(sizeof(THeader) == kHeader);

std::uint64_t Scramble(std::uint64_t Size) { return ~Size ^ 0x5A5AA5A5C3C33C3Cull; }

// Freed blocks of up to 4 KiB (objects, where a use after the free is
// likely) wait here, poisoned, before they go back to the system, so that a
// second free of them or a write into them is seen. The queue is small, so
// that it does not stand out in the memory figures that tests take.
constexpr std::size_t kHeldBlocks = 8192;
constexpr std::size_t kHeldBytes = 2u << 20;
constexpr std::size_t kHeldBlockSize = 4096;
THeader* gHeld[kHeldBlocks];
std::size_t gHeldFirst = 0, gHeldCount = 0, gHeldSize = 0;
SRWLOCK gLock = SRWLOCK_INIT;

volatile LONG gFaults = 0;
int gExpected = 0;
char gLastFault[256];

unsigned char* UserBytes(THeader* H) { return reinterpret_cast<unsigned char*>(H) + kHeader; }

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

// Under the lock: the oldest held block goes back to the system, checked.
void ReleaseOldest() {
  THeader* h = gHeld[gHeldFirst];
  gHeldFirst = (gHeldFirst + 1) % kHeldBlocks;
  --gHeldCount;
  gHeldSize -= h->Size;
  if (!PoisonWhole(h)) Fault("a freed block was written to", UserBytes(h), h->Size);
  std::free(h);
}

// The thread whose allocations are counted (0: none), and its count.
volatile DWORD gCountedThread = 0;
std::size_t gCounted = 0;

void* Allocate(std::size_t Size) {
  if (gCountedThread != 0 && GetCurrentThreadId() == gCountedThread) ++gCounted;
  if (Size > SIZE_MAX - kHeader - kGuard) return nullptr;
  auto* h = static_cast<THeader*>(std::malloc(kHeader + Size + kGuard));
  if (!h) return nullptr;
  h->Mark = kLive;
  h->Size = Size;
  h->Check = Scramble(Size);
  h->Spare = 0;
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

class THeapCheckListener : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    FFaultsBefore = HeapFaults();
    gExpected = 0;
  }
  // Runs before the result is printed: a failure added here is the test's.
  void OnTestEnd(const testing::TestInfo&) override {
    CheckHeapNow();
    int found = HeapFaults() - FFaultsBefore;
    if (found != gExpected && (found > 0 || gExpected > 0))
      ADD_FAILURE() << "the heap check found " << found << " fault(s) during this test (" << gExpected
                    << " made on purpose); the last: " << LastHeapFault();
  }

 private:
  int FFaultsBefore = 0;
};

}  // namespace

int HeapFaults() { return static_cast<int>(gFaults); }

std::size_t HeapBlockSize(const void* Start) {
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

std::string LastHeapFault() { return HeapFaults() ? std::string(gLastFault) : std::string(); }

void ExpectHeapFaults(int N) { gExpected = N; }

int CheckHeapNow() {
  int before = HeapFaults();
  AcquireSRWLockExclusive(&gLock);
  for (std::size_t i = 0; i < gHeldCount; ++i) {
    THeader* h = gHeld[(gHeldFirst + i) % kHeldBlocks];
    if (h->Mark != kFreed || !PoisonWhole(h)) {
      Fault("a freed block was written to", UserBytes(h), h->Size);
      // Checked once: the block is poisoned again so that the fault is not
      // counted at every later check.
      h->Mark = kFreed;
      std::memset(UserBytes(h), kPoison, h->Size);
    }
  }
  ReleaseSRWLockExclusive(&gLock);
  ValidateHeaps();
  return HeapFaults() - before;
}

TAllocationCounter::TAllocationCounter() {
  gCounted = 0;
  gCountedThread = GetCurrentThreadId();
}

TAllocationCounter::~TAllocationCounter() { gCountedThread = 0; }

std::size_t TAllocationCounter::Count() const { return gCounted; }

void InstallHeapCheck() {
  // Appended: GoogleTest tells the end of a test to its listeners in reverse
  // order, so this one runs before the printer reports the result.
  testing::UnitTest::GetInstance()->listeners().Append(new THeapCheckListener);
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
