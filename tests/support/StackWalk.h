// A walk of the thread's stack that goes on where the system called back
// into the program.
//
// When the system calls a window procedure (a WM_SIZE sent inside
// SetWindowPos, a focus change, a menu's measuring), the procedure runs on
// the same stack below the system's own call, entered through ntdll's
// KiUserCallbackDispatcher; the unwinder stops there (its return address
// is no code). The system keeps, for each callback under way, the frame of
// the call into it that led there (wine's syscall frame: the registers of
// the code that called the system). The walk goes on from that frame, so
// it reaches the code that called the system and everything outward: the
// frames that were running are all there, the same on every machine.
// Nothing here allocates: it runs inside operator delete and from a fault.
#pragma once

#include <windows.h>

namespace stack_walk {

struct TFrame {
  DWORD64 Pc;        // the code address
  DWORD64 Function;  // the start of its function (0: not known)
  DWORD64 Frame;     // its frame's address on the stack
  DWORD64 Sp;        // the stack pointer at Pc: where a return to Pc leaves it
};

// Walks from Context outward, at most Max frames; the count.
int Walk(CONTEXT Context, TFrame* Out, int Max) noexcept;

// The module that holds the code at Pc: its file's name in Name ("main"
// for the program itself, "?" for none), and its base (0 for none).
DWORD64 ModuleOf(DWORD64 Pc, char* Name, int Size) noexcept;

}  // namespace stack_walk
