#include "tests/support/EventCallCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/EventCallCore.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/ProgramWay.h"
#include "tests/support/Sweep.h"

namespace {

// A test's own body that calls a handler stands in for the platform or the
// user (a click told by hand): it is no method of a component.
bool InTestBody(const event_check::TFault& F) { return F.Function.find("_Test::TestBody") != std::string::npos; }

std::vector<event_check::TFault> TakeComponentFaults() {
  std::vector<event_check::TFault> out;
  for (event_check::TFault& f : event_check::TakeFaults())
    if (!InTestBody(f)) out.push_back(std::move(f));
  return out;
}

std::string Describe(const event_check::TFault& F) {
  return "an event of " + F.Component + " was called at " + F.Site + " (" + F.Function + ") on " + F.Frame +
         ": a handler that frees the component leaves that method going on with it; run the method as a frame of "
         "the component (InOwnFrame) or make the call its last act (AsLastAct)";
}

class TEventCallListener : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& Info) override {
    ReportOutside("before this test (a suite's set-up, or the units' start)");
    event_check::BeginTest(std::string(Info.test_suite_name()) + "." + Info.name());
    sweep::Arm();
  }
  // Runs before the result is printed: a failure added here is the test's.
  void OnTestEnd(const testing::TestInfo& Info) override {
    for (const event_check::TFault& f : TakeComponentFaults()) ADD_FAILURE() << Describe(f);
    event_check::EndTest(Info.result()->elapsed_time());
  }
  void OnTestSuiteEnd(const testing::TestSuite&) override { ReportOutside("in a suite's tear-down"); }
  // The record of places is the tests' way's: a run the program's way
  // adds nothing to it.
  void OnTestProgramEnd(const testing::UnitTest&) override {
    if (!program_way::Active()) event_check::WriteSites(std::getenv("VANTREL_EVENT_SITES"));
  }

 private:
  static void ReportOutside(const char* Where) {
    for (const event_check::TFault& f : TakeComponentFaults()) ADD_FAILURE() << Where << ": " << Describe(f);
  }
};

}  // namespace

void InstallEventCallCheck() {
  event_check::Start(&HeapBlockSize);
  testing::UnitTest::GetInstance()->listeners().Append(new TEventCallListener);
}

std::vector<std::string> TakeEventCallFaults() {
  std::vector<std::string> places;
  for (const event_check::TFault& f : TakeComponentFaults()) places.push_back(f.Site);
  return places;
}

int ReportFaultsAfterTests() {
  int faults = 0;
  for (const event_check::TFault& f : TakeComponentFaults()) {
    std::fprintf(stderr, "after the tests (the units' end): %s\n", Describe(f).c_str());
    ++faults;
  }
  if (int heap = HeapFaultsOutsideTests()) {
    std::fprintf(stderr, "after the tests (the units' end): the heap check found %d fault(s); the last: %s\n", heap,
                 LastHeapFault().c_str());
    faults += heap;
  }
  return faults;
}
