// A test program that writes into a block it freed where no test runs, for
// the test of the heap check's looks outside the tests
// (heap_check_test.py): heapcheck_probe --probe=MODE.
//   clean       nothing wrong: the program passes
//   suite-end   the last suite's tear-down writes into a freed block
//   units-end   a unit's end (FinalizeUnits) writes into a freed block
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/checks/ProbeMode.h"
#include "tests/support/TestUnits.h"

namespace {

// Through a volatile pointer, so that the compiler keeps every access.
unsigned char* volatile gBlock;

void WriteIntoAFreedBlock() {
  gBlock = static_cast<unsigned char*>(::operator new(24));
  ::operator delete(gBlock);
  gBlock[3] = 7;
}

void ProbeUnitInit() {}
void ProbeUnitFini() {
  if (ProbeModeIs("units-end")) WriteIntoAFreedBlock();
}

class Probe : public testing::Test {
 protected:
  static void TearDownTestSuite() {
    if (ProbeModeIs("suite-end")) WriteIntoAFreedBlock();
  }
};

TEST_F(Probe, Runs) { SUCCEED(); }

}  // namespace

// Base's units, then the probe's, whose end runs first.
const std::vector<TUnitEntry>& TestUnits() {
  static const std::vector<TUnitEntry> units = [] {
    std::vector<TUnitEntry> u = BaseUnits();
    u.push_back({L"HeapCheckProbe", ProbeUnitInit, ProbeUnitFini});
    return u;
  }();
  return units;
}
