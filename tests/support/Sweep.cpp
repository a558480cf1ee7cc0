#include "tests/support/Sweep.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "base/Object.h"
#include "tests/support/EventCallCore.h"
#include "tests/support/HeapCheck.h"

// Windows 8 and later; the headers declare it only for them.
extern "C" __declspec(dllimport) void WINAPI GetCurrentThreadStackLimits(PULONG_PTR LowLimit, PULONG_PTR HighLimit);

namespace sweep {
namespace {

// Nothing here allocates once the run is set up: a report may be written
// from inside operator delete or from a fault.
struct TConfig {
  bool Read = false;
  bool Active = false;
  char Place[512] = {};
  unsigned Line = 0;
  event_check::TFreeKind Kind = event_check::TFreeKind::Component;
  char ReportPath[1024] = {};
  char Path[512] = {};
};

TConfig gConfig;
HANDLE gReport = INVALID_HANDLE_VALUE;
volatile LONG gArmed = 0;
volatile LONG gFired = 0;
volatile LONG gReporting = 0;
DWORD gTriggerThread = 0;

struct TFrameRecord {
  DWORD64 Pc, Function, Frame;
};
constexpr int kMaxFrames = 200;
TFrameRecord gTrigger[kMaxFrames];
int gTriggerCount = 0;

const TConfig& Config() {
  if (gConfig.Read) return gConfig;
  gConfig.Read = true;
  char value[64];
  if (!GetEnvironmentVariableA("VANTREL_SWEEP", gConfig.Place, sizeof gConfig.Place)) return gConfig;
  const char* colon = std::strrchr(gConfig.Place, ':');
  gConfig.Line = colon ? static_cast<unsigned>(std::strtoul(colon + 1, nullptr, 10)) : 0;
  if (GetEnvironmentVariableA("VANTREL_SWEEP_KIND", value, sizeof value) &&
      !event_check::FreeKindByName(value, gConfig.Kind)) {
    std::fprintf(stderr, "sweep: VANTREL_SWEEP_KIND=%s is no kind of free\n", value);
    std::abort();
  }
  GetEnvironmentVariableA("VANTREL_SWEEP_REPORT", gConfig.ReportPath, sizeof gConfig.ReportPath);
  GetEnvironmentVariableA("VANTREL_SWEEP_PATH", gConfig.Path, sizeof gConfig.Path);
  gConfig.Active = gConfig.Line != 0;
  return gConfig;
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

// Walks the stack from Context outward: each frame's code address, the
// start of its function and its frame's address on the stack.
int Walk(CONTEXT Context, TFrameRecord* Out, int Max) {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  int n = 0;
  while (n < Max) {
    const DWORD64 pc = Context.Rip;
    if (!pc) break;
    const DWORD64 before = Context.Rsp;
    DWORD64 base = 0, frame = Context.Rsp, function = 0;
    PRUNTIME_FUNCTION entry = RtlLookupFunctionEntry(pc, &base, nullptr);
    if (entry) {
      PVOID data = nullptr;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, pc, entry, &Context, &data, &frame, nullptr);
      function = base + entry->BeginAddress;
    } else {
      // A leaf function: its return address lies on top of the stack.
      if (Context.Rsp < low || Context.Rsp + 8 > high) break;
      Context.Rip = *reinterpret_cast<DWORD64*>(Context.Rsp);
      Context.Rsp += 8;
    }
    Out[n++] = TFrameRecord{pc, function, frame};
    if (Context.Rsp <= before || Context.Rsp < low || Context.Rsp >= high) break;
  }
  return n;
}

void WriteFrames(const char* Tag, const TFrameRecord* Frames, int Count) {
  const HMODULE self = GetModuleHandleW(nullptr);
  for (int i = 0; i < Count; ++i) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(Frames[i].Pc), &module);
    char name[MAX_PATH] = "?";
    if (module == self) {
      std::strcpy(name, "main");
    } else if (module) {
      char path[MAX_PATH] = {};
      GetModuleFileNameA(module, path, MAX_PATH);
      const char* slash = std::strrchr(path, '\\');
      std::snprintf(name, sizeof name, "%s", slash ? slash + 1 : path);
    }
    const auto base = reinterpret_cast<DWORD64>(module);
    char line[512];
    std::snprintf(line, sizeof line, "%s\t%s\t%llx\t%llx\t%llx\n", Tag, name,
                  static_cast<unsigned long long>(Frames[i].Pc - base),
                  static_cast<unsigned long long>(Frames[i].Function ? Frames[i].Function - base : 0),
                  static_cast<unsigned long long>(Frames[i].Frame));
    Write(line);
  }
}

