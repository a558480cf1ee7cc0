// The test programs' check of the heap: every block that operator new hands
// out carries a mark before it and a guard after it, and a freed block is
// poisoned and held back for a while before it goes back to the system.
// A block freed twice, a guard overwritten past a block's end and a freed
// block written to are counted as they are found (the last two when the
// block is freed, or leaves the held-back queue); after each test the
// process heaps are validated too. InstallHeapCheck adds the listener that
// fails the test in which a fault was found.
#pragma once

#include <cstddef>
#include <string>

// Adds the per-test check to GoogleTest's listeners (after InitGoogleTest):
// a test in which a fault is found fails, and so does the program when one
// is found outside its tests (a suite's set-up or tear-down, the units'
// start and end: HeapFaultsOutsideTests). The held-back blocks are looked
// at before and after each test and after each suite; the test main looks
// at them once more after the units' end.
void InstallHeapCheck();
// The faults found since the last call outside any test; the first call
// counts from the program's start.
int HeapFaultsOutsideTests();

// Faults found so far in this process, and the text of the last one.
int HeapFaults();
std::string LastHeapFault();

// The size of the live block that operator new handed out at Start, or 0
// when Start is no such block's start.
std::size_t HeapBlockSize(const void* Start);

// Tells the check that the running test makes N faults on purpose (the
// check's own tests): they do not fail it.
void ExpectHeapFaults(int N);
int HeapFaultsExpected();

// The sweep's way of keeping blocks (HeapCheckCore.cpp): true when every
// block lies on pages of its own (VANTREL_SWEEP_PLAN or VANTREL_PROGRAM_WAY
// set). HeapArmGuard
// makes every block freed from then on, until HeapDisarmGuard, fault at
// its next touch, never reused, and remembers Run as the run that freed
// it; HeapGone tells whether Address lies in such a block, HeapGoneRun
// which run freed it (-1: none). HeapPagesUsed: the share of the region
// handed out so far.
bool HeapPaged();
void HeapArmGuard(int Run);
void HeapDisarmGuard();
bool HeapGone(const void* Address);
int HeapGoneRun(const void* Address);
// The memory kept for freed objects goes back on this thread, at a loop's
// top (Begins), or has gone: blocks freed between are gone as above, and
// HeapReturned tells them (on pages of their own only).
void HeapReturning(bool Begins);
bool HeapReturned(const void* Address);
double HeapPagesUsed();
// Gives the gone page that holds Address back, zero-filled and no block's,
// so that a test whose own code touched what the sweep freed can go on to
// its end; false when Address lies in no gone page.
bool HeapRefill(const void* Address);

// Checks every block held back since it was freed (a write after the free),
// and validates the process heaps. Returns the faults found by this call.
int CheckHeapNow();
// Checks only the blocks freed and held back since the last check of either
// kind, and no heap: a quick look after a short piece of work (a fuzz
// input). Returns the faults found by this call.
int CheckNewlyFreedBlocksNow();

// While it lives, the blocks that operator new hands out are poisoned ones
// also where blocks lie on pages of their own (a run the program's way):
// for the heap check's own tests of them. One at a time.
class THeapPoisonedBlocks {
 public:
  THeapPoisonedBlocks();
  ~THeapPoisonedBlocks();
  THeapPoisonedBlocks(const THeapPoisonedBlocks&) = delete;
  THeapPoisonedBlocks& operator=(const THeapPoisonedBlocks&) = delete;
};

// Counts the blocks that operator new hands out to the thread that made it,
// as long as it lives: what a piece of code allocates, shown without timing
// it. One at a time.
class TAllocationCounter {
 public:
  TAllocationCounter();
  ~TAllocationCounter();
  TAllocationCounter(const TAllocationCounter&) = delete;
  TAllocationCounter& operator=(const TAllocationCounter&) = delete;
  // The blocks handed out to the thread so far.
  std::size_t Count() const;
};

// Leaves the blocks that the test programs' own checks allocate while it
// lives (their records of the event calls and doors a test reaches) out of
// a TAllocationCounter's count: a piece of code counts the same whichever
// of its calls are the first ones the checks record.
class TUncounted {
 public:
  TUncounted();
  ~TUncounted();
  TUncounted(const TUncounted&) = delete;
  TUncounted& operator=(const TUncounted&) = delete;

 private:
  unsigned long FThread;
};
