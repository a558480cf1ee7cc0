/*
 * Counts how a run frees and keeps memory, watches access violations, and turns the counts into a
 * verdict at the end. FreeBegun, Returning, Refused and TestDefers are called while tests run and
 * update interlocked counters. Seen reports faults and ends the process on a touch of freed heap.
 * Verdict reads the counters once under the way that Active selects and returns the number of
 * faults.
 */
#include "tests/support/ProgramWay.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/Object.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/StackWalk.h"
#include "tests/support/Sweep.h"

namespace program_way {
namespace {

volatile LONG gFreedInFrames = 0;  // components freed inside a frame, their memory to be kept
volatile LONG gFreedByTest = 0;    // of them, under a test's own TReleaseDeferred
volatile LONG gKept = 0;           // objects whose memory waited for a loop's top
volatile LONG gRefusals = 0;
volatile LONG gFaults = 0;
volatile LONG gTestDefers = 0;

// Nothing here allocates or takes the runtime's locks: it writes from a
// fault, which may come inside either.
void Say(const char* Text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), Text, static_cast<DWORD>(std::strlen(Text)), &written, nullptr);
}

// The stack from Context, a frame a line: its module, the offset of its
// code and of its function's start in it (addr2line names them).
void SayStack(const CONTEXT& Context) {
  // Static, so walking the stack needs no stack space or allocation inside the fault.
  static stack_walk::TFrame frames[64];
  const int count = stack_walk::Walk(Context, frames, 64);
  for (int i = 0; i < count; ++i) {
    char name[MAX_PATH];
    const DWORD64 base = stack_walk::ModuleOf(frames[i].Pc, name, sizeof name);
    char line[256];
    std::snprintf(line, sizeof line, "program way:   at %s+0x%llx\n", name,
                  static_cast<unsigned long long>(frames[i].Pc - base));
    Say(line);
  }
}

constexpr LONG kShownFaults = 5;

LONG CALLBACK Seen(EXCEPTION_POINTERS* E) {
  const EXCEPTION_RECORD* r = E->ExceptionRecord;
  // Other exceptions, and violations without an address, are left to the next handler.
  if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  const auto* address = reinterpret_cast<const void*>(r->ExceptionInformation[1]);
  // 1 in the first parameter marks a write; anything else is reported as a read.
  const bool write = r->ExceptionInformation[0] == 1;
  char line[256];
  if (HeapGone(address)) {
    std::snprintf(line, sizeof line, "program way: a %s of %s memory at %p; the program ends here\n",
                  write ? "write" : "read", HeapReturned(address) ? "returned" : "freed", address);
    Say(line);
    SayStack(*E->ContextRecord);
    // Exit code 97 ends the run before the touched memory is used any further.
    TerminateProcess(GetCurrentProcess(), 97);
  }
  // Counted whether or not anyone handles it: the system swallows some.
  if (InterlockedIncrement(&gFaults) <= kShownFaults) {
    std::snprintf(line, sizeof line, "program way: an access violation (a %s at %p)\n", write ? "write" : "read",
                  address);
    Say(line);
    SayStack(*E->ContextRecord);
  }
  // Always continues the search, so the program's own handlers still see the fault.
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool Active() {
  static const bool active = [] {
    char value[8];
    // Read once; any value whose first character is not '0' selects the program's way.
    return GetEnvironmentVariableA("VANTREL_PROGRAM_WAY", value, sizeof value) > 0 && value[0] != '0';
  }();
  return active;
}

void FreeBegun(TObject* Object) noexcept {
  // Counts only components freed inside a dispatch frame while memory is not released at once.
  if (event_calls::gReleaseAtOnce || dispatch_frames::Depth() == 0 || !dynamic_cast<TComponent*>(Object)) return;
  InterlockedIncrement(&gFreedInFrames);
  if (gTestDefers > 0) InterlockedIncrement(&gFreedByTest);
}

void Returning(bool Begins, std::size_t Objects) noexcept {
  HeapReturning(Begins);
  // Objects are added only when a return begins, so an end adds nothing.
  if (Begins) InterlockedExchangeAdd(&gKept, static_cast<LONG>(Objects));
}

void Refused(const TObject* Object, const char* What) noexcept {
  InterlockedIncrement(&gRefusals);
  sweep::ReportRefusal(Object, What);
}

void TestDefers(bool On) noexcept {
  // A nesting count, so deferrals inside deferrals must be switched off as often as on.
  if (On)
    InterlockedIncrement(&gTestDefers);
  else
    InterlockedDecrement(&gTestDefers);
}

bool TestDefers() noexcept { return gTestDefers > 0; }

void WatchFaults() { AddVectoredExceptionHandler(1, &Seen); }

int Verdict(std::FILE* Out) {
  std::fprintf(Out,
               "test main: run the %s way: %ld components freed inside a frame to be kept (%ld under a test's own "
               "deferred release), %ld freed objects kept until a loop's top, %ld refusals for destroyed objects, %ld "
               "access violations\n",
               Active() ? "program's" : "tests'", gFreedInFrames, gFreedByTest, gKept, gRefusals, gFaults);
  // In the program's way each access violation counts, plus one when components were freed in
  // frames but nothing was kept.
  int faults = 0;
  if (Active()) {
    if (gFaults > 0) {
      std::fprintf(Out, "test main: %ld access violations (shown above with their stacks)\n", gFaults);
      faults += gFaults;
    }
    if (gFreedInFrames > 0 && gKept == 0) {
      std::fprintf(Out, "test main: components were freed inside a frame, but no memory was kept until a loop's "
                        "top: the program's way did not run\n");
      ++faults;
    }
  } else if (gFreedInFrames > gFreedByTest) {
    std::fprintf(Out, "test main: %ld components freed inside a frame outside a test's own deferred release were to "
                      "be kept: the tests' way releases at once\n",
                 gFreedInFrames - gFreedByTest);
    ++faults;
  }
  std::fflush(Out);
  return faults;
}

}  // namespace program_way