// Writes the fault with the stack from Context and ends the program.
[[noreturn]] void ReportAndEnd(const char* What, const void* Address, const CONTEXT& Context) {
  // One report: a fault while reporting ends the program without another.
  if (InterlockedExchange(&gReporting, 1)) TerminateProcess(GetCurrentProcess(), 97);
  static TFrameRecord frames[kMaxFrames];
  const int count = Walk(Context, frames, kMaxFrames);
  char line[512];
  std::snprintf(line, sizeof line, "fault\t%s\t%s\t%p\t%s\n", What,
                gFired && GetCurrentThreadId() != gTriggerThread ? "other" : "main", Address,
                gFired ? "after" : "before");
  Write(line);
  WriteFrames("frame", frames, count);
  Write("end\n");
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

LONG CALLBACK Vectored(EXCEPTION_POINTERS* E) {
  const EXCEPTION_RECORD* r = E->ExceptionRecord;
  if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
    const auto* address = reinterpret_cast<const void*>(r->ExceptionInformation[1]);
    if (HeapGone(address))
      ReportAndEnd(r->ExceptionInformation[0] == 1 ? "a write of freed memory" : "a read of freed memory", address,
                   *E->ContextRecord);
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

// After the free: a fault comes soon, while the code that ran the handler
// goes on. Once the program has had its time, a thread that answers no
// message is stuck (the library hangs); one that answers is waiting for
// something of the test's, and the run ends there.
DWORD WINAPI WatchAfterFree(LPVOID) {
  Sleep(kSettleMs);
  DWORD_PTR answer = 0;
  const bool answered =
      gPulse && SendMessageTimeoutW(gPulse, WM_NULL, 0, 0, SMTO_BLOCK, kAnswerMs, &answer) != 0;
  if (InterlockedExchange(&gReporting, 1)) return 0;
  Write(answered ? "settled\n" : "hang\tthe program's thread answers no message after the free\n");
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

}  // namespace

bool Active() { return Config().Active; }

void Arm() {
  if (!Active()) return;
  InstallHandlers();
  if (!gPulse) gPulse = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  InterlockedExchange(&gArmed, 1);
}

bool Wants(unsigned Line) { return gArmed && !gFired && Line == Config().Line; }

__attribute__((noinline)) void AtReturn(const void* Event, const char* File, unsigned Line, const std::string& Path) {
  const TConfig& config = Config();
  if (!gArmed || gFired || Line != config.Line) return;
  if (event_check::PlaceOf(File, Line) != config.Place) return;
  if (config.Path[0] && Path != config.Path) return;
  std::string why;
  TObject* target = event_check::FreeTarget(Event, config.Kind, why);
  if (!target) {
    Note(("passed over a call: " + why).c_str());
    return;
  }
  CONTEXT context{};
  RtlCaptureContext(&context);
  gTriggerCount = Walk(context, gTrigger, kMaxFrames);
  // The frames of this function and the check's hook are no one's.
  const int skip = gTriggerCount >= 2 ? 2 : gTriggerCount;
  gTriggerThread = GetCurrentThreadId();
  HeapArmGuard();
  InterlockedExchange(&gFired, 1);
  char line[1024];
  std::snprintf(line, sizeof line, "fired\t%s\t%s\t%s\n", event_check::FreeKindName(config.Kind), why.c_str(),
                config.Place);
  Write(line);
  WriteFrames("trigger", gTrigger + skip, gTriggerCount - skip);
  CloseHandle(CreateThread(nullptr, 0, &WatchAfterFree, nullptr, 0, nullptr));
  target->Free();
}

void ReportBadFree(const void* Block, bool Gone) {
  if (!Active() || !gFired) return;
  ReportHere(Gone ? "a free of a freed block" : "a free of something that is no block", Block);
}

void Note(const char* Text) {
  if (!Active()) return;
  char line[600];
  std::snprintf(line, sizeof line, "note\t%.580s\n", Text);
  Write(line);
}

}  // namespace sweep
