// The sweep: test runs that free, at one place of an event call, right
// after the handler returns (as its last statement would), the object
// whose event it is, its parent, its form, the control before or after
// it in its parent's list, or the item the handler was handed (a list's
// row, a collection's item, or the item at an index it was handed: freed
// from its owner as a handler would), and watch whether the library
// touches the freed memory afterwards; an item run also checks that the
// free changed no other item of the owner once the library returned to
// the test's frame (Neighbours.h).
//
// Set by the environment (the sweep's driver, tools/sweep/sweep.py):
//   VANTREL_SWEEP_PLAN    the plan (a Windows path): one run a line,
//                         <index> TAB <test> TAB <place> TAB <kind> TAB <way>
//                         with the place as "base/Menus.cpp:329", the kind
//                         "component", "parent", "form", "before",
//                         "after" or "item" (or "item-reference": an
//                         item run's reference pass, its test with
//                         nothing freed, Neighbours.h), and the way the
//                         start of the call's frames (EventCallCore.h: the
//                         offsets joined by ".") that the call must have
//   VANTREL_SWEEP_REPORT  the file (a Windows path) the runs write to
//   VANTREL_PROGRAM_WAY   set: the runs go the program's way (below)
// The program runs the plan's runs in order, each its one test, in one
// start. Every block lies on pages of its own (HeapCheck.h). A run's free
// happens at the first call of its place, within its test, reached its
// way, where its kind applies (EventCallCore.h: FreeTarget); from then on
// to the test's end a freed block is never reused and faults when touched,
// in that run or a later one. The memory of a component freed while a
// dispatch frame of it runs goes at once too (base/Types.h:
// gReleaseAtOnce); run the program's way (ProgramWay.h) it stays until a
// loop's top (a message's end in a pump outside any handler, the test's
// end at the latest), and is gone from then on
// ("returned memory"); so run, an access violation anywhere after the
// free and the library's refusal of a handler or a window for a destroyed
// object (ReportRefusal) are reported as a touch of freed memory is, and
// put to the driver the same way. A touch of freed memory, a free of a freed block, an
// exception nobody handles and std::terminate end the program at once,
// after the report names what happened, the run under way and the run
// that freed the memory, with the stack at the fault and at the free:
// each frame's module, the place of its code, its function and its stack
// frame, walked through the system's calls back into the program
// (StackWalk.h). The driver tells the library's fault from the test's by the
// innermost frame that was already running at the free, and starts the
// program again with the runs left; a touch that the test's own code made
// after the library returned to it lets the run's test go on to its end
// (the page comes back zero-filled), and the program to its next run. Eight seconds after a free whose test
// has not ended, the program ends too: as stuck when its thread answers no
// message within five more, else as settled (the test waits for something
// the free took away; the code that ran the handler has long gone on).
//
// The report, one line each (frames as "trigger" or "frame" lines after
// the line they belong to):
//   begin <run>
//   fired <run> <kind> <what was freed> <place>
//   reference <run> <what the run frees> <place>   (a reference pass)
//   note <run> <text>
//   changed <run> <text>  (an item run's neighbour check: another item of
//                     the freed item's owner changed by the time the
//                     library returned to the test, Neighbours.h; the
//                     library's fault)
//   fault <what> <thread: main|other> <address> <before|after> <run> <run that freed it>
//                     (what: a read or write of freed or returned memory,
//                     an access violation, a refusal, ...)
//   ask <run> <n>     (after a fault of the run's own free on its thread:
//                      the driver judges it and answers "continue <n>" or
//                      "end <n>" in the file <report>.answer; on "continue"
//                      the touch was the test's own code's, the page comes
//                      back zero-filled and the test goes on to its end)
//   continued <run>
//   ran <run> <heap faults found in the run>
//   settled <run> | hang <run> <text>
//   cut               (after a run's "ran": no further run in this start)
#pragma once

#include <string>
#include <vector>

namespace sweep {

// Whether this program runs a plan (VANTREL_SWEEP_PLAN set).
bool Active();
// The tests of the plan's runs, in order.
std::vector<std::string> PlannedTests();
// Run Index of the plan begins; its test runs next.
void BeginRun(int Index);
// The free may happen from now on (a test started).
void Arm();
// The run's test ended. False when the program should start no further
// run (its room for blocks runs short): the driver starts it again.
bool EndRun();
// Whether a call on Line may be the place (a quick test first).
bool Wants(unsigned Line);
// After an event's handler returned: frees when this is the place, reached
// the way that the run names (Path: the call's frames, EventCallCore.h).
void AtReturn(const void* Event, const char* File, unsigned Line, const std::string& Path);
// A free of Block, which is no block or a freed one (Gone: its pages were
// freed before): reported as a fault once a free happened (the program
// ends); true when the free is to be let be (a run that goes on after its
// test's own touch of what it freed).
bool ReportBadFree(const void* Block, bool Gone);
// The library refused What for Object, which is destroyed (the check's
// hook, ProgramWay.h): after a free of the run's, run the program's way, a
// fault as a touch of freed memory is.
void ReportRefusal(const void* Object, const char* What);
// The report's "note" line: what the test program says about the run.
void Note(const char* Text);

}  // namespace sweep
