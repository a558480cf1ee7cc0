#include "tests/support/StackWalk.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// Windows 8 and later; the headers declare it only for them.
extern "C" __declspec(dllimport) void WINAPI GetCurrentThreadStackLimits(PULONG_PTR LowLimit, PULONG_PTR HighLimit);

namespace stack_walk {
namespace {

// How wine (8.0, x86-64) lays out a callback into the program. A call of
// the system (a syscall) keeps the caller's registers in a frame of the
// thread's kernel stack; the thread's current frame is at TEB + 0x328. A
// callback makes a new current frame whose prev_frame is the frame of the
// call that it runs inside, and enters KiUserCallbackDispatcher on the
// user stack right below the caller's stack pointer: its return address
// is 0xdeadbabe, followed by the callback's number, its arguments' address
// and their length; the arguments lie at (caller's rsp - length) rounded
// down to 16.
constexpr std::size_t kCurrentFrame = 0x328;
struct TSyscallFrame {
  ULONG64 Rax, Rbx, Rcx, Rdx, Rsi, Rdi, R8, R9, R10, R11, R12, R13, R14, R15;  // 0x00-0x68
  ULONG64 Rip;                                                                 // 0x70
  ULONG64 Cs, EFlags;                                                          // 0x78, 0x80
  ULONG64 Rsp;                                                                 // 0x88
  ULONG64 Ss, Rbp;                                                             // 0x90, 0x98
  const TSyscallFrame* Prev;                                                   // 0xa0
};
static_assert(offsetof(TSyscallFrame, Rip) == 0x70 && offsetof(TSyscallFrame, Rsp) == 0x88 &&
              offsetof(TSyscallFrame, Rbp) == 0x98 && offsetof(TSyscallFrame, Prev) == 0xa0);
constexpr DWORD64 kCallbackReturn = 0xdeadbabe;

struct TSystem {
  DWORD64 Dispatcher = 0;  // KiUserCallbackDispatcher, where wine runs
  TSystem() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll && GetProcAddress(ntdll, "wine_get_version"))
      Dispatcher = reinterpret_cast<DWORD64>(GetProcAddress(ntdll, "KiUserCallbackDispatcher"));
  }
};

const TSystem& System() {
  static const TSystem system;
  return system;
}

bool Readable(const void* At, std::size_t Size) {
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(At, &info, sizeof info) || info.State != MEM_COMMIT) return false;
  if (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  const auto end = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
  return reinterpret_cast<std::uintptr_t>(At) + Size <= end;
}

// The frame of the system's call that the callback whose dispatcher
// returned to Context (its return address and arguments on top of the
// stack) runs inside: the frame among the thread's callbacks whose
// caller's stack holds those arguments. Null when none does.
const TSyscallFrame* CallerOf(const CONTEXT& Context) {
  if (Context.Rip != kCallbackReturn) return nullptr;
  const auto* top = reinterpret_cast<const ULONG64*>(Context.Rsp);
  const ULONG64 args = top[1], length = top[2];
  const auto* teb = reinterpret_cast<const std::uint8_t*>(NtCurrentTeb());
  const auto* frame = *reinterpret_cast<const TSyscallFrame* const*>(teb + kCurrentFrame);
  for (int depth = 0; frame && depth < 256; ++depth) {
    if (!Readable(frame, sizeof *frame)) return nullptr;
    if (frame->Rsp > Context.Rsp && ((frame->Rsp - length) & ~ULONG64{15}) == args) return frame;
    frame = frame->Prev;
  }
  return nullptr;
}

}  // namespace

int Walk(CONTEXT Context, TFrame* Out, int Max) noexcept {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  const DWORD64 dispatcher = System().Dispatcher;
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
    Out[n++] = TFrame{pc, function, frame, before};
    if (Context.Rsp <= before || Context.Rsp < low || Context.Rsp >= high) break;
    if (dispatcher && function == dispatcher) {
      if (Context.Rsp + 24 > high) break;
      // A callback of the system: on from the code that called the system.
      const TSyscallFrame* caller = CallerOf(Context);
      if (!caller) break;
      Context.Rip = caller->Rip;
      Context.Rsp = caller->Rsp;
      Context.Rbx = caller->Rbx;
      Context.Rbp = caller->Rbp;
      Context.Rsi = caller->Rsi;
      Context.Rdi = caller->Rdi;
      Context.R12 = caller->R12;
      Context.R13 = caller->R13;
      Context.R14 = caller->R14;
      Context.R15 = caller->R15;
      if (Context.Rsp <= before || Context.Rsp < low || Context.Rsp >= high) break;
    }
  }
  return n;
}

DWORD64 ModuleOf(DWORD64 Pc, char* Name, int Size) noexcept {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(Pc), &module);
  if (module == GetModuleHandleW(nullptr)) {
    std::snprintf(Name, static_cast<std::size_t>(Size), "main");
  } else if (module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    const char* slash = std::strrchr(path, '\\');
    std::snprintf(Name, static_cast<std::size_t>(Size), "%s", slash ? slash + 1 : path);
  } else {
    std::snprintf(Name, static_cast<std::size_t>(Size), "?");
  }
  return reinterpret_cast<DWORD64>(module);
}

}  // namespace stack_walk
