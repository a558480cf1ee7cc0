#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Dialogs.h"
#include "base/SysUtils.h"
#include "base/Units.h"
#include "tests/support/EventCallCheck.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/ProgramWay.h"
#include "tests/support/Sweep.h"
#include "tests/support/TestUnits.h"

namespace {
// Every test starts with the memory of a freed object released at once
// (base/Types.h gReleaseAtOnce): a touch of a freed component by the
// library is a touch of memory that is gone, which the heap check and the
// sweep see. A test that proves the program's deferred release switches
// it off for its own time (TReleaseDeferred, tests/support/FreedMemory.h).
// Run the program's way (ProgramWay.h), every test starts with it off
// instead, and the memory still kept at a test's end goes there, as at a
// loop's top (no code of the library runs below a test's end).
class TReleaseAtOnceListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { event_calls::gReleaseAtOnce = !program_way::Active(); }
  void OnTestEnd(const testing::TestInfo&) override {
    if (program_way::Active()) dispatch_frames::ReleaseAtLoopTop();
  }
};
}  // namespace

int main(int argc, char** argv) {
  // The first word of every test program: the test wrapper tells a program
  // that wine never started from one that started and failed by it.
  std::printf("test main: started\n");
  std::fflush(stdout);
  testing::InitGoogleTest(&argc, argv);
  event_calls::gReleaseAtOnce = !program_way::Active();
  if (program_way::Active() && !sweep::Active()) program_way::WatchFaults();
  testing::UnitTest::GetInstance()->listeners().Append(new TReleaseAtOnceListener);
  InstallHeapCheck();
  InstallEventCallCheck();
  // A unit that fails to start says why on the console; no message box
  // waits for a click that never comes.
  SetMessageBoxHook([](const String& Text, const String& Caption, UINT) {
    std::fprintf(stderr, "%s: %s\n", WideToAnsi(Caption).c_str(), WideToAnsi(Text).c_str());
    return IDOK;
  });
  bool started = InitializeUnits(TestUnits());
  SetMessageBoxHook(nullptr);
  if (!started) return 3;
  if (sweep::Active()) {
    // The sweep's plan: its runs one after the other, each its one test;
    // what the tests assert after a free is no verdict (Sweep.h).
    const std::vector<std::string> tests = sweep::PlannedTests();
    for (int i = 0; i < static_cast<int>(tests.size()); ++i) {
      sweep::BeginRun(i);
      GTEST_FLAG_SET(filter, tests[static_cast<size_t>(i)]);
      // What the run's test asserted is no verdict (above).
      [[maybe_unused]] const int asserted = RUN_ALL_TESTS();
      if (!sweep::EndRun()) break;
    }
    FinalizeUnits();
    return 0;
  }
  int result = RUN_ALL_TESTS();
  FinalizeUnits();
  // The application's end released whatever memory a test left kept for
  // the next loop's top (TObject::Free).
  if (dispatch_frames::KeptCount() > 0) {
    std::fprintf(stderr, "test main: %d freed objects still kept after the units' end\n",
                 static_cast<int>(dispatch_frames::KeptCount()));
    if (result == 0) result = 1;
  }
  // A write into a freed block made after the last suite (the units' end
  // included) is found here, and fails the program.
  CheckHeapNow();
  if (ReportFaultsAfterTests() > 0 && result == 0) result = 1;
  // The way the program ran shows in what it kept (ProgramWay.h).
  if (program_way::Verdict(stderr) > 0 && result == 0) result = 1;
  return result;
}
