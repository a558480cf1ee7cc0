// Shows a use after free without crashing: TFreedKept<T> is a T whose
// memory is kept when it is freed. The kept bytes are zeroed and the
// object's table of virtual functions is replaced by one whose every entry
// counts a call, so a virtual call on the freed object is counted (and
// returns 0), and a write of anything but zero shows as a byte that is no
// longer zero. A test frees the kept memory with ReleaseFreedKept.
// TFreedGuarded<T> is kept the same way on pages of its own, which are
// guarded once it is freed: a read of it is counted too (the first touch
// of each of its pages).
// TFaultWatch counts the access violations raised while it lives, also
// those the system swallows (wine ignores one raised in a window callback,
// such as the activation moving as a window is destroyed): a touch of an
// object that was really freed shows there. WatchFreed runs a piece of work
// under both and tells what became of the kept objects.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <ostream>
#include <vector>

#include "base/Object.h"
#include "base/Types.h"
#include "tests/support/ProgramWay.h"

namespace freed_memory {

struct TKeptBlock {
  unsigned char* Bytes;
  std::size_t Size;
  bool Guarded = false;  // on pages of its own (TFreedGuarded)
};

inline std::vector<TKeptBlock>& KeptBlocks() {
  static std::vector<TKeptBlock> blocks;
  return blocks;
}

inline int& TrapCalls() {
  static int calls = 0;
  return calls;
}

// Takes no arguments it reads and returns 0: safe for the calls of void
// members and members returning a number or pointer in a register.
inline std::intptr_t Trap() {
  ++TrapCalls();
  return 0;
}

// The table a freed object points to: two leading entries, as a table has
// before its first function, then traps.
inline void** TrapTable() {
  static void* table[2 + 4096] = {};
  static bool filled = false;
  if (!filled) {
    for (std::size_t i = 2; i < sizeof table / sizeof table[0]; ++i)
      table[i] = reinterpret_cast<void*>(&Trap);
    filled = true;
  }
  return table + 2;
}

inline void Keep(void* P, std::size_t Size, bool Guarded = false) {
  auto* bytes = static_cast<unsigned char*>(P);
  std::memset(bytes, 0, Size);
  void** table = TrapTable();
  std::memcpy(bytes, &table, sizeof table);
  KeptBlocks().push_back({bytes, Size, Guarded});
}

// Touches of guarded kept blocks: each guarded page tells its first.
inline int& GuardTouches() {
  static int touches = 0;
  return touches;
}

inline LONG CALLBACK GuardSeen(EXCEPTION_POINTERS* E) {
  const EXCEPTION_RECORD* r = E->ExceptionRecord;
  if (r->ExceptionCode != STATUS_GUARD_PAGE_VIOLATION || r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  auto* at = reinterpret_cast<const unsigned char*>(r->ExceptionInformation[1]);
  for (const TKeptBlock& b : KeptBlocks())
    if (b.Guarded && at >= b.Bytes && at < b.Bytes + b.Size) {
      // The system took the guard away: the touch goes on.
      ++GuardTouches();
      return EXCEPTION_CONTINUE_EXECUTION;
    }
  return EXCEPTION_CONTINUE_SEARCH;
}

// A block on pages of its own, for TFreedGuarded.
inline void* AllocateGuarded(std::size_t Size) {
  void* p = VirtualAlloc(nullptr, Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) throw std::bad_alloc();
  return p;
}

// Puts the guard on a guarded kept block's pages (On), or takes it off for
// the test's own look at the block.
inline void Guard(const TKeptBlock& B, bool On) {
  DWORD old = 0;
  if (B.Guarded) VirtualProtect(B.Bytes, B.Size, On ? PAGE_READWRITE | PAGE_GUARD : PAGE_READWRITE, &old);
}

inline void KeepGuarded(void* P, std::size_t Size) {
  static PVOID handler = AddVectoredExceptionHandler(1, &GuardSeen);
  (void)handler;
  Keep(P, Size, true);
  Guard(KeptBlocks().back(), true);
}

}  // namespace freed_memory

template <class T>
class TFreedKept : public T {
 public:
  using T::T;
  static void operator delete(void* P, std::size_t Size) { freed_memory::Keep(P, Size); }
};

// As TFreedKept, and any touch of the freed object is counted, a read too:
// for code that reads on after a free without writing or calling.
template <class T>
class TFreedGuarded : public T {
 public:
  using T::T;
  static void* operator new(std::size_t Size) { return freed_memory::AllocateGuarded(Size); }
  static void operator delete(void* P, std::size_t Size) { freed_memory::KeepGuarded(P, Size); }
};

namespace freed_memory {
// Run the program's way (ProgramWay.h), a count read where no frame runs
// (the test's own code) comes as at a loop's top: the memory kept so far
// goes first, so that the counts are those of the tests' way. Read inside
// a handler, or under a test's own TReleaseDeferred, nothing goes.
inline void AsAtLoopTop() {
  if (program_way::Active() && !program_way::TestDefers()) dispatch_frames::ReleaseAtLoopTop();
}
}  // namespace freed_memory

// Uses of freed kept objects since the last release: virtual calls, the
// touches of guarded ones and the bytes written after the freeing.
inline int UsesOfFreedKept() {
  freed_memory::AsAtLoopTop();
  int uses = freed_memory::TrapCalls();
  for (const auto& b : freed_memory::KeptBlocks()) {
    freed_memory::Guard(b, false);
    for (std::size_t i = sizeof(void*); i < b.Size; ++i)
      if (b.Bytes[i] != 0) ++uses;
    freed_memory::Guard(b, true);
  }
  return uses + freed_memory::GuardTouches();
}

inline int FreedKeptCount() {
  freed_memory::AsAtLoopTop();
  return static_cast<int>(freed_memory::KeptBlocks().size());
}

inline void ReleaseFreedKept() {
  for (const auto& b : freed_memory::KeptBlocks())
    if (b.Guarded)
      VirtualFree(b.Bytes, 0, MEM_RELEASE);
    else
      ::operator delete(b.Bytes);
  freed_memory::KeptBlocks().clear();
  freed_memory::TrapCalls() = 0;
  freed_memory::GuardTouches() = 0;
}

class TFaultWatch {
 public:
  TFaultWatch() : FHandler(AddVectoredExceptionHandler(1, &Seen)) { Count() = 0; }
  ~TFaultWatch() { RemoveVectoredExceptionHandler(FHandler); }
  TFaultWatch(const TFaultWatch&) = delete;
  TFaultWatch& operator=(const TFaultWatch&) = delete;
  // Access violations raised since the watch was made.
  int Faults() const { return Count(); }

