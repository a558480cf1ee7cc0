#include "tests/support/Sweep.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "base/Object.h"
#include "tests/support/EventCallCore.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/Neighbours.h"
#include "tests/support/ProgramWay.h"
#include "tests/support/ReturnTrap.h"
#include "tests/support/StackWalk.h"

namespace sweep {
namespace {

// Nothing here allocates once the plan is read: a report may be written
// from inside operator delete or from a fault. The plan is read into
// memory of its own and split there.
struct TPlannedRun {
  int Index;
  const char* Test;
  const char* Place;
  unsigned Line;
  event_check::TFreeKind Kind;
  const char* Path;
  // The reference pass of an item run (kind "item-reference"): the test
  // with nothing freed, its other items' state taken where the run
  // compares them (Neighbours.h).
  bool Reference;
};

constexpr int kMaxRuns = 4096;

struct TConfig {
  bool Read = false;
  bool Active = false;
  char ReportPath[1024] = {};
  TPlannedRun Runs[kMaxRuns];
  int Count = 0;
};

TConfig gConfig;
HANDLE gReport = INVALID_HANDLE_VALUE;
volatile LONG gCurrent = -1;  // the plan's run under way (its position in Runs)
volatile LONG gArmed = 0;
volatile LONG gFired = 0;
volatile LONG gReferenced = 0;  // a reference pass found its call
volatile LONG gEnded = 1;
volatile LONG gReporting = 0;
DWORD gTriggerThread = 0;
int gHeapFaultsAtBegin = 0;

using TFrameRecord = stack_walk::TFrame;
constexpr int kMaxFrames = 200;
TFrameRecord gTrigger[kMaxFrames];
int gTriggerCount = 0;

[[noreturn]] void BadPlan(const char* Why) {
  std::fprintf(stderr, "sweep: the plan %s\n", Why);
  std::fflush(stderr);
  std::abort();
}

// Reads the plan once: its lines split in place.
void ReadPlan(const char* File) {
  HANDLE f = CreateFileA(File, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) BadPlan("cannot be opened");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(f, &size) || size.QuadPart > (64 << 20)) BadPlan("is too long");
  const DWORD bytes = static_cast<DWORD>(size.QuadPart);
  char* text = static_cast<char*>(VirtualAlloc(nullptr, bytes + 1, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD got = 0;
  if (!text || !ReadFile(f, text, bytes, &got, nullptr) || got != bytes) BadPlan("cannot be read");
  CloseHandle(f);
  text[bytes] = 0;
  char* line = text;
  while (*line) {
    char* next = std::strchr(line, '\n');
    if (next) *next++ = 0;
    if (*line) {
      if (gConfig.Count == kMaxRuns) BadPlan("has too many runs");
      char* field[5];
      int n = 0;
      for (char* p = line; n < 5;) {
        field[n++] = p;
        char* tab = std::strchr(p, '\t');
        if (!tab) break;
        *tab = 0;
        p = tab + 1;
      }
      if (n != 5) BadPlan("has a line of other than five fields");
      TPlannedRun& r = gConfig.Runs[gConfig.Count++];
      r.Index = std::atoi(field[0]);
      r.Test = field[1];
      r.Place = field[2];
      const char* colon = std::strrchr(field[2], ':');
      r.Line = colon ? static_cast<unsigned>(std::strtoul(colon + 1, nullptr, 10)) : 0;
      r.Reference = std::strcmp(field[3], "item-reference") == 0;
      if (r.Reference)
        r.Kind = event_check::TFreeKind::Item;
      else if (!event_check::FreeKindByName(field[3], r.Kind))
        BadPlan("names no kind of free");
      r.Path = field[4];
    }
    if (!next) break;
    line = next;
  }
}

const TConfig& Config() {
  if (gConfig.Read) return gConfig;
  gConfig.Read = true;
  char plan[1024];
  if (!GetEnvironmentVariableA("VANTREL_SWEEP_PLAN", plan, sizeof plan)) return gConfig;
  GetEnvironmentVariableA("VANTREL_SWEEP_REPORT", gConfig.ReportPath, sizeof gConfig.ReportPath);
  ReadPlan(plan);
  gConfig.Active = true;
  return gConfig;
}

const TPlannedRun* Current() {
  const LONG at = gCurrent;
  return at >= 0 && at < gConfig.Count ? &gConfig.Runs[at] : nullptr;
}

int CurrentIndex() {
  const TPlannedRun* r = Current();
  return r ? r->Index : -1;
}

void Write(const char* Text) {
  if (gReport == INVALID_HANDLE_VALUE && gConfig.ReportPath[0])
    gReport = CreateFileA(gConfig.ReportPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (gReport != INVALID_HANDLE_VALUE) {
    WriteFile(gReport, Text, static_cast<DWORD>(std::strlen(Text)), &written, nullptr);
    FlushFileBuffers(gReport);
  }
}

void WriteFrames(const char* Tag, const TFrameRecord* Frames, int Count) {
  for (int i = 0; i < Count; ++i) {
    char name[MAX_PATH];
    const DWORD64 base = stack_walk::ModuleOf(Frames[i].Pc, name, sizeof name);
    char line[512];
    std::snprintf(line, sizeof line, "%s\t%s\t%llx\t%llx\t%llx\n", Tag, name,
                  static_cast<unsigned long long>(Frames[i].Pc - base),
                  static_cast<unsigned long long>(Frames[i].Function ? Frames[i].Function - base : 0),
                  static_cast<unsigned long long>(Frames[i].Frame));
    Write(line);
  }
}

// Writes the fault with the stack from Context, less its Skip innermost
// frames (the report's own).
void WriteFault(const char* What, const void* Address, const CONTEXT& Context, int Skip = 0) {
  static TFrameRecord frames[kMaxFrames];
  const int walked = stack_walk::Walk(Context, frames, kMaxFrames);
  const int skip = Skip < walked ? Skip : walked;
  char line[512];
  std::snprintf(line, sizeof line, "fault\t%s\t%s\t%p\t%s\t%d\t%d\n", What,
                gFired && GetCurrentThreadId() != gTriggerThread ? "other" : "main", Address,
                gFired ? "after" : "before", CurrentIndex(), HeapGoneRun(Address));
  Write(line);
  WriteFrames("frame", frames + skip, walked - skip);
  Write("end\n");
}

// Writes the fault with the stack from Context and ends the program.
[[noreturn]] void ReportAndEnd(const char* What, const void* Address, const CONTEXT& Context) {
  // One report: a fault while reporting ends the program without another.
  if (InterlockedExchange(&gReporting, 1)) TerminateProcess(GetCurrentProcess(), 97);
  WriteFault(What, Address, Context);
  std::fprintf(stderr, "sweep: %s at %p; the program ends here\n", What, Address);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 97);
  for (;;) Sleep(INFINITE);
}

[[noreturn]] void ReportHere(const char* What, const void* Address) {
  CONTEXT context{};
  RtlCaptureContext(&context);
  ReportAndEnd(What, Address, context);
}

// A run whose test's own code touched what the run freed goes on to its
// test's end (the driver judged the touch the test's): further touches of
// gone pages in it are given pages back, and frees of gone blocks are let
// be. A few at most.
volatile LONG gContinuedRun = -1;
LONG gRefills = 0;
constexpr LONG kMaxRefills = 256;
int gAsks = 0;

// Asks the driver, which judges the fault just written, whether the run
// may go on (the test's own code made the touch): it answers in the file
// beside the report, "continue <n>" or "end <n>".
bool DriverLetsGoOn() {
  char answerPath[1100];
  std::snprintf(answerPath, sizeof answerPath, "%s.answer", gConfig.ReportPath);
  const int ask = ++gAsks;
  char line[64];
  std::snprintf(line, sizeof line, "ask\t%d\t%d\n", CurrentIndex(), ask);
  Write(line);
  for (int waited = 0; waited < 60000; waited += 10) {
    HANDLE f = CreateFileA(answerPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      char text[64] = {};
      DWORD got = 0;
      ReadFile(f, text, sizeof text - 1, &got, nullptr);
      CloseHandle(f);
      char word[16] = {};
      int n = 0;
      if (std::sscanf(text, "%15s %d", word, &n) == 2 && n == ask) return std::strcmp(word, "continue") == 0;
    }
    Sleep(10);
  }
  return false;
}

// A fault of the run's own free on its thread is put to the driver, which
// judges it: true when the test's own code made it and the run goes on.
bool AskAboutOwnFault(const char* What, const void* Address, const CONTEXT& Context, int Skip = 0) {
  WriteFault(What, Address, Context, Skip);
  if (!DriverLetsGoOn()) return false;
  char line[64];
  std::snprintf(line, sizeof line, "continued\t%d\n", CurrentIndex());
  Write(line);
  gContinuedRun = gCurrent;
  return true;
}

// Run the program's way: after the free, an access violation anywhere (a
// destroyed object's part that is gone, say), also one that the system
// would swallow, is a fault as a touch of freed memory is. One that the
// driver puts down to the test's own code takes its course.
LONG OtherFault(const char* What, const void* Address, const CONTEXT& Context) {
  if (!program_way::Active() || !gFired || !Current()) return EXCEPTION_CONTINUE_SEARCH;
  if (GetCurrentThreadId() != gTriggerThread || !gConfig.ReportPath[0]) ReportAndEnd(What, Address, Context);
  if (gContinuedRun == gCurrent) return EXCEPTION_CONTINUE_SEARCH;
  if (InterlockedExchange(&gReporting, 1)) return EXCEPTION_CONTINUE_SEARCH;
  if (AskAboutOwnFault(What, Address, Context)) {
    InterlockedExchange(&gReporting, 0);
    return EXCEPTION_CONTINUE_SEARCH;
  }
  std::fprintf(stderr, "sweep: %s at %p; the program ends here\n", What, Address);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 97);
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG CALLBACK Vectored(EXCEPTION_POINTERS* E) {
  const EXCEPTION_RECORD* r = E->ExceptionRecord;
  if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
    const auto* address = reinterpret_cast<const void*>(r->ExceptionInformation[1]);
    const bool write = r->ExceptionInformation[0] == 1;
    if (!HeapGone(address))
      return OtherFault(write ? "an access violation (a write)" : "an access violation (a read)", address,
                        *E->ContextRecord);
    const char* what = HeapReturned(address)
                           ? (write ? "a write of returned memory" : "a read of returned memory")
                           : (write ? "a write of freed memory" : "a read of freed memory");
    const bool mine = gFired && Current() && GetCurrentThreadId() == gTriggerThread &&
                      HeapGoneRun(address) == CurrentIndex();
    if (mine && gContinuedRun == gCurrent) {
      if (++gRefills <= kMaxRefills && HeapRefill(address)) return EXCEPTION_CONTINUE_EXECUTION;
      ReportAndEnd(what, address, *E->ContextRecord);
    }
    if (mine && gConfig.ReportPath[0] && !InterlockedExchange(&gReporting, 1)) {
      if (AskAboutOwnFault(what, address, *E->ContextRecord) && HeapRefill(address)) {
        gRefills = 1;
        InterlockedExchange(&gReporting, 0);
        return EXCEPTION_CONTINUE_EXECUTION;
      }
      std::fprintf(stderr, "sweep: %s at %p; the program ends here\n", what, address);
      std::fflush(stderr);
      TerminateProcess(GetCurrentProcess(), 97);
    }
    ReportAndEnd(what, address, *E->ContextRecord);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI Unhandled(EXCEPTION_POINTERS* E) {
  char what[96];
  std::snprintf(what, sizeof what, "an exception nobody handled (code %08lx)",
                static_cast<unsigned long>(E->ExceptionRecord->ExceptionCode));
  ReportAndEnd(what, E->ExceptionRecord->ExceptionAddress, *E->ContextRecord);
}

void Terminated() { ReportHere("std::terminate (an exception nobody caught)", nullptr); }

// A window of the program's thread that any of its message loops serves:
// the watch after the free asks it whether the thread still answers.
HWND gPulse = nullptr;
constexpr DWORD kSettleMs = 8000;
constexpr DWORD kAnswerMs = 5000;

// After a free: a fault comes soon, while the code that ran the handler
// goes on. Once the program has had its time, a run whose test has not
// ended ends the program: a thread that answers no message is stuck (the
// library hangs); one that answers waits for something of the test's.
DWORD WINAPI WatchAfterFree(LPVOID Run) {
  const LONG run = static_cast<LONG>(reinterpret_cast<INT_PTR>(Run));
  Sleep(kSettleMs);
  if (gCurrent != run || gEnded) return 0;
  DWORD_PTR answer = 0;
  const bool answered =
      gPulse && SendMessageTimeoutW(gPulse, WM_NULL, 0, 0, SMTO_BLOCK, kAnswerMs, &answer) != 0;
  if (gCurrent != run || gEnded) return 0;
  if (InterlockedExchange(&gReporting, 1)) return 0;
  char line[128];
  if (answered)
    std::snprintf(line, sizeof line, "settled\t%d\n", CurrentIndex());
  else
    std::snprintf(line, sizeof line, "hang\t%d\tthe program's thread answers no message after the free\n",
                  CurrentIndex());
  Write(line);
  TerminateProcess(GetCurrentProcess(), answered ? 0 : 98);
  return 0;
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  AddVectoredExceptionHandler(1, &Vectored);
  SetUnhandledExceptionFilter(&Unhandled);
  std::set_terminate(&Terminated);
}

// Whether the way of a call (its frames, ">" and its handler's code)
// begins with the run's way (frames, and ">" and a handler's code when the
// run names whose handler it is). An empty way: any.
bool WayBegins(const std::string& Path, const char* Way) {
  const char* handler = std::strchr(Way, '>');
  const std::size_t n = handler ? static_cast<std::size_t>(handler - Way) : std::strlen(Way);
  const std::size_t end = std::min(Path.find('>'), Path.size());
  if (handler && Path.compare(end, std::string::npos, handler) != 0) return false;
  if (!n) return true;
  if (n > end || Path.compare(0, n, Way, n) != 0) return false;
  return end == n || Path[n] == '.';
}

// The neighbour check of an item run (Neighbours.h): when the library's
// code has returned to the test's frame, the owner's other items are
// compared with their state right after the free; each change is a
// "changed" line, the library's fault.
void CompareNeighbours() {
  std::string changes;
  char line[1400];
  bool referenced = false;
  if (!neighbours::Compare(CurrentIndex(), changes, referenced)) {
    Note("the neighbour check found the item's owner gone when the library returned");
    return;
  }
  if (!referenced) Note("the neighbour check had no reference: every change since the free counts");
  if (changes.empty()) {
    Note("the neighbour check found the owner's other items as they were");
    return;
  }
  std::size_t from = 0;
  while (from < changes.size()) {
    std::size_t end = changes.find('\n', from);
    if (end == std::string::npos) end = changes.size();
    std::snprintf(line, sizeof line, "changed\t%d\t%.1300s\n", CurrentIndex(), changes.substr(from, end - from).c_str());
    Write(line);
    from = end + 1;
  }
}

// Sets the trap at the return to the last frame of the run's way, found in
// the frames at the free: the test's frame that reached the call (its
// code right after its call into the library); for a way through a
// timer's tick, whose last frame is the timer's window procedure, the
// return from that procedure to the system's dispatch.
void TakeReference() { neighbours::TakeReference(); }

bool TrapAtTheWaysEnd(const TPlannedRun& Run, void (*Then)()) {
  const char* handler = std::strchr(Run.Path, '>');
  const char* end = handler ? handler : Run.Path + std::strlen(Run.Path);
  const char* last = end;
  while (last > Run.Path && last[-1] != '.') --last;
  if (last == end) return false;
  const DWORD64 rva = std::strtoull(std::string(last, end).c_str(), nullptr, 16);
  if (!rva) return false;
  const auto base = reinterpret_cast<DWORD64>(GetModuleHandleW(nullptr));
  for (int i = 0; i < gTriggerCount; ++i) {
    if (gTrigger[i].Pc != base + rva) continue;
    const int at = handler ? i + 1 : i;
    if (at >= gTriggerCount) return false;
    return return_trap::Set(gTrigger[at].Pc, gTrigger[at].Sp, GetCurrentThreadId(), Then);
  }
  return false;
}

}  // namespace

bool Active() { return Config().Active; }

std::vector<std::string> PlannedTests() {
  std::vector<std::string> tests;
  for (int i = 0; i < Config().Count; ++i) tests.emplace_back(gConfig.Runs[i].Test);
  return tests;
}

void BeginRun(int Position) {
  if (!Active() || Position < 0 || Position >= gConfig.Count) return;
  InstallHandlers();
  if (!gPulse) gPulse = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  InterlockedExchange(&gArmed, 0);
  InterlockedExchange(&gFired, 0);
  InterlockedExchange(&gReferenced, 0);
  InterlockedExchange(&gCurrent, Position);
  InterlockedExchange(&gEnded, 0);
  gHeapFaultsAtBegin = HeapFaults();
  char line[64];
  std::snprintf(line, sizeof line, "begin\t%d\n", gConfig.Runs[Position].Index);
  Write(line);
}

void Arm() {
  if (!Active() || !Current()) return;
  InterlockedExchange(&gArmed, 1);
}

bool EndRun() {
  if (!Active() || !Current()) return true;
  InterlockedExchange(&gEnded, 1);
  InterlockedExchange(&gArmed, 0);
  return_trap::Clear();
  if (neighbours::Taken() || neighbours::ReferencePending()) {
    neighbours::Drop();
    Note("the neighbour check had no return to the test's frame");
  }
  HeapDisarmGuard();
  event_calls::gReleaseAtOnce = false;
  char line[64];
  std::snprintf(line, sizeof line, "ran\t%d\t%d\n", CurrentIndex(), HeapFaults() - gHeapFaultsAtBegin);
  Write(line);
  InterlockedExchange(&gFired, 0);
  InterlockedExchange(&gCurrent, -1);
  // Blocks freed in a run's test stay gone: a program that has handed out
  // much of its region is started again.
  if (HeapPagesUsed() > 0.5) {
    std::snprintf(line, sizeof line, "cut\n");
    Write(line);
    return false;
  }
  return true;
}

bool Wants(unsigned Line) {
  const TPlannedRun* r = Current();
  return gArmed && !gFired && !gReferenced && r && Line == r->Line;
}

__attribute__((noinline)) void AtReturn(const void* Event, const char* File, unsigned Line, const std::string& Path) {
  const TPlannedRun* run = Current();
  if (!run || !gArmed || gFired || gReferenced || Line != run->Line) return;
  if (event_check::PlaceOf(File, Line) != run->Place) return;
  if (!WayBegins(Path, run->Path)) return;
  std::string why;
  neighbours::TOwner owner;
  TObject* target = event_check::FreeTarget(Event, run->Kind, why, &owner);
  if (!target) {
    Note(("passed over a call: " + why).c_str());
    return;
  }
  CONTEXT context{};
  RtlCaptureContext(&context);
  gTriggerCount = stack_walk::Walk(context, gTrigger, kMaxFrames);
  if (run->Reference) {
    // Nothing is freed: the others' state is taken where the run will
    // compare it, the item it frees left out.
    InterlockedExchange(&gReferenced, 1);
    char line[1024];
    std::snprintf(line, sizeof line, "reference\t%d\t%s\t%s\n", run->Index, why.c_str(), run->Place);
    Write(line);
    if (owner.Owner) {
      neighbours::ArmReference(owner, target, -run->Index);
      if (!TrapAtTheWaysEnd(*run, &TakeReference)) {
        neighbours::Drop();
        Note("the neighbour check found no frame of the test's to wait for");
      }
    }
    return;
  }
  // The frames of this function and the check's hook are no one's.
  const int skip = gTriggerCount >= 2 ? 2 : gTriggerCount;
  gTriggerThread = GetCurrentThreadId();
  HeapArmGuard(run->Index);
  // The tests' way: the memory of what is freed goes at once; the
  // program's way: it stays until the next loop's top (the test's end at
  // the latest), and is gone from then on.
  event_calls::gReleaseAtOnce = !program_way::Active();
  InterlockedExchange(&gFired, 1);
  char line[1024];
  std::snprintf(line, sizeof line, "fired\t%d\t%s\t%s\t%s\n", run->Index, event_check::FreeKindName(run->Kind),
                why.c_str(), run->Place);
  Write(line);
  WriteFrames("trigger", gTrigger + skip, gTriggerCount - skip);
  CloseHandle(CreateThread(nullptr, 0, &WatchAfterFree, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(gCurrent)),
                           0, nullptr));
  event_check::FreeAsAHandlerWould(target);
  // An item run: the owner's other items as the free left them, compared
  // once the library's code has returned to the test's.
  if (run->Kind == event_check::TFreeKind::Item && owner.Owner) {
    neighbours::Take(owner);
    if (neighbours::Taken() && !TrapAtTheWaysEnd(*run, &CompareNeighbours)) {
      neighbours::Drop();
      Note("the neighbour check found no frame of the test's to wait for");
    }
  }
}

bool ReportBadFree(const void* Block, bool Gone) {
  if (!Active()) return false;
  // In a run that goes on after its test's own touch, the test's frees of
  // what the run freed are let be.
  if (gContinuedRun >= 0 && gContinuedRun == gCurrent && Gone) return true;
  if (!gFired && HeapGoneRun(Block) < 0) return false;
  ReportHere(Gone ? "a free of a freed block" : "a free of something that is no block", Block);
}

__attribute__((noinline)) void ReportRefusal(const void* Object, const char* What) {
  if (!Active() || !gFired || !Current() || GetCurrentThreadId() != gTriggerThread) return;
  // A run that goes on after its test's own fault: what its test does
  // afterwards is no verdict.
  if (gContinuedRun == gCurrent) return;
  // The stack from the library's code that refused: this function's frame
  // and the hook's are no one's.
  CONTEXT context{};
  RtlCaptureContext(&context);
  if (InterlockedExchange(&gReporting, 1)) return;
  if (gConfig.ReportPath[0] && AskAboutOwnFault(What, Object, context, 2)) {
    InterlockedExchange(&gReporting, 0);
    return;
  }
  std::fprintf(stderr, "sweep: %s at %p; the program ends here\n", What, Object);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 97);
}

void Note(const char* Text) {
  if (!Active()) return;
  char line[640];
  std::snprintf(line, sizeof line, "note\t%d\t%.580s\n", CurrentIndex(), Text);
  Write(line);
}

}  // namespace sweep
