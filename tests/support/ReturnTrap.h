// A one-shot trap at a return address: code of the sweep's that runs
// exactly when a call returns there (Sweep.cpp: when the library's code
// has returned to the test's frame that called it, the neighbour check of
// an item run, Neighbours.h). An int3 is written over the instruction at
// the address; a vectored handler, at the breakpoint there on the thread
// the trap is for with the stack pointer that the return leaves (so that
// a deeper call of the same code, or another thread, passes on: the byte
// goes back for one step and the trap is set again after it), puts the
// byte back, runs the trap's code and goes on at the address. Set after a
// free inside the library's code; cleared at the test's end in any case.
#pragma once

#include <windows.h>

namespace return_trap {

// Sets the trap at Code, for Thread coming back there with its stack
// pointer at Sp; Then runs inside the breakpoint's handling, with the
// thread stopped at Code and the trap gone. One trap at a time: false when
// the code cannot be written.
bool Set(DWORD64 Code, DWORD64 Sp, DWORD Thread, void (*Then)()) noexcept;
// Takes the trap out when it is still set.
void Clear() noexcept;
// Whether the trap is set.
bool Armed() noexcept;

}  // namespace return_trap
