#include "tests/support/EventCallCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Object.h"
#include "tests/support/HeapCheck.h"

namespace {

// A test's own body that calls a handler stands in for the platform or the
// user (a click told by hand): it is no method of a component.
bool InTestBody(const event_calls::TFault& F) { return F.Function.find("_Test::TestBody") != std::string::npos; }

class TEventCallListener : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override { event_calls::TakeFaults(); }
  // Runs before the result is printed: a failure added here is the test's.
  void OnTestEnd(const testing::TestInfo&) override {
    for (const event_calls::TFault& f : event_calls::TakeFaults())
      if (!InTestBody(f))
        ADD_FAILURE() << "an event of " << f.Component << " was called at " << f.Site << " (" << f.Function
                    << ") on " << f.Frame
                    << ": a handler that frees the component leaves that method going on with it; run the method "
                       "as a frame of the component (InOwnFrame) or make the call its last act (AsLastAct)";
  }
  void OnTestProgramEnd(const testing::UnitTest&) override {
    const char* file = std::getenv("VANTREL_EVENT_SITES");
    if (!file || !*file) return;
    FILE* out = std::fopen(file, "a");
    if (!out) return;
    for (const event_calls::TSeen& s : event_calls::SeenSites())
      std::fprintf(out, "%s\t%u\t%s\n", s.Site.c_str(), s.Shapes, s.Function.c_str());
    std::fclose(out);
  }
};

}  // namespace

void InstallEventCallCheck() {
  event_calls::StartCheck(&HeapBlockSize);
  testing::UnitTest::GetInstance()->listeners().Append(new TEventCallListener);
}

std::vector<std::string> TakeEventCallFaults() {
  std::vector<std::string> places;
  for (const event_calls::TFault& f : event_calls::TakeFaults())
    if (!InTestBody(f)) places.push_back(f.Site);
  return places;
}
