// The sweep: a test run that frees, at one place of an event call, right
// after the handler returns (as its last statement would), the object
// whose event it is, its parent or its form, and watches whether the
// library touches the freed memory afterwards.
//
// Set by the environment (the sweep's driver, tools/sweep/sweep.py):
//   VANTREL_SWEEP         the place ("base/Menus.cpp:329")
//   VANTREL_SWEEP_PATH    the way it is reached (EventCallCore.h), or
//                         empty for any
//   VANTREL_SWEEP_KIND    "component", "parent" or "form"
//   VANTREL_SWEEP_REPORT  the file (a Windows path) the run writes to
// With VANTREL_SWEEP set, every block lies on pages of its own
// (HeapCheck.h). The free happens at the first call of the place, within
// a test, where the kind applies (EventCallCore.h: FreeTarget); from then
// on a freed block is never reused and faults when touched. A touch of
// freed memory, a free of a freed block, an exception nobody handles and
// std::terminate end the program at once, after the report names what
// happened and the stack at the fault and at the free: each frame's
// module, the place of its code, its function and its stack frame. The
// driver tells the library's fault from the test's by the innermost frame
// that was already running at the free. Eight seconds after the free the
// program ends too: as stuck when its thread answers no message within
// five more, else as settled (the test waits for something the free took
// away; the code that ran the handler has long gone on).
#pragma once

#include <string>

namespace sweep {

// Whether this run is a sweep (VANTREL_SWEEP set).
bool Active();
// The free may happen from now on (a test started).
void Arm();
// Whether a call on Line may be the place (a quick test first).
bool Wants(unsigned Line);
// After an event's handler returned: frees when this is the place, reached
// the way that the run names.
void AtReturn(const void* Event, const char* File, unsigned Line, const std::string& Path);
// A free of Block, which is no block or a freed one (Gone: its pages were
// freed before): reported as a fault once the free happened.
void ReportBadFree(const void* Block, bool Gone);
// The report's "note" line: what the test program says about the run.
void Note(const char* Text);

}  // namespace sweep