 private:
  static int& Count() {
    static int count = 0;
    return count;
  }
  static LONG CALLBACK Seen(EXCEPTION_POINTERS* E) {
    if (E->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) ++Count();
    return EXCEPTION_CONTINUE_SEARCH;
  }
  PVOID FHandler;
};

// What became of kept objects while Run ran: how many were freed, the uses
// of them afterwards and the access violations raised. The kept memory is
// released after. Run the program's way (ProgramWay.h), the memory kept of
// what was freed before Run goes first, and that of what Run freed after
// it, as at a loop's top: the count is the same either way.
struct TFreedAfter {
  int Freed = 0, Uses = 0, Faults = 0;
  bool operator==(const TFreedAfter&) const = default;
};

inline std::ostream& operator<<(std::ostream& S, const TFreedAfter& F) {
  return S << F.Freed << " freed, " << F.Uses << " uses after, " << F.Faults << " faults";
}

inline TFreedAfter WatchFreed(const std::function<void()>& Run) {
  TFreedAfter after;
  freed_memory::AsAtLoopTop();
  {
    TFaultWatch faults;
    Run();
    freed_memory::AsAtLoopTop();
    after.Faults = faults.Faults();
  }
  after.Freed = FreedKeptCount();
  after.Uses = UsesOfFreedKept();
  ReleaseFreedKept();
  return after;
}

// While it lives, the memory of an object freed while a dispatch frame
// names it goes at once, as in a sweep (base/Types.h gReleaseAtOnce): code
// that goes on with a freed control inside its frame, a clean-up on the
// way out among it, touches memory that is gone (or kept by TFreedKept),
// not memory held for the frame. The test main sets this for every test
// already; a test that says so keeps it while it lives.
class TReleaseAtOnce {
 public:
  TReleaseAtOnce() : FWas(event_calls::gReleaseAtOnce) { event_calls::gReleaseAtOnce = true; }
  ~TReleaseAtOnce() { event_calls::gReleaseAtOnce = FWas; }
  TReleaseAtOnce(const TReleaseAtOnce&) = delete;
  TReleaseAtOnce& operator=(const TReleaseAtOnce&) = delete;

 private:
  bool FWas;
};

// While it lives, freed objects are released as in the program
// (base/Object.h, TObject::Free): the memory of one freed while library
// code runs stays until the thread's next release point. For the tests
// that prove that way; every other test releases at once, but in a run of
// the whole program the program's way (ProgramWay.h).
class TReleaseDeferred {
 public:
  TReleaseDeferred() : FWas(event_calls::gReleaseAtOnce) {
    event_calls::gReleaseAtOnce = false;
    program_way::TestDefers(true);
  }
  ~TReleaseDeferred() {
    event_calls::gReleaseAtOnce = FWas;
    program_way::TestDefers(false);
  }
  TReleaseDeferred(const TReleaseDeferred&) = delete;
  TReleaseDeferred& operator=(const TReleaseDeferred&) = delete;

 private:
  bool FWas;
};
