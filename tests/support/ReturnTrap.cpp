#include "tests/support/ReturnTrap.h"

namespace return_trap {
namespace {

constexpr BYTE kInt3 = 0xCC;
constexpr DWORD kTrapFlag = 0x100;

volatile LONG gArmed = 0;
DWORD64 gCode = 0;
DWORD64 gSp = 0;
DWORD gThread = 0;
BYTE gSaved = 0;
void (*gThen)() = nullptr;
// The thread that steps over the address with the byte put back, to set
// the trap again after the step (0: none).
volatile DWORD gStepping = 0;

bool Poke(DWORD64 At, BYTE Value, BYTE* Old) noexcept {
  auto* p = reinterpret_cast<BYTE*>(At);
  DWORD protect = 0;
  if (!VirtualProtect(p, 1, PAGE_EXECUTE_READWRITE, &protect)) return false;
  if (Old) *Old = *p;
  *p = Value;
  DWORD unused = 0;
  VirtualProtect(p, 1, protect, &unused);
  FlushInstructionCache(GetCurrentProcess(), p, 1);
  return true;
}

LONG CALLBACK Vectored(EXCEPTION_POINTERS* E) {
  const EXCEPTION_RECORD* r = E->ExceptionRecord;
  CONTEXT* c = E->ContextRecord;
  if (r->ExceptionCode == EXCEPTION_SINGLE_STEP && gStepping == GetCurrentThreadId()) {
    gStepping = 0;
    c->EFlags &= ~kTrapFlag;
    if (gArmed) Poke(gCode, kInt3, nullptr);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  if (r->ExceptionCode != EXCEPTION_BREAKPOINT || !gArmed) return EXCEPTION_CONTINUE_SEARCH;
  // The address of the int3: wine reports the exception's address and the
  // instruction pointer at it, as Windows does; one past it is taken too.
  const auto at = reinterpret_cast<DWORD64>(r->ExceptionAddress);
  if (at != gCode && c->Rip != gCode && c->Rip != gCode + 1) return EXCEPTION_CONTINUE_SEARCH;
  Poke(gCode, gSaved, nullptr);
  c->Rip = gCode;
  if (GetCurrentThreadId() != gThread || c->Rsp != gSp) {
    // Not the return the trap waits for: one step with the code as it
    // was, then the trap again.
    gStepping = GetCurrentThreadId();
    c->EFlags |= kTrapFlag;
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  InterlockedExchange(&gArmed, 0);
  if (gThen) gThen();
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

bool Set(DWORD64 Code, DWORD64 Sp, DWORD Thread, void (*Then)()) noexcept {
  static PVOID handler = AddVectoredExceptionHandler(1, &Vectored);
  if (!handler || gArmed || !Code) return false;
  gCode = Code;
  gSp = Sp;
  gThread = Thread;
  gThen = Then;
  if (!Poke(Code, kInt3, &gSaved)) return false;
  InterlockedExchange(&gArmed, 1);
  return true;
}

void Clear() noexcept {
  if (InterlockedExchange(&gArmed, 0)) Poke(gCode, gSaved, nullptr);
}

bool Armed() noexcept { return gArmed != 0; }

}  // namespace return_trap
