#include "tests/support/HeapCheck.h"

#include <gtest/gtest.h>

namespace {

// Faults counted while a test ran, so that the rest are known to be found
// outside the tests.
int gInTests = 0;
int gOutsideSeen = 0;

class THeapCheckListener : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    // A write into a freed block made since the last test (a suite's
    // set-up) is the set-up's, not this test's.
    CheckHeapNow();
    ReportOutside("before this test (a suite's set-up, or the units' start)");
    FFaultsBefore = HeapFaults();
    ExpectHeapFaults(0);
  }
  // Runs before the result is printed: a failure added here is the test's.
  void OnTestEnd(const testing::TestInfo&) override {
    CheckHeapNow();
    int found = HeapFaults() - FFaultsBefore;
    gInTests += found;
    if (found != HeapFaultsExpected() && (found > 0 || HeapFaultsExpected() > 0))
      ADD_FAILURE() << "the heap check found " << found << " fault(s) during this test (" << HeapFaultsExpected()
                    << " made on purpose); the last: " << LastHeapFault();
  }
  void OnTestSuiteEnd(const testing::TestSuite&) override {
    CheckHeapNow();
    ReportOutside("in a suite's tear-down");
  }

 private:
  static void ReportOutside(const char* Where) {
    if (int found = HeapFaultsOutsideTests())
      ADD_FAILURE() << "the heap check found " << found << " fault(s) " << Where << "; the last: " << LastHeapFault();
  }
  int FFaultsBefore = 0;
};

}  // namespace

int HeapFaultsOutsideTests() {
  int outside = HeapFaults() - gInTests - gOutsideSeen;
  gOutsideSeen += outside;
  return outside;
}

void InstallHeapCheck() {
  // Appended: GoogleTest tells the end of a test to its listeners in reverse
  // order, so this one runs before the printer reports the result.
  testing::UnitTest::GetInstance()->listeners().Append(new THeapCheckListener);
}
