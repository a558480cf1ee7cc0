// The test programs run the program's way (VANTREL_PROGRAM_WAY set): the
// memory of an object freed while library code runs on its thread is kept
// until the thread is back at a loop's top, as in the program (base/
// Object.h, TObject::Free), instead of going at once as in every other
// run of the tests (base/Types.h gReleaseAtOnce). The test main leaves
// gReleaseAtOnce off for every test (a test that says so, TReleaseAtOnce,
// still has it for its time) and gives the kept memory back at each test's
// end, as a loop's top would. Every block lies on pages of its own
// (HeapCheck.h): the memory given back at a loop's top is never used again
// and faults when it is touched. With no sweep's plan, the program ends at
// such a touch, with its stack on the error output; every access violation
// is counted and shown too, also one that the system swallows (wine
// ignores one raised in a window callback), and fails the program at its
// end. In a sweep (Sweep.h) the sweep reports both, and the library's
// refusals for a destroyed object (a handler whose sender it is, a window
// for it).
//
// The count of frees tells the two ways apart: a program run the
// program's way that freed a component inside a dispatch frame must have
// kept some memory until a loop's top; one run the tests' way frees no
// component inside a frame with its memory to be kept, but under a test's
// own TReleaseDeferred.
#pragma once

#include <cstddef>
#include <cstdio>

class TObject;

namespace program_way {

// Whether this program runs the program's way.
bool Active();

// From the check's hooks (EventCallCore.cpp).
void FreeBegun(TObject* Object) noexcept;
void Returning(bool Begins, std::size_t Objects) noexcept;
void Refused(const TObject* Object, const char* What) noexcept;

// A test's own TReleaseDeferred begins (On) or ends; whether one lives.
void TestDefers(bool On) noexcept;
bool TestDefers() noexcept;

// Starts the watch of access violations (a run with no sweep's plan).
void WatchFaults();

// Writes the counts to Out; the count of faults that fail the program: in
// the program's way, the access violations, and no memory kept although a
// component was freed inside a frame; in the tests' way, a component freed
// inside a frame with its memory to be kept outside a test's own
// TReleaseDeferred.
int Verdict(std::FILE* Out);

}  // namespace program_way
