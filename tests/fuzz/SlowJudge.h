// The fuzz runner's judges of a slow and of a hung input: the same answer on
// a quiet and on a loaded machine, and on a faster or slower one.
//
// An input is judged by its work, not by how long it waited: the CPU time of
// the process while it runs (every thread of the target: a datagram is read
// on the service's thread and handled on the GUI thread), in references:
// the CPU time that a fixed piece of tokenizer work (the reference) takes
// in the same process right before and right after it, the mean of the
// two. The load of the machine slows a wall clock as much as it likes but
// adds little to the CPU time of a piece of work; what it does add (a busy
// core beside it on the host, shared caches, a lower clock: the same work
// takes from 90 to 210 ms of CPU time here, in spells of seconds) it adds
// to the reference as to the input, and a slower machine takes longer for
// both. An input is slow when two measured runs in a row come to at least
// Times references.
//
// Why these measures:
// - Not a ratio to the run's own inputs: a datagram through the main window
//   costs a hundred times a Content-Length, so one ratio would give each
//   target a limit of its own (the heavy ones a lenient one), and the first
//   inputs of a run have nothing to be measured against.
// - CPU time, not the wall clock; the process's, not the thread's: the
//   thread's misses the work of the target's other threads, and under wine
//   costs as much to read. Wine counts CPU time in the system's clock ticks
//   (10 ms): the reference is measured from the start of a tick, to about
//   a tenth, and an input near the limit (about a second here) to one or
//   two per cent.
// - Not one reference for the whole run: the machine's speed changes in
//   the middle of it. The mean of the two around the run follows a spell
//   that began or ended while it ran; the spells do not always reach the
//   reference and the input alike, so the limit (10) keeps a margin of
//   twice either way to the heaviest real input (about 4 references) and
//   to a parser gone wrong (2.5 s: 25).
// - Two measured runs after a first one: a first run that was long only
//   because the machine stalled it, or because the target made what it
//   keeps on its first input, is measured again and passes; a slow one is
//   slow every time.
// Reading the CPU time costs about 50 microseconds under wine, as much as a
// small input: only an input whose first run took at least GateMs of wall
// time (half the limit at the run's start) is run again with its work
// measured, and only a measured run of a quarter of that limit or more
// takes a reference after it (a load that stretches the wall clock makes
// more inputs pass the gate, and each costs its own work once more).
#pragma once

#include <vector>

struct TSlowLimit {
  // The limit of an input's work, in references.
  double Times = 10;
  // A first run shorter than this (wall time, ms) is not measured: no
  // input does more work than the time it takes on one thread.
  double GateMs = 0;
};

// One run of an input.
struct TSlowAttempt {
  double WallMs = 0;
  // Whether its work was measured (every run after the first): the
  // process's CPU time over it, and that of the reference right before and
  // right after it (ms; 0: not taken).
  bool Measured = false;
  double CpuMs = 0;
  double ReferenceBeforeMs = 0;
  double ReferenceAfterMs = 0;
};

enum class TSlowVerdict {
  Fast,
  // Run it once more with its work measured.
  MeasureAgain,
  Slow,
};

// The work of a measured run, in the mean of its references (or the one it
// has); 0 without one (an input is never called slow on a figure the judge
// lacks).
double SlowWork(const TSlowAttempt& Attempt);

// What the runs of one input so far (the first one unmeasured) say.
TSlowVerdict JudgeSlowness(const std::vector<TSlowAttempt>& Attempts, const TSlowLimit& Limit);

// Whether an input hangs that has run for RanMs of wall time, while the
// process used CpuMs of CPU time, with a hang limit of HangMs: at HangMs
// one that waits (a thirtieth of the time in CPU time or less: a wait that
// never ends) or works (a third or more: a loop that never ends); one that
// works slowly, on a machine whose load leaves it little of a core, is
// given up to four times HangMs, so that a finite input is judged slow or
// fast by its work, as on a quiet machine.
bool JudgeHang(double RanMs, double CpuMs, double HangMs);

// The CPU time of this process so far, in ms (counted in 10 ms ticks under
// wine).
double ProcessCpuMs();

// The CPU time of the reference now, in ms (about 100 ms on the machines of
// the project's CI), from the start of a tick of the CPU time.
double MeasureReferenceCpuMs();
